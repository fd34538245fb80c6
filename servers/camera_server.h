#pragma once

// CameraServer: the engine's list of camera feeds. A platform may install a creation function that
// makes a subclass discovering the device's cameras; none does here, so start-up makes the base
// server. The feeds themselves join with the camera feed class.

#include "core/object/class_db.h"
#include "core/object/object.h"

class CameraServer : public Object {
	OVCLASS(CameraServer, Object);

	static inline CameraServer *singleton = nullptr;

public:
	static inline CameraServer *(*create_func)() = nullptr;

	static CameraServer *get_singleton() { return singleton; }
	// The platform's server when it installed a creation function, else a plain one.
	static CameraServer *create() { return create_func ? create_func() : memnew(CameraServer); }

	CameraServer() { singleton = this; }
	~CameraServer() override { singleton = nullptr; }
};
