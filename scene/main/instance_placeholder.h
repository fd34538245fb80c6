#pragma once

// InstancePlaceholder: a node that stands in the tree for an instanced sub-scene loaded only when
// asked for. The scene loader gives it the sub-scene's path and sets on it the properties the scene
// stores for that instance; the names Node does not know are kept, in order, as stored values.
// `create_instance` loads the scene, applies the stored values to the new node (resolving node
// paths where the real property holds nodes) and puts the node at the placeholder's place.

#include "scene/main/node.h"

class PackedScene;

class InstancePlaceholder : public Node {
	OVCLASS(InstancePlaceholder, Node);

public:
	struct PropSet {
		StringName name;
		Variant value;
	};

private:
	String path;
	List<PropSet> stored_values;

	void set_value_on_instance(InstancePlaceholder *p_placeholder, Node *p_instance, const PropSet &p_set);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_instance_path(const String &p_name) { path = p_name; }
	String get_instance_path() const { return path; }

	Dictionary get_stored_values(bool p_with_order = false);
	Node *create_instance(bool p_replace = false, const Ref<PackedScene> &p_custom_scene = Ref<PackedScene>());
};
