#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_ustring_search {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), (size_t)p_str.length());
}

String repeated(char32_t p_char, int p_count) {
	String s;
	s.resize(p_count + 1);
	char32_t *w = s.ptrw();
	for (int i = 0; i < p_count; i++) {
		w[i] = p_char;
	}
	w[p_count] = 0;
	return s;
}

struct FindCase {
	const char *what;
	const char32_t *text;
	const char32_t *key;
	int from;
	int expected;
};

TEST(StringSearch, FindForward) {
	const FindCase cases[] = {
		{ "middle", U"hello", U"lo", 0, 3 },
		{ "past the last fit", U"hello", U"lo", 4, -1 },
		{ "from exactly the last fit", U"hello", U"lo", 3, 3 },
		{ "negative from", U"hello", U"lo", -1, -1 },
		{ "empty key", U"hello", U"", 0, -1 },
		{ "empty text", U"", U"a", 0, -1 },
		{ "key longer than text", U"hi", U"hip", 0, -1 },
		{ "whole text", U"hello", U"hello", 0, 0 },
		{ "one character", U"hello", U"l", 0, 2 },
		{ "one character from", U"hello", U"l", 3, 3 },
		{ "partial prefix first", U"aaab", U"aab", 0, 1 },
		{ "non-ASCII", U"gr\u00FC\u00DFe \U0001F600!", U"\U0001F600!", 0, 6 },
		{ "case matters", U"Hello", U"h", 0, -1 },
	};
	for (const FindCase &c : cases) {
		EXPECT_EQ(String(c.text).find(String(c.key), c.from), c.expected) << c.what;
	}
}

TEST(StringSearch, FindWithCStrings) {
	const String s = "hello";
	EXPECT_EQ(s.find("lo"), 3);
	EXPECT_EQ(s.find("l", 3), 3);
	EXPECT_EQ(s.find(""), -1);
	EXPECT_EQ(s.find((const char *)nullptr), -1);
	// Bytes above 7F are widened with their sign and so never equal a Latin-1 code point.
	const String latin1 = "caf\xE9";
	EXPECT_EQ(latin1.find("\xE9"), -1);
	EXPECT_EQ(latin1.find("f\xE9"), -1);
	EXPECT_EQ(latin1.rfind("\xE9"), -1);
	EXPECT_FALSE(latin1.ends_with("\xE9"));
	EXPECT_EQ(latin1.find(String("\xE9")), 3);
	EXPECT_EQ(s.rfind("l"), 3);
	EXPECT_EQ(s.rfind("l", 2), 2);
	EXPECT_EQ(s.rfind((const char *)nullptr), -1);
	EXPECT_EQ(s.findn("LO"), 3);
	EXPECT_EQ(s.findn((const char *)nullptr), -1);
}

TEST(StringSearch, FindChar) {
	const String s = "abc";
	EXPECT_EQ(s.find_char(0), 3); // The terminator is searched too.
	EXPECT_EQ(s.find_char('c', 2), 2);
	EXPECT_EQ(s.find_char('a', 1), -1);
	EXPECT_EQ(s.find_char('a', -1), -1);
	EXPECT_EQ(s.find_char(0, 4), -1);
	EXPECT_EQ(String().find_char(0), -1);
	EXPECT_EQ(String("abca").rfind_char('a', -1), 3);
	EXPECT_EQ(String("abca").rfind_char('a', 2), 0);
	EXPECT_EQ(String("abca").rfind_char('a', 100), 3);
	EXPECT_EQ(String("abca").rfind_char(0, -1), 4);
	EXPECT_EQ(String("abca").rfind_char('c', -3), 2); // Counted from the element count, 5.
	EXPECT_EQ(String("abca").rfind_char('c', -4), -1);
	EXPECT_EQ(String("abca").rfind_char('c', -100), 2); // Still negative: starts at the terminator.
	EXPECT_EQ(String().rfind_char(0), -1);
}

TEST(StringSearch, FindBackward) {
	const FindCase cases[] = {
		{ "last", U"hello", U"l", -1, 3 },
		{ "from", U"hello", U"l", 2, 2 },
		{ "from beyond the limit", U"hello", U"l", 100, 3 },
		{ "multi-character", U"abcabc", U"bc", -1, 4 },
		{ "multi-character from", U"abcabc", U"bc", 3, 1 },
		{ "from past the limit of a long key", U"abcabc", U"abc", 5, 3 },
		{ "key longer than text", U"ab", U"abc", -1, -1 },
		{ "empty key", U"ab", U"", -1, -1 },
		{ "empty text", U"", U"a", -1, -1 },
		{ "at the start only", U"abcd", U"ab", -1, 0 },
	};
	for (const FindCase &c : cases) {
		EXPECT_EQ(String(c.text).rfind(String(c.key), c.from), c.expected) << c.what;
	}
}

