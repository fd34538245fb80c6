// Reads arbitrary bytes (as Latin-1 code points) with the number readers and checks:
// - built_in_strtod never gives NaN and stops inside the text, at its start when it read nothing;
// - for a plain decimal number (blanks, sign, digits with one point, exponent, nothing after) it
//   agrees with the C library's correctly rounded strtod: exactly where both operands of the one
//   scaling step are exact (at most 2^53 and a power of ten up to 10^22), and elsewhere within the
//   error of its product of rounded powers of ten (a relative 1e-14, two subnormal steps);
// - both integer readers agree with a 128-bit model of their rules, including when they report;
// - integers, and integral doubles whose printed digits stay within 2^53, read back from their
//   printed forms.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "fuzz/fuzz_quiet.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

static void string_to_number_check(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

static int string_to_number_reports = 0;

static void string_to_number_count_report(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	string_to_number_reports++;
}

// Reports are counted through a handler, not printed.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	static ErrorHandlerList handler;
	handler.errfunc = &string_to_number_count_report;
	add_error_handler(&handler);
	return 0;
}

static bool string_to_number_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

// The reader's own rules with 128-bit arithmetic: the lenient form reads digits before the first
// point, skipping everything else and flipping the sign on "-" while the value is 0.
static __int128 string_to_number_lenient_model(const std::u32string &p_text, bool &r_overflow) {
	__int128 value = 0;
	bool negative = false;
	r_overflow = false;
	for (char32_t c : p_text) {
		if (c == '.') {
			break;
		}
		if (string_to_number_digit(c)) {
			value = value * 10 + (c - '0');
			if (value > (__int128)INT64_MAX + (negative ? 1 : 0)) {
				r_overflow = true;
				return negative ? INT64_MIN : INT64_MAX;
			}
		} else if (c == '-' && value == 0) {
			negative = !negative;
		}
	}
	return negative ? -value : value;
}

// The strict form: skip to a digit or sign, then read digits up to the first non-digit.
static __int128 string_to_number_strict_model(const std::u32string &p_text, bool &r_overflow) {
	size_t i = 0;
	bool negative = false;
	r_overflow = false;
	while (i < p_text.size() && p_text[i] != 0 && !string_to_number_digit(p_text[i]) && p_text[i] != '-' && p_text[i] != '+') {
		i++;
	}
	if (i < p_text.size() && (p_text[i] == '-' || p_text[i] == '+')) {
		negative = p_text[i] == '-';
		i++;
	}
	__int128 value = 0;
	for (; i < p_text.size() && string_to_number_digit(p_text[i]); i++) {
		value = value * 10 + (p_text[i] - '0');
		if (value > (__int128)INT64_MAX + (negative ? 1 : 0)) {
			r_overflow = true;
			return negative ? INT64_MIN : INT64_MAX;
		}
	}
	return negative ? -value : value;
}

struct StringToNumberDecimal {
	bool plain = false;
	std::string c_text; // The same number for the C library.
	int significant_digits = 0;
	uint64_t significand = 0; // Of the first 18 significant digits.
	int64_t scale = 0; // Power of ten applied to the significand, when the digits are all read.
};

// Whether the whole text is one plain decimal number, and its parts.
static StringToNumberDecimal string_to_number_parse_decimal(const std::u32string &p_text) {
	StringToNumberDecimal d;
	size_t i = 0;
	while (i < p_text.size() && (p_text[i] == ' ' || p_text[i] == '\t' || p_text[i] == '\n')) {
		i++;
	}
	const size_t start = i;
	if (i < p_text.size() && (p_text[i] == '+' || p_text[i] == '-')) {
		i++;
	}
	int digits = 0;
	int64_t digits_after_point = 0;
	bool point = false;
	bool leading = true;
	for (; i < p_text.size(); i++) {
		const char32_t c = p_text[i];
		if (c == '.' && !point) {
			point = true;
			continue;
		}
		if (!string_to_number_digit(c)) {
			break;
		}
		digits++;
		if (point) {
			digits_after_point++;
		}
		if (leading && c == '0') {
			continue;
		}
		leading = false;
		d.significant_digits++;
		if (d.significant_digits <= 18) {
			d.significand = d.significand * 10 + (c - '0');
		}
	}
	if (digits == 0) {
		return d;
	}
	int64_t exponent = 0;
	if (i < p_text.size() && (p_text[i] == 'e' || p_text[i] == 'E')) {
		size_t j = i + 1;
		bool negative = false;
		if (j < p_text.size() && (p_text[j] == '+' || p_text[j] == '-')) {
			negative = p_text[j] == '-';
			j++;
		}
		if (j >= p_text.size() || !string_to_number_digit(p_text[j])) {
			return d;
		}
		for (; j < p_text.size() && string_to_number_digit(p_text[j]); j++) {
			if (exponent < 100000) {
				exponent = exponent * 10 + (p_text[j] - '0');
			}
		}
		exponent = negative ? -exponent : exponent;
		i = j;
	}
	if (i != p_text.size()) {
		return d;
	}
	d.plain = true;
	for (size_t k = start; k < p_text.size(); k++) {
		d.c_text += (char)p_text[k];
	}
	const int64_t unread = d.significant_digits > 18 ? d.significant_digits - 18 : 0;
	d.scale = exponent - digits_after_point + unread;
	return d;
}

