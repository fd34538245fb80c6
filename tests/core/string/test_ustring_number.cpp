#include "core/string/ustring.h"

#include "core/math/vector2.h"
#include "core/variant/variant.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace test_ustring_number {

std::string utf8_of(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

uint64_t bits_of(double p_value) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

const char *const RANGE_CONDITION = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";

std::string range_message(const std::string &p_text, bool p_positive) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + (p_positive ? "too large." : "too small.");
}

/*************************************************************************/
/* Integer readers                                                       */
/*************************************************************************/

struct IntCase {
	const char *text;
	int64_t value;
	bool reports;
};

TEST(StringNumber, LenientToIntKeepsItsQuirks) {
	const IntCase cases[] = {
		{ "", 0, false },
		{ "12.9", 12, false }, // Only the part before the first point.
		{ ".5", 0, false },
		{ "1a2", 12, false }, // Other characters are skipped...
		{ "1e5", 15, false },
		{ "-7", -7, false },
		{ "--7", 7, false }, // ...and each "-" before a non-zero digit flips the sign.
		{ "0-5", -5, false },
		{ "5-3", 53, false },
		{ " 42 ", 42, false },
		{ "9223372036854775807", INT64_MAX, false },
		{ "-9223372036854775808", INT64_MIN, false },
		{ "9223372036854775808", INT64_MAX, true },
		{ "-9223372036854775809", INT64_MIN, true },
		{ "99999999999999999999999", INT64_MAX, true },
	};
	for (const IntCase &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
		ASSERT_EQ(capture.count(), c.reports ? 1u : 0u) << c.text;
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].function, "_to_int");
			EXPECT_EQ(capture.reports[0].error, "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL-1)");
			EXPECT_EQ(capture.reports[0].message, range_message(c.text, c.value > 0));
		}
	}
}

struct StrictIntCase {
	const char32_t *text;
	int64_t length;
	int64_t value;
	bool reports; // Without saturation.
};

TEST(StringNumber, StrictToIntReadsOnePrefixedNumber) {
	const StrictIntCase cases[] = {
		{ U"abc-12x", -1, -12, false },
		{ U"+42", -1, 42, false },
		{ U"4 2", -1, 4, false },
		{ U"-", -1, 0, false },
		{ U"x-y5", -1, 0, false }, // The "-" starts the number and "y" ends it.
		{ U"", -1, 0, false },
		{ U"12345", 3, 123, false },
		{ U"12345", 0, 0, false },
		{ U"99999999999999999999", 5, 99999, false }, // Digits past the length are not read.
		{ U"9223372036854775807", -1, INT64_MAX, false },
		{ U"-9223372036854775808", -1, INT64_MIN, false },
		{ U"9223372036854775808", -1, INT64_MAX, true },
		{ U"-9223372036854775809", -1, INT64_MIN, true },
	};
	for (const StrictIntCase &c : cases) {
		const std::string name = utf8_of(String(c.text));
		ReportCapture capture;
		EXPECT_EQ(String::to_int(c.text, c.length, false), c.value) << name;
		EXPECT_EQ(capture.count(), c.reports ? 1u : 0u) << name;
		capture.clear();
		EXPECT_EQ(String::to_int(c.text, c.length, true), c.value) << name;
		EXPECT_EQ(capture.count(), 0u) << name;
	}
	EXPECT_EQ(String::to_int(nullptr, 5, false), 0);
}

TEST(StringNumber, StrictToIntReportQuotesTheWholeInput) {
	ReportCapture capture;
	// The skipped prefix is quoted, and the text ends at the length.
	EXPECT_EQ(String::to_int(U"ab-99999999999999999999zz", 23, false), INT64_MIN);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "to_int");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)");
	EXPECT_EQ(capture.reports[0].message, range_message("ab-99999999999999999999", false));
}

