#pragma once

// IPUnix: host names resolved by the system resolver (getaddrinfo).

#include "core/io/ip.h"

class IPUnix : public IP {
	OVCLASS(IPUnix, IP);

	static IP *_create_unix();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;

	static void make_default();
};
