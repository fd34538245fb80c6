#include "core/string/ustring.h"

#include "core/core_globals.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <array>
#include <bit>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define USTR_ENC_SSE2 1
#if defined(__GNUC__) || defined(__clang__)
#define USTR_ENC_AVX2 1
#endif
#endif

// Storage, encodings, concatenation, plain ordering and hashing of String and its byte-string
// companions. Every decoder and encoder makes two passes: the first counts exactly (and prints
// the diagnostics), the second writes into a buffer allocated once.

static constexpr char32_t _USTR_ENC_SURROGATE_FIRST = 0xd800;
static constexpr char32_t _USTR_ENC_SURROGATE_LAST = 0xdfff;
static constexpr char32_t _USTR_ENC_LEAD_LAST = 0xdbff;
static constexpr char32_t _USTR_ENC_MAX = 0x10ffff;

_FORCE_INLINE_ static bool _ustr_enc_is_surrogate(char32_t p_char) {
	return p_char >= _USTR_ENC_SURROGATE_FIRST && p_char <= _USTR_ENC_SURROGATE_LAST;
}

_FORCE_INLINE_ static bool _ustr_enc_is_lead_surrogate(char32_t p_char) {
	return p_char >= _USTR_ENC_SURROGATE_FIRST && p_char <= _USTR_ENC_LEAD_LAST;
}

_FORCE_INLINE_ static bool _ustr_enc_is_trail_surrogate(char32_t p_char) {
	return p_char > _USTR_ENC_LEAD_LAST && p_char <= _USTR_ENC_SURROGATE_LAST;
}

// The code point of a lead and a trail surrogate.
_FORCE_INLINE_ static char32_t _ustr_enc_utf16_pair_value(char32_t p_lead, char32_t p_trail) {
	return (p_lead - 0xd800) * 0x400 + (p_trail - 0xdc00) + 0x10000;
}

#ifndef USTR_ENC_SSE2
// Where there is no SSE2, runs of ASCII are tested eight bytes at a time in a word. These are the
// marks of the bytes that end such a run: those with the high bit set and, when carriage returns are stripped,
// carriage returns. Only the lowest mark is exact (a borrow may mark bytes above a carriage
// return), and only the lowest is used.
_FORCE_INLINE_ static uint64_t _ustr_enc_ascii_run_stops(const uint8_t *p_bytes, bool p_strip_cr) {
	constexpr uint64_t ONES = 0x0101010101010101ull;
	constexpr uint64_t HIGHS = 0x8080808080808080ull;
	uint64_t word;
	memcpy(&word, p_bytes, sizeof(word));
	uint64_t stops = word & HIGHS;
	if (p_strip_cr) {
		const uint64_t cr = word ^ (ONES * '\r');
		stops |= (cr - ONES) & ~cr & HIGHS;
	}
	return stops;
}

// The number of bytes before the first stop of a _ustr_enc_ascii_run_stops() result: 8 when there
// is none.
_FORCE_INLINE_ static int _ustr_enc_bytes_before_stop(uint64_t p_stops) {
	if constexpr (std::endian::native == std::endian::little) {
		return std::countr_zero(p_stops) >> 3;
	} else {
		return std::countl_zero(p_stops) >> 3;
	}
}
#endif

// Runs of ASCII are taken sixteen bytes at a time (SSE2 is part of every x86-64), and long runs
// thirty-two at a time where the processor has AVX2, chosen at run time. A run ends at the first
// byte with the high bit set and, when carriage returns are stripped, at the first carriage return.
// The walks fall back to their byte-by-byte steps at that byte, so what they count, decode and
// report is the same whatever the width.
static constexpr int USTR_ENC_LANES = 16;

#ifdef USTR_ENC_SSE2
_FORCE_INLINE_ static uint32_t _ustr_enc_stops_16(__m128i p_bytes, bool p_strip_cr) {
	uint32_t stops = (uint32_t)_mm_movemask_epi8(p_bytes);
	if (p_strip_cr) {
		stops |= (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(p_bytes, _mm_set1_epi8('\r')));
	}
	return stops;
}
#endif

// The number of bytes (0 to 16) at p_src, which has 16 readable, that continue a run of ASCII.
_FORCE_INLINE_ static int _ustr_enc_ascii_run_16(const uint8_t *p_src, bool p_strip_cr) {
#ifdef USTR_ENC_SSE2
	return std::countr_zero(_ustr_enc_stops_16(_mm_loadu_si128((const __m128i *)p_src), p_strip_cr) | 0x10000u);
#else
	const int run = _ustr_enc_bytes_before_stop(_ustr_enc_ascii_run_stops(p_src, p_strip_cr));
	return run < 8 ? run : 8 + _ustr_enc_bytes_before_stop(_ustr_enc_ascii_run_stops(p_src + 8, p_strip_cr));
#endif
}

// Widens all 16 bytes at p_src into code points at p_dst, which has room for 16, and returns how
// many of them (0 to 16) continue a run of ASCII: only those are kept, the rest is written over.
_FORCE_INLINE_ static int _ustr_enc_widen_ascii_run_16(char32_t *p_dst, const uint8_t *p_src, bool p_strip_cr) {
#ifdef USTR_ENC_SSE2
	const __m128i bytes = _mm_loadu_si128((const __m128i *)p_src);
	const __m128i zero = _mm_setzero_si128();
	const __m128i low = _mm_unpacklo_epi8(bytes, zero);
	const __m128i high = _mm_unpackhi_epi8(bytes, zero);
	_mm_storeu_si128((__m128i *)p_dst, _mm_unpacklo_epi16(low, zero));
	_mm_storeu_si128((__m128i *)(p_dst + 4), _mm_unpackhi_epi16(low, zero));
	_mm_storeu_si128((__m128i *)(p_dst + 8), _mm_unpacklo_epi16(high, zero));
	_mm_storeu_si128((__m128i *)(p_dst + 12), _mm_unpackhi_epi16(high, zero));
	return std::countr_zero(_ustr_enc_stops_16(bytes, p_strip_cr) | 0x10000u);
#else
	for (int i = 0; i < USTR_ENC_LANES; i++) {
		p_dst[i] = p_src[i];
	}
	return _ustr_enc_ascii_run_16(p_src, p_strip_cr);
#endif
}

#ifdef USTR_ENC_AVX2
static bool _ustr_enc_has_avx2() {
	static const bool has = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx2") != 0;
	}();
	return has;
}

// The wide forms of the run helpers, for runs already known to be long: they take whole blocks of
// 32 and leave the rest to the callers' narrower steps.
__attribute__((target("avx2"))) static int64_t _ustr_enc_ascii_run_avx2(const uint8_t *p_src, int64_t p_available, bool p_strip_cr) {
	const __m256i cr = _mm256_set1_epi8('\r');
	int64_t n = 0;
	for (; p_available - n >= 32; n += 32) {
		const __m256i bytes = _mm256_loadu_si256((const __m256i *)(p_src + n));
		uint32_t stops = (uint32_t)_mm256_movemask_epi8(bytes);
		if (p_strip_cr) {
			stops |= (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr));
		}
		if (stops) {
			return n + std::countr_zero(stops);
		}
	}
	return n;
}