TEST(StringSearch, CaseInsensitiveSearchLowersBothSides) {
	EXPECT_EQ(String("hello").findn(String("LO")), 3);
	EXPECT_EQ(String("hah").rfindn(String("H")), 2);
	EXPECT_EQ(String("hah").rfindn(String("H"), 1), 0);
	EXPECT_EQ(String(U"STRA\u1E9ESE").findn(String(U"\u00DF")), 4); // U+1E9E lowers to U+00DF.
	EXPECT_EQ(String(U"\u00C9COLE").findn(String(U"\u00E9c")), 0);
	EXPECT_EQ(String("abc").findn(String("ABCD")), -1);
	// Folding lowers: U+0130 lowers to "i", but "i" raises to "I", not to U+0130.
	EXPECT_EQ(String(U"x\u0130").findn(String("i")), 1);
	EXPECT_EQ(String(U"x\u0130").countn(String("i")), 1);
	EXPECT_TRUE(String("i").is_subsequence_ofn(String(U"\u0130")));
	EXPECT_EQ(String("abc").findn(String("B"), -1), -1);
}

TEST(StringSearch, FindAnyOfSeveralKeys) {
	int key = -7;
	EXPECT_EQ(String("hello").findmk({ "x", "ll" }, 0, &key), 2);
	EXPECT_EQ(key, 1);
	// The earliest position wins over the earlier key.
	EXPECT_EQ(String("hello").findmk({ "lo", "el" }, 0, &key), 1);
	EXPECT_EQ(key, 1);
	// A key that would run past the end does not match.
	EXPECT_EQ(String("hello").findmk({ "lox" }, 0, &key), -1);
	EXPECT_EQ(key, 0);
	// No match leaves the index of the last key tried.
	EXPECT_EQ(String("hello").findmk({ "x", "y" }, 0, &key), -1);
	EXPECT_EQ(key, 1);
	// An empty key matches at once.
	EXPECT_EQ(String("hello").findmk({ "x", "" }, 2, &key), 2);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(String("hello").findmk({ "o" }, 1), 4);
	key = -7;
	EXPECT_EQ(String("hello").findmk({}, 0, &key), -1);
	EXPECT_EQ(String("hello").findmk({ "h" }, -1, &key), -1);
	EXPECT_EQ(String().findmk({ "h" }, 0, &key), -1);
	EXPECT_EQ(key, -7);
}

TEST(StringSearch, PrefixesAndSuffixes) {
	const String hello = "hello";
	for (const String &s : { String(), String("a"), hello }) {
		EXPECT_TRUE(s.begins_with(String()));
		EXPECT_TRUE(s.ends_with(String()));
		EXPECT_TRUE(s.begins_with(""));
		EXPECT_TRUE(s.ends_with(""));
		EXPECT_FALSE(s.begins_with((const char *)nullptr));
		EXPECT_FALSE(s.ends_with((const char *)nullptr));
	}
	EXPECT_TRUE(hello.ends_with(String("lo")));
	EXPECT_TRUE(hello.ends_with("lo"));
	EXPECT_TRUE(hello.begins_with(String("he")));
	EXPECT_TRUE(hello.begins_with("hello"));
	EXPECT_FALSE(hello.begins_with("hello!"));
	EXPECT_FALSE(hello.begins_with(String("hello!")));
	EXPECT_FALSE(hello.ends_with("xhello"));
	EXPECT_FALSE(hello.begins_with("hex"));
	EXPECT_FALSE(hello.ends_with(String("Lo")));
	EXPECT_FALSE(String().begins_with("a"));
	EXPECT_TRUE(String(U"\u00E9t\u00E9").begins_with(String(U"\u00E9")));
}

