#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/string/char_utils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

// Conversions between String and numbers: the integer readers (lenient and strict decimal,
// hexadecimal, binary), the float reader shared by every text format, the float and integer
// formatters, hexadecimal bytes and the digests of a text's UTF-8 bytes.
//
// Integer readers accumulate magnitudes in 64 unsigned bits so that the smallest signed value
// can be read without signed overflow; the overflow tests stay exactly where callers expect the
// reports.

static constexpr uint64_t USTRING_NUMBER_INT64_MAGNITUDE_MAX = 9223372036854775807ULL;
static constexpr uint64_t USTRING_NUMBER_INT64_MIN_MAGNITUDE = 9223372036854775808ULL;

static int64_t ustring_number_signed(uint64_t p_magnitude, bool p_negative) {
	// Negation in unsigned arithmetic, so the magnitude 2^63 becomes the smallest value.
	return p_negative ? (int64_t)(0 - p_magnitude) : (int64_t)p_magnitude;
}

// The overflow report shared by the integer readers; its texts are fixed for log readers.
static void ustring_number_report_range(const char *p_function, int p_line, const char *p_condition, const String &p_text, bool p_positive) {
	const String message = "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + (p_positive ? "too large." : "too small.");
	_err_print_error(p_function, __FILE__, p_line, p_condition, message);
}

static const char *const USTRING_NUMBER_RANGE_CONDITION = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";

/*************************************************************************/
/* Integer readers                                                       */
/*************************************************************************/

int64_t String::to_int() const {
	const int64_t len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *str = ptr();
	int64_t to = 0;
	while (to < len && str[to] != '.') {
		to++;
	}

	uint64_t integer = 0;
	bool negative = false;
	for (int64_t i = 0; i < to; i++) {
		const char32_t c = str[i];
		if (is_digit(c)) {
			const bool overflow = integer > USTRING_NUMBER_INT64_MAGNITUDE_MAX / 10 ||
					(integer == USTRING_NUMBER_INT64_MAGNITUDE_MAX / 10 && c > (negative ? '8' : '7'));
			if (unlikely(overflow)) {
				ustring_number_report_range("_to_int", __LINE__, "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL-1)", *this, !negative);
				return negative ? INT64_MIN : INT64_MAX;
			}
			integer = integer * 10 + (c - '0');
		} else if (integer == 0 && c == '-') {
			negative = !negative;
		}
	}
	return ustring_number_signed(integer, negative);
}

int64_t String::to_int(const char32_t *p_str, int64_t p_len, bool p_saturate) {
	if (p_str == nullptr || p_len == 0 || p_str[0] == 0) {
		return 0;
	}
	// A negative length never meets the index, so only the zero ends the text.
	const uint64_t limit = p_len < 0 ? UINT64_MAX : (uint64_t)p_len;

	uint64_t pos = 0;
	bool negative = false;
	// Skip to the first digit or sign.
	while (pos < limit && p_str[pos] != 0) {
		const char32_t c = p_str[pos];
		if (is_digit(c)) {
			break;
		}
		pos++;
		if (c == '-' || c == '+') {
			negative = c == '-';
			break;
		}
	}

	const uint64_t max_magnitude = negative ? USTRING_NUMBER_INT64_MIN_MAGNITUDE : USTRING_NUMBER_INT64_MAGNITUDE_MAX;
	uint64_t integer = 0;
	while (pos < limit && is_digit(p_str[pos])) {
		const uint64_t digit = p_str[pos] - '0';
		if (unlikely(integer > (max_magnitude - digit) / 10)) {
			if (p_saturate) {
				return negative ? INT64_MIN : INT64_MAX;
			}
			// The report quotes the whole input, skipped characters included.
			uint64_t text_len = 0;
			while (text_len < limit && p_str[text_len] != 0) {
				text_len++;
			}
			String text;
			text.copy_from_unchecked(p_str, (int64_t)text_len);
			ustring_number_report_range("to_int", __LINE__, "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)", text, !negative);
			return negative ? INT64_MIN : INT64_MAX;
		}
		integer = integer * 10 + digit;
		pos++;
	}
	return ustring_number_signed(integer, negative);
}

