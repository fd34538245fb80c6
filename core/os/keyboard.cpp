#include "core/os/keyboard.h"

#include "core/os/os.h"
#include "core/templates/local_vector.h"

// Key names, looked up in table order so that the first row of a code gives its name. The
// command-or-control key shares its code with the meta key and its name with it.

struct _KeyCodeText {
	uint32_t code;
	const char *text;
};

static const _KeyCodeText _keycodes[] = {
	{ 0x400001, "Escape" },
	{ 0x400002, "Tab" },
	{ 0x400003, "Backtab" },
	{ 0x400004, "Backspace" },
	{ 0x400005, "Enter" },
	{ 0x400006, "Kp Enter" },
	{ 0x400007, "Insert" },
	{ 0x400008, "Delete" },
	{ 0x400009, "Pause" },
	{ 0x40000A, "Print" },
	{ 0x40000B, "SysReq" },
	{ 0x40000C, "Clear" },
	{ 0x40000D, "Home" },
	{ 0x40000E, "End" },
	{ 0x40000F, "Left" },
	{ 0x400010, "Up" },
	{ 0x400011, "Right" },
	{ 0x400012, "Down" },
	{ 0x400013, "PageUp" },
	{ 0x400014, "PageDown" },
	{ 0x400015, "Shift" },
	{ 0x400016, "Ctrl" },
	{ 0x400017, "Command" },
	{ 0x400017, "Command" },
	{ 0x400018, "Option" },
	{ 0x400019, "CapsLock" },
	{ 0x40001A, "NumLock" },
	{ 0x40001B, "ScrollLock" },
	{ 0x40001C, "F1" },
	{ 0x40001D, "F2" },
	{ 0x40001E, "F3" },
	{ 0x40001F, "F4" },
	{ 0x400020, "F5" },
	{ 0x400021, "F6" },
	{ 0x400022, "F7" },
	{ 0x400023, "F8" },
	{ 0x400024, "F9" },
	{ 0x400025, "F10" },
	{ 0x400026, "F11" },
	{ 0x400027, "F12" },
	{ 0x400028, "F13" },
	{ 0x400029, "F14" },
	{ 0x40002A, "F15" },
	{ 0x40002B, "F16" },
	{ 0x40002C, "F17" },
	{ 0x40002D, "F18" },
	{ 0x40002E, "F19" },
	{ 0x40002F, "F20" },
	{ 0x400030, "F21" },
	{ 0x400031, "F22" },
	{ 0x400032, "F23" },
	{ 0x400033, "F24" },
	{ 0x400034, "F25" },
	{ 0x400035, "F26" },
	{ 0x400036, "F27" },
	{ 0x400037, "F28" },
	{ 0x400038, "F29" },
	{ 0x400039, "F30" },
	{ 0x40003A, "F31" },
	{ 0x40003B, "F32" },
	{ 0x40003C, "F33" },
	{ 0x40003D, "F34" },
	{ 0x40003E, "F35" },
	{ 0x400081, "Kp Multiply" },
	{ 0x400082, "Kp Divide" },
	{ 0x400083, "Kp Subtract" },
	{ 0x400084, "Kp Period" },
	{ 0x400085, "Kp Add" },
	{ 0x400086, "Kp 0" },
	{ 0x400087, "Kp 1" },
	{ 0x400088, "Kp 2" },
	{ 0x400089, "Kp 3" },
	{ 0x40008A, "Kp 4" },
	{ 0x40008B, "Kp 5" },
	{ 0x40008C, "Kp 6" },
	{ 0x40008D, "Kp 7" },
	{ 0x40008E, "Kp 8" },
	{ 0x40008F, "Kp 9" },
	{ 0x400042, "Menu" },
	{ 0x400043, "Hyper" },
	{ 0x400045, "Help" },
	{ 0x400048, "Back" },
	{ 0x400049, "Forward" },
	{ 0x40004A, "Stop" },
	{ 0x40004B, "Refresh" },
	{ 0x40004C, "VolumeDown" },
	{ 0x40004D, "VolumeMute" },
	{ 0x40004E, "VolumeUp" },
	{ 0x400054, "MediaPlay" },
	{ 0x400055, "MediaStop" },
	{ 0x400056, "MediaPrevious" },
	{ 0x400057, "MediaNext" },
	{ 0x400058, "MediaRecord" },
	{ 0x400059, "HomePage" },
	{ 0x40005A, "Favorites" },
	{ 0x40005B, "Search" },
	{ 0x40005C, "StandBy" },
	{ 0x40005D, "OpenURL" },
	{ 0x40005E, "LaunchMail" },
	{ 0x40005F, "LaunchMedia" },
	{ 0x400060, "Launch0" },
	{ 0x400061, "Launch1" },
	{ 0x400062, "Launch2" },
	{ 0x400063, "Launch3" },
	{ 0x400064, "Launch4" },
	{ 0x400065, "Launch5" },
	{ 0x400066, "Launch6" },
	{ 0x400067, "Launch7" },
	{ 0x400068, "Launch8" },
	{ 0x400069, "Launch9" },
	{ 0x40006A, "LaunchA" },
	{ 0x40006B, "LaunchB" },
	{ 0x40006C, "LaunchC" },
	{ 0x40006D, "LaunchD" },
	{ 0x40006E, "LaunchE" },
	{ 0x40006F, "LaunchF" },
	{ 0x400070, "Globe" },
	{ 0x400071, "On-screen keyboard" },
	{ 0x400072, "JIS Eisu" },
	{ 0x400073, "JIS Kana" },
	{ 0x7FFFFF, "Unknown" },
	{ 0x000020, "Space" },
	{ 0x000021, "Exclam" },
	{ 0x000022, "QuoteDbl" },
	{ 0x000023, "NumberSign" },
	{ 0x000024, "Dollar" },
	{ 0x000025, "Percent" },
	{ 0x000026, "Ampersand" },
	{ 0x000027, "Apostrophe" },
	{ 0x000028, "ParenLeft" },
	{ 0x000029, "ParenRight" },
	{ 0x00002A, "Asterisk" },
	{ 0x00002B, "Plus" },
	{ 0x00002C, "Comma" },
	{ 0x00002D, "Minus" },
	{ 0x00002E, "Period" },
	{ 0x00002F, "Slash" },
	{ 0x000030, "0" },
	{ 0x000031, "1" },
	{ 0x000032, "2" },
	{ 0x000033, "3" },
	{ 0x000034, "4" },
	{ 0x000035, "5" },
	{ 0x000036, "6" },
	{ 0x000037, "7" },
	{ 0x000038, "8" },
	{ 0x000039, "9" },
	{ 0x00003A, "Colon" },
	{ 0x00003B, "Semicolon" },
	{ 0x00003C, "Less" },
	{ 0x00003D, "Equal" },
	{ 0x00003E, "Greater" },
	{ 0x00003F, "Question" },
	{ 0x000040, "At" },
	{ 0x000041, "A" },
	{ 0x000042, "B" },
	{ 0x000043, "C" },
	{ 0x000044, "D" },
	{ 0x000045, "E" },
	{ 0x000046, "F" },
	{ 0x000047, "G" },
	{ 0x000048, "H" },
	{ 0x000049, "I" },
	{ 0x00004A, "J" },
	{ 0x00004B, "K" },
	{ 0x00004C, "L" },
	{ 0x00004D, "M" },
	{ 0x00004E, "N" },
	{ 0x00004F, "O" },
	{ 0x000050, "P" },
	{ 0x000051, "Q" },
	{ 0x000052, "R" },
	{ 0x000053, "S" },
	{ 0x000054, "T" },
	{ 0x000055, "U" },
	{ 0x000056, "V" },
	{ 0x000057, "W" },
	{ 0x000058, "X" },
	{ 0x000059, "Y" },
	{ 0x00005A, "Z" },
	{ 0x00005B, "BracketLeft" },
	{ 0x00005C, "BackSlash" },
	{ 0x00005D, "BracketRight" },
	{ 0x00005E, "AsciiCircum" },
	{ 0x00005F, "UnderScore" },
	{ 0x000060, "QuoteLeft" },
	{ 0x00007B, "BraceLeft" },
	{ 0x00007C, "Bar" },
	{ 0x00007D, "BraceRight" },
	{ 0x00007E, "AsciiTilde" },
	{ 0x0000A5, "Yen" },
	{ 0x0000A7, "Section" },
	{ 0, nullptr },
};

