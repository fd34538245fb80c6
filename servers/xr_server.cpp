#include "servers/xr_server.h"

#include "core/string/print_string.h"

void XRServer::_bind_methods() {
	BIND_ENUM_CONSTANT(TRACKER_HEAD);
	BIND_ENUM_CONSTANT(TRACKER_CONTROLLER);
	BIND_ENUM_CONSTANT(TRACKER_BASESTATION);
	BIND_ENUM_CONSTANT(TRACKER_ANCHOR);
	BIND_ENUM_CONSTANT(TRACKER_HAND);
	BIND_ENUM_CONSTANT(TRACKER_BODY);
	BIND_ENUM_CONSTANT(TRACKER_FACE);
	BIND_ENUM_CONSTANT(TRACKER_ANY_KNOWN);
	BIND_ENUM_CONSTANT(TRACKER_UNKNOWN);
	BIND_ENUM_CONSTANT(TRACKER_ANY);

	ADD_SIGNAL(MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ADD_SIGNAL(MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
}

void XRServer::add_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (const Ref<XRInterface> &existing : interfaces) {
		if (existing == p_interface) {
			ERR_PRINT("Interface was already added");
			return;
		}
	}
	interfaces.push_back(p_interface);
	emit_signal("interface_added", p_interface->get_name());
}

void XRServer::remove_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	const int idx = interfaces.find(p_interface);
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");
	print_verbose("XR: Removed interface \"" + String(p_interface->get_name()) + "\"");
	emit_signal("interface_removed", p_interface->get_name());
	interfaces.remove_at(idx);
}

void XRServer::set_primary_interface(const Ref<XRInterface> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		print_verbose("XR: Clearing primary interface");
		primary_interface.unref();
		return;
	}
	primary_interface = p_primary_interface;
	print_verbose("XR: Primary interface set to: " + String(primary_interface->get_name()));
}

void XRServer::_process() {
	// The length is read anew at every step: an interface added during the walk is visited too.
	for (int i = 0; i < interfaces.size(); i++) {
		const Ref<XRInterface> interface = interfaces[i];
		if (interface.is_valid() && interface->is_initialized()) {
			interface->process();
		}
	}
}

XRServer::XRServer() {
	singleton = this;
}

XRServer::~XRServer() {
	primary_interface.unref();
	interfaces.clear();
	singleton = nullptr;
}
