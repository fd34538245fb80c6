#pragma once

// Helpers shared by the String operation tests: the code points of a String as a standard string,
// which GoogleTest prints readably when a comparison fails, a walker of input/result tables, and the
// diagnostic lines an action prints.

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ustring_test_support {

// The diagnostics printed as errors while p_action runs, as the print handlers receive them.
template <typename F>
std::vector<std::string> diagnostics_of(F p_action) {
	std::vector<std::string> lines;
	PrintHandlerList handler;
	handler.printfunc = [](void *p_lines, const String &p_text, bool p_error, bool p_rich) {
		if (p_error) {
			static_cast<std::vector<std::string> *>(p_lines)->push_back(p_text.utf8().get_data());
		}
	};
	handler.userdata = &lines;
	add_print_handler(&handler);
	p_action();
	remove_print_handler(&handler);
	return lines;
}

// One line as the print handlers receive it.
struct PrintRecord {
	std::string text;
	bool error;
	bool rich;
};

// Records every printed line while it lives.
struct PrintCapture {
	std::vector<PrintRecord> records;
	PrintHandlerList handler;

	static void _record(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((PrintCapture *)p_self)->records.push_back({ p_string.utf8().get_data(), p_error, p_rich });
	}
	PrintCapture() {
		handler.printfunc = &_record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

inline std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), (size_t)p_str.length());
}

// The text as UTF-8, for comparisons with literals that hold letters outside ASCII.
inline std::string utf8_of(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

inline String text(const char32_t *p_str) {
	return String(p_str);
}

struct TextCase {
	const char32_t *input;
	const char32_t *expected;
};

// Checks p_function on every input of the table; a failure names the operation and the input.
template <typename F>
void expect_texts(const char *p_operation, const std::vector<TextCase> &p_cases, F p_function) {
	for (const TextCase &c : p_cases) {
		EXPECT_EQ(code_points(p_function(text(c.input))), std::u32string(c.expected)) << p_operation << " of \"" << String(c.input).utf8().get_data() << "\"";
	}
}

// A result computed in place beside its expected text; the name says what the case shows.
struct NamedResult {
	const char *name;
	String result;
	const char32_t *expected;
};

inline void expect_named_results(const std::vector<NamedResult> &p_cases) {
	for (const NamedResult &c : p_cases) {
		EXPECT_EQ(code_points(c.result), std::u32string(c.expected)) << c.name;
	}
}

} // namespace ustring_test_support
