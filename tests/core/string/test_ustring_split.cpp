#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_split {

std::vector<std::u32string> pieces_of(const Vector<String> &p_pieces) {
	std::vector<std::u32string> out;
	for (const String &piece : p_pieces) {
		out.push_back(std::u32string(piece.get_data(), (size_t)piece.length()));
	}
	return out;
}

struct SplitCase {
	const char32_t *text;
	const char *separator; // ASCII, so both separator forms take it.
	bool keep_empty;
	int limit;
	std::vector<std::u32string> pieces;
};

TEST(StringSplit, SplitFromTheLeft) {
	const SplitCase cases[] = {
		{ U"a,,b", ",", true, 0, { U"a", U"", U"b" } },
		{ U"a,,b", ",", false, 0, { U"a", U"b" } },
		{ U",a", ",", true, 0, { U"", U"a" } },
		{ U",a", ",", false, 0, { U"a" } },
		{ U"a,", ",", true, 0, { U"a", U"" } },
		{ U",", ",", true, 0, { U"", U"" } },
		{ U",", ",", false, 0, {} },
		{ U"a,b,c", ",", true, 1, { U"a", U"b,c" } },
		{ U"a,b,c", ",", true, 2, { U"a", U"b", U"c" } },
		{ U"a,b,c", ",", true, 9, { U"a", U"b", U"c" } },
		{ U"a,b,c", ",", true, -1, { U"a", U"b", U"c" } },
		// Dropped empty pieces do not count toward the limit.
		{ U"a,,b,c", ",", false, 1, { U"a", U"b,c" } },
		{ U",,a,b", ",", false, 1, { U"a", U"b" } },
		{ U"a::b::c", "::", true, 0, { U"a", U"b", U"c" } },
		{ U"a:::b", "::", true, 0, { U"a", U":b" } },
		{ U"abc", "x", true, 0, { U"abc" } },
		{ U"abc", "", true, 0, { U"a", U"b", U"c" } },
		{ U"abc", "", true, 1, { U"a", U"bc" } },
		{ U"", ",", true, 0, { U"" } },
		{ U"", ",", false, 0, {} },
		{ U"", "", true, 0, { U"" } },
		{ U"\u00e9,\U0001F600", ",", true, 0, { U"\u00e9", U"\U0001F600" } },
	};
	for (const SplitCase &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(text.utf8().get_data()) + " by \"" + c.separator + "\"");
		EXPECT_EQ(pieces_of(text.split(String(c.separator), c.keep_empty, c.limit)), c.pieces);
		EXPECT_EQ(pieces_of(text.split(c.separator, c.keep_empty, c.limit)), c.pieces);
	}
}

TEST(StringSplit, RsplitFromTheRight) {
	const SplitCase cases[] = {
		{ U"a,b,c", ",", true, 0, { U"a", U"b", U"c" } },
		{ U"a,b,c", ",", true, 1, { U"a,b", U"c" } },
		{ U"a,b,c", ",", true, 2, { U"a", U"b", U"c" } },
		{ U"a,,b", ",", true, 0, { U"a", U"", U"b" } },
		{ U"a,,b", ",", false, 0, { U"a", U"b" } },
		{ U",a", ",", true, 0, { U"", U"a" } },
		{ U",a", ",", false, 0, { U"a" } },
		{ U"a,", ",", false, 0, { U"a" } },
		// Dropped empty pieces do not count toward the limit.
		{ U"x,a,b,,", ",", false, 1, { U"x,a", U"b" } },
		{ U"a:::b", "::", true, 0, { U"a:", U"b" } },
		{ U"abc", "", true, 0, { U"a", U"b", U"c" } },
		{ U"abc", "", true, 1, { U"ab", U"c" } },
		{ U"abc", "x", true, 0, { U"abc" } },
		{ U"", ",", true, 0, { U"" } },
		{ U"", ",", false, 0, {} },
	};
	for (const SplitCase &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(text.utf8().get_data()) + " by \"" + c.separator + "\"");
		EXPECT_EQ(pieces_of(text.rsplit(String(c.separator), c.keep_empty, c.limit)), c.pieces);
		EXPECT_EQ(pieces_of(text.rsplit(c.separator, c.keep_empty, c.limit)), c.pieces);
	}
}

TEST(StringSplit, SplitAndRsplitAgreeWithoutALimit) {
	const char32_t *texts[] = { U"a,b,,c,", U",,", U"x", U"1,2,3,4,5,6" };
	for (const char32_t *t : texts) {
		const String text = t;
		for (bool keep_empty : { true, false }) {
			EXPECT_EQ(pieces_of(text.split(",", keep_empty)), pieces_of(text.rsplit(",", keep_empty)));
		}
	}
}

TEST(StringSplit, WholeTextPieceSharesTheBuffer) {
	const String text = "no separator here";
	const Vector<String> pieces = text.split(",");
	ASSERT_EQ(pieces.size(), 1);
	EXPECT_EQ(pieces[0].ptr(), text.ptr());
	EXPECT_EQ(text.get_slice("/", 3).ptr(), text.ptr());
}

