#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

// The read-only operations of String that locate, cut and test: searches, prefix and suffix
// tests, substrings, edge stripping, counts, subsequences, wildcard matching, bigram similarity
// and word selection. Searches compare in place and never allocate. Keys given as C strings are
// ASCII: each byte is widened with its sign, so a byte above 7F never equals a code point.

_FORCE_INLINE_ static char32_t _ustr_search_widen(char32_t p_char) {
	return p_char;
}

_FORCE_INLINE_ static char32_t _ustr_search_widen(char p_char) {
	return (char32_t)(int32_t)(signed char)p_char;
}

// The case-insensitive searches lower both sides.
template <bool FOLD>
_FORCE_INLINE_ static char32_t _ustr_search_fold(char32_t p_char) {
	return FOLD ? _find_lower(p_char) : p_char;
}

// Whether the p_len code points of p_key equal those at p_text.
template <bool FOLD, typename K>
_FORCE_INLINE_ static bool _ustr_search_equal_at(const char32_t *p_text, const K *p_key, int64_t p_len) {
	for (int64_t i = 0; i < p_len; i++) {
		if (_ustr_search_fold<FOLD>(p_text[i]) != _ustr_search_fold<FOLD>(_ustr_search_widen(p_key[i]))) {
			return false;
		}
	}
	return true;
}

// The first p >= p_from where the key lies wholly within the first p_text_len code points, or -1.
// The caller guarantees p_from >= 0 and a non-empty key.
template <bool FOLD, typename K>
static int _ustr_search_forward(const char32_t *p_text, int64_t p_text_len, const K *p_key, int64_t p_key_len, int64_t p_from) {
	const int64_t last = p_text_len - p_key_len;
	const char32_t first = _ustr_search_fold<FOLD>(_ustr_search_widen(p_key[0]));
	for (int64_t p = p_from; p <= last; p++) {
		// Testing the first code point alone keeps the common miss to one comparison.
		if (_ustr_search_fold<FOLD>(p_text[p]) == first && _ustr_search_equal_at<FOLD>(p_text + p + 1, p_key + 1, p_key_len - 1)) {
			return (int)p;
		}
	}
	return -1;
}

// The last p <= p_from where the key matches, or -1. The caller guarantees that the key fits at
// p_from.
template <bool FOLD, typename K>
static int _ustr_search_backward(const char32_t *p_text, const K *p_key, int64_t p_key_len, int64_t p_from) {
	for (int64_t p = p_from; p >= 0; p--) {
		if (_ustr_search_equal_at<FOLD>(p_text + p, p_key, p_key_len)) {
			return (int)p;
		}
	}
	return -1;
}

// The start of backward searches: as far right as the key fits, or p_from when that is nearer.
// -1 when the key is longer than the text.
static int64_t _ustr_search_backward_start(int64_t p_text_len, int64_t p_key_len, int p_from) {
	const int64_t limit = p_text_len - p_key_len;
	if (limit < 0) {
		return -1;
	}
	return (p_from < 0 || p_from > limit) ? limit : p_from;
}

int String::find(const String &p_str, int p_from) const {
	const int64_t key_len = p_str.length();
	if (p_from < 0 || key_len == 0 || is_empty()) {
		return -1;
	}
	if (key_len == 1) {
		return find_char(p_str[0], p_from);
	}
	return _ustr_search_forward<false>(ptr(), length(), p_str.ptr(), key_len, p_from);
}

int String::find(const char *p_str, int p_from) const {
	if (p_from < 0 || !p_str || !p_str[0] || is_empty()) {
		return -1;
	}
	if (!p_str[1]) {
		return find_char(_ustr_search_widen(p_str[0]), p_from);
	}
	return _ustr_search_forward<false>(ptr(), length(), p_str, (int64_t)strlen(p_str), p_from);
}

