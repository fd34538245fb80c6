#include "thirdparty/smaz/smaz.h"

#include <cstring>
#include <iterator>
#include <string_view>

// The fixed codebook of the format (smaz by Salvatore Sanfilippo, BSD licence): byte b below 254
// stands for entry b. Decoding depends on every entry exactly as listed, so it must never change.
// clang-format off
static constexpr std::string_view SMAZ_CODEBOOK[] = {
	" ", "the", "e", "t", "a", "of", "o", "and", "i", "n", "s", "e ",
	"r", " th", " t", "in", "he", "th", "h", "he ", "to", "\r\n", "l", "s ",
	"d", " a", "an", "er", "c", " o", "d ", "on", " of", "re", "of ", "t ",
	", ", "is", "u", "at", "   ", "n ", "or", "which", "f", "m", "as", "it",
	"that", "\n", "was", "en", "  ", " w", "es", " an", " i", "\r", "f ", "g",
	"p", "nd", " s", "nd ", "ed ", "w", "ed", "http://", "for", "te", "ing", "y ",
	"The", " c", "ti", "r ", "his", "st", " in", "ar", "nt", ",", " to", "y",
	"ng", " h", "with", "le", "al", "to ", "b", "ou", "be", "were", " b", "se",
	"o ", "ent", "ha", "ng ", "their", "\"", "hi", "from", " f", "in ", "de", "ion",
	"me", "v", ".", "ve", "all", "re ", "ri", "ro", "is ", "co", "f t", "are",
	"ea", ". ", "her", " m", "er ", " p", "es ", "by", "they", "di", "ra", "ic",
	"not", "s, ", "d t", "at ", "ce", "la", "h ", "ne", "as ", "tio", "on ", "n t",
	"io", "we", " a ", "om", ", a", "s o", "ur", "li", "ll", "ch", "had", "this",
	"e t", "g ", "e\r\n", " wh", "ere", " co", "e o", "a ", "us", " d", "ss", "\n\r\n",
	"\r\n\r", "=\"", " be", " e", "s a", "ma", "one", "t t", "or ", "but", "el", "so",
	"l ", "e s", "s,", "no", "ter", " wa", "iv", "ho", "e a", " r", "hat", "s t",
	"ns", "ch ", "wh", "tr", "ut", "/", "have", "ly ", "ta", " ha", " on", "tha",
	"-", " l", "ati", "en ", "pe", " re", "there", "ass", "si", " fo", "wa", "ec",
	"our", "who", "its", "z", "fo", "rs", ">", "ot", "un", "<", "im", "th ",
	"nc", "ate", "><", "ver", "ad", " we", "ly", "ee", " n", "id", " cl", "ac",
	"il", "</", "rt", " wi", "div", "e, ", " it", "whi", " ma", "ge", "x", "e c",
	"men", ".com",
};
// clang-format on
static_assert(std::size(SMAZ_CODEBOOK) == 254, "smaz codes 0 to 253 name codebook entries");

static constexpr uint8_t SMAZ_VERBATIM_BYTE = 254;
static constexpr uint8_t SMAZ_VERBATIM_RUN = 255;

SmazResult smaz_decompress(const uint8_t *p_in, int64_t p_in_size, uint8_t *p_out, int64_t p_out_capacity, int64_t *r_written) {
	if (r_written == nullptr) {
		return SMAZ_ERR_INVALID_ARGUMENT;
	}
	*r_written = 0;
	if (p_in_size < 0 || p_out_capacity < 0 || (p_in == nullptr && p_in_size > 0) || (p_out == nullptr && p_out_capacity > 0)) {
		return SMAZ_ERR_INVALID_ARGUMENT;
	}

	int64_t in_pos = 0;
	int64_t out_pos = 0;
	SmazResult result = SMAZ_OK;
	while (in_pos < p_in_size) {
		const uint8_t code = p_in[in_pos];
		const uint8_t *piece;
		int64_t piece_size;
		int64_t consumed;
		if (code == SMAZ_VERBATIM_BYTE) {
			if (p_in_size - in_pos < 2) {
				result = SMAZ_ERR_INPUT_TRUNCATED;
				break;
			}
			piece = p_in + in_pos + 1;
			piece_size = 1;
			consumed = 2;
		} else if (code == SMAZ_VERBATIM_RUN) {
			// The count byte holds the run's length minus one, so a run copies 1 to 256 bytes.
			if (p_in_size - in_pos < 2) {
				result = SMAZ_ERR_INPUT_TRUNCATED;
				break;
			}
			piece_size = int64_t(p_in[in_pos + 1]) + 1;
			if (p_in_size - in_pos - 2 < piece_size) {
				result = SMAZ_ERR_INPUT_TRUNCATED;
				break;
			}
			piece = p_in + in_pos + 2;
			consumed = 2 + piece_size;
		} else {
			const std::string_view entry = SMAZ_CODEBOOK[code];
			piece = reinterpret_cast<const uint8_t *>(entry.data());
			piece_size = int64_t(entry.size());
			consumed = 1;
		}
		if (p_out_capacity - out_pos < piece_size) {
			result = SMAZ_ERR_OUTPUT_FULL;
			break;
		}
		memcpy(p_out + out_pos, piece, size_t(piece_size));
		out_pos += piece_size;
		in_pos += consumed;
	}
	*r_written = out_pos;
	return result;
}