__attribute__((target("avx2"))) static int64_t _ustr_enc_widen_ascii_run_avx2(char32_t *p_dst, const uint8_t *p_src, int64_t p_available, int64_t p_room, bool p_strip_cr) {
	const __m256i cr = _mm256_set1_epi8('\r');
	int64_t n = 0;
	for (; p_available - n >= 32 && p_room - n >= 32; n += 32) {
		const __m256i bytes = _mm256_loadu_si256((const __m256i *)(p_src + n));
		for (int k = 0; k < 4; k++) {
			_mm256_storeu_si256((__m256i *)(p_dst + n + 8 * k), _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(p_src + n + 8 * k))));
		}
		uint32_t stops = (uint32_t)_mm256_movemask_epi8(bytes);
		if (p_strip_cr) {
			stops |= (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr));
		}
		if (stops) {
			return n + std::countr_zero(stops);
		}
	}
	return n;
}
#endif

#ifdef USTR_ENC_AVX2
// For each set of eight lanes, the indices of its lanes packed to the front, one byte each: the
// permutation that gathers the code points of the bytes that start a character.
static constexpr std::array<uint64_t, 256> _USTR_ENC_PACKED_LANES = [] {
	std::array<uint64_t, 256> table {};
	for (uint32_t lanes = 0; lanes < 256; lanes++) {
		int packed = 0;
		for (uint32_t lane = 0; lane < 8; lane++) {
			if (lanes & (1u << lane)) {
				table[lanes] |= uint64_t(lane) << (8 * packed++);
			}
		}
	}
	return table;
}();

// Decodes well-formed text sixteen bytes at a time from r_src, which starts a character, for as
// long as each block holds some byte that is not ASCII (runs of ASCII are left to the widening
// walks) and there is room for sixteen code points. Every byte is decoded as if it led a sequence
// of the length its value gives, and the code points of the bytes that do start a character
// (stripped carriage returns excepted) are packed together. Moves r_src and r_dst past what it
// decoded, leaving r_src at the start of a character.
__attribute__((target("avx2"))) static void _ustr_enc_decode_mixed_avx2(char32_t *&r_dst, const uint8_t *&r_src, const uint8_t *p_src_end, const char32_t *p_dst_end, bool p_strip_cr) {
	const uint8_t *src = r_src;
	char32_t *dst = r_dst;
	const __m128i top_two = _mm_set1_epi8((char)0xc0);
	const __m128i continuation = _mm_set1_epi8((char)0x80);
	const __m128i cr = _mm_set1_epi8('\r');
	const __m256i low6 = _mm256_set1_epi32(0x3f);
	// The three bytes after a block are read too: the ends of the sequences that start in it.
	while (p_src_end - src >= 16 + 3 && p_dst_end - dst >= 16) {
		const __m128i bytes = _mm_loadu_si128((const __m128i *)src);
		if (_mm_movemask_epi8(bytes) == 0) {
			break;
		}
		uint32_t starts = ~(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, top_two), continuation)) & 0xffffu;
		if (p_strip_cr) {
			starts &= ~(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr));
		}
		for (int half = 0; half < 16; half += 8) {
			const __m256i b0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(src + half)));
			const __m256i b1 = _mm256_and_si256(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(src + half + 1))), low6);
			const __m256i b2 = _mm256_and_si256(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(src + half + 2))), low6);
			const __m256i b3 = _mm256_and_si256(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(src + half + 3))), low6);
			const __m256i two = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x1f)), 6), b1);
			const __m256i three = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x0f)), 12), _mm256_slli_epi32(b1, 6)), b2);
			const __m256i four = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(b0, _mm256_set1_epi32(0x07)), 18), _mm256_slli_epi32(b1, 12)), _mm256_or_si256(_mm256_slli_epi32(b2, 6), b3));
			__m256i value = b0;
			value = _mm256_blendv_epi8(value, two, _mm256_cmpgt_epi32(b0, _mm256_set1_epi32(0xbf)));
			value = _mm256_blendv_epi8(value, three, _mm256_cmpgt_epi32(b0, _mm256_set1_epi32(0xdf)));
			value = _mm256_blendv_epi8(value, four, _mm256_cmpgt_epi32(b0, _mm256_set1_epi32(0xef)));
			const uint32_t lanes = (starts >> half) & 0xffu;
			const __m256i order = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128((long long)_USTR_ENC_PACKED_LANES[lanes]));
			_mm256_storeu_si256((__m256i *)dst, _mm256_permutevar8x32_epi32(value, order));
			dst += std::popcount(lanes);
		}
		src += 16;
	}
	// The continuation bytes that open the next block end a character decoded in the last one.
	while (src < p_src_end && (*src & 0xc0) == 0x80) {
		src++;
	}
	r_src = src;
	r_dst = dst;
}
#endif

// The length of the run of ASCII at p_src within p_available bytes.
static int64_t _ustr_enc_ascii_run(const uint8_t *p_src, int64_t p_available, bool p_strip_cr) {
	int64_t n = 0;
	while (p_available - n >= USTR_ENC_LANES) {
		const int run = _ustr_enc_ascii_run_16(p_src + n, p_strip_cr);
		n += run;
		if (run < USTR_ENC_LANES) {
			return n;
		}
#ifdef USTR_ENC_AVX2
		if (p_available - n >= 64 && _ustr_enc_has_avx2()) {
			n += _ustr_enc_ascii_run_avx2(p_src + n, p_available - n, p_strip_cr);
			if (p_available - n >= 32) {
				return n; // The wide walk stopped at the end of the run.
			}
		}
#endif
	}
	while (n < p_available && p_src[n] < 0x80 && !(p_strip_cr && p_src[n] == '\r')) {
		n++;
	}
	return n;
}

// Widens the run of ASCII at p_src, within p_available bytes, into p_dst, which has room for
// p_room code points past those the run needs; returns the length of the run. Code points past
// the run, up to the room, may be written over.
static int64_t _ustr_enc_widen_ascii_run(char32_t *p_dst, const uint8_t *p_src, int64_t p_available, int64_t p_room, bool p_strip_cr) {
	int64_t n = 0;
	while (p_available - n >= USTR_ENC_LANES && p_room - n >= USTR_ENC_LANES) {
		const int run = _ustr_enc_widen_ascii_run_16(p_dst + n, p_src + n, p_strip_cr);
		n += run;
		if (run < USTR_ENC_LANES) {
			return n;
		}
#ifdef USTR_ENC_AVX2
		if (p_available - n >= 64 && p_room - n >= 64 && _ustr_enc_has_avx2()) {
			const int64_t wide = _ustr_enc_widen_ascii_run_avx2(p_dst + n, p_src + n, p_available - n, p_room - n, p_strip_cr);
			n += wide;
			if (p_available - n >= 32 && p_room - n >= 32) {
				return n; // The wide walk stopped at the end of the run.
			}
		}
#endif
	}
	while (n < p_available && n < p_room && p_src[n] < 0x80 && !(p_strip_cr && p_src[n] == '\r')) {
		p_dst[n] = p_src[n];
		n++;
	}
	return n;
}

