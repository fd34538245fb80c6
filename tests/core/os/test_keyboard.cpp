#include "core/os/keyboard.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_keyboard {

// An OS that is not macOS: the command-or-control key is named as the control key there.
class OtherPlatformOS : public TestOS {
public:
	String get_name() const override { return "Linux"; }
};

TEST(Keyboard, KeyNamesWithModifiers) {
	TestOS os;
	struct Case {
		Key key;
		const char *expected;
	};
	const Case cases[] = {
		{ KeyModifierMask::CMD_OR_CTRL | Key::S, "Command+S" },
		{ KeyModifierMask::SHIFT | KeyModifierMask::CMD_OR_CTRL | Key::S, "Shift+Command+S" },
		{ KeyModifierMask::META | KeyModifierMask::CTRL | KeyModifierMask::ALT | KeyModifierMask::SHIFT | Key::A, "Shift+Option+Ctrl+Command+A" },
		{ Key::KP_ENTER, "Kp Enter" },
		{ Key::META, "Command" },
		{ Key::UNKNOWN, "Unknown" },
		{ Key::KEYBOARD, "On-screen keyboard" },
		{ (Key)233, "\xc3\xa9" }, // No row: the character itself.
		{ (Key)97, "a" },
		{ Key::F35, "F35" },
		{ Key::SECTION, "Section" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(keycode_get_string(c.key), String::utf8(c.expected)) << c.expected;
	}

	OtherPlatformOS other;
	EXPECT_EQ(keycode_get_string(KeyModifierMask::CMD_OR_CTRL | Key::S), "Ctrl+S");
}

TEST(Keyboard, FindKeycodeReadsNamesWithoutRegardToCase) {
	TestOS os;
	struct Case {
		const char *text;
		Key expected;
	};
	const Case cases[] = {
		{ "ctrl+shift+a", KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::A },
		{ "Alt+A", Key::A }, // The alt key is called "Option" here.
		{ "Option+Command+Escape", KeyModifierMask::ALT | KeyModifierMask::META | Key::ESCAPE },
		{ "Shift+", KeyModifierMask::SHIFT | Key::NONE },
		{ "Banana", Key::NONE },
		{ "", Key::NONE },
		{ "kp 5", Key::KP_5 },
		{ "command", Key::META },
		{ "on-screen KEYBOARD", Key::KEYBOARD },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(find_keycode(String::utf8(c.text)), c.expected) << c.text;
	}
}

TEST(Keyboard, TheTableHoldsEveryRowInOrder) {
	int named = 0;
	for (uint32_t base : { 0x0u, 0x400000u }) {
		for (uint32_t code = base; code < base + 0x100; code++) {
			named += find_keycode_name((Key)code).is_empty() ? 0 : 1;
		}
	}
	named += find_keycode_name(Key::UNKNOWN).is_empty() ? 0 : 1;
	// 192 rows, one code (the command key) named twice.
	EXPECT_EQ(named, 191);
	EXPECT_EQ(find_keycode_name((Key)0x400017), "Command");
	EXPECT_EQ(find_keycode_name((Key)0x400018), "Option");
	EXPECT_EQ(find_keycode_name((Key)0x400044), "");
	EXPECT_EQ(find_keycode_name((Key)97), "") << "lower-case letters have no rows";
	// Every named key is found again from its own name.
	for (uint32_t code : { 0x400001u, 0x40003Eu, 0x400081u, 0x400073u, 32u, 96u, 126u, 165u }) {
		EXPECT_EQ(find_keycode(find_keycode_name((Key)code)), (Key)code) << code;
	}
}

TEST(Keyboard, UnicodeAndTypedCharacters) {
	struct Case {
		uint32_t code;
		bool has_unicode;
	};
	const Case cases[] = {
		{ 0x400001, false }, { 0x40003E, false }, { 0x40003F, true }, { 0x400042, false }, { 0x400044, true },
		{ 0x400045, false }, { 0x400047, true }, { 0x400048, false }, { 0x40004E, false }, { 0x40004F, true },
		{ 0x400054, false }, { 0x400073, false }, { 0x400074, true }, { 0x400081, true }, { 0x40008F, true },
		{ 0x7FFFFF, true }, { 65, true }, { 0x400000, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(keycode_has_unicode((Key)c.code), c.has_unicode) << std::hex << c.code;
	}

	EXPECT_EQ(fix_unicode(9), 0u);
	EXPECT_EQ(fix_unicode(127), 0u);
	EXPECT_EQ(fix_unicode(32), 32u);
	EXPECT_EQ(fix_keycode('a', Key::F1), Key::A);
	EXPECT_EQ(fix_keycode(128, Key::F1), Key::F1);
	EXPECT_EQ(fix_keycode(233, Key::F1), Key::F1);
	EXPECT_EQ(fix_key_label(233, Key::F1), (Key)201);
	EXPECT_EQ(fix_key_label(9, Key::TAB), Key::TAB);
	EXPECT_EQ(fix_key_label('z', Key::NONE), Key::Z);
}

} // namespace test_keyboard
