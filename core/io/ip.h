#pragma once

// IP: the host-name resolver and the list of local interfaces. Names are resolved either on the
// caller's thread or through a queue of requests served by one resolver thread; both share a cache
// keyed by address type and host name, so a name is asked of the system once. The lookups themselves
// belong to the platform's subclass.

#include "core/io/ip_address.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

struct _IP_ResolverPrivate;

class IP : public Object {
	OVCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1,
	};

	typedef int ResolverID;

	struct Interface_Info {
		String name;
		String name_friendly;
		String index;
		List<IPAddress> ip_addresses;
	};

private:
	_IP_ResolverPrivate *resolver = nullptr;

	PackedStringArray _get_local_addresses() const;
	TypedArray<Dictionary> _get_local_interfaces() const;

	static IP *singleton;
	static void _resolver_thread_function(void *p_self);

protected:
	static IP *(*_create)();
	static void _bind_methods();

	// Stops the resolver thread after its last pass. A platform subclass calls it from its own
	// destructor, while its lookups can still be called; the base destructor calls it again harmlessly.
	void _stop_resolver();

public:
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	// The platform appends the host's addresses, each once, in the order its resolver gives them, and
	// nothing when the name does not resolve. Called from any thread.
	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	// The platform fills one entry per interface holding an IPv4 or IPv6 address, in the order met.
	virtual void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const = 0;

	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
	void clear_cache(const String &p_hostname = "");

	static IP *get_singleton() { return singleton; }
	static IP *create();

	IP();
	~IP() override;
};

VARIANT_ENUM_CAST(IP::Type)
VARIANT_ENUM_CAST(IP::ResolverStatus)
