#pragma once

// Printing: plain, rich (bracket tags become terminal escapes) and error lines. Each goes to the OS
// logger and then to every registered print handler (the remote debugger listens there).

#include "core/string/ustring.h"

class Variant;

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// A registration record, owned by whoever registers it; only the print module writes `next`.
struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr;
};

// A record is listed at most once: adding it again moves it to the head.
void add_print_handler(PrintHandlerList *p_handler);
void remove_print_handler(const PrintHandlerList *p_handler);

void __print_line(const String &p_string);
void __print_line_rich(const String &p_string);
void print_error(const String &p_string);
bool is_print_verbose_enabled();

// The terminal form of a rich text: tags replaced by escape sequences, then a final reset.
String print_rich_to_terminal(const String &p_string);

// The text form of any value, as printing shows it.
String stringify_variants(const Variant &p_var);

_FORCE_INLINE_ void print_line(const String &p_string) {
	__print_line(p_string);
}

// A literal is printed as its Latin-1 text; without this form it would be ambiguous between the
// String and the value overloads.
_FORCE_INLINE_ void print_line(const char *p_string) {
	__print_line(String(p_string));
}

// Any value, printed through its text form.
void print_line(const Variant &p_var);

_FORCE_INLINE_ void print_line_rich(const String &p_string) {
	__print_line_rich(p_string);
}

// Verbose lines cost only the flag test unless "--verbose" was given.
#define print_verbose(m_text)             \
	{                                     \
		if (is_print_verbose_enabled()) { \
			print_line(m_text);           \
		}                                 \
	}
