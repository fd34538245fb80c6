#pragma once

// PropertyUtils: what value a property of an object would have if nobody had changed it at this
// level, and whether a value differs from such a default in the sense that matters when a scene is
// saved. Defaults come, in order, from the scenes that instanced the node or that its scene inherits
// (its states stack), from its script and from its class.

#include "scene/resources/packed_scene.h"

class Node;

class PropertyUtils {
public:
	// Whether p_a, the value at hand, differs from the default p_b. Floats compare within a relative
	// tolerance; a node path equals the node it names from p_object.
	static bool is_property_value_different(const Object *p_object, const Variant &p_a, const Variant &p_b);
	static Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid = nullptr, const Vector<SceneState::PackState> *p_states_stack_cache = nullptr, bool p_update_exports = false, const Node *p_owner = nullptr, bool *r_is_class_default = nullptr);
	// The states that know p_node, the one whose values win first: the outermost scene first, and
	// within each scene the most derived state before its bases.
	static Vector<SceneState::PackState> get_node_states_stack(const Node *p_node, const Node *p_owner = nullptr, bool *r_instantiated_by_owner = nullptr);
};
