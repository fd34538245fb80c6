#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <cstring>

// The editing operations of String: replacing, repetition, reversal, indentation, stripping,
// trimming, quoting and the byte dumps. Each reads the receiver and returns a new String; when
// nothing changes the result is a copy of the handle, so no text is copied. Every result that
// grows is sized once, in 64 bits, and refused with a report when it would pass the largest
// length that the 32-bit positions of the String interface can address.

static constexpr int64_t _USTR_EDIT_MAX_LENGTH = INT32_MAX;

// A String of p_length code points with its terminator written; the caller fills the rest.
// False (and r_result left empty) when the buffer cannot be had.
static bool _ustr_edit_allocate(String &r_result, int64_t p_length) {
	if (r_result.resize(p_length + 1) != OK) {
		return false;
	}
	r_result.ptrw()[p_length] = 0;
	return true;
}

// Key and replacement access for both forms of the replace routine. C-string keys are found by the
// C-string searches (ASCII only); C-string replacements are Latin-1.
_FORCE_INLINE_ static int64_t _ustr_edit_length(const String &p_str) {
	return p_str.length();
}

_FORCE_INLINE_ static int64_t _ustr_edit_length(const char *p_str) {
	return p_str ? (int64_t)strlen(p_str) : 0;
}

_FORCE_INLINE_ static char32_t *_ustr_edit_copy(char32_t *p_dst, const String &p_src, int64_t p_length) {
	if (p_length > 0) {
		memcpy(p_dst, p_src.ptr(), (size_t)p_length * sizeof(char32_t));
	}
	return p_dst + p_length;
}

_FORCE_INLINE_ static char32_t *_ustr_edit_copy(char32_t *p_dst, const char *p_src, int64_t p_length) {
	const uint8_t *src = (const uint8_t *)p_src;
	for (int64_t i = 0; i < p_length; i++) {
		p_dst[i] = src[i];
	}
	return p_dst + p_length;
}

template <typename Text>
String String::_replace_common(const Text &p_key, const Text &p_with, bool p_case_insensitive) const {
	const int64_t key_length = _ustr_edit_length(p_key);
	const int64_t len = length();
	if (key_length == 0 || len == 0) {
		return *this;
	}

	// Non-overlapping matches, taken left to right.
	LocalVector<int32_t> found;
	int64_t result = p_case_insensitive ? findn(p_key, 0) : find(p_key, 0);
	while (result >= 0) {
		found.push_back((int32_t)result);
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, *this, "Key length too long");
		result = p_case_insensitive ? findn(p_key, (int)(result + key_length)) : find(p_key, (int)(result + key_length));
	}
	if (found.is_empty()) {
		return *this;
	}

	const int64_t with_length = _ustr_edit_length(p_with);
	const int64_t new_length = len + (with_length - key_length) * (int64_t)found.size();
	ERR_FAIL_COND_V_MSG(new_length > _USTR_EDIT_MAX_LENGTH, *this, "The replaced text would be too long.");
	String new_string;
	if (new_length == 0 || !_ustr_edit_allocate(new_string, new_length)) {
		return new_string;
	}
	const char32_t *src = ptr();
	char32_t *dst = new_string.ptrw();
	int64_t last = 0;
	for (uint32_t i = 0; i < found.size(); i++) {
		const int64_t pos = found[i];
		memcpy(dst, src + last, (size_t)(pos - last) * sizeof(char32_t));
		dst += pos - last;
		dst = _ustr_edit_copy(dst, p_with, with_length);
		last = pos + key_length;
	}
	memcpy(dst, src + last, (size_t)(len - last) * sizeof(char32_t));
	return new_string;
}

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(p_key, p_with, false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(p_key, p_with, true);
}

// Builds the text with p_key_length code points at p_pos replaced by p_with, in one allocation.
template <typename Text>
static String _ustr_edit_splice(const String &p_src, int64_t p_pos, int64_t p_key_length, const Text &p_with) {
	const int64_t len = p_src.length();
	const int64_t with_length = _ustr_edit_length(p_with);
	const int64_t new_length = len - p_key_length + with_length;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_EDIT_MAX_LENGTH, p_src, "The replaced text would be too long.");
	String new_string;
	if (new_length == 0 || !_ustr_edit_allocate(new_string, new_length)) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	memcpy(dst, p_src.ptr(), (size_t)p_pos * sizeof(char32_t));
	dst = _ustr_edit_copy(dst + p_pos, p_with, with_length);
	memcpy(dst, p_src.ptr() + p_pos + p_key_length, (size_t)(len - p_pos - p_key_length) * sizeof(char32_t));
	return new_string;
}

