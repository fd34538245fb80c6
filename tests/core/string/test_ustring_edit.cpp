#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_edit {

using ustring_test_support::code_points;
using ustring_test_support::text;

struct Case {
	const char *name;
	String result;
	const char32_t *expected;
};

void expect_cases(const std::vector<Case> &p_cases) {
	for (const Case &c : p_cases) {
		EXPECT_EQ(code_points(c.result), std::u32string(c.expected)) << c.name;
	}
}

TEST(StringEdit, ReplaceTakesMatchesLeftToRightWithoutOverlap) {
	expect_cases({
	        { "pairs", text(U"aaaa").replace(text(U"aa"), text(U"b")), U"bb" },
	        { "odd count leaves the tail", text(U"aaa").replace(text(U"aa"), text(U"b")), U"ba" },
	        { "grows", text(U"a.b.c").replace(text(U"."), text(U"::")), U"a::b::c" },
	        { "removes", text(U"a--b--").replace(text(U"--"), String()), U"ab" },
	        { "everything removed", text(U"xx").replace(text(U"x"), String()), U"" },
	        { "no match", text(U"abc").replace(text(U"d"), text(U"x")), U"abc" },
	        { "empty key", text(U"abc").replace(String(), text(U"x")), U"abc" },
	        { "empty text", String().replace(text(U"a"), text(U"x")), U"" },
	        { "key longer than text", text(U"ab").replace(text(U"abc"), text(U"x")), U"ab" },
	        { "beyond Latin-1", text(U"\U0001F600a\U0001F600").replace(text(U"\U0001F600"), text(U"\u00E9")), U"\u00E9a\u00E9" },
	        { "case matters", text(U"aA").replace(text(U"a"), text(U"x")), U"xA" },
	        { "case ignored", text(U"abAB").replacen(text(U"AB"), text(U"x")), U"xx" },
	        { "case ignored beyond ASCII", text(U"\u00C9t\u00E9").replacen(text(U"\u00E9"), text(U"e")), U"ete" },
	        { "C strings", text(U"a\tb").replace("\t", "  "), U"a  b" },
	        { "C-string replacement is Latin-1", text(U"a").replace("a", "\xE9"), U"\u00E9" },
	        { "first only", text(U"aXa").replace_first(text(U"a"), text(U"b")), U"bXa" },
	        { "first with C strings", text(U"aXa").replace_first("X", "yz"), U"ayza" },
	        { "first of none", text(U"abc").replace_first(text(U"z"), text(U"y")), U"abc" },
	        { "first with empty key", text(U"abc").replace_first(String(), text(U"y")), U"abc" },
	});
}

TEST(StringEdit, CStringKeysMatchOnlyAscii) {
	// A key byte above 7F is widened with its sign, so it never equals the Latin-1 code point.
	const String s = text(U"\u00E9");
	EXPECT_EQ(code_points(s.replace("\xE9", "x")), U"\u00E9");
}

TEST(StringEdit, UnchangedResultsShareTheBuffer) {
	const String s = text(U"shared text");
	const std::vector<String> results = {
		s.replace(text(U"zz"), text(U"y")),
		s.replacen(text(U"ZZ"), text(U"y")),
		s.replace_first(text(U"zz"), text(U"y")),
		s.repeat(1),
		s.right(100),
		s.lstrip(text(U"z")),
		s.rstrip(text(U"z")),
		s.trim_prefix(text(U"z")),
		s.trim_suffix("z"),
		s.strip_escapes(),
		s.unquote(),
		s.dedent(),
		s.indent(String()),
	};
	for (size_t i = 0; i < results.size(); i++) {
		EXPECT_EQ(results[i].ptr(), s.ptr()) << "result " << i;
	}
}