TEST(StringSplit, CStringSeparatorsAreAscii) {
	// A byte above 7F is widened with its sign and so never matches a code point.
	const String text = U"a\u00e9b";
	EXPECT_EQ(pieces_of(text.split("\xE9")), std::vector<std::u32string>({ U"a\u00e9b" }));
	EXPECT_EQ(pieces_of(text.split(String(U"\u00e9"))), std::vector<std::u32string>({ U"a", U"b" }));
}

TEST(StringSplit, SplitSpaces) {
	const struct {
		const char32_t *text;
		std::vector<std::u32string> words;
	} cases[] = {
		{ U"  a\tb\n", { U"a", U"b" } },
		{ U"one two  three", { U"one", U"two", U"three" } },
		{ U"\x01x\x1fy\x20z", { U"x", U"y", U"z" } }, // Every code point up to the space separates.
		{ U"\u00a0", { U"\u00a0" } }, // A no-break space is above 20 hexadecimal.
		{ U"word", { U"word" } },
		{ U" \t\r\n ", {} },
		{ U"", {} },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(pieces_of(String(c.text).split_spaces()), c.words);
	}
}

TEST(StringSplit, SplitFloats) {
	const struct {
		const char32_t *text;
		const char32_t *separator;
		bool keep_empty;
		std::vector<double> values;
	} cases[] = {
		{ U"1.5,,2e1", U",", false, { 1.5, 20.0 } },
		{ U"1.5,,2e1", U",", true, { 1.5, 0.0, 20.0 } },
		{ U"1,x,-3.25", U",", true, { 1.0, 0.0, -3.25 } },
		// The piece ends at the separator even where the reader would go on.
		{ U"1e2e3", U"e", true, { 1.0, 2.0, 3.0 } },
		{ U"1.5 2.5", U" ", true, { 1.5, 2.5 } },
		{ U" 7 ", U",", true, { 7.0 } },
		{ U"1,2", U"", true, { 1.0 } }, // An empty separator is never found.
		{ U"", U",", true, { 0.0 } },
		{ U"", U",", false, {} },
		{ U"4,", U",", true, { 4.0, 0.0 } },
	};
	for (const auto &c : cases) {
		const String text = c.text;
		const Vector<double> values = text.split_floats(c.separator, c.keep_empty);
		EXPECT_EQ(std::vector<double>(values.begin(), values.end()), c.values) << text.utf8().get_data();
	}
	// The text itself is untouched by the terminators written into the private copy.
	const String text = U"1;2;3";
	const String shared = text;
	text.split_floats(U";");
	EXPECT_TRUE(text == shared);
	EXPECT_TRUE(text == "1;2;3");
}

TEST(StringSplit, SplitFloatsWithSeveralSeparators) {
	Vector<String> separators;
	separators.push_back(",");
	separators.push_back("; ");
	const Vector<float> values = String(U"1,2.5; 3;4").split_floats_mk(separators);
	EXPECT_EQ(std::vector<float>(values.begin(), values.end()), std::vector<float>({ 1.0f, 2.5f, 3.0f }));

	const Vector<float> kept = String(U",1").split_floats_mk(separators, true);
	EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), std::vector<float>({ 0.0f, 1.0f }));
	const Vector<float> dropped = String(U",1").split_floats_mk(separators, false);
	EXPECT_EQ(std::vector<float>(dropped.begin(), dropped.end()), std::vector<float>({ 1.0f }));

	// An empty separator in the list is never found instead of matching forever in place.
	separators.push_back("");
	const Vector<float> with_empty = String(U"1,2").split_floats_mk(separators);
	EXPECT_EQ(std::vector<float>(with_empty.begin(), with_empty.end()), std::vector<float>({ 1.0f, 2.0f }));
	const Vector<float> none = String(U"1,2").split_floats_mk(Vector<String>());
	EXPECT_EQ(std::vector<float>(none.begin(), none.end()), std::vector<float>({ 1.0f }));
}

TEST(StringSplit, SplitInts) {
	const struct {
		const char32_t *text;
		bool keep_empty;
		std::vector<int> values;
		size_t reports;
	} cases[] = {
		{ U"1;x;-3", true, { 1, 0, -3 }, 0 },
		{ U"1;;2", false, { 1, 2 }, 0 },
		{ U"1;;2", true, { 1, 0, 2 }, 0 },
		{ U"+5;a-6b;7 8", true, { 5, -6, 7 }, 0 },
		// Read as 64 bits and kept modulo 2^32.
		{ U"4294967297;-2147483649", true, { 1, 2147483647 }, 0 },
		// The piece ends at the separator, so its digits are not run into the next piece's.
		{ U"9223372036854775807;1", true, { -1, 1 }, 0 },
		{ U"9223372036854775808", true, { -1 }, 1 },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		const Vector<int> values = String(c.text).split_ints(";", c.keep_empty);
		EXPECT_EQ(std::vector<int>(values.begin(), values.end()), c.values) << String(c.text).utf8().get_data();
		EXPECT_EQ(capture.count(), c.reports);
	}
}