TEST(StringSearch, Substrings) {
	struct Case {
		int from;
		int count;
		const char *expected;
	};
	const String hello = "hello";
	const Case cases[] = {
		{ 1, 3, "ell" },
		{ 3, 100, "lo" },
		{ 5, 1, "" },
		{ -1, 2, "" },
		{ 2, 0, "" },
		{ 2, -2, "" },
		{ 2, -1, "llo" },
		{ 4, 2147483647, "o" }, // from + count does not overflow.
		{ 2147483647, 2147483647, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(hello.substr(c.from, c.count), c.expected) << c.from << ", " << c.count;
	}
	EXPECT_EQ(hello.substr(0, -1).ptr(), hello.ptr()); // The whole text shares the buffer.
	EXPECT_EQ(hello.substr(0, 5).ptr(), hello.ptr());
	EXPECT_EQ(hello.substr(5, 1).ptr(), nullptr);

	EXPECT_EQ(hello.left(-2), "hel");
	EXPECT_EQ(hello.left(0), "");
	EXPECT_EQ(hello.left(-5), "");
	EXPECT_EQ(hello.left(2), "he");
	EXPECT_EQ(hello.left(99).ptr(), hello.ptr());
}

TEST(StringSearch, InsertAndErase) {
	EXPECT_EQ(String("hi").insert(99, "!"), "hi!");
	EXPECT_EQ(String("hi").insert(-1, "!"), "hi");
	EXPECT_EQ(String("hi").insert(0, "!"), "!hi");
	EXPECT_EQ(String("hi").insert(1, "--"), "h--i");
	EXPECT_EQ(String().insert(0, "x"), "x");
	EXPECT_EQ(String("hi").insert(1, String()), "hi");

	EXPECT_EQ(String("hello").erase(1, 2), "hlo");
	EXPECT_EQ(String("hello").erase(3, 100), "hel");
	EXPECT_EQ(String("hello").erase(4), "hell");
	EXPECT_EQ(String("hello").erase(9, 2), "hello");
	EXPECT_EQ(String("hello").erase(0, 0), "hello");
	EXPECT_EQ(String("hello").erase(2, 2147483647), "he"); // The end does not overflow.
}

TEST(StringSearch, EraseReportsNegativeArguments) {
	ReportCapture capture;
	EXPECT_EQ(String("hello").erase(-1, 2), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "erase");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
	capture.clear();
	EXPECT_EQ(String("hello").erase(1, -3), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_chars < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Invalid character count for `String.erase()`: -3. Character count must be positive or zero.");
}

TEST(StringSearch, StripEdges) {
	const String padded = String("\ta b\n");
	EXPECT_EQ(padded.strip_edges(), "a b");
	EXPECT_EQ(padded.strip_edges(true, false), "a b\n");
	EXPECT_EQ(padded.strip_edges(false, true), "\ta b");
	EXPECT_EQ(padded.strip_edges(false, false).ptr(), padded.ptr());
	EXPECT_EQ(String("   ").strip_edges(), "");
	EXPECT_EQ(String("   ").strip_edges(false, true), "");
	EXPECT_EQ(String("   ").strip_edges(true, false), "");
	const String clean = "abc";
	EXPECT_EQ(clean.strip_edges().ptr(), clean.ptr());
	// Only code points up to the space count as whitespace.
	EXPECT_EQ(code_points(String(U"\u00A0x\u3000").strip_edges()), U"\u00A0x\u3000");
	EXPECT_EQ(String("\x01\x1f x \x7f").strip_edges(), "x \x7f");
}

TEST(StringSearch, Counting) {
	struct Case {
		const char *text;
		const char *what;
		int from;
		int to;
		bool fold;
		int expected;
	};
	const Case cases[] = {
		{ "aaaa", "aa", 0, 0, false, 2 },
		{ "aaaa", "aa", 1, 4, false, 1 },
		{ "aaaa", "aa", 1, 0, false, 1 },
		{ "banana", "A", 0, 0, true, 3 },
		{ "banana", "A", 0, 0, false, 0 },
		{ "banana", "an", 0, 4, false, 1 }, // An occurrence must end within the range.
		{ "banana", "an", 0, 100, false, 2 },
		{ "banana", "a", 2, 2, false, 0 },
		{ "banana", "a", 4, 2, false, 0 },
		{ "banana", "a", -1, 0, false, 0 },
		{ "banana", "a", 0, -1, false, 0 },
		{ "banana", "", 0, 0, false, 0 },
		{ "an", "ana", 0, 0, false, 0 },
		{ "banana", "a", 99, 0, false, 0 },
	};
	for (const Case &c : cases) {
		const String text = c.text;
		const int got = c.fold ? text.countn(c.what, c.from, c.to) : text.count(c.what, c.from, c.to);
		EXPECT_EQ(got, c.expected) << c.text << " / " << c.what << " [" << c.from << ", " << c.to << ")" << (c.fold ? " folded" : "");
	}
}

TEST(StringSearch, Subsequences) {
	EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));
	EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));
	EXPECT_TRUE(String().is_subsequence_of(""));
	EXPECT_FALSE(String("abcdef").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("aa").is_subsequence_of("aba"));
	EXPECT_FALSE(String("aa").is_subsequence_of("ab"));
	EXPECT_TRUE(String(U"\u00C9T\u00C9").is_subsequence_ofn(String(U"\u00E9t\u00E9!")));
}

