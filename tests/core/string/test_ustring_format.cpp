#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/string/translation_test_support.h"
#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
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

TEST(StringFormatTranslation, WithoutAServerTextsStayAsTheyAre) {
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	EXPECT_EQ(code_points(RTR("KiB")), U"KiB");
	EXPECT_EQ(code_points(RTR("B", "unit")), U"B");
}

class StringFormatTranslated : public translation_test_support::TranslationServerFixture {};

TEST_F(StringFormatTranslated, EngineTextsPreferTheEditorTranslation) {
	using translation_test_support::make_translation;
	server->set_locale("en");
	server->add_translation(make_translation("en", { { "B", "Byte" }, { "KiB", "KiB (main)" }, { "MiB", "MiB (main)" } }));
	server->get_or_add_domain("orvid.editor")->add_translation(make_translation("en", { { "KiB", "KiB" }, { "MiB", "MiB (tool)" } }));
	expect_named_results({
	        { "the editor's translation wins", RTR("MiB"), U"MiB (tool)" },
	        { "an editor answer equal to the text falls through", RTR("KiB"), U"KiB (main)" },
	        { "only the main domain knows it", RTR("B"), U"Byte" },
	        { "nobody knows it", RTR("GiB"), U"GiB" },
	        { "size units are translated", String::humanize_size(1536), U"1.50 KiB (main)" },
	        { "so is the byte unit", String::humanize_size(7), U"7 Byte" },
	});
}

template <typename... Values>
Array values(const Values &...p_values) {
	Array array;
	(array.push_back(Variant(p_values)), ...);
	return array;
}

struct FormatCase {
	const char *format;
	Array values;
	const char32_t *expected;
};

// Formats every case and expects success with the text given.
void expect_formatted(const std::vector<FormatCase> &p_cases) {
	for (const FormatCase &c : p_cases) {
		bool error = true;
		const String result = String(c.format).sprintf(c.values, &error);
		EXPECT_FALSE(error) << "'" << c.format << "' failed with " << result.utf8().get_data();
		EXPECT_EQ(code_points(result), std::u32string(c.expected)) << "'" << c.format << "'";
	}
}

const double infinity = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

TEST(StringSprintf, IntegerConversions) {
	expect_formatted({
	        { "%d", values(42), U"42" },
	        { "%d", values(-42), U"-42" },
	        { "%d", values(INT64_MAX), U"9223372036854775807" },
	        { "%d", values(INT64_MIN), U"-9223372036854775808" },
	        { "%d", values(3.99), U"3" },
	        { "%d", values(-3.99), U"-3" },
	        { "%x", values(255), U"ff" },
	        { "%X", values(255), U"FF" },
	        { "%o", values(8), U"10" },
	        { "%x", values(-255), U"-ff" },
	        { "%X", values(INT64_MIN), U"-8000000000000000" },
	        { "%ux", values(-1), U"ffffffff" },
	        { "%uX", values(INT32_MIN), U"80000000" },
	        { "%ux", values((int64_t)INT32_MIN - 1), U"ffffffff7fffffff" },
	        { "%ud", values(-1), U"18446744073709551615" },
	        { "%uo", values(-1), U"1777777777777777777777" },
	        { "%ud", values(7), U"7" },
	        { "%ud %d", values(-1, -1), U"18446744073709551615 -1" },
	        { "%d%%", values(50), U"50%" },
	});
}

TEST(StringSprintf, SignsWidthsAndFills) {
	expect_formatted({
	        { "%4d", values(-5), U"  -5" },
	        { "%04d", values(-5), U"-005" },
	        { "%-4d", values(-5), U"-5  " },
	        { "%+d", values(5), U"+5" },
	        { "%+d", values(-5), U"-5" },
	        { "%+d", values(0), U"+0" },
	        { "%+05d", values(5), U"+0005" },
	        { "%+5d", values(5), U"   +5" },
	        { "%-+5d", values(5), U"+5   " },
	        { "%05x", values(255), U"000ff" },
	        { "%2d", values(12345), U"12345" },
	        { "%0-5d", values(5), U"50000" },
	        { "%.3d", values(7), U"7" },
	        { "%*d", values(5, 42), U"   42" },
	        { "%-*d|", values(4, 1), U"1   |" },
	        { "%*d", values(-3, 42), U"42" },
	        { "%*d", values(2.9, 7), U" 7" },
	        { "%*d", values(Vector2(1, 2), 7), U"7" },
	        { "%*d", values(std::nan(""), 7), U"7" },
	        { "%.*f", values(-1, 2.5), U"2" },
	        { "%*3d", values(1, 5), U"            5" },
	        { "%5s|%-5s|", values("ab", "cd"), U"   ab|cd   |" },
	        { "%05s", values("ab"), U"   ab" },
	        { "%.1s", values("abc"), U"abc" },
	        { "%3c|%-3c", values(65, "b"), U"  A|b  " },
	});
}