String find_keycode_name(Key p_keycode) {
	for (const _KeyCodeText *kct = _keycodes; kct->text; kct++) {
		if (kct->code == (uint32_t)p_keycode) {
			return kct->text;
		}
	}
	return String();
}

String keycode_get_string(Key p_code) {
	String codestr;
	if ((p_code & KeyModifierMask::SHIFT) != Key::NONE) {
		codestr += find_keycode_name(Key::SHIFT) + "+";
	}
	if ((p_code & KeyModifierMask::ALT) != Key::NONE) {
		codestr += find_keycode_name(Key::ALT) + "+";
	}
	if ((p_code & KeyModifierMask::CMD_OR_CTRL) != Key::NONE) {
		OS *os = OS::get_singleton();
		if (os && (os->has_feature("macos") || os->has_feature("web_macos") || os->has_feature("web_ios"))) {
			codestr += find_keycode_name(Key::META) + "+";
		} else {
			codestr += find_keycode_name(Key::CTRL) + "+";
		}
	}
	if ((p_code & KeyModifierMask::CTRL) != Key::NONE) {
		codestr += find_keycode_name(Key::CTRL) + "+";
	}
	if ((p_code & KeyModifierMask::META) != Key::NONE) {
		codestr += find_keycode_name(Key::META) + "+";
	}

	const Key code = p_code & KeyModifierMask::CODE_MASK;
	const String name = find_keycode_name(code);
	if (!name.is_empty()) {
		codestr += name;
	} else {
		codestr += String::chr((char32_t)code);
	}
	return codestr;
}