// The length (2 to 4) of the multi-byte sequence at p_src when it is well formed: a lead byte and
// its continuation bytes, no overlong form, no surrogate and nothing beyond U+10FFFF, within
// p_available bytes. Such a sequence draws no message from either pass of the decoder and decodes
// to its value. 0 when the byte-by-byte walk must look at it.
_FORCE_INLINE_ static int _ustr_enc_well_formed_sequence(const uint8_t *p_src, int64_t p_available) {
	const uint8_t c = p_src[0];
	int len;
	uint8_t second_min = 0x80;
	uint8_t second_max = 0xbf;
	if (c < 0xc2) {
		return 0; // ASCII, a continuation byte or an overlong two-byte lead.
	} else if (c < 0xe0) {
		len = 2;
	} else if (c < 0xf0) {
		len = 3;
		second_min = c == 0xe0 ? 0xa0 : 0x80;
		second_max = c == 0xed ? 0x9f : 0xbf;
	} else if (c < 0xf5) {
		len = 4;
		second_min = c == 0xf0 ? 0x90 : 0x80;
		second_max = c == 0xf4 ? 0x8f : 0xbf;
	} else {
		return 0;
	}
	if (p_available < len || p_src[1] < second_min || p_src[1] > second_max) {
		return 0;
	}
	for (int i = 2; i < len; i++) {
		if ((p_src[i] & 0xc0) != 0x80) {
			return 0;
		}
	}
	return len;
}

// Decodes the multi-byte sequence at r_src, which is well formed, and moves r_src past it.
_FORCE_INLINE_ static char32_t _ustr_enc_decode_well_formed(const uint8_t *&r_src) {
	const uint8_t *src = r_src;
	const uint32_t c = src[0];
	if (c < 0xe0) {
		r_src += 2;
		return ((c & 0x1f) << 6) | (src[1] & 0x3fu);
	} else if (c < 0xf0) {
		r_src += 3;
		return ((c & 0x0f) << 12) | ((src[1] & 0x3fu) << 6) | (src[2] & 0x3fu);
	}
	r_src += 4;
	return ((c & 0x07) << 18) | ((src[1] & 0x3fu) << 12) | ((src[2] & 0x3fu) << 6) | (src[3] & 0x3fu);
}

// Whether byte p_b breaks the rules of well-formed UTF-8, given the three bytes before it (0 before
// the start): it is a continuation byte exactly when a lead byte before it asks for one, it is no
// lead that never starts a well-formed sequence (C0, C1, F5 to FF), and as the second byte of a
// sequence it keeps E0, ED, F0 and F4 from overlong forms, surrogates and values beyond U+10FFFF.
// Each byte is tested on its own, without branches, so that the compiler can test many at once.
_FORCE_INLINE_ static uint8_t _ustr_enc_utf8_fault(uint8_t p_b, uint8_t p_prev1, uint8_t p_prev2, uint8_t p_prev3) {
	const bool continuation = (p_b & 0xc0) == 0x80;
	const bool expected = (p_prev1 >= 0xc0) | (p_prev2 >= 0xe0) | (p_prev3 >= 0xf0);
	const bool bad_lead = ((p_b & 0xfe) == 0xc0) | (p_b >= 0xf5);
	const bool bad_second = ((p_prev1 == 0xe0) & (p_b < 0xa0)) | ((p_prev1 == 0xed) & (p_b > 0x9f)) | ((p_prev1 == 0xf0) & (p_b < 0x90)) | ((p_prev1 == 0xf4) & (p_b > 0x8f));
	return (uint8_t)((continuation != expected) | bad_lead | bad_second);
}

// The size of the blocks in which the first pass of the UTF-8 decoder tests long texts; shorter
// texts are walked in order.
static constexpr int64_t _USTR_ENC_UTF8_BLOCK = 64;

#ifdef USTR_ENC_AVX2
// The rule of _ustr_enc_utf8_fault on thirty-two bytes at once, from p_from (at least three bytes
// past the start) for as long as a whole block of _USTR_ENC_UTF8_BLOCK bytes is left: adds to the
// fault, the continuation bytes and the carriage returns, and returns where it stopped.
__attribute__((target("avx2"))) _FORCE_INLINE_ static __m256i _ustr_enc_bytes_avx2(uint8_t p_byte) {
	return _mm256_set1_epi8((char)p_byte);
}

// Unsigned byte comparisons: at least and at most a constant.
__attribute__((target("avx2"))) _FORCE_INLINE_ static __m256i _ustr_enc_at_least_avx2(__m256i p_v, __m256i p_c) {
	return _mm256_cmpeq_epi8(_mm256_max_epu8(p_v, p_c), p_v);
}

__attribute__((target("avx2"))) _FORCE_INLINE_ static __m256i _ustr_enc_at_most_avx2(__m256i p_v, __m256i p_c) {
	return _mm256_cmpeq_epi8(_mm256_min_epu8(p_v, p_c), p_v);
}

__attribute__((target("avx2"))) static int64_t _ustr_enc_count_blocks_avx2(const uint8_t *p_src, int64_t p_from, int64_t p_len, uint8_t &r_fault, int64_t &r_continuations, int64_t &r_carriage_returns) {
	__m256i fault = _mm256_setzero_si256();
	int64_t continuations = 0;
	int64_t carriage_returns = 0;
	int64_t i = p_from;
	for (; p_len - i >= _USTR_ENC_UTF8_BLOCK; i += 32) {
		const __m256i b = _mm256_loadu_si256((const __m256i *)(p_src + i));
		const __m256i prev1 = _mm256_loadu_si256((const __m256i *)(p_src + i - 1));
		const __m256i prev2 = _mm256_loadu_si256((const __m256i *)(p_src + i - 2));
		const __m256i prev3 = _mm256_loadu_si256((const __m256i *)(p_src + i - 3));
		const __m256i continuation = _mm256_cmpeq_epi8(_mm256_and_si256(b, _ustr_enc_bytes_avx2(0xc0)), _ustr_enc_bytes_avx2(0x80));
		const __m256i expected = _mm256_or_si256(_mm256_or_si256(_ustr_enc_at_least_avx2(prev1, _ustr_enc_bytes_avx2(0xc0)), _ustr_enc_at_least_avx2(prev2, _ustr_enc_bytes_avx2(0xe0))), _ustr_enc_at_least_avx2(prev3, _ustr_enc_bytes_avx2(0xf0)));
		const __m256i bad_lead = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_and_si256(b, _ustr_enc_bytes_avx2(0xfe)), _ustr_enc_bytes_avx2(0xc0)), _ustr_enc_at_least_avx2(b, _ustr_enc_bytes_avx2(0xf5)));
		const __m256i bad_second = _mm256_or_si256(
				_mm256_or_si256(_mm256_andnot_si256(_ustr_enc_at_least_avx2(b, _ustr_enc_bytes_avx2(0xa0)), _mm256_cmpeq_epi8(prev1, _ustr_enc_bytes_avx2(0xe0))), _mm256_andnot_si256(_ustr_enc_at_most_avx2(b, _ustr_enc_bytes_avx2(0x9f)), _mm256_cmpeq_epi8(prev1, _ustr_enc_bytes_avx2(0xed)))),
				_mm256_or_si256(_mm256_andnot_si256(_ustr_enc_at_least_avx2(b, _ustr_enc_bytes_avx2(0x90)), _mm256_cmpeq_epi8(prev1, _ustr_enc_bytes_avx2(0xf0))), _mm256_andnot_si256(_ustr_enc_at_most_avx2(b, _ustr_enc_bytes_avx2(0x8f)), _mm256_cmpeq_epi8(prev1, _ustr_enc_bytes_avx2(0xf4)))));
		fault = _mm256_or_si256(fault, _mm256_or_si256(_mm256_xor_si256(continuation, expected), _mm256_or_si256(bad_lead, bad_second)));
		continuations += std::popcount((uint32_t)_mm256_movemask_epi8(continuation));
		carriage_returns += std::popcount((uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, _ustr_enc_bytes_avx2('\r'))));
	}
	r_fault |= (uint8_t)!_mm256_testz_si256(fault, fault);
	r_continuations += continuations;
	r_carriage_returns += carriage_returns;
	return i;
}
#endif

