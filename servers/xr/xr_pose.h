#pragma once

// XRPose: one tracked pose of a device, a named transform with its velocities, whether tracking data
// is present and how far it is trusted. A positional tracker keeps one per pose name and updates it
// in place, so a reader that keeps the object sees later updates. The setters store what they are
// given unchecked and emit nothing: the tracker signals the changes.

#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

class XRPose : public RefCounted {
	OVCLASS(XRPose, RefCounted);

public:
	enum TrackingConfidence {
		XR_TRACKING_CONFIDENCE_NONE,
		XR_TRACKING_CONFIDENCE_LOW,
		XR_TRACKING_CONFIDENCE_HIGH,
	};

private:
	bool has_tracking_data = false;
	StringName name;
	Transform3D transform;
	Vector3 linear_velocity;
	Vector3 angular_velocity;
	TrackingConfidence tracking_confidence = XR_TRACKING_CONFIDENCE_NONE;

protected:
	static void _bind_methods();

public:
	void set_has_tracking_data(bool p_has_tracking_data) { has_tracking_data = p_has_tracking_data; }
	bool get_has_tracking_data() const { return has_tracking_data; }
	void set_name(const StringName &p_name) { name = p_name; }
	StringName get_name() const { return name; }
	void set_transform(const Transform3D &p_transform) { transform = p_transform; }
	Transform3D get_transform() const { return transform; }
	void set_linear_velocity(const Vector3 &p_velocity) { linear_velocity = p_velocity; }
	Vector3 get_linear_velocity() const { return linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) { angular_velocity = p_velocity; }
	Vector3 get_angular_velocity() const { return angular_velocity; }
	void set_tracking_confidence(TrackingConfidence p_confidence) { tracking_confidence = p_confidence; }
	TrackingConfidence get_tracking_confidence() const { return tracking_confidence; }
};

VARIANT_ENUM_CAST(XRPose::TrackingConfidence);
