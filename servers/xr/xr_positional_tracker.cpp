#include "servers/xr/xr_positional_tracker.h"

void XRPositionalTracker::_bind_methods() {
	BIND_ENUM_CONSTANT(TRACKER_HAND_UNKNOWN);
	BIND_ENUM_CONSTANT(TRACKER_HAND_LEFT);
	BIND_ENUM_CONSTANT(TRACKER_HAND_RIGHT);
	BIND_ENUM_CONSTANT(TRACKER_HAND_MAX);

	ClassDB::bind_method(D_METHOD("get_tracker_profile"), &XRPositionalTracker::get_tracker_profile);
	ClassDB::bind_method(D_METHOD("set_tracker_profile", "profile"), &XRPositionalTracker::set_tracker_profile);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "profile"), "set_tracker_profile", "get_tracker_profile");

	ClassDB::bind_method(D_METHOD("get_tracker_hand"), &XRPositionalTracker::get_tracker_hand);
	ClassDB::bind_method(D_METHOD("set_tracker_hand", "hand"), &XRPositionalTracker::set_tracker_hand);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "hand", PROPERTY_HINT_ENUM, "Unknown,Left,Right"), "set_tracker_hand", "get_tracker_hand");

	ClassDB::bind_method(D_METHOD("has_pose", "name"), &XRPositionalTracker::has_pose);
	ClassDB::bind_method(D_METHOD("get_pose", "name"), &XRPositionalTracker::get_pose);
	ClassDB::bind_method(D_METHOD("invalidate_pose", "name"), &XRPositionalTracker::invalidate_pose);
	ClassDB::bind_method(D_METHOD("set_pose", "name", "transform", "linear_velocity", "angular_velocity", "tracking_confidence"), &XRPositionalTracker::set_pose);
	ADD_SIGNAL(MethodInfo("pose_changed", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));
	ADD_SIGNAL(MethodInfo("pose_lost_tracking", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));

	ClassDB::bind_method(D_METHOD("get_input", "name"), &XRPositionalTracker::get_input);
	ClassDB::bind_method(D_METHOD("set_input", "name", "value"), &XRPositionalTracker::set_input);
	ADD_SIGNAL(MethodInfo("button_pressed", PropertyInfo(Variant::STRING, "name")));
	ADD_SIGNAL(MethodInfo("button_released", PropertyInfo(Variant::STRING, "name")));
	ADD_SIGNAL(MethodInfo("input_float_changed", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::FLOAT, "value")));
	ADD_SIGNAL(MethodInfo("input_vector2_changed", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::VECTOR2, "vector")));
	ADD_SIGNAL(MethodInfo("profile_changed", PropertyInfo(Variant::STRING, "role")));
}

void XRPositionalTracker::set_tracker_profile(const String &p_profile) {
	if (profile == p_profile) {
		return;
	}
	profile = p_profile;
	emit_signal("profile_changed", profile);
}

void XRPositionalTracker::set_tracker_hand(TrackerHand p_hand) {
	ERR_FAIL_UNSIGNED_INDEX(p_hand, TRACKER_HAND_MAX);
	hand = p_hand;
}

Ref<XRPose> XRPositionalTracker::get_pose(const StringName &p_action_name) const {
	const Ref<XRPose> *pose = poses.getptr(p_action_name);
	return pose ? *pose : Ref<XRPose>();
}

void XRPositionalTracker::invalidate_pose(const StringName &p_action_name) {
	Ref<XRPose> *pose = poses.getptr(p_action_name);
	if (!pose) {
		return;
	}
	(*pose)->set_has_tracking_data(false);
	emit_signal("pose_lost_tracking", *pose);
}

void XRPositionalTracker::set_pose(const StringName &p_action_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence) {
	Ref<XRPose> *entry = poses.getptr(p_action_name);
	Ref<XRPose> pose;
	if (entry) {
		pose = *entry;
	} else {
		pose.instantiate();
		poses.insert(p_action_name, pose);
	}
	pose->set_name(p_action_name);
	pose->set_has_tracking_data(true);
	pose->set_transform(p_transform);
	pose->set_linear_velocity(p_linear_velocity);
	pose->set_angular_velocity(p_angular_velocity);
	pose->set_tracking_confidence(p_tracking_confidence);
	emit_signal("pose_changed", pose);
}

void XRPositionalTracker::_warn_deprecated_input(std::atomic<bool> &r_pending, const char *p_function, const char *p_message) const {
	if (Object::cast_to<XRControllerTracker>(this) || !r_pending.load()) {
		return;
	}
	_err_print_error(p_function, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", p_message, false, ERR_HANDLER_WARNING);
	r_pending.exchange(false);
}

Variant XRPositionalTracker::get_input(const StringName &p_action_name) const {
	_warn_deprecated_input(get_input_warning_pending, FUNCTION_STR, "The \"get_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
	const Variant *value = inputs.getptr(p_action_name);
	return value ? *value : Variant();
}

void XRPositionalTracker::set_input(const StringName &p_action_name, const Variant &p_value) {
	_warn_deprecated_input(set_input_warning_pending, FUNCTION_STR, "The \"set_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
	if (const Variant *stored = inputs.getptr(p_action_name)) {
		// Values of different types always differ; repeated equal values cost no store and no signal.
		if (stored->get_type() == p_value.get_type() && !(*stored != p_value)) {
			return;
		}
	}
	inputs[p_action_name] = p_value;
	switch (p_value.get_type()) {
		case Variant::BOOL:
			emit_signal(bool(p_value) ? "button_pressed" : "button_released", p_action_name);
			break;
		case Variant::FLOAT:
			emit_signal("input_float_changed", p_action_name, p_value);
			break;
		case Variant::VECTOR2:
			emit_signal("input_vector2_changed", p_action_name, p_value);
			break;
		default:
			break;
	}
}

XRControllerTracker::XRControllerTracker() {
	type = XRServer::TRACKER_CONTROLLER;
}
