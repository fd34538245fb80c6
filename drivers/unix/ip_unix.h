#pragma once

// IPUnix: host names resolved by the system resolver (getaddrinfo), interfaces listed by getifaddrs.

#include "core/io/ip.h"

class IPUnix : public IP {
	OVCLASS(IPUnix, IP);

	static IP *_create_unix();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override;

	static void make_default();

	~IPUnix() override { _stop_resolver(); }
};