int String::find_char(char32_t p_char, int p_from) const {
	const int64_t len = length();
	if (p_from < 0 || len == 0 || p_from > len) {
		return -1;
	}
	// The terminator's index is searched too, so U+0000 is found at length().
	const char32_t *src = ptr();
	for (int64_t i = p_from; i <= len; i++) {
		if (src[i] == p_char) {
			return (int)i;
		}
	}
	return -1;
}

int String::findn(const String &p_str, int p_from) const {
	const int64_t key_len = p_str.length();
	if (p_from < 0 || key_len == 0 || is_empty()) {
		return -1;
	}
	return _ustr_search_forward<true>(ptr(), length(), p_str.ptr(), key_len, p_from);
}

int String::findn(const char *p_str, int p_from) const {
	if (p_from < 0 || !p_str || !p_str[0] || is_empty()) {
		return -1;
	}
	return _ustr_search_forward<true>(ptr(), length(), p_str, (int64_t)strlen(p_str), p_from);
}

template <bool FOLD>
static int _ustr_search_rfind(const String &p_text, const String &p_key, int p_from) {
	const int64_t key_len = p_key.length();
	const int64_t start = _ustr_search_backward_start(p_text.length(), key_len, p_from);
	if (start < 0 || p_text.is_empty() || key_len == 0) {
		return -1;
	}
	return _ustr_search_backward<FOLD>(p_text.ptr(), p_key.ptr(), key_len, start);
}

int String::rfind(const String &p_str, int p_from) const {
	return _ustr_search_rfind<false>(*this, p_str, p_from);
}

int String::rfind(const char *p_str, int p_from) const {
	if (!p_str || !p_str[0]) {
		return -1;
	}
	const int64_t key_len = (int64_t)strlen(p_str);
	const int64_t start = _ustr_search_backward_start(length(), key_len, p_from);
	if (start < 0 || is_empty()) {
		return -1;
	}
	return _ustr_search_backward<false>(ptr(), p_str, key_len, start);
}

int String::rfind_char(char32_t p_char, int p_from) const {
	if (is_empty()) {
		return -1;
	}
	// Positions count the terminator, so -1 starts at its index.
	const int64_t count = size();
	int64_t from = p_from < 0 ? count + p_from : p_from;
	if (from < 0 || from >= count) {
		from = count - 1;
	}
	const char32_t *src = ptr();
	for (int64_t i = from; i >= 0; i--) {
		if (src[i] == p_char) {
			return (int)i;
		}
	}
	return -1;
}

int String::rfindn(const String &p_str, int p_from) const {
	return _ustr_search_rfind<true>(*this, p_str, p_from);
}

int String::findmk(const Vector<String> &p_keys, int p_from, int *r_key) const {
	if (p_from < 0 || p_keys.is_empty() || is_empty()) {
		return -1;
	}
	const int64_t len = length();
	const char32_t *src = ptr();
	const int key_count = (int)p_keys.size();
	for (int64_t p = p_from; p < len; p++) {
		for (int k = 0; k < key_count; k++) {
			if (r_key) {
				*r_key = k;
			}
			const String &key = p_keys[k];
			const int64_t key_len = key.length();
			if (key_len == 0) {
				return (int)p;
			}
			if (p + key_len <= len && _ustr_search_equal_at<false>(src + p, key.ptr(), key_len)) {
				return (int)p;
			}
		}
	}
	return -1;
}

bool String::begins_with(const String &p_string) const {
	const int64_t l = p_string.length();
	if (l > length()) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(ptr(), p_string.ptr(), (size_t)l * sizeof(char32_t)) == 0;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int64_t len = length();
	const char32_t *src = get_data();
	for (int64_t i = 0; p_string[i]; i++) {
		if (i >= len || src[i] != _ustr_search_widen(p_string[i])) {
			return false;
		}
	}
	return true;
}

