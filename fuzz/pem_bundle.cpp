// Reads arbitrary bytes as a certificate bundle and checks that what it gives back is a bundle that
// reads back to itself.

#include "fuzz/fuzz_quiet.h"
#include "platform/macos/os_macos.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String certs = OS_MacOS::pem_certificates_from_bundle(p_data, (int64_t)p_size);
	const CharString again = certs.utf8();
	if (OS_MacOS::pem_certificates_from_bundle((const uint8_t *)again.get_data(), again.length()) != certs) {
		abort();
	}
	return 0;
}
