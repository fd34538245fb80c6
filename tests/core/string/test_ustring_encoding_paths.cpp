// The UTF-8 and UTF-16 decoders and encoders take well-formed text by fast paths (whole runs of
// ASCII, a first pass that tests every byte or unit against those before it, decoding without
// checks). These tests hold them to a plain reading of the rules, one byte, unit or code point at
// a time, written out below, on a table of tricky inputs and on random texts built from
// well-formed and broken pieces and then mutated: same characters, same result code, same
// messages in the same order.

#include "core/string/ustring.h"
#include "tests/core/string/ustring_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace test_ustring_encoding_paths {

using ustring_test_support::diagnostics_of;

const std::string PLAIN = "Unicode parsing error: ";
const std::string CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";

std::string hex(uint32_t p_value) {
	char text[16];
	snprintf(text, sizeof(text), "%x", p_value);
	return text;
}

struct Decoded {
	std::u32string text;
	Error error = OK;
	std::vector<std::string> messages;

	bool operator==(const Decoded &p_other) const {
		return text == p_other.text && error == p_other.error && messages == p_other.messages;
	}
};

void PrintTo(const Decoded &p_decoded, std::ostream *r_out) {
	*r_out << "error " << (int)p_decoded.error << ", text";
	for (char32_t c : p_decoded.text) {
		*r_out << " " << hex(c);
	}
	for (const std::string &line : p_decoded.messages) {
		*r_out << "\n  " << line;
	}
}

struct Lead {
	int continuations; // -1 for a byte that leads nothing.
	uint32_t bits;     // The bits of the value the lead byte carries.
};

Lead lead_of(uint8_t p_byte) {
	if (p_byte <= 0x7f) {
		return { 0, 0x7f };
	} else if (p_byte >= 0xc0 && p_byte <= 0xdf) {
		return { 1, 0x1f };
	} else if (p_byte >= 0xe0 && p_byte <= 0xef) {
		return { 2, 0x0f };
	} else if (p_byte >= 0xf0 && p_byte <= 0xf7) {
		return { 3, 0x07 };
	} else if (p_byte >= 0xf8 && p_byte <= 0xfb) {
		return { 4, 0x03 };
	} else if (p_byte == 0xfc || p_byte == 0xfd) {
		return { 5, 0x01 };
	}
	return { -1, 0 };
}

