#pragma once

// The engine's text type: a copy-on-write array of 32-bit code points with a terminating zero,
// and its two byte-string companions, CharString (UTF-8, ASCII or Latin-1 bytes) and
// Char16String (UTF-16 units in machine order).
//
// This header declares the storage, the encodings, concatenation, plain ordering and hashing
// (ustring.cpp). The other groups of String operations live in their own sources; their
// declarations go under the marked sections below.

#include "core/templates/cowdata.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstddef>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "UTF-16 machine order is taken as little-endian");
static_assert(sizeof(wchar_t) == 4, "wchar_t texts are taken as UTF-32");

// Length of a zero-terminated text of any element type.
template <typename T>
constexpr size_t _strlen(const T *p_str) {
	size_t len = 0;
	while (p_str[len] != 0) {
		len++;
	}
	return len;
}

// A text given by its first element and its element count; no terminator is needed.
template <typename Element>
struct StrRange {
	const Element *c_str = nullptr;
	size_t len = 0;

	constexpr StrRange() {}
	constexpr StrRange(const Element *p_c_str, size_t p_len) :
			c_str(p_c_str), len(p_len) {}

	static constexpr StrRange from_c_str(const Element *p_c_str) {
		return StrRange(p_c_str, p_c_str ? _strlen(p_c_str) : 0);
	}
};

// Element access through operator[] on a non-const text: reading gives the element (the
// terminator's 0 at index length()), writing goes through the buffer's copy on write.
template <typename T>
class CharProxy {
	friend class Char16String;
	friend class CharString;
	friend class String;

	const int64_t _index;
	CowData<T> &_cowdata;
	static constexpr T _null = 0;

	_FORCE_INLINE_ CharProxy(const int64_t &p_index, CowData<T> &p_cowdata) :
			_index(p_index), _cowdata(p_cowdata) {}

public:
	_FORCE_INLINE_ CharProxy(const CharProxy<T> &p_other) :
			_index(p_other._index), _cowdata(p_other._cowdata) {}