TEST(StringEdit, RepeatBuildsByDoubling) {
	expect_cases({
	        { "three", text(U"ab").repeat(3), U"ababab" },
	        { "zero", text(U"ab").repeat(0), U"" },
	        { "one", text(U"ab").repeat(1), U"ab" },
	        { "empty text", String().repeat(5), U"" },
	        { "not a power of two", text(U"x\U0001F600").repeat(7), U"x\U0001F600x\U0001F600x\U0001F600x\U0001F600x\U0001F600x\U0001F600x\U0001F600" },
	});
	const String long_repeat = text(U"abc").repeat(1000);
	ASSERT_EQ(long_repeat.length(), 3000);
	for (int i = 0; i < 3000; i++) {
		ASSERT_EQ(long_repeat[i], U"abc"[i % 3]) << i;
	}
}

TEST(StringEdit, RepeatRefusesNegativeAndOversizedCounts) {
	ReportCapture capture;
	EXPECT_TRUE(text(U"ab").repeat(-1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "repeat");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_count < 0\" is true. Returning: String()");
	EXPECT_EQ(capture.reports[0].message, "Parameter count should be a positive number.");

	// Two code points repeated 2^30 times pass the largest 32-bit length: refused before any
	// allocation instead of a wrapped size.
	capture.clear();
	EXPECT_TRUE(text(U"ab").repeat(1 << 30).is_empty());
	EXPECT_TRUE(text(U"abc").repeat(2147483647).is_empty());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "repeat");
}

TEST(StringEdit, ReplaceRefusesAResultPastTheLargestLength) {
	ReportCapture capture;
	// 65,536 matches each growing by 32,768 code points would make 2^31 + 65,536 code points.
	const String s = text(U"a").repeat(65536);
	const String big = text(U"b").repeat(32769);
	const String r = s.replace(text(U"a"), big);
	EXPECT_EQ(r.ptr(), s.ptr());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_replace_common");
}

TEST(StringEdit, RightAndUnicodeAt) {
	expect_cases({
	        { "last two", text(U"hello").right(2), U"lo" },
	        { "all but two", text(U"hello").right(-2), U"llo" },
	        { "more than there is", text(U"hello").right(10), U"hello" },
	        { "zero", text(U"hello").right(0), U"" },
	        { "negative past the start", text(U"hello").right(-7), U"" },
	});
	EXPECT_EQ(text(U"h\U0001F600").unicode_at(1), U'\U0001F600');
	ReportCapture capture;
	EXPECT_EQ(text(U"hello").unicode_at(5), 0u);
	EXPECT_EQ(text(U"hello").unicode_at(-1), 0u);
	EXPECT_EQ(String().unicode_at(0), 0u);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "unicode_at");
	EXPECT_NE(capture.reports[0].error.find("p_idx"), std::string::npos);
}

TEST(StringEdit, ReverseAndStripEscapes) {
	expect_cases({
	        { "reverse", text(U"ab\U0001F600").reverse(), U"\U0001F600ba" },
	        { "reverse one", text(U"a").reverse(), U"a" },
	        { "strip tab and line feed", text(U"a\tb\nc").strip_escapes(), U"abc" },
	        { "keeps 127 and above", text(U"\x1f\x7f\u0085 ").strip_escapes(), U"\x7f\u0085 " },
	        { "only controls", text(U"\n\r\x01").strip_escapes(), U"" },
	});
}

TEST(StringEdit, IndentPrefixesLinesWithText) {
	expect_cases({
	        { "empty line keeps no prefix", text(U"a\n\nb").indent(text(U"  ")), U"  a\n\n  b" },
	        { "final line feed", text(U"a\n").indent(text(U"\t")), U"\ta\n" },
	        { "white space lines are lines with text", text(U" \nb").indent(text(U">")), U"> \n>b" },
	        { "only line feeds", text(U"\n\n").indent(text(U">")), U"\n\n" },
	});
}

