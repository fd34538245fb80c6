#include "core/io/ip.h"

#include "core/error/error_macros.h"
#include "core/io/ip_address_bind.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"

#include <atomic>

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

struct _IP_ResolverPrivate {
	struct QueueItem {
		std::atomic<int32_t> status{ IP::RESOLVER_STATUS_NONE };
		List<IPAddress> response;
		String hostname;
		IP::Type type = IP::TYPE_NONE;
		// Counts the requests a slot has served, so a late answer to an erased request is told apart
		// from the request that reuses its slot.
		uint64_t generation = 0;
	};

	QueueItem queue[IP::RESOLVER_MAX_QUERIES];
	Mutex mutex;
	Semaphore sem;
	Thread thread;
	std::atomic<bool> thread_abort{ false };
	HashMap<String, List<IPAddress>> cache;

	static String get_cache_key(const String &p_hostname, IP::Type p_type) { return itos(p_type) + p_hostname; }

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}

	void resolve_queues(const IP *p_ip) {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING) {
				continue;
			}
			String hostname;
			IP::Type type;
			uint64_t generation;
			{
				MutexLock lock(mutex);
				hostname = queue[i].hostname;
				type = queue[i].type;
				generation = queue[i].generation;
			}

			// The system lookup may take long: the lock stays free meanwhile.
			List<IPAddress> response;
			p_ip->_resolve_hostname(response, hostname, type);

			MutexLock lock(mutex);
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING || queue[i].generation != generation) {
				continue;
			}
			if (!response.is_empty()) {
				cache[get_cache_key(hostname, type)] = response;
			}
			queue[i].response = response;
			queue[i].status.store(response.is_empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE);
		}
	}
};

void IP::_resolver_thread_function(void *p_self) {
	IP *ip = static_cast<IP *>(p_self);
	_IP_ResolverPrivate *resolver = ip->resolver;
	while (!resolver->thread_abort.load()) {
		resolver->sem.wait();
		resolver->resolve_queues(ip);
	}
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);
	List<IPAddress> res;

	resolver->mutex.lock();
	if (resolver->cache.has(key)) {
		res = resolver->cache[key];
	} else {
		// Unlocked, so that the resolver thread goes on with other requests meanwhile.
		resolver->mutex.unlock();
		_resolve_hostname(res, p_hostname, p_type);
		resolver->mutex.lock();
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	resolver->mutex.unlock();

	PackedStringArray result;
	for (const IPAddress &address : res) {
		result.push_back(address);
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.is_empty() ? IPAddress() : IPAddress(addresses[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);
	_IP_ResolverPrivate::QueueItem &item = resolver->queue[id];
	item.hostname = p_hostname;
	item.type = p_type;
	item.generation++;
	if (resolver->cache.has(key)) {
		item.response = resolver->cache[key];
		item.status.store(RESOLVER_STATUS_DONE);
	} else {
		item.response = List<IPAddress>();
		item.status.store(RESOLVER_STATUS_WAITING);
		if (resolver->thread.is_started()) {
			resolver->sem.post();
		} else {
			resolver->resolve_queues(this);
		}
	}
	return id;
}

#define IP_CHECK_RESOLVER_ID(m_id, m_ret) \
	ERR_FAIL_INDEX_V_MSG(m_id, IP::RESOLVER_MAX_QUERIES, m_ret, vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", m_id, IP::RESOLVER_MAX_QUERIES))

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	IP_CHECK_RESOLVER_ID(p_id, RESOLVER_STATUS_NONE);
	const ResolverStatus status = (ResolverStatus)resolver->queue[p_id].status.load();
	ERR_FAIL_COND_V(status == IP::RESOLVER_STATUS_NONE, IP::RESOLVER_STATUS_NONE);
	return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	IP_CHECK_RESOLVER_ID(p_id, IPAddress());
	MutexLock lock(resolver->mutex);
	const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
	if (item.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return IPAddress();
	}
	for (const IPAddress &address : item.response) {
		if (address.is_valid()) {
			return address;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	IP_CHECK_RESOLVER_ID(p_id, Array());
	MutexLock lock(resolver->mutex);
	const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
	if (item.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return Array();
	}
	Array result;
	for (const IPAddress &address : item.response) {
		if (address.is_valid()) {
			result.push_back(String(address));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	IP_CHECK_RESOLVER_ID(p_id, );
	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);
	if (p_hostname.is_empty()) {
		resolver->cache.clear();
		return;
	}
	for (int type = TYPE_NONE; type <= TYPE_ANY; type++) {
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, (Type)type));
	}
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, Interface_Info> &E : interfaces) {
		for (const IPAddress &address : E.value.ip_addresses) {
			r_addresses->push_front(address);
		}
	}
}

PackedStringArray IP::_get_local_addresses() const {
	PackedStringArray addresses;
	List<IPAddress> ip_addresses;
	get_local_addresses(&ip_addresses);
	for (const IPAddress &address : ip_addresses) {
		addresses.push_back(address);
	}
	return addresses;
}

TypedArray<Dictionary> IP::_get_local_interfaces() const {
	TypedArray<Dictionary> results;
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, Interface_Info> &E : interfaces) {
		Dictionary rc;
		rc["name"] = E.value.name;
		rc["friendly"] = E.value.name_friendly;
		rc["index"] = E.value.index;
		Array ips;
		for (const IPAddress &address : E.value.ip_addresses) {
			ips.push_front(String(address));
		}
		rc["addresses"] = ips;
		results.push_front(rc);
	}
	return results;
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::resolve_hostname, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::get_resolve_item_address);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, DEFVAL(""));

	BIND_ENUM_CONSTANT(RESOLVER_STATUS_NONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_WAITING);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_DONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_ERROR);

	BIND_CONSTANT(RESOLVER_MAX_QUERIES);
	BIND_CONSTANT(RESOLVER_INVALID_ID);

	BIND_ENUM_CONSTANT(TYPE_NONE);
	BIND_ENUM_CONSTANT(TYPE_IPV4);
	BIND_ENUM_CONSTANT(TYPE_IPV6);
	BIND_ENUM_CONSTANT(TYPE_ANY);
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exist.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
	resolver = memnew(_IP_ResolverPrivate);
	resolver->thread.start(_resolver_thread_function, this, Thread::Settings());
}

void IP::_stop_resolver() {
	if (!resolver->thread.is_started()) {
		return;
	}
	resolver->thread_abort.store(true);
	resolver->sem.post();
	resolver->thread.wait_to_finish();
}

IP::~IP() {
	_stop_resolver();
	memdelete(resolver);
	if (singleton == this) {
		singleton = nullptr;
	}
}