bool String::is_valid_int() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *str = ptr();
	int64_t from = 0;
	if (len > 1 && (str[0] == '+' || str[0] == '-')) {
		from++;
	}
	for (int64_t i = from; i < len; i++) {
		if (!is_digit(str[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_numeric() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *str = ptr();
	int64_t from = str[0] == '-' ? 1 : 0;
	bool dot = false;
	for (int64_t i = from; i < len; i++) {
		const char32_t c = str[i];
		if (c == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(c)) {
			return false;
		}
	}
	return true;
}

// Reads an optionally signed number in base 16 or 2 with an optional "0x" or "0b" prefix.
// Hexadecimal reports an invalid digit; binary quietly gives 0 for one.
static int64_t ustring_number_read_base(const String &p_text, int p_bits_per_digit, char32_t p_prefix, const char *p_function) {
	const int64_t len = p_text.length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = p_text.ptr();
	const bool negative = s[0] == '-';
	if (negative) {
		s++;
	}
	// The length counts the sign, so "-0x" drops its prefix and reads as 0 while "0x" reads "x".
	if (len > 2 && s[0] == '0' && (s[1] | 0x20) == p_prefix) {
		s += 2;
	}

	// The last magnitude that can take one more digit: 2^59 for hexadecimal, 2^62 for binary.
	const uint64_t threshold = 1ULL << (63 - p_bits_per_digit);
	uint64_t value = 0;
	for (; *s; s++) {
		const char32_t c = (*s >= 'A' && *s <= 'Z') ? (*s | 0x20) : *s;
		uint64_t digit;
		if (c >= '0' && c <= '9' && (p_bits_per_digit == 4 || c <= '1')) {
			digit = c - '0';
		} else if (p_bits_per_digit == 4 && c >= 'a' && c <= 'f') {
			digit = c - 'a' + 10;
		} else {
			if (p_bits_per_digit == 4) {
				String code = String::num_int64(*s, 16, true);
				while (code.length() < 4) {
					code = "0" + code;
				}
				const String message = "Invalid hexadecimal notation character \"" + String::chr(*s) + "\" (U+" + code + ") in string \"" + p_text + "\".";
				_err_print_error(p_function, __FILE__, __LINE__, "Method/function failed. Returning: 0", message);
			}
			return 0;
		}
		// Exactly the threshold still fits for a negative number followed by a 0 digit.
		const bool overflow = value >= threshold && !(negative && value == threshold && digit == 0);
		if (unlikely(overflow)) {
			ustring_number_report_range(p_function, __LINE__, USTRING_NUMBER_RANGE_CONDITION, p_text, !negative);
			return negative ? INT64_MIN : INT64_MAX;
		}
		value = (value << p_bits_per_digit) + digit;
	}
	return ustring_number_signed(value, negative);
}

int64_t String::hex_to_int() const {
	return ustring_number_read_base(*this, 4, 'x', "hex_to_int");
}

int64_t String::bin_to_int() const {
	return ustring_number_read_base(*this, 1, 'b', "bin_to_int");
}

/*************************************************************************/
/* Float reader                                                          */
/*************************************************************************/

// 10^p_exponent as the product of 10^(2^k) for each set bit k; infinite from 10^309 on.
static double ustring_number_power_of_ten(int p_exponent) {
	static const double powers_of_10[] = { 10., 100., 1.0e4, 1.0e8, 1.0e16, 1.0e32, 1.0e64, 1.0e128, 1.0e256 };
	double result = 1.0;
	for (const double *d = powers_of_10; p_exponent != 0; p_exponent >>= 1, ++d) {
		if (p_exponent & 1) {
			result *= *d;
		}
	}
	return result;
}

double built_in_strtod(const char32_t *p_string, const char32_t **r_end) {
	static const int MAX_EXPONENT = 511;
	// The exponent's digits stop counting here; any larger exponent is clamped below anyway.
	static const int64_t EXPONENT_SATURATION = INT32_MAX;

	const char32_t *p = p_string;
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// The mantissa run: digits with at most one point.
	int64_t mantissa_size = 0;
	int64_t decimal_point = -1;
	for (;; mantissa_size++) {
		const char32_t c = *p;
		if (!is_digit(c)) {
			if (c != '.' || decimal_point >= 0) {
				break;
			}
			decimal_point = mantissa_size;
		}
		p++;
	}
	const char32_t *exponent_start = p;
	p -= mantissa_size;
	if (decimal_point < 0) {
		decimal_point = mantissa_size;
	} else {
		mantissa_size--; // The point is not a digit.
	}

	double fraction = 0.0;
	int64_t exponent = 0;
	if (mantissa_size == 0) {
		p = p_string; // Nothing was read.
	} else {
		// Leading zeros only move the point. They are passed over before the digits are
		// counted, so that a long run of them cannot push every significant digit out.
		int64_t leading_zeros = 0;
		while (leading_zeros < mantissa_size && (*p == '0' || *p == '.')) {
			if (*p == '0') {
				leading_zeros++;
			}
			p++;
		}
		// Only the first 18 digits count: at most nine in each of two 32-bit parts.
		const int64_t significant_digits = mantissa_size - leading_zeros;
		int64_t digits_used = significant_digits > 18 ? 18 : significant_digits;
		const int64_t fraction_exponent = decimal_point - leading_zeros - digits_used;
		int32_t high = 0;
		for (; digits_used > 9; digits_used--) {
			char32_t c = *p++;
			if (c == '.') {
				c = *p++;
			}
			high = 10 * high + (int32_t)(c - '0');
		}
		int32_t low = 0;
		for (; digits_used > 0; digits_used--) {
			char32_t c = *p++;
			if (c == '.') {
				c = *p++;
			}
			low = 10 * low + (int32_t)(c - '0');
		}
		fraction = (1.0e9 * high) + low;

		// An exponent needs at least one digit; without one the "e" is not part of the number.
		p = exponent_start;
		int64_t exponent_digits = 0;
		bool exponent_negative = false;
		if (*p == 'e' || *p == 'E') {
			const char32_t *q = p + 1;
			if (*q == '-') {
				exponent_negative = true;
				q++;
			} else if (*q == '+') {
				q++;
			}
			if (is_digit(*q)) {
				while (is_digit(*q)) {
					exponent_digits = exponent_digits >= EXPONENT_SATURATION / 10 ? EXPONENT_SATURATION : exponent_digits * 10 + (*q - '0');
					q++;
				}
				p = q;
			}
		}
		exponent = fraction_exponent + (exponent_negative ? -exponent_digits : exponent_digits);

		const bool scale_down = exponent < 0;
		int magnitude;
		if (scale_down ? exponent <= -(MAX_EXPONENT + 1) : exponent >= MAX_EXPONENT + 1) {
			WARN_PRINT("Exponent too high");
			magnitude = MAX_EXPONENT;
		} else {
			magnitude = (int)(scale_down ? -exponent : exponent);
		}

		// A zero mantissa stays zero: scaling it by an infinite power of ten would make a NaN.
		if (fraction != 0.0) {
			const double power = ustring_number_power_of_ten(magnitude);
			if (!scale_down) {
				fraction *= power;
			} else if (!std::isinf(power)) {
				fraction /= power;
			} else {
				// Dividing by an infinite power would flush the smallest normal numbers and
				// every subnormal number to zero; two finite steps keep them.
				fraction /= ustring_number_power_of_ten(308);
				fraction /= ustring_number_power_of_ten(magnitude - 308);
			}
		}
	}

	if (r_end) {
		*r_end = p;
	}
	return negative ? -fraction : fraction;
}

double String::to_float() const {
	if (is_empty()) {
		return 0;
	}
	return built_in_strtod(get_data());
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	if (p_str == nullptr) {
		if (r_end) {
			*r_end = p_str;
		}
		return 0;
	}
	return built_in_strtod(p_str, r_end);
}

/*************************************************************************/
/* Formatters                                                            */
/*************************************************************************/

String String::num(double p_num, int p_decimals) {
	if (Math::is_nan(p_num)) {
		return "nan";
	}
	if (Math::is_inf(p_num)) {
		return std::signbit(p_num) ? "-inf" : "inf";
	}

	static const int MAX_DECIMALS = 32;
	if (p_decimals < 0) {
		// Fourteen significant places: values above 10 give up one decimal per extra digit.
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			p_decimals -= (int)std::floor(std::log10(abs_num));
		}
	}
	if (p_decimals > MAX_DECIMALS) {
		p_decimals = MAX_DECIMALS;
	}

	// Written in the C locale's form whatever locale the process has set, so the point is always ".".
	// Without a precision (values from 10^15 up) six decimals are written. The buffer holds the 309
	// integer digits of the largest double, its sign, the point and 32 decimals.
	char buf[352];
	const std::to_chars_result written = std::to_chars(buf, buf + sizeof(buf) - 1, p_num, std::chars_format::fixed, p_decimals < 0 ? 6 : p_decimals);
	*written.ptr = 0;

	// Trailing zeros go, but one stays after the point. The first character is never looked at.
	int z = int(written.ptr - buf);
	if (memchr(buf, '.', z) != nullptr) {
		z--;
		while (z > 0) {
			if (buf[z] == '0') {
				buf[z] = 0;
			} else if (buf[z] == '.') {
				buf[z + 1] = '0';
				break;
			} else {
				break;
			}
			z--;
		}
	}
	return buf;
}

// Whether a finite value has no fractional part and lies in the signed 64-bit range, so that
// it prints as an integer.
static bool ustring_number_is_int64_valued(double p_num) {
	return std::isfinite(p_num) && p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0 && p_num == std::trunc(p_num);
}

// Integral values in the 64-bit range print as integers; others get p_digits significant places
// (fewer decimals for values above 10), with the logarithm taken in the value's own precision.
template <typename T>
static String ustring_number_num_real(T p_num, bool p_append_point_zero, int p_digits) {
	if (!std::isfinite(p_num)) {
		return String::num(p_num, 0);
	}
	if (ustring_number_is_int64_valued(p_num)) {
		const String text = itos((int64_t)p_num);
		return p_append_point_zero ? text + ".0" : text;
	}
	int decimals = p_digits;
	const T abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return String::num((double)p_num, decimals);
}

String String::num_real(double p_num, bool p_append_point_zero) {
	return ustring_number_num_real(p_num, p_append_point_zero, 14);
}

String String::num_real(float p_num, bool p_append_point_zero) {
	return ustring_number_num_real(p_num, p_append_point_zero, 6);
}

String String::num_scientific(double p_num) {
	if (!std::isfinite(p_num)) {
		return num(p_num, 0);
	}
	// Six significant digits in the shorter of the fixed and the exponent form, with "." as the point
	// whatever locale the process has set.
	char buf[32];
	const std::to_chars_result written = std::to_chars(buf, buf + sizeof(buf) - 1, p_num, std::chars_format::general, 6);
	*written.ptr = 0;
	return buf;
}

// Writes the digits of a magnitude once, into a String allocated at its final length.
static String ustring_number_format_magnitude(uint64_t p_magnitude, bool p_negative, int p_base, bool p_upper_case_digits) {
	int chars = 0;
	uint64_t n = p_magnitude;
	do {
		n /= (uint64_t)p_base;
		chars++;
	} while (n);
	if (p_negative) {
		chars++;
	}

	String s;
	if (s.resize(chars + 1) != OK) {
		return String();
	}
	char32_t *c = s.ptrw();
	c[chars] = 0;
	const char32_t letter = p_upper_case_digits ? 'A' : 'a';
	n = p_magnitude;
	do {
		const uint32_t digit = (uint32_t)(n % (uint64_t)p_base);
		c[--chars] = digit >= 10 ? letter + (digit - 10) : '0' + digit;
		n /= (uint64_t)p_base;
	} while (n);
	if (p_negative) {
		c[0] = '-';
	}
	return s;
}

static bool ustring_number_check_base(int p_base, const char *p_function) {
	if (likely(p_base >= 2 && p_base <= 36)) {
		return true;
	}
	const String message = "Cannot convert to base " + itos(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36.");
	_err_print_error(p_function, __FILE__, __LINE__, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", message);
	return false;
}

String String::num_int64(int64_t p_num, int p_base, bool p_upper_case_digits) {
	if (!ustring_number_check_base(p_base, "num_int64")) {
		return String();
	}
	const bool negative = p_num < 0;
	const uint64_t magnitude = negative ? 0 - (uint64_t)p_num : (uint64_t)p_num;
	return ustring_number_format_magnitude(magnitude, negative, p_base, p_upper_case_digits);
}

String String::num_uint64(uint64_t p_num, int p_base, bool p_upper_case_digits) {
	if (!ustring_number_check_base(p_base, "num_uint64")) {
		return String();
	}
	return ustring_number_format_magnitude(p_num, false, p_base, p_upper_case_digits);
}

int String::num_characters(int64_t p_int) {
	int r = 1;
	uint64_t magnitude = (uint64_t)p_int;
	if (p_int < 0) {
		r++;
		magnitude = 0 - magnitude;
	}
	while (magnitude >= 10) {
		magnitude /= 10;
		r++;
	}
	return r;
}

String itos(int64_t p_val) {
	return String::num_int64(p_val);
}

/*************************************************************************/
/* Hexadecimal bytes                                                     */
/*************************************************************************/

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	static const char hex[] = "0123456789abcdef";
	if (p_len <= 0 || p_buffer == nullptr) {
		return String();
	}
	String ret;
	if (ret.resize((int64_t)p_len * 2 + 1) != OK) {
		return String();
	}
	char32_t *cp = ret.ptrw();
	for (int i = 0; i < p_len; i++) {
		*cp++ = hex[p_buffer[i] >> 4];
		*cp++ = hex[p_buffer[i] & 0xf];
	}
	*cp = 0;
	return ret;
}

String String::md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, 16);
}

// The value of a hexadecimal digit, or -1.
static int ustring_number_hex_digit(char32_t p_char) {
	if (is_digit(p_char)) {
		return (int)(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return (int)(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return (int)(p_char - 'A' + 10);
	}
	return -1;
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");
	Vector<uint8_t> out;
	const int64_t len = length() / 2;
	if (len == 0 || out.resize(len) != OK) {
		return Vector<uint8_t>();
	}
	const char32_t *src = ptr();
	uint8_t *dst = out.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const int64_t first_index = i * 2;
		const int64_t second_index = first_index + 1;
		const int first = ustring_number_hex_digit(src[first_index]);
		if (unlikely(first < 0)) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + chr(src[first_index]) + "\" at index " + itos(first_index) + ".");
		}
		const int second = ustring_number_hex_digit(src[second_index]);
		if (unlikely(second < 0)) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + chr(src[second_index]) + "\" at index " + itos(second_index) + ".");
		}
		dst[i] = (uint8_t)(first * 16 + second);
	}
	return out;
}