// The first pass over text that is all ASCII and well-formed sequences, which draws no message:
// counts its characters and carriage returns. False when some byte breaks the rules, and the
// byte-by-byte walk must count and report instead. The text holds no zero byte.
static bool _ustr_enc_count_well_formed_utf8(const uint8_t *p_src, int64_t p_len, int64_t &r_characters, int64_t &r_carriage_returns) {
	// Blocks of a fixed size, whose counts fit a byte, let the compiler test many bytes at once
	// and keep the counts in the narrowest lanes. Each byte is tested against the three before
	// it, which lie before the block for its first bytes.
	constexpr int64_t BLOCK = _USTR_ENC_UTF8_BLOCK;
	uint8_t fault = 0;
	int64_t continuations = 0;
	int64_t carriage_returns = 0;
	const auto test_block = [&](const uint8_t *p_block) {
		uint8_t block_fault = 0;
		uint8_t block_continuations = 0;
		uint8_t block_carriage_returns = 0;
		for (int64_t k = 0; k < BLOCK; k++) {
			const uint8_t b = p_block[k];
			block_fault |= _ustr_enc_utf8_fault(b, p_block[k - 1], p_block[k - 2], p_block[k - 3]);
			block_continuations += (b & 0xc0) == 0x80;
			block_carriage_returns += b == '\r';
		}
		fault |= block_fault;
		continuations += block_continuations;
		carriage_returns += block_carriage_returns;
	};
	// The first and the last block are tested in a copy, with zero bytes before the start and
	// past the end, as far as the rules look: nothing is expected of the first bytes, and a
	// sequence cut off by the end expects the byte after it, which is a fault. Zero bytes count
	// as nothing.
	uint8_t copy[3 + BLOCK];
	const auto test_copied_block = [&](int64_t p_from) {
		memset(copy, 0, sizeof(copy));
		for (int64_t k = MAX(p_from - 3, (int64_t)0); k < p_from; k++) {
			copy[3 + k - p_from] = p_src[k];
		}
		memcpy(copy + 3, p_src + p_from, (size_t)MIN(BLOCK, p_len - p_from));
		test_block(copy + 3);
	};
	test_copied_block(0);
	int64_t i = BLOCK;
#ifdef USTR_ENC_AVX2
	if (_ustr_enc_has_avx2()) {
		i = _ustr_enc_count_blocks_avx2(p_src, i, p_len, fault, continuations, carriage_returns);
	}
#endif
	for (; p_len - i >= BLOCK; i += BLOCK) {
		test_block(p_src + i);
	}
	if (i <= p_len) {
		test_copied_block(i); // The rest, or only the byte after the end.
	}
	r_characters = p_len - continuations;
	r_carriage_returns = carriage_returns;
	return !fault;
}

// The first pass over UTF-16 text whose surrogates all come in pairs, which draws no message:
// counts its characters, one per unit less one per pair. False when a lead is not followed by a
// trail or a trail not preceded by a lead, and the walk in order must count and report instead.
// Each unit is tested against the one before it on its own, so that the compiler can test many at
// once.
static bool _ustr_enc_count_paired_utf16(const char16_t *p_src, int64_t p_units, bool p_byteswap, int64_t &r_characters) {
	// Leads and trails are told by the top six bits of the unit, wherever they lie in memory.
	const uint16_t kind_bits = p_byteswap ? 0x00fc : 0xfc00;
	const uint16_t lead_kind = p_byteswap ? 0x00d8 : 0xd800;
	const uint16_t trail_kind = p_byteswap ? 0x00dc : 0xdc00;
	if (p_units == 0) {
		r_characters = 0;
		return true;
	}
	// A trail at the start has no lead before it.
	uint8_t fault = (p_src[0] & kind_bits) == trail_kind;
	int64_t trails = fault;
	for (int64_t i = 1; i < p_units; i++) {
		const bool after_lead = (p_src[i - 1] & kind_bits) == lead_kind;
		const bool trail = (p_src[i] & kind_bits) == trail_kind;
		fault |= after_lead != trail;
		trails += trail;
	}
	// A lead at the end has no trail after it.
	fault |= (p_src[p_units - 1] & kind_bits) == lead_kind;
	r_characters = p_units - trails;
	return !fault;
}

// Writes the one to four bytes of a value up to 1FFFFF at r_dst and moves r_dst past them. The
// bytes go through indices and the pointer moves once, which keeps the common forms short.
_FORCE_INLINE_ static void _ustr_enc_write_utf8_up_to_four_bytes(uint8_t *&r_dst, uint32_t p_c) {
	uint8_t *dst = r_dst;
	if (p_c <= 0x7f) {
		dst[0] = (uint8_t)p_c;
		r_dst += 1;
	} else if (p_c <= 0x7ff) {
		dst[0] = (uint8_t)(0xc0 | (p_c >> 6));
		dst[1] = (uint8_t)(0x80 | (p_c & 0x3f));
		r_dst += 2;
	} else if (p_c <= 0xffff) {
		dst[0] = (uint8_t)(0xe0 | (p_c >> 12));
		dst[1] = (uint8_t)(0x80 | ((p_c >> 6) & 0x3f));
		dst[2] = (uint8_t)(0x80 | (p_c & 0x3f));
		r_dst += 3;
	} else {
		dst[0] = (uint8_t)(0xf0 | (p_c >> 18));
		dst[1] = (uint8_t)(0x80 | ((p_c >> 12) & 0x3f));
		dst[2] = (uint8_t)(0x80 | ((p_c >> 6) & 0x3f));
		dst[3] = (uint8_t)(0x80 | (p_c & 0x3f));
		r_dst += 4;
	}
}

/*************************************************************************/
/* Char16String                                                          */
/*************************************************************************/

int64_t Char16String::length() const {
	const int64_t s = size();
	return s ? s - 1 : 0;
}

const char16_t *Char16String::get_data() const {
	return size() ? ptr() : &_null;
}

/*************************************************************************/
/* CharString                                                            */
/*************************************************************************/

int64_t CharString::length() const {
	const int64_t s = size();
	return s ? s - 1 : 0;
}

const char *CharString::get_data() const {
	return size() ? ptr() : &_null;
}

CharString &CharString::operator+=(char p_char) {
	const int64_t lhs_len = length();
	if (resize(lhs_len + 2) != OK) {
		return *this;
	}
	char *dst = ptrw();
	dst[lhs_len] = p_char;
	dst[lhs_len + 1] = 0;
	return *this;
}

