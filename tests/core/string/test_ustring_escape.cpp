#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_escape {

using ustring_test_support::code_points;
using ustring_test_support::text;

struct Case {
	const char *name;
	const char32_t *input;
	const char32_t *expected;
};

template <typename F>
void expect_cases(const std::vector<Case> &p_cases, F p_operation) {
	for (const Case &c : p_cases) {
		EXPECT_EQ(code_points(p_operation(text(c.input))), std::u32string(c.expected)) << c.name;
	}
}

TEST(StringEscape, CEscape) {
	expect_cases(
	        {
	                { "backslash and line feed", U"\\\n", U"\\\\\\n" },
	                { "single quote", U"'", U"\\'" },
	                { "double quote", U"\"", U"\\\"" },
	                { "every letter form", U"\a\b\f\n\r\t\v", U"\\a\\b\\f\\n\\r\\t\\v" },
	                { "other controls stay", U"\x01\x1b", U"\x01\x1b" },
	                { "plain text", U"abc \u00E9", U"abc \u00E9" },
	        },
	        [](const String &s) { return s.c_escape(); });
	expect_cases(
	        {
	                { "only backslash and double quote", U"\\\"\n'", U"\\\\\\\"\n'" },
	        },
	        [](const String &s) { return s.c_escape_multiline(); });
}

TEST(StringEscape, CUnescapeReadsLeftToRight) {
	expect_cases(
	        {
	                { "line feed", U"a\\nb", U"a\nb" },
	                // An escaped backslash is not read again as the start of an escape.
	                { "escaped backslash before n", U"\\\\n", U"\\n" },
	                { "escaped backslash and line feed", U"\\\\\\n", U"\\\n" },
	                { "every letter form", U"\\a\\b\\f\\n\\r\\t\\v\\'\\\"", U"\a\b\f\n\r\t\v'\"" },
	                { "unknown escape stays", U"\\x\\q", U"\\x\\q" },
	                { "trailing backslash stays", U"a\\", U"a\\" },
	                { "lone backslash", U"\\", U"\\" },
	                { "empty", U"", U"" },
	        },
	        [](const String &s) { return s.c_unescape(); });
}

TEST(StringEscape, CEscapeRoundTrips) {
	const char32_t *texts[] = { U"\\\n", U"\\n", U"\\\\n\\", U"'\"\\'\\\"", U"\a\\a\b\\b", U"x\\\\\\y" };
	for (const char32_t *t : texts) {
		EXPECT_EQ(code_points(text(t).c_escape().c_unescape()), std::u32string(t));
	}
}

TEST(StringEscape, JsonEscapeGivesValidJson) {
	expect_cases(
	        {
	                { "quote and backslash", U"a\"b\\", U"a\\\"b\\\\" },
	                { "short forms", U"\b\f\n\r\t", U"\\b\\f\\n\\r\\t" },
	                // Neither has a short form in JSON.
	                { "bell", U"\a", U"\\u0007" },
	                { "vertical tab", U"\v", U"\\u000b" },
	                { "escape and unit separator", U"\x1b\x1f", U"\\u001b\\u001f" },
	                { "single quote stays", U"'", U"'" },
	                { "delete and beyond stay", U"\x7f\u00E9\U0001F600", U"\x7f\u00E9\U0001F600" },
	        },
	        [](const String &s) { return s.json_escape(); });
	const String plain = text(U"nothing to escape");
	EXPECT_EQ(plain.json_escape().ptr(), plain.ptr());
}

TEST(StringEscape, XmlEscape) {
	EXPECT_EQ(code_points(text(U"a<b>&'").xml_escape(false)), U"a&lt;b&gt;&amp;'");
	EXPECT_EQ(code_points(text(U"a<b>&'\"").xml_escape(true)), U"a&lt;b&gt;&amp;&apos;&quot;");
	EXPECT_EQ(code_points(text(U"&lt;").xml_escape()), U"&amp;lt;");
}

