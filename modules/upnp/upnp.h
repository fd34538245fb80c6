#pragma once

// UPNP: finds the Internet gateway of the local network with UPnP and opens and closes port mappings
// on it. It owns the list of discovered devices and the discovery settings; the operations that act on
// the gateway use the first valid gateway device of the list. The class is abstract; the library-backed
// implementation installs itself as the default of the creation hook when the module initializes.
// Every operation is synchronous and blocks its caller's thread.

#include "modules/upnp/upnp_device.h"

class UPNP : public RefCounted {
	OVCLASS(UPNP, RefCounted);

public:
	enum UPNPResult {
		UPNP_RESULT_SUCCESS,
		UPNP_RESULT_NOT_AUTHORIZED,
		UPNP_RESULT_PORT_MAPPING_NOT_FOUND,
		UPNP_RESULT_INCONSISTENT_PARAMETERS,
		UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY,
		UPNP_RESULT_ACTION_FAILED,
		UPNP_RESULT_SRC_IP_WILDCARD_NOT_PERMITTED,
		UPNP_RESULT_EXT_PORT_WILDCARD_NOT_PERMITTED,
		UPNP_RESULT_INT_PORT_WILDCARD_NOT_PERMITTED,
		UPNP_RESULT_REMOTE_HOST_MUST_BE_WILDCARD,
		UPNP_RESULT_EXT_PORT_MUST_BE_WILDCARD,
		UPNP_RESULT_NO_PORT_MAPS_AVAILABLE,
		UPNP_RESULT_CONFLICT_WITH_OTHER_MECHANISM,
		UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING,
		UPNP_RESULT_SAME_PORT_VALUES_REQUIRED,
		UPNP_RESULT_ONLY_PERMANENT_LEASE_SUPPORTED,
		UPNP_RESULT_INVALID_GATEWAY,
		UPNP_RESULT_INVALID_PORT,
		UPNP_RESULT_INVALID_PROTOCOL,
		UPNP_RESULT_INVALID_DURATION,
		UPNP_RESULT_INVALID_ARGS,
		UPNP_RESULT_INVALID_RESPONSE,
		UPNP_RESULT_INVALID_PARAM,
		UPNP_RESULT_HTTP_ERROR,
		UPNP_RESULT_SOCKET_ERROR,
		UPNP_RESULT_MEM_ALLOC_ERROR,
		UPNP_RESULT_NO_GATEWAY,
		UPNP_RESULT_NO_DEVICES,
		UPNP_RESULT_UNKNOWN_ERROR,
	};

protected:
	static inline UPNP *(*_create)(bool p_notify_postinitialize) = nullptr;
	static void _bind_methods();

public:
	static UPNP *create(bool p_notify_postinitialize = true);

	virtual int get_device_count() const = 0;
	virtual Ref<UPNPDevice> get_device(int index) const = 0;
	virtual void add_device(Ref<UPNPDevice> device) = 0;
	virtual void set_device(int index, Ref<UPNPDevice> device) = 0;
	virtual void remove_device(int index) = 0;
	virtual void clear_devices() = 0;
	virtual Ref<UPNPDevice> get_gateway() const = 0;
	virtual int discover(int timeout = 2000, int ttl = 2, const String &p_device_filter = "InternetGatewayDevice") = 0;
	virtual String query_external_address() const = 0;
	virtual int add_port_mapping(int p_port, int p_port_internal = 0, String p_desc = "", String p_proto = "UDP", int p_duration = 0) const = 0;
	virtual int delete_port_mapping(int p_port, String p_proto = "UDP") const = 0;
	virtual void set_discover_multicast_if(const String &p_interface) = 0;
	virtual String get_discover_multicast_if() const = 0;
	virtual void set_discover_local_port(int p_port) = 0;
	virtual int get_discover_local_port() const = 0;
	virtual void set_discover_ipv6(bool p_ipv6) = 0;
	virtual bool is_discover_ipv6() const = 0;
};

VARIANT_ENUM_CAST(UPNP::UPNPResult)
