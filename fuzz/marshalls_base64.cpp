// Decodes the input, read as text, through the script-facing Base64 decoders: to a value (objects
// refused), to bytes and to text. An unpadded text of Base64 characters whose length leaves 3 over is
// refused (its buffer is one byte short); raw bytes that decode encode back to a text that decodes to
// the same bytes.

#include "core/core_bind.h"
#include "core/io/marshalls.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	// Values that name objects by id decode into this class; its record is made once, here.
	ClassDB::register_class<EncodedObjectAsID>();
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16) {
		return 0;
	}
	static core_bind::Marshalls marshalls;
	const String text = String::utf8((const char *)data, int(size));

	marshalls.base64_to_variant(text, false);
	marshalls.base64_to_utf8(text);
	const Vector<uint8_t> raw = marshalls.base64_to_raw(text);
	// The decoder skips white space and takes padding anywhere, so only a text of Base64 characters
	// without padding has a length that says how much it decodes to.
	bool alphabet_only = true;
	for (int i = 0; i < text.length(); i++) {
		const char32_t c = text[i];
		alphabet_only = alphabet_only && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/');
	}
	if (alphabet_only && text.length() % 4 == 3 && !raw.is_empty()) {
		__builtin_trap();
	}
	if (!raw.is_empty() && marshalls.base64_to_raw(marshalls.raw_to_base64(raw)) != raw) {
		__builtin_trap();
	}
	return 0;
}
