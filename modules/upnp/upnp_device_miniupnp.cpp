#include "modules/upnp/upnp_device_miniupnp.h"

#include "modules/upnp/upnp_miniupnp.h"

#include <miniupnpc/upnpcommands.h>

UPNPDevice *UPNPDeviceMiniUPNP::_create(bool p_notify_postinitialize) {
	UPNPDeviceMiniUPNP *device = new ("") UPNPDeviceMiniUPNP;
	device->_initialize();
	if (p_notify_postinitialize) {
		device->_postinitialize();
	}
	return device;
}

void UPNPDeviceMiniUPNP::make_default() {
	UPNPDevice::_create = _create;
}

String UPNPDeviceMiniUPNP::query_external_address() const {
	ERR_FAIL_COND_V_MSG(!is_valid_gateway(), "", "The Internet Gateway Device must be valid.");

	// The library copies at most 16 bytes, the terminating zero included.
	char address[16] = {};
	const int i = UPNP_GetExternalIPAddress(igd_control_url.utf8().get_data(), igd_service_type.utf8().get_data(), address);
	ERR_FAIL_COND_V_MSG(i != (0), "", "Couldn't get external IP address.");
	return String(address);
}

int UPNPDeviceMiniUPNP::add_port_mapping(int port, int port_internal, String p_desc, String p_proto, int duration) const {
	ERR_FAIL_COND_V_MSG(!is_valid_gateway(), UPNP::UPNP_RESULT_INVALID_GATEWAY, "The Internet Gateway Device must be valid.");
	ERR_FAIL_COND_V_MSG(port < 1 || port > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(port_internal < 0 || port_internal > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 0 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(p_proto != "UDP" && p_proto != "TCP", UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP.");
	ERR_FAIL_COND_V_MSG(duration < 0, UPNP::UPNP_RESULT_INVALID_DURATION, "The port mapping's lease duration can't be negative.");

	const String external = itos(port);
	const String internal = port_internal == 0 ? external : itos(port_internal);
	const CharString description = p_desc.utf8();
	const CharString lease = itos(duration).utf8();
	// An empty description and a lease of 0 are left to the library's own defaults.
	const int i = UPNP_AddPortMapping(igd_control_url.utf8().get_data(), igd_service_type.utf8().get_data(),
	        external.utf8().get_data(), internal.utf8().get_data(), igd_our_addr.utf8().get_data(),
	        p_desc.is_empty() ? nullptr : description.get_data(), p_proto.utf8().get_data(), nullptr,
	        duration == 0 ? nullptr : lease.get_data());
	ERR_FAIL_COND_V_MSG(i != (0), UPNPMiniUPNP::upnp_result(i), "Couldn't add port mapping.");
	return UPNP::UPNP_RESULT_SUCCESS;
}

int UPNPDeviceMiniUPNP::delete_port_mapping(int port, String p_proto) const {
	ERR_FAIL_COND_V_MSG(port < 1 || port > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(p_proto != "UDP" && p_proto != "TCP", UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP.");

	const int i = UPNP_DeletePortMapping(igd_control_url.utf8().get_data(), igd_service_type.utf8().get_data(),
	        itos(port).utf8().get_data(), p_proto.utf8().get_data(), nullptr);
	ERR_FAIL_COND_V_MSG(i != (0), UPNPMiniUPNP::upnp_result(i), "Couldn't delete port mapping.");
	return UPNP::UPNP_RESULT_SUCCESS;
}