String String::replace_first(const String &p_key, const String &p_with) const {
	const int pos = find(p_key);
	if (pos < 0) {
		return *this;
	}
	return _ustr_edit_splice(*this, pos, p_key.length(), p_with);
}

String String::replace_first(const char *p_key, const char *p_with) const {
	const int pos = find(p_key);
	if (pos < 0) {
		return *this;
	}
	return _ustr_edit_splice(*this, pos, _ustr_edit_length(p_key), p_with);
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, String(), "Parameter count should be a positive number.");
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	if (p_count == 0 || len == 0) {
		return String();
	}
	// Both factors fit in 32 bits, so the product cannot overflow 64.
	const int64_t new_length = len * p_count;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_EDIT_MAX_LENGTH, String(), "The repeated text would be too long.");
	String new_string;
	if (!_ustr_edit_allocate(new_string, new_length)) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	memcpy(dst, ptr(), (size_t)len * sizeof(char32_t));
	// Doubling: each copy takes as many copies as are present, or what is still missing.
	int64_t copies = 1;
	while (copies < p_count) {
		const int64_t take = MIN(copies, (int64_t)p_count - copies);
		memcpy(dst + copies * len, dst, (size_t)(take * len) * sizeof(char32_t));
		copies += take;
	}
	return new_string;
}

String String::reverse() const {
	const int64_t len = length();
	if (len <= 1) {
		return *this;
	}
	String new_string;
	if (!_ustr_edit_allocate(new_string, len)) {
		return new_string;
	}
	const char32_t *src = ptr();
	char32_t *dst = new_string.ptrw();
	for (int64_t i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	return new_string;
}

String String::right(int p_len) const {
	const int64_t len = length();
	int64_t count = p_len;
	if (count < 0) {
		count += len;
	}
	if (count <= 0) {
		return String();
	}
	if (count >= len) {
		return *this;
	}
	String new_string;
	if (_ustr_edit_allocate(new_string, count)) {
		memcpy(new_string.ptrw(), ptr() + len - count, (size_t)count * sizeof(char32_t));
	}
	return new_string;
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return ptr()[p_idx];
}

String String::indent(const String &p_prefix) const {
	const int64_t len = length();
	const int64_t prefix_length = p_prefix.length();
	if (len == 0 || prefix_length == 0) {
		return *this;
	}
	const char32_t *src = ptr();

	// Lines that get the prefix: every line with text before its line feed, and a last line
	// without one.
	int64_t prefixed = 0;
	for (int64_t start = 0; start < len;) {
		int64_t end = start;
		while (end < len && src[end] != '\n') {
			end++;
		}
		if (end > start) {
			prefixed++;
		}
		start = end + 1;
	}
	if (prefixed == 0) {
		return *this;
	}
	const int64_t new_length = len + prefixed * prefix_length;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_EDIT_MAX_LENGTH, *this, "The indented text would be too long.");
	String new_string;
	if (!_ustr_edit_allocate(new_string, new_length)) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	for (int64_t start = 0; start < len;) {
		int64_t end = start;
		while (end < len && src[end] != '\n') {
			end++;
		}
		if (end > start) {
			dst = _ustr_edit_copy(dst, p_prefix, prefix_length);
		}
		// The line with its line feed, when it has one.
		const int64_t line_end = end < len ? end + 1 : end;
		memcpy(dst, src + start, (size_t)(line_end - start) * sizeof(char32_t));
		dst += line_end - start;
		start = line_end;
	}
	return new_string;
}

String String::dedent() const {
	const int64_t len = length();
	if (len == 0) {
		return *this;
	}
	const char32_t *src = ptr();
	// The result is never longer than the text: write it into one buffer and cut it to length.
	String new_string;
	if (!_ustr_edit_allocate(new_string, len)) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	int64_t written = 0;

	// The indentation is that of the first line with text, kept as a stretch of this text.
	int64_t indent_start = 0;
	int64_t indent_length = -1;
	int64_t line_start = 0;
	int64_t kept_start = -1;
	bool has_text = false;

	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				memcpy(dst + written, src + kept_start, (size_t)(i - kept_start) * sizeof(char32_t));
				written += i - kept_start;
			}
			dst[written++] = '\n';
			has_text = false;
			line_start = i + 1;
			kept_start = -1;
		} else if (has_text) {
			continue;
		} else if (c > 32 && indent_length < 0) {
			indent_start = line_start;
			indent_length = i - line_start;
			kept_start = i;
			has_text = true;
		} else {
			if (c > 32) {
				has_text = true;
			}
			// The kept part starts where the line's leading white space leaves the indentation.
			if (kept_start < 0 && indent_length >= 0) {
				const int64_t j = i - line_start;
				if (j >= indent_length || c != src[indent_start + j]) {
					kept_start = i;
				}
			}
		}
	}
	if (has_text) {
		memcpy(dst + written, src + kept_start, (size_t)(len - kept_start) * sizeof(char32_t));
		written += len - kept_start;
	}
	if (written == len) {
		return *this;
	}
	if (written == 0) {
		return String();
	}
	new_string.resize(written + 1);
	new_string.ptrw()[written] = 0;
	return new_string;
}

