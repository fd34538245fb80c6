#pragma once

// XRInterface: one AR or VR back end the XR server drives. This holds what the server's per-frame
// walk asks of an interface: its name, whether it is initialised and its per-frame processing.

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

class XRInterface : public RefCounted {
	OVCLASS(XRInterface, RefCounted);

public:
	virtual StringName get_name() const = 0;
	virtual bool is_initialized() const = 0;
	// Once a frame, before the physics steps, while the interface is initialised.
	virtual void process() = 0;
};