TEST(StringSprintf, FixedPointConversions) {
	expect_formatted({
	        { "%f", values(1.5), U"1.500000" },
	        { "%f", values(2), U"2.000000" },
	        { "%.2f", values(3.14159), U"3.14" },
	        { "%.0f", values(3.7), U"4" },
	        { "%f", values(-0.0), U"-0.000000" },
	        { "%+.1f", values(2.0), U"+2.0" },
	        { "%08.3f", values(-3.14159), U"-003.142" },
	        { "%-8.2f|", values(-1.5), U"-1.50   |" },
	        { "%7.2f", values(-1.5), U"  -1.50" },
	        { "%.*f", values(2, 3.14159), U"3.14" },
	        { "%.40f", values(0.5), U"0.5000000000000000000000000000000000000000" },
	        { "%f", values(infinity), U"inf" },
	        { "%6f", values(-infinity), U"  -inf" },
	        { "%010f", values(-infinity), U"-      inf" },
	        { "%-6f|", values(-infinity), U"-inf  |" },
	        { "%+f", values(infinity), U"+inf" },
	        { "%05f", values(nan_value), U"  nan" },
	});
}

TEST(StringSprintf, VectorConversion) {
	expect_formatted({
	        { "%v", values(Vector2(1, -2)), U"(1.000000, -2.000000)" },
	        { "%+v", values(Vector2(1, 2)), U"(1.000000, 2.000000)" },
	        { "%.1v", values(Vector3i(1, 2, 3)), U"(1.0, 2.0, 3.0)" },
	        { "%.1v", values(Vector3(-0.0f, 0.5f, 2)), U"(0.0, 0.5, 2.0)" },
	        { "%.0v", values(Vector2i(7, -8)), U"(7, -8)" },
	        { "%.0v", values(Vector4(1, 2, 3, 4)), U"(1, 2, 3, 4)" },
	        { "%.0v", values(Vector4i(16777217, 0, 0, 0)), U"(16777216, 0, 0, 0)" },
	        { "%6.1v", values(Vector2(-1.5f, 2)), U"(  -1.5,    2.0)" },
	        { "%06.1v", values(Vector2(-1.5f, 2)), U"(-001.5, 0002.0)" },
	        { "%-6.1v", values(Vector2(-1.5f, 2)), U"(-1.5  , 2.0   )" },
	});
}

TEST(StringSprintf, CharacterAndStringConversions) {
	expect_formatted({
	        { "%c", values(65), U"A" },
	        { "%c", values(66.9), U"B" },
	        { "%c", values(0x1F600), U"\U0001F600" },
	        { "%c", values(0x10FFFF), U"\U0010FFFF" },
	        { "%c", values("a"), U"a" },
	        { "%s", values(5), U"5" },
	        { "%s", values(Vector2(1, 2)), U"(1.0, 2.0)" },
	        { "%s and %s", values("\xE9t\xE9", String(U"\U0001F600")), U"\u00E9t\u00E9 and \U0001F600" },
	        { "[%s]", values(""), U"[]" },
	});
}

TEST(StringSprintf, PercentSignsTakeNoValue) {
	expect_formatted({
	        { "%%", values(), U"%" },
	        { "%5%", values(), U"%" },
	        { "%+05.3u%", values(), U"%" },
	        { "100%% of %d", values(3), U"100% of 3" },
	        { "", values(), U"" },
	        { "plain text", values(), U"plain text" },
	});
}

