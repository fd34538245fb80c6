#include "core/string/ustring.h"

#include "core/core_globals.h"
#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_storage {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), (size_t)p_str.length());
}

using ustring_test_support::diagnostics_of;

const std::string PLAIN = "Unicode parsing error: ";
const std::string CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";

TEST(StringStorage, EmptyStringsOwnNoBuffer) {
	const char *null_text = nullptr;
	const String cases[] = { String(), String(""), String(null_text), String::chr(0), String(U""), String::utf8("", -1) };
	for (const String &s : cases) {
		EXPECT_EQ(s.ptr(), nullptr);
		EXPECT_EQ(s.length(), 0);
		EXPECT_TRUE(s.is_empty());
		ASSERT_NE(s.get_data(), nullptr);
		EXPECT_EQ(s.get_data()[0], 0u);
	}
	EXPECT_STREQ(CharString().get_data(), "");
	EXPECT_EQ(Char16String().get_data()[0], 0);
}

TEST(StringStorage, LengthExcludesTheTerminator) {
	String s = "abc";
	EXPECT_EQ(s.length(), 3);
	EXPECT_EQ(s.size(), 4);
	EXPECT_EQ(s.get_data()[3], 0u);
	EXPECT_EQ(s[3], 0u); // Reading the terminator through operator[] is allowed.
}

TEST(StringStorage, Latin1ConstructionKeepsEveryByte) {
	String s = "\xE9t\xE9";
	EXPECT_EQ(code_points(s), U"\u00E9t\u00E9");
	String r;
	const char bytes[] = { 'a', 0, 'b' };
	r.parse_latin1(StrRange<char>(bytes, 3));
	EXPECT_EQ(r.length(), 3);
	EXPECT_EQ(r[1], 0u);
}

TEST(StringStorage, DecodingDiagnosticsAreErrorPrints) {
	// The OS logger writes them to the error output, the handlers hear them as errors.
	TestOS os;
	testing::internal::CaptureStderr();
	std::vector<std::string> lines = diagnostics_of([] { String::utf8("\xFF", 1); });
	EXPECT_EQ(testing::internal::GetCapturedStderr(), CRITICAL + "Invalid UTF-8 leading byte (ff)\n");
	EXPECT_EQ(lines, (std::vector<std::string> { CRITICAL + "Invalid UTF-8 leading byte (ff)" }));

	// The switch that silences errors silences them too.
	const bool enabled = CoreGlobals::print_error_enabled;
	CoreGlobals::print_error_enabled = false;
	testing::internal::CaptureStderr();
	lines = diagnostics_of([] { String::utf8("\xFF", 1); });
	const std::string silenced = testing::internal::GetCapturedStderr();
	CoreGlobals::print_error_enabled = enabled;
	EXPECT_EQ(silenced, "");
	EXPECT_TRUE(lines.empty());
}

TEST(StringStorage, Utf32ConstructionReplacesInvalidValues) {
	std::vector<std::string> lines = diagnostics_of([] {
		const char32_t text[] = { 'a', 0xd800, 0x110000, 'b', 0 };
		String s = text;
		EXPECT_EQ(code_points(s), U"a\uFFFD\uFFFDb");
		EXPECT_EQ(code_points(String::chr(0xd800)), U"\uFFFD");
		EXPECT_EQ(code_points(String::chr(0x1F600)), U"\U0001F600");
	});
	EXPECT_EQ(lines, (std::vector<std::string> { PLAIN + "Unpaired surrogate (d800)", PLAIN + "Invalid unicode codepoint (110000)", PLAIN + "Unpaired surrogate (d800)" }));
}

struct Utf8Case {
	const char *name;
	std::string bytes;
	int64_t len; // -2 means the byte count of `bytes`.
	bool strip_cr;
	std::u32string expected;
	Error error;
	std::vector<std::string> messages;
};