CharString &CharString::operator=(const char *p_cstr) {
	copy_from(p_cstr);
	return *this;
}

void CharString::copy_from(const char *p_cstr) {
	if (!p_cstr || p_cstr[0] == 0) {
		resize(0);
		return;
	}
	if (unlikely(_cowdata._holds_address(p_cstr))) {
		// The text lies in this buffer, which the resize below may move.
		CharString copy;
		copy.copy_from(p_cstr);
		*this = copy;
		return;
	}
	const size_t len = strlen(p_cstr);
	Error err = resize((int64_t)len + 1);
	ERR_FAIL_COND_MSG(err != OK, "Failed to copy C-string.");
	memcpy(ptrw(), p_cstr, len + 1);
}

/*************************************************************************/
/* String: diagnostics                                                   */
/*************************************************************************/

void String::print_unicode_error(const String &p_message, bool p_replaced) const {
	static const char32_t critical_prefix[] = U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ";
	String text = p_replaced ? String(critical_prefix) : String("Unicode parsing error: ");
	text += p_message;
	// Through the error print, so that print handlers and the logger see it and the switch that
	// silences errors silences it too.
	print_error(text);
}

/*************************************************************************/
/* String: construction from encodings                                   */
/*************************************************************************/

// A diagnostic is built only while error output is on: it is dropped otherwise, and a text full of faults
// (binary data read as text, fuzzing) would spend most of its decoding time formatting them.
#define USTR_UNICODE_ERROR(...)                           \
	do {                                                  \
		if (unlikely(CoreGlobals::print_error_enabled)) { \
			print_unicode_error(__VA_ARGS__);             \
		}                                                 \
	} while (0)

void String::_store_validated(int64_t p_index, char32_t p_char) {
	char32_t *dst = _cowdata.ptrw();
	if (unlikely(_ustr_enc_is_surrogate(p_char))) {
		USTR_UNICODE_ERROR(vformat("Unpaired surrogate (%x)", (uint32_t)p_char));
		dst[p_index] = _replacement_char;
	} else if (unlikely(p_char > _USTR_ENC_MAX)) {
		USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x)", (uint32_t)p_char));
		dst[p_index] = _replacement_char;
	} else {
		dst[p_index] = p_char;
	}
}

