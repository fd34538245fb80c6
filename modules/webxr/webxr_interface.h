#pragma once

// WebXRInterface: the XR interface of a web browser's WebXR sessions, as scripts see it: session
// modes and features, reference spaces, input sources with their trackers and target-ray modes,
// visibility and display refresh rate. This program has no browser to run it in, so the class is a
// declaration only: it is registered abstract with its whole interface, nothing implements it, and
// no object of it can exist. Scripts that name it still load.

#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_positional_tracker.h"

class WebXRInterface : public XRInterface {
	OVCLASS(WebXRInterface, XRInterface);

public:
	enum TargetRayMode {
		TARGET_RAY_MODE_UNKNOWN,
		TARGET_RAY_MODE_GAZE,
		TARGET_RAY_MODE_TRACKED_POINTER,
		TARGET_RAY_MODE_SCREEN,
	};

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The older form of get_input_source_tracker, whose result was a positional tracker.
	Ref<XRPositionalTracker> _get_input_source_tracker_bind_compat_90645(int p_input_source_id) const;

public:
	virtual void is_session_supported(const String &p_session_mode) = 0;
	virtual void set_session_mode(String p_session_mode) = 0;
	virtual String get_session_mode() const = 0;
	virtual void set_required_features(String p_required_features) = 0;
	virtual String get_required_features() const = 0;
	virtual void set_optional_features(String p_optional_features) = 0;
	virtual String get_optional_features() const = 0;
	virtual void set_requested_reference_space_types(String p_requested_reference_space_types) = 0;
	virtual String get_requested_reference_space_types() const = 0;
	virtual String get_reference_space_type() const = 0;
	virtual String get_enabled_features() const = 0;
	virtual bool is_input_source_active(int p_input_source_id) const = 0;
	virtual Ref<XRControllerTracker> get_input_source_tracker(int p_input_source_id) const = 0;
	virtual TargetRayMode get_input_source_target_ray_mode(int p_input_source_id) const = 0;
	virtual String get_visibility_state() const = 0;
	virtual float get_display_refresh_rate() const = 0;
	virtual void set_display_refresh_rate(float p_refresh_rate) = 0;
	virtual Array get_available_display_refresh_rates() const = 0;
};

VARIANT_ENUM_CAST(WebXRInterface::TargetRayMode);
