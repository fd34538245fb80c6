#pragma once

// XRPositionalTracker: a tracker with a place in space. For one device it keeps its poses by name
// (each pose object updated in place and carrying its entry's name), its inputs by name with their
// last values, the device's profile and the hand that holds it, and signals every pose update, every
// loss of tracking, every changed input and every changed profile. Entries are never removed. State
// is written before a signal goes out, so a handler sees the new values. No locks: a provider feeding
// the tracker from another thread orders its accesses itself.
//
// XRControllerTracker: the tracker of a hand-held controller; only its type differs, and it is the
// tracker the input operations are meant for: on any other they still work but warn, once per process.

#include "core/templates/hash_map.h"
#include "servers/xr/xr_pose.h"
#include "servers/xr/xr_tracker.h"

#include <atomic>

class XRPositionalTracker : public XRTracker {
	OVCLASS(XRPositionalTracker, XRTracker);

public:
	// Unsigned, so that a negative hand from a script is out of range too.
	enum TrackerHand : uint32_t {
		TRACKER_HAND_UNKNOWN,
		TRACKER_HAND_LEFT,
		TRACKER_HAND_RIGHT,
		TRACKER_HAND_MAX,
	};

private:
	static inline std::atomic<bool> get_input_warning_pending = true;
	static inline std::atomic<bool> set_input_warning_pending = true;

	// The warning of an input operation used on a tracker that is not a controller's.
	void _warn_deprecated_input(std::atomic<bool> &r_pending, const char *p_function, const char *p_message) const;

protected:
	String profile;
	TrackerHand hand = TRACKER_HAND_UNKNOWN;
	HashMap<StringName, Ref<XRPose>> poses;
	HashMap<StringName, Variant> inputs;

	static void _bind_methods();

public:
	String get_tracker_profile() const { return profile; }
	void set_tracker_profile(const String &p_profile);
	TrackerHand get_tracker_hand() const { return hand; }
	// Accepts every hand below TRACKER_HAND_MAX for every kind of tracker; no signal.
	virtual void set_tracker_hand(TrackerHand p_hand);

	bool has_pose(const StringName &p_action_name) const { return poses.has(p_action_name); }
	Ref<XRPose> get_pose(const StringName &p_action_name) const;
	void invalidate_pose(const StringName &p_action_name);
	void set_pose(const StringName &p_action_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence);

	Variant get_input(const StringName &p_action_name) const;
	void set_input(const StringName &p_action_name, const Variant &p_value);
};

VARIANT_ENUM_CAST(XRPositionalTracker::TrackerHand);

class XRControllerTracker : public XRPositionalTracker {
	OVCLASS(XRControllerTracker, XRPositionalTracker);

protected:
	static void _bind_methods() {}

public:
	XRControllerTracker();
};
