#include "core/string/char_utils.h"
#include "core/string/ustring.h"

// Case mapping and the three-way orderings of String. Mapping is one code point to one code point
// through the Unicode tables of char_utils.h; there is no locale and no normalization. The
// orderings walk both texts up to their terminators and never allocate.

char32_t String::char_uppercase(char32_t p_char) {
	return _find_upper(p_char);
}

char32_t String::char_lowercase(char32_t p_char) {
	return _find_lower(p_char);
}

// Maps every code point of p_src through p_map into a new String of the same length.
template <char32_t (*MAP)(char32_t)>
static String _ustr_case_map(const String &p_src) {
	const int64_t len = p_src.length();
	if (len == 0) {
		return p_src;
	}
	String result;
	if (result.resize(len + 1) != OK) {
		return result;
	}
	const char32_t *src = p_src.ptr();
	char32_t *dst = result.ptrw();
	for (int64_t i = 0; i < len; i++) {
		dst[i] = MAP(src[i]);
	}
	dst[len] = 0;
	return result;
}

String String::to_upper() const {
	return _ustr_case_map<_find_upper>(*this);
}

String String::to_lower() const {
	return _ustr_case_map<_find_lower>(*this);
}

// -1, 0 or 1 for two code points. The case-insensitive orders compare them after raising both to
// upper case.
template <bool FOLD>
_FORCE_INLINE_ static signed char _ustr_case_char_order(char32_t p_a, char32_t p_b) {
	if (FOLD) {
		p_a = _find_upper(p_a);
		p_b = _find_upper(p_b);
	}
	return p_a < p_b ? -1 : (p_a > p_b ? 1 : 0);
}

template <bool FOLD>
static signed char _ustr_case_compare(const char32_t *p_this, const char32_t *p_that) {
	while (true) {
		if (!*p_that) {
			return *p_this ? 1 : 0;
		}
		// An ended text holds 0 here, which is below every code point of the other.
		const signed char order = _ustr_case_char_order<FOLD>(*p_this, *p_that);
		if (order) {
			return order;
		}
		p_this++;
		p_that++;
	}
}

// The natural order from the current positions: leading dots first, then digit runs compared by
// value and other code points one by one. Leading zeros never decide ("a07" equals "a7").
template <bool FOLD>
static signed char _ustr_case_natural_compare(const char32_t *p_this, const char32_t *p_that) {
	// More leading dots sort first, and a name with a leading dot sorts before one without.
	while (*p_this == '.') {
		if (*p_that != '.') {
			return -1;
		}
		p_that++;
		if (!*p_that) {
			return p_this[1] ? 1 : 0;
		}
		p_this++;
		if (!*p_this) {
			return -1;
		}
	}
	if (*p_that == '.') {
		return 1;
	}

	while (true) {
		if (!*p_this) {
			return *p_that ? -1 : 0;
		}
		if (!*p_that) {
			return 1;
		}
		if (!is_digit(*p_this)) {
			// Digits sort before every other character.
			if (is_digit(*p_that)) {
				return 1;
			}
			const signed char order = _ustr_case_char_order<FOLD>(*p_this, *p_that);
			if (order) {
				return order;
			}
			p_this++;
			p_that++;
			continue;
		}
		if (!is_digit(*p_that)) {
			return -1;
		}

		const char32_t *this_run = p_this;
		const char32_t *that_run = p_that;
		while (is_digit(*p_this)) {
			p_this++;
		}
		while (is_digit(*p_that)) {
			p_that++;
		}
		while (this_run < p_this && *this_run == '0') {
			this_run++;
		}
		while (that_run < p_that && *that_run == '0') {
			that_run++;
		}
		// Without leading zeros, the longer run is the larger number.
		const ptrdiff_t this_digits = p_this - this_run;
		const ptrdiff_t that_digits = p_that - that_run;
		if (this_digits != that_digits) {
			return this_digits < that_digits ? -1 : 1;
		}
		for (; this_run < p_this; this_run++, that_run++) {
			if (*this_run != *that_run) {
				return *this_run < *that_run ? -1 : 1;
			}
		}
	}
}

// File lists: names with a leading "." first, then names with a leading "_", then the rest in
// natural order.
template <bool FOLD>
static signed char _ustr_case_file_compare(const char32_t *p_this, const char32_t *p_that) {
	while (*p_this == '_' && *p_that == '_') {
		p_this++;
		p_that++;
	}
	if (*p_this == '_' && *p_that) {
		return *p_that == '.' ? 1 : -1;
	}
	if (*p_that == '_' && *p_this) {
		return *p_this == '.' ? -1 : 1;
	}
	return _ustr_case_natural_compare<FOLD>(p_this, p_that);
}

signed char String::casecmp_to(const String &p_str) const {
	return _ustr_case_compare<false>(get_data(), p_str.get_data());
}

signed char String::nocasecmp_to(const String &p_str) const {
	return _ustr_case_compare<true>(get_data(), p_str.get_data());
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return _ustr_case_natural_compare<false>(get_data(), p_str.get_data());
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return _ustr_case_natural_compare<true>(get_data(), p_str.get_data());
}

signed char String::filecasecmp_to(const String &p_str) const {
	return _ustr_case_file_compare<false>(get_data(), p_str.get_data());
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return _ustr_case_file_compare<true>(get_data(), p_str.get_data());
}
