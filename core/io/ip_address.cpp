#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <cstring>

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (p_ip.valid != valid || !valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, sizeof(field8)) == 0;
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	memcpy(&field8[12], p_ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return "";
	}
	if (is_ipv4()) {
		return itos(field8[12]) + "." + itos(field8[13]) + "." + itos(field8[14]) + "." + itos(field8[15]);
	}
	String ret;
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			ret += ":";
		}
		const uint16_t num = (uint16_t)((field8[i * 2] << 8) | field8[i * 2 + 1]);
		ret += String::num_int64(num, 16);
	}
	return ret;
}

static bool _ip_is_hex_digit(char32_t c) {
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static int _ip_hex_value(char32_t c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	return c - 'A' + 10;
}

// Reads one group of at most four hexadecimal digits, ending early at the end of the text or at a colon.
// False when the group holds another character.
static bool _parse_hex(const String &p_string, int p_start, uint8_t *p_dst) {
	uint16_t ret = 0;
	for (int i = p_start; i < p_start + 4; i++) {
		if (i >= p_string.length()) {
			break;
		}
		const char32_t c = p_string[i];
		if (c == ':') {
			break;
		}
		if (!_ip_is_hex_digit(c)) {
			ERR_FAIL_V_MSG(false, "Invalid character in IPv6 address: " + p_string + ".");
		}
		ret = (uint16_t)((ret << 4) + _ip_hex_value(c));
	}
	p_dst[0] = (uint8_t)(ret >> 8);
	p_dst[1] = (uint8_t)(ret & 0xff);
	return true;
}

bool IPAddress::_parse_ipv6(const String &p_string) {
	// A slot is the start of a group, or -1 for a run of zero groups ("::").
	static const int ZERO_RUN = -1;
	int parts[8];
	int parts_count = 0;
	bool in_group = false;
	bool ipv4_tail = false;
	int parts_idx = 0;

	for (int i = 0; i < p_string.length(); i++) {
		const char32_t c = p_string[i];
		if (c == ':') {
			if (i == 0) {
				continue;
			}
			if (!in_group) {
				// More slots than an address has groups cannot describe one; they are dropped.
				if (parts_idx < 8) {
					parts[parts_idx++] = ZERO_RUN;
				}
			}
			in_group = false;
		} else if (c == '.') {
			ipv4_tail = true;
		} else if (_ip_is_hex_digit(c)) {
			if (!in_group) {
				if (parts_idx < 8) {
					parts[parts_idx++] = i;
				}
				parts_count++;
			}
			in_group = true;
		} else {
			ERR_FAIL_V_MSG(false, "Invalid character in IPv6 address: " + p_string + ".");
		}
	}

	// Groups written by group slots; an IPv4 tail in the last slot counts as two.
	int written = 0;
	for (int i = 0; i < parts_idx; i++) {
		if (parts[i] != ZERO_RUN) {
			written += (ipv4_tail && i == parts_idx - 1) ? 2 : 1;
		}
	}
	const int zero_groups = 8 - written;

	bool ok = true;
	int idx = 0;
	for (int i = 0; i < parts_idx; i++) {
		if (parts[i] == ZERO_RUN) {
			for (int j = 0; j < zero_groups && idx < 8; j++) {
				field16[idx++] = 0;
			}
			continue;
		}
		if (ipv4_tail && i == parts_idx - 1) {
			if (idx <= 6) {
				ok = _parse_ipv4(p_string, parts[i], &field8[idx * 2]) && ok;
			}
			idx += 2;
		} else {
			if (idx < 8) {
				ok = _parse_hex(p_string, parts[i], &field8[idx * 2]) && ok;
			}
			idx++;
		}
	}
	(void)parts_count;
	return ok;
}

// A piece of a dotted address: digits, optionally after one minus sign; an empty piece reads as 0.
static bool _ip_is_number_piece(const String &p_piece) {
	for (int i = 0; i < p_piece.length(); i++) {
		const char32_t c = p_piece[i];
		if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) {
			return false;
		}
	}
	return true;
}

bool IPAddress::_parse_ipv4(const String &p_string, int p_start, uint8_t *p_ret) {
	const String ip = p_start != 0 ? p_string.substr(p_start) : p_string;
	const int slices = ip.get_slice_count(".");
	ERR_FAIL_COND_V_MSG(slices != 4, false, "Invalid IP address string: " + ip + ".");
	for (int i = 0; i < 4; i++) {
		const String piece = ip.get_slicec('.', i);
		// Letters would read as 0 and make a real-looking address of text that names none.
		ERR_FAIL_COND_V_MSG(!_ip_is_number_piece(piece), false, "Invalid IP address string: " + ip + ".");
		p_ret[i] = (uint8_t)piece.to_int();
	}
	return true;
}

IPAddress::IPAddress(const String &p_string) {
	clear();
	if (p_string == "*") {
		wildcard = true;
	} else if (p_string.contains(":")) {
		// Text that failed to parse names no address: it stays invalid rather than becoming "::".
		if (_parse_ipv6(p_string)) {
			valid = true;
		} else {
			clear();
		}
	} else if (p_string.get_slice_count(".") == 4) {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		if (_parse_ipv4(p_string, 0, &field8[12])) {
			valid = true;
		} else {
			clear();
		}
	} else {
		ERR_PRINT("Invalid IP address.");
	}
}

static void _ip_store_be32(uint8_t *p_dst, uint32_t p_n) {
	p_dst[0] = (uint8_t)(p_n >> 24);
	p_dst[1] = (uint8_t)(p_n >> 16);
	p_dst[2] = (uint8_t)(p_n >> 8);
	p_dst[3] = (uint8_t)p_n;
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (!p_is_v6) {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		field8[12] = (uint8_t)p_a;
		field8[13] = (uint8_t)p_b;
		field8[14] = (uint8_t)p_c;
		field8[15] = (uint8_t)p_d;
	} else {
		_ip_store_be32(&field8[0], p_a);
		_ip_store_be32(&field8[4], p_b);
		_ip_store_be32(&field8[8], p_c);
		_ip_store_be32(&field8[12], p_d);
	}
}

// Scripts see an address as its text.
Variant::Variant(const IPAddress &p_address) :
		Variant(String(p_address)) {
}

Variant::operator IPAddress() const {
	switch (get_type()) {
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			const PackedInt32Array numbers = operator PackedInt32Array();
			if (numbers.size() == 4) {
				return IPAddress(numbers[0], numbers[1], numbers[2], numbers[3]);
			}
		} break;
		default:
			break;
	}
	return IPAddress(operator String());
}
