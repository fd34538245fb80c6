#pragma once

// NavigationServer2D: the 2D face of navigation, over the same maps as the 3D server. This holds what
// start-up and the frame loop call of it (init, sync once a frame, finish) and the creation of maps
// and regions; its per-step work is done by the 3D server's process. The server made last is the
// singleton. NavigationServer2DManager makes it after the 3D server exists and deletes it first.

#include "core/math/transform_2d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

class NavigationServer2D : public Object {
	OVCLASS(NavigationServer2D, Object);

	static inline NavigationServer2D *singleton = nullptr;

public:
	static NavigationServer2D *get_singleton() { return singleton; }

	virtual TypedArray<RID> get_maps() const = 0;
	virtual RID map_create() = 0;
	virtual void map_set_active(RID p_map, bool p_active) = 0;
	virtual bool map_is_active(RID p_map) const = 0;
	virtual RID region_create() = 0;
	virtual Transform2D region_get_transform(RID p_region) const = 0;

	virtual void free(RID p_object) = 0;
	virtual void init() = 0;
	// Once a frame, before the physics steps: lets finished bakes report.
	virtual void sync() = 0;
	virtual void finish() = 0;

	NavigationServer2D();
	~NavigationServer2D() override;
};

class NavigationServer2DManager {
	static inline NavigationServer2D *(*create_callback)() = nullptr;
	static inline NavigationServer2D *navigation_server_2d = nullptr;

public:
	// The creator the navigation module registers; it replaces any earlier one.
	static void set_default_server(NavigationServer2D *(*p_function)()) { create_callback = p_function; }
	// Makes and initialises the server once the 3D one exists: the registered creator's, else the
	// inert one.
	static void initialize_server();
	static void finalize_server();
};