// The decoding rules one byte at a time, with no shortcut: the reference for the fast paths.
Decoded reference_parse_utf8(const char *p_utf8, int64_t p_len, bool p_strip_cr) {
	Decoded out;
	const uint8_t *b = (const uint8_t *)p_utf8;
	if (p_len < 0 || p_len >= 3) {
		if (b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) {
			b += 3;
			if (p_len >= 0) {
				p_len -= 3;
			}
		}
	}
	if (p_len == 0) {
		return out;
	}
	bool soft = false;
	bool failed = false;
	int64_t characters = 0;
	int64_t walked = 0;
	int expected = 0;
	uint8_t lead = 0;
	for (int64_t i = 0; (p_len < 0 || i < p_len) && b[i] != 0; i++) {
		const uint8_t c = b[i];
		if (expected) {
			if ((expected == 2 && lead == 0xe0 && c < 0xa0) || (expected == 3 && lead == 0xf0 && c < 0x90) || (expected == 4 && lead == 0xf8 && c < 0x88) || (expected == 5 && lead == 0xfc && c < 0x84)) {
				out.messages.push_back(PLAIN + "Overlong encoding (" + hex(lead) + " " + hex(c) + " ...)");
				soft = true;
			}
			if (c >= 0x80 && c <= 0xbf) {
				expected--;
			} else {
				out.messages.push_back(CRITICAL + "Invalid UTF-8 continuation byte (" + hex(lead) + " ... " + hex(c) + " ...)");
				failed = true;
				expected = 0;
			}
			walked++;
			continue;
		}
		if (p_strip_cr && c == '\r') {
			continue;
		}
		const Lead lead_kind = lead_of(c);
		if (lead_kind.continuations < 0) {
			out.messages.push_back(CRITICAL + "Invalid UTF-8 leading byte (" + hex(c) + ")");
			failed = true;
		} else {
			expected = lead_kind.continuations;
		}
		if (c == 0xc0 || c == 0xc1) {
			out.messages.push_back(PLAIN + "Overlong encoding (" + hex(c) + " ...)");
			soft = true;
		}
		lead = c;
		characters++;
		walked++;
	}
	if (expected) {
		out.messages.push_back(CRITICAL + "Missing " + std::to_string(expected) + " UTF-8 continuation byte(s)");
		failed = true;
	}
	if (characters == 0) {
		out.error = OK;
		return out;
	}

	int to_come = 0;
	uint32_t value = 0;
	for (int64_t i = 0; walked > 0; i++) {
		const uint8_t c = b[i];
		if (to_come == 0) {
			if (p_strip_cr && c == '\r') {
				continue;
			}
			const Lead lead_kind = lead_of(c);
			if (lead_kind.continuations < 0) {
				out.text += U'\uFFFD';
			} else if (lead_kind.continuations == 0) {
				out.text += (char32_t)c;
			} else {
				value = c & lead_kind.bits;
				to_come = lead_kind.continuations;
			}
		} else if (c >= 0x80 && c <= 0xbf) {
			value = (value << 6) | (c & 0x3f);
			if (--to_come == 0) {
				if (value == 0) {
					out.messages.push_back(CRITICAL + "NUL character");
				} else if (value >= 0xd800 && value <= 0xdfff) {
					out.messages.push_back(CRITICAL + "Unpaired surrogate (" + hex(value) + ")");
				} else if (value > 0x10ffff) {
					out.messages.push_back(CRITICAL + "Invalid unicode codepoint (" + hex(value) + ")");
				}
				const bool bad = value == 0 || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff;
				failed = failed || bad;
				out.text += bad ? U'\uFFFD' : (char32_t)value;
			}
		} else {
			out.text += U'\uFFFD';
			to_come = 0;
		}
		walked--;
	}
	if (to_come) {
		out.text += U'\uFFFD';
	}
	out.error = failed ? ERR_INVALID_DATA : (soft ? ERR_PARSE_ERROR : OK);
	return out;
}

// What p_decode leaves in a String that held a text before, with the result and the messages.
template <typename F>
Decoded decoded_by(F p_decode) {
	Decoded out;
	String s = "previous text";
	out.messages = diagnostics_of([&] { out.error = p_decode(s); });
	out.text = std::u32string(s.get_data(), (size_t)s.length());
	if (s.length() > 0) {
		EXPECT_EQ(s.get_data()[s.length()], U'\0') << "the text ends in its terminator";
	}
	if (s.length() == 0) {
		EXPECT_EQ(s.ptr(), nullptr) << "an empty result owns no buffer";
	}
	return out;
}

Decoded parse_utf8(const char *p_utf8, int64_t p_len, bool p_strip_cr) {
	return decoded_by([&](String &r_str) { return r_str.parse_utf8(p_utf8, p_len, p_strip_cr); });
}

// Every way the decoder can be asked: the byte count, up to the terminator, and both with and
// without carriage returns stripped.
void expect_same_as_reference(const std::string &p_bytes, const std::string &p_label) {
	for (bool strip_cr : { false, true }) {
		for (bool terminated : { false, true }) {
			const int64_t len = terminated ? -1 : (int64_t)p_bytes.size();
			EXPECT_EQ(parse_utf8(p_bytes.c_str(), len, strip_cr), reference_parse_utf8(p_bytes.c_str(), len, strip_cr))
			        << p_label << (strip_cr ? ", carriage returns stripped" : "") << (terminated ? ", up to the terminator" : "");
		}
	}
}

// Pieces of text: well-formed characters at the edges of each length, and every kind of fault.
const std::vector<std::string> &well_formed_pieces() {
	static const std::vector<std::string> pieces = {
		"a",
		"plain words ",
		"\r\n",
		"\r",
		"\x7F",
		"\xC2\x80",
		"\xC3\xA9",
		"\xDF\xBF",
		"\xE0\xA0\x80",
		"\xE2\x82\xAC",
		"\xED\x9F\xBF",
		"\xEE\x80\x80",
		"\xEF\xBB\xBF",
		"\xEF\xBF\xBF",
		"\xF0\x90\x80\x80",
		"\xF0\x9F\x98\x80",
		"\xF3\xBF\xBF\xBF",
		"\xF4\x8F\xBF\xBF",
		"\xCE\xBB\xCF\x8C\xCE\xB3",
		"\xE6\x97\xA5\xE6\x9C\xAC",
	};
	return pieces;
}

