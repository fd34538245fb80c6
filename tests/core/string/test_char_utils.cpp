#include "core/string/char_utils.h"

#include <gtest/gtest.h>

#include <iterator>

// The sizes are those of Unicode 16.0; a table from another version or a broken generator changes them.
TEST(CharUtils, TablesHaveTheUnicode16Sizes) {
	EXPECT_EQ(std::size(UPPER_CASE_TABLE), 1477u);
	EXPECT_EQ(std::size(LOWER_CASE_TABLE), 1460u);
	EXPECT_EQ(std::size(UPPER_CASE_RANGES), 656u);
	EXPECT_EQ(std::size(LOWER_CASE_RANGES), 675u);
	EXPECT_EQ(std::size(IDENTIFIER_START_RANGES), 685u);
	EXPECT_EQ(std::size(IDENTIFIER_CONTINUE_RANGES), 800u);
}

template <size_t N>
static void char_utils_check_case_table(const CaseMapping (&p_table)[N], char32_t (*p_find)(char32_t)) {
	for (size_t i = 0; i < N; i++) {
		if (i > 0) {
			ASSERT_LT(p_table[i - 1].key, p_table[i].key) << "not sorted at " << i;
		}
		// Every key must be reachable by the search, the first and last ones included.
		ASSERT_EQ(p_find(p_table[i].key), (char32_t)p_table[i].value) << std::hex << p_table[i].key;
	}
}

TEST(CharUtils, EveryCaseTableKeyIsFound) {
	char_utils_check_case_table(UPPER_CASE_TABLE, _find_upper);
	char_utils_check_case_table(LOWER_CASE_TABLE, _find_lower);
}

template <size_t N>
static void char_utils_check_ranges(const CharRange (&p_ranges)[N], bool (*p_is_in)(char32_t)) {
	for (size_t i = 0; i < N; i++) {
		const CharRange &r = p_ranges[i];
		ASSERT_LE(r.start, r.end) << i;
		if (i > 0) {
			// Touching ranges would mean the generator failed to merge them.
			ASSERT_LT(p_ranges[i - 1].end + 1, r.start) << "overlapping or adjacent at " << i;
		}
		ASSERT_TRUE(p_is_in(r.start)) << std::hex << (uint32_t)r.start;
		ASSERT_TRUE(p_is_in(r.end)) << std::hex << (uint32_t)r.end;
		if (r.start > 0) {
			ASSERT_FALSE(p_is_in(r.start - 1)) << std::hex << (uint32_t)(r.start - 1);
		}
		ASSERT_FALSE(p_is_in(r.end + 1)) << std::hex << (uint32_t)(r.end + 1);
	}
}

TEST(CharUtils, EveryRangeIsFoundAndBounded) {
	char_utils_check_ranges(UPPER_CASE_RANGES, is_unicode_upper_case);
	char_utils_check_ranges(LOWER_CASE_RANGES, is_unicode_lower_case);
	char_utils_check_ranges(IDENTIFIER_START_RANGES, is_unicode_identifier_start);
	char_utils_check_ranges(IDENTIFIER_CONTINUE_RANGES, is_unicode_identifier_continue);
}

// The ASCII shortcut must agree with the tables.
TEST(CharUtils, AsciiShortcutMatchesTheTables) {
	for (char32_t c = 0; c < 0x80; c++) {
		EXPECT_EQ(_find_upper(c), _find_case_mapping(UPPER_CASE_TABLE, c)) << (uint32_t)c;
		EXPECT_EQ(_find_lower(c), _find_case_mapping(LOWER_CASE_TABLE, c)) << (uint32_t)c;
	}
}

