// The typed reads and writes every file class shares: numbers in the handle's byte order, text lines,
// tokens, CSV records and length-prefixed strings, all built on get_buffer and store_buffer, so that
// a disk file, a pack entry, a memory buffer and a compressed or encrypted file agree on the bytes.

#include "core/io/file_access.h"

#include "core/io/file_access_line_buffer.h"
#include "core/io/marshalls.h"

#include "core/variant/variant.h"

#include <bit>

template <typename T>
static _FORCE_INLINE_ T file_access_swap(T p_value) {
	if constexpr (sizeof(T) == 2) {
		return __builtin_bswap16(p_value);
	} else if constexpr (sizeof(T) == 4) {
		return __builtin_bswap32(p_value);
	} else {
		return __builtin_bswap64(p_value);
	}
}

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

#define FILE_ACCESS_GET_INTEGER(m_type)                      \
	m_type data = 0;                                         \
	get_buffer((uint8_t *)&data, sizeof(m_type));            \
	return big_endian ? file_access_swap<m_type>(data) : data;

uint16_t FileAccess::get_16() const {
	FILE_ACCESS_GET_INTEGER(uint16_t);
}

uint32_t FileAccess::get_32() const {
	FILE_ACCESS_GET_INTEGER(uint32_t);
}

uint64_t FileAccess::get_64() const {
	FILE_ACCESS_GET_INTEGER(uint64_t);
}

#undef FILE_ACCESS_GET_INTEGER

// Exact binary16 to binary32: subnormal halves become normal floats, NaN payloads are kept.
static float file_access_half_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Shift the subnormal's leading one into the implicit place, counting the exponent down.
			uint32_t e = 113;
			while (!(mantissa & 0x400)) {
				mantissa <<= 1;
				e--;
			}
			mantissa &= 0x3FF;
			bits = sign | (e << 23) | (mantissa << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7F800000 | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	return std::bit_cast<float>(bits);
}

// binary32 to binary16 as files of this format have always held it: the fraction is cut, not
// rounded; every value below 2^-14 becomes positive zero; every NaN one quiet pattern.
static uint16_t file_access_float_to_half(float p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>(p_value);
	const uint32_t sign = (bits >> 16) & 0x8000;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		return (uint16_t)(sign | 0x7C00 | ((exponent == 255 && mantissa) ? 0x3FF : 0));
	}
	if (exponent <= 112) {
		return 0;
	}
	return (uint16_t)(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

float FileAccess::get_half() const {
	return file_access_half_to_float(get_16());
}

float FileAccess::get_float() const {
	return std::bit_cast<float>(get_32());
}

double FileAccess::get_double() const {
	return std::bit_cast<double>(get_64());
}

float FileAccess::get_real() const {
	if (reals_are_doubles) {
		return (float)get_double();
	}
	return get_float();
}

Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
	Vector<uint8_t> data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}

	Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, data, vformat("Can't resize data to %d elements.", p_length));

	const int64_t length = get_buffer(data.ptrw(), p_length);
	if (length < p_length) {
		// A refused call counts as nothing read, so no stale bytes are handed out.
		data.resize(length > 0 ? length : 0);
	}
	return data;
}

String FileAccess::get_line() const {
	FileAccessLineBuffer line;

	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\n' || c == '\0' || get_error() != OK) {
			break;
		}
		if (c != '\r') {
			line.push_back(c);
		}
		c = get_8();
	}
	return line.to_utf8();
}

String FileAccess::get_token() const {
	FileAccessLineBuffer token;
	bool started = false;

	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c <= ' ') {
			if (started) {
				break;
			}
		} else {
			token.push_back(c);
			started = true;
		}
		c = get_8();
	}
	return token.to_utf8();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// A quoted field may hold line breaks: lines join until the quotes pair up.
	String line;
	int quote_count = 0;
	do {
		if (eof_reached()) {
			break;
		}
		const String l = get_line();
		for (int i = 0; i < l.length(); i++) {
			if (l[i] == '"') {
				quote_count++;
			}
		}
		line += l + "\n";
	} while (quote_count % 2);

	if (line.ends_with("\n")) {
		line = line.substr(0, line.length() - 1);
	}

	Vector<String> strings;
	bool in_quote = false;
	String current;
	const char32_t delim = p_delim[0];
	for (int i = 0; i < line.length(); i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			strings.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < line.length() && line[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}

	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	strings.push_back(current);
	return strings;
}