String String::strip_escapes() const {
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t kept = 0;
	for (int64_t i = 0; i < len; i++) {
		kept += src[i] > 31;
	}
	if (kept == len) {
		return *this;
	}
	String new_string;
	if (kept == 0 || !_ustr_edit_allocate(new_string, kept)) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	for (int64_t i = 0; i < len; i++) {
		if (src[i] > 31) {
			*dst++ = src[i];
		}
	}
	return new_string;
}

String String::lstrip(const String &p_chars) const {
	const int64_t len = length();
	int64_t start = 0;
	while (start < len && p_chars.find_char(ptr()[start]) != -1) {
		start++;
	}
	if (start == 0) {
		return *this;
	}
	return substr((int)start, (int)(len - start));
}

String String::rstrip(const String &p_chars) const {
	const int64_t len = length();
	int64_t end = len;
	while (end > 0 && p_chars.find_char(ptr()[end - 1]) != -1) {
		end--;
	}
	if (end == len) {
		return *this;
	}
	return substr(0, (int)end);
}

String String::trim_prefix(const String &p_prefix) const {
	if (p_prefix.is_empty() || !begins_with(p_prefix)) {
		return *this;
	}
	return substr((int)p_prefix.length(), (int)(length() - p_prefix.length()));
}

String String::trim_prefix(const char *p_prefix) const {
	const int64_t prefix_length = _ustr_edit_length(p_prefix);
	if (prefix_length == 0 || !begins_with(p_prefix)) {
		return *this;
	}
	return substr((int)prefix_length, (int)(length() - prefix_length));
}

String String::trim_suffix(const String &p_suffix) const {
	if (p_suffix.is_empty() || !ends_with(p_suffix)) {
		return *this;
	}
	return substr(0, (int)(length() - p_suffix.length()));
}

String String::trim_suffix(const char *p_suffix) const {
	const int64_t suffix_length = _ustr_edit_length(p_suffix);
	if (suffix_length == 0 || !ends_with(p_suffix)) {
		return *this;
	}
	return substr(0, (int)(length() - suffix_length));
}

String String::quote(const String &p_quote) const {
	const int64_t len = length();
	const int64_t quote_length = p_quote.length();
	const int64_t new_length = len + 2 * quote_length;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_EDIT_MAX_LENGTH, *this, "The quoted text would be too long.");
	if (quote_length == 0) {
		return *this;
	}
	String new_string;
	if (!_ustr_edit_allocate(new_string, new_length)) {
		return new_string;
	}
	char32_t *dst = _ustr_edit_copy(new_string.ptrw(), p_quote, quote_length);
	dst = _ustr_edit_copy(dst, *this, len);
	_ustr_edit_copy(dst, p_quote, quote_length);
	return new_string;
}

String String::unquote() const {
	if (!is_quoted()) {
		return *this;
	}
	// A lone quotation mark is both the first and the last code point.
	const int64_t len = length();
	return len < 2 ? String() : substr(1, (int)(len - 2));
}

// The p_count elements at p_data as bytes in memory order, which is little-endian on every
// supported machine.
static Vector<uint8_t> _ustr_edit_bytes(const void *p_data, int64_t p_count, size_t p_element_size) {
	Vector<uint8_t> bytes;
	if (p_count <= 0 || bytes.resize(p_count * (int64_t)p_element_size) != OK) {
		return bytes;
	}
	memcpy(bytes.ptrw(), p_data, (size_t)p_count * p_element_size);
	return bytes;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const CharString bytes = ascii();
	return _ustr_edit_bytes(bytes.get_data(), bytes.length(), 1);
}

Vector<uint8_t> String::to_utf8_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const CharString bytes = utf8();
	return _ustr_edit_bytes(bytes.get_data(), bytes.length(), 1);
}

Vector<uint8_t> String::to_utf16_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const Char16String units = utf16();
	return _ustr_edit_bytes(units.get_data(), units.length(), sizeof(char16_t));
}

Vector<uint8_t> String::to_utf32_buffer() const {
	return _ustr_edit_bytes(get_data(), length(), sizeof(char32_t));
}

Vector<uint8_t> String::to_wchar_buffer() const {
	static_assert(sizeof(wchar_t) == sizeof(char32_t));
	return to_utf32_buffer();
}
