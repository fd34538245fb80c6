#include "core/string/string_builder.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace test_string_builder {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), (size_t)p_str.length());
}

TEST(StringBuilder, EmptyPiecesGiveTheEmptyString) {
	EXPECT_TRUE(StringBuilder().as_string().is_empty());
	StringBuilder sb;
	sb.append(String()).append("").append(String("")).append("");
	const String s = sb.as_string();
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(s.ptr(), nullptr); // Like every empty String, it owns no buffer.
}

TEST(StringBuilder, PiecesComeOutInAppendOrder) {
	const struct {
		std::vector<std::pair<bool, std::string>> pieces; // true: a String piece.
		std::u32string text;
	} cases[] = {
		{ { { true, "a" }, { false, "bc" }, { true, "d" } }, U"abcd" },
		{ { { false, "x" }, { false, "" }, { false, "y" }, { true, "" }, { true, "z" } }, U"xyz" },
		{ { { true, "one" } }, U"one" },
		{ { { false, "\xE9t\xE9" } }, U"\u00e9t\u00e9" }, // Each byte is one Latin-1 code point.
	};
	for (const auto &c : cases) {
		StringBuilder sb;
		for (const auto &piece : c.pieces) {
			if (piece.first) {
				sb.append(String(piece.second.c_str()));
			} else {
				sb.append(piece.second.c_str());
			}
		}
		const String s = sb.as_string();
		EXPECT_EQ(code_points(s), c.text);
		EXPECT_EQ(s.get_data()[s.length()], 0u);
	}
}

TEST(StringBuilder, StringPiecesKeepEveryCodePoint) {
	StringBuilder sb;
	sb.append(String(U"\U0001F600")).append(" ").append(String(U"\u65e5\u672c"));
	EXPECT_EQ(code_points(sb.as_string()), U"\U0001F600 \u65e5\u672c");
}

TEST(StringBuilder, GoesOnCollectingAfterAsString) {
	StringBuilder sb;
	sb.append("ab");
	const String first = sb.as_string();
	sb.append(String("cd"));
	EXPECT_EQ(code_points(first), U"ab");
	EXPECT_EQ(code_points(sb.as_string()), U"abcd");
	EXPECT_EQ(code_points(sb.as_string()), U"abcd");
}

TEST(StringBuilder, StringPiecesAreSharedNotCopiedAtAppend) {
	String piece = "shared";
	StringBuilder sb;
	sb.append(piece);
	// Changing the caller's String afterwards copies it on write; the builder keeps its value.
	piece[0] = 'S';
	EXPECT_EQ(code_points(sb.as_string()), U"shared");
}

TEST(StringBuilder, NullCStringIsRefused) {
	ReportCapture capture;
	StringBuilder sb;
	sb.append("a").append((const char *)nullptr).append("b");
	EXPECT_EQ(code_points(sb.as_string()), U"ab");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_cstring\" is null.");
}

// A text past the 32-bit length is refused at append time instead of wrapping the running
// length. The same 1 Mi code point piece is appended again and again, which shares one buffer,
// so the test needs no gigabytes; as_string is never asked for the refused size.
TEST(StringBuilder, RefusesTextsPastThe32BitLength) {
	const int64_t piece_length = int64_t(1) << 20;
	String big;
	ASSERT_EQ(big.resize(piece_length + 1), OK);
	char32_t *w = big.ptrw();
	for (int64_t i = 0; i < piece_length; i++) {
		w[i] = 'x';
	}
	w[piece_length] = 0;
	std::string big_c(piece_length, 'y');

	for (bool c_string : { false, true }) {
		SCOPED_TRACE(c_string ? "C-string pieces" : "String pieces");
		StringBuilder sb;
		// 2047 pieces come just under 2^31 - 1 code points.
		for (int i = 0; i < 2047; i++) {
			if (c_string) {
				sb.append(big_c.c_str());
			} else {
				sb.append(big);
			}
		}
		ReportCapture capture;
		if (c_string) {
			sb.append(big_c.c_str());
		} else {
			sb.append(big);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "The built text would be too long.");
		// What still fits is taken: 2^31 - 1 - 2047 * 2^20 code points remain.
		capture.clear();
		const int64_t room = INT32_MAX - 2047 * piece_length;
		sb.append(String(std::string((size_t)room, 'z').c_str()));
		EXPECT_EQ(capture.count(), 0u);
		sb.append("z");
		EXPECT_EQ(capture.count(), 1u);
	}
}

} // namespace test_string_builder
