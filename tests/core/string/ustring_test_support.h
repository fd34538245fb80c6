#pragma once

// Helpers shared by the String operation tests: the code points of a String as a standard string,
// which GoogleTest prints readably when a comparison fails.

#include "core/string/ustring.h"

#include <string>

namespace ustring_test_support {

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

} // namespace ustring_test_support
