#pragma once

// XRTracker: the base of every XR tracker, with what the XR server needs of any of them: the kind of
// tracker, the name the server files it under, and a free description. It tracks nothing itself and
// is registered abstract: scripts make the derived trackers. Nothing here locks or notifies; renaming
// a tracker the server holds does not move it in the server's table.

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "servers/xr_server.h"

class XRTracker : public RefCounted {
	OVCLASS(XRTracker, RefCounted);

protected:
	XRServer::TrackerType type = XRServer::TRACKER_UNKNOWN;
	StringName name = "Unknown";
	String description;

	static void _bind_methods();

public:
	// Stores any value unchecked; trackers of one kind only override it to refuse the others.
	virtual void set_tracker_type(XRServer::TrackerType p_type);
	XRServer::TrackerType get_tracker_type() const { return type; }
	void set_tracker_name(const StringName &p_name) { name = p_name; }
	StringName get_tracker_name() const { return name; }
	void set_tracker_desc(const String &p_desc) { description = p_desc; }
	String get_tracker_desc() const { return description; }
};