bool String::ends_with(const String &p_string) const {
	const int64_t l = p_string.length();
	const int64_t len = length();
	if (l > len) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return memcmp(ptr() + (len - l), p_string.ptr(), (size_t)l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int64_t l = (int64_t)strlen(p_string);
	const int64_t len = length();
	if (l > len) {
		return false;
	}
	if (l == 0) {
		return true;
	}
	return _ustr_search_equal_at<false>(ptr() + (len - l), p_string, l);
}

String String::substr(int p_from, int p_chars) const {
	// 64-bit arithmetic: p_from + p_chars must not overflow for any pair of ints.
	const int64_t len = length();
	const int64_t from = p_from;
	int64_t count = p_chars == -1 ? len - from : p_chars;
	if (from < 0 || from >= len || count <= 0) {
		return String();
	}
	if (from + count > len) {
		count = len - from;
	}
	if (from == 0 && count == len) {
		return *this;
	}
	String s;
	s.copy_from_unchecked(ptr() + from, count);
	return s;
}

String String::left(int p_len) const {
	const int64_t len = length();
	int64_t count = p_len;
	if (count < 0) {
		count += len;
	}
	if (count < 1) {
		return String();
	}
	if (count >= len) {
		return *this;
	}
	String s;
	s.copy_from_unchecked(ptr(), count);
	return s;
}

String String::insert(int p_at_pos, const String &p_string) const {
	const int64_t add_len = p_string.length();
	if (add_len == 0 || p_at_pos < 0) {
		return *this;
	}
	const int64_t len = length();
	const int64_t pos = p_at_pos > len ? len : p_at_pos;
	String s;
	if (s.resize(len + add_len + 1) != OK) {
		return s;
	}
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, (size_t)pos * sizeof(char32_t));
	memcpy(dst + pos, p_string.ptr(), (size_t)add_len * sizeof(char32_t));
	memcpy(dst + pos + add_len, src + pos, (size_t)(len - pos) * sizeof(char32_t));
	dst[len + add_len] = 0;
	return s;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", vformat("Invalid starting position for `String.erase()`: %d. Starting position must be positive or zero.", p_pos));
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", vformat("Invalid character count for `String.erase()`: %d. Character count must be positive or zero.", p_chars));
	// The end may lie beyond the last int; substr then gives the empty rest.
	const int64_t end = (int64_t)p_pos + p_chars;
	return left(p_pos) + (end > length() ? String() : substr((int)end, -1));
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t beg = 0;
	int64_t end = len;
	if (p_left) {
		while (beg < len && src[beg] <= 0x20) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && src[end - 1] <= 0x20) {
			end--;
		}
	}
	if (beg == 0 && end == len) {
		return *this;
	}
	return substr((int)beg, (int)(end - beg));
}

int String::_count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const {
	const int64_t key_len = p_string.length();
	const int64_t len = length();
	if (key_len == 0 || len < key_len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to != 0 && p_from >= p_to) {
		return 0;
	}
	// The range is searched in place; no substring is cut.
	const int64_t end = (p_to == 0 || p_to > len) ? len : p_to;
	const char32_t *src = ptr();
	const char32_t *key = p_string.ptr();
	int c = 0;
	int64_t pos = p_from;
	while (pos < end) {
		const int hit = p_case_insensitive ? _ustr_search_forward<true>(src, end, key, key_len, pos) : _ustr_search_forward<false>(src, end, key, key_len, pos);
		if (hit < 0) {
			break;
		}
		c++;
		pos = hit + key_len;
	}
	return c;
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, false);
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, true);
}

bool String::_base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const {
	const int64_t len = length();
	if (len == 0) {
		return true;
	}
	const int64_t text_len = p_string.length();
	if (len > text_len) {
		return false;
	}
	const char32_t *src = ptr();
	const char32_t *text = p_string.ptr();
	int64_t matched = 0;
	for (int64_t i = 0; i < text_len; i++) {
		const bool same = p_case_insensitive ? _find_lower(src[matched]) == _find_lower(text[i]) : src[matched] == text[i];
		if (same && ++matched == len) {
			return true;
		}
	}
	return false;
}

bool String::is_subsequence_of(const String &p_string) const {
	return _base_is_subsequence_of(p_string, false);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return _base_is_subsequence_of(p_string, true);
}

