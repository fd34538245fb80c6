#include "core/string/ustring.h"

#include "core/error/error_macros.h"

#include <climits>

// Cutting a String into pieces at separators (from either end, with an optional limit), into
// words at whitespace or straight into lists of numbers; reading one piece by its index; and
// joining pieces. Positions are the 32-bit ones of the searching functions, so texts longer than
// they can address are refused with a report instead of being cut at wrapped positions.

static int64_t ustring_split_key_length(const String &p_key) {
	return p_key.length();
}

static int64_t ustring_split_key_length(const char *p_key) {
	return p_key ? (int64_t)strlen(p_key) : 0;
}

// Whether the searching functions can address every position of p_text.
static bool ustring_split_addressable(const String &p_text) {
	ERR_FAIL_COND_V_MSG(p_text.length() > INT32_MAX, false, "The text is too long to split.");
	return true;
}

// Appends a piece of p_text, copied once and written straight into its slot of the list. Every
// code point was validated when p_text was built, so no check is repeated; the whole text is
// shared instead of copied.
static void ustring_split_append(Vector<String> &r_pieces, const String &p_text, int64_t p_from, int64_t p_count) {
	r_pieces.push_back(String());
	if (p_count <= 0) {
		return;
	}
	String &piece = r_pieces.ptrw()[r_pieces.size() - 1];
	if (p_from == 0 && p_count == p_text.length()) {
		piece = p_text;
		return;
	}
	if (piece.resize(p_count + 1) != OK) {
		return;
	}
	char32_t *dst = piece.ptrw();
	memcpy(dst, p_text.ptr() + p_from, (size_t)p_count * sizeof(char32_t));
	dst[p_count] = 0;
}

/*************************************************************************/
/* Splitting into Strings                                                */
/*************************************************************************/

