#pragma once

// NavigationServer3D: the navigation API through which scene nodes and scripts drive maps, regions
// and agents named by RIDs. This holds what start-up, the frame loop and the monitors call of it:
// the life cycle (init, sync once a frame, process once a physics step, finish), the counters the
// monitors read and the creation of maps and regions. The server made last is the singleton.
//
// NavigationServer3DManager creates the server at start-up from the creator a navigation module
// registered, or the inert one when there is none, and deletes it at shut-down.

#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

class NavigationServer3D : public Object {
	OVCLASS(NavigationServer3D, Object);

	static inline NavigationServer3D *singleton = nullptr;

public:
	enum ProcessInfo {
		INFO_ACTIVE_MAPS,
		INFO_REGION_COUNT,
		INFO_AGENT_COUNT,
		INFO_LINK_COUNT,
		INFO_POLYGON_COUNT,
		INFO_EDGE_COUNT,
		INFO_EDGE_MERGE_COUNT,
		INFO_EDGE_CONNECTION_COUNT,
		INFO_EDGE_FREE_COUNT,
		INFO_OBSTACLE_COUNT,
	};

	static NavigationServer3D *get_singleton() { return singleton; }

	virtual TypedArray<RID> get_maps() const = 0;
	virtual RID map_create() = 0;
	virtual void map_set_active(RID p_map, bool p_active) = 0;
	virtual bool map_is_active(RID p_map) const = 0;
	virtual Vector3 map_get_up(RID p_map) const = 0;
	virtual real_t map_get_merge_rasterizer_cell_scale(RID p_map) const = 0;
	virtual RID region_create() = 0;
	virtual Transform3D region_get_transform(RID p_region) const = 0;

	virtual void free(RID p_object) = 0;
	virtual void set_active(bool p_active) = 0;
	virtual void init() = 0;
	// Once a frame, before the physics steps: lets finished bakes report.
	virtual void sync() = 0;
	// Once a physics step, after the scene's physics processing.
	virtual void process(real_t p_delta_time) = 0;
	virtual void finish() = 0;
	virtual int get_process_info(ProcessInfo p_info) const = 0;

	NavigationServer3D();
	~NavigationServer3D() override;
};

class NavigationServer3DManager {
	static inline NavigationServer3D *(*create_callback)() = nullptr;
	static inline NavigationServer3D *navigation_server_3d = nullptr;

public:
	// The creator the navigation module registers; it replaces any earlier one.
	static void set_default_server(NavigationServer3D *(*p_function)()) { create_callback = p_function; }
	// Makes and initialises the server: the registered creator's, else the inert one.
	static void initialize_server();
	static void finalize_server();
};
