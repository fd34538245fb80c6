// Reads arbitrary text as a key name with modifiers. The result must hold only a key code and the
// modifier masks; a key value read from text must give back its name, and that name must read back
// to the same value.

#include "core/os/keyboard.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>

static FuzzQuietOS *keycode_fuzz_os = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	keycode_fuzz_os = new FuzzQuietOS;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 512) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	const Key key = find_keycode(text);
	const Key modifiers = key & KeyModifierMask::MODIFIER_MASK;
	const Key code = key & KeyModifierMask::CODE_MASK;
	if (((uint32_t)key & ~((uint32_t)KeyModifierMask::MODIFIER_MASK | (uint32_t)KeyModifierMask::CODE_MASK)) != 0) {
		abort();
	}
	// Only table names are found, so a found code always has a name; the modifiers are the four a
	// text can name.
	if (code != Key::NONE && find_keycode_name(code).is_empty()) {
		abort();
	}
	if ((modifiers & KeyModifierMask::CMD_OR_CTRL) != Key::NONE || (modifiers & KeyModifierMask::KPAD) != Key::NONE || (modifiers & KeyModifierMask::GROUP_SWITCH) != Key::NONE) {
		abort();
	}
	if (code != Key::NONE) {
		const String name = keycode_get_string(key);
		if (find_keycode(name) != key) {
			abort();
		}
	}
	(void)keycode_has_unicode(code);
	return 0;
}
