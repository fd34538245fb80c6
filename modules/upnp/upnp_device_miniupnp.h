#pragma once

// UPNPDeviceMiniUPNP: the device implementation over the miniupnpc library. Its fields are plain
// values that no setter checks; the three gateway operations are one SOAP exchange each, made by the
// library on the caller's thread. Nothing is cached: every call talks to the gateway anew.

#include "modules/upnp/upnp_device.h"

class UPNPDeviceMiniUPNP : public UPNPDevice {
	OVCLASS(UPNPDeviceMiniUPNP, UPNPDevice);

	String description_url;
	String service_type;
	String igd_control_url;
	String igd_service_type;
	String igd_our_addr;
	IGDStatus igd_status = IGD_STATUS_UNKNOWN_ERROR;

	static UPNPDevice *_create(bool p_notify_postinitialize);

public:
	static void make_default();

	void set_description_url(const String &p_url) override { description_url = p_url; }
	String get_description_url() const override { return description_url; }
	void set_service_type(const String &p_type) override { service_type = p_type; }
	String get_service_type() const override { return service_type; }
	void set_igd_control_url(const String &p_url) override { igd_control_url = p_url; }
	String get_igd_control_url() const override { return igd_control_url; }
	void set_igd_service_type(const String &p_type) override { igd_service_type = p_type; }
	String get_igd_service_type() const override { return igd_service_type; }
	void set_igd_our_addr(const String &p_addr) override { igd_our_addr = p_addr; }
	String get_igd_our_addr() const override { return igd_our_addr; }
	void set_igd_status(IGDStatus p_status) override { igd_status = p_status; }
	IGDStatus get_igd_status() const override { return igd_status; }

	bool is_valid_gateway() const override { return igd_status == IGD_STATUS_OK; }
	String query_external_address() const override;
	int add_port_mapping(int p_port, int p_port_internal = 0, String p_desc = "", String p_proto = "UDP", int p_duration = 0) const override;
	int delete_port_mapping(int p_port, String p_proto = "UDP") const override;
};
