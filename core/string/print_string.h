#pragma once

// Printing: plain, rich (bracket tags become terminal escapes) and error lines. Each goes to the OS
// logger and then to every registered print handler (the remote debugger listens there).

#include "core/string/ustring.h"

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// A registration record, owned by whoever registers it; only the print module writes `next`.
struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr;
};

void add_print_handler(PrintHandlerList *p_handler);
void remove_print_handler(const PrintHandlerList *p_handler);

void __print_line(const String &p_string);
void __print_line_rich(const String &p_string);
void print_error(const String &p_string);
bool is_print_verbose_enabled();

// The terminal form of a rich text: tags replaced by escape sequences, then a final reset.
String print_rich_to_terminal(const String &p_string);

_FORCE_INLINE_ void print_line(const String &p_string) {
	__print_line(p_string);
}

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