	_FORCE_INLINE_ operator T() const {
		if (unlikely(_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(_index);
	}

	_FORCE_INLINE_ const T *operator&() const { return _cowdata.ptr() + _index; }

	_FORCE_INLINE_ void operator=(const T &p_other) const { _cowdata.set(_index, p_other); }
	_FORCE_INLINE_ void operator=(const CharProxy<T> &p_other) const { _cowdata.set(_index, p_other.operator T()); }
};

// UTF-16 units in machine order, zero-terminated like String.
class Char16String {
	CowData<char16_t> _cowdata;
	static constexpr char16_t _null = 0;

public:
	_FORCE_INLINE_ char16_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char16_t *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ char16_t get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const char16_t &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const char16_t &operator[](int64_t p_index) const {
		if (unlikely(p_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ CharProxy<char16_t> operator[](int64_t p_index) { return CharProxy<char16_t>(p_index, _cowdata); }

	int64_t length() const;
	const char16_t *get_data() const;
};

// Bytes (UTF-8, ASCII or Latin-1), zero-terminated like String.
class CharString {
	CowData<char> _cowdata;
	static constexpr char _null = 0;

public:
	_FORCE_INLINE_ char *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ char get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const char &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const char &operator[](int64_t p_index) const {
		if (unlikely(p_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ CharProxy<char> operator[](int64_t p_index) { return CharProxy<char>(p_index, _cowdata); }

	int64_t length() const;
	const char *get_data() const;

	CharString &operator+=(char p_char);
	CharString &operator=(const char *p_cstr);
	void copy_from(const char *p_cstr);

	_FORCE_INLINE_ CharString() {}
	_FORCE_INLINE_ CharString(const char *p_cstr) { copy_from(p_cstr); }
};

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;
	static constexpr char32_t _replacement_char = 0xfffd;

	// Stores p_char, or U+FFFD with its message when it is a surrogate or beyond U+10FFFF.
	void _store_validated(int64_t p_index, char32_t p_char);

public:
	// ---- Storage ----

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	// Element count, terminator included (0 for the empty String).
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	_FORCE_INLINE_ char32_t get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const char32_t &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const char32_t &operator[](int64_t p_index) const {
		if (unlikely(p_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ CharProxy<char32_t> operator[](int64_t p_index) { return CharProxy<char32_t>(p_index, _cowdata); }

	_FORCE_INLINE_ int64_t length() const {
		const int64_t s = size();
		return s ? s - 1 : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }

	// Never null: the empty String gives a static empty text.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }

	// ---- Construction from encodings ----

	void parse_latin1(const StrRange<char> &p_cstr);
	void parse_utf32(const StrRange<char32_t> &p_cstr);
	void copy_from_unchecked(const char32_t *p_char, int64_t p_length);

	// A negative length reads up to the first zero.
	Error parse_utf8(const char *p_utf8, int64_t p_len = -1, bool p_strip_cr = false);
	Error parse_utf16(const char16_t *p_utf16, int64_t p_len = -1, bool p_little_endian_default = true);

	static String utf8(const char *p_utf8, int64_t p_len = -1);
	static String utf16(const char16_t *p_utf16, int64_t p_len = -1);
	static String chr(char32_t p_char);

	// ---- Conversion out ----

	CharString utf8() const;
	Char16String utf16() const;
	CharString ascii(bool p_allow_latin1 = false) const;

	// Prints a decoding or encoding diagnostic; p_replaced marks a message whose character was
	// replaced with U+FFFD. The caller goes on.
	void print_unicode_error(const String &p_message, bool p_replaced = false) const;

	// ---- Concatenation ----

	String &operator+=(const String &p_str);
	String &operator+=(char32_t p_char);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(const char32_t *p_str);

	String operator+(const String &p_str) const;
	String operator+(char32_t p_char) const;

	// ---- Equality, order and hash ----

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const;
	// C-string comparison works on ASCII: bytes are widened with their sign.
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const;

	bool operator<(const char32_t *p_str) const;
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const;
	bool operator>(const String &p_str) const;
	bool operator>=(const String &p_str) const;

	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);

	// ---- Case mapping and orderings (ustring_case.cpp) ----

	// One-to-one mappings through the Unicode tables; a code point without a mapping is returned as is.
	static char32_t char_uppercase(char32_t p_char);
	static char32_t char_lowercase(char32_t p_char);
	String to_upper() const;
	String to_lower() const;

	// Three-way comparisons: -1, 0 or 1 for this String against p_str. The natural orders compare
	// runs of digits by value; the file orders add the rule for leading underscores.
	signed char casecmp_to(const String &p_str) const;
	signed char nocasecmp_to(const String &p_str) const;
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	// ---- Searching, slicing and matching (ustring_search.cpp) ----

	// Positions and counts are in code points; -1 means "not found". The forms ending in "n"
	// ignore case by lowering both sides. The C-string forms expect ASCII.
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	// A negative p_from starts as far right as the key fits.
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	// The first position where any key matches; r_key receives that key's index.
	int findmk(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	// Whether find (findn) sees the text anywhere; an empty text is found nowhere.
	_FORCE_INLINE_ bool contains_char(char32_t p_char) const { return find_char(p_char) != -1; }
	_FORCE_INLINE_ bool contains(const String &p_str) const { return find(p_str) != -1; }
	_FORCE_INLINE_ bool containsn(const String &p_str) const { return findn(p_str) != -1; }

	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;

	// A count of -1 takes the rest of the text.
	String substr(int p_from, int p_chars = -1) const;
	// A negative count leaves that many code points off the end.
	String left(int p_len) const;
	String insert(int p_at_pos, const String &p_string) const;
	String erase(int p_pos, int p_chars = 1) const;
	// Whitespace here is every code point up to the space.
	String strip_edges(bool p_left = true, bool p_right = true) const;

	// Non-overlapping occurrences within [p_from, p_to); a p_to of 0 means the end.
	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	int _count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const;

	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	bool _base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const;

	bool is_quoted() const;

	// Wildcards: "*" matches any run, "?" any one character except ".". matchn ignores case.
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;

	Vector<String> bigrams() const;
	// Sorensen-Dice coefficient over the bigrams of both texts.
	float similarity(const String &p_string) const;

	// ---- Splitting, slices and joining (ustring_split.cpp) ----
	// (declarations added by the splitting work)

	// Pieces between occurrences of the separator, left to right. An empty separator makes every
	// character a piece. A positive p_split_limit gives at most p_split_limit + 1 pieces, the last
	// holding the unsplit rest.
	Vector<String> split(const String &p_splitter, bool p_keep_empty = true, int p_split_limit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_keep_empty = true, int p_split_limit = 0) const;
	// The same from the right: with a limit, the first piece holds the unsplit rest.
	Vector<String> rsplit(const String &p_splitter, bool p_keep_empty = true, int p_split_limit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_keep_empty = true, int p_split_limit = 0) const;
	// The runs of code points above the space.
	Vector<String> split_spaces() const;
	// Pieces read as numbers where they stand; a piece that is no number gives 0. An empty
	// separator is never found, so the whole text is one piece.
	Vector<double> split_floats(const String &p_splitter, bool p_keep_empty = true) const;
	Vector<float> split_floats_mk(const Vector<String> &p_splitters, bool p_keep_empty = true) const;
	Vector<int> split_ints(const String &p_splitter, bool p_keep_empty = true) const;

	// One piece of what split would give with empty pieces kept, without building the list.
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;

	// The parts with this String between each two.
	String join(const Vector<String> &p_parts) const;
	//
	//
	//
	//

	// ---- Numbers, hexadecimal and digests (ustring_number.cpp) ----
	// (declarations added by the numbers work)

	// Lenient decimal: only the part before the first "." counts, a "-" before any non-zero digit
	// flips the sign and every other non-digit is skipped. Overflow reports and saturates.
	int64_t to_int() const;
	// Strict prefix: skips up to the first digit, "-" or "+", then reads digits up to the first
	// non-digit. The text ends at a zero or after p_len code points (a negative p_len: only at the
	// zero). Overflow saturates, with a report unless p_saturate is set.
	static int64_t to_int(const char32_t *p_str, int64_t p_len = -1, bool p_saturate = false);
	bool is_valid_int() const;
	bool is_numeric() const;
	// An optional "-", an optional "0x" (or "0b"), then digits; an invalid digit gives 0.
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	double to_float() const;
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);

	// Fixed notation; a negative p_decimals chooses 14 significant places for large values.
	static String num(double p_num, int p_decimals = -1);
	static String num_real(double p_num, bool p_append_point_zero = true);
	static String num_real(float p_num, bool p_append_point_zero = true);
	static String num_scientific(double p_num);
	static String num_int64(int64_t p_num, int p_base = 10, bool p_upper_case_digits = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_upper_case_digits = false);
	static int num_characters(int64_t p_int);

	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	static String md5(const uint8_t *p_md5);
	Vector<uint8_t> hex_decode() const;

	// Digests of the UTF-8 bytes; the empty text or vector, with a report, when hashing fails.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;
	//
	//
	//
	//

	// ---- Identifier case styles (ustring_case_style.cpp) ----

	// Lower case with "_" cut in at the word boundaries of CamelCase and at digit runs.
	String _camelcase_to_underscore() const;
	// Words separated by single spaces, each beginning with its upper-case letter.
	String capitalize() const;
	String to_camel_case() const;
	String to_pascal_case() const;
	String to_snake_case() const;

	// ---- URL parsing (ustring_url.cpp) ----
	// (declarations added by the URL work)

	// Splits a URL into its lower-case scheme (with "://"), lower-case host (without brackets),
	// port (0 when absent), path (from its "/", with the query) and fragment (without "#").
	// ERR_INVALID_PARAMETER for an empty host, an unclosed "[", a bare IPv6 host, or a port that is
	// not an integer from 1 to 65535; the outputs then hold what was read up to that point.
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;
	//
	//
	//
	//

	// ---- Editing (ustring_edit.cpp) ----
	// (declarations added by the editing work)

	// Every occurrence of the key, left to right and without overlap; replacen ignores case. A
	// C-string key is ASCII, a C-string replacement Latin-1.
	template <typename Text>
	String _replace_common(const Text &p_key, const Text &p_with, bool p_case_insensitive) const;
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;

	// Results that would pass 2147483647 code points are refused with a report.
	String repeat(int p_count) const;
	String reverse() const;
	// A negative count leaves that many code points off the start.
	String right(int p_len) const;
	char32_t unicode_at(int p_idx) const;

	// indent prefixes every line that has text; dedent removes the indentation of the first line
	// with text from every line.
	String indent(const String &p_prefix) const;
	String dedent() const;
	// Drops the control characters 0 to 31.
	String strip_escapes() const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	String quote(const String &p_quote = "\"") const;
	String unquote() const;

	// The encoded text without a terminator; multi-byte units in little-endian order.
	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	//
	//
	//
	//

	// ---- Escapes and encodings (ustring_escape.cpp) ----
	// (declarations added by the escapes work)

	// C escapes for the control characters with a letter form, backslash and both quotes;
	// c_unescape reads them back left to right, so it undoes c_escape for every text.
	String c_escape() const;
	// Only the backslash and the double quote.
	String c_escape_multiline() const;
	String c_unescape() const;
	// The content of a valid JSON string: every control character is escaped.
	String json_escape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	// The five named entities and numeric references of Unicode scalar values; anything else
	// stays as text.
	String xml_unescape() const;
	// Percent-encoded UTF-8; only letters, digits, "-", ".", "_" and "~" stay.
	String uri_encode() const;
	// "%" and two upper-case hexadecimal digits, and "+" for a space; a sequence that would
	// decode to a zero byte stays as text.
	String uri_decode() const;
	// The name as it is, or quoted and escaped when it holds a character that the text formats
	// cannot take bare.
	String property_name_encode() const;
	//
	//
	//
	//

	// ---- Paths (ustring_path.cpp) ----
	// (declarations added by the path work)

	// Paths as text: "/" and the backslash are both separators. A prefix (a scheme with "://",
	// the two slashes of a network share, a leading separator or a drive) is kept as it is.
	bool is_network_share_path() const;
	bool is_absolute_path() const;
	bool is_relative_path() const;
	// A resource path that names no sub-resource ("::").
	bool is_resource_file() const;
	// Removes "." and empty components and resolves ".." against the component before it.
	String simplify_path() const;
	String get_base_dir() const;
	String get_file() const;
	String get_extension() const;
	String get_basename() const;
	String path_join(const String &p_file) const;
	// The relative path, ending in "/", from this directory to p_path; p_path itself when the
	// two have different drives or schemes.
	String path_to(const String &p_path) const;
	String path_to_file(const String &p_path) const;
	//
	//
	//
	//

	// ---- Formatting (ustring_format.cpp) ----
	// (declarations added by the formatting work)

	// Array and Variant are named with their class keys, since their own headers include this one.
	// The engine's printf over a list of values: on failure the result is the error text alone and
	// *r_error (when given) stays true. Field widths and precisions above 1048576 are refused.
	String sprintf(const class Array &p_values, bool *r_error) const;
	// Placeholders ("_" stands for the key) filled from an Array, a Dictionary or an object's
	// properties; later substitutions see the text of earlier ones.
	String format(const class Variant &p_values, const String &p_placeholder = "{_}") const;
	// A byte count in B, KiB, MiB, GiB, TiB, PiB or EiB with up to three significant decimals.
	static String humanize_size(uint64_t p_size);
	// Exactly p_digits decimals: extra ones are cut, not rounded; none and no point below 1.
	String pad_decimals(int p_digits) const;
	// At least p_digits digits before the point, the zeros going after any sign.
	String pad_zeros(int p_digits) const;
	// The whole fill text is repeated, so a fill of several characters may pass p_min_length.
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	//
	//
	//
	//

	// ---- Validation and sanitising (ustring_validate.cpp) ----
	// (declarations added by the validation work)

	// Not empty, no leading digit, only ASCII letters, digits and "_". is_valid_identifier is
	// the same test.
	bool is_valid_ascii_identifier() const;
	bool is_valid_identifier() const;
	// Unicode XID_Start (or "_") first, XID_Continue after it.
	bool is_valid_unicode_identifier() const;
	// "_" in front when the first code point cannot start an identifier, and "_" in place of
	// every code point that cannot continue one.
	String validate_unicode_identifier() const;
	bool is_valid_hex_number(bool p_with_prefix) const;
	// Digits with at most one "." and an optional exponent whose digits may be missing ("1e").
	bool is_valid_float() const;
	// Not empty, no white space at either end and none of : / \ ? * " | % < >.
	bool is_valid_filename() const;
	String validate_filename() const;
	// "_" in place of each of . : @ / " %.
	String validate_node_name() const;
	// A dotted IPv4 address with every part 0 to 255, or an IPv6 address of eight groups (fewer
	// with one "::"), which may end in a dotted IPv4 address.
	bool is_valid_ip_address() const;
	bool is_valid_html_color() const;
	//
	//
	//
	//

	// ---- Construction ----

	_FORCE_INLINE_ String() {}
	_FORCE_INLINE_ String(const String &p_str) = default;
	_FORCE_INLINE_ String(String &&p_str) = default;
	_FORCE_INLINE_ String &operator=(const String &p_str) = default;
	_FORCE_INLINE_ String &operator=(String &&p_str) = default;

	// Latin-1: each byte up to the first zero is one code point.
	String(const char *p_str);
	// Validated UTF-32 up to the first zero.
	String(const char32_t *p_str);
};

// Free operators with the C string first.
bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
String operator+(const char *p_chr, const String &p_str);

typedef Vector<String> PackedStringArray;

// ---- Case mapping and orderings: free functions ----
// (free declarations added by the case-mapping work)
//
//
//
//

// ---- Searching, slicing and matching: free functions ----

// The word around p_col for text editing: a run of letters, digits and "_", or a run of symbol
// characters. False (and r_beg, r_end untouched) on whitespace.
bool select_word(const String &p_s, int p_col, int &r_beg, int &r_end);

// ---- Splitting, slices and joining: free functions ----
// (free declarations added by the splitting work)
//
//
//
//

// ---- Numbers, hexadecimal and digests: free functions ----
// (free declarations added by the numbers work)

// The engine's locale-free decimal reader: leading tabs, line feeds and spaces, a sign, digits with
// at most one ".", and an optional exponent. Stores where reading stopped (the start of the text
// when no digit was read). Not always the correctly rounded double, but what every text format of
// the engine reads.
double built_in_strtod(const char32_t *p_string, const char32_t **r_end = nullptr);

String itos(int64_t p_val);
//
//
//
//

// ---- Identifier case styles: free functions ----
// (free declarations added by the identifier-style work)
//
//
//
//

// ---- URL parsing: free functions ----
// (free declarations added by the URL work)
//
//
//
//

// ---- Editing: free functions ----
// (free declarations added by the editing work)
//
//
//
//

// ---- Escapes and encodings: free functions ----
// (free declarations added by the escapes work)
//
//
//
//

// ---- Paths: free functions ----
// (free declarations added by the path work)
//
//
//
//

// ---- Formatting: free functions ----
// (free declarations added by the formatting work)

// String::num with automatic decimals.
String rtos(double p_val);
String rtoss(double p_val);
String uitos(uint64_t p_val);
// The translation of a text that the engine itself shows: the editor's translation when it has one,
// else the main one; the text itself without a translation server.
String RTR(const String &p_text, const String &p_context = "");
//
//
//
//

// ---- Validation and sanitising: free functions ----
// (free declarations added by the validation work)
//
//
//
//