static void string_to_number_check_strtod(const std::u32string &p_text) {
	const char32_t *end = nullptr;
	const double ours = built_in_strtod(p_text.c_str(), &end);
	string_to_number_check(!std::isnan(ours));
	string_to_number_check(end >= p_text.c_str() && end <= p_text.c_str() + p_text.size());
	if (end != p_text.c_str()) {
		bool digit_read = false;
		for (const char32_t *p = p_text.c_str(); p < end; p++) {
			digit_read = digit_read || string_to_number_digit(*p);
		}
		string_to_number_check(digit_read);
	}
	string_to_number_check(String::to_float(p_text.c_str()) == ours || (ours != ours));

	const StringToNumberDecimal d = string_to_number_parse_decimal(p_text);
	if (!d.plain) {
		return;
	}
	// The fuzzer's process never leaves the "C" locale, so strtod reads "." as the point.
	const double reference = strtod(d.c_text.c_str(), nullptr);
	string_to_number_check(end == p_text.c_str() + p_text.size());
	string_to_number_check(std::signbit(ours) == std::signbit(reference) || reference == 0 || ours == 0);

	const bool exact_operands = d.significant_digits <= 18 && d.significand <= (1ULL << 53) && d.scale >= -22 && d.scale <= 22;
	if (exact_operands) {
		// One multiplication or division of two exact values is correctly rounded.
		string_to_number_check(memcmp(&ours, &reference, sizeof(double)) == 0);
		return;
	}
	const double magnitude = std::fabs(reference);
	if (std::isinf(reference) || magnitude > DBL_MAX * (1 - 1e-14)) {
		// Near the top the rounded powers may overflow a little early or late.
		string_to_number_check(std::isinf(ours) || std::fabs(ours) >= DBL_MAX * (1 - 1e-14));
		return;
	}
	const double tolerance = 1e-14 * magnitude + 2 * std::numeric_limits<double>::denorm_min();
	string_to_number_check(std::fabs(ours - reference) <= tolerance);
}

static void string_to_number_check_ints(const String &p_text, const std::u32string &p_code_points) {
	bool overflow = false;
	string_to_number_reports = 0;
	const int64_t lenient = p_text.to_int();
	string_to_number_check(lenient == (int64_t)string_to_number_lenient_model(p_code_points, overflow));
	string_to_number_check(string_to_number_reports == (overflow ? 1 : 0));

	string_to_number_reports = 0;
	const int64_t strict = String::to_int(p_code_points.c_str(), (int64_t)p_code_points.size(), false);
	string_to_number_check(strict == (int64_t)string_to_number_strict_model(p_code_points, overflow));
	string_to_number_check(string_to_number_reports == (overflow ? 1 : 0));
	string_to_number_reports = 0;
	string_to_number_check(String::to_int(p_code_points.c_str(), (int64_t)p_code_points.size(), true) == strict);
	string_to_number_check(string_to_number_reports == 0);

	// Printed integers read back in every base that has a reader, without reports.
	string_to_number_check(itos(lenient).to_int() == lenient);
	string_to_number_check(String::num_int64(strict, 16).hex_to_int() == strict);
	string_to_number_check(String::num_int64(strict, 2).bin_to_int() == strict);
	string_to_number_check(String::num_characters(strict) == itos(strict).length());
	string_to_number_check(string_to_number_reports == 0);

	// The hexadecimal and binary readers never crash and never give more than a saturated value.
	p_text.hex_to_int();
	p_text.bin_to_int();
}

static void string_to_number_check_float_output(const String &p_text) {
	const double value = p_text.to_float();
	// The printed form ends in ".0", which the reader takes as one more digit: only values whose
	// digits with that zero stay at or below 2^53 are read without rounding.
	if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 900719925474099.0) {
		return;
	}
	string_to_number_check(String::num(value).to_float() == value);
	string_to_number_check(String::num_real(value).to_float() == value);
	string_to_number_check(String::num_real(value, false).to_int() == (int64_t)value);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}

	std::u32string code_points;
	for (size_t i = 0; i < p_size && p_data[i] != 0; i++) {
		code_points += (char32_t)p_data[i];
	}
	String text;
	text.parse_latin1(StrRange<char>((const char *)p_data, strnlen((const char *)p_data, p_size)));

	string_to_number_check_strtod(code_points);
	string_to_number_check_ints(text, code_points);
	string_to_number_check_float_output(text);

	// Bytes survive hexadecimal encoding and decoding.
	const String hex = String::hex_encode_buffer(p_data, (int)p_size);
	const Vector<uint8_t> back = hex.hex_decode();
	string_to_number_check((size_t)back.size() == p_size && (p_size == 0 || memcmp(back.ptr(), p_data, p_size) == 0));
	return 0;
}