TEST(StringSearch, Quoted) {
	EXPECT_TRUE(String("\"").is_quoted());
	EXPECT_TRUE(String("'").is_quoted());
	EXPECT_TRUE(String("\"a\"").is_quoted());
	EXPECT_TRUE(String("'a'").is_quoted());
	EXPECT_FALSE(String("\"a'").is_quoted());
	EXPECT_FALSE(String("a").is_quoted());
	EXPECT_FALSE(String().is_quoted());
}

TEST(StringSearch, WildcardMatch) {
	struct Case {
		const char32_t *text;
		const char32_t *pattern;
		bool match;
		bool matchn;
	};
	const Case cases[] = {
		{ U"a.txt", U"*.txt", true, true },
		{ U"a.txt", U"a?txt", false, false }, // "?" refuses ".".
		{ U"a.txt", U"a.txt", true, true },
		{ U"abc", U"a*c", true, true },
		{ U"abc", U"ab", false, false },
		{ U"ab", U"abc", false, false },
		{ U"README.md", U"readme.*", false, true },
		{ U"abc", U"*", true, true },
		{ U"abc", U"***", true, true },
		{ U"abc", U"abc*", true, true },
		{ U"abc", U"*abc", true, true },
		{ U"abc", U"a*b*c*", true, true },
		{ U"abc", U"???", true, true },
		{ U"abc", U"????", false, false },
		{ U"abc", U"?*?", true, true },
		{ U"abcbd", U"*b?", true, true }, // The first "b" fails; backtracking finds the second.
		{ U"aXbXc", U"a*X*c", true, true },
		{ U"mississippi", U"m*iss*ppi", true, true },
		{ U"mississippi", U"m*iss*ppx", false, false },
		{ U"x.y.z", U"*.z", true, true },
		{ U"x.y", U"x*y*", true, true },
		{ U"\u00E9cole", U"\u00C9COLE", false, true },
		{ U"\u00E9cole", U"?cole", true, true },
		{ U"\u0131", U"I", false, true }, // matchn raises both sides: U+0131 raises to "I".
		{ U"\u0130", U"i", false, false },
		{ U"", U"*", false, false },   // An empty text matches nothing.
		{ U"abc", U"", false, false }, // An empty pattern matches nothing.
		{ U"", U"", false, false },
	};
	for (const Case &c : cases) {
		const String text = c.text;
		const String pattern = c.pattern;
		EXPECT_EQ(text.match(pattern), c.match) << text.utf8().get_data() << " ~ " << pattern.utf8().get_data();
		EXPECT_EQ(text.matchn(pattern), c.matchn) << text.utf8().get_data() << " ~n " << pattern.utf8().get_data();
	}
}

// The matching rules written as plainly as possible, recursing per token, to check the matcher
// against on small inputs.
bool reference_match(const char *p_text, const char *p_pattern) {
	switch (*p_pattern) {
		case '\0':
			return *p_text == '\0';
		case '*':
			for (const char *t = p_text;; t++) {
				if (reference_match(t, p_pattern + 1)) {
					return true;
				}
				if (*t == '\0') {
					return false;
				}
			}
		case '?':
			return *p_text != '\0' && *p_text != '.' && reference_match(p_text + 1, p_pattern + 1);
		default:
			return *p_text == *p_pattern && reference_match(p_text + 1, p_pattern + 1);
	}
}

TEST(StringSearch, WildcardMatchAgreesWithTheRecursiveRules) {
	// Every text of up to 4 characters over "ab." against every pattern of up to 4 tokens over
	// "ab.*?".
	const std::string text_alphabet = "ab.";
	const std::string pattern_alphabet = "ab.*?";
	std::vector<std::string> texts = { "" };
	std::vector<std::string> patterns = { "" };
	for (size_t i = 0; i < texts.size() && texts[i].size() < 4; i++) {
		for (char c : text_alphabet) {
			texts.push_back(texts[i] + c);
		}
	}
	for (size_t i = 0; i < patterns.size() && patterns[i].size() < 4; i++) {
		for (char c : pattern_alphabet) {
			patterns.push_back(patterns[i] + c);
		}
	}
	int mismatches = 0;
	for (const std::string &t : texts) {
		for (const std::string &p : patterns) {
			const bool expected = !t.empty() && !p.empty() && reference_match(t.c_str(), p.c_str());
			if (String(t.c_str()).match(String(p.c_str())) != expected) {
				ADD_FAILURE() << "\"" << t << "\" ~ \"" << p << "\" should be " << expected;
				if (++mismatches > 10) {
					return;
				}
			}
		}
	}
}