const std::vector<std::string> &broken_pieces() {
	static const std::vector<std::string> pieces = {
		"\xC0\x80",
		"\xC1\xBF",
		"\xE0\x80\x80",
		"\xE0\x9F\xBF",
		"\xED\xA0\x80",
		"\xED\xBF\xBF",
		"\xF0\x80\x80\x80",
		"\xF0\x8F\xBF\xBF",
		"\xF4\x90\x80\x80",
		"\xF5\x80\x80\x80",
		"\xF7\xBF\xBF\xBF",
		"\xF8\x88\x80\x80\x80",
		"\xF8\x80\x80\x81\x81",
		"\xFB\xBF\xBF\xBF\xBF",
		"\xFC\x80\x80\x80\x81\x81",
		"\xFC\x84\x80\x80\x80\x80",
		"\xFD\xBF\xBF\xBF\xBF\xBF",
		"\xFE",
		"\xFF",
		"\x80",
		"\xBF",
		"\xC3",
		"\xE2\x82",
		"\xF0\x9F\x98",
		"\xC3\r",
		std::string("\xE2\x82") + "A",
		"\xC3\xC3\xA9",
		std::string("\0", 1),
		std::string("\xE2\0\x82", 3),
		"\xE0\x80\x80\xE0\x80",
	};
	return pieces;
}

