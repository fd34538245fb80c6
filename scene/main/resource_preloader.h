#pragma once

// ResourcePreloader: a node that holds named resources, so that a scene carries (and loads) them and
// scripts fetch them by name. They are saved through one internal property, "resources": a pair of
// parallel arrays, names sorted by code point, then the resources.

#include "core/io/resource.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
	OVCLASS(ResourcePreloader, Node);

	HashMap<StringName, Ref<Resource>> resources;

	void _set_resources(const Array &p_data);
	Array _get_resources() const;
	PackedStringArray _get_resource_list() const;

protected:
	static void _bind_methods();

public:
	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const;
	Ref<Resource> get_resource(const StringName &p_name) const;
	PackedStringArray get_resource_list() const { return _get_resource_list(); }
};
