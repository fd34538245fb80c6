#include "core/core_constants.h"

#include "core/input/input_enums.h"
#include "core/variant/type_info.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct ExpectedConstant {
	int index;
	const char *enumeration;
	const char *name;
	int64_t value;
};

// Typed from the published tables of the global constants (index, enumeration, name, value), not
// derived from the engine's enumerations, so that a changed enumerator or a reordered registration
// shows up here.
const ExpectedConstant expected_constants[] = {
	{ 0, "Side", "SIDE_LEFT", INT64_C(0) },
	{ 1, "Side", "SIDE_TOP", INT64_C(1) },
	{ 2, "Side", "SIDE_RIGHT", INT64_C(2) },
	{ 3, "Side", "SIDE_BOTTOM", INT64_C(3) },
	{ 4, "Corner", "CORNER_TOP_LEFT", INT64_C(0) },
	{ 5, "Corner", "CORNER_TOP_RIGHT", INT64_C(1) },
	{ 6, "Corner", "CORNER_BOTTOM_RIGHT", INT64_C(2) },
	{ 7, "Corner", "CORNER_BOTTOM_LEFT", INT64_C(3) },
	{ 8, "Orientation", "VERTICAL", INT64_C(1) },
	{ 9, "Orientation", "HORIZONTAL", INT64_C(0) },
	{ 10, "ClockDirection", "CLOCKWISE", INT64_C(0) },
	{ 11, "ClockDirection", "COUNTERCLOCKWISE", INT64_C(1) },
	{ 12, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_LEFT", INT64_C(0) },
	{ 13, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_CENTER", INT64_C(1) },
	{ 14, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_RIGHT", INT64_C(2) },
	{ 15, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_FILL", INT64_C(3) },
	{ 16, "VerticalAlignment", "VERTICAL_ALIGNMENT_TOP", INT64_C(0) },
	{ 17, "VerticalAlignment", "VERTICAL_ALIGNMENT_CENTER", INT64_C(1) },
	{ 18, "VerticalAlignment", "VERTICAL_ALIGNMENT_BOTTOM", INT64_C(2) },
	{ 19, "VerticalAlignment", "VERTICAL_ALIGNMENT_FILL", INT64_C(3) },
	{ 20, "InlineAlignment", "INLINE_ALIGNMENT_TOP_TO", INT64_C(0) },
	{ 21, "InlineAlignment", "INLINE_ALIGNMENT_CENTER_TO", INT64_C(1) },
	{ 22, "InlineAlignment", "INLINE_ALIGNMENT_BASELINE_TO", INT64_C(3) },
	{ 23, "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM_TO", INT64_C(2) },
	{ 24, "InlineAlignment", "INLINE_ALIGNMENT_TO_TOP", INT64_C(0) },
	{ 25, "InlineAlignment", "INLINE_ALIGNMENT_TO_CENTER", INT64_C(4) },
	{ 26, "InlineAlignment", "INLINE_ALIGNMENT_TO_BASELINE", INT64_C(8) },
	{ 27, "InlineAlignment", "INLINE_ALIGNMENT_TO_BOTTOM", INT64_C(12) },
	{ 28, "InlineAlignment", "INLINE_ALIGNMENT_TOP", INT64_C(0) },
	{ 29, "InlineAlignment", "INLINE_ALIGNMENT_CENTER", INT64_C(5) },
	{ 30, "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM", INT64_C(14) },
	{ 31, "InlineAlignment", "INLINE_ALIGNMENT_IMAGE_MASK", INT64_C(3) },
	{ 32, "InlineAlignment", "INLINE_ALIGNMENT_TEXT_MASK", INT64_C(12) },
	{ 33, "EulerOrder", "EULER_ORDER_XYZ", INT64_C(0) },
	{ 34, "EulerOrder", "EULER_ORDER_XZY", INT64_C(1) },
	{ 35, "EulerOrder", "EULER_ORDER_YXZ", INT64_C(2) },
	{ 36, "EulerOrder", "EULER_ORDER_YZX", INT64_C(3) },
	{ 37, "EulerOrder", "EULER_ORDER_ZXY", INT64_C(4) },
	{ 38, "EulerOrder", "EULER_ORDER_ZYX", INT64_C(5) },
	{ 39, "Key", "KEY_NONE", INT64_C(0) },
	{ 40, "Key", "KEY_SPECIAL", INT64_C(4194304) },
	{ 41, "Key", "KEY_ESCAPE", INT64_C(4194305) },
	{ 42, "Key", "KEY_TAB", INT64_C(4194306) },
	{ 43, "Key", "KEY_BACKTAB", INT64_C(4194307) },
	{ 44, "Key", "KEY_BACKSPACE", INT64_C(4194308) },
	{ 45, "Key", "KEY_ENTER", INT64_C(4194309) },
	{ 46, "Key", "KEY_KP_ENTER", INT64_C(4194310) },
	{ 47, "Key", "KEY_INSERT", INT64_C(4194311) },
	{ 48, "Key", "KEY_DELETE", INT64_C(4194312) },
	{ 49, "Key", "KEY_PAUSE", INT64_C(4194313) },
	{ 50, "Key", "KEY_PRINT", INT64_C(4194314) },
	{ 51, "Key", "KEY_SYSREQ", INT64_C(4194315) },
	{ 52, "Key", "KEY_CLEAR", INT64_C(4194316) },
	{ 53, "Key", "KEY_HOME", INT64_C(4194317) },
	{ 54, "Key", "KEY_END", INT64_C(4194318) },
	{ 55, "Key", "KEY_LEFT", INT64_C(4194319) },
	{ 56, "Key", "KEY_UP", INT64_C(4194320) },
	{ 57, "Key", "KEY_RIGHT", INT64_C(4194321) },
	{ 58, "Key", "KEY_DOWN", INT64_C(4194322) },
	{ 59, "Key", "KEY_PAGEUP", INT64_C(4194323) },
	{ 60, "Key", "KEY_PAGEDOWN", INT64_C(4194324) },
	{ 61, "Key", "KEY_SHIFT", INT64_C(4194325) },
	{ 62, "Key", "KEY_CTRL", INT64_C(4194326) },
	{ 63, "Key", "KEY_META", INT64_C(4194327) },
	{ 64, "Key", "KEY_ALT", INT64_C(4194328) },
	{ 65, "Key", "KEY_CAPSLOCK", INT64_C(4194329) },
	{ 66, "Key", "KEY_NUMLOCK", INT64_C(4194330) },
	{ 67, "Key", "KEY_SCROLLLOCK", INT64_C(4194331) },
	{ 68, "Key", "KEY_F1", INT64_C(4194332) },
	{ 69, "Key", "KEY_F2", INT64_C(4194333) },
	{ 70, "Key", "KEY_F3", INT64_C(4194334) },
	{ 71, "Key", "KEY_F4", INT64_C(4194335) },
	{ 72, "Key", "KEY_F5", INT64_C(4194336) },
	{ 73, "Key", "KEY_F6", INT64_C(4194337) },
	{ 74, "Key", "KEY_F7", INT64_C(4194338) },
	{ 75, "Key", "KEY_F8", INT64_C(4194339) },
	{ 76, "Key", "KEY_F9", INT64_C(4194340) },
	{ 77, "Key", "KEY_F10", INT64_C(4194341) },
	{ 78, "Key", "KEY_F11", INT64_C(4194342) },
	{ 79, "Key", "KEY_F12", INT64_C(4194343) },
	{ 80, "Key", "KEY_F13", INT64_C(4194344) },
	{ 81, "Key", "KEY_F14", INT64_C(4194345) },
	{ 82, "Key", "KEY_F15", INT64_C(4194346) },
	{ 83, "Key", "KEY_F16", INT64_C(4194347) },
	{ 84, "Key", "KEY_F17", INT64_C(4194348) },
	{ 85, "Key", "KEY_F18", INT64_C(4194349) },
	{ 86, "Key", "KEY_F19", INT64_C(4194350) },
	{ 87, "Key", "KEY_F20", INT64_C(4194351) },
	{ 88, "Key", "KEY_F21", INT64_C(4194352) },
	{ 89, "Key", "KEY_F22", INT64_C(4194353) },
	{ 90, "Key", "KEY_F23", INT64_C(4194354) },
	{ 91, "Key", "KEY_F24", INT64_C(4194355) },
	{ 92, "Key", "KEY_F25", INT64_C(4194356) },
	{ 93, "Key", "KEY_F26", INT64_C(4194357) },
	{ 94, "Key", "KEY_F27", INT64_C(4194358) },
	{ 95, "Key", "KEY_F28", INT64_C(4194359) },
	{ 96, "Key", "KEY_F29", INT64_C(4194360) },
	{ 97, "Key", "KEY_F30", INT64_C(4194361) },
	{ 98, "Key", "KEY_F31", INT64_C(4194362) },
	{ 99, "Key", "KEY_F32", INT64_C(4194363) },
	{ 100, "Key", "KEY_F33", INT64_C(4194364) },
	{ 101, "Key", "KEY_F34", INT64_C(4194365) },
	{ 102, "Key", "KEY_F35", INT64_C(4194366) },
	{ 103, "Key", "KEY_KP_MULTIPLY", INT64_C(4194433) },
	{ 104, "Key", "KEY_KP_DIVIDE", INT64_C(4194434) },
	{ 105, "Key", "KEY_KP_SUBTRACT", INT64_C(4194435) },
	{ 106, "Key", "KEY_KP_PERIOD", INT64_C(4194436) },
	{ 107, "Key", "KEY_KP_ADD", INT64_C(4194437) },
	{ 108, "Key", "KEY_KP_0", INT64_C(4194438) },
	{ 109, "Key", "KEY_KP_1", INT64_C(4194439) },
	{ 110, "Key", "KEY_KP_2", INT64_C(4194440) },
	{ 111, "Key", "KEY_KP_3", INT64_C(4194441) },
	{ 112, "Key", "KEY_KP_4", INT64_C(4194442) },
	{ 113, "Key", "KEY_KP_5", INT64_C(4194443) },
	{ 114, "Key", "KEY_KP_6", INT64_C(4194444) },
	{ 115, "Key", "KEY_KP_7", INT64_C(4194445) },
	{ 116, "Key", "KEY_KP_8", INT64_C(4194446) },
	{ 117, "Key", "KEY_KP_9", INT64_C(4194447) },
	{ 118, "Key", "KEY_MENU", INT64_C(4194370) },
	{ 119, "Key", "KEY_HYPER", INT64_C(4194371) },
	{ 120, "Key", "KEY_HELP", INT64_C(4194373) },
	{ 121, "Key", "KEY_BACK", INT64_C(4194376) },
	{ 122, "Key", "KEY_FORWARD", INT64_C(4194377) },
	{ 123, "Key", "KEY_STOP", INT64_C(4194378) },
	{ 124, "Key", "KEY_REFRESH", INT64_C(4194379) },
	{ 125, "Key", "KEY_VOLUMEDOWN", INT64_C(4194380) },
	{ 126, "Key", "KEY_VOLUMEMUTE", INT64_C(4194381) },
	{ 127, "Key", "KEY_VOLUMEUP", INT64_C(4194382) },
	{ 128, "Key", "KEY_MEDIAPLAY", INT64_C(4194388) },
	{ 129, "Key", "KEY_MEDIASTOP", INT64_C(4194389) },
	{ 130, "Key", "KEY_MEDIAPREVIOUS", INT64_C(4194390) },
	{ 131, "Key", "KEY_MEDIANEXT", INT64_C(4194391) },
	{ 132, "Key", "KEY_MEDIARECORD", INT64_C(4194392) },
	{ 133, "Key", "KEY_HOMEPAGE", INT64_C(4194393) },
	{ 134, "Key", "KEY_FAVORITES", INT64_C(4194394) },
	{ 135, "Key", "KEY_SEARCH", INT64_C(4194395) },
	{ 136, "Key", "KEY_STANDBY", INT64_C(4194396) },
	{ 137, "Key", "KEY_OPENURL", INT64_C(4194397) },
	{ 138, "Key", "KEY_LAUNCHMAIL", INT64_C(4194398) },
	{ 139, "Key", "KEY_LAUNCHMEDIA", INT64_C(4194399) },
	{ 140, "Key", "KEY_LAUNCH0", INT64_C(4194400) },
	{ 141, "Key", "KEY_LAUNCH1", INT64_C(4194401) },
	{ 142, "Key", "KEY_LAUNCH2", INT64_C(4194402) },
	{ 143, "Key", "KEY_LAUNCH3", INT64_C(4194403) },
	{ 144, "Key", "KEY_LAUNCH4", INT64_C(4194404) },
	{ 145, "Key", "KEY_LAUNCH5", INT64_C(4194405) },
	{ 146, "Key", "KEY_LAUNCH6", INT64_C(4194406) },
	{ 147, "Key", "KEY_LAUNCH7", INT64_C(4194407) },
	{ 148, "Key", "KEY_LAUNCH8", INT64_C(4194408) },
	{ 149, "Key", "KEY_LAUNCH9", INT64_C(4194409) },
	{ 150, "Key", "KEY_LAUNCHA", INT64_C(4194410) },
	{ 151, "Key", "KEY_LAUNCHB", INT64_C(4194411) },
	{ 152, "Key", "KEY_LAUNCHC", INT64_C(4194412) },
	{ 153, "Key", "KEY_LAUNCHD", INT64_C(4194413) },
	{ 154, "Key", "KEY_LAUNCHE", INT64_C(4194414) },
	{ 155, "Key", "KEY_LAUNCHF", INT64_C(4194415) },
	{ 156, "Key", "KEY_GLOBE", INT64_C(4194416) },
	{ 157, "Key", "KEY_KEYBOARD", INT64_C(4194417) },
	{ 158, "Key", "KEY_JIS_EISU", INT64_C(4194418) },
	{ 159, "Key", "KEY_JIS_KANA", INT64_C(4194419) },
	{ 160, "Key", "KEY_UNKNOWN", INT64_C(8388607) },
	{ 161, "Key", "KEY_SPACE", INT64_C(32) },
	{ 162, "Key", "KEY_EXCLAM", INT64_C(33) },
	{ 163, "Key", "KEY_QUOTEDBL", INT64_C(34) },
	{ 164, "Key", "KEY_NUMBERSIGN", INT64_C(35) },
	{ 165, "Key", "KEY_DOLLAR", INT64_C(36) },
	{ 166, "Key", "KEY_PERCENT", INT64_C(37) },
	{ 167, "Key", "KEY_AMPERSAND", INT64_C(38) },
	{ 168, "Key", "KEY_APOSTROPHE", INT64_C(39) },
	{ 169, "Key", "KEY_PARENLEFT", INT64_C(40) },
	{ 170, "Key", "KEY_PARENRIGHT", INT64_C(41) },
	{ 171, "Key", "KEY_ASTERISK", INT64_C(42) },
	{ 172, "Key", "KEY_PLUS", INT64_C(43) },
	{ 173, "Key", "KEY_COMMA", INT64_C(44) },
	{ 174, "Key", "KEY_MINUS", INT64_C(45) },
	{ 175, "Key", "KEY_PERIOD", INT64_C(46) },
	{ 176, "Key", "KEY_SLASH", INT64_C(47) },
	{ 177, "Key", "KEY_0", INT64_C(48) },
	{ 178, "Key", "KEY_1", INT64_C(49) },
	{ 179, "Key", "KEY_2", INT64_C(50) },
	{ 180, "Key", "KEY_3", INT64_C(51) },
	{ 181, "Key", "KEY_4", INT64_C(52) },
	{ 182, "Key", "KEY_5", INT64_C(53) },
	{ 183, "Key", "KEY_6", INT64_C(54) },
	{ 184, "Key", "KEY_7", INT64_C(55) },
	{ 185, "Key", "KEY_8", INT64_C(56) },
	{ 186, "Key", "KEY_9", INT64_C(57) },
	{ 187, "Key", "KEY_COLON", INT64_C(58) },
	{ 188, "Key", "KEY_SEMICOLON", INT64_C(59) },
	{ 189, "Key", "KEY_LESS", INT64_C(60) },
	{ 190, "Key", "KEY_EQUAL", INT64_C(61) },
	{ 191, "Key", "KEY_GREATER", INT64_C(62) },
	{ 192, "Key", "KEY_QUESTION", INT64_C(63) },
	{ 193, "Key", "KEY_AT", INT64_C(64) },
	{ 194, "Key", "KEY_A", INT64_C(65) },
	{ 195, "Key", "KEY_B", INT64_C(66) },
	{ 196, "Key", "KEY_C", INT64_C(67) },
	{ 197, "Key", "KEY_D", INT64_C(68) },
	{ 198, "Key", "KEY_E", INT64_C(69) },
	{ 199, "Key", "KEY_F", INT64_C(70) },
	{ 200, "Key", "KEY_G", INT64_C(71) },
	{ 201, "Key", "KEY_H", INT64_C(72) },
	{ 202, "Key", "KEY_I", INT64_C(73) },
	{ 203, "Key", "KEY_J", INT64_C(74) },
	{ 204, "Key", "KEY_K", INT64_C(75) },
	{ 205, "Key", "KEY_L", INT64_C(76) },
	{ 206, "Key", "KEY_M", INT64_C(77) },
	{ 207, "Key", "KEY_N", INT64_C(78) },
	{ 208, "Key", "KEY_O", INT64_C(79) },
	{ 209, "Key", "KEY_P", INT64_C(80) },
	{ 210, "Key", "KEY_Q", INT64_C(81) },
	{ 211, "Key", "KEY_R", INT64_C(82) },
	{ 212, "Key", "KEY_S", INT64_C(83) },
	{ 213, "Key", "KEY_T", INT64_C(84) },
	{ 214, "Key", "KEY_U", INT64_C(85) },
	{ 215, "Key", "KEY_V", INT64_C(86) },
	{ 216, "Key", "KEY_W", INT64_C(87) },
	{ 217, "Key", "KEY_X", INT64_C(88) },
	{ 218, "Key", "KEY_Y", INT64_C(89) },
	{ 219, "Key", "KEY_Z", INT64_C(90) },
	{ 220, "Key", "KEY_BRACKETLEFT", INT64_C(91) },
	{ 221, "Key", "KEY_BACKSLASH", INT64_C(92) },
	{ 222, "Key", "KEY_BRACKETRIGHT", INT64_C(93) },
	{ 223, "Key", "KEY_ASCIICIRCUM", INT64_C(94) },
	{ 224, "Key", "KEY_UNDERSCORE", INT64_C(95) },
	{ 225, "Key", "KEY_QUOTELEFT", INT64_C(96) },
	{ 226, "Key", "KEY_BRACELEFT", INT64_C(123) },
	{ 227, "Key", "KEY_BAR", INT64_C(124) },
	{ 228, "Key", "KEY_BRACERIGHT", INT64_C(125) },
	{ 229, "Key", "KEY_ASCIITILDE", INT64_C(126) },
	{ 230, "Key", "KEY_YEN", INT64_C(165) },
	{ 231, "Key", "KEY_SECTION", INT64_C(167) },
	{ 232, "KeyModifierMask", "KEY_CODE_MASK", INT64_C(8388607) },
	{ 233, "KeyModifierMask", "KEY_MODIFIER_MASK", INT64_C(2130706432) },
	{ 234, "KeyModifierMask", "KEY_MASK_CMD_OR_CTRL", INT64_C(16777216) },
	{ 235, "KeyModifierMask", "KEY_MASK_SHIFT", INT64_C(33554432) },
	{ 236, "KeyModifierMask", "KEY_MASK_ALT", INT64_C(67108864) },
	{ 237, "KeyModifierMask", "KEY_MASK_META", INT64_C(134217728) },
	{ 238, "KeyModifierMask", "KEY_MASK_CTRL", INT64_C(268435456) },
	{ 239, "KeyModifierMask", "KEY_MASK_KPAD", INT64_C(536870912) },
	{ 240, "KeyModifierMask", "KEY_MASK_GROUP_SWITCH", INT64_C(1073741824) },
	{ 241, "KeyLocation", "KEY_LOCATION_UNSPECIFIED", INT64_C(0) },
	{ 242, "KeyLocation", "KEY_LOCATION_LEFT", INT64_C(1) },
	{ 243, "KeyLocation", "KEY_LOCATION_RIGHT", INT64_C(2) },
	{ 244, "MouseButton", "MOUSE_BUTTON_NONE", INT64_C(0) },
	{ 245, "MouseButton", "MOUSE_BUTTON_LEFT", INT64_C(1) },
	{ 246, "MouseButton", "MOUSE_BUTTON_RIGHT", INT64_C(2) },
	{ 247, "MouseButton", "MOUSE_BUTTON_MIDDLE", INT64_C(3) },
	{ 248, "MouseButton", "MOUSE_BUTTON_WHEEL_UP", INT64_C(4) },
	{ 249, "MouseButton", "MOUSE_BUTTON_WHEEL_DOWN", INT64_C(5) },
	{ 250, "MouseButton", "MOUSE_BUTTON_WHEEL_LEFT", INT64_C(6) },
	{ 251, "MouseButton", "MOUSE_BUTTON_WHEEL_RIGHT", INT64_C(7) },
	{ 252, "MouseButton", "MOUSE_BUTTON_XBUTTON1", INT64_C(8) },
	{ 253, "MouseButton", "MOUSE_BUTTON_XBUTTON2", INT64_C(9) },
	{ 254, "MouseButtonMask", "MOUSE_BUTTON_MASK_LEFT", INT64_C(1) },
	{ 255, "MouseButtonMask", "MOUSE_BUTTON_MASK_RIGHT", INT64_C(2) },
	{ 256, "MouseButtonMask", "MOUSE_BUTTON_MASK_MIDDLE", INT64_C(4) },
	{ 257, "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON1", INT64_C(128) },
	{ 258, "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON2", INT64_C(256) },
	{ 259, "JoyButton", "JOY_BUTTON_INVALID", INT64_C(-1) },
	{ 260, "JoyButton", "JOY_BUTTON_A", INT64_C(0) },
	{ 261, "JoyButton", "JOY_BUTTON_B", INT64_C(1) },
	{ 262, "JoyButton", "JOY_BUTTON_X", INT64_C(2) },
	{ 263, "JoyButton", "JOY_BUTTON_Y", INT64_C(3) },
	{ 264, "JoyButton", "JOY_BUTTON_BACK", INT64_C(4) },
	{ 265, "JoyButton", "JOY_BUTTON_GUIDE", INT64_C(5) },
	{ 266, "JoyButton", "JOY_BUTTON_START", INT64_C(6) },
	{ 267, "JoyButton", "JOY_BUTTON_LEFT_STICK", INT64_C(7) },
	{ 268, "JoyButton", "JOY_BUTTON_RIGHT_STICK", INT64_C(8) },
	{ 269, "JoyButton", "JOY_BUTTON_LEFT_SHOULDER", INT64_C(9) },
	{ 270, "JoyButton", "JOY_BUTTON_RIGHT_SHOULDER", INT64_C(10) },
	{ 271, "JoyButton", "JOY_BUTTON_DPAD_UP", INT64_C(11) },
	{ 272, "JoyButton", "JOY_BUTTON_DPAD_DOWN", INT64_C(12) },
	{ 273, "JoyButton", "JOY_BUTTON_DPAD_LEFT", INT64_C(13) },
	{ 274, "JoyButton", "JOY_BUTTON_DPAD_RIGHT", INT64_C(14) },
	{ 275, "JoyButton", "JOY_BUTTON_MISC1", INT64_C(15) },
	{ 276, "JoyButton", "JOY_BUTTON_PADDLE1", INT64_C(16) },
	{ 277, "JoyButton", "JOY_BUTTON_PADDLE2", INT64_C(17) },
	{ 278, "JoyButton", "JOY_BUTTON_PADDLE3", INT64_C(18) },
	{ 279, "JoyButton", "JOY_BUTTON_PADDLE4", INT64_C(19) },
	{ 280, "JoyButton", "JOY_BUTTON_TOUCHPAD", INT64_C(20) },
	{ 281, "JoyButton", "JOY_BUTTON_SDL_MAX", INT64_C(21) },
	{ 282, "JoyButton", "JOY_BUTTON_MAX", INT64_C(128) },
	{ 283, "JoyAxis", "JOY_AXIS_INVALID", INT64_C(-1) },
	{ 284, "JoyAxis", "JOY_AXIS_LEFT_X", INT64_C(0) },
	{ 285, "JoyAxis", "JOY_AXIS_LEFT_Y", INT64_C(1) },
	{ 286, "JoyAxis", "JOY_AXIS_RIGHT_X", INT64_C(2) },
	{ 287, "JoyAxis", "JOY_AXIS_RIGHT_Y", INT64_C(3) },
	{ 288, "JoyAxis", "JOY_AXIS_TRIGGER_LEFT", INT64_C(4) },
	{ 289, "JoyAxis", "JOY_AXIS_TRIGGER_RIGHT", INT64_C(5) },
	{ 290, "JoyAxis", "JOY_AXIS_SDL_MAX", INT64_C(6) },
	{ 291, "JoyAxis", "JOY_AXIS_MAX", INT64_C(10) },
	{ 292, "MIDIMessage", "MIDI_MESSAGE_NONE", INT64_C(0) },
	{ 293, "MIDIMessage", "MIDI_MESSAGE_NOTE_OFF", INT64_C(8) },
	{ 294, "MIDIMessage", "MIDI_MESSAGE_NOTE_ON", INT64_C(9) },
	{ 295, "MIDIMessage", "MIDI_MESSAGE_AFTERTOUCH", INT64_C(10) },
	{ 296, "MIDIMessage", "MIDI_MESSAGE_CONTROL_CHANGE", INT64_C(11) },
	{ 297, "MIDIMessage", "MIDI_MESSAGE_PROGRAM_CHANGE", INT64_C(12) },
	{ 298, "MIDIMessage", "MIDI_MESSAGE_CHANNEL_PRESSURE", INT64_C(13) },
	{ 299, "MIDIMessage", "MIDI_MESSAGE_PITCH_BEND", INT64_C(14) },
	{ 300, "MIDIMessage", "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", INT64_C(240) },
	{ 301, "MIDIMessage", "MIDI_MESSAGE_QUARTER_FRAME", INT64_C(241) },
	{ 302, "MIDIMessage", "MIDI_MESSAGE_SONG_POSITION_POINTER", INT64_C(242) },
	{ 303, "MIDIMessage", "MIDI_MESSAGE_SONG_SELECT", INT64_C(243) },
	{ 304, "MIDIMessage", "MIDI_MESSAGE_TUNE_REQUEST", INT64_C(246) },
	{ 305, "MIDIMessage", "MIDI_MESSAGE_TIMING_CLOCK", INT64_C(248) },
	{ 306, "MIDIMessage", "MIDI_MESSAGE_START", INT64_C(250) },
	{ 307, "MIDIMessage", "MIDI_MESSAGE_CONTINUE", INT64_C(251) },
	{ 308, "MIDIMessage", "MIDI_MESSAGE_STOP", INT64_C(252) },
	{ 309, "MIDIMessage", "MIDI_MESSAGE_ACTIVE_SENSING", INT64_C(254) },
	{ 310, "MIDIMessage", "MIDI_MESSAGE_SYSTEM_RESET", INT64_C(255) },
	{ 311, "Error", "OK", INT64_C(0) },
	{ 312, "Error", "FAILED", INT64_C(1) },
	{ 313, "Error", "ERR_UNAVAILABLE", INT64_C(2) },
	{ 314, "Error", "ERR_UNCONFIGURED", INT64_C(3) },
	{ 315, "Error", "ERR_UNAUTHORIZED", INT64_C(4) },
	{ 316, "Error", "ERR_PARAMETER_RANGE_ERROR", INT64_C(5) },
	{ 317, "Error", "ERR_OUT_OF_MEMORY", INT64_C(6) },
	{ 318, "Error", "ERR_FILE_NOT_FOUND", INT64_C(7) },
	{ 319, "Error", "ERR_FILE_BAD_DRIVE", INT64_C(8) },
	{ 320, "Error", "ERR_FILE_BAD_PATH", INT64_C(9) },
	{ 321, "Error", "ERR_FILE_NO_PERMISSION", INT64_C(10) },
	{ 322, "Error", "ERR_FILE_ALREADY_IN_USE", INT64_C(11) },
	{ 323, "Error", "ERR_FILE_CANT_OPEN", INT64_C(12) },
	{ 324, "Error", "ERR_FILE_CANT_WRITE", INT64_C(13) },
	{ 325, "Error", "ERR_FILE_CANT_READ", INT64_C(14) },
	{ 326, "Error", "ERR_FILE_UNRECOGNIZED", INT64_C(15) },
	{ 327, "Error", "ERR_FILE_CORRUPT", INT64_C(16) },
	{ 328, "Error", "ERR_FILE_MISSING_DEPENDENCIES", INT64_C(17) },
	{ 329, "Error", "ERR_FILE_EOF", INT64_C(18) },
	{ 330, "Error", "ERR_CANT_OPEN", INT64_C(19) },
	{ 331, "Error", "ERR_CANT_CREATE", INT64_C(20) },
	{ 332, "Error", "ERR_QUERY_FAILED", INT64_C(21) },
	{ 333, "Error", "ERR_ALREADY_IN_USE", INT64_C(22) },
	{ 334, "Error", "ERR_LOCKED", INT64_C(23) },
	{ 335, "Error", "ERR_TIMEOUT", INT64_C(24) },
	{ 336, "Error", "ERR_CANT_CONNECT", INT64_C(25) },
	{ 337, "Error", "ERR_CANT_RESOLVE", INT64_C(26) },
	{ 338, "Error", "ERR_CONNECTION_ERROR", INT64_C(27) },
	{ 339, "Error", "ERR_CANT_ACQUIRE_RESOURCE", INT64_C(28) },
	{ 340, "Error", "ERR_CANT_FORK", INT64_C(29) },
	{ 341, "Error", "ERR_INVALID_DATA", INT64_C(30) },
	{ 342, "Error", "ERR_INVALID_PARAMETER", INT64_C(31) },
	{ 343, "Error", "ERR_ALREADY_EXISTS", INT64_C(32) },
	{ 344, "Error", "ERR_DOES_NOT_EXIST", INT64_C(33) },
	{ 345, "Error", "ERR_DATABASE_CANT_READ", INT64_C(34) },
	{ 346, "Error", "ERR_DATABASE_CANT_WRITE", INT64_C(35) },
	{ 347, "Error", "ERR_COMPILATION_FAILED", INT64_C(36) },
	{ 348, "Error", "ERR_METHOD_NOT_FOUND", INT64_C(37) },
	{ 349, "Error", "ERR_LINK_FAILED", INT64_C(38) },
	{ 350, "Error", "ERR_SCRIPT_FAILED", INT64_C(39) },
	{ 351, "Error", "ERR_CYCLIC_LINK", INT64_C(40) },
	{ 352, "Error", "ERR_INVALID_DECLARATION", INT64_C(41) },
	{ 353, "Error", "ERR_DUPLICATE_SYMBOL", INT64_C(42) },
	{ 354, "Error", "ERR_PARSE_ERROR", INT64_C(43) },
	{ 355, "Error", "ERR_BUSY", INT64_C(44) },
	{ 356, "Error", "ERR_SKIP", INT64_C(45) },
	{ 357, "Error", "ERR_HELP", INT64_C(46) },
	{ 358, "Error", "ERR_BUG", INT64_C(47) },
	{ 359, "Error", "ERR_PRINTER_ON_FIRE", INT64_C(48) },
	{ 360, "PropertyHint", "PROPERTY_HINT_NONE", INT64_C(0) },
	{ 361, "PropertyHint", "PROPERTY_HINT_RANGE", INT64_C(1) },
	{ 362, "PropertyHint", "PROPERTY_HINT_ENUM", INT64_C(2) },
	{ 363, "PropertyHint", "PROPERTY_HINT_ENUM_SUGGESTION", INT64_C(3) },
	{ 364, "PropertyHint", "PROPERTY_HINT_EXP_EASING", INT64_C(4) },
	{ 365, "PropertyHint", "PROPERTY_HINT_LINK", INT64_C(5) },
	{ 366, "PropertyHint", "PROPERTY_HINT_FLAGS", INT64_C(6) },
	{ 367, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_RENDER", INT64_C(7) },
	{ 368, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_PHYSICS", INT64_C(8) },
	{ 369, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_NAVIGATION", INT64_C(9) },
	{ 370, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_RENDER", INT64_C(10) },
	{ 371, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_PHYSICS", INT64_C(11) },
	{ 372, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_NAVIGATION", INT64_C(12) },
	{ 373, "PropertyHint", "PROPERTY_HINT_LAYERS_AVOIDANCE", INT64_C(37) },
	{ 374, "PropertyHint", "PROPERTY_HINT_FILE", INT64_C(13) },
	{ 375, "PropertyHint", "PROPERTY_HINT_DIR", INT64_C(14) },
	{ 376, "PropertyHint", "PROPERTY_HINT_GLOBAL_FILE", INT64_C(15) },
	{ 377, "PropertyHint", "PROPERTY_HINT_GLOBAL_DIR", INT64_C(16) },
	{ 378, "PropertyHint", "PROPERTY_HINT_RESOURCE_TYPE", INT64_C(17) },
	{ 379, "PropertyHint", "PROPERTY_HINT_MULTILINE_TEXT", INT64_C(18) },
	{ 380, "PropertyHint", "PROPERTY_HINT_EXPRESSION", INT64_C(19) },
	{ 381, "PropertyHint", "PROPERTY_HINT_PLACEHOLDER_TEXT", INT64_C(20) },
	{ 382, "PropertyHint", "PROPERTY_HINT_COLOR_NO_ALPHA", INT64_C(21) },
	{ 383, "PropertyHint", "PROPERTY_HINT_OBJECT_ID", INT64_C(22) },
	{ 384, "PropertyHint", "PROPERTY_HINT_TYPE_STRING", INT64_C(23) },
	{ 385, "PropertyHint", "PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE", INT64_C(24) },
	{ 386, "PropertyHint", "PROPERTY_HINT_OBJECT_TOO_BIG", INT64_C(25) },
	{ 387, "PropertyHint", "PROPERTY_HINT_NODE_PATH_VALID_TYPES", INT64_C(26) },
	{ 388, "PropertyHint", "PROPERTY_HINT_SAVE_FILE", INT64_C(27) },
	{ 389, "PropertyHint", "PROPERTY_HINT_GLOBAL_SAVE_FILE", INT64_C(28) },
	{ 390, "PropertyHint", "PROPERTY_HINT_INT_IS_OBJECTID", INT64_C(29) },
	{ 391, "PropertyHint", "PROPERTY_HINT_INT_IS_POINTER", INT64_C(30) },
	{ 392, "PropertyHint", "PROPERTY_HINT_ARRAY_TYPE", INT64_C(31) },
	{ 393, "PropertyHint", "PROPERTY_HINT_DICTIONARY_TYPE", INT64_C(38) },
	{ 394, "PropertyHint", "PROPERTY_HINT_LOCALE_ID", INT64_C(32) },
	{ 395, "PropertyHint", "PROPERTY_HINT_LOCALIZABLE_STRING", INT64_C(33) },
	{ 396, "PropertyHint", "PROPERTY_HINT_NODE_TYPE", INT64_C(34) },
	{ 397, "PropertyHint", "PROPERTY_HINT_HIDE_QUATERNION_EDIT", INT64_C(35) },
	{ 398, "PropertyHint", "PROPERTY_HINT_PASSWORD", INT64_C(36) },
	{ 399, "PropertyHint", "PROPERTY_HINT_TOOL_BUTTON", INT64_C(39) },
	{ 400, "PropertyHint", "PROPERTY_HINT_ONESHOT", INT64_C(40) },
	{ 401, "PropertyHint", "PROPERTY_HINT_MAX", INT64_C(42) },
	{ 402, "PropertyUsageFlags", "PROPERTY_USAGE_NONE", INT64_C(0) },
	{ 403, "PropertyUsageFlags", "PROPERTY_USAGE_STORAGE", INT64_C(2) },
	{ 404, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR", INT64_C(4) },
	{ 405, "PropertyUsageFlags", "PROPERTY_USAGE_INTERNAL", INT64_C(8) },
	{ 406, "PropertyUsageFlags", "PROPERTY_USAGE_CHECKABLE", INT64_C(16) },
	{ 407, "PropertyUsageFlags", "PROPERTY_USAGE_CHECKED", INT64_C(32) },
	{ 408, "PropertyUsageFlags", "PROPERTY_USAGE_GROUP", INT64_C(64) },
	{ 409, "PropertyUsageFlags", "PROPERTY_USAGE_CATEGORY", INT64_C(128) },
	{ 410, "PropertyUsageFlags", "PROPERTY_USAGE_SUBGROUP", INT64_C(256) },
	{ 411, "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_BITFIELD", INT64_C(512) },
	{ 412, "PropertyUsageFlags", "PROPERTY_USAGE_NO_INSTANCE_STATE", INT64_C(1024) },
	{ 413, "PropertyUsageFlags", "PROPERTY_USAGE_RESTART_IF_CHANGED", INT64_C(2048) },
	{ 414, "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_VARIABLE", INT64_C(4096) },
	{ 415, "PropertyUsageFlags", "PROPERTY_USAGE_STORE_IF_NULL", INT64_C(8192) },
	{ 416, "PropertyUsageFlags", "PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED", INT64_C(16384) },
	{ 417, "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE", INT64_C(32768) },
	{ 418, "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_ENUM", INT64_C(65536) },
	{ 419, "PropertyUsageFlags", "PROPERTY_USAGE_NIL_IS_VARIANT", INT64_C(131072) },
	{ 420, "PropertyUsageFlags", "PROPERTY_USAGE_ARRAY", INT64_C(262144) },
	{ 421, "PropertyUsageFlags", "PROPERTY_USAGE_ALWAYS_DUPLICATE", INT64_C(524288) },
	{ 422, "PropertyUsageFlags", "PROPERTY_USAGE_NEVER_DUPLICATE", INT64_C(1048576) },
	{ 423, "PropertyUsageFlags", "PROPERTY_USAGE_HIGH_END_GFX", INT64_C(2097152) },
	{ 424, "PropertyUsageFlags", "PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT", INT64_C(4194304) },
	{ 425, "PropertyUsageFlags", "PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT", INT64_C(8388608) },
	{ 426, "PropertyUsageFlags", "PROPERTY_USAGE_KEYING_INCREMENTS", INT64_C(16777216) },
	{ 427, "PropertyUsageFlags", "PROPERTY_USAGE_DEFERRED_SET_RESOURCE", INT64_C(33554432) },
	{ 428, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT", INT64_C(67108864) },
	{ 429, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_BASIC_SETTING", INT64_C(134217728) },
	{ 430, "PropertyUsageFlags", "PROPERTY_USAGE_READ_ONLY", INT64_C(268435456) },
	{ 431, "PropertyUsageFlags", "PROPERTY_USAGE_SECRET", INT64_C(536870912) },
	{ 432, "PropertyUsageFlags", "PROPERTY_USAGE_DEFAULT", INT64_C(6) },
	{ 433, "PropertyUsageFlags", "PROPERTY_USAGE_NO_EDITOR", INT64_C(2) },
	{ 434, "MethodFlags", "METHOD_FLAG_NORMAL", INT64_C(1) },
	{ 435, "MethodFlags", "METHOD_FLAG_EDITOR", INT64_C(2) },
	{ 436, "MethodFlags", "METHOD_FLAG_CONST", INT64_C(4) },
	{ 437, "MethodFlags", "METHOD_FLAG_VIRTUAL", INT64_C(8) },
	{ 438, "MethodFlags", "METHOD_FLAG_VARARG", INT64_C(16) },
	{ 439, "MethodFlags", "METHOD_FLAG_STATIC", INT64_C(32) },
	{ 440, "MethodFlags", "METHOD_FLAG_OBJECT_CORE", INT64_C(64) },
	{ 441, "MethodFlags", "METHOD_FLAG_VIRTUAL_REQUIRED", INT64_C(128) },
	{ 442, "MethodFlags", "METHOD_FLAGS_DEFAULT", INT64_C(1) },
	{ 443, "Variant.Type", "TYPE_NIL", INT64_C(0) },
	{ 444, "Variant.Type", "TYPE_BOOL", INT64_C(1) },
	{ 445, "Variant.Type", "TYPE_INT", INT64_C(2) },
	{ 446, "Variant.Type", "TYPE_FLOAT", INT64_C(3) },
	{ 447, "Variant.Type", "TYPE_STRING", INT64_C(4) },
	{ 448, "Variant.Type", "TYPE_VECTOR2", INT64_C(5) },
	{ 449, "Variant.Type", "TYPE_VECTOR2I", INT64_C(6) },
	{ 450, "Variant.Type", "TYPE_RECT2", INT64_C(7) },
	{ 451, "Variant.Type", "TYPE_RECT2I", INT64_C(8) },
	{ 452, "Variant.Type", "TYPE_VECTOR3", INT64_C(9) },
	{ 453, "Variant.Type", "TYPE_VECTOR3I", INT64_C(10) },
	{ 454, "Variant.Type", "TYPE_TRANSFORM2D", INT64_C(11) },
	{ 455, "Variant.Type", "TYPE_VECTOR4", INT64_C(12) },
	{ 456, "Variant.Type", "TYPE_VECTOR4I", INT64_C(13) },
	{ 457, "Variant.Type", "TYPE_PLANE", INT64_C(14) },
	{ 458, "Variant.Type", "TYPE_QUATERNION", INT64_C(15) },
	{ 459, "Variant.Type", "TYPE_AABB", INT64_C(16) },
	{ 460, "Variant.Type", "TYPE_BASIS", INT64_C(17) },
	{ 461, "Variant.Type", "TYPE_TRANSFORM3D", INT64_C(18) },
	{ 462, "Variant.Type", "TYPE_PROJECTION", INT64_C(19) },
	{ 463, "Variant.Type", "TYPE_COLOR", INT64_C(20) },
	{ 464, "Variant.Type", "TYPE_STRING_NAME", INT64_C(21) },
	{ 465, "Variant.Type", "TYPE_NODE_PATH", INT64_C(22) },
	{ 466, "Variant.Type", "TYPE_RID", INT64_C(23) },
	{ 467, "Variant.Type", "TYPE_OBJECT", INT64_C(24) },
	{ 468, "Variant.Type", "TYPE_CALLABLE", INT64_C(25) },
	{ 469, "Variant.Type", "TYPE_SIGNAL", INT64_C(26) },
	{ 470, "Variant.Type", "TYPE_DICTIONARY", INT64_C(27) },
	{ 471, "Variant.Type", "TYPE_ARRAY", INT64_C(28) },
	{ 472, "Variant.Type", "TYPE_PACKED_BYTE_ARRAY", INT64_C(29) },
	{ 473, "Variant.Type", "TYPE_PACKED_INT32_ARRAY", INT64_C(30) },
	{ 474, "Variant.Type", "TYPE_PACKED_INT64_ARRAY", INT64_C(31) },
	{ 475, "Variant.Type", "TYPE_PACKED_FLOAT32_ARRAY", INT64_C(32) },
	{ 476, "Variant.Type", "TYPE_PACKED_FLOAT64_ARRAY", INT64_C(33) },
	{ 477, "Variant.Type", "TYPE_PACKED_STRING_ARRAY", INT64_C(34) },
	{ 478, "Variant.Type", "TYPE_PACKED_VECTOR2_ARRAY", INT64_C(35) },
	{ 479, "Variant.Type", "TYPE_PACKED_VECTOR3_ARRAY", INT64_C(36) },
	{ 480, "Variant.Type", "TYPE_PACKED_COLOR_ARRAY", INT64_C(37) },
	{ 481, "Variant.Type", "TYPE_PACKED_VECTOR4_ARRAY", INT64_C(38) },
	{ 482, "Variant.Type", "TYPE_MAX", INT64_C(39) },
	{ 483, "Variant.Operator", "OP_EQUAL", INT64_C(0) },
	{ 484, "Variant.Operator", "OP_NOT_EQUAL", INT64_C(1) },
	{ 485, "Variant.Operator", "OP_LESS", INT64_C(2) },
	{ 486, "Variant.Operator", "OP_LESS_EQUAL", INT64_C(3) },
	{ 487, "Variant.Operator", "OP_GREATER", INT64_C(4) },
	{ 488, "Variant.Operator", "OP_GREATER_EQUAL", INT64_C(5) },
	{ 489, "Variant.Operator", "OP_ADD", INT64_C(6) },
	{ 490, "Variant.Operator", "OP_SUBTRACT", INT64_C(7) },
	{ 491, "Variant.Operator", "OP_MULTIPLY", INT64_C(8) },
	{ 492, "Variant.Operator", "OP_DIVIDE", INT64_C(9) },
	{ 493, "Variant.Operator", "OP_NEGATE", INT64_C(10) },
	{ 494, "Variant.Operator", "OP_POSITIVE", INT64_C(11) },
	{ 495, "Variant.Operator", "OP_MODULE", INT64_C(12) },
	{ 496, "Variant.Operator", "OP_POWER", INT64_C(13) },
	{ 497, "Variant.Operator", "OP_SHIFT_LEFT", INT64_C(14) },
	{ 498, "Variant.Operator", "OP_SHIFT_RIGHT", INT64_C(15) },
	{ 499, "Variant.Operator", "OP_BIT_AND", INT64_C(16) },
	{ 500, "Variant.Operator", "OP_BIT_OR", INT64_C(17) },
	{ 501, "Variant.Operator", "OP_BIT_XOR", INT64_C(18) },
	{ 502, "Variant.Operator", "OP_BIT_NEGATE", INT64_C(19) },
	{ 503, "Variant.Operator", "OP_AND", INT64_C(20) },
	{ 504, "Variant.Operator", "OP_OR", INT64_C(21) },
	{ 505, "Variant.Operator", "OP_XOR", INT64_C(22) },
	{ 506, "Variant.Operator", "OP_NOT", INT64_C(23) },
	{ 507, "Variant.Operator", "OP_IN", INT64_C(24) },
	{ 508, "Variant.Operator", "OP_MAX", INT64_C(25) },
};

// Tests share one table with the rest of the binary: it is filled for the test when the process has
// not filled it, and left as it was found.
class CoreConstantsTest : public testing::Test {
protected:
	bool filled_here = false;
	void SetUp() override {
		if (CoreConstants::get_global_constant_count() == 0) {
			register_global_constants();
			filled_here = true;
		}
	}
	void TearDown() override {
		if (filled_here) {
			unregister_global_constants();
		}
	}
};

TEST_F(CoreConstantsTest, EveryConstantHasItsPublishedIndexEnumerationNameAndValue) {
	constexpr int expected_count = sizeof(expected_constants) / sizeof(expected_constants[0]);
	static_assert(expected_count == 509);
	ASSERT_EQ(CoreConstants::get_global_constant_count(), expected_count);
	for (const ExpectedConstant &c : expected_constants) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(String(CoreConstants::get_global_constant_enum(c.index)), String(c.enumeration));
		EXPECT_STREQ(CoreConstants::get_global_constant_name(c.index), c.name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(c.index), c.value);
		EXPECT_TRUE(CoreConstants::is_global_constant(StringName(c.name)));
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(c.name)), c.index);
		EXPECT_TRUE(CoreConstants::is_global_enum(StringName(c.enumeration)));
	}
}

// Each enumeration lists exactly its constants, with equal values kept under their own names.
TEST_F(CoreConstantsTest, EnumerationValuesMatchThePublishedTables) {
	std::map<std::string, std::map<std::string, int64_t>> expected;
	for (const ExpectedConstant &c : expected_constants) {
		expected[c.enumeration][c.name] = c.value;
	}
	ASSERT_EQ(expected.size(), 22u);
	EXPECT_EQ(expected["Key"].size(), 193u);
	for (const auto &[enumeration, constants] : expected) {
		SCOPED_TRACE(enumeration);
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName(enumeration.c_str()), &values);
		ASSERT_EQ(values.size(), constants.size());
		for (const auto &[name, value] : constants) {
			const int64_t *found = values.getptr(StringName(name.c_str()));
			ASSERT_NE(found, nullptr) << name;
			EXPECT_EQ(*found, value) << name;
		}
	}
}

TEST_F(CoreConstantsTest, EnumValuesOverwriteTheirOwnNamesAndKeepOtherEntries) {
	HashMap<StringName, int64_t> values;
	values[StringName("SIDE_LEFT")] = 77;
	values[StringName("unrelated")] = 5;
	CoreConstants::get_enum_values(StringName("Side"), &values);
	EXPECT_EQ(values.size(), 5u);
	EXPECT_EQ(values[StringName("SIDE_LEFT")], 0);
	EXPECT_EQ(values[StringName("unrelated")], 5);
}

TEST_F(CoreConstantsTest, UnknownNamesAndBadArgumentsAreReported) {
	struct Case {
		const char *name;
		bool is_constant;
		bool is_enum;
	};
	// Enumerations answer only to their dotted names, constants only to their registered ones.
	const Case cases[] = {
		{ "Variant.Type", false, true },
		{ "Variant::Type", false, false },
		{ "Type", false, false },
		{ "Side", false, true },
		{ "SIDE_LEFT", true, false },
		{ "TYPE_NIL", true, false },
		{ "NIL", false, false },
		{ "VARIANT_MAX", false, false },
		{ "Variant::NIL", false, false },
		{ "KEY_DELETE", true, false },
		{ "", false, false },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(CoreConstants::is_global_constant(StringName(c.name)), c.is_constant) << c.name;
		EXPECT_EQ(CoreConstants::is_global_enum(StringName(c.name)), c.is_enum) << c.name;
		EXPECT_EQ(capture.count(), 0u) << c.name;
	}

	ReportCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("NOT_A_CONSTANT")), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].message, "Trying to get index of non-existing constant.");
	EXPECT_EQ(capture.reports[0].function, "get_global_constant_index");

	HashMap<StringName, int64_t> values;
	values[StringName("kept")] = 1;
	capture.clear();
	CoreConstants::get_enum_values(StringName("Variant::Type"), &values);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!_global_enums.has(p_enum)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Trying to get values of non-existing enum.");
	EXPECT_EQ(values.size(), 1u);

	capture.clear();
	CoreConstants::get_enum_values(StringName("Side"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_values\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Trying to get enum values with null map.");
}

// An index outside the table is reported and answered with empty values; the process goes on.
TEST_F(CoreConstantsTest, IndexQueriesOutsideTheTableReportAndAnswerEmpty) {
	for (int index : { -1, 509, INT32_MAX, INT32_MIN }) {
		ReportCapture capture;
		EXPECT_TRUE(CoreConstants::get_global_constant_enum(index).is_empty()) << index;
		EXPECT_STREQ(CoreConstants::get_global_constant_name(index), "") << index;
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), 0) << index;
		EXPECT_EQ(capture.count(), 3u) << index;
	}
}

// Names are the registered static texts, handed back without copying.
TEST_F(CoreConstantsTest, NamesAreHandedBackByTheSamePointer) {
	const int last = CoreConstants::get_global_constant_count() - 1;
	EXPECT_EQ(CoreConstants::get_global_constant_name(last), CoreConstants::get_global_constant_name(last));
	EXPECT_STREQ(CoreConstants::get_global_constant_name(last), "OP_MAX");
}

TEST_F(CoreConstantsTest, UnregisteringEmptiesTheTable) {
	unregister_global_constants();
	ReportCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("SIDE_LEFT")));
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName("Side")));
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("SIDE_LEFT")), -1);
	EXPECT_EQ(capture.count(), 1u);
	register_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 509);
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("OP_MAX")), 508);
}

} // namespace

