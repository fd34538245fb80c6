#include "modules/webxr/webxr_interface.h"

void WebXRInterface::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_session_supported"), &WebXRInterface::is_session_supported);
	ClassDB::bind_method(D_METHOD("set_session_mode"), &WebXRInterface::set_session_mode);
	ClassDB::bind_method(D_METHOD("get_session_mode"), &WebXRInterface::get_session_mode);
	ClassDB::bind_method(D_METHOD("set_required_features"), &WebXRInterface::set_required_features);
	ClassDB::bind_method(D_METHOD("get_required_features"), &WebXRInterface::get_required_features);
	ClassDB::bind_method(D_METHOD("set_optional_features"), &WebXRInterface::set_optional_features);
	ClassDB::bind_method(D_METHOD("get_optional_features"), &WebXRInterface::get_optional_features);
	ClassDB::bind_method(D_METHOD("get_reference_space_type"), &WebXRInterface::get_reference_space_type);
	ClassDB::bind_method(D_METHOD("get_enabled_features"), &WebXRInterface::get_enabled_features);
	ClassDB::bind_method(D_METHOD("set_requested_reference_space_types"), &WebXRInterface::set_requested_reference_space_types);
	ClassDB::bind_method(D_METHOD("get_requested_reference_space_types"), &WebXRInterface::get_requested_reference_space_types);
	ClassDB::bind_method(D_METHOD("is_input_source_active"), &WebXRInterface::is_input_source_active);
	ClassDB::bind_method(D_METHOD("get_input_source_tracker"), &WebXRInterface::get_input_source_tracker);
	ClassDB::bind_method(D_METHOD("get_input_source_target_ray_mode"), &WebXRInterface::get_input_source_target_ray_mode);
	ClassDB::bind_method(D_METHOD("get_visibility_state"), &WebXRInterface::get_visibility_state);
	ClassDB::bind_method(D_METHOD("get_display_refresh_rate"), &WebXRInterface::get_display_refresh_rate);
	ClassDB::bind_method(D_METHOD("set_display_refresh_rate"), &WebXRInterface::set_display_refresh_rate);
	ClassDB::bind_method(D_METHOD("get_available_display_refresh_rates"), &WebXRInterface::get_available_display_refresh_rates);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "session_mode"), "set_session_mode", "get_session_mode");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "required_features"), "set_required_features", "get_required_features");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "optional_features"), "set_optional_features", "get_optional_features");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "requested_reference_space_types"), "set_requested_reference_space_types", "get_requested_reference_space_types");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "reference_space_type"), "", "get_reference_space_type");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "enabled_features"), "", "get_enabled_features");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "visibility_state"), "", "get_visibility_state");

	ADD_SIGNAL(MethodInfo("session_supported", PropertyInfo(Variant::STRING, "session_mode"), PropertyInfo(Variant::BOOL, "supported")));
	ADD_SIGNAL(MethodInfo("session_started"));
	ADD_SIGNAL(MethodInfo("session_ended"));
	ADD_SIGNAL(MethodInfo("session_failed", PropertyInfo(Variant::STRING, "message")));
	for (const char *input_signal : { "selectstart", "select", "selectend", "squeezestart", "squeeze", "squeezeend" }) {
		ADD_SIGNAL(MethodInfo(input_signal, PropertyInfo(Variant::INT, "input_source_id")));
	}
	ADD_SIGNAL(MethodInfo("visibility_state_changed"));
	ADD_SIGNAL(MethodInfo("reference_space_reset"));
	ADD_SIGNAL(MethodInfo("display_refresh_rate_changed"));

	BIND_ENUM_CONSTANT(TARGET_RAY_MODE_UNKNOWN);
	BIND_ENUM_CONSTANT(TARGET_RAY_MODE_GAZE);
	BIND_ENUM_CONSTANT(TARGET_RAY_MODE_TRACKED_POINTER);
	BIND_ENUM_CONSTANT(TARGET_RAY_MODE_SCREEN);
}

void WebXRInterface::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_input_source_tracker"), &WebXRInterface::_get_input_source_tracker_bind_compat_90645);
}

Ref<XRPositionalTracker> WebXRInterface::_get_input_source_tracker_bind_compat_90645(int p_input_source_id) const {
	return get_input_source_tracker(p_input_source_id);
}
