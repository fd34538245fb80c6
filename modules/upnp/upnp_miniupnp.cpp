#include "modules/upnp/upnp_miniupnp.h"

#include "modules/upnp/upnp_device_miniupnp.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/miniwget.h>
#include <miniupnpc/upnpcommands.h>

#include <cstdlib>
#include <cstring>

UPNP *UPNPMiniUPNP::_create(bool p_notify_postinitialize) {
	UPNPMiniUPNP *upnp = new ("") UPNPMiniUPNP;
	upnp->_initialize();
	if (p_notify_postinitialize) {
		upnp->_postinitialize();
	}
	return upnp;
}

void UPNPMiniUPNP::make_default() {
	UPNP::_create = _create;
}

bool UPNPMiniUPNP::is_common_device(const String &p_filter) {
	return p_filter.is_empty() || p_filter.contains("InternetGatewayDevice") || p_filter.contains("WANIPConnection") ||
	       p_filter.contains("WANPPPConnection") || p_filter.contains("rootdevice");
}

int UPNPMiniUPNP::discover(int timeout, int ttl, const String &p_device_filter) {
	ERR_FAIL_COND_V_MSG(timeout < 0, UPNP_RESULT_INVALID_PARAM, "The response's wait time can't be negative.");
	ERR_FAIL_COND_V_MSG(ttl < 0 || ttl > 255, UPNP_RESULT_INVALID_PARAM, "The time-to-live must be set between 0 and 255 (inclusive).");

	devices.clear();

	int error = 0;
	const CharString multicast_if = discover_multicast_if.utf8();
	const char *interface = discover_multicast_if.is_empty() ? nullptr : multicast_if.get_data();
	UPNPDev *devlist = is_common_device(p_device_filter)
	                           ? upnpDiscover(timeout, interface, nullptr, discover_local_port, discover_ipv6, (unsigned char)ttl, &error)
	                           : upnpDiscoverAll(timeout, interface, nullptr, discover_local_port, discover_ipv6, (unsigned char)ttl, &error);

	if (error != 0) {
		// A list may come back beside an error; it is not used, but it is released.
		if (devlist) {
			freeUPNPDevlist(devlist);
		}
		switch (error) {
			case UPNPDISCOVER_SOCKET_ERROR:
				return UPNP_RESULT_SOCKET_ERROR;
			case UPNPDISCOVER_MEMORY_ERROR:
				return UPNP_RESULT_MEM_ALLOC_ERROR;
			default:
				return UPNP_RESULT_UNKNOWN_ERROR;
		}
	}
	if (!devlist) {
		return UPNP_RESULT_NO_DEVICES;
	}

	const CharString filter = p_device_filter.utf8();
	for (UPNPDev *dev = devlist; dev; dev = dev->pNext) {
		if (p_device_filter.is_empty() || strstr(dev->st, filter.get_data())) {
			add_device_to_list(dev, devlist);
		}
	}
	freeUPNPDevlist(devlist);
	return UPNP_RESULT_SUCCESS;
}

void UPNPMiniUPNP::add_device_to_list(UPNPDev *p_dev, UPNPDev *p_devlist) {
	Ref<UPNPDeviceMiniUPNP> device;
	device.instantiate();
	// The library's text is taken one byte per character.
	device->set_description_url(String(p_dev->descURL));
	device->set_service_type(String(p_dev->st));
	parse_igd(device, p_devlist);
	devices.push_back(device);
}

char *UPNPMiniUPNP::load_description(const String &p_url, int *r_size, int *r_status_code) {
	return (char *)miniwget(p_url.utf8().get_data(), r_size, 0, r_status_code);
}

void UPNPMiniUPNP::parse_igd(Ref<UPNPDevice> p_device, UPNPDev *p_devlist) {
	int size = 0;
	int status_code = -1;
	char *xml = load_description(p_device->get_description_url(), &size, &status_code);
	if (status_code != 200) {
		free(xml);
		p_device->set_igd_status(UPNPDevice::IGD_STATUS_HTTP_ERROR);
		return;
	}
	if (!xml || size <= 0) {
		free(xml);
		p_device->set_igd_status(UPNPDevice::IGD_STATUS_HTTP_EMPTY);
		return;
	}

	UPNPUrls urls = {};
	IGDdatas data = {};
	parserootdesc(xml, size, &data);
	free(xml);
	GetUPNPUrls(&urls, &data, p_device->get_description_url().utf8().get_data(), 0);
	// Validation fills the URL record again from the whole list without releasing what it held.
	FreeUPNPUrls(&urls);
	urls = {};

	char local_address[16] = {};
	const int validity = UPNP_GetValidIGD(p_devlist, &urls, &data, local_address, sizeof(local_address));
	if (validity != 1) {
		FreeUPNPUrls(&urls);
		// This library version answers 0 (no gateway), 1 (a connected gateway with a public external
		// address), 2 (a gateway that is not connected or whose external address is private or
		// reserved) and 3 (a UPnP device that is no gateway).
		switch (validity) {
			case 0:
				p_device->set_igd_status(UPNPDevice::IGD_STATUS_NO_IGD);
				break;
			case 2:
				p_device->set_igd_status(UPNPDevice::IGD_STATUS_DISCONNECTED);
				break;
			case 3:
				p_device->set_igd_status(UPNPDevice::IGD_STATUS_UNKNOWN_DEVICE);
				break;
			default:
				p_device->set_igd_status(UPNPDevice::IGD_STATUS_UNKNOWN_ERROR);
				break;
		}
		return;
	}
	if (!urls.controlURL || urls.controlURL[0] == '\0') {
		FreeUPNPUrls(&urls);
		p_device->set_igd_status(UPNPDevice::IGD_STATUS_INVALID_CONTROL);
		return;
	}

	p_device->set_igd_control_url(String(urls.controlURL));
	p_device->set_igd_service_type(String(data.first.servicetype));
	p_device->set_igd_our_addr(String(local_address));
	p_device->set_igd_status(UPNPDevice::IGD_STATUS_OK);
	FreeUPNPUrls(&urls);
}