void String::parse_latin1(const StrRange<char> &p_cstr) {
	if (p_cstr.len == 0 || !p_cstr.c_str) {
		resize(0);
		return;
	}
	if (resize((int64_t)p_cstr.len + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw();
	const uint8_t *src = (const uint8_t *)p_cstr.c_str;
	for (size_t i = 0; i < p_cstr.len; i++) {
		dst[i] = src[i];
	}
	dst[p_cstr.len] = 0;
}

void String::parse_utf32(const StrRange<char32_t> &p_cstr) {
	if (p_cstr.len == 0 || !p_cstr.c_str) {
		resize(0);
		return;
	}
	copy_from_unchecked(p_cstr.c_str, (int64_t)p_cstr.len);
}

void String::copy_from_unchecked(const char32_t *p_char, int64_t p_length) {
	// A count of 0 gives the empty String, which owns no buffer.
	if (p_length <= 0) {
		resize(0);
		return;
	}
	if (unlikely(_cowdata._holds_address(p_char))) {
		// The text lies in this buffer, which the resize below may move.
		String result;
		result.copy_from_unchecked(p_char, p_length);
		*this = result;
		return;
	}
	if (resize(p_length + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw();
	for (int64_t i = 0; i < p_length; i++) {
		const char32_t c = p_char[i];
		if (unlikely(_ustr_enc_is_surrogate(c) || c > _USTR_ENC_MAX)) {
			_store_validated(i, c);
		} else {
			dst[i] = c;
		}
	}
	dst[p_length] = 0;
}

String::String(const char *p_str) {
	parse_latin1(StrRange<char>::from_c_str(p_str));
}

String::String(const char32_t *p_str) {
	parse_utf32(StrRange<char32_t>::from_c_str(p_str));
}

String String::chr(char32_t p_char) {
	String ret;
	if (p_char == 0) {
		return ret;
	}
	ret.copy_from_unchecked(&p_char, 1);
	return ret;
}

String String::utf8(const char *p_utf8, int64_t p_len) {
	String ret;
	ret.parse_utf8(p_utf8, p_len, false);
	return ret;
}

String String::utf16(const char16_t *p_utf16, int64_t p_len) {
	String ret;
	ret.parse_utf16(p_utf16, p_len, true);
	return ret;
}

Error String::parse_utf8(const char *p_utf8, int64_t p_len, bool p_strip_cr) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}

	// A byte order mark is dropped.
	if (p_len < 0 || p_len >= 3) {
		const uint8_t *b = (const uint8_t *)p_utf8;
		if (b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) {
			p_utf8 += 3;
			if (p_len >= 0) {
				p_len -= 3;
			}
		}
	}

	if (p_len == 0) {
		resize(0);
		return OK;
	}

	// Both passes stop at the first zero byte; found once here, the walks need not test for it.
	const uint8_t *const src_begin = (const uint8_t *)p_utf8;
	const uint8_t *src_end;
	if (p_len < 0) {
		src_end = src_begin + strlen(p_utf8);
	} else {
		const void *zero = memchr(src_begin, 0, (size_t)p_len);
		src_end = zero ? (const uint8_t *)zero : src_begin + p_len;
	}

	bool decode_error = false;  // Overlong forms: decoded, but reported as a parse error.
	bool decode_failed = false; // Sequences that cannot be decoded.

	// The run of ASCII the text opens with (often all of it) needs no count and no check: both
	// passes take it whole, and the rest starts where nothing before it expects a continuation.
	const int64_t ascii_prefix = _ustr_enc_ascii_run(src_begin, src_end - src_begin, p_strip_cr);
	const uint8_t *const rest = src_begin + ascii_prefix;

	// First pass over the rest: count characters and the bytes the second pass walks, and report.
	// Most texts are all well formed and draw no message; all but short ones are counted at once.
	// Otherwise the bytes are walked in order, ASCII and well-formed sequences still taken whole.
	int64_t str_size = 0;
	int64_t cstr_size = 0;
	int64_t carriage_returns = 0;
	const bool well_formed = rest == src_end || (src_end - rest >= _USTR_ENC_UTF8_BLOCK && _ustr_enc_count_well_formed_utf8(rest, src_end - rest, str_size, carriage_returns));
	if (well_formed) {
		if (p_strip_cr) {
			str_size -= carriage_returns;
		}
	} else {
		str_size = 0;
		const uint8_t *src = rest;
		int skip = 0;
		uint8_t c_start = 0;
		while (src < src_end) {
			if (skip == 0) {
				if (src_end - src >= USTR_ENC_LANES) {
					const int run = _ustr_enc_ascii_run_16(src, p_strip_cr);
					if (run) {
						str_size += run;
						cstr_size += run;
						src += run;
						continue;
					}
				}
				const uint8_t c = *src;
				if (c < 0x80) {
					if (!p_strip_cr || c != '\r') {
						str_size++;
						cstr_size++;
					}
					src++;
					continue;
				}
				const int n = _ustr_enc_well_formed_sequence(src, src_end - src);
				if (n) {
					str_size++;
					cstr_size += n;
					src += n;
					continue;
				}
			}

			const uint8_t c = *src;
			if (skip) {
				if ((skip == 2 && c_start == 0xe0 && c < 0xa0) || (skip == 3 && c_start == 0xf0 && c < 0x90) || (skip == 4 && c_start == 0xf8 && c < 0x88) || (skip == 5 && c_start == 0xfc && c < 0x84)) {
					USTR_UNICODE_ERROR(vformat("Overlong encoding (%x %x ...)", c_start, c));
					decode_error = true;
				}
				if (c >= 0x80 && c <= 0xbf) {
					skip--;
				} else {
					USTR_UNICODE_ERROR(vformat("Invalid UTF-8 continuation byte (%x ... %x ...)", c_start, c), true);
					decode_failed = true;
					skip = 0;
				}
				cstr_size++;
			} else {
				// A lead byte that is not ASCII (those were taken above).
				if ((c & 0xe0) == 0xc0) {
					skip = 1;
					if (c == 0xc0 || c == 0xc1) {
						USTR_UNICODE_ERROR(vformat("Overlong encoding (%x ...)", c));
						decode_error = true;
					}
				} else if ((c & 0xf0) == 0xe0) {
					skip = 2;
				} else if ((c & 0xf8) == 0xf0) {
					skip = 3;
				} else if ((c & 0xfc) == 0xf8) {
					skip = 4;
				} else if ((c & 0xfe) == 0xfc) {
					skip = 5;
				} else {
					USTR_UNICODE_ERROR(vformat("Invalid UTF-8 leading byte (%x)", c), true);
					decode_failed = true;
					skip = 0;
				}
				c_start = c;
				str_size++;
				cstr_size++;
			}
			src++;
		}
		if (skip) {
			USTR_UNICODE_ERROR(vformat("Missing %d UTF-8 continuation byte(s)", skip), true);
			decode_failed = true;
		}
	}

	str_size += ascii_prefix;
	if (str_size == 0) {
		resize(0);
		return OK;
	}

	// Second pass: decode into a buffer of the counted size.
	if (resize(str_size + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw();
	char32_t *const dst_end = dst + str_size;
	*dst_end = 0;
	dst += _ustr_enc_widen_ascii_run(dst, src_begin, ascii_prefix, str_size, p_strip_cr);

	if (well_formed) {
		// Every sequence up to the end is ASCII or well formed: nothing to check or report. While
		// there is room, sixteen bytes are widened at once, the ASCII run among them kept (and a
		// long one followed to its end), and what follows it decoded: sixteen bytes at a time while
		// they are not all ASCII where the processor has AVX2, else one character; the rest goes one
		// character at a time.
		const uint8_t *src = rest;
		while (src_end - src >= USTR_ENC_LANES && dst_end - dst >= USTR_ENC_LANES) {
			int64_t run = _ustr_enc_widen_ascii_run_16(dst, src, p_strip_cr);
			if (run == USTR_ENC_LANES) {
				run += _ustr_enc_widen_ascii_run(dst + run, src + run, src_end - src - run, dst_end - dst - run, p_strip_cr);
			}
			dst += run;
			src += run;
			if (src == src_end) {
				break;
			}
			const uint8_t c = *src;
			if (c < 0x80) {
				// The run may have filled the buffer: a stripped carriage return writes nothing, not
				// even over the terminator.
				if (!p_strip_cr || c != '\r') {
					*dst++ = c;
				}
				src++;
				continue;
			}
#ifdef USTR_ENC_AVX2
			if (_ustr_enc_has_avx2()) {
				const uint8_t *const before = src;
				_ustr_enc_decode_mixed_avx2(dst, src, src_end, dst_end, p_strip_cr);
				if (src != before) {
					continue;
				}
			}
#endif
			*dst++ = _ustr_enc_decode_well_formed(src);
		}
		while (src < src_end) {
			const uint8_t c = *src;
			if (c < 0x80) {
				if (!p_strip_cr || c != '\r') {
					*dst++ = c;
				}
				src++;
			} else {
				*dst++ = _ustr_enc_decode_well_formed(src);
			}
		}
		DEV_ASSERT(dst == dst_end);
		return OK;
	}

	const uint8_t *src = rest;
	int skip = 0;
	uint32_t unichar = 0;
	while (cstr_size) {
		const uint8_t c = *src;
		if (skip == 0) {
			if (cstr_size >= USTR_ENC_LANES && dst_end - dst >= USTR_ENC_LANES) {
				const int run = _ustr_enc_widen_ascii_run_16(dst, src, p_strip_cr);
				if (run) {
					dst += run;
					src += run;
					cstr_size -= run;
					continue;
				}
			}
			const int n = _ustr_enc_well_formed_sequence(src, cstr_size);
			if (n) {
				*dst++ = _ustr_enc_decode_well_formed(src);
				cstr_size -= n;
				continue;
			}
			if (p_strip_cr && c == '\r') {
				src++;
				continue;
			}
			if (c < 0x80) {
				*dst++ = c;
			} else if ((c & 0xe0) == 0xc0) {
				unichar = c & 0x1f;
				skip = 1;
			} else if ((c & 0xf0) == 0xe0) {
				unichar = c & 0x0f;
				skip = 2;
			} else if ((c & 0xf8) == 0xf0) {
				unichar = c & 0x07;
				skip = 3;
			} else if ((c & 0xfc) == 0xf8) {
				unichar = c & 0x03;
				skip = 4;
			} else if ((c & 0xfe) == 0xfc) {
				unichar = c & 0x01;
				skip = 5;
			} else {
				*dst++ = _replacement_char;
			}
		} else if (c >= 0x80 && c <= 0xbf) {
			unichar = (unichar << 6) | (c & 0x3f);
			skip--;
			if (skip == 0) {
				if (unichar == 0) {
					USTR_UNICODE_ERROR("NUL character", true);
					decode_failed = true;
					*dst++ = _replacement_char;
				} else if (_ustr_enc_is_surrogate(unichar)) {
					USTR_UNICODE_ERROR(vformat("Unpaired surrogate (%x)", unichar), true);
					decode_failed = true;
					*dst++ = _replacement_char;
				} else if (unichar > _USTR_ENC_MAX) {
					USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x)", unichar), true);
					decode_failed = true;
					*dst++ = _replacement_char;
				} else {
					*dst++ = unichar;
				}
			}
		} else {
			// The broken sequence becomes one replacement; this byte goes with it.
			*dst++ = _replacement_char;
			skip = 0;
		}
		cstr_size--;
		src++;
	}
	if (skip) {
		*dst++ = _replacement_char;
	}
	DEV_ASSERT(dst == dst_end);

	if (decode_failed) {
		return ERR_INVALID_DATA;
	}
	return decode_error ? ERR_PARSE_ERROR : OK;
}

Error String::parse_utf16(const char16_t *p_utf16, int64_t p_len, bool p_little_endian_default) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	if (p_len == 0) {
		resize(0);
		return OK;
	}

	bool byteswap = !p_little_endian_default;
	if (p_utf16[0] == 0xfeff) {
		byteswap = false;
		p_utf16++;
		p_len = p_len > 0 ? p_len - 1 : p_len;
	} else if (p_utf16[0] == 0xfffe) {
		byteswap = true;
		p_utf16++;
		p_len = p_len > 0 ? p_len - 1 : p_len;
	}
	if (p_len == 0) {
		resize(0);
		return OK;
	}

	// The units up to the first zero one. A given length is searched four units at a time.
	int64_t units = 0;
	if (p_len > 0) {
		constexpr uint64_t ONES = 0x0001000100010001ull;
		constexpr uint64_t HIGHS = 0x8000800080008000ull;
		for (; p_len - units >= 4; units += 4) {
			uint64_t word;
			memcpy(&word, p_utf16 + units, sizeof(word));
			if ((word - ONES) & ~word & HIGHS) {
				break; // A zero unit among these four.
			}
		}
	}
	while ((p_len < 0 || units < p_len) && p_utf16[units]) {
		units++;
	}

	// First pass: count characters (a completed pair is one) and report lone surrogates. Most
	// texts pair every surrogate and draw no message; they are counted at once. Otherwise the
	// units are walked in order.
	bool decode_error = false;
	int64_t str_size = 0;
	const bool paired = _ustr_enc_count_paired_utf16(p_utf16, units, byteswap, str_size);
	if (!paired) {
		str_size = 0;
		char16_t prev = 0;
		bool lead_pending = false;
		for (int64_t i = 0; i < units; i++) {
			const char16_t c = byteswap ? __builtin_bswap16(p_utf16[i]) : p_utf16[i];
			if (_ustr_enc_is_trail_surrogate(c)) {
				if (lead_pending) {
					lead_pending = false;
					str_size--; // The pair is one character.
				} else {
					USTR_UNICODE_ERROR(vformat("Unpaired trail surrogate (%x [lead?] %x)", prev, c));
					decode_error = true;
				}
			} else if (_ustr_enc_is_lead_surrogate(c)) {
				if (lead_pending) {
					USTR_UNICODE_ERROR(vformat("Unpaired lead surrogate (%x [trail?] %x)", prev, c));
					decode_error = true;
				}
				lead_pending = true;
			} else {
				lead_pending = false;
			}
			str_size++;
			prev = c;
		}
		if (lead_pending) {
			USTR_UNICODE_ERROR(vformat("Unpaired lead surrogate (%x [eol])", prev));
			decode_error = true;
		}
	}

	if (str_size == 0) {
		resize(0);
		return OK;
	}

	// Second pass: pairs become one code point, lone surrogates stay as they are.
	if (resize(str_size + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw();
	char32_t *const dst_end = dst + str_size;
	*dst_end = 0;

	if (paired) {
		// Every lead has its trail right after it, and every trail its lead before it.
		for (int64_t i = 0; i < units; i++) {
			const char16_t c = byteswap ? __builtin_bswap16(p_utf16[i]) : p_utf16[i];
			if (likely(!_ustr_enc_is_lead_surrogate(c))) {
				*dst++ = c;
			} else {
				i++;
				const char16_t trail = byteswap ? __builtin_bswap16(p_utf16[i]) : p_utf16[i];
				*dst++ = _ustr_enc_utf16_pair_value(c, trail);
			}
		}
		DEV_ASSERT(dst == dst_end);
		return OK;
	}

	char32_t lead = 0;
	for (int64_t i = 0; i < units; i++) {
		const char16_t c = byteswap ? __builtin_bswap16(p_utf16[i]) : p_utf16[i];
		if (_ustr_enc_is_trail_surrogate(c)) {
			if (lead) {
				*dst++ = _ustr_enc_utf16_pair_value(lead, c);
				lead = 0;
			} else {
				*dst++ = c;
			}
		} else if (_ustr_enc_is_lead_surrogate(c)) {
			if (lead) {
				*dst++ = lead;
			}
			lead = c;
		} else {
			if (lead) {
				*dst++ = lead;
				lead = 0;
			}
			*dst++ = c;
		}
	}
	if (lead) {
		*dst++ = lead;
	}
	DEV_ASSERT(dst == dst_end);

	return decode_error ? ERR_PARSE_ERROR : OK;
}

/*************************************************************************/
/* String: conversion out                                                */
/*************************************************************************/

CharString String::utf8() const {
	const int64_t l = length();
	if (!l) {
		return CharString();
	}

	const char32_t *d = ptr();
	// Values up to 1FFFFF take one to four bytes and draw no message: they are counted without
	// branches, which lets the compiler count many at once. A text holding a larger value is
	// counted again, with its messages.
	int64_t fl = 0;
	uint32_t all_bits = 0;
	for (int64_t i = 0; i < l; i++) {
		const uint32_t c = d[i];
		fl += 1 + (c > 0x7f) + (c > 0x7ff) + (c > 0xffff);
		all_bits |= c;
	}
	const bool up_to_four_bytes = all_bits <= 0x001fffff;
	if (!up_to_four_bytes) {
		fl = 0;
		for (int64_t i = 0; i < l; i++) {
			const uint32_t c = d[i];
			if (c <= 0x001fffff) {
				fl += 1 + (c > 0x7f) + (c > 0x7ff) + (c > 0xffff);
			} else if (c <= 0x03ffffff) {
				fl += 5;
				USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x)", c));
			} else if (c <= 0x7fffffff) {
				fl += 6;
				USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x)", c));
			} else {
				fl += 3;
				USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-8", c), true);
			}
		}
	}

	CharString utf8s;
	if (fl == 0 || utf8s.resize(fl + 1) != OK) {
		return utf8s;
	}
	uint8_t *cdst = (uint8_t *)utf8s.ptrw();

	if (up_to_four_bytes) {
		for (int64_t i = 0; i < l; i++) {
			_ustr_enc_write_utf8_up_to_four_bytes(cdst, d[i]);
		}
		*cdst = 0;
		return utf8s;
	}
#define UNIRANGE(m_c, m_shift) (uint8_t)(0x80 | (((m_c) >> (m_shift)) & 0x3f))
	for (int64_t i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0x001fffff) {
			_ustr_enc_write_utf8_up_to_four_bytes(cdst, c);
		} else if (c <= 0x03ffffff) {
			*cdst++ = (uint8_t)(0xf8 | (c >> 24));
			*cdst++ = UNIRANGE(c, 18);
			*cdst++ = UNIRANGE(c, 12);
			*cdst++ = UNIRANGE(c, 6);
			*cdst++ = UNIRANGE(c, 0);
		} else if (c <= 0x7fffffff) {
			*cdst++ = (uint8_t)(0xfc | (c >> 30));
			*cdst++ = UNIRANGE(c, 24);
			*cdst++ = UNIRANGE(c, 18);
			*cdst++ = UNIRANGE(c, 12);
			*cdst++ = UNIRANGE(c, 6);
			*cdst++ = UNIRANGE(c, 0);
		} else {
			USTR_UNICODE_ERROR(vformat("Non scalar value (%x)", c), true);
			*cdst++ = 0xef;
			*cdst++ = 0xbf;
			*cdst++ = 0xbd;
		}
	}
#undef UNIRANGE
	*cdst = 0;
	return utf8s;
}

Char16String String::utf16() const {
	const int64_t l = length();
	if (!l) {
		return Char16String();
	}

	const char32_t *d = ptr();
	// Texts of scalar values draw no message: they are counted without branches, which lets the
	// compiler count many at once. A text holding a surrogate or a value beyond U+10FFFF is
	// counted again, with its messages.
	int64_t fl = 0;
	uint8_t reported = 0;
	for (int64_t i = 0; i < l; i++) {
		const uint32_t c = d[i];
		fl += 1 + (c > 0xffff);
		reported |= _ustr_enc_is_surrogate(c) | (c > _USTR_ENC_MAX);
	}
	if (reported) {
		fl = 0;
		for (int64_t i = 0; i < l; i++) {
			const uint32_t c = d[i];
			if (c <= 0xffff) {
				fl += 1;
				if (_ustr_enc_is_surrogate(c)) {
					USTR_UNICODE_ERROR(vformat("Unpaired surrogate (%x)", c));
				}
			} else if (c <= _USTR_ENC_MAX) {
				fl += 2;
			} else {
				fl += 1;
				USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-16", c), true);
			}
		}
	}

	Char16String utf16s;
	if (fl == 0 || utf16s.resize(fl + 1) != OK) {
		return utf16s;
	}
	char16_t *cdst = utf16s.ptrw();
	for (int64_t i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0xffff) {
			*cdst++ = (char16_t)c;
		} else if (c <= _USTR_ENC_MAX) {
			*cdst++ = (char16_t)((c >> 10) + 0xd7c0);
			*cdst++ = (char16_t)((c & 0x3ff) | 0xdc00);
		} else {
			*cdst++ = (char16_t)_replacement_char;
		}
	}
	*cdst = 0;
	return utf16s;
}