TEST(StringSprintf, EveryFailureGivesItsTextAlone) {
	struct FailureCase {
		const char *format;
		Array values;
		const char *error;
	};
	const std::vector<FailureCase> cases = {
		{ "ab%y", values(1), "unsupported format character" },
		{ "%i", values(1), "unsupported format character" },
		{ "%e", values(1.0), "unsupported format character" },
		{ "% d", values(1), "unsupported format character" },
		{ "%#x", values(1), "unsupported format character" },
		{ "%s %s", values("a"), "not enough arguments for format string" },
		{ "%*d", values(5), "not enough arguments for format string" },
		{ "%c", values(), "not enough arguments for format string" },
		{ "%*d", values("5", 1), "* wants number or vector" },
		{ "%..2f", values(1.0), "too many decimal points in format" },
		{ "%d", values("5"), "a number is required" },
		{ "%f", values(true), "a number is required" },
		{ "%v", values(Rect2(1, 2, 3, 4)), "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		{ "%v", values(5), "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		{ "%c", values(-1), "unsigned integer is lower than minimum" },
		{ "%c", values(0xD800), "unsigned integer is invalid Unicode character" },
		{ "%c", values(0xDFFF), "unsigned integer is invalid Unicode character" },
		{ "%c", values(0x110000), "unsigned integer is greater than maximum" },
		{ "%c", values(int64_t(0x100000041)), "unsigned integer is greater than maximum" },
		{ "%*d", values(int64_t(0x100000005), 7), "unsupported format character" },
		{ "%c", values("ab"), "%c requires number or single-character string" },
		{ "%c", values(""), "%c requires number or single-character string" },
		{ "%c", values(Vector2()), "%c requires number or single-character string" },
		{ "abc%", values(), "incomplete format" },
		{ "%-5", values(), "incomplete format" },
		{ "%s", values(1, 2, 3, 4, 5), "not all arguments converted during string formatting" },
		{ "", values(1), "not all arguments converted during string formatting" },
	};
	for (const FailureCase &c : cases) {
		bool error = false;
		const String result = String(c.format).sprintf(c.values, &error);
		EXPECT_TRUE(error) << "'" << c.format << "'";
		EXPECT_EQ(result, String(c.error)) << "'" << c.format << "'";
		// The flag may be left out; the result is the same.
		EXPECT_EQ(String(c.format).sprintf(c.values, nullptr), String(c.error)) << "'" << c.format << "'";
	}
}

TEST(StringSprintf, ZeroFlagAfterMinusIsIgnoredWithAWarning) {
	ReportCapture capture;
	bool error = true;
	EXPECT_EQ(code_points(String("%-05d").sprintf(values(5), &error)), U"5    ");
	EXPECT_FALSE(error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "sprintf");
	EXPECT_EQ(capture.reports[0].error, "'0' flag ignored with '-' flag in string format");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);

	// The test is made only when the 0 is read: here both flags stay on.
	capture.clear();
	EXPECT_EQ(code_points(String("%0-5d").sprintf(values(5), &error)), U"50000");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringSprintf, HugeWidthsAndPrecisionsAreRefused) {
	ReportCapture capture;
	const std::vector<FormatCase> refused = {
		{ "%999999999999d", values(5), nullptr },
		{ "%1048577s", values("x"), nullptr },
		{ "%.99999999999f", values(1.5), nullptr },
		{ "%*d", values(INT32_MAX, 5), nullptr },
		{ "%.*f", values(1048577, 5.0), nullptr },
		{ "%*99999999d", values(-2, 5), nullptr },
	};
	for (const FormatCase &c : refused) {
		capture.clear();
		bool error = false;
		EXPECT_EQ(String(c.format).sprintf(c.values, &error), String("unsupported format character")) << c.format;
		EXPECT_TRUE(error) << c.format;
		EXPECT_EQ(capture.count(), 1u) << c.format;
	}

	// The bound itself is still allowed.
	bool error = true;
	const String widest = String("%1048576d").sprintf(values(7), &error);
	EXPECT_FALSE(error);
	EXPECT_EQ(widest.length(), 1048576);
	EXPECT_EQ(widest[1048575], U'7');
}

TEST(StringSprintf, FailureDropsTheTextBuiltSoFar) {
	bool error = false;
	EXPECT_EQ(String("kept? %d %d").sprintf(values(1), &error), String("not enough arguments for format string"));
	EXPECT_TRUE(error);
}