TEST(StringSearch, WildcardMatchHasNoBlowUp) {
	// A pattern of many stars that cannot match would take exponential time with naive
	// backtracking; each attempt here must take at most the product of the lengths.
	const String text = repeated('a', 10000);
	const auto start = std::chrono::steady_clock::now();
	EXPECT_FALSE(text.match("*a*a*a*a*a*a*a*b"));
	EXPECT_FALSE(text.matchn("*A*A*A*A*A*A*A*B"));
	EXPECT_TRUE(text.match("*a*a*a*a*a*a*a*a"));
	EXPECT_TRUE((text + "b").match("*a*a*a*a*a*a*a*b"));
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_LT(seconds, 2.0);
}

TEST(StringSearch, WildcardMatchOnLongTextsKeepsTheStackFlat) {
	// A matcher that recursed once per character would need millions of frames here.
	const int n = 4000000;
	const String text = repeated('x', n);
	EXPECT_TRUE(text.match(text));
	EXPECT_TRUE(text.match(repeated('?', n)));
	EXPECT_FALSE(text.match(repeated('?', n - 1)));
	EXPECT_TRUE(text.match("x*x"));
	EXPECT_FALSE(text.match("*y"));
	EXPECT_FALSE(text.match(repeated('x', n - 1) + "y"));
}

TEST(StringSearch, Bigrams) {
	const Vector<String> b = String(U"ab\u00E9d").bigrams();
	ASSERT_EQ(b.size(), 3);
	EXPECT_EQ(b[0], "ab");
	EXPECT_EQ(code_points(b[1]), U"b\u00E9");
	EXPECT_EQ(code_points(b[2]), U"\u00E9d");
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());
}

TEST(StringSearch, Similarity) {
	struct Case {
		const char *a;
		const char *b;
		float expected;
	};
	const Case cases[] = {
		{ "night", "nacht", 0.25f },
		{ "aa", "aa", 1.0f },
		{ "a", "ab", 0.0f },
		{ "aaa", "aa", 4.0f / 3.0f }, // Repeated bigrams can exceed 1.
		{ "", "", 1.0f },             // Equal texts, even empty ones.
		{ "", "ab", 0.0f },
		{ "a", "a", 1.0f },
		{ "abcd", "wxyz", 0.0f },
		{ "abc", "ABC", 0.0f },
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(String(c.a).similarity(c.b), c.expected) << c.a << " ~ " << c.b;
	}
}

TEST(StringSearch, AsciiSymbolCharacters) {
	for (char32_t c = 0; c < 0x80; c++) {
		const bool expected = c == '\t' || (c >= 0x20 && c < 0x7f && !is_ascii_identifier_char(c));
		EXPECT_EQ(is_ascii_symbol_char(c), expected) << (uint32_t)c;
	}
	EXPECT_FALSE(is_ascii_symbol_char(0x7f));
	EXPECT_FALSE(is_ascii_symbol_char(0x00A1));
	EXPECT_FALSE(is_ascii_symbol_char(0x3002));
}

TEST(StringSearch, SelectWord) {
	struct Case {
		const char *text;
		int column;
		bool found;
		int beg;
		int end;
	};
	const Case cases[] = {
		{ "foo.bar(x)", 1, true, 0, 3 },
		{ "foo.bar(x)", 0, true, 0, 3 },
		{ "foo.bar(x)", 3, true, 3, 4 },
		{ "foo.bar(x)", 4, true, 4, 7 },
		{ "a ++ b", 2, true, 2, 4 },
		{ "a ++ b", 1, false, -1, -1 },
		{ "abc", 3, true, 0, 3 },
		{ "abc", 99, true, 0, 3 },
		{ "abc", -5, true, 0, 3 },
		{ "snake_case x", 7, true, 0, 10 },
		{ "", 0, true, 0, 0 },
	};
	for (const Case &c : cases) {
		int beg = -1;
		int end = -1;
		EXPECT_EQ(select_word(c.text, c.column, beg, end), c.found) << c.text << " @" << c.column;
		EXPECT_EQ(beg, c.beg) << c.text << " @" << c.column;
		EXPECT_EQ(end, c.end) << c.text << " @" << c.column;
	}
}

} // namespace test_ustring_search
