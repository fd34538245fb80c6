#pragma once

// The inert 2D navigation server, installed when no navigation module supplies one: every call
// answers at once with a neutral value and changes nothing.

#include "servers/navigation_server_2d.h"

class NavigationServer2DDummy : public NavigationServer2D {
	OVCLASS(NavigationServer2DDummy, NavigationServer2D);

public:
	TypedArray<RID> get_maps() const override { return TypedArray<RID>(); }
	RID map_create() override { return RID(); }
	void map_set_active(RID p_map, bool p_active) override {}
	bool map_is_active(RID p_map) const override { return false; }
	RID region_create() override { return RID(); }
	Transform2D region_get_transform(RID p_region) const override { return Transform2D(); }

	void free(RID p_object) override {}
	void init() override {}
	void sync() override {}
	void finish() override {}
};