TEST(StringSplit, GetSlice) {
	const struct {
		const char32_t *text;
		const char *separator;
		int index;
		const char32_t *slice;
	} cases[] = {
		{ U"a/b/c", "/", 0, U"a" },
		{ U"a/b/c", "/", 1, U"b" },
		{ U"a/b/c", "/", 2, U"c" },
		{ U"a/b/c", "/", 3, U"" },
		{ U"a//c", "/", 1, U"" },
		{ U"a//c", "/", 2, U"c" },
		{ U"/a", "/", 0, U"" },
		{ U"a::b", "::", 1, U"b" },
		{ U"abc", "/", 0, U"abc" },
		{ U"abc", "/", 5, U"abc" }, // Without the separator every index gives the whole text.
		{ U"a/b", "/", -1, U"" },
		{ U"a/b", "", 0, U"" },
		{ U"", "/", 0, U"" },
	};
	for (const auto &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(text.utf8().get_data()) + " [" + std::to_string(c.index) + "]");
		EXPECT_TRUE(text.get_slice(String(c.separator), c.index) == String(c.slice));
		EXPECT_TRUE(text.get_slice(c.separator, c.index) == String(c.slice));
	}
	EXPECT_TRUE(String("a/b").get_slice((const char *)nullptr, 0).is_empty());
}

TEST(StringSplit, GetSliceMatchesSplitWithEmptyPieces) {
	const String text = "x,,y,z,";
	const Vector<String> pieces = text.split(",");
	for (int i = 0; i < pieces.size(); i++) {
		EXPECT_TRUE(text.get_slice(",", i) == pieces[i]) << i;
	}
	EXPECT_EQ(text.get_slice_count(","), pieces.size());
}

TEST(StringSplit, GetSlicec) {
	const struct {
		const char32_t *text;
		char32_t separator;
		int index;
		const char32_t *slice;
	} cases[] = {
		{ U"abc", '/', 0, U"abc" },
		{ U"abc", '/', 1, U"" },
		{ U"a/b/c", '/', 1, U"b" },
		{ U"a/b/c", '/', 2, U"c" },
		{ U"a/b/c", '/', 3, U"" },
		{ U"a//c", '/', 1, U"" },
		{ U"a//c", '/', 2, U"c" },
		{ U"a/", '/', 1, U"" },
		{ U"a/b", '/', -1, U"" },
		{ U"", '/', 0, U"" },
		{ U"\u00e9\u2192\U0001F600", U'\u2192', 1, U"\U0001F600" },
	};
	for (const auto &c : cases) {
		const String text = c.text;
		EXPECT_TRUE(text.get_slicec(c.separator, c.index) == String(c.slice)) << text.utf8().get_data() << " [" << c.index << "]";
	}
}

TEST(StringSplit, GetSliceCount) {
	const struct {
		const char32_t *text;
		const char *separator;
		int count;
	} cases[] = {
		{ U"a,b,,c", ",", 4 },
		{ U"abc", ",", 1 },
		{ U",", ",", 2 },
		{ U"aaaa", "aa", 3 }, // Occurrences do not overlap.
		{ U"aaa", "aa", 2 },
		{ U"", ",", 0 },
		{ U"abc", "", 0 },
	};
	for (const auto &c : cases) {
		const String text = c.text;
		EXPECT_EQ(text.get_slice_count(String(c.separator)), c.count) << text.utf8().get_data();
		EXPECT_EQ(text.get_slice_count(c.separator), c.count) << text.utf8().get_data();
	}
}

TEST(StringSplit, Join) {
	const auto parts = [](std::initializer_list<const char32_t *> p_list) {
		Vector<String> v;
		for (const char32_t *p : p_list) {
			v.push_back(String(p));
		}
		return v;
	};
	const struct {
		const char32_t *separator;
		Vector<String> parts;
		const char32_t *joined;
	} cases[] = {
		{ U", ", parts({ U"x", U"y", U"z" }), U"x, y, z" },
		{ U", ", parts({}), U"" },
		{ U"", parts({ U"a", U"b" }), U"ab" },
		{ U"-", parts({ U"", U"", U"" }), U"--" },
		{ U"", parts({ U"", U"" }), U"" },
		{ U"\u2192", parts({ U"\u00e9", U"\U0001F600" }), U"\u00e9\u2192\U0001F600" },
	};
	for (const auto &c : cases) {
		const String joined = String(c.separator).join(c.parts);
		EXPECT_TRUE(joined == String(c.joined)) << joined.utf8().get_data();
		EXPECT_EQ(joined.get_data()[joined.length()], 0u);
	}
	// One part is returned as it is, sharing its buffer.
	const Vector<String> one = parts({ U"only" });
	EXPECT_EQ(String(", ").join(one).ptr(), one[0].ptr());
	// Joining the pieces of a split gives the text back.
	const String text = U"a,,b,c,";
	EXPECT_TRUE(String(",").join(text.split(",")) == text);
}

} // namespace test_ustring_split