TEST(StringNumber, ValidityTests) {
	struct Case {
		const char *text;
		bool valid_int;
		bool numeric;
	};
	const Case cases[] = {
		{ "", false, false },
		{ "+1", true, false },
		{ "-1", true, true },
		{ "+", false, false },
		{ "-", false, true }, // Numeric by its rule, though no number.
		{ "007", true, true },
		{ "1.0", false, true },
		{ "-1.5", false, true },
		{ "1.2.3", false, false },
		{ ".", false, true },
		{ "-.", false, true },
		{ " 1", false, false },
		{ "1e5", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.valid_int) << c.text;
		EXPECT_EQ(String(c.text).is_numeric(), c.numeric) << c.text;
	}
}

TEST(StringNumber, HexToIntReadsPrefixesSignsAndLimits) {
	const IntCase cases[] = {
		{ "", 0, false },
		{ "0xff", 255, false },
		{ "0XFF", 255, false },
		{ "FF", 255, false },
		{ "-0x10", -16, false },
		{ "-10", -16, false },
		{ "-0x", 0, false }, // The sign counts toward the length, so the prefix is dropped.
		{ "0x7fffffffffffffff", INT64_MAX, false },
		{ "-0x8000000000000000", INT64_MIN, false },
		{ "0x8000000000000000", INT64_MAX, true },
		{ "-0x8000000000000001", INT64_MIN, true },
		{ "10000000000000000", INT64_MAX, true },
	};
	for (const IntCase &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(String(c.text).hex_to_int(), c.value) << c.text;
		ASSERT_EQ(capture.count(), c.reports ? 1u : 0u) << c.text;
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].function, "hex_to_int");
			EXPECT_EQ(capture.reports[0].error, RANGE_CONDITION);
			EXPECT_EQ(capture.reports[0].message, range_message(c.text, c.value > 0));
		}
	}
}

TEST(StringNumber, HexToIntReportsInvalidCharacters) {
	struct Case {
		String text;
		const char *message;
	};
	const Case cases[] = {
		{ "0x", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
		{ "1g", "Invalid hexadecimal notation character \"g\" (U+0067) in string \"1g\"." },
		{ "1 ", "Invalid hexadecimal notation character \" \" (U+0020) in string \"1 \"." },
		{ U"a\u00e9", "Invalid hexadecimal notation character \"\xC3\xA9\" (U+00E9) in string \"a\xC3\xA9\"." },
		{ U"\U0001F600", "Invalid hexadecimal notation character \"\xF0\x9F\x98\x80\" (U+1F600) in string \"\xF0\x9F\x98\x80\"." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(c.text.hex_to_int(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "hex_to_int");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: 0");
		EXPECT_EQ(String::utf8(capture.reports[0].message.c_str()), String::utf8(c.message));
	}
}

TEST(StringNumber, BinToInt) {
	const std::string ones(63, '1');
	const std::string two_to_63 = "1" + std::string(63, '0');
	const struct {
		std::string text;
		int64_t value;
		bool reports;
	} cases[] = {
		{ "0b101", 5, false },
		{ "0B11", 3, false },
		{ "-0b11", -3, false },
		{ "102", 0, false }, // An invalid digit gives 0 without a report.
		{ "0b", 0, false },
		{ ones, INT64_MAX, false },
		{ "-" + two_to_63, INT64_MIN, false },
		{ two_to_63, INT64_MAX, true },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(String(c.text.c_str()).bin_to_int(), c.value) << c.text;
		ASSERT_EQ(capture.count(), c.reports ? 1u : 0u) << c.text;
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].function, "bin_to_int");
			EXPECT_EQ(capture.reports[0].error, RANGE_CONDITION);
			EXPECT_EQ(capture.reports[0].message, range_message(c.text, true));
		}
	}
}

/*************************************************************************/
/* Float reader                                                          */
/*************************************************************************/

struct FloatCase {
	const char32_t *text;
	double value;
	int64_t end; // Where reading stopped.
};

