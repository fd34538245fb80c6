#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/math/color.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/variant/variant.h"

static PrintHandlerList *print_handler_list = nullptr;

// Unlinks a listed record and returns it, or null when it was not listed. The caller holds the
// global lock.
static PrintHandlerList *print_string_unlink_handler(const PrintHandlerList *p_handler) {
	PrintHandlerList *prev = nullptr;
	for (PrintHandlerList *l = print_handler_list; l; prev = l, l = l->next) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			return l;
		}
	}
	return nullptr;
}

void add_print_handler(PrintHandlerList *p_handler) {
	_global_lock();
	// Linking a listed record at the head again would make it its own successor, and the next print
	// would walk the list forever; it is unlinked first, so adding again only moves it to the head.
	print_string_unlink_handler(p_handler);
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	_global_unlock();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	_global_lock();
	const PrintHandlerList *l = print_string_unlink_handler(p_handler);
	_global_unlock();
	ERR_FAIL_NULL(l);
}

String stringify_variants(const Variant &p_var) {
	return p_var.operator String();
}

void print_line(const Variant &p_var) {
	__print_line(stringify_variants(p_var));
}

static void _print_to_handlers(const String &p_string, bool p_error, bool p_rich) {
	_global_lock();
	for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
		l->printfunc(l->userdata, p_string, p_error, p_rich);
	}
	_global_unlock();
}

void __print_line(const String &p_string) {
	if (!CoreGlobals::print_line_enabled) {
		return;
	}
	if (OS *os = OS::get_singleton()) {
		os->print("%s\n", p_string.utf8().get_data());
	}
	_print_to_handlers(p_string, false, false);
}

// Escape codes of the named terminal colours; any other name is read as a colour and sent as 24-bit.
struct PrintColorCode {
	const char *name;
	const char *foreground;
	const char *background;
};

static const PrintColorCode print_color_codes[] = {
	{ "black", "30", "40" },
	{ "red", "91", "101" },
	{ "green", "92", "102" },
	{ "lime", "92", "102" },
	{ "yellow", "93", "103" },
	{ "blue", "94", "104" },
	{ "magenta", "95", "105" },
	{ "pink", "38;5;218", "48;5;218" },
	{ "purple", "38;5;98", "48;5;98" },
	{ "cyan", "96", "106" },
	{ "white", "97", "107" },
	{ "orange", "38;5;208", "48;5;208" },
	{ "gray", "90", "100" },
};

static String _print_color_sequence(const String &p_name, bool p_foreground, bool p_background) {
	String foreground;
	String background;
	bool named = false;
	for (const PrintColorCode &c : print_color_codes) {
		if (p_name == c.name) {
			foreground = c.foreground;
			background = c.background;
			named = true;
			break;
		}
	}
	if (!named) {
		const Color color = Color::from_string(p_name, Color(0, 0, 0, 1));
		// The products are truncated toward zero by the integer format.
		const String rgb = vformat("%d;%d;%d", color.r * 255, color.g * 255, color.b * 255);
		foreground = String("38;2;") + rgb;
		background = String("48;2;") + rgb;
	}
	String codes;
	if (p_foreground && p_background) {
		codes = foreground + ";" + background;
	} else {
		codes = p_foreground ? foreground : background;
	}
	return String(U"\u001b[") + codes + "m";
}

static String _print_slice(const String &p_string, int64_t p_from, int64_t p_length) {
	String slice;
	if (p_length > 0) {
		slice.copy_from_unchecked(p_string.ptr() + p_from, p_length);
	}
	return slice;
}

static int64_t _print_find(const String &p_string, char32_t p_char, int64_t p_from) {
	const char32_t *chars = p_string.get_data();
	for (int64_t i = p_from; i < p_string.length(); i++) {
		if (chars[i] == p_char) {
			return i;
		}
	}
	return -1;
}

// The rest of p_tag after p_prefix, when p_tag starts with it.
static bool _print_tag_argument(const String &p_tag, const char *p_prefix, String &r_argument) {
	const int64_t prefix_length = (int64_t)strlen(p_prefix);
	if (p_tag.length() < prefix_length) {
		return false;
	}
	for (int64_t i = 0; i < prefix_length; i++) {
		if (p_tag[i] != (char32_t)p_prefix[i]) {
			return false;
		}
	}
	r_argument = _print_slice(p_tag, prefix_length, p_tag.length() - prefix_length);
	return true;
}

static String _print_tag_replacement(const String &p_tag) {
	static const struct {
		const char *tag;
		const char32_t *replacement;
	} plain_tags[] = {
		{ "b", U"\u001b[1m" },
		{ "/b", U"\u001b[22m" },
		{ "i", U"\u001b[3m" },
		{ "/i", U"\u001b[23m" },
		{ "u", U"\u001b[4m" },
		{ "/u", U"\u001b[24m" },
		{ "s", U"\u001b[9m" },
		{ "/s", U"\u001b[29m" },
		{ "indent", U"    " },
		{ "/indent", U"" },
		{ "code", U"\u001b[2m" },
		{ "/code", U"\u001b[22m" },
		{ "url", U"" },
		{ "/url", U"" },
		{ "center", U"\n\t\t\t" },
		{ "/center", U"" },
		{ "right", U"\n\t\t\t\t\t\t" },
		{ "/right", U"" },
		{ "/color", U"\u001b[39m" },
		{ "/bgcolor", U"\u001b[49m" },
		{ "/fgcolor", U"\u001b[39;49m" },
	};
	for (const auto &t : plain_tags) {
		if (p_tag == t.tag) {
			return String(t.replacement);
		}
	}
	String color_name;
	if (_print_tag_argument(p_tag, "color=", color_name)) {
		return _print_color_sequence(color_name, true, false);
	}
	if (_print_tag_argument(p_tag, "bgcolor=", color_name)) {
		return _print_color_sequence(color_name, false, true);
	}
	if (_print_tag_argument(p_tag, "fgcolor=", color_name)) {
		return _print_color_sequence(color_name, true, true);
	}
	return vformat("[%s]", p_tag);
}

String print_rich_to_terminal(const String &p_string) {
	String output;
	const int64_t length = p_string.length();
	int64_t pos = 0;
	while (pos <= length) {
		int64_t brk_pos = _print_find(p_string, '[', pos);
		if (brk_pos < 0) {
			brk_pos = length;
		}
		const String text = _print_slice(p_string, pos, brk_pos - pos);
		if (brk_pos == length) {
			output += text;
			break;
		}
		const int64_t brk_end = _print_find(p_string, ']', brk_pos + 1);
		if (brk_end < 0) {
			output += text + _print_slice(p_string, brk_pos, length - brk_pos);
			break;
		}
		output += text;
		output += _print_tag_replacement(_print_slice(p_string, brk_pos + 1, brk_end - brk_pos - 1));
		pos = brk_end + 1;
	}
	output += U"\u001b[0m";
	return output;
}

void __print_line_rich(const String &p_string) {
	if (!CoreGlobals::print_line_enabled) {
		return;
	}
	if (OS *os = OS::get_singleton()) {
		os->print_rich("%s\n", print_rich_to_terminal(p_string).utf8().get_data());
	}
	_print_to_handlers(p_string, false, true);
}

void print_error(const String &p_string) {
	if (!CoreGlobals::print_error_enabled) {
		return;
	}
	if (OS *os = OS::get_singleton()) {
		os->printerr("%s\n", p_string.utf8().get_data());
	}
	_print_to_handlers(p_string, true, false);
}

bool is_print_verbose_enabled() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}