TEST(StringEncodingPaths, TrickyInputsDecodeAsTheByteByByteRules) {
	// Each piece after runs of ASCII that put it at every place of an eight-byte word, next to
	// the edges of the 64-byte blocks the first pass tests long texts in, at the end of the text
	// or ahead of more ASCII. Texts under 64 bytes are walked in order instead.
	std::vector<std::string> pieces = well_formed_pieces();
	pieces.insert(pieces.end(), broken_pieces().begin(), broken_pieces().end());
	std::vector<size_t> offsets;
	for (size_t before = 0; before <= 132; before++) {
		if (before <= 9 || (before >= 54 && before <= 70) || before >= 118) {
			offsets.push_back(before);
		}
	}
	for (const std::string &piece : pieces) {
		for (size_t before : offsets) {
			for (size_t after : { (size_t)0, (size_t)3, (size_t)70 }) {
				const std::string text = std::string(before, 'x') + piece + std::string(after, 'y');
				expect_same_as_reference(text, "piece after " + std::to_string(before) + " and before " + std::to_string(after) + " ASCII bytes");
			}
		}
	}
	// A byte that ends a run of ASCII (a letter of two bytes, a stray continuation, a sequence cut
	// short, a carriage return, a zero byte) at every place of the 16-byte steps runs are taken in
	// and of the 32-byte steps long runs are taken in where the processor has them, ahead of ASCII
	// that ends anywhere in a step.
	for (const char *piece : { "\xC3\xA9", "\x80", "\xE2\x82", "\r", "" }) {
		for (size_t before = 0; before <= 47; before++) {
			for (size_t after : { (size_t)0, (size_t)5, (size_t)17, (size_t)33, (size_t)70 }) {
				const std::string text = std::string(before, 'x') + (*piece ? std::string(piece) : std::string("\0", 1)) + std::string(after, 'y');
				expect_same_as_reference(text, "run end after " + std::to_string(before) + " and before " + std::to_string(after) + " ASCII bytes");
			}
		}
	}
	// Carriage returns after a run that fills the decoded text to its end, once the opening run has
	// stopped at a return: stripped, they must leave the terminator alone.
	for (size_t run = 16; run <= 80; run++) {
		expect_same_as_reference("\r" + std::string(run, 'x') + "\r\r", "run of " + std::to_string(run) + " between carriage returns");
	}
	// The byte order mark, alone, cut short and ahead of faults.
	for (const char *text : { "\xEF\xBB\xBF", "\xEF\xBB", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF\x80", "\xEF\xBB\xBF\xC3\xA9 long enough to be taken in blocks" }) {
		expect_same_as_reference(text, "byte order mark");
	}
}

TEST(StringEncodingPaths, RandomTextsDecodeAsTheByteByByteRules) {
	std::mt19937 random(20240611);
	const std::vector<std::string> &good = well_formed_pieces();
	const std::vector<std::string> &bad = broken_pieces();
	int well_formed_texts = 0;
	for (int round = 0; round < 600; round++) {
		// A third of the texts are all well formed and go through the fast paths from end to end.
		const bool with_faults = round % 3 != 0;
		std::string text;
		const int piece_count = (int)(random() % 40);
		for (int i = 0; i < piece_count; i++) {
			if (with_faults && random() % 6 == 0) {
				text += bad[random() % bad.size()];
			} else {
				text += good[random() % good.size()];
			}
		}
		if (with_faults && !text.empty() && random() % 2 == 0) {
			// Mutations: a byte changed at random, or the text cut short.
			if (random() % 2 == 0) {
				text[random() % text.size()] = (char)(random() % 256);
			} else {
				text.resize(random() % text.size());
			}
		}
		if (random() % 5 == 0) {
			text = "\xEF\xBB\xBF" + text;
		}
		well_formed_texts += reference_parse_utf8(text.c_str(), (int64_t)text.size(), false).error == OK;
		expect_same_as_reference(text, "random text " + std::to_string(round));
	}
	// Both kinds were met, so both ways through the decoder were compared.
	EXPECT_GT(well_formed_texts, 150);
	EXPECT_LT(well_formed_texts, 450);
}

// The encoding rules one code point at a time: the reference for the encoder's fast path.
std::string reference_utf8(const std::u32string &p_text, std::vector<std::string> &r_messages) {
	std::string out;
	for (char32_t value : p_text) {
		const uint32_t c = value;
		const auto continuation = [&](int p_shift) { out += (char)(0x80 | ((c >> p_shift) & 0x3f)); };
		if (c <= 0x7f) {
			out += (char)c;
		} else if (c <= 0x7ff) {
			out += (char)(0xc0 | (c >> 6));
			continuation(0);
		} else if (c <= 0xffff) {
			out += (char)(0xe0 | (c >> 12));
			continuation(6);
			continuation(0);
		} else if (c <= 0x1fffff) {
			out += (char)(0xf0 | (c >> 18));
			continuation(12);
			continuation(6);
			continuation(0);
		} else if (c <= 0x3ffffff) {
			out += (char)(0xf8 | (c >> 24));
			for (int shift = 18; shift >= 0; shift -= 6) {
				continuation(shift);
			}
		} else if (c <= 0x7fffffff) {
			out += (char)(0xfc | (c >> 30));
			for (int shift = 24; shift >= 0; shift -= 6) {
				continuation(shift);
			}
		} else {
			out += "\xEF\xBF\xBD";
		}
	}
	// The counting pass reports first, then the writing pass.
	for (char32_t c : p_text) {
		if (c > 0x1fffff && c <= 0x7fffffff) {
			r_messages.push_back(PLAIN + "Invalid unicode codepoint (" + hex(c) + ")");
		} else if (c > 0x7fffffff) {
			r_messages.push_back(CRITICAL + "Invalid unicode codepoint (" + hex(c) + "), cannot represent as UTF-8");
		}
	}
	for (char32_t c : p_text) {
		if (c > 0x7fffffff) {
			r_messages.push_back(CRITICAL + "Non scalar value (" + hex(c) + ")");
		}
	}
	return out;
}

TEST(StringEncodingPaths, RandomTextsEncodeAsTheCodePointRules) {
	std::mt19937 random(7);
	// Values at the edges of every length, surrogates, and values no scalar has.
	const uint32_t edges[] = { 1, 0x7f, 0x80, 0x7ff, 0x800, 0xd800, 0xdfff, 0xfeff, 0xffff, 0x10000, 0x10ffff, 0x110000,
		0x1fffff, 0x200000, 0x3ffffff, 0x4000000, 0x7fffffff, 0x80000000, 0xffffffff };
	for (int round = 0; round < 400; round++) {
		// Half of the texts stay within four bytes a value, which the fast path takes.
		const bool beyond_four_bytes = round % 2 == 1;
		std::u32string text;
		const int length = (int)(random() % 48) + 1;
		for (int i = 0; i < length; i++) {
			uint32_t c;
			switch (random() % 4) {
				case 0:
					c = 'a' + random() % 26;
					break;
				case 1:
					c = edges[random() % (beyond_four_bytes ? 19 : 13)];
					break;
				default:
					c = 1 + random() % (beyond_four_bytes ? 0xfffffffe : 0x1fffff);
			}
			text += (char32_t)c;
		}
		String s;
		s.resize((int64_t)text.size() + 1);
		memcpy(s.ptrw(), text.data(), text.size() * sizeof(char32_t)); // Raw storage: any value.
		s.ptrw()[text.size()] = 0;

		std::vector<std::string> expected_messages;
		const std::string expected = reference_utf8(text, expected_messages);
		CharString encoded;
		const std::vector<std::string> messages = diagnostics_of([&] { encoded = s.utf8(); });
		EXPECT_EQ(std::string(encoded.get_data(), (size_t)encoded.length()), expected) << "round " << round;
		EXPECT_EQ(encoded.get_data()[encoded.length()], 0) << "round " << round;
		EXPECT_EQ(messages, expected_messages) << "round " << round;
	}
}

// The UTF-16 decoding rules one unit at a time: the reference for the decoder's fast path.
Decoded reference_parse_utf16(const char16_t *p_units, int64_t p_len, bool p_little_endian_default) {
	Decoded out;
	if (p_len == 0) {
		return out;
	}
	bool swap = !p_little_endian_default;
	if (p_units[0] == 0xfeff || p_units[0] == 0xfffe) {
		swap = p_units[0] == 0xfffe;
		p_units++;
		if (p_len > 0) {
			p_len--;
		}
	}
	std::vector<char16_t> units;
	for (int64_t i = 0; (p_len < 0 || i < p_len) && p_units[i] != 0; i++) {
		units.push_back(swap ? __builtin_bswap16(p_units[i]) : p_units[i]);
	}
	const auto is_lead = [](char16_t p_unit) { return p_unit >= 0xd800 && p_unit <= 0xdbff; };
	const auto is_trail = [](char16_t p_unit) { return p_unit >= 0xdc00 && p_unit <= 0xdfff; };
	char16_t prev = 0;
	bool pending = false;
	for (char16_t c : units) {
		if (is_trail(c) && !pending) {
			out.messages.push_back(PLAIN + "Unpaired trail surrogate (" + hex(prev) + " [lead?] " + hex(c) + ")");
		} else if (is_lead(c) && pending) {
			out.messages.push_back(PLAIN + "Unpaired lead surrogate (" + hex(prev) + " [trail?] " + hex(c) + ")");
		}
		pending = is_lead(c);
		prev = c;
	}
	if (pending) {
		out.messages.push_back(PLAIN + "Unpaired lead surrogate (" + hex(prev) + " [eol])");
	}
	for (size_t i = 0; i < units.size(); i++) {
		if (is_lead(units[i]) && i + 1 < units.size() && is_trail(units[i + 1])) {
			out.text += (char32_t)((units[i] - 0xd800) * 0x400 + (units[i + 1] - 0xdc00) + 0x10000);
			i++;
		} else {
			out.text += (char32_t)units[i];
		}
	}
	out.error = out.messages.empty() ? OK : ERR_PARSE_ERROR;
	return out;
}

Decoded parse_utf16(const char16_t *p_units, int64_t p_len, bool p_little_endian_default) {
	return decoded_by([&](String &r_str) { return r_str.parse_utf16(p_units, p_len, p_little_endian_default); });
}

TEST(StringEncodingPaths, RandomUtf16DecodesAsTheUnitByUnitRules) {
	std::mt19937 random(1234);
	// Units of every kind; pairs are added whole, lone surrogates only in some texts.
	const char16_t plain_units[] = { 'a', ' ', 0x00e9, 0x4e2d, 0xd7ff, 0xe000, 0xfeff, 0xfffe, 0xffff };
	const char16_t lone_units[] = { 0xd800, 0xdbff, 0xd83d, 0xdc00, 0xdfff, 0xde00, 0 };
	int paired_texts = 0;
	for (int round = 0; round < 600; round++) {
		const bool with_lone_surrogates = round % 3 != 0;
		std::u16string text;
		const int length = (int)(random() % 40);
		for (int i = 0; i < length; i++) {
			switch (random() % 4) {
				case 0:
					text += (char16_t)(0xd800 + random() % 0x400);
					text += (char16_t)(0xdc00 + random() % 0x400);
					break;
				case 1:
					if (with_lone_surrogates) {
						text += lone_units[random() % (sizeof(lone_units) / sizeof(lone_units[0]))];
						break;
					}
					[[fallthrough]];
				default:
					text += plain_units[random() % (sizeof(plain_units) / sizeof(plain_units[0]))];
			}
		}
		// Some texts are in the other byte order, with or without a mark that says so.
		const bool swapped = random() % 3 == 0;
		if (swapped) {
			for (char16_t &unit : text) {
				unit = __builtin_bswap16(unit);
			}
		}
		if (random() % 4 == 0) {
			text = (swapped ? u"\uFFFE" : u"\uFEFF") + text;
		}
		paired_texts += reference_parse_utf16(text.c_str(), (int64_t)text.size(), !swapped).messages.empty();
		for (bool little_endian_default : { true, false }) {
			for (bool terminated : { false, true }) {
				const int64_t len = terminated ? -1 : (int64_t)text.size();
				EXPECT_EQ(parse_utf16(text.c_str(), len, little_endian_default), reference_parse_utf16(text.c_str(), len, little_endian_default))
				        << "round " << round << (little_endian_default ? ", little-endian" : ", big-endian") << (terminated ? ", up to the terminator" : "");
			}
		}
	}
	EXPECT_GT(paired_texts, 150);
	EXPECT_LT(paired_texts, 450);
}

TEST(StringEncodingPaths, RandomTextsEncodeToUtf16AsTheCodePointRules) {
	std::mt19937 random(99);
	const uint32_t edges[] = { 1, 'a', 0xe9, 0xd7ff, 0xe000, 0xffff, 0x10000, 0x1f600, 0x10ffff, 0xd800, 0xdbff, 0xdc00, 0xdfff, 0x110000, 0xffffffff };
	for (int round = 0; round < 400; round++) {
		// Half of the texts hold scalar values only, which the fast path takes.
		const bool with_non_scalars = round % 2 == 1;
		std::u32string text;
		const int length = (int)(random() % 48) + 1;
		for (int i = 0; i < length; i++) {
			text += (char32_t)edges[random() % (with_non_scalars ? 15 : 9)];
		}
		String s;
		s.resize((int64_t)text.size() + 1);
		memcpy(s.ptrw(), text.data(), text.size() * sizeof(char32_t)); // Raw storage: any value.
		s.ptrw()[text.size()] = 0;

		std::u16string expected;
		std::vector<std::string> expected_messages;
		for (char32_t c : text) {
			if (c <= 0xffff) {
				expected += (char16_t)c;
				if (c >= 0xd800 && c <= 0xdfff) {
					expected_messages.push_back(PLAIN + "Unpaired surrogate (" + hex(c) + ")");
				}
			} else if (c <= 0x10ffff) {
				expected += (char16_t)(0xd800 + ((c - 0x10000) >> 10));
				expected += (char16_t)(0xdc00 + ((c - 0x10000) & 0x3ff));
			} else {
				expected += u'\uFFFD';
				expected_messages.push_back(CRITICAL + "Invalid unicode codepoint (" + hex(c) + "), cannot represent as UTF-16");
			}
		}
		Char16String encoded;
		const std::vector<std::string> messages = diagnostics_of([&] { encoded = s.utf16(); });
		EXPECT_EQ(std::u16string(encoded.get_data(), (size_t)encoded.length()), expected) << "round " << round;
		EXPECT_EQ(encoded.get_data()[encoded.length()], 0) << "round " << round;
		EXPECT_EQ(messages, expected_messages) << "round " << round;
	}
}

} // namespace test_ustring_encoding_paths