String FileAccess::get_as_text(bool p_skip_cr) const {
	const uint64_t original_pos = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	String text = get_as_utf8_string(p_skip_cr);
	const_cast<FileAccess *>(this)->seek(original_pos);
	return text;
}

String FileAccess::get_as_utf8_string(bool p_skip_cr) const {
	const uint64_t len = get_length();
	Vector<uint8_t> buf;
	if (buf.resize(len + 1) != OK) {
		return String();
	}
	const int64_t r = get_buffer(buf.ptrw(), len);
	ERR_FAIL_COND_V(r != (int64_t)len, String());

	String s;
	s.parse_utf8((const char *)buf.ptr(), len, p_skip_cr);
	return s;
}

String FileAccess::get_pascal_string() {
	const int32_t sl = (int32_t)get_32();
	ERR_FAIL_COND_V(sl < 0, String());
	// The count comes from the file: it must fit in what is left, so a damaged count never
	// allocates beyond the file.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	ERR_FAIL_COND_V(position > length || (uint64_t)sl > length - position, String());

	Vector<uint8_t> cs;
	ERR_FAIL_COND_V(cs.resize(sl + 1) != OK, String());
	const int64_t read = get_buffer(cs.ptrw(), sl);
	const int64_t valid = read > 0 ? read : 0;
	cs.write[valid] = 0;

	String ret;
	ret.parse_utf8((const char *)cs.ptr(), valid);
	return ret;
}

// Reads a count of bytes that a file claims, growing the buffer with what arrives rather than sizing
// it from the claim, so a damaged count costs no more than the bytes really there. Works on handles
// that cannot tell their length, such as pipes.
static Vector<uint8_t> file_access_read_claimed(const FileAccess *p_file, uint32_t p_count) {
	static constexpr uint32_t FIRST_STEP = 1 << 16;
	Vector<uint8_t> buff;
	uint32_t filled = 0;
	while (filled < p_count) {
		const uint32_t step = MIN(p_count - filled, MAX(FIRST_STEP, filled));
		ERR_FAIL_COND_V(buff.resize((int64_t)filled + step) != OK, Vector<uint8_t>());
		const int64_t got = p_file->get_buffer(buff.ptrw() + filled, step);
		if (got > 0) {
			filled += (uint32_t)got;
		}
		if (got < (int64_t)step) {
			break;
		}
	}
	buff.resize(filled);
	return buff;
}

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	const Vector<uint8_t> buff = file_access_read_claimed(this, len);
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant v;
	const Error err = decode_variant(v, buff.ptr(), buff.size(), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to encode Variant.");
	return v;
}

/*************************************************************************/
/* Writes                                                                */
/*************************************************************************/

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

#define FILE_ACCESS_STORE_INTEGER(m_type)                   \
	if (big_endian) {                                       \
		p_dest = file_access_swap<m_type>(p_dest);          \
	}                                                       \
	return store_buffer((const uint8_t *)&p_dest, sizeof(m_type));

bool FileAccess::store_16(uint16_t p_dest) {
	FILE_ACCESS_STORE_INTEGER(uint16_t);
}

bool FileAccess::store_32(uint32_t p_dest) {
	FILE_ACCESS_STORE_INTEGER(uint32_t);
}

bool FileAccess::store_64(uint64_t p_dest) {
	FILE_ACCESS_STORE_INTEGER(uint64_t);
}

#undef FILE_ACCESS_STORE_INTEGER

bool FileAccess::store_half(float p_dest) {
	return store_16(file_access_float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	return store_32(std::bit_cast<uint32_t>(p_dest));
}

bool FileAccess::store_double(double p_dest) {
	return store_64(std::bit_cast<uint64_t>(p_dest));
}

bool FileAccess::store_real(float p_dest) {
	return store_float(p_dest);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString cs = p_string.utf8();
	return store_buffer((const uint8_t *)cs.get_data(), cs.length());
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	for (int i = 0; i < p_values.size(); ++i) {
		if (i > 0) {
			line += p_delim;
		}
		String value = p_values[i];
		if (value.find("\"") != -1 || value.find(p_delim) != -1 || value.find("\n") != -1) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	return store_32(cs.length()) && store_buffer((const uint8_t *)cs.get_data(), cs.length());
}

bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
	const uint64_t len = p_buffer.size();
	if (len == 0) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), len);
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	ERR_FAIL_COND_V(buff.resize(len) != OK, false);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	return store_32(len) && store_buffer(buff);
}
