#pragma once

// The inert 3D navigation server, installed when no navigation module supplies one: every call
// answers at once with a neutral value and changes nothing, so callers always find a server.

#include "servers/navigation_server_3d.h"

class NavigationServer3DDummy : public NavigationServer3D {
	OVCLASS(NavigationServer3DDummy, NavigationServer3D);

public:
	TypedArray<RID> get_maps() const override { return TypedArray<RID>(); }
	RID map_create() override { return RID(); }
	void map_set_active(RID p_map, bool p_active) override {}
	bool map_is_active(RID p_map) const override { return false; }
	Vector3 map_get_up(RID p_map) const override { return Vector3(); }
	real_t map_get_merge_rasterizer_cell_scale(RID p_map) const override { return 1.0; }
	RID region_create() override { return RID(); }
	Transform3D region_get_transform(RID p_region) const override { return Transform3D(); }

	void free(RID p_object) override {}
	void set_active(bool p_active) override {}
	void init() override {}
	void sync() override {}
	void process(real_t p_delta_time) override {}
	void finish() override {}
	int get_process_info(ProcessInfo p_info) const override { return 0; }
};
