#pragma once

// IPAddress: one IPv4 or IPv6 host address, always stored in its IPv6 form (an IPv4 address as the
// IPv4-mapped IPv6 address), with a validity flag and the wildcard "*" that stands for any local address.

#include "core/string/ustring.h"

#include <cstdint>

class IPAddress {
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

	// Both report what they cannot read and then return false.
	bool _parse_ipv6(const String &p_string);
	static bool _parse_ipv4(const String &p_string, int p_start, uint8_t *p_ret);

public:
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	void clear();
	bool is_wildcard() const { return wildcard; }
	bool is_valid() const { return valid; }
	bool is_ipv4() const;
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const { return field8; }
	void set_ipv6(const uint8_t *p_buf);

	operator String() const;

	IPAddress(const String &p_string);
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() { clear(); }
};
