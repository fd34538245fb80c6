#include "core/io/ip.h"

#include "core/error/error_macros.h"

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	const String key = _cache_key(p_hostname, p_type);
	List<IPAddress> res;

	mutex.lock();
	if (cache.has(key)) {
		res = cache[key];
	} else {
		// The system lookup may take long: other callers go on meanwhile.
		mutex.unlock();
		_resolve_hostname(res, p_hostname, p_type);
		mutex.lock();
		if (!res.is_empty()) {
			cache[key] = res;
		}
	}
	mutex.unlock();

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

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(mutex);
	if (p_hostname.is_empty()) {
		cache.clear();
		return;
	}
	for (int type = TYPE_NONE; type <= TYPE_ANY; type++) {
		cache.erase(_cache_key(p_hostname, (Type)type));
	}
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exist.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
}

IP::~IP() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
