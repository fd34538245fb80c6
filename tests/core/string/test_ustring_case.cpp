#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_case {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), (size_t)p_str.length());
}

TEST(StringCase, CharMappingsGoThroughTheTables) {
	EXPECT_EQ(String::char_uppercase(0x00DF), 0x00DFu);
	EXPECT_EQ(String::char_lowercase(0x1E9E), 0x00DFu);
	// The two tables are not inverses of each other.
	EXPECT_EQ(String::char_uppercase(0x0131), 0x0049u);
	EXPECT_EQ(String::char_lowercase(0x0049), 0x0069u);
	EXPECT_EQ(String::char_uppercase('1'), (char32_t)'1');
	EXPECT_EQ(String::char_uppercase(0x4E00), 0x4E00u);
	EXPECT_EQ(String::char_uppercase(0x10428), 0x10400u);
}

TEST(StringCase, ToUpperAndToLowerMapEveryCodePoint) {
	struct Case {
		const char32_t *text;
		const char32_t *upper;
		const char32_t *lower;
	};
	const Case cases[] = {
		{ U"stra\u00DFe", U"STRA\u00DFE", U"stra\u00DFe" },
		{ U"Hello, World 42!", U"HELLO, WORLD 42!", U"hello, world 42!" },
		{ U"\u00C9cole \u0130stanbul", U"\u00C9COLE \u0130STANBUL", U"\u00E9cole istanbul" },
		{ U"\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", U"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3", U"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2" },
		{ U"\u0131i", U"II", U"\u0131i" },
		{ U"\U00010428\U00010400", U"\U00010400\U00010400", U"\U00010428\U00010428" },
		{ U"\u01C5", U"\u01C4", U"\u01C6" },
		{ U"\u4E00\u4E8C", U"\u4E00\u4E8C", U"\u4E00\u4E8C" },
	};
	for (const Case &c : cases) {
		const String s = c.text;
		EXPECT_EQ(code_points(s.to_upper()), std::u32string(c.upper)) << String(c.text).utf8().get_data();
		EXPECT_EQ(code_points(s.to_lower()), std::u32string(c.lower)) << String(c.text).utf8().get_data();
		EXPECT_EQ(code_points(s), std::u32string(c.text)); // The receiver never changes.
	}
}

TEST(StringCase, MappingKeepsEmbeddedZerosAndLength) {
	String s;
	const char32_t text[] = { 'a', 0, 0x00E9 };
	s.parse_utf32(StrRange<char32_t>(text, 3));
	const String upper = s.to_upper();
	ASSERT_EQ(upper.length(), 3);
	EXPECT_EQ(upper[0], (char32_t)'A');
	EXPECT_EQ(upper[1], 0u);
	EXPECT_EQ(upper[2], 0x00C9u);
}

TEST(StringCase, EmptyAndUnchangedResults) {
	const String empty;
	EXPECT_TRUE(empty.to_upper().is_empty());
	EXPECT_EQ(empty.to_lower().ptr(), nullptr);
}

struct Comparison {
	const char32_t *a;
	const char32_t *b;
	int expected;
};

// Every case also checks that swapping the operands negates the result.
template <typename F>
void check_comparisons(const char *p_order, const std::vector<Comparison> &p_cases, F p_compare) {
	for (const Comparison &c : p_cases) {
		const String a = c.a;
		const String b = c.b;
		EXPECT_EQ(p_compare(a, b), c.expected) << p_order << ": \"" << a.utf8().get_data() << "\" vs \"" << b.utf8().get_data() << "\"";
		EXPECT_EQ(p_compare(b, a), -c.expected) << p_order << " swapped: \"" << b.utf8().get_data() << "\" vs \"" << a.utf8().get_data() << "\"";
	}
}

TEST(StringCase, ExactAndCaseInsensitiveOrders) {
	check_comparisons("casecmp_to",
	        {
	                { U"a", U"B", 1 },
	                { U"abc", U"abc", 0 },
	                { U"", U"a", -1 },
	                { U"", U"", 0 },
	                { U"ab", U"abc", -1 },
	                { U"abd", U"abc", 1 },
	                { U"z", U"\u00E9", -1 },
	                { U"\U00010400", U"\uFFFF", 1 },
	        },
	        [](const String &a, const String &b) { return a.casecmp_to(b); });
	check_comparisons("nocasecmp_to",
	        {
	                { U"a", U"B", -1 },
	                { U"abc", U"ABC", 0 },
	                { U"", U"a", -1 },
	                { U"\u00E9t\u00E9", U"\u00C9T\u00C9", 0 },
	                { U"stra\u00DFe", U"STRASSE", 1 }, // No multi-character mappings.
	                { U"\u0131", U"I", 0 },            // Dotless i raises to I.
	                { U"\u03C2", U"\u03C3", 0 },       // Both sigmas raise to the capital.
	                { U"abc", U"ABCD", -1 },
	        },
	        [](const String &a, const String &b) { return a.nocasecmp_to(b); });
}