template <typename Key>
static Vector<String> ustring_split(const String &p_text, const Key &p_splitter, bool p_keep_empty, int p_split_limit) {
	Vector<String> ret;
	if (p_text.is_empty()) {
		if (p_keep_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	if (!ustring_split_addressable(p_text)) {
		return ret;
	}
	const int64_t len = p_text.length();
	const int64_t key_len = ustring_split_key_length(p_splitter);
	int64_t from = 0;
	while (true) {
		int64_t end;
		if (key_len == 0) {
			end = from + 1; // Every character is a piece.
		} else {
			end = p_text.find(p_splitter, (int)from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_keep_empty || end > from) {
			if (p_split_limit > 0 && ret.size() == p_split_limit) {
				ustring_split_append(ret, p_text, from, len - from); // The unsplit rest.
				break;
			}
			ustring_split_append(ret, p_text, from, end - from);
		}
		if (end == len) {
			break;
		}
		from = end + key_len;
	}
	return ret;
}

Vector<String> String::split(const String &p_splitter, bool p_keep_empty, int p_split_limit) const {
	return ustring_split(*this, p_splitter, p_keep_empty, p_split_limit);
}

Vector<String> String::split(const char *p_splitter, bool p_keep_empty, int p_split_limit) const {
	return ustring_split(*this, p_splitter, p_keep_empty, p_split_limit);
}

template <typename Key>
static Vector<String> ustring_rsplit(const String &p_text, const Key &p_splitter, bool p_keep_empty, int p_split_limit) {
	Vector<String> ret;
	if (!ustring_split_addressable(p_text)) {
		return ret;
	}
	const int64_t key_len = ustring_split_key_length(p_splitter);
	int64_t end = p_text.length();
	while (end >= key_len) {
		if (p_split_limit > 0 && ret.size() == p_split_limit) {
			break;
		}
		int64_t pos;
		if (key_len == 0) {
			pos = end == 1 ? -1 : end - 1;
		} else {
			pos = p_text.rfind(p_splitter, (int)(end - key_len));
		}
		if (pos < 0) {
			ustring_split_append(ret, p_text, 0, end);
			ret.reverse();
			return ret;
		}
		const int64_t piece_start = pos + key_len;
		if (p_keep_empty || piece_start < end) {
			ustring_split_append(ret, p_text, piece_start, end - piece_start);
		}
		end = pos;
	}
	if (p_keep_empty || end > 0) {
		ustring_split_append(ret, p_text, 0, end);
	}
	ret.reverse();
	return ret;
}

Vector<String> String::rsplit(const String &p_splitter, bool p_keep_empty, int p_split_limit) const {
	return ustring_rsplit(*this, p_splitter, p_keep_empty, p_split_limit);
}

Vector<String> String::rsplit(const char *p_splitter, bool p_keep_empty, int p_split_limit) const {
	return ustring_rsplit(*this, p_splitter, p_keep_empty, p_split_limit);
}

Vector<String> String::split_spaces() const {
	Vector<String> ret;
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t i = 0;
	while (i < len) {
		while (i < len && src[i] <= 0x20) {
			i++;
		}
		const int64_t from = i;
		while (i < len && src[i] > 0x20) {
			i++;
		}
		if (i > from) {
			ustring_split_append(ret, *this, from, i - from);
		}
	}
	return ret;
}

/*************************************************************************/
/* Splitting into numbers                                                */
/*************************************************************************/

// Walks the pieces as split does without a limit and reads each kept one in place: one private
// copy of the text has a terminator written where each piece ends, so a reader never runs into
// the separator or the next piece. p_find gives the next separator's position (or -1) and its
// length.
template <typename Find, typename Read>
static void ustring_split_numbers(const String &p_text, bool p_keep_empty, const Find &p_find, const Read &p_read) {
	const int64_t len = p_text.length();
	if (len == 0) {
		if (p_keep_empty) {
			p_read(U"", (int64_t)0);
		}
		return;
	}
	if (!ustring_split_addressable(p_text)) {
		return;
	}
	String buffer = p_text;
	char32_t *text = buffer.ptrw();
	int64_t from = 0;
	while (true) {
		int64_t key_len = 0;
		int64_t end = p_find(from, key_len);
		if (end < 0) {
			end = len;
		}
		if (p_keep_empty || end > from) {
			text[end] = 0;
			p_read(text + from, end - from);
		}
		if (end == len) {
			break;
		}
		from = end + key_len;
	}
}

// The pieces between occurrences of one separator; an empty one is never found.
template <typename Read>
static void ustring_split_numbers(const String &p_text, const String &p_splitter, bool p_keep_empty, const Read &p_read) {
	const int64_t key_len = p_splitter.length();
	ustring_split_numbers(
			p_text, p_keep_empty,
			[&](int64_t p_from, int64_t &r_key_len) {
				r_key_len = key_len;
				return (int64_t)p_text.find(p_splitter, (int)p_from);
			},
			p_read);
}

Vector<double> String::split_floats(const String &p_splitter, bool p_keep_empty) const {
	Vector<double> ret;
	ustring_split_numbers(*this, p_splitter, p_keep_empty, [&](const char32_t *p_piece, int64_t p_piece_len) {
		ret.push_back(built_in_strtod(p_piece));
	});
	return ret;
}

Vector<float> String::split_floats_mk(const Vector<String> &p_splitters, bool p_keep_empty) const {
	// An empty separator would be found at every position without moving on; like the single
	// separator forms, it is never found.
	Vector<String> splitters;
	for (const String &splitter : p_splitters) {
		if (!splitter.is_empty()) {
			splitters.push_back(splitter);
		}
	}
	Vector<float> ret;
	ustring_split_numbers(
			*this, p_keep_empty,
			[&](int64_t p_from, int64_t &r_key_len) {
				int key = 0;
				const int pos = findmk(splitters, (int)p_from, &key);
				r_key_len = pos < 0 ? 1 : splitters[key].length();
				return (int64_t)pos;
			},
			[&](const char32_t *p_piece, int64_t p_piece_len) {
				ret.push_back((float)built_in_strtod(p_piece));
			});
	return ret;
}

Vector<int> String::split_ints(const String &p_splitter, bool p_keep_empty) const {
	Vector<int> ret;
	ustring_split_numbers(*this, p_splitter, p_keep_empty, [&](const char32_t *p_piece, int64_t p_piece_len) {
		// Read as 64 bits and kept modulo 2^32.
		ret.push_back((int)to_int(p_piece, p_piece_len, false));
	});
	return ret;
}

/*************************************************************************/
/* Slices                                                                */
/*************************************************************************/

template <typename Key>
static String ustring_get_slice(const String &p_text, const Key &p_splitter, int p_slice) {
	const int64_t key_len = ustring_split_key_length(p_splitter);
	if (p_text.is_empty() || key_len == 0 || p_slice < 0 || !ustring_split_addressable(p_text)) {
		return String();
	}
	int64_t pos = p_text.find(p_splitter, 0);
	if (pos < 0) {
		return p_text; // Without any separator every index gives the whole text.
	}
	const int64_t len = p_text.length();
	int64_t from = 0;
	for (int i = 0;; i++) {
		if (pos < 0) {
			pos = len;
		}
		if (i == p_slice) {
			return p_text.substr((int)from, (int)(pos - from));
		}
		if (pos == len) {
			return String();
		}
		from = pos + key_len;
		pos = p_text.find(p_splitter, (int)from);
	}
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return ustring_get_slice(*this, p_splitter, p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return ustring_get_slice(*this, p_splitter, p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const char32_t *src = ptr();
	const int64_t len = length();
	int64_t from = 0;
	int count = 0;
	for (int64_t i = 0; i <= len; i++) {
		// The terminator ends the last run; a zero separator thus never splits.
		if (i == len || src[i] == p_splitter) {
			if (count == p_slice) {
				return substr((int)from, (int)(i - from));
			}
			count++;
			from = i + 1;
		}
	}
	return String();
}

template <typename Key>
static int ustring_get_slice_count(const String &p_text, const Key &p_splitter) {
	const int64_t key_len = ustring_split_key_length(p_splitter);
	if (p_text.is_empty() || key_len == 0 || !ustring_split_addressable(p_text)) {
		return 0;
	}
	int slices = 1;
	int64_t pos = 0;
	while ((pos = p_text.find(p_splitter, (int)pos)) >= 0) {
		slices++;
		pos += key_len;
	}
	return slices;
}

int String::get_slice_count(const String &p_splitter) const {
	return ustring_get_slice_count(*this, p_splitter);
}

int String::get_slice_count(const char *p_splitter) const {
	return ustring_get_slice_count(*this, p_splitter);
}

/*************************************************************************/
/* Joining                                                               */
/*************************************************************************/

String String::join(const Vector<String> &p_parts) const {
	const int64_t part_count = p_parts.size();
	if (part_count == 0) {
		return String();
	}
	if (part_count == 1) {
		return p_parts[0];
	}
	const int64_t separator_len = length();
	int64_t total = (part_count - 1) * separator_len;
	for (const String &part : p_parts) {
		total += part.length();
	}
	if (total == 0) {
		return String();
	}
	ERR_FAIL_COND_V_MSG(total > INT32_MAX, String(), "The joined text would be too long.");

	String ret;
	if (ret.resize(total + 1) != OK) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	const char32_t *separator = get_data();
	for (int64_t i = 0; i < part_count; i++) {
		if (i > 0 && separator_len > 0) {
			memcpy(dst, separator, (size_t)separator_len * sizeof(char32_t));
			dst += separator_len;
		}
		const String &part = p_parts[i];
		const int64_t part_len = part.length();
		if (part_len > 0) {
			memcpy(dst, part.ptr(), (size_t)part_len * sizeof(char32_t));
			dst += part_len;
		}
	}
	*dst = 0;
	return ret;
}
