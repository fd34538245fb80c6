#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_ustring_format {

using ustring_test_support::code_points;
using ustring_test_support::expect_named_results;
using ustring_test_support::text;

TEST(StringFormatFill, PadDecimalsCutsOrAppendsWithoutRounding) {
	expect_named_results({
	        { "no point gains one", String("3").pad_decimals(2), U"3.00" },
	        { "extra decimals are cut", String("3.14159").pad_decimals(2), U"3.14" },
	        { "cut, not rounded", String("3.9999").pad_decimals(2), U"3.99" },
	        { "short decimals are filled", String("3.1").pad_decimals(3), U"3.100" },
	        { "exact count unchanged", String("3.14").pad_decimals(2), U"3.14" },
	        { "zero drops the point", String("3.7").pad_decimals(0), U"3" },
	        { "negative drops the point", String("-3.7").pad_decimals(-4), U"-3" },
	        { "zero without point unchanged", String("42").pad_decimals(0), U"42" },
	        { "trailing point filled", String("5.").pad_decimals(1), U"5.0" },
	        { "empty text gains point and zeros", String().pad_decimals(2), U".00" },
	        { "only the first point counts", String("1.2.3").pad_decimals(1), U"1.2" },
	});
}

TEST(StringFormatFill, PadZerosFillsTheIntegerPartAfterTheSign) {
	expect_named_results({
	        { "short integer", String("12").pad_zeros(3), U"012" },
	        { "after the sign", String("-5.2").pad_zeros(3), U"-005.2" },
	        { "long enough", String("1234").pad_zeros(3), U"1234" },
	        { "starts with point", String(".5").pad_zeros(3), U".5" },
	        { "empty", String().pad_zeros(3), U"" },
	        { "no digit: zeros at the end of the integer part", String("abc").pad_zeros(3), U"abc000" },
	        { "no digit before the point", String("-.5").pad_zeros(2), U"-00.5" },
	        { "negative count", String("7").pad_zeros(-2), U"7" },
	});
}

TEST(StringFormatFill, LpadAndRpadRepeatTheWholeFill) {
	expect_named_results({
	        { "zeros on the left", String("42").lpad(5, "0"), U"00042" },
	        { "spaces by default", String("x").rpad(3), U"x  " },
	        { "two-character fill passes the length", String("x").rpad(3, "ab"), U"xabab" },
	        { "two-character fill on the left", String("x").lpad(3, "ab"), U"ababx" },
	        { "long enough", String("hello").lpad(3, "0"), U"hello" },
	        { "negative length", String("hi").rpad(-7, "0"), U"hi" },
	        { "empty fill", String("hi").lpad(5, ""), U"hi" },
	        { "fill beyond the BMP", String("a").lpad(3, text(U"\U0001F600")), U"\U0001F600\U0001F600a" },
	});
}

TEST(StringFormatFill, UnchangedResultsShareTheBuffer) {
	const String s = "12.5";
	EXPECT_EQ(s.lpad(2, "0").ptr(), s.ptr());
	EXPECT_EQ(s.rpad(4).ptr(), s.ptr());
	EXPECT_EQ(s.pad_zeros(1).ptr(), s.ptr());
}

TEST(StringFormatFill, ResultsPastThe32BitLengthAreRefused) {
	ReportCapture capture;
	// 2^31 - 1 copies of a two-character fill would pass the length that positions can address.
	EXPECT_EQ(code_points(String("x").lpad(INT32_MAX, "ab")), U"x");
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(code_points(String("1.5").pad_decimals(INT32_MAX)), U"1.5");
	EXPECT_EQ(code_points(String("-7").pad_zeros(INT32_MAX)), U"-7");
	EXPECT_EQ(capture.count(), 3u);
}

TEST(StringFormatSize, HumanizeSizePicksTheUnitStrictlyBelow) {
	struct SizeCase {
		uint64_t size;
		const char32_t *expected;
	};
	const std::vector<SizeCase> cases = {
		{ 0, U"0 B" },
		{ 1023, U"1023 B" },
		{ 1024, U"1024 B" },
		{ 1025, U"1.00 KiB" },
		{ 1536, U"1.50 KiB" },
		{ 102400, U"100.0 KiB" },
		{ 1048576, U"1024 KiB" },
		{ 1048577, U"1.00 MiB" },
		{ 2097151, U"1.99 MiB" },
		{ uint64_t(5) << 30, U"5.00 GiB" },
		{ uint64_t(3) << 40, U"3.00 TiB" },
		{ uint64_t(1) << 50 | uint64_t(1) << 49, U"1.50 PiB" },
		{ uint64_t(1) << 60, U"1024 PiB" },
		{ UINT64_MAX, U"16.00 EiB" },
	};
	for (const SizeCase &c : cases) {
		EXPECT_EQ(code_points(String::humanize_size(c.size)), std::u32string(c.expected)) << c.size;
	}
}

TEST(StringFormatNumbers, ShortNumberTexts) {
	expect_named_results({
	        { "rtos automatic decimals", rtos(0.5), U"0.5" },
	        { "rtos integral keeps one decimal", rtos(-3.0), U"-3.0" },
	        { "rtoss scientific", rtoss(1e20), U"1e+20" },
	        { "uitos largest", uitos(UINT64_MAX), U"18446744073709551615" },
	        { "uitos zero", uitos(0), U"0" },
	});
}

} // namespace test_ustring_format
