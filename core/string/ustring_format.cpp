#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstring>

// Formatting of String: the fillers that pad a text or a number text to a width or a decimal
// count, the byte-size display and the short number-to-text functions. Every filler sizes its
// result once, in 64 bits, and refuses (with a report) a result that would pass the largest length
// that the 32-bit positions of the String interface can address.

static constexpr int64_t _USTR_FORMAT_MAX_LENGTH = INT32_MAX;

// p_str with p_count copies of p_fill inserted at p_at, built in one allocation. A count below 1
// or an empty fill gives p_str unchanged.
static String _ustr_format_fill(const String &p_str, int64_t p_at, const String &p_fill, int64_t p_count) {
	const int64_t fill_length = p_fill.length();
	if (p_count < 1 || fill_length == 0) {
		return p_str;
	}
	const int64_t length = p_str.length();
	// The count is below 2^32 and so is the fill length, so the product cannot overflow 64 bits.
	const int64_t new_length = length + fill_length * p_count;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_FORMAT_MAX_LENGTH, p_str, "The padded text would be too long.");
	String result;
	if (result.resize(new_length + 1) != OK) {
		return p_str;
	}
	const char32_t *src = p_str.get_data();
	char32_t *dst = result.ptrw();
	memcpy(dst, src, (size_t)p_at * sizeof(char32_t));
	char32_t *fill_dst = dst + p_at;
	if (fill_length == 1) {
		const char32_t fill = p_fill[0];
		for (int64_t i = 0; i < p_count; i++) {
			fill_dst[i] = fill;
		}
	} else {
		for (int64_t i = 0; i < p_count; i++) {
			memcpy(fill_dst + i * fill_length, p_fill.ptr(), (size_t)fill_length * sizeof(char32_t));
		}
	}
	memcpy(fill_dst + p_count * fill_length, src + p_at, (size_t)(length - p_at) * sizeof(char32_t));
	dst[new_length] = 0;
	return result;
}

String String::lpad(int p_min_length, const String &p_character) const {
	return _ustr_format_fill(*this, 0, p_character, (int64_t)p_min_length - length());
}

String String::rpad(int p_min_length, const String &p_character) const {
	return _ustr_format_fill(*this, length(), p_character, (int64_t)p_min_length - length());
}

String String::pad_decimals(int p_digits) const {
	static const String zero = "0";
	const int point = find_char('.');
	if (point == -1) {
		if (p_digits < 1) {
			return *this;
		}
		return _ustr_format_fill(*this + ".", length() + 1, zero, p_digits);
	}
	if (p_digits < 1) {
		return left(point);
	}
	const int64_t decimals = length() - point - 1;
	if (decimals > p_digits) {
		return left(point + 1 + p_digits);
	}
	return _ustr_format_fill(*this, length(), zero, p_digits - decimals);
}

String String::pad_zeros(int p_digits) const {
	static const String zero = "0";
	const int point = find_char('.');
	const int64_t end = point == -1 ? length() : point;
	if (end == 0) {
		return *this;
	}
	const char32_t *src = ptr();
	int64_t begin = 0;
	while (begin < end && !(src[begin] >= '0' && src[begin] <= '9')) {
		begin++;
	}
	return _ustr_format_fill(*this, begin, zero, (int64_t)p_digits - (end - begin));
}

String String::humanize_size(uint64_t p_size) {
	static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	// The unit is the largest power of 1024 strictly below the size, so exactly 1024 bytes stay
	// in bytes and 1024 KiB in kibibytes.
	int magnitude = 0;
	while (magnitude < 6 && (uint64_t(1) << (10 * (magnitude + 1))) < p_size) {
		magnitude++;
	}
	if (magnitude == 0) {
		return uitos(p_size) + " B";
	}
	const int shift = 10 * magnitude;
	const uint64_t whole = p_size >> shift;
	const int decimals = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num((double)p_size / (double)(uint64_t(1) << shift), -1).pad_decimals(decimals) + " " + units[magnitude - 1];
}

String rtos(double p_val) {
	return String::num(p_val, -1);
}

String rtoss(double p_val) {
	return String::num_scientific(p_val);
}

String uitos(uint64_t p_val) {
	return String::num_uint64(p_val);
}