// The table's names as texts, made once, so that a lookup by name compares without building a text per
// row.
static const LocalVector<String> &_keycode_names() {
	static const LocalVector<String> names = [] {
		LocalVector<String> list;
		for (const _KeyCodeText *kct = _keycodes; kct->text; kct++) {
			list.push_back(String(kct->text));
		}
		return list;
	}();
	return names;
}

Key find_keycode(const String &p_code) {
	const Vector<String> code_parts = p_code.split("+");
	if (code_parts.is_empty()) {
		return Key::NONE;
	}

	Key keycode = Key::NONE;
	const String &code = code_parts[code_parts.size() - 1];
	const LocalVector<String> &names = _keycode_names();
	for (uint32_t i = 0; i < names.size(); i++) {
		if (code.nocasecmp_to(names[i]) == 0) {
			keycode = (Key)_keycodes[i].code;
			break;
		}
	}

	// Modifier names as the key names of this platform give them.
	for (int part = 0; part < code_parts.size() - 1; part++) {
		const String &modifier = code_parts[part];
		if (modifier.nocasecmp_to(find_keycode_name(Key::SHIFT)) == 0) {
			keycode |= KeyModifierMask::SHIFT;
		} else if (modifier.nocasecmp_to(find_keycode_name(Key::CTRL)) == 0) {
			keycode |= KeyModifierMask::CTRL;
		} else if (modifier.nocasecmp_to(find_keycode_name(Key::META)) == 0) {
			keycode |= KeyModifierMask::META;
		} else if (modifier.nocasecmp_to(find_keycode_name(Key::ALT)) == 0) {
			keycode |= KeyModifierMask::ALT;
		}
	}
	return keycode;
}

bool keycode_has_unicode(Key p_keycode) {
	const uint32_t code = (uint32_t)p_keycode;
	// Escape to F35, and the named keys from the menu key to the Japanese input keys, produce no
	// character; the keypad keys and everything in the gaps do.
	if (code >= (uint32_t)Key::ESCAPE && code <= (uint32_t)Key::F35) {
		return false;
	}
	if (code == (uint32_t)Key::MENU || code == (uint32_t)Key::HYPER || code == (uint32_t)Key::HELP) {
		return false;
	}
	if (code >= (uint32_t)Key::BACK && code <= (uint32_t)Key::VOLUMEUP) {
		return false;
	}
	if (code >= (uint32_t)Key::MEDIAPLAY && code <= (uint32_t)Key::JIS_KANA) {
		return false;
	}
	return true;
}

char32_t fix_unicode(char32_t p_char) {
	if (p_char < 32 || p_char == 127) {
		return 0;
	}
	return p_char;
}

Key fix_keycode(char32_t p_char, Key p_key) {
	if (p_char >= 32 && p_char <= 126) {
		return (Key)String::char_uppercase(p_char);
	}
	return p_key;
}

Key fix_key_label(char32_t p_char, Key p_key) {
	if (p_char < 32 || p_char == 127) {
		return p_key;
	}
	return (Key)String::char_uppercase(p_char);
}