TEST(StringNumber, BuiltInStrtodSyntax) {
	const FloatCase cases[] = {
		{ U"  1.5e3", 1500.0, 7 },
		{ U"\t\n2", 2.0, 3 },
		{ U"\r2", 0.0, 0 }, // Only tab, line feed and space are skipped.
		{ U"1.5e", 1.5, 3 }, // The "e" without digits is not read.
		{ U"1.5e+", 1.5, 3 },
		{ U"1e+2", 100.0, 4 },
		{ U"1E-2", 0.01, 4 },
		{ U"-.5", -0.5, 3 },
		{ U"+.5", 0.5, 3 },
		{ U".", 0.0, 0 },
		{ U"-", 0.0, 0 },
		{ U"+-1", 0.0, 0 },
		{ U"0x10", 0.0, 1 },
		{ U"1.2.3", 1.2, 3 },
		{ U"12abc", 12.0, 2 },
		{ U"abc", 0.0, 0 },
		{ U"", 0.0, 0 },
	};
	for (const FloatCase &c : cases) {
		const std::string name = utf8_of(String(c.text));
		const char32_t *end = nullptr;
		EXPECT_EQ(String::to_float(c.text, &end), c.value) << name;
		EXPECT_EQ(end - c.text, c.end) << name;
		EXPECT_EQ(String(c.text).to_float(), c.value) << name;
	}
}

TEST(StringNumber, BuiltInStrtodMatchesCorrectlyRoundedValues) {
	// Each expected value is a literal, which the compiler rounds correctly.
	const struct {
		const char32_t *text;
		double value;
	} cases[] = {
		{ U"0.1", 0.1 },
		{ U"123.456", 123.456 },
		{ U"3.14159265358979", 3.14159265358979 },
		{ U"1e22", 1e22 },
		{ U"1e23", 1e23 },
		{ U"123456789012345678", 123456789012345678.0 },
		{ U"9007199254740993", 9007199254740992.0 }, // A tie, to even.
		{ U"1e308", 1e308 },
		{ U"1.7976931348623157e308", DBL_MAX },
		{ U"2.2250738585072014e-308", DBL_MIN },
		{ U"1e-309", 1e-309 },
		{ U"1e-320", 1e-320 },
		{ U"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
		{ U"5e-324", std::numeric_limits<double>::denorm_min() },
		{ U"0.0000000000000000001", 1e-19 },
		{ U"0.000000000000000000012345678901234567", 1.2345678901234567e-20 },
		{ U"1e-400", 0.0 },
		{ U"-1e-400", -0.0 },
	};
	for (const auto &c : cases) {
		const std::string name = utf8_of(String(c.text));
		EXPECT_EQ(bits_of(built_in_strtod(c.text)), bits_of(c.value)) << name;
	}
}

TEST(StringNumber, BuiltInStrtodKeepsItsOwnRounding) {
	// The scheme scales by a product of rounded powers of ten, so some results are one unit off
	// the correctly rounded double. These are the values every text format reads; a switch to
	// another reader would change them.
	EXPECT_EQ(built_in_strtod(U"1e-23"), 1.0000000000000001e-23);
	EXPECT_NE(built_in_strtod(U"1e-23"), 1e-23);
	EXPECT_EQ(built_in_strtod(U"2.5e-308"), 2.5000000000000003e-308);
	// Only 18 significant digits are read.
	EXPECT_EQ(built_in_strtod(U"1234567890123456789999"), 1.234567890123456789e21);
}

TEST(StringNumber, BuiltInStrtodLargeExponents) {
	struct Case {
		const char32_t *text;
		double value;
		bool warns;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ U"1e511", inf, false },
		{ U"1e999", inf, true },
		{ U"-1e999", -inf, true },
		{ U"1e-999", 0.0, true },
		{ U"1e99999999999999999999", inf, true }, // The exponent's digits saturate.
		{ U"0e999", 0.0, true }, // A zero mantissa stays zero instead of becoming NaN.
		{ U"0e-999", 0.0, true },
	};
	for (const Case &c : cases) {
		const std::string name = utf8_of(String(c.text));
		ReportCapture capture;
		const double value = built_in_strtod(c.text);
		EXPECT_FALSE(std::isnan(value)) << name;
		EXPECT_EQ(bits_of(value), bits_of(c.value)) << name;
		ASSERT_EQ(capture.count(), c.warns ? 1u : 0u) << name;
		if (c.warns) {
			EXPECT_EQ(capture.reports[0].function, "built_in_strtod");
			EXPECT_EQ(capture.reports[0].error, "Exponent too high");
		}
	}

	// Four hundred zeros scale a zero mantissa by an infinite power of ten.
	std::u32string zeros(400, U'0');
	EXPECT_EQ(bits_of(built_in_strtod(zeros.c_str())), bits_of(0.0));
	zeros += U".5";
	EXPECT_EQ(built_in_strtod(zeros.c_str()), 0.5);
}