TEST(StringCase, NaturalOrder) {
	check_comparisons("naturalcasecmp_to",
	        {
	                { U"file2", U"file10", -1 },
	                { U"file02", U"file2", 0 },
	                { U"a07", U"a7", 0 },
	                { U"file", U"file1", -1 },
	                { U"2", U"a", -1 },
	                { U"10", U"9", 1 },
	                { U"x0010y", U"x10z", -1 }, // Equal numbers go on to what follows.
	                { U"v1.10", U"v1.9", 1 },
	                { U"a123b", U"a124", -1 },
	                { U"0", U"00", 0 },
	                { U"99999999999999999999", U"100000000000000000000", -1 }, // No integer overflow.
	                { U"A", U"a", -1 },
	                { U"", U"", 0 },
	                { U"", U"a", -1 },
	                { U"\u0661", U"1", 1 }, // Only the ASCII digits are numbers.
	        },
	        [](const String &a, const String &b) { return a.naturalcasecmp_to(b); });
}

TEST(StringCase, NaturalOrderPutsLeadingDotsFirst) {
	check_comparisons("naturalcasecmp_to",
	        {
	                { U".b", U"a", -1 },
	                { U"..a", U".b", -1 },
	                { U".", U".", 0 },
	                { U"..", U".", 1 },
	                { U".a", U".b", -1 },
	                { U".a10", U".a9", 1 },
	                { U"", U".a", 1 },
	        },
	        [](const String &a, const String &b) { return a.naturalcasecmp_to(b); });
}

TEST(StringCase, NaturalOrderWithoutCase) {
	check_comparisons("naturalnocasecmp_to",
	        {
	                { U"File10", U"file10", 0 },
	                { U"a", U"B", -1 },
	                { U"File2", U"file10", -1 },
	                { U".Hidden", U"alpha", -1 },
	                { U"\u00C9l\u00E8ve2", U"\u00E9l\u00E8ve02", 0 },
	        },
	        [](const String &a, const String &b) { return a.naturalnocasecmp_to(b); });
}

TEST(StringCase, FileOrder) {
	check_comparisons("filecasecmp_to",
	        {
	                { U"_a", U"b", -1 },
	                { U".a", U"_a", -1 },
	                { U"__a", U"__b", -1 },
	                { U"_", U"", 1 },
	                { U"__", U"_", 1 },
	                { U"_b", U"__a", 1 },
	                { U"_x", U"_.x", 1 },
	                { U"file2", U"file10", -1 },
	                { U"Zeta", U"alpha", -1 },
	        },
	        [](const String &a, const String &b) { return a.filecasecmp_to(b); });
	check_comparisons("filenocasecmp_to",
	        {
	                { U"Zeta", U"alpha", 1 },
	                { U"_Zeta", U"alpha", -1 },
	                { U"IMG_2.png", U"img_10.PNG", -1 },
	        },
	        [](const String &a, const String &b) { return a.filenocasecmp_to(b); });
}

TEST(StringCase, SortedFileList) {
	// Names with a dot first, then names with an underscore, then the rest in natural order.
	Vector<String> names = { "b10.png", "_private", "B2.png", ".hidden", "a.png", "b2.png", "..up", "_a", "10.txt", "9.txt" };
	struct FileLess {
		bool operator()(const String &a, const String &b) const { return a.filenocasecmp_to(b) < 0; }
	};
	names.sort_custom<FileLess>();
	const char *expected[] = { "..up", ".hidden", "_a", "_private", "9.txt", "10.txt", "a.png", "B2.png", "b2.png", "b10.png" };
	ASSERT_EQ(names.size(), (int64_t)ARRAY_SIZE(expected));
	for (int64_t i = 0; i < names.size(); i++) {
		// B2.png and b2.png compare equal; either order is sorted.
		if (String(expected[i]).nocasecmp_to("b2.png") == 0) {
			EXPECT_EQ(names[i].nocasecmp_to("b2.png"), 0) << i;
		} else {
			EXPECT_EQ(names[i], expected[i]) << i;
		}
	}
}

} // namespace test_ustring_case
