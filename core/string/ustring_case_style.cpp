#include "core/string/char_utils.h"
#include "core/string/ustring.h"

// Conversions of identifiers between writing styles. Word boundaries are found once, by the
// Unicode case properties and the ASCII digits, in _camelcase_to_underscore(); the other styles
// re-join the words it yields.

// Writes the lowered text with "_" before every word boundary into r_dst (when WRITE is set) and
// returns the length of the result, so one walk counts and a second one writes.
template <bool WRITE>
static int64_t _ustr_case_style_cut_words(const char32_t *p_src, int64_t p_len, char32_t *r_dst) {
	int64_t out = 0;
	bool prev_upper = is_unicode_upper_case(p_src[0]);
	bool prev_lower = is_unicode_lower_case(p_src[0]);
	bool prev_digit = is_digit(p_src[0]);
	if (WRITE) {
		r_dst[out] = _find_lower(p_src[0]);
	}
	out++;
	bool lower = p_len > 1 && is_unicode_lower_case(p_src[1]);
	for (int64_t i = 1; i < p_len; i++) {
		const char32_t c = p_src[i];
		const bool upper = is_unicode_upper_case(c);
		const bool digit = is_digit(c);
		const bool next_lower = i + 1 < p_len && is_unicode_lower_case(p_src[i + 1]);
		const bool cut = (prev_lower && upper)                                  // aB
		                 || ((prev_upper || prev_digit) && upper && next_lower) // ABc, 1Bc
		                 || (prev_digit && lower && next_lower)                 // 1bc
		                 || ((prev_upper || prev_lower) && digit);              // a1, A1
		if (cut) {
			if (WRITE) {
				r_dst[out] = '_';
			}
			out++;
		}
		if (WRITE) {
			r_dst[out] = _find_lower(c);
		}
		out++;
		prev_upper = upper;
		prev_lower = lower;
		prev_digit = digit;
		lower = next_lower;
	}
	return out;
}

String String::_camelcase_to_underscore() const {
	const int64_t len = length();
	if (len == 0) {
		return *this;
	}
	const int64_t new_len = _ustr_case_style_cut_words<false>(ptr(), len, nullptr);
	String result;
	if (result.resize(new_len + 1) != OK) {
		return result;
	}
	char32_t *dst = result.ptrw();
	_ustr_case_style_cut_words<true>(ptr(), len, dst);
	dst[new_len] = 0;
	return result;
}

// The words of p_cut (the output of _camelcase_to_underscore, where both "_" and " " separate
// words), each with its first code point raised, joined by p_separator (0 for none). Edges
// that are whitespace or "_" are dropped, and runs of separators give one.
static String _ustr_case_style_join_words(const String &p_cut, char32_t p_separator) {
	const int64_t len = p_cut.length();
	const char32_t *src = p_cut.get_data();
	int64_t beg = 0;
	int64_t end = len;
	while (beg < len && (src[beg] <= 0x20 || src[beg] == '_')) {
		beg++;
	}
	while (end > beg && (src[end - 1] <= 0x20 || src[end - 1] == '_')) {
		end--;
	}
	if (beg == end) {
		return String();
	}

	// The result is never longer than the stripped text.
	String result;
	if (result.resize(end - beg + 1) != OK) {
		return result;
	}
	char32_t *dst = result.ptrw();
	int64_t out = 0;
	bool word_start = true;
	for (int64_t i = beg; i < end; i++) {
		const char32_t c = src[i];
		if (c == ' ' || c == '_') {
			word_start = true;
			continue;
		}
		if (word_start) {
			if (out > 0 && p_separator) {
				dst[out++] = p_separator;
			}
			dst[out++] = _find_upper(c);
			word_start = false;
		} else {
			dst[out++] = c;
		}
	}
	dst[out] = 0;
	result.resize(out + 1);
	return result;
}

String String::capitalize() const {
	return _ustr_case_style_join_words(_camelcase_to_underscore(), ' ');
}

String String::to_pascal_case() const {
	return _ustr_case_style_join_words(_camelcase_to_underscore(), 0);
}

String String::to_camel_case() const {
	String s = to_pascal_case();
	if (!s.is_empty()) {
		s[0] = _find_lower(s[0]);
	}
	return s;
}

String String::to_snake_case() const {
	String s = _camelcase_to_underscore();
	const int64_t len = s.length();
	for (int64_t i = 0; i < len; i++) {
		if (s.ptr()[i] == ' ') {
			s.ptrw()[i] = '_';
		}
	}
	return s.strip_edges();
}