TEST(StringVformat, FormatsNativeArguments) {
	EXPECT_EQ(code_points(vformat("plain")), U"plain");
	EXPECT_EQ(code_points(vformat("%s=%d", String("width"), 12)), U"width=12");
	EXPECT_EQ(code_points(vformat("%x", (uint32_t)0xD800)), U"d800");
	EXPECT_EQ(code_points(vformat("%s/%s", "a", StringName("b"))), U"a/b");
	EXPECT_EQ(code_points(vformat("%d;%d;%d", 255.0f, 127.5f, 0.0f)), U"255;127;0");
	EXPECT_EQ(code_points(vformat("%ud %d", UINT64_MAX, (int64_t)INT64_MIN)), U"18446744073709551615 -9223372036854775808");
	EXPECT_EQ(code_points(vformat("%s at %d", NodePath("a/b:c"), 3)), U"a/b:c at 3");
	EXPECT_EQ(code_points(vformat("%.1f %.1f %.1f %.1f %.1f %.1f", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f)), U"1.0 2.0 3.0 4.0 5.0 6.0");
}

TEST(StringVformat, BadFormatReportsAndGivesTheEmptyText) {
	ReportCapture capture;
	EXPECT_TRUE(vformat("count: %d", "many").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "vformat");
	EXPECT_EQ(capture.reports[0].error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(capture.reports[0].message, "Formatting error in string \"count: %d\": a number is required.");

	capture.clear();
	EXPECT_TRUE(vformat("%s", 1, 2).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Formatting error in string \"%s\": not all arguments converted during string formatting.");
}

TEST(StringFormatPlaceholders, ArraysFillByIndexOrInOrder) {
	expect_named_results({
	        { "indexed keys", String("{0} and {1}").format(values("a", "b")), U"a and b" },
	        { "keys repeat", String("{0}{0}{1}").format(values("x", 2)), U"xx2" },
	        { "placeholder without key fills in order", String("%s-%s").format(values("a", "b"), "%s"), U"a-b" },
	        { "too few values leave placeholders", String("%s-%s").format(values("a"), "%s"), U"a-%s" },
	        { "pairs name their key", String("{who} at {when}").format(values(values("who", "Ann"), values("when", 9))), U"Ann at 9" },
	        { "script placeholder", String("$name$").format(values(values("name", "x")), "$_$"), U"x" },
	        { "later substitutions see earlier ones", String("{0}").format(values("{1}", "z")), U"z" },
	        { "unknown keys stay", String("{5}").format(values("a")), U"{5}" },
	        { "empty values", String("{0}").format(values()), U"{0}" },
	});
}

TEST(StringFormatPlaceholders, BadInnerPairsAreSkippedWithAReport) {
	ReportCapture capture;
	const String result = String("{a}{b}").format(values(values("a", 1, 2), values("b", 3)));
	EXPECT_EQ(code_points(result), U"{a}3");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "format");
	EXPECT_EQ(capture.reports[0].error, "STRING.format Inner Array size != 2 ");
}

TEST(StringFormatPlaceholders, DictionariesFillByKeyInInsertionOrder) {
	Dictionary dictionary;
	dictionary["name"] = "x";
	dictionary[7] = "seven";
	dictionary["first"] = "{second}";
	dictionary["second"] = "2";
	expect_named_results({
	        { "named key", String("{name}").format(dictionary), U"x" },
	        { "keys as text", String("{7}").format(dictionary), U"seven" },
	        { "later keys see earlier ones", String("{first}").format(dictionary), U"2" },
	        { "pattern", String("<name>").format(dictionary, "<_>"), U"x" },
	});
}

TEST(StringFormatPlaceholders, ObjectsFillByPropertyName) {
	Object *obj = memnew(Object);
	obj->set_meta("greeting", "hello");
	obj->set_meta("count", 3);
	EXPECT_EQ(code_points(String("{metadata/greeting} x{metadata/count}, {missing}").format(Variant(obj))), U"hello x3, {missing}");
	memdelete(obj);
}

TEST(StringFormatPlaceholders, OtherValuesLeaveTheTextWithAReport) {
	ReportCapture capture;
	const String text_in = "{0}";
	const String result = text_in.format(Variant(5));
	EXPECT_EQ(result, text_in);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "format");
	EXPECT_EQ(capture.reports[0].error, "Invalid type: use Array, Dictionary or Object.");

	capture.clear();
	EXPECT_EQ(text_in.format(Variant((Object *)nullptr)), text_in);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");

	// A value whose object was freed is no object either.
	Object *obj = memnew(Object);
	const Variant freed = obj;
	memdelete(obj);
	capture.clear();
	EXPECT_EQ(text_in.format(freed), text_in);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
}

} // namespace test_ustring_format
