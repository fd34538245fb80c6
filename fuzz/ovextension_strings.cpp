// Builds strings and names from fuzz bytes through the extension interface's constructors, in every
// encoding and with every length form (BOMs, lone surrogates and stray bytes included), then reads them
// back through the "string_to_" functions. Checks: no crash, no read past the bytes given; a read-back
// length never depends on the buffer size, and never more than the buffer size is written.

#include "core/extension/ovextension.h"

#include "fuzz/variant_parser_fuzz_support.h"

#include <vector>

namespace {

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(ovextension_get_proc_address(p_name));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	OVExtension::initialize_ovextensions();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2 || p_size > 4096) {
		return 0;
	}
	// Each function is called through its exact type.
	using NewLatin1 = void (*)(void *, const char *, OVExtensionInt);
	using NewUtf8 = OVExtensionInt (*)(void *, const char *, OVExtensionInt);
	using NewUtf16 = OVExtensionInt (*)(void *, const char16_t *, OVExtensionInt, OVExtensionBool);
	using NewUtf32 = void (*)(void *, const char32_t *, OVExtensionInt);
	using NewName = void (*)(void *, const char *, OVExtensionInt);
	using ToChars8 = OVExtensionInt (*)(const void *, char *, OVExtensionInt);
	using ToChars16 = OVExtensionInt (*)(const void *, char16_t *, OVExtensionInt);
	using ToChars32 = OVExtensionInt (*)(const void *, char32_t *, OVExtensionInt);
	static const NewLatin1 latin1 = lookup<NewLatin1>("string_new_with_latin1_chars_and_len");
	static const NewUtf8 utf8 = lookup<NewUtf8>("string_new_with_utf8_chars_and_len2");
	static const NewUtf16 utf16 = lookup<NewUtf16>("string_new_with_utf16_chars_and_len2");
	static const NewUtf32 utf32 = lookup<NewUtf32>("string_new_with_utf32_chars_and_len");
	static const NewName name_utf8 = lookup<NewName>("string_name_new_with_utf8_chars_and_len");
	static const ToChars8 to_latin1 = lookup<ToChars8>("string_to_latin1_chars");
	static const ToChars8 to_utf8 = lookup<ToChars8>("string_to_utf8_chars");
	static const ToChars16 to_utf16 = lookup<ToChars16>("string_to_utf16_chars");
	static const ToChars32 to_utf32 = lookup<ToChars32>("string_to_utf32_chars");
	static const size_t unit_sizes[] = { 1, 1, 2, 4 };

	const uint8_t mode = p_data[0];
	// Copies keep the units aligned and give the constructors exactly the bytes of the input.
	const size_t length = p_size - 1;
	std::vector<char16_t> units16((length + 1) / 2 + 1, 0);
	std::vector<char32_t> units32((length + 3) / 4 + 1, 0);
	memcpy(units16.data(), p_data + 1, length);
	memcpy(units32.data(), p_data + 1, length);

	alignas(String) uint8_t storage[sizeof(String)];
	switch (mode % 5) {
		case 0:
			latin1(storage, (const char *)p_data + 1, int64_t(length));
			break;
		case 1:
			utf8(storage, (const char *)p_data + 1, int64_t(length));
			break;
		case 2:
			utf16(storage, units16.data(), int64_t(length / 2), (mode & 0x80) != 0);
			break;
		case 3:
			utf32(storage, units32.data(), int64_t(length / 4));
			break;
		case 4: {
			alignas(StringName) uint8_t name_storage[sizeof(StringName)];
			name_utf8(name_storage, (const char *)p_data + 1, int64_t(length));
			reinterpret_cast<StringName *>(name_storage)->~StringName();
			return 0;
		}
	}
	String &text = *reinterpret_cast<String *>(storage);
	const int which = (mode >> 3) % 4;
	const OVExtensionInt max = OVExtensionInt(mode >> 5);
	std::vector<uint8_t> buffer((max + 1) * unit_sizes[which], 0xA5);
	OVExtensionInt full = 0;
	OVExtensionInt written = 0;
	switch (which) {
		case 0:
			full = to_latin1(&text, nullptr, 0);
			written = to_latin1(&text, (char *)buffer.data(), max);
			break;
		case 1:
			full = to_utf8(&text, nullptr, 0);
			written = to_utf8(&text, (char *)buffer.data(), max);
			break;
		case 2:
			full = to_utf16(&text, nullptr, 0);
			written = to_utf16(&text, (char16_t *)buffer.data(), max);
			break;
		default:
			full = to_utf32(&text, nullptr, 0);
			written = to_utf32(&text, (char32_t *)buffer.data(), max);
			break;
	}
	if (written != full) {
		abort();
	}
	for (size_t i = max * unit_sizes[which]; i < buffer.size(); i++) {
		if (buffer[i] != 0xA5) {
			abort();
		}
	}
	text.~String();
	return 0;
}
