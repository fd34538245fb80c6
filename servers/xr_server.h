#pragma once

// XRServer: the registry of AR and VR interfaces and the primary one the viewports use. Start-up
// makes it in the servers phase whatever the XR mode, which the command line's "--xr-mode" chose
// before; each frame it lets every initialised interface process, and clean-up drops the primary
// interface before the scene level goes down and deletes the server after the server classes.
// Main thread only.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/vector.h"
#include "servers/xr/xr_interface.h"

class XRServer : public Object {
	OVCLASS(XRServer, Object);

public:
	enum XRMode {
		XRMODE_DEFAULT,
		XRMODE_OFF,
		XRMODE_ON,
	};

	// The kinds of tracker; the values are bits, so that a set of kinds is a mask.
	enum TrackerType {
		TRACKER_HEAD = 0x01,
		TRACKER_CONTROLLER = 0x02,
		TRACKER_BASESTATION = 0x04,
		TRACKER_ANCHOR = 0x08,
		TRACKER_HAND = 0x10,
		TRACKER_BODY = 0x20,
		TRACKER_FACE = 0x40,
		TRACKER_ANY_KNOWN = 0x7f,
		TRACKER_UNKNOWN = 0x80,
		TRACKER_ANY = 0xff,
	};

private:
	static inline XRMode xr_mode = XRMODE_DEFAULT;
	static inline XRServer *singleton = nullptr;

	Vector<Ref<XRInterface>> interfaces;
	Ref<XRInterface> primary_interface;

protected:
	static void _bind_methods();

public:
	static XRMode get_xr_mode() { return xr_mode; }
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }
	static XRServer *get_singleton() { return singleton; }

	// Registers an interface; one already registered is refused.
	void add_interface(const Ref<XRInterface> &p_interface);
	void remove_interface(const Ref<XRInterface> &p_interface);
	int get_interface_count() const { return interfaces.size(); }

	// Sets or, with an empty reference, clears the primary interface; it need not be registered.
	void set_primary_interface(const Ref<XRInterface> &p_primary_interface);
	Ref<XRInterface> get_primary_interface() const { return primary_interface; }

	// Once a frame, before the physics steps: every initialised interface processes, in order.
	void _process();

	XRServer();
	~XRServer() override;
};

VARIANT_ENUM_CAST(XRServer::TrackerType);
