#pragma once

// UPNPDevice: one device found by UPnP discovery, or filled in by a script: where its description
// lives, what it announced itself as and, for a usable Internet gateway, the control URL and service
// type of its WAN connection service, the local address the gateway was reached through and a status
// that says whether it is valid. The class is abstract; the library-backed implementation installs
// itself as the default of the creation hook when the module initializes.

#include "core/object/ref_counted.h"

class UPNPDevice : public RefCounted {
	OVCLASS(UPNPDevice, RefCounted);

public:
	enum IGDStatus {
		IGD_STATUS_OK,
		IGD_STATUS_HTTP_ERROR,
		IGD_STATUS_HTTP_EMPTY,
		IGD_STATUS_NO_URLS,
		IGD_STATUS_NO_IGD,
		IGD_STATUS_DISCONNECTED,
		IGD_STATUS_UNKNOWN_DEVICE,
		IGD_STATUS_INVALID_CONTROL,
		IGD_STATUS_MALLOC_ERROR,
		IGD_STATUS_UNKNOWN_ERROR,
	};

protected:
	static inline UPNPDevice *(*_create)(bool p_notify_postinitialize) = nullptr;
	static void _bind_methods();

public:
	static UPNPDevice *create(bool p_notify_postinitialize = true);

	virtual void set_description_url(const String &p_url) = 0;
	virtual String get_description_url() const = 0;
	virtual void set_service_type(const String &p_type) = 0;
	virtual String get_service_type() const = 0;
	virtual void set_igd_control_url(const String &p_url) = 0;
	virtual String get_igd_control_url() const = 0;
	virtual void set_igd_service_type(const String &p_type) = 0;
	virtual String get_igd_service_type() const = 0;
	virtual void set_igd_our_addr(const String &p_addr) = 0;
	virtual String get_igd_our_addr() const = 0;
	virtual void set_igd_status(IGDStatus p_status) = 0;
	virtual IGDStatus get_igd_status() const = 0;
	virtual bool is_valid_gateway() const = 0;
	virtual String query_external_address() const = 0;
	virtual int add_port_mapping(int p_port, int p_port_internal = 0, String p_desc = "", String p_proto = "UDP", int p_duration = 0) const = 0;
	virtual int delete_port_mapping(int p_port, String p_proto = "UDP") const = 0;
};

VARIANT_ENUM_CAST(UPNPDevice::IGDStatus)