// The type descriptions name the enumerations as the table does; exactly the four sets of bit flags
// carry the bit-field usage, and a method argument of the type is described the same way.
TEST(EnumTypeDescriptions, NameAndUsageMatchTheConstantTable) {
	struct Case {
		PropertyInfo info;
		const char *name;
		uint32_t usage;
	};
	const Case cases[] = {
		{ GetTypeInfo<Side>::type_property_info(), "Side", 0x10006 },
		{ GetTypeInfo<Corner>::type_property_info(), "Corner", 0x10006 },
		{ GetTypeInfo<Orientation>::type_property_info(), "Orientation", 0x10006 },
		{ GetTypeInfo<ClockDirection>::type_property_info(), "ClockDirection", 0x10006 },
		{ GetTypeInfo<HorizontalAlignment>::type_property_info(), "HorizontalAlignment", 0x10006 },
		{ GetTypeInfo<VerticalAlignment>::type_property_info(), "VerticalAlignment", 0x10006 },
		{ GetTypeInfo<InlineAlignment>::type_property_info(), "InlineAlignment", 0x10006 },
		{ GetTypeInfo<EulerOrder>::type_property_info(), "EulerOrder", 0x10006 },
		{ GetTypeInfo<Key>::type_property_info(), "Key", 0x10006 },
		{ GetTypeInfo<BitField<KeyModifierMask>>::type_property_info(), "KeyModifierMask", 0x206 },
		{ GetTypeInfo<KeyLocation>::type_property_info(), "KeyLocation", 0x10006 },
		{ GetTypeInfo<MouseButton>::type_property_info(), "MouseButton", 0x10006 },
		{ GetTypeInfo<BitField<MouseButtonMask>>::type_property_info(), "MouseButtonMask", 0x206 },
		{ GetTypeInfo<JoyButton>::type_property_info(), "JoyButton", 0x10006 },
		{ GetTypeInfo<JoyAxis>::type_property_info(), "JoyAxis", 0x10006 },
		{ GetTypeInfo<MIDIMessage>::type_property_info(), "MIDIMessage", 0x10006 },
		{ GetTypeInfo<Error>::type_property_info(), "Error", 0x10006 },
		{ GetTypeInfo<PropertyHint>::type_property_info(), "PropertyHint", 0x10006 },
		{ GetTypeInfo<BitField<PropertyUsageFlags>>::type_property_info(), "PropertyUsageFlags", 0x206 },
		{ GetTypeInfo<BitField<MethodFlags>>::type_property_info(), "MethodFlags", 0x206 },
		{ GetTypeInfo<Variant::Type>::type_property_info(), "Variant.Type", 0x10006 },
		{ GetTypeInfo<Variant::Operator>::type_property_info(), "Variant.Operator", 0x10006 },
		{ argument_info_of<int, Variant::Operator>(1), "Variant.Operator", 0x10006 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.info.class_name), String(c.name));
		EXPECT_EQ(c.info.usage, c.usage) << c.name;
		EXPECT_EQ(c.info.type, Variant::INT) << c.name;
		EXPECT_EQ(c.info.hint, PROPERTY_HINT_NONE) << c.name;
		EXPECT_TRUE(c.info.name.is_empty()) << c.name;
	}
}
