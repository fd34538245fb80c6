#pragma once

// IP: the host-name resolver. Lookups go to the platform's subclass; their results are cached per
// address type and host name, so a name is asked of the system once.

#include "core/io/ip_address.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class IP : public Object {
	OVCLASS(IP, Object);

public:
	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

private:
	static IP *singleton;

	Mutex mutex;
	HashMap<String, List<IPAddress>> cache;

	static String _cache_key(const String &p_hostname, Type p_type) { return itos(p_type) + p_hostname; }

protected:
	static IP *(*_create)();

public:
	// The platform appends the host's addresses, each once, in the order its resolver gives them, and
	// nothing when the name does not resolve. Called from any thread.
	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;

	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	void clear_cache(const String &p_hostname = "");

	static IP *get_singleton() { return singleton; }
	static IP *create();

	IP();
	~IP() override;
};