bool String::is_quoted() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = ptr()[0];
	return (first == '"' || first == '\'') && ptr()[len - 1] == first;
}

// Wildcard matching without recursion. "*" matches any run and every other token exactly one
// code point, so when a later token fails only the most recent "*" needs to take one more code
// point: earlier stars can never help where the latest one cannot. The cost is at most the product
// of the two lengths, and the stack stays flat however long the text.
template <bool FOLD>
static bool _ustr_search_wildcard(const char32_t *p_text, int64_t p_text_len, const char32_t *p_pattern, int64_t p_pattern_len) {
	int64_t t = 0;
	int64_t p = 0;
	int64_t star = -1;     // Pattern index of the latest "*".
	int64_t star_text = 0; // Text index where that "*" currently ends.
	while (t < p_text_len) {
		if (p < p_pattern_len) {
			const char32_t pc = p_pattern[p];
			if (pc == '*') {
				star = p++;
				star_text = t;
				continue;
			}
			// "?" takes any one code point but ".".
			const bool token_matches = pc == '?' ? p_text[t] != '.' : (FOLD ? _find_upper(pc) == _find_upper(p_text[t]) : pc == p_text[t]);
			if (token_matches) {
				p++;
				t++;
				continue;
			}
		}
		if (star < 0) {
			return false;
		}
		p = star + 1;
		t = ++star_text;
	}
	// The text is used up: only stars, which match the empty run, may remain.
	while (p < p_pattern_len && p_pattern[p] == '*') {
		p++;
	}
	return p == p_pattern_len;
}

bool String::match(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _ustr_search_wildcard<false>(ptr(), length(), p_wildcard.ptr(), p_wildcard.length());
}

bool String::matchn(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _ustr_search_wildcard<true>(ptr(), length(), p_wildcard.ptr(), p_wildcard.length());
}

Vector<String> String::bigrams() const {
	const int64_t n_pairs = length() - 1;
	Vector<String> b;
	if (n_pairs <= 0 || b.resize(n_pairs) != OK) {
		return b;
	}
	String *dst = b.ptrw();
	const char32_t *src = ptr();
	for (int64_t i = 0; i < n_pairs; i++) {
		dst[i].copy_from_unchecked(src + i, 2);
	}
	return b;
}

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	const int64_t len = length();
	const int64_t other_len = p_string.length();
	if (len < 2 || other_len < 2) {
		return 0.0f;
	}
	// Each bigram of this text counts once if the other text has it anywhere, so repeated
	// bigrams can make the result exceed 1.
	const char32_t *src = ptr();
	const char32_t *other = p_string.ptr();
	int64_t common = 0;
	for (int64_t i = 0; i < len - 1; i++) {
		for (int64_t j = 0; j < other_len - 1; j++) {
			if (src[i] == other[j] && src[i + 1] == other[j + 1]) {
				common++;
				break;
			}
		}
	}
	return (float)(2 * common) / (float)((len - 1) + (other_len - 1));
}

bool select_word(const String &p_s, int p_col, int &r_beg, int &r_end) {
	const int64_t len = p_s.length();
	const char32_t *s = p_s.get_data();
	const int64_t col = CLAMP((int64_t)p_col, (int64_t)0, len);
	if (s[col] <= 0x20 && col != len) {
		return false;
	}
	// Words are runs of one class: symbol characters, or letters, digits and "_".
	const bool symbol = col < len && is_ascii_symbol_char(s[col]);
	int64_t beg = col;
	while (beg > 0 && s[beg - 1] > 0x20 && is_ascii_symbol_char(s[beg - 1]) == symbol) {
		beg--;
	}
	int64_t end = col;
	while (end < len && s[end + 1] > 0x20 && is_ascii_symbol_char(s[end + 1]) == symbol) {
		end++;
	}
	if (end < len) {
		end++;
	}
	r_beg = (int)beg;
	r_end = (int)end;
	return true;
}
