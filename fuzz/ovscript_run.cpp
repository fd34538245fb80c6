// Compiles arbitrary source text and runs what compiles: the compiler must never report a fault of
// its own, every jump must land inside the function's code (checked by the fuzz build's machine), and
// the sanitizers must find nothing while the program runs within its instruction budget.

#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/ovscript_vm_fuzz_support.h"

// Compilation costs grow with the text; programs that matter are short.
static constexpr size_t FUZZ_RUN_MAX_INPUT = 2048;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_vm_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > FUZZ_RUN_MAX_INPUT) {
		return 0;
	}
	String source;
	if (source.parse_utf8(reinterpret_cast<const char *>(p_data), int(p_size)) != OK) {
		return 0;
	}
	const Ref<OVScript> script = ovscript_vm_fuzz_compile(source);
	if (script.is_valid()) {
		ovscript_vm_fuzz_run(script);
	}
	return 0;
}