CharString String::ascii(bool p_allow_latin1) const {
	if (!length()) {
		return CharString();
	}
	// Same element count as this String, terminator included.
	CharString cs;
	if (cs.resize(size()) != OK) {
		return cs;
	}
	const char32_t *src = ptr();
	char *dst = cs.ptrw();
	for (int64_t i = 0; i < size(); i++) {
		const char32_t c = src[i];
		if (c < 0x80 || (p_allow_latin1 && c <= 0xff)) {
			dst[i] = (char)c;
		} else {
			USTR_UNICODE_ERROR(vformat("Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", (uint32_t)c));
			dst[i] = 0x20;
		}
	}
	return cs;
}

/*************************************************************************/
/* String: concatenation                                                 */
/*************************************************************************/

String &String::operator+=(const String &p_str) {
	const int64_t rhs_len = p_str.length();
	if (rhs_len == 0) {
		return *this;
	}
	const int64_t lhs_len = length();
	if (lhs_len == 0) {
		*this = p_str;
		return *this;
	}
	// p_str may be this String: keep its buffer alive and read it through the copy.
	const String rhs = p_str;
	if (resize(lhs_len + rhs_len + 1) != OK) {
		return *this;
	}
	memcpy(ptrw() + lhs_len, rhs.ptr(), (size_t)(rhs_len + 1) * sizeof(char32_t));
	return *this;
}

