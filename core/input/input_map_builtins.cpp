#include "core/input/input_map.h"

// The built-in user-interface actions. Each becomes a default setting under "input/" when the
// settings store is made; an entry ending in ".macos" is the feature override of its plain entry.

namespace {

// One trigger of a built-in action: a key with its modifier masks, a joypad button, or a joypad axis
// half (axis with the value -1 or +1).
struct BuiltinTrigger {
	enum Kind {
		KEY,
		JOY_BUTTON,
		JOY_AXIS,
	};
	Kind kind;
	uint32_t code;
	float value = 0.0f;
};

constexpr BuiltinTrigger builtin_key(Key p_key) {
	return { BuiltinTrigger::KEY, uint32_t(p_key) };
}

constexpr BuiltinTrigger builtin_key(KeyModifierMask p_mods, Key p_key) {
	return { BuiltinTrigger::KEY, uint32_t(p_mods) | uint32_t(p_key) };
}

constexpr BuiltinTrigger builtin_button(JoyButton p_button) {
	return { BuiltinTrigger::JOY_BUTTON, uint32_t(p_button) };
}

constexpr BuiltinTrigger builtin_axis(JoyAxis p_axis, float p_value) {
	return { BuiltinTrigger::JOY_AXIS, uint32_t(p_axis), p_value };
}

struct BuiltinAction {
	const char *name;
	std::initializer_list<BuiltinTrigger> triggers;
};

constexpr KeyModifierMask MOD_CMD = KeyModifierMask::CMD_OR_CTRL;
constexpr KeyModifierMask MOD_SHIFT = KeyModifierMask::SHIFT;
constexpr KeyModifierMask MOD_ALT = KeyModifierMask::ALT;
constexpr KeyModifierMask MOD_CTRL = KeyModifierMask::CTRL;
constexpr KeyModifierMask MOD_META = KeyModifierMask::META;

Ref<InputEvent> make_trigger(const BuiltinTrigger &p_trigger) {
	switch (p_trigger.kind) {
		case BuiltinTrigger::KEY:
			return InputEventKey::create_reference(Key(p_trigger.code));
		case BuiltinTrigger::JOY_BUTTON:
			return InputEventJoypadButton::create_reference(JoyButton(p_trigger.code));
		case BuiltinTrigger::JOY_AXIS:
			return InputEventJoypadMotion::create_reference(JoyAxis(p_trigger.code), p_trigger.value);
	}
	return Ref<InputEvent>();
}

} // namespace

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtins() {
	if (!default_builtin_cache.is_empty()) {
		return default_builtin_cache;
	}

	const BuiltinAction table[] = {
		{ "ui_accept", { builtin_key(Key::ENTER), builtin_key(Key::KP_ENTER), builtin_key(Key::SPACE) } },
		{ "ui_select", { builtin_button(JoyButton::Y), builtin_key(Key::SPACE) } },
		{ "ui_cancel", { builtin_key(Key::ESCAPE) } },
		{ "ui_focus_next", { builtin_key(Key::TAB) } },
		{ "ui_focus_prev", { builtin_key(MOD_SHIFT, Key::TAB) } },
		{ "ui_left", { builtin_key(Key::LEFT), builtin_button(JoyButton::DPAD_LEFT), builtin_axis(JoyAxis::LEFT_X, -1.0f) } },
		{ "ui_right", { builtin_key(Key::RIGHT), builtin_button(JoyButton::DPAD_RIGHT), builtin_axis(JoyAxis::LEFT_X, 1.0f) } },
		{ "ui_up", { builtin_key(Key::UP), builtin_button(JoyButton::DPAD_UP), builtin_axis(JoyAxis::LEFT_Y, -1.0f) } },
		{ "ui_down", { builtin_key(Key::DOWN), builtin_button(JoyButton::DPAD_DOWN), builtin_axis(JoyAxis::LEFT_Y, 1.0f) } },
		{ "ui_page_up", { builtin_key(Key::PAGEUP) } },
		{ "ui_page_down", { builtin_key(Key::PAGEDOWN) } },
		{ "ui_home", { builtin_key(Key::HOME) } },
		{ "ui_end", { builtin_key(Key::END) } },
		{ "ui_cut", { builtin_key(MOD_CMD, Key::X), builtin_key(MOD_SHIFT, Key::KEY_DELETE) } },
		{ "ui_copy", { builtin_key(MOD_CMD, Key::C), builtin_key(MOD_CMD, Key::INSERT) } },
		{ "ui_paste", { builtin_key(MOD_CMD, Key::V), builtin_key(MOD_SHIFT, Key::INSERT) } },
		{ "ui_undo", { builtin_key(MOD_CMD, Key::Z) } },
		{ "ui_redo", { builtin_key(MOD_CMD | MOD_SHIFT, Key::Z), builtin_key(MOD_CMD, Key::Y) } },
		{ "ui_text_completion_query", { builtin_key(MOD_CTRL, Key::SPACE) } },
		{ "ui_text_completion_accept", { builtin_key(MOD_SHIFT, Key::TAB), builtin_key(MOD_SHIFT, Key::ENTER), builtin_key(MOD_SHIFT, Key::KP_ENTER) } },
		{ "ui_text_completion_replace", { builtin_key(Key::TAB), builtin_key(Key::ENTER), builtin_key(Key::KP_ENTER) } },
		{ "ui_text_newline", { builtin_key(Key::ENTER), builtin_key(Key::KP_ENTER) } },
		{ "ui_text_newline_blank", { builtin_key(MOD_CMD, Key::ENTER), builtin_key(MOD_CMD, Key::KP_ENTER) } },
		{ "ui_text_newline_above", { builtin_key(MOD_CMD | MOD_SHIFT, Key::ENTER), builtin_key(MOD_CMD | MOD_SHIFT, Key::KP_ENTER) } },
		{ "ui_text_indent", { builtin_key(Key::TAB) } },
		{ "ui_text_dedent", { builtin_key(MOD_SHIFT, Key::TAB) } },
		{ "ui_text_backspace", { builtin_key(Key::BACKSPACE), builtin_key(MOD_SHIFT, Key::BACKSPACE) } },
		{ "ui_text_backspace_word", { builtin_key(MOD_CMD, Key::BACKSPACE) } },
		{ "ui_text_backspace_word.macos", { builtin_key(MOD_ALT, Key::BACKSPACE) } },
		{ "ui_text_backspace_all_to_left", {} },
		{ "ui_text_backspace_all_to_left.macos", { builtin_key(MOD_CMD, Key::BACKSPACE) } },
		{ "ui_text_delete", { builtin_key(Key::KEY_DELETE) } },
		{ "ui_text_delete_word", { builtin_key(MOD_CMD, Key::KEY_DELETE) } },
		{ "ui_text_delete_word.macos", { builtin_key(MOD_ALT, Key::KEY_DELETE) } },
		{ "ui_text_delete_all_to_right", {} },
		{ "ui_text_delete_all_to_right.macos", { builtin_key(MOD_CMD, Key::KEY_DELETE) } },
		{ "ui_text_caret_left", { builtin_key(Key::LEFT) } },
		{ "ui_text_caret_word_left", { builtin_key(MOD_CMD, Key::LEFT) } },
		{ "ui_text_caret_word_left.macos", { builtin_key(MOD_ALT, Key::LEFT) } },
		{ "ui_text_caret_right", { builtin_key(Key::RIGHT) } },
		{ "ui_text_caret_word_right", { builtin_key(MOD_CMD, Key::RIGHT) } },
		{ "ui_text_caret_word_right.macos", { builtin_key(MOD_ALT, Key::RIGHT) } },
		{ "ui_text_caret_up", { builtin_key(Key::UP) } },
		{ "ui_text_caret_down", { builtin_key(Key::DOWN) } },
		{ "ui_text_caret_line_start", { builtin_key(Key::HOME) } },
		{ "ui_text_caret_line_start.macos", { builtin_key(MOD_CTRL, Key::A), builtin_key(MOD_CMD, Key::LEFT), builtin_key(Key::HOME) } },
		{ "ui_text_caret_line_end", { builtin_key(Key::END) } },
		{ "ui_text_caret_line_end.macos", { builtin_key(MOD_CTRL, Key::E), builtin_key(MOD_CMD, Key::RIGHT), builtin_key(Key::END) } },
		{ "ui_text_caret_page_up", { builtin_key(Key::PAGEUP) } },
		{ "ui_text_caret_page_down", { builtin_key(Key::PAGEDOWN) } },
		{ "ui_text_caret_document_start", { builtin_key(MOD_CMD, Key::HOME) } },
		{ "ui_text_caret_document_start.macos", { builtin_key(MOD_CMD, Key::UP), builtin_key(MOD_CMD, Key::HOME) } },
		{ "ui_text_caret_document_end", { builtin_key(MOD_CMD, Key::END) } },
		{ "ui_text_caret_document_end.macos", { builtin_key(MOD_CMD, Key::DOWN), builtin_key(MOD_CMD, Key::END) } },
		{ "ui_text_caret_add_below", { builtin_key(MOD_CMD | MOD_SHIFT, Key::DOWN) } },
		{ "ui_text_caret_add_below.macos", { builtin_key(MOD_CMD | MOD_SHIFT, Key::L) } },
		{ "ui_text_caret_add_above", { builtin_key(MOD_CMD | MOD_SHIFT, Key::UP) } },
		{ "ui_text_caret_add_above.macos", { builtin_key(MOD_CMD | MOD_SHIFT, Key::O) } },
		{ "ui_text_scroll_up", { builtin_key(MOD_CMD, Key::UP) } },
		{ "ui_text_scroll_up.macos", { builtin_key(MOD_CMD | MOD_ALT, Key::UP) } },
		{ "ui_text_scroll_down", { builtin_key(MOD_CMD, Key::DOWN) } },
		{ "ui_text_scroll_down.macos", { builtin_key(MOD_CMD | MOD_ALT, Key::DOWN) } },
		{ "ui_text_select_all", { builtin_key(MOD_CMD, Key::A) } },
		{ "ui_text_select_word_under_caret", { builtin_key(MOD_ALT, Key::G) } },
		{ "ui_text_select_word_under_caret.macos", { builtin_key(MOD_CTRL | MOD_META, Key::G) } },
		{ "ui_text_add_selection_for_next_occurrence", { builtin_key(MOD_CMD, Key::D) } },
		{ "ui_text_skip_selection_for_next_occurrence", { builtin_key(MOD_CMD | MOD_ALT, Key::D) } },
		{ "ui_text_clear_carets_and_selection", { builtin_key(Key::ESCAPE) } },
		{ "ui_text_toggle_insert_mode", { builtin_key(Key::INSERT) } },
		{ "ui_menu", { builtin_key(Key::MENU) } },
		{ "ui_text_submit", { builtin_key(Key::ENTER), builtin_key(Key::KP_ENTER) } },
		{ "ui_unicode_start", { builtin_key(MOD_CTRL | MOD_SHIFT, Key::U) } },
		{ "ui_graph_duplicate", { builtin_key(MOD_CMD, Key::D) } },
		{ "ui_graph_delete", { builtin_key(Key::KEY_DELETE) } },
		{ "ui_filedialog_up_one_level", { builtin_key(Key::BACKSPACE) } },
		{ "ui_filedialog_refresh", { builtin_key(Key::F5) } },
		{ "ui_filedialog_show_hidden", { builtin_key(Key::H) } },
		{ "ui_swap_input_direction", { builtin_key(MOD_CMD, Key::QUOTELEFT) } },
	};

	for (const BuiltinAction &row : table) {
		List<Ref<InputEvent>> events;
		for (const BuiltinTrigger &trigger : row.triggers) {
			events.push_back(make_trigger(trigger));
		}
		default_builtin_cache.insert(row.name, events);
	}
	return default_builtin_cache;
}
