#pragma once

// UPNPMiniUPNP: UPnP discovery and port mapping over the miniupnpc library. Discovery is an SSDP
// search made by the library; every accepted device's description is then fetched and validated as a
// gateway, and the device enters the list whatever the outcome, with a status that says it. The
// gateway is always the first valid device of the list.

#include "modules/upnp/upnp.h"

struct UPNPDev;

class UPNPMiniUPNP : public UPNP {
	OVCLASS(UPNPMiniUPNP, UPNP);

	String discover_multicast_if;
	int discover_local_port = 0;
	bool discover_ipv6 = false;
	Vector<Ref<UPNPDevice>> devices;

	static UPNP *_create(bool p_notify_postinitialize);

	static bool is_common_device(const String &p_filter);
	void add_device_to_list(UPNPDev *p_dev, UPNPDev *p_devlist);
	void parse_igd(Ref<UPNPDevice> p_device, UPNPDev *p_devlist);
	char *load_description(const String &p_url, int *r_size, int *r_status_code);

public:
	static void make_default();
	// The UPnP error code a gateway answered with, or the library's own negative code, as a result.
	static int upnp_result(int p_code);

	int get_device_count() const override { return devices.size(); }
	Ref<UPNPDevice> get_device(int index) const override;
	void add_device(Ref<UPNPDevice> device) override;
	void set_device(int index, Ref<UPNPDevice> device) override;
	void remove_device(int index) override;
	void clear_devices() override { devices.clear(); }
	Ref<UPNPDevice> get_gateway() const override;
	int discover(int timeout = 2000, int ttl = 2, const String &p_device_filter = "InternetGatewayDevice") override;
	String query_external_address() const override;
	int add_port_mapping(int p_port, int p_port_internal = 0, String p_desc = "", String p_proto = "UDP", int p_duration = 0) const override;
	int delete_port_mapping(int p_port, String p_proto = "UDP") const override;

	void set_discover_multicast_if(const String &p_interface) override { discover_multicast_if = p_interface; }
	String get_discover_multicast_if() const override { return discover_multicast_if; }
	void set_discover_local_port(int p_port) override { discover_local_port = p_port; }
	int get_discover_local_port() const override { return discover_local_port; }
	void set_discover_ipv6(bool p_ipv6) override { discover_ipv6 = p_ipv6; }
	bool is_discover_ipv6() const override { return discover_ipv6; }
};