String &String::operator+=(char32_t p_char) {
	if (p_char == 0) {
		USTR_UNICODE_ERROR("NUL character", true);
		return *this;
	}
	const int64_t lhs_len = length();
	if (resize(lhs_len + 2) != OK) {
		return *this;
	}
	_store_validated(lhs_len, p_char);
	ptrw()[lhs_len + 1] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	if (!p_str || p_str[0] == 0) {
		return *this;
	}
	const int64_t lhs_len = length();
	const size_t rhs_len = strlen(p_str);
	if (resize(lhs_len + (int64_t)rhs_len + 1) != OK) {
		return *this;
	}
	char32_t *dst = ptrw() + lhs_len;
	const uint8_t *src = (const uint8_t *)p_str;
	for (size_t i = 0; i <= rhs_len; i++) {
		dst[i] = src[i];
	}
	return *this;
}

String &String::operator+=(const wchar_t *p_str) {
	if (!p_str || p_str[0] == 0) {
		return *this;
	}
	const size_t len = _strlen(p_str);
	String tmp;
	if (tmp.resize((int64_t)len + 1) != OK) {
		return *this;
	}
	for (size_t i = 0; i < len; i++) {
		tmp._store_validated((int64_t)i, (char32_t)p_str[i]);
	}
	tmp.ptrw()[len] = 0;
	return *this += tmp;
}

String &String::operator+=(const char32_t *p_str) {
	return *this += String(p_str);
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String tmp = p_chr;
	tmp += p_str;
	return tmp;
}

/*************************************************************************/
/* String: equality, order and hash                                      */
/*************************************************************************/

bool String::operator==(const String &p_str) const {
	const int64_t len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0) {
		return true;
	}
	return memcmp(ptr(), p_str.ptr(), (size_t)len * sizeof(char32_t)) == 0;
}

bool String::operator!=(const String &p_str) const {
	return !(*this == p_str);
}

bool String::operator==(const char *p_str) const {
	const int64_t len = p_str ? (int64_t)strlen(p_str) : 0;
	if (length() != len) {
		return false;
	}
	if (len == 0) {
		return true;
	}
	const char32_t *l = ptr();
	for (int64_t i = 0; i < len; i++) {
		// The byte is widened with its sign, so only ASCII can match.
		if ((char32_t)p_str[i] != l[i]) {
			return false;
		}
	}
	return true;
}

bool String::operator!=(const char *p_str) const {
	return !(*this == p_str);
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool String::operator<(const char32_t *p_str) const {
	if (is_empty()) {
		return p_str && p_str[0] != 0;
	}
	if (!p_str || p_str[0] == 0) {
		return false;
	}
	const char32_t *this_str = get_data();
	while (true) {
		if (*p_str == 0 && *this_str == 0) {
			return false; // Equal.
		} else if (*this_str == 0) {
			return true; // This ended first.
		} else if (*p_str == 0) {
			return false;
		} else if (*this_str != *p_str) {
			return *this_str < *p_str;
		}
		this_str++;
		p_str++;
	}
}

bool String::operator<(const String &p_str) const {
	return operator<(p_str.get_data());
}

bool String::operator<=(const String &p_str) const {
	return !(p_str < *this);
}

bool String::operator>(const String &p_str) const {
	return p_str < *this;
}

bool String::operator>=(const String &p_str) const {
	return !(*this < p_str);
}

uint32_t String::hash() const {
	// djb2: h * 33 + c over the code points up to the terminator.
	const char32_t *chr = get_data();
	uint32_t hashv = 5381;
	uint32_t c;
	while ((c = *chr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint64_t String::hash64() const {
	const char32_t *chr = get_data();
	uint64_t hashv = 5381;
	uint64_t c;
	while ((c = *chr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint32_t String::hash(const char *p_cstr) {
	// Bytes as unsigned values, so a Latin-1 text hashes like the String built from it.
	uint32_t hashv = 5381;
	if (!p_cstr) {
		return hashv;
	}
	const uint8_t *chr = (const uint8_t *)p_cstr;
	uint32_t c;
	while ((c = *chr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}
