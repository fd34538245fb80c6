#include "core/os/keyboard.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// The whole table, as runs of consecutive codes with their names in table order. Every row's code
// names the row's text, every text finds its code again, and no code outside the table has a name.
TEST(Keyboard, TheTableHoldsEveryRowInOrder) {
	struct Run {
		uint32_t first;
		std::vector<std::string> names;
	};
	auto numbered = [](const std::string &p_prefix, char p_first, char p_last) {
		std::vector<std::string> names;
		for (char c = p_first; c <= p_last; c++) {
			names.push_back(p_prefix + c);
		}
		return names;
	};
	auto join = [](std::vector<std::string> p_a, const std::vector<std::string> &p_b) {
		p_a.insert(p_a.end(), p_b.begin(), p_b.end());
		return p_a;
	};
	std::vector<std::string> function_keys;
	for (int i = 1; i <= 35; i++) {
		function_keys.push_back("F" + std::to_string(i));
	}
	const Run runs[] = {
		{ 0x400001, { "Escape", "Tab", "Backtab", "Backspace", "Enter", "Kp Enter", "Insert", "Delete", "Pause", "Print", "SysReq", "Clear", "Home", "End", "Left", "Up", "Right", "Down", "PageUp", "PageDown", "Shift", "Ctrl", "Command" } },
		{ 0x400017, join({ "Command", "Option", "CapsLock", "NumLock", "ScrollLock" }, function_keys) },
		{ 0x400081, join({ "Kp Multiply", "Kp Divide", "Kp Subtract", "Kp Period", "Kp Add" }, numbered("Kp ", '0', '9')) },
		{ 0x400042, { "Menu", "Hyper" } },
		{ 0x400045, { "Help" } },
		{ 0x400048, { "Back", "Forward", "Stop", "Refresh", "VolumeDown", "VolumeMute", "VolumeUp" } },
		{ 0x400054, join(join(join({ "MediaPlay", "MediaStop", "MediaPrevious", "MediaNext", "MediaRecord", "HomePage", "Favorites", "Search", "StandBy", "OpenURL", "LaunchMail", "LaunchMedia" }, numbered("Launch", '0', '9')), numbered("Launch", 'A', 'F')), { "Globe", "On-screen keyboard", "JIS Eisu", "JIS Kana" }) },
		{ 0x7FFFFF, { "Unknown" } },
		{ 32, { "Space", "Exclam", "QuoteDbl", "NumberSign", "Dollar", "Percent", "Ampersand", "Apostrophe", "ParenLeft", "ParenRight", "Asterisk", "Plus", "Comma", "Minus", "Period", "Slash" } },
		{ 48, numbered("", '0', '9') },
		{ 58, { "Colon", "Semicolon", "Less", "Equal", "Greater", "Question", "At" } },
		{ 65, numbered("", 'A', 'Z') },
		{ 91, { "BracketLeft", "BackSlash", "BracketRight", "AsciiCircum", "UnderScore", "QuoteLeft" } },
		{ 123, { "BraceLeft", "Bar", "BraceRight", "AsciiTilde" } },
		{ 165, { "Yen" } },
		{ 167, { "Section" } },
	};
	size_t rows = 0;
	std::set<uint32_t> named_codes;
	for (const Run &run : runs) {
		for (size_t i = 0; i < run.names.size(); i++) {
			const uint32_t code = run.first + uint32_t(i);
			const String name = String::utf8(run.names[i].c_str());
			EXPECT_EQ(find_keycode_name((Key)code), name) << std::hex << code;
			EXPECT_EQ(find_keycode(name), (Key)code) << run.names[i];
			named_codes.insert(code);
			rows++;
		}
	}
	EXPECT_EQ(rows, 192u);
	for (uint32_t base : { 0x0u, 0x400000u }) {
		for (uint32_t code = base; code < base + 0x100; code++) {
			if (!named_codes.count(code)) {
				EXPECT_EQ(find_keycode_name((Key)code), "") << std::hex << code;
			}
		}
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
