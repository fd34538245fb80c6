// UTF-8 decoding and encoding of 1 MB of mixed text (ASCII words with accented Latin, Greek,
// CJK and emoji), Orvid's String against ICU's UTF-8 macros and converter and the standard
// library's mbrtoc32/c32rtomb. Decoding is also measured on 1 MB of ASCII, and both texts are
// validated by simdjson, which writes nothing: the floor any decoder that writes four bytes a
// character stays well above. Compare the bytes_per_second columns of one run.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstring>
#include <cuchar>
#include <string>

#ifdef ORVID_BENCH_ICU
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#endif
#ifdef ORVID_BENCH_SIMDJSON
#include <simdjson.h>
#endif

static const std::string &bench_string_mixed_utf8() {
	static const std::string text = [] {
		const char *pieces[] = { "the ", "quick ", "brown ", "fox ", "caf\xC3\xA9 ", "na\xC3\xAFve ", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 ",
			"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ", "\xF0\x9F\x98\x80 ", "jumps ", "over ", "\xC3\xBC\x62\x65r ", "lazy ", "dog.\n" };
		std::string out;
		uint32_t state = 7;
		while (out.size() < (1 << 20)) {
			state = state * 1103515245u + 12345u;
			out += pieces[(state >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
		}
		return out;
	}();
	return text;
}

// The same text with its ASCII words only.
static const std::string &bench_string_ascii_utf8() {
	static const std::string text = [] {
		std::string out;
		for (unsigned char c : bench_string_mixed_utf8()) {
			if (c < 0x80) {
				out += (char)c;
			}
		}
		while (out.size() < (1 << 20)) {
			out += out.substr(0, (1 << 20) - out.size());
		}
		return out;
	}();
	return text;
}

static void bench_string_set_bytes(benchmark::State &state) {
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bench_string_mixed_utf8().size());
}

static void BM_Utf8Decode_Orvid(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	for (auto _ : state) {
		String s;
		s.parse_utf8(text.data(), (int64_t)text.size());
		benchmark::DoNotOptimize(s.ptr());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Decode_Orvid);

static void BM_Utf8DecodeAscii_Orvid(benchmark::State &state) {
	const std::string &text = bench_string_ascii_utf8();
	for (auto _ : state) {
		String s;
		s.parse_utf8(text.data(), (int64_t)text.size());
		benchmark::DoNotOptimize(s.ptr());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8DecodeAscii_Orvid);

#ifdef ORVID_BENCH_SIMDJSON
static void BM_Utf8Decode_SimdjsonValidate(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	for (auto _ : state) {
		benchmark::DoNotOptimize(simdjson::validate_utf8(text.data(), text.size()));
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Decode_SimdjsonValidate);

static void BM_Utf8DecodeAscii_SimdjsonValidate(benchmark::State &state) {
	const std::string &text = bench_string_ascii_utf8();
	for (auto _ : state) {
		benchmark::DoNotOptimize(simdjson::validate_utf8(text.data(), text.size()));
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8DecodeAscii_SimdjsonValidate);
#endif

static void BM_Utf8Decode_StdMbrtoc32(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	setlocale(LC_ALL, "C.UTF-8");
	for (auto _ : state) {
		std::u32string out;
		out.reserve(text.size());
		std::mbstate_t mb {};
		const char *p = text.data();
		const char *end = p + text.size();
		while (p < end) {
			char32_t c;
			const size_t used = std::mbrtoc32(&c, p, (size_t)(end - p), &mb);
			if (used == 0 || used > (size_t)(end - p)) {
				break;
			}
			out.push_back(c);
			p += used;
		}
		benchmark::DoNotOptimize(out.data());
	}
	setlocale(LC_ALL, "C");
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Decode_StdMbrtoc32);

#ifdef ORVID_BENCH_ICU
// ICU's own UTF-8 to code point macro, filling a UTF-32 buffer as Orvid does.
static void BM_Utf8Decode_IcuU8Next(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	for (auto _ : state) {
		std::u32string out;
		out.resize(text.size());
		const uint8_t *s = (const uint8_t *)text.data();
		const int32_t length = (int32_t)text.size();
		int32_t i = 0;
		size_t n = 0;
		while (i < length) {
			UChar32 c;
			U8_NEXT(s, i, length, c);
			out[n++] = (char32_t)(c < 0 ? 0xfffd : c);
		}
		out.resize(n);
		benchmark::DoNotOptimize(out.data());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Decode_IcuU8Next);

// ICU's optimised converter to UTF-16, for scale (a different target encoding).
static void BM_Utf8Decode_IcuStrFromUTF8(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	std::u16string out(text.size() + 1, u'\0');
	for (auto _ : state) {
		int32_t written = 0;
		UErrorCode err = U_ZERO_ERROR;
		u_strFromUTF8((UChar *)out.data(), (int32_t)out.size(), &written, text.data(), (int32_t)text.size(), &err);
		benchmark::DoNotOptimize(written);
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Decode_IcuStrFromUTF8);
#endif

static void BM_Utf8Encode_Orvid(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	const String s = String::utf8(text.data(), (int64_t)text.size());
	for (auto _ : state) {
		CharString out = s.utf8();
		benchmark::DoNotOptimize(out.ptr());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Encode_Orvid);

static void BM_Utf8Encode_StdC32rtomb(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	const String s = String::utf8(text.data(), (int64_t)text.size());
	setlocale(LC_ALL, "C.UTF-8");
	for (auto _ : state) {
		std::string out;
		out.reserve((size_t)s.length() * 4);
		std::mbstate_t mb {};
		char buf[MB_LEN_MAX];
		for (int64_t i = 0; i < s.length(); i++) {
			const size_t used = std::c32rtomb(buf, s.get_data()[i], &mb);
			out.append(buf, used);
		}
		benchmark::DoNotOptimize(out.data());
	}
	setlocale(LC_ALL, "C");
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Encode_StdC32rtomb);

#ifdef ORVID_BENCH_ICU
static void BM_Utf8Encode_IcuU8Append(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	const String s = String::utf8(text.data(), (int64_t)text.size());
	for (auto _ : state) {
		std::string out;
		out.resize((size_t)s.length() * 4);
		uint8_t *dst = (uint8_t *)out.data();
		int32_t offset = 0;
		const int32_t capacity = (int32_t)out.size();
		for (int64_t i = 0; i < s.length(); i++) {
			UBool unused_error = false;
			U8_APPEND(dst, offset, capacity, (UChar32)s.get_data()[i], unused_error);
			(void)unused_error;
		}
		out.resize((size_t)offset);
		benchmark::DoNotOptimize(out.data());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Encode_IcuU8Append);

static void BM_Utf8Encode_IcuStrToUTF8(benchmark::State &state) {
	const std::string &text = bench_string_mixed_utf8();
	std::u16string utf16(text.size() + 1, u'\0');
	int32_t units = 0;
	UErrorCode err = U_ZERO_ERROR;
	u_strFromUTF8((UChar *)utf16.data(), (int32_t)utf16.size(), &units, text.data(), (int32_t)text.size(), &err);
	std::string out(text.size() + 1, '\0');
	for (auto _ : state) {
		int32_t written = 0;
		UErrorCode e = U_ZERO_ERROR;
		u_strToUTF8(out.data(), (int32_t)out.size(), &written, (const UChar *)utf16.data(), units, &e);
		benchmark::DoNotOptimize(written);
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf8Encode_IcuStrToUTF8);
#endif

// UTF-16 decoding and encoding of the same text (one surrogate pair for each emoji), against
// ICU's UTF-16 to code point and code point to UTF-16 macros. Bytes counted are those of the
// UTF-8 text, as above, so the columns compare within the UTF-16 group only.
static const Char16String &bench_string_mixed_utf16() {
	static const Char16String text = String::utf8(bench_string_mixed_utf8().data(), (int64_t)bench_string_mixed_utf8().size()).utf16();
	return text;
}

static void BM_Utf16Decode_Orvid(benchmark::State &state) {
	const Char16String &text = bench_string_mixed_utf16();
	for (auto _ : state) {
		String s;
		s.parse_utf16(text.get_data(), text.length());
		benchmark::DoNotOptimize(s.ptr());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf16Decode_Orvid);

static void BM_Utf16Encode_Orvid(benchmark::State &state) {
	const String s = String::utf8(bench_string_mixed_utf8().data(), (int64_t)bench_string_mixed_utf8().size());
	for (auto _ : state) {
		Char16String out = s.utf16();
		benchmark::DoNotOptimize(out.ptr());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf16Encode_Orvid);

#ifdef ORVID_BENCH_ICU
static void BM_Utf16Decode_IcuU16Next(benchmark::State &state) {
	const Char16String &text = bench_string_mixed_utf16();
	for (auto _ : state) {
		std::u32string out;
		out.resize((size_t)text.length());
		const UChar *s = (const UChar *)text.get_data();
		const int32_t length = (int32_t)text.length();
		int32_t i = 0;
		size_t n = 0;
		while (i < length) {
			UChar32 c;
			U16_NEXT(s, i, length, c);
			out[n++] = (char32_t)c;
		}
		out.resize(n);
		benchmark::DoNotOptimize(out.data());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf16Decode_IcuU16Next);

static void BM_Utf16Encode_IcuU16Append(benchmark::State &state) {
	const String s = String::utf8(bench_string_mixed_utf8().data(), (int64_t)bench_string_mixed_utf8().size());
	for (auto _ : state) {
		std::u16string out;
		out.resize((size_t)s.length() * 2);
		UChar *dst = (UChar *)out.data();
		int32_t offset = 0;
		for (int64_t i = 0; i < s.length(); i++) {
			U16_APPEND_UNSAFE(dst, offset, (UChar32)s.get_data()[i]);
		}
		out.resize((size_t)offset);
		benchmark::DoNotOptimize(out.data());
	}
	bench_string_set_bytes(state);
}
BENCHMARK(BM_Utf16Encode_IcuU16Append);
#endif