/*************************************************************************/
/* Formatters                                                            */
/*************************************************************************/

TEST(StringNumber, NumFixedNotation) {
	const struct {
		double value;
		int decimals;
		const char *text;
	} cases[] = {
		{ 1.0, -1, "1.0" },
		{ 0.1, -1, "0.1" },
		{ 123.456, -1, "123.456" },
		{ -0.0, -1, "-0.0" },
		{ -1e-20, -1, "-0.0" },
		{ 1e-20, -1, "0.0" }, // Fourteen decimals are too few for it.
		{ 1e20, -1, "100000000000000000000.0" }, // Automatic count negative: six decimals, stripped.
		{ 1e15, -1, "1000000000000000.0" },
		{ 123456789.123456789, -1, "123456789.123457" },
		{ 3.14159, 2, "3.14" },
		{ 2.5, 0, "2" }, // Ties go to even, and no point is added.
		{ 1.5, 0, "2" },
		{ 1.0, 0, "1" },
		{ 100.0, 5, "100.0" },
		{ 0.1, 40, "0.10000000000000000555111512312578" }, // Capped at 32 decimals.
		{ std::nan(""), -1, "nan" },
		{ std::numeric_limits<double>::infinity(), 3, "inf" },
		{ -std::numeric_limits<double>::infinity(), 3, "-inf" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(utf8_of(String::num(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;
	}
	const String max = String::num(DBL_MAX);
	EXPECT_EQ(max.length(), 311); // 309 digits and ".0".
	EXPECT_EQ(max.to_float(), DBL_MAX);
}

TEST(StringNumber, NumReal) {
	EXPECT_EQ(utf8_of(String::num_real(2.0)), "2.0");
	EXPECT_EQ(utf8_of(String::num_real(2.0, false)), "2");
	EXPECT_EQ(utf8_of(String::num_real(0.5)), "0.5");
	EXPECT_EQ(utf8_of(String::num_real(-0.0)), "0.0");
	EXPECT_EQ(utf8_of(String::num_real(-0.0, false)), "0");
	EXPECT_EQ(utf8_of(String::num_real(-9223372036854775808.0)), "-9223372036854775808.0");
	// Integral but outside the 64-bit range: fixed notation instead.
	EXPECT_EQ(utf8_of(String::num_real(9223372036854775808.0)), "9223372036854775808.0");
	EXPECT_EQ(utf8_of(String::num_real(1e20, false)), "100000000000000000000.0");
	EXPECT_EQ(utf8_of(String::num_real(123.456)), "123.456");
	EXPECT_EQ(utf8_of(String::num_real(std::nan(""))), "nan");
	EXPECT_EQ(utf8_of(String::num_real(-std::numeric_limits<double>::infinity())), "-inf");

	EXPECT_EQ(utf8_of(String::num_real(0.1f)), "0.1");
	EXPECT_EQ(utf8_of(String::num_real(3.0f)), "3.0");
	EXPECT_EQ(utf8_of(String::num_real(3.0f, false)), "3");
	EXPECT_EQ(utf8_of(String::num_real(123.456f)), "123.456");
	EXPECT_EQ(utf8_of(String::num_real(std::numeric_limits<float>::infinity())), "inf");
}

TEST(StringNumber, NumScientific) {
	const struct {
		double value;
		const char *text;
	} cases[] = {
		{ 1e20, "1e+20" },
		{ 0.0001, "0.0001" },
		{ 1234567.0, "1.23457e+06" },
		{ -0.0, "-0" },
		{ std::nan(""), "nan" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(utf8_of(String::num_scientific(c.value)), c.text) << c.value;
	}
}

// Switches the process to a locale whose decimal separator is a comma while it lives, as a platform
// layer or a library may; the C locale comes back after it.
struct CommaDecimalLocale {
	bool active = false;
	CommaDecimalLocale() {
		for (const char *name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" }) {
			if (setlocale(LC_ALL, name) && strcmp(localeconv()->decimal_point, ",") == 0) {
				active = true;
				return;
			}
		}
		setlocale(LC_ALL, "C");
	}
	~CommaDecimalLocale() { setlocale(LC_ALL, "C"); }
};

TEST(StringNumber, NumberTextsIgnoreTheCLocale) {
	CommaDecimalLocale locale;
	if (!locale.active) {
		GTEST_SKIP() << "No locale with a comma as decimal separator can be set; Debian's locales-all provides de_DE.UTF-8.";
	}
	char c_library[16];
	snprintf(c_library, sizeof(c_library), "%.1f", 1.5);
	ASSERT_STREQ(c_library, "1,5") << "the C library should be writing the locale's comma";

	const struct {
		const char *name;
		String text;
		const char *expected;
	} cases[] = {
		{ "num", String::num(1.5), "1.5" },
		{ "num with decimals", String::num(3.14159, 2), "3.14" },
		{ "num without a precision", String::num(1e20), "100000000000000000000.0" },
		{ "num_real of a float", String::num_real(0.1f), "0.1" },
		{ "num_scientific", String::num_scientific(1234567.0), "1.23457e+06" },
		{ "num_scientific of a small value", String::num_scientific(1.5e-7), "1.5e-07" },
		{ "sprintf %f", vformat("%.2f", 3.14159), "3.14" },
		{ "sprintf %v", vformat("%v", Vector2(1.5, -2.25)), "(1.500000, -2.250000)" },
		{ "text of a float value", String(Variant(2.5)), "2.5" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(utf8_of(c.text), c.expected) << c.name;
	}
	EXPECT_EQ(String("1.5").to_float(), 1.5);
	EXPECT_EQ(String("2,5").to_float(), 2.0) << "a comma ends the number";
	const Vector<double> floats = String("1.5;-2.25").split_floats(";");
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[0], 1.5);
	EXPECT_EQ(floats[1], -2.25);
}

TEST(StringNumber, NumInt64AndUint64) {
	const struct {
		int64_t value;
		int base;
		bool upper;
		const char *text;
	} cases[] = {
		{ 0, 10, false, "0" },
		{ 255, 16, false, "ff" },
		{ 255, 16, true, "FF" },
		{ -255, 16, false, "-ff" },
		{ 35, 36, false, "z" },
		{ INT64_MAX, 10, false, "9223372036854775807" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MIN, 16, false, "-8000000000000000" },
		{ -5, 2, false, "-101" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(utf8_of(String::num_int64(c.value, c.base, c.upper)), c.text) << c.value;
	}
	EXPECT_EQ(utf8_of(String::num_int64(INT64_MIN, 2)), "-1" + std::string(63, '0'));
	EXPECT_EQ(utf8_of(itos(-42)), "-42");
	EXPECT_EQ(utf8_of(String::num_uint64(UINT64_MAX, 16)), std::string(16, 'f'));
	EXPECT_EQ(utf8_of(String::num_uint64(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(utf8_of(String::num_uint64(0, 2)), "0");
}

TEST(StringNumber, NumRefusesBasesOutsideTwoToThirtySix) {
	const struct {
		int base;
		const char *message;
	} cases[] = {
		{ 1, "Cannot convert to base 1, since the value is less than 2." },
		{ -16, "Cannot convert to base -16, since the value is less than 2." },
		{ 37, "Cannot convert to base 37, since the value is greater than 36." },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		EXPECT_TRUE(String::num_int64(5, c.base).is_empty());
		EXPECT_TRUE(String::num_uint64(5, c.base).is_empty());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].function, "num_int64");
		EXPECT_EQ(capture.reports[1].function, "num_uint64");
		for (const ReportCapture::Report &r : capture.reports) {
			EXPECT_EQ(r.error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
			EXPECT_EQ(r.message, c.message);
		}
	}
}

TEST(StringNumber, NumCharactersCountsTheDecimalForm) {
	const int64_t values[] = { 0, 9, 10, -5, 100, -100, 99999, INT64_MAX, INT64_MIN };
	const int expected[] = { 1, 1, 2, 2, 3, 4, 5, 19, 20 };
	for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++) {
		EXPECT_EQ(String::num_characters(values[i]), expected[i]) << values[i];
		EXPECT_EQ(String::num_characters(values[i]), itos(values[i]).length()) << values[i];
	}
}

TEST(StringNumber, IntegerFormsReadBack) {
	const int64_t values[] = { 0, 1, -1, 255, -4096, INT64_MAX, INT64_MIN, INT64_MIN + 1 };
	for (int64_t v : values) {
		ReportCapture capture;
		EXPECT_EQ(itos(v).to_int(), v);
		EXPECT_EQ(String::num_int64(v, 16).hex_to_int(), v);
		EXPECT_EQ(String::num_int64(v, 2).bin_to_int(), v);
		EXPECT_EQ(capture.count(), 0u) << v;
	}
}

/*************************************************************************/
/* Hexadecimal bytes and digests                                         */
/*************************************************************************/

TEST(StringNumber, HexEncodeAndDecodeRoundTrip) {
	uint8_t all[256];
	for (int i = 0; i < 256; i++) {
		all[i] = (uint8_t)i;
	}
	const String text = String::hex_encode_buffer(all, 256);
	ASSERT_EQ(text.length(), 512);
	EXPECT_EQ(utf8_of(text).substr(0, 8), "00010203");
	EXPECT_EQ(utf8_of(text).substr(504), "fcfdfeff");
	const Vector<uint8_t> back = text.hex_decode();
	ASSERT_EQ(back.size(), 256);
	EXPECT_EQ(memcmp(back.ptr(), all, 256), 0);

	const uint8_t sixteen[16] = { 0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e };
	EXPECT_EQ(utf8_of(String::md5(sixteen)), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_TRUE(String::hex_encode_buffer(all, 0).is_empty());

	const Vector<uint8_t> mixed = String("0aFF").hex_decode();
	ASSERT_EQ(mixed.size(), 2);
	EXPECT_EQ(mixed[0], 0x0a);
	EXPECT_EQ(mixed[1], 0xff);
	EXPECT_TRUE(String().hex_decode().is_empty());
}

TEST(StringNumber, HexDecodeReportsBadInput) {
	const struct {
		const char *text;
		const char *error;
		const char *message;
	} cases[] = {
		{ "abc", "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()", "Hexadecimal string of uneven length." },
		{ "0g", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"g\" at index 1." },
		{ "00x0", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"x\" at index 2." },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		EXPECT_TRUE(String(c.text).hex_decode().is_empty()) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		EXPECT_EQ(capture.reports[0].function, "hex_decode");
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
}

TEST(StringNumber, DigestsHashTheUtf8Bytes) {
	const struct {
		String text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	} cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// U+00E9 is hashed as its two UTF-8 bytes, not as one Latin-1 byte.
		{ U"\u00e9", "66ddcd97cfdeabb2f6fb8a999b4bc76f", "bf15be717ac1b080b4f1c456692825891ff5073d", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
		{ U"\u65e5\u672c", "4dbed2e657457884e67137d3514119b3", "44da6bbcf285cdb317aa91174217990d1b94d64d", "cf2abf0c5be326cb922a70f8163f91079c4d9aa8655c60ead89ad545c9de2e92" },
	};
	for (const auto &c : cases) {
		const std::string name = utf8_of(c.text);
		EXPECT_EQ(utf8_of(c.text.md5_text()), c.md5) << name;
		EXPECT_EQ(utf8_of(c.text.sha1_text()), c.sha1) << name;
		EXPECT_EQ(utf8_of(c.text.sha256_text()), c.sha256) << name;
		EXPECT_TRUE(c.text.md5_buffer() == String(c.md5).hex_decode()) << name;
		EXPECT_TRUE(c.text.sha1_buffer() == String(c.sha1).hex_decode()) << name;
		EXPECT_TRUE(c.text.sha256_buffer() == String(c.sha256).hex_decode()) << name;
	}
}

} // namespace test_ustring_number