TEST(StringEdit, DedentRemovesTheFirstLinesIndentation) {
	expect_cases({
	        { "common spaces", text(U"    a\n      b\n    c").dedent(), U"a\n  b\nc" },
	        { "tab differs from spaces", text(U"  a\n\tb").dedent(), U"a\n\tb" },
	        { "first line without indentation", text(U"a\n  b\n\tc").dedent(), U"a\n  b\n\tc" },
	        { "white space lines come out empty", text(U"  a\n   \n  b").dedent(), U"a\n\nb" },
	        { "last white space line dropped", text(U"  a\n  ").dedent(), U"a\n" },
	        { "shorter indentation goes entirely", text(U"    a\n  b").dedent(), U"a\nb" },
	        { "leading empty lines", text(U"\n  a\n  b\n").dedent(), U"\na\nb\n" },
	        { "only white space", text(U"   ").dedent(), U"" },
	});
}

TEST(StringEdit, StripAndTrim) {
	expect_cases({
	        { "lstrip", text(U"x  xab").lstrip(text(U" x")), U"ab" },
	        { "rstrip everything", text(U"bbb").rstrip(text(U"b")), U"" },
	        { "rstrip", text(U"ab..").rstrip(text(U".")), U"ab" },
	        { "lstrip with empty set", text(U"  a").lstrip(String()), U"  a" },
	        { "trim prefix", text(U"res://a").trim_prefix(text(U"res://")), U"a" },
	        { "trim absent prefix", text(U"a").trim_prefix(text(U"res://")), U"a" },
	        { "trim whole text", text(U"abc").trim_prefix("abc"), U"" },
	        { "trim suffix", text(U"a.png").trim_suffix(text(U".png")), U"a" },
	        { "trim suffix C string", text(U"a.png").trim_suffix(".png"), U"a" },
	        { "trim absent suffix", text(U"a.png").trim_suffix(".jpg"), U"a.png" },
	        { "suffix longer than text", text(U"g").trim_suffix(".png"), U"g" },
	});
}

TEST(StringEdit, QuoteAndUnquote) {
	expect_cases({
	        { "single quotes", text(U"'x'").unquote(), U"x" },
	        { "double quotes", text(U"\"x y\"").unquote(), U"x y" },
	        { "mixed marks", text(U"'x\"").unquote(), U"'x\"" },
	        { "empty quoted", text(U"\"\"").unquote(), U"" },
	        { "lone mark", text(U"\"").unquote(), U"" },
	        { "unquoted", text(U"x").unquote(), U"x" },
	        { "quote", text(U"x").quote(text(U"'")), U"'x'" },
	        { "default quote", text(U"x").quote(), U"\"x\"" },
	        { "quote empty", String().quote(text(U"<>")), U"<><>" },
	});
}

std::vector<uint8_t> bytes_of(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

TEST(StringEdit, ByteDumpsHaveNoTerminator) {
	typedef std::vector<uint8_t> Bytes;
	EXPECT_EQ(bytes_of(text(U"A").to_utf16_buffer()), (Bytes { 0x41, 0x00 }));
	EXPECT_EQ(bytes_of(text(U"A").to_utf32_buffer()), (Bytes { 0x41, 0, 0, 0 }));
	EXPECT_EQ(bytes_of(text(U"A").to_wchar_buffer()), (Bytes { 0x41, 0, 0, 0 }));
	EXPECT_EQ(bytes_of(text(U"A\u00E9").to_utf8_buffer()), (Bytes { 0x41, 0xC3, 0xA9 }));
	EXPECT_EQ(bytes_of(text(U"Ab").to_ascii_buffer()), (Bytes { 0x41, 0x62 }));
	EXPECT_EQ(bytes_of(text(U"\U0001F600").to_utf16_buffer()), (Bytes { 0x3D, 0xD8, 0x00, 0xDE }));
	EXPECT_EQ(bytes_of(text(U"\U0001F600").to_utf32_buffer()), (Bytes { 0x00, 0xF6, 0x01, 0x00 }));
	for (const Vector<uint8_t> &empty : { String().to_ascii_buffer(), String().to_utf8_buffer(), String().to_utf16_buffer(), String().to_utf32_buffer(), String().to_wchar_buffer() }) {
		EXPECT_TRUE(empty.is_empty());
	}
}

} // namespace test_ustring_edit