TEST(StringEscape, XmlUnescape) {
	expect_cases(
	        {
	                { "named entities", U"&lt;&gt;&amp;&apos;&quot;", U"<>&'\"" },
	                { "numeric references", U"&#65;&#x42;", U"AB" },
	                { "upper-case hexadecimal digits", U"&#x1F600;", U"\U0001F600" },
	                { "zero decimal", U"&#0;", U"&#0;" },
	                { "empty hexadecimal", U"&#x;", U"&#x;" },
	                { "names are case-sensitive", U"&LT;", U"&LT;" },
	                { "short at the end", U"&am", U"&am" },
	                { "amp without room", U"&amp", U"&amp" },
	                { "unterminated decimal", U"&#65", U"&#65" },
	                { "upper-case x is no hexadecimal form", U"&#X41;", U"&#X41;" },
	                { "bad digit", U"&#6a;", U"&#6a;" },
	                { "ampersand then entity", U"&&lt;", U"&<" },
	                { "the rest of a refused reference is text", U"&#;&lt;", U"&#;<" },
	                // References must name Unicode scalar values.
	                { "surrogate", U"&#xD800;&#55296;", U"&#xD800;&#55296;" },
	                { "past the last code point", U"&#x110000;&#1114112;", U"&#x110000;&#1114112;" },
	                { "last code point", U"&#x10FFFF;&#1114111;", U"\U0010FFFF\U0010FFFF" },
	                { "huge values", U"&#xFFFFFFFFFF;&#99999999999999999999;", U"&#xFFFFFFFFFF;&#99999999999999999999;" },
	                { "leading zeros", U"&#x000041;&#00066;", U"AB" },
	                { "empty", U"", U"" },
	        },
	        [](const String &s) { return s.xml_unescape(); });
}

TEST(StringEscape, XmlRoundTrips) {
	const char32_t *texts[] = { U"<a href=\"x\">&amp;</a>", U"'&'", U"&#65;" };
	for (const char32_t *t : texts) {
		EXPECT_EQ(code_points(text(t).xml_escape(true).xml_unescape()), std::u32string(t));
	}
}

TEST(StringEscape, UriEncode) {
	expect_cases(
	        {
	                { "space, slash and two-byte", U"a b/\u00E9", U"a%20b%2F%C3%A9" },
	                { "unreserved stay", U"-._~", U"-._~" },
	                { "plus and percent", U"+%", U"%2B%25" },
	                { "four-byte", U"\U0001F600", U"%F0%9F%98%80" },
	        },
	        [](const String &s) { return s.uri_encode(); });
}

TEST(StringEscape, UriDecode) {
	expect_cases(
	        {
	                { "space and plus", U"a%20b+c", U"a b c" },
	                { "lower-case digits stay", U"%c3%a9", U"%c3%a9" },
	                { "two-byte", U"%C3%A9", U"\u00E9" },
	                { "percent at the end", U"100%", U"100%" },
	                { "percent with one byte after it", U"1%4", U"1%4" },
	                { "bad second digit", U"%4z", U"%4z" },
	                // A zero byte would end the decoded text: the sequence stays as text.
	                { "zero byte", U"a%00b", U"a%00b" },
	                // Only hexadecimal digits count; nothing is read as zero or swallowed.
	                { "letter past F first", U"a%GAb", U"a%GAb" },
	                { "letter past F second", U"%1G", U"%1G" },
	                { "encoded percent", U"%2541", U"%41" },
	                { "non-ASCII passes", U"\u00E9%20", U"\u00E9 " },
	                { "decoded leading byte order mark is kept", U"%EF%BB%BFx", U"\uFEFFx" },
	        },
	        [](const String &s) { return s.uri_decode(); });
}

TEST(StringEscape, UriRoundTrips) {
	const char32_t *texts[] = { U"a b+c/%00", U"\u00E9\U0001F600", U"100%", U"\uFEFF" };
	for (const char32_t *t : texts) {
		EXPECT_EQ(code_points(text(t).uri_encode().uri_decode()), std::u32string(t));
	}
}

TEST(StringEscape, UriDecodeReportsInvalidUtf8) {
	String decoded;
	const std::vector<std::string> printed = ustring_test_support::diagnostics_of([&] { decoded = text(U"a%FFb").uri_decode(); });
	EXPECT_EQ(decoded.length(), 3);
	EXPECT_EQ(decoded[0], U'a');
	EXPECT_EQ(decoded[2], U'b');
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_EQ(printed[0].rfind("Unicode parsing error", 0), 0u);
}

TEST(StringEscape, PropertyNameEncode) {
	expect_cases(
	        {
	                { "plain", U"position", U"position" },
	                { "space", U"a b", U"\"a b\"" },
	                { "equals", U"x=1", U"\"x=1\"" },
	                { "brackets and semicolon", U"a[0];", U"\"a[0];\"" },
	                { "double quote escaped", U"a\"b", U"\"a\\\"b\"" },
	                { "backslash escaped when quoted", U"a\\b c", U"\"a\\\\b c\"" },
	                { "backslash alone stays bare", U"a\\b", U"a\\b" },
	                { "non-ASCII", U"\u00E9", U"\"\u00E9\"" },
	                { "empty", U"", U"" },
	        },
	        [](const String &s) { return s.property_name_encode(); });
}

} // namespace test_ustring_escape