TEST(StringStorage, ParseUtf8DecodesAndDiagnoses) {
	const Utf8Case cases[] = {
		{ "two-byte letter", "\xC3\xA9", -2, false, U"\u00E9", OK, {} },
		{ "four-byte emoji", "\xF0\x9F\x98\x80", -2, false, U"\U0001F600", OK, {} },
		{ "broken sequence swallows the next byte", "A\xC3" "B", -2, false, U"A\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 continuation byte (c3 ... 42 ...)" } },
		{ "overlong NUL", "\xC0\x80", -2, false, U"\uFFFD", ERR_INVALID_DATA, { PLAIN + "Overlong encoding (c0 ...)", CRITICAL + "NUL character" } },
		{ "overlong three-byte NUL", "\xE0\x80\x80", -2, false, U"\uFFFD", ERR_INVALID_DATA, { PLAIN + "Overlong encoding (e0 80 ...)", CRITICAL + "NUL character" } },
		{ "overlong then broken", "\xE0" "A", -2, false, U"\uFFFD", ERR_INVALID_DATA, { PLAIN + "Overlong encoding (e0 41 ...)", CRITICAL + "Invalid UTF-8 continuation byte (e0 ... 41 ...)" } },
		{ "overlong DEL decodes", "\xC1\xBF", -2, false, U"\u007F", ERR_PARSE_ERROR, { PLAIN + "Overlong encoding (c1 ...)" } },
		{ "one byte missing", "x\xE2\x82", -2, false, U"x\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Missing 1 UTF-8 continuation byte(s)" } },
		{ "two bytes missing", "\xE2", -2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Missing 2 UTF-8 continuation byte(s)" } },
		{ "stray continuation byte", "a\x80" "b", -2, false, U"a\uFFFDb", ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 leading byte (80)" } },
		{ "FE and FF never lead", "\xFE\xFF", -2, false, U"\uFFFD\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 leading byte (fe)", CRITICAL + "Invalid UTF-8 leading byte (ff)" } },
		{ "encoded surrogate", "\xED\xA0\x80", -2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Unpaired surrogate (d800)" } },
		{ "beyond U+10FFFF", "\xF4\x90\x80\x80", -2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Invalid unicode codepoint (110000)" } },
		{ "five-byte form", "\xF8\x88\x80\x80\x80", -2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Invalid unicode codepoint (200000)" } },
		{ "six-byte form", "\xFD\xBF\xBF\xBF\xBF\xBF", -2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Invalid unicode codepoint (7fffffff)" } },
		{ "overlong five-byte form decodes", "\xF8\x80\x80\x81\x81", -2, false, U"A", ERR_PARSE_ERROR, { PLAIN + "Overlong encoding (f8 80 ...)" } },
		{ "overlong six-byte form decodes", "\xFC\x80\x80\x80\x81\x81", -2, false, U"A", ERR_PARSE_ERROR, { PLAIN + "Overlong encoding (fc 80 ...)" } },
		{ "carriage returns stripped", "a\r\nb", -2, true, U"a\nb", OK, {} },
		{ "carriage returns kept", "a\r\nb", -2, false, U"a\r\nb", OK, {} },
		{ "carriage return inside a sequence", "\xC3\r" "b", -2, true, U"\uFFFDb", ERR_INVALID_DATA, { CRITICAL + "Invalid UTF-8 continuation byte (c3 ... d ...)" } },
		{ "only carriage returns", "\r\r", -2, true, U"", OK, {} },
		{ "byte order mark alone", "\xEF\xBB\xBF", 3, false, U"", OK, {} },
		{ "byte order mark to terminator", std::string("\xEF\xBB\xBF" "A\0", 5), -1, false, U"A", OK, {} },
		{ "zero byte ends the text", std::string("ab\0cd", 5), 5, false, U"ab", OK, {} },
		{ "short length ignores the mark test", "\xEF\xBB", 2, false, U"\uFFFD", ERR_INVALID_DATA, { CRITICAL + "Missing 1 UTF-8 continuation byte(s)" } },
	};
	for (const Utf8Case &c : cases) {
		String s = "unchanged";
		Error err = OK;
		std::vector<std::string> lines = diagnostics_of([&] {
			err = s.parse_utf8(c.bytes.data(), c.len == -2 ? (int64_t)c.bytes.size() : c.len, c.strip_cr);
		});
		EXPECT_EQ(code_points(s), c.expected) << c.name;
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(lines, c.messages) << c.name;
		if (c.expected.empty()) {
			EXPECT_EQ(s.ptr(), nullptr) << c.name;
		}
	}
}

// Long texts go through the decoder's run-at-once paths; they must agree with the byte-by-byte
// rules at every boundary (runs cut by a carriage return, a zero byte or a multi-byte sequence).
TEST(StringStorage, ParseUtf8OfLongTextsMatchesPerCharacterDecoding) {
	struct Piece {
		const char *utf8;
		std::u32string code_points;
	} pieces[] = {
		{ "plain ascii words ", U"plain ascii words " },
		{ "caf\xC3\xA9", U"caf\u00E9" },
		{ "\xE6\x97\xA5\xE6\x9C\xAC", U"\u65E5\u672C" },
		{ "\xF0\x9F\x98\x80", U"\U0001F600" },
		{ "line\r\n", U"line\r\n" },
		{ "\xEF\xBF\xBF", U"\uFFFF" },
		{ "\xF4\x8F\xBF\xBF", U"\U0010FFFF" },
	};
	std::string text;
	std::u32string expected;
	std::u32string expected_stripped;
	uint32_t state = 3;
	for (int i = 0; i < 300; i++) {
		state = state * 1103515245u + 12345u;
		const Piece &piece = pieces[(state >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
		text += piece.utf8;
		expected += piece.code_points;
		for (char32_t c : piece.code_points) {
			if (c != '\r') {
				expected_stripped += c;
			}
		}
	}
	for (bool zero_terminated : { false, true }) {
		String s;
		EXPECT_EQ(s.parse_utf8(text.c_str(), zero_terminated ? -1 : (int64_t)text.size()), OK);
		EXPECT_EQ(code_points(s), expected);
		EXPECT_EQ(s.parse_utf8(text.c_str(), zero_terminated ? -1 : (int64_t)text.size(), true), OK);
		EXPECT_EQ(code_points(s), expected_stripped);
	}
	EXPECT_EQ(std::string(String::utf8(text.c_str()).utf8().get_data()), text);

	// A zero byte inside what would be a run of eight ends the text there.
	const std::string with_zero("abcdefghij\0klmnopqrstuvwxyz", 27);
	EXPECT_EQ(code_points(String::utf8(with_zero.data(), (int64_t)with_zero.size())), U"abcdefghij");
	// An encoded surrogate after a run still takes the reporting path.
	String s;
	std::vector<std::string> lines = diagnostics_of([&] { EXPECT_EQ(s.parse_utf8("abcdefgh\xED\xA0\x80xyz"), ERR_INVALID_DATA); });
	EXPECT_EQ(code_points(s), U"abcdefgh\uFFFDxyz");
	EXPECT_EQ(lines.size(), 1u);
}

// Text dense with multi-byte sequences is decoded in blocks: a sequence may straddle two blocks, a
// carriage return may sit among the sequences, and the text may end anywhere in or after a block.
// Every prefix length (where blocks fall) and every length of text must decode as character by character.
TEST(StringStorage, ParseUtf8OfDenseMultiByteTextMatchesAtEveryBoundary) {
	struct Piece {
		const char *utf8;
		std::u32string code_points;
	};
	const struct Case {
		const char *name;
		std::vector<Piece> pieces;
	} cases[] = {
		{ "two-byte", { { "\xD0\xBF\xD1\x80\xD0\xB8", U"\u043F\u0440\u0438" }, { "\xC3\xA9", U"\u00E9" }, { "\xDF\xBF", U"\u07FF" }, { "\xC2\x80", U"\u0080" } } },
		{ "three-byte", { { "\xE6\x97\xA5", U"\u65E5" }, { "\xE0\xA0\x80", U"\u0800" }, { "\xEF\xBF\xBD", U"\uFFFD" }, { "\xED\x9F\xBF", U"\uD7FF" } } },
		{ "four-byte", { { "\xF0\x9F\x98\x80", U"\U0001F600" }, { "\xF0\x90\x80\x80", U"\U00010000" }, { "\xF4\x8F\xBF\xBF", U"\U0010FFFF" } } },
		{ "mixed with ASCII and line ends", { { "\xCE\xBB", U"\u03BB" }, { "a", U"a" }, { "\r\n", U"\r\n" }, { "\xE8\xAA\x9E", U"\u8A9E" }, { "\xF0\x9F\x98\x80", U"\U0001F600" }, { " ", U" " }, { "\r", U"\r" } } },
	};
	for (const Case &c : cases) {
		std::vector<std::string> units;
		std::vector<std::u32string> unit_points;
		uint32_t state = 11;
		for (int i = 0; i < 60; i++) {
			state = state * 1103515245u + 12345u;
			const Piece &piece = c.pieces[(state >> 16) % c.pieces.size()];
			units.push_back(piece.utf8);
			unit_points.push_back(piece.code_points);
		}
		for (int prefix = 0; prefix < 20; prefix++) {
			std::string text(prefix, 'x');
			std::u32string expected(prefix, U'x');
			// Every whole number of pieces, from a few bytes to well past several blocks.
			for (size_t count = 0; count <= units.size(); count++) {
				if (count > 0) {
					text += units[count - 1];
					expected += unit_points[count - 1];
				}
				std::u32string stripped;
				for (char32_t ch : expected) {
					if (ch != U'\r') {
						stripped += ch;
					}
				}
				String s;
				ASSERT_EQ(s.parse_utf8(text.data(), (int64_t)text.size()), OK) << c.name;
				ASSERT_EQ(code_points(s), expected) << c.name << ", prefix " << prefix << ", " << count << " pieces";
				ASSERT_EQ(s.parse_utf8(text.data(), (int64_t)text.size(), true), OK) << c.name;
				ASSERT_EQ(code_points(s), stripped) << c.name << " stripped, prefix " << prefix << ", " << count << " pieces";
			}
		}
	}
}

// Long texts are first tested many bytes at once for any broken rule; every kind of fault, wherever
// it falls among the blocks, must still send the text to the reporting walk.
TEST(StringStorage, ParseUtf8ReportsFaultsAnywhereInLongTexts) {
	const struct Fault {
		const char *name;
		const char *bytes;
	} faults[] = {
		{ "encoded surrogate", "\xED\xA0\x80" },
		{ "overlong two-byte form", "\xC1\xBF" },
		{ "overlong three-byte form", "\xE0\x9F\xBF" },
		{ "overlong four-byte form", "\xF0\x8F\xBF\xBF" },
		{ "beyond U+10FFFF", "\xF4\x90\x80\x80" },
		{ "lead that never starts a sequence", "\xF8" },
		{ "stray continuation byte", "\xBF" },
		{ "sequence cut short", "\xE6\x97" },
	};
	// Well-formed filler of one- to four-byte sequences, so faults land at every place in a block.
	const std::string filler = "ab\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80 ";
	for (const Fault &f : faults) {
		for (size_t offset = 60; offset < 200; offset += 7) {
			std::string text;
			while (text.size() < offset) {
				text += filler;
			}
			text += f.bytes;
			while (text.size() < offset + 300) {
				text += filler;
			}
			String s;
			Error err = OK;
			const std::vector<std::string> lines = diagnostics_of([&] { err = s.parse_utf8(text.data(), (int64_t)text.size()); });
			EXPECT_NE(err, OK) << f.name << " after " << offset << " bytes";
			EXPECT_FALSE(lines.empty()) << f.name << " after " << offset << " bytes";
		}
	}
	// The same filler alone is well formed at every length.
	for (size_t length = 60; length < 260; length += 13) {
		std::string text;
		while (text.size() < length) {
			text += filler;
		}
		String s;
		EXPECT_EQ(s.parse_utf8(text.data(), (int64_t)text.size()), OK);
	}
}

TEST(StringStorage, ParseUtf8OfNullKeepsTheString) {
	String s = "kept";
	EXPECT_EQ(s.parse_utf8(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(s), U"kept");
	EXPECT_EQ(s.parse_utf16(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(s), U"kept");
}

struct Utf16Case {
	const char *name;
	std::u16string units;
	bool little_endian_default;
	std::u32string expected;
	Error error;
	std::vector<std::string> messages;
};

TEST(StringStorage, ParseUtf16KeepsLoneSurrogates) {
	const Utf16Case cases[] = {
		{ "swapped mark", { 0xfffe, 0x4100 }, true, U"A", OK, {} },
		{ "native mark", { 0xfeff, 0x0041 }, false, U"A", OK, {} },
		{ "no mark, big-endian", { 0x4100, 0x4200 }, false, U"AB", OK, {} },
		{ "pair", { 0xd83d, 0xde00 }, true, U"\U0001F600", OK, {} },
		{ "lead before a letter", { 0xd800, 0x0041 }, true, std::u32string { 0xd800, 'A' }, OK, {} },
		{ "trail alone", { 0xdc00 }, true, std::u32string { 0xdc00 }, ERR_PARSE_ERROR, { PLAIN + "Unpaired trail surrogate (0 [lead?] dc00)" } },
		{ "two leads", { 0xd800, 0xd801, 0xdc00 }, true, std::u32string { 0xd800, 0x10400 }, ERR_PARSE_ERROR, { PLAIN + "Unpaired lead surrogate (d800 [trail?] d801)" } },
		{ "lead at the end", { 'x', 0xdbff }, true, std::u32string { 'x', 0xdbff }, ERR_PARSE_ERROR, { PLAIN + "Unpaired lead surrogate (dbff [eol])" } },
		{ "mark alone", { 0xfeff }, true, U"", OK, {} },
	};
	for (const Utf16Case &c : cases) {
		String s;
		Error err = OK;
		std::vector<std::string> lines = diagnostics_of([&] {
			err = s.parse_utf16(c.units.data(), (int64_t)c.units.size(), c.little_endian_default);
		});
		EXPECT_EQ(code_points(s), c.expected) << c.name;
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(lines, c.messages) << c.name;
	}
	EXPECT_EQ(code_points(String::utf16(u"h\u00E9", -1)), U"h\u00E9");
	const char16_t zero_inside[] = { 'a', 0, 'b' };
	EXPECT_EQ(code_points(String::utf16(zero_inside, 3)), U"a");
}

TEST(StringStorage, Utf8EncodingWritesClassicForms) {
	struct Case {
		char32_t c;
		std::string bytes;
		std::vector<std::string> messages;
	} cases[] = {
		{ 0x41, "A", {} },
		{ 0xe9, "\xC3\xA9", {} },
		{ 0xd800, "\xED\xA0\x80", {} },
		{ 0x10ffff, "\xF4\x8F\xBF\xBF", {} },
		{ 0x110000, "\xF4\x90\x80\x80", {} },
		{ 0x200000, "\xF8\x88\x80\x80\x80", { PLAIN + "Invalid unicode codepoint (200000)" } },
		{ 0x7fffffff, "\xFD\xBF\xBF\xBF\xBF\xBF", { PLAIN + "Invalid unicode codepoint (7fffffff)" } },
		{ 0x80000000, "\xEF\xBF\xBD", { CRITICAL + "Invalid unicode codepoint (80000000), cannot represent as UTF-8", CRITICAL + "Non scalar value (80000000)" } },
	};
	for (const Case &c : cases) {
		String s;
		s.resize(2);
		s.ptrw()[0] = c.c; // Raw storage: encoders must cope with any value.
		s.ptrw()[1] = 0;
		CharString out;
		std::vector<std::string> lines = diagnostics_of([&] { out = s.utf8(); });
		EXPECT_EQ(std::string(out.get_data(), (size_t)out.length()), c.bytes) << std::hex << (uint32_t)c.c;
		EXPECT_EQ(lines, c.messages) << std::hex << (uint32_t)c.c;
	}
	EXPECT_EQ(String().utf8().ptr(), nullptr);
}

TEST(StringStorage, Utf16EncodingWritesPairs) {
	struct Case {
		char32_t c;
		std::u16string units;
		std::vector<std::string> messages;
	} cases[] = {
		{ 0x41, u"A", {} },
		{ 0x1f600, { 0xd83d, 0xde00 }, {} },
		{ 0xdc00, { 0xdc00 }, { PLAIN + "Unpaired surrogate (dc00)" } },
		{ 0x110000, { 0xfffd }, { CRITICAL + "Invalid unicode codepoint (110000), cannot represent as UTF-16" } },
	};
	for (const Case &c : cases) {
		String s;
		s.resize(2);
		s.ptrw()[0] = c.c;
		s.ptrw()[1] = 0;
		Char16String out;
		std::vector<std::string> lines = diagnostics_of([&] { out = s.utf16(); });
		EXPECT_EQ(std::u16string(out.get_data(), (size_t)out.length()), c.units) << std::hex << (uint32_t)c.c;
		EXPECT_EQ(lines, c.messages);
	}
}

TEST(StringStorage, AsciiKeepsTheLength) {
	const String s = U"a\u00E9\u20AC";
	CharString strict;
	std::vector<std::string> lines = diagnostics_of([&] { strict = s.ascii(); });
	EXPECT_EQ(strict.length(), 3);
	EXPECT_STREQ(strict.get_data(), "a  ");
	EXPECT_EQ(lines, (std::vector<std::string> { PLAIN + "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1", PLAIN + "Invalid unicode codepoint (20ac), cannot represent as ASCII/Latin-1" }));

	CharString latin1;
	lines = diagnostics_of([&] { latin1 = s.ascii(true); });
	EXPECT_STREQ(latin1.get_data(), "a\xE9 ");
	EXPECT_EQ(lines.size(), 1u);
}

TEST(StringStorage, ConcatenationAppendsOnceAndShares) {
	String a = "ab";
	String empty;
	empty += a;
	EXPECT_EQ(empty.ptr(), a.ptr()); // An empty String takes a shared reference.

	a += a;
	EXPECT_EQ(code_points(a), U"abab");
	a += "\xE9";
	a += U"\U0001F600";
	a += L"w";
	a += (char32_t)'z';
	EXPECT_EQ(code_points(a), U"abab\u00E9\U0001F600wz");
	EXPECT_EQ(code_points(String("x") + String("y")), U"xy");
	EXPECT_EQ(code_points("x" + String("y")), U"xy");
	EXPECT_EQ(code_points(String("x") + (char32_t)0x263A), U"x\u263A");
	EXPECT_EQ(code_points(empty), U"ab");

	std::vector<std::string> lines = diagnostics_of([&] {
		String s = "q";
		s += (char32_t)0;
		s += (char32_t)0xdfff;
		s += (char32_t)0x110000;
		EXPECT_EQ(code_points(s), U"q\uFFFD\uFFFD");
	});
	EXPECT_EQ(lines, (std::vector<std::string> { CRITICAL + "NUL character", PLAIN + "Unpaired surrogate (dfff)", PLAIN + "Invalid unicode codepoint (110000)" }));
}

TEST(StringStorage, EqualityWithCStringsIsAscii) {
	EXPECT_TRUE(String("abc") == "abc");
	EXPECT_TRUE("abc" == String("abc"));
	EXPECT_FALSE(String("abc") != "abc");
	EXPECT_TRUE(String("abc") != "abd");
	EXPECT_TRUE(String("abc") != "ab");
	EXPECT_TRUE(String() == "");
	EXPECT_FALSE(String(U"\u00E9") == "\xE9");
	EXPECT_TRUE(String(U"\u00E9") != "\xE9");
	EXPECT_TRUE(String("abc") == String(U"abc"));
	EXPECT_FALSE(String("abc") == String("abd"));
	EXPECT_TRUE(String() == String(""));
}

TEST(StringStorage, OrderIsByCodePoint) {
	struct Case {
		String a;
		String b;
		bool less;
	} cases[] = {
		{ "", "a", true },
		{ "", "", false },
		{ "a", "", false },
		{ "ab", "abc", true },
		{ "abc", "ab", false },
		{ "b", "abc", false },
		{ "abc", "b", true },
		{ "z", U"\u00E9", true },
		{ U"\U0001F600", U"\uFFFD", false },
		{ "same", "same", false },
	};
	for (const Case &c : cases) {
		const std::string label = std::string(c.a.utf8().get_data()) + " vs " + c.b.utf8().get_data();
		EXPECT_EQ(c.a < c.b, c.less) << label;
		EXPECT_EQ(c.a < c.b.get_data(), c.less) << label;
		EXPECT_EQ(c.b > c.a, c.less) << label;
		EXPECT_EQ(c.a >= c.b, !c.less) << label;
		EXPECT_EQ(c.b <= c.a, !c.less) << label;
	}
}

TEST(StringStorage, HashIsDjb2) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String::hash("a"), 177670u);
	EXPECT_EQ(String("a").hash64(), 177670u);
	EXPECT_EQ(String("\xE9\xFF").hash(), String::hash("\xE9\xFF"));
	// 64-bit hashing does not wrap where 32-bit hashing does.
	const String long_text = "the quick brown fox jumps over the lazy dog";
	EXPECT_EQ((uint32_t)long_text.hash64(), long_text.hash());
	EXPECT_NE(long_text.hash64(), (uint64_t)long_text.hash());
	EXPECT_EQ(String::hash(nullptr), 5381u);
}

TEST(StringStorage, CopiesShareAndWritesDetach) {
	String a = "hello";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b[0] = 'j';
	EXPECT_EQ(code_points(a), U"hello");
	EXPECT_EQ(code_points(b), U"jello");
	const char32_t first = b[0];
	EXPECT_EQ(first, U'j');
}

TEST(StringStorage, CharStringBuildsAndCopies) {
	CharString cs;
	cs += 'a';
	cs += 'b';
	EXPECT_STREQ(cs.get_data(), "ab");
	EXPECT_EQ(cs.length(), 2);
	cs = "xyz";
	EXPECT_STREQ(cs.get_data(), "xyz");
	cs = cs.get_data() + 1; // Copying from its own buffer.
	EXPECT_STREQ(cs.get_data(), "yz");
	cs = "";
	EXPECT_EQ(cs.ptr(), nullptr);
	cs.copy_from(nullptr);
	EXPECT_EQ(cs.length(), 0);
}

TEST(StringStorage, ReportsAcceptBuiltTexts) {
	ReportCapture capture;
	_err_print_error("f", "core/x.cpp", 1, String(U"caf\u00E9"));
	_err_print_error("f", "core/x.cpp", 2, "cond", String(U"\u20AC"));
	_err_print_error("f", "core/x.cpp", 3, String("e"), "m");
	_err_print_error("f", "core/x.cpp", 4, String("e"), String("m"));
	_err_print_index_error("f", "core/x.cpp", 5, 3, 2, "i", "n", String("why"));
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].error, "caf\xC3\xA9");
	EXPECT_EQ(capture.reports[0].message, "");
	EXPECT_EQ(capture.reports[1].message, "\xE2\x82\xAC");
	EXPECT_EQ(capture.reports[2].error, "e");
	EXPECT_EQ(capture.reports[2].message, "m");
	EXPECT_EQ(capture.reports[3].message, "m");
	EXPECT_EQ(capture.reports[4].error, "Index i = 3 is out of bounds (n = 2).");
	EXPECT_EQ(capture.reports[4].message, "why");
}

TEST(StringStorage, PackedStringArrayHoldsStrings) {
	PackedStringArray names = { "b", "c", "a" };
	names.sort();
	EXPECT_EQ(names[0], "a");
	EXPECT_EQ(names[2], "c");
	EXPECT_EQ(names.find("c"), 2);
}

} // namespace test_ustring_storage