Ref<UPNPDevice> UPNPMiniUPNP::get_device(int index) const {
	ERR_FAIL_INDEX_V(index, devices.size(), nullptr);
	return devices.get(index);
}

void UPNPMiniUPNP::add_device(Ref<UPNPDevice> device) {
	ERR_FAIL_COND(device.is_null());
	devices.push_back(device);
}

void UPNPMiniUPNP::set_device(int index, Ref<UPNPDevice> device) {
	ERR_FAIL_INDEX(index, devices.size());
	ERR_FAIL_COND(device.is_null());
	devices.set(index, device);
}

void UPNPMiniUPNP::remove_device(int index) {
	ERR_FAIL_INDEX(index, devices.size());
	devices.remove_at(index);
}

Ref<UPNPDevice> UPNPMiniUPNP::get_gateway() const {
	ERR_FAIL_COND_V_MSG(devices.is_empty(), nullptr, "Couldn't find any UPNPDevices.");
	for (int i = 0; i < devices.size(); i++) {
		Ref<UPNPDevice> device = get_device(i);
		if (device.is_valid() && device->is_valid_gateway()) {
			return device;
		}
	}
	return nullptr;
}

String UPNPMiniUPNP::query_external_address() const {
	Ref<UPNPDevice> gateway = get_gateway();
	if (gateway.is_null()) {
		return "";
	}
	return gateway->query_external_address();
}

int UPNPMiniUPNP::add_port_mapping(int p_port, int p_port_internal, String p_desc, String p_proto, int p_duration) const {
	Ref<UPNPDevice> gateway = get_gateway();
	if (gateway.is_null()) {
		return UPNP_RESULT_NO_GATEWAY;
	}
	return gateway->add_port_mapping(p_port, p_port_internal, p_desc, p_proto, p_duration);
}

int UPNPMiniUPNP::delete_port_mapping(int p_port, String p_proto) const {
	Ref<UPNPDevice> gateway = get_gateway();
	if (gateway.is_null()) {
		return UPNP_RESULT_NO_GATEWAY;
	}
	return gateway->delete_port_mapping(p_port, p_proto);
}

int UPNPMiniUPNP::upnp_result(int p_code) {
	switch (p_code) {
		case UPNPCOMMAND_SUCCESS:
			return UPNP_RESULT_SUCCESS;
		case 402:
		case UPNPCOMMAND_INVALID_ARGS:
			return UPNP_RESULT_INVALID_ARGS;
		case 403:
		case 606:
			return UPNP_RESULT_NOT_AUTHORIZED;
		case 501:
			return UPNP_RESULT_ACTION_FAILED;
		case 714:
			return UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY;
		case 715:
			return UPNP_RESULT_SRC_IP_WILDCARD_NOT_PERMITTED;
		case 716:
			return UPNP_RESULT_EXT_PORT_WILDCARD_NOT_PERMITTED;
		case 718:
			return UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING;
		case 724:
			return UPNP_RESULT_SAME_PORT_VALUES_REQUIRED;
		case 725:
			return UPNP_RESULT_ONLY_PERMANENT_LEASE_SUPPORTED;
		case 726:
			return UPNP_RESULT_REMOTE_HOST_MUST_BE_WILDCARD;
		case 727:
			return UPNP_RESULT_EXT_PORT_MUST_BE_WILDCARD;
		case 728:
			return UPNP_RESULT_NO_PORT_MAPS_AVAILABLE;
		case 729:
			return UPNP_RESULT_CONFLICT_WITH_OTHER_MECHANISM;
		case 732:
			return UPNP_RESULT_INT_PORT_WILDCARD_NOT_PERMITTED;
		case 733:
			return UPNP_RESULT_INCONSISTENT_PARAMETERS;
		case UPNPCOMMAND_HTTP_ERROR:
			return UPNP_RESULT_HTTP_ERROR;
		case UPNPCOMMAND_INVALID_RESPONSE:
			return UPNP_RESULT_INVALID_RESPONSE;
		case UPNPCOMMAND_MEM_ALLOC_ERROR:
			return UPNP_RESULT_MEM_ALLOC_ERROR;
		default:
			return UPNP_RESULT_UNKNOWN_ERROR;
	}
}