TEST(CharUtils, CaseMappings) {
	struct Case {
		const char *what;
		char32_t c;
		char32_t upper;
		char32_t lower;
	};
	const Case cases[] = {
		{ "ASCII first letter", 'a', 'A', 'a' },
		{ "ASCII last letter", 'Z', 'Z', 'z' },
		{ "before A", '@', '@', '@' },
		{ "after Z", '[', '[', '[' },
		{ "before a", '`', '`', '`' },
		{ "after z", '{', '{', '{' },
		{ "digit", '1', '1', '1' },
		{ "sharp s has no simple upper case", 0x00DF, 0x00DF, 0x00DF },
		{ "capital sharp s", 0x1E9E, 0x1E9E, 0x00DF },
		{ "y with diaeresis", 0x00FF, 0x0178, 0x00FF },
		{ "capital Y with diaeresis", 0x0178, 0x0178, 0x00FF },
		{ "dotted capital I", 0x0130, 0x0130, 0x0069 },
		{ "dotless i", 0x0131, 0x0049, 0x0131 },
		{ "long s", 0x017F, 0x0053, 0x017F },
		{ "title case Dz", 0x01C5, 0x01C4, 0x01C6 },
		{ "final sigma", 0x03C2, 0x03A3, 0x03C2 },
		{ "Cyrillic rounded ve", 0x1C80, 0x0412, 0x1C80 },
		{ "Georgian Mkhedruli an (Unicode 11)", 0x10D0, 0x1C90, 0x10D0 },
		{ "Georgian Mtavruli an (Unicode 11)", 0x1C90, 0x1C90, 0x10D0 },
		{ "ohm sign", 0x2126, 0x2126, 0x03C9 },
		{ "Kelvin sign", 0x212A, 0x212A, 0x006B },
		{ "angstrom sign", 0x212B, 0x212B, 0x00E5 },
		{ "Roman numeral one", 0x2160, 0x2160, 0x2170 },
		{ "small Roman numeral one", 0x2170, 0x2160, 0x2170 },
		{ "circled a", 0x24D0, 0x24B6, 0x24D0 },
		{ "fullwidth a", 0xFF41, 0xFF21, 0xFF41 },
		{ "Deseret", 0x10428, 0x10400, 0x10428 },
		{ "Garay small a (Unicode 16)", 0x10D70, 0x10D50, 0x10D70 },
		{ "Garay capital a (Unicode 16)", 0x10D50, 0x10D50, 0x10D70 },
		{ "capital lambda with stroke (Unicode 16)", 0xA7DC, 0xA7DC, 0x019B },
		{ "lambda with stroke gains an upper case in Unicode 16", 0x019B, 0xA7DC, 0x019B },
		{ "Adlam, last upper-case key", 0x1E943, 0x1E921, 0x1E943 },
		{ "CJK ideograph", 0x4E00, 0x4E00, 0x4E00 },
		{ "beyond Unicode", 0x110000, 0x110000, 0x110000 },
		{ "negative as a signed key", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(_find_upper(c.c), c.upper) << c.what;
		EXPECT_EQ(_find_lower(c.c), c.lower) << c.what;
	}
}

TEST(CharUtils, CaseProperties) {
	struct Case {
		const char *what;
		char32_t c;
		bool upper;
		bool lower;
	};
	const Case cases[] = {
		{ "A", 'A', true, false },
		{ "z", 'z', false, true },
		{ "digit", '5', false, false },
		{ "underscore", '_', false, false },
		{ "title case Dz is neither", 0x01C5, false, false },
		{ "feminine ordinal (Other_Lowercase)", 0x00AA, false, true },
		{ "modifier small h (Other_Lowercase)", 0x02B0, false, true },
		{ "Roman numeral one (Other_Uppercase)", 0x2160, true, false },
		{ "circled A (Other_Uppercase)", 0x24B6, true, false },
		{ "squared A", 0x1F130, true, false },
		{ "last upper-case range end", 0x1F189, true, false },
		{ "Georgian Mtavruli", 0x1C90, true, false },
		{ "Georgian Mkhedruli", 0x10D0, false, true },
		{ "Garay capital (Unicode 16)", 0x10D50, true, false },
		{ "Garay small (Unicode 16)", 0x10D70, false, true },
		{ "CJK ideograph", 0x4E00, false, false },
		{ "beyond Unicode", 0x110000, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper) << c.what;
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower) << c.what;
	}
}

TEST(CharUtils, IdentifierProperties) {
	struct Case {
		const char *what;
		char32_t c;
		bool start;
		bool cont;
	};
	const Case cases[] = {
		{ "letter", 'a', true, true },
		{ "underscore", '_', true, true },
		{ "digit", '0', false, true },
		{ "dollar", '$', false, false },
		{ "space", ' ', false, false },
		{ "e acute", 0x00E9, true, true },
		{ "middle dot", 0x00B7, false, true },
		{ "combining grave", 0x0300, false, true },
		{ "circled A is not a letter", 0x24B6, false, false },
		{ "ideographic space", 0x3000, false, false },
		{ "Garay vowel sign (Unicode 16)", 0x10D4A, true, true },
		{ "Garay digit (Unicode 16)", 0x10D40, false, true },
		{ "last start range end", 0x323AF, true, true },
		{ "after the last start range", 0x323B0, false, false },
		{ "variation selector 17", 0xE0100, false, true },
		{ "variation selector 256", 0xE01EF, false, true },
		{ "after the last continue range", 0xE01F0, false, false },
		{ "beyond Unicode", 0x110000, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.start) << c.what;
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.cont) << c.what;
	}
}

TEST(CharUtils, AsciiClasses) {
	// Expected classes for every code point below 0x80, plus a few look-alikes above it.
	for (char32_t c = 0; c < 0x80; c++) {
		const bool digit = c >= '0' && c <= '9';
		const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
		const bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
		EXPECT_EQ(is_digit(c), digit) << (uint32_t)c;
		EXPECT_EQ(is_ascii_alphabet_char(c), letter) << (uint32_t)c;
		EXPECT_EQ(is_hex_digit(c), hex) << (uint32_t)c;
		EXPECT_EQ(is_ascii_identifier_char(c), letter || digit || c == '_') << (uint32_t)c;
	}
	const char32_t non_ascii[] = { 0x0660 /* Arabic-Indic zero */, 0xFF10 /* fullwidth zero */, 0xFF21 /* fullwidth A */, 0x00E9, 0x0131 /* dotless i */ };
	for (char32_t c : non_ascii) {
		EXPECT_FALSE(is_digit(c)) << (uint32_t)c;
		EXPECT_FALSE(is_hex_digit(c)) << (uint32_t)c;
		EXPECT_FALSE(is_ascii_alphabet_char(c)) << (uint32_t)c;
		EXPECT_FALSE(is_ascii_identifier_char(c)) << (uint32_t)c;
	}
}