/*************************************************************************/
/* Digests                                                               */
/*************************************************************************/

typedef Error (*UStringDigestFunction)(const uint8_t *p_src, int p_src_len, unsigned char *r_hash);

// Hashes the UTF-8 bytes of p_text into r_hash. The library takes an int length, so a text of
// more than 2 GiB of UTF-8 is refused rather than hashed short; any failure is reported so that
// no caller reads an unwritten digest.
static bool ustring_number_digest(const String &p_text, UStringDigestFunction p_function, unsigned char *r_hash) {
	const CharString bytes = p_text.utf8();
	ERR_FAIL_COND_V_MSG(bytes.length() > INT_MAX, false, "Text too long to hash.");
	const Error err = p_function((const uint8_t *)bytes.ptr(), (int)bytes.length(), r_hash);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Hashing the text failed.");
	return true;
}

static String ustring_number_digest_text(const String &p_text, UStringDigestFunction p_function, int p_size) {
	unsigned char hash[32];
	if (!ustring_number_digest(p_text, p_function, hash)) {
		return String();
	}
	return String::hex_encode_buffer(hash, p_size);
}

static Vector<uint8_t> ustring_number_digest_buffer(const String &p_text, UStringDigestFunction p_function, int p_size) {
	unsigned char hash[32];
	Vector<uint8_t> ret;
	if (!ustring_number_digest(p_text, p_function, hash) || ret.resize(p_size) != OK) {
		return Vector<uint8_t>();
	}
	memcpy(ret.ptrw(), hash, (size_t)p_size);
	return ret;
}

String String::md5_text() const {
	return ustring_number_digest_text(*this, &CryptoCore::md5, CryptoCore::MD5Context::DIGEST_SIZE);
}

String String::sha1_text() const {
	return ustring_number_digest_text(*this, &CryptoCore::sha1, CryptoCore::SHA1Context::DIGEST_SIZE);
}

String String::sha256_text() const {
	return ustring_number_digest_text(*this, &CryptoCore::sha256, CryptoCore::SHA256Context::DIGEST_SIZE);
}

Vector<uint8_t> String::md5_buffer() const {
	return ustring_number_digest_buffer(*this, &CryptoCore::md5, CryptoCore::MD5Context::DIGEST_SIZE);
}

Vector<uint8_t> String::sha1_buffer() const {
	return ustring_number_digest_buffer(*this, &CryptoCore::sha1, CryptoCore::SHA1Context::DIGEST_SIZE);
}

Vector<uint8_t> String::sha256_buffer() const {
	return ustring_number_digest_buffer(*this, &CryptoCore::sha256, CryptoCore::SHA256Context::DIGEST_SIZE);
}
