#include "scene/property_utils.h"

#include "core/object/class_db.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_language.h"
#include "core/string/char_utils.h"
#include "scene/main/node.h"

#include <cmath>

namespace {

// Two floats are the same when they are within 0.00001 of each other relative to the first, and
// never closer than that absolute floor.
bool floats_differ(double p_a, double p_b) {
	const float x = float(p_a);
	const float y = float(p_b);
	if (x == y) {
		return false;
	}
	if (std::isnan(x) || std::isnan(y)) {
		return true;
	}
	const float tolerance = MAX(0.00001f, std::fabs(x) * 0.00001f);
	return !(std::fabs(x - y) < tolerance);
}

Variant null_object_as_nil(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr) {
		return Variant();
	}
	return p_value;
}

// Appends the pairs of p_state and its bases that know p_path, the base-most first; answers whether
// any did.
bool collect_chain(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<SceneState::PackState> &r_stack) {
	Vector<SceneState::PackState> found;
	Ref<SceneState> state = p_state;
	for (int depth = 0; state.is_valid() && depth < SceneState::MAX_INSTANCE_DEPTH; depth++) {
		const int idx = state->find_node_by_path(p_path);
		if (idx >= 0) {
			SceneState::PackState ps;
			ps.state = state;
			ps.node = idx;
			found.push_back(ps);
		}
		state = state->get_base_scene_state();
	}
	for (int i = found.size() - 1; i >= 0; i--) {
		r_stack.push_back(found[i]);
	}
	return !found.is_empty();
}

// TEMPORARY until scripts answer their property defaults (script interfaces being completed).
bool script_default_value(const Ref<Script> &p_script, const StringName &p_property, Variant &r_value) {
	return false;
}

} // namespace

bool PropertyUtils::is_property_value_different(const Object *p_object, const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		return floats_differ(p_a, p_b);
	}
	const Node *node = Object::cast_to<Node>(p_object);
	if (node && p_a.get_type() == Variant::NODE_PATH && p_b.get_type() == Variant::OBJECT) {
		const Node *target = Object::cast_to<Node>(p_b.get_validated_object());
		if (target) {
			return NodePath(p_a) != node->get_path_to(target);
		}
	}
	if (node && p_a.get_type() == Variant::ARRAY && p_b.get_type() == Variant::ARRAY) {
		const Array a = p_a;
		const Array b = p_b;
		if (!a.is_empty() && a.size() == b.size() && a[0].get_type() == Variant::NODE_PATH && b[0].get_type() == Variant::OBJECT) {
			for (int i = 0; i < a.size(); i++) {
				const Node *target = Object::cast_to<Node>(b[i].get_validated_object());
				if (target == nullptr || NodePath(a[i]) != node->get_path_to(target)) {
					return true;
				}
			}
			return false;
		}
	}
	return null_object_as_nil(p_a) != null_object_as_nil(p_b);
}

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid, const Vector<SceneState::PackState> *p_states_stack_cache, bool p_update_exports, const Node *p_owner, bool *r_is_class_default) {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}

	Ref<Script> topmost_script;
	if (const Node *node = Object::cast_to<Node>(p_object)) {
		const Vector<SceneState::PackState> &states_stack = p_states_stack_cache ? *p_states_stack_cache : get_node_states_stack(node, p_owner);
		for (const SceneState::PackState &ps : states_stack) {
			bool found = false;
			bool node_deferred = false;
			const Variant value = ps.state->get_property_value(ps.node, p_property, found, node_deferred);
			if (found) {
				if (r_is_valid) {
					*r_is_valid = true;
				}
				if (!node_deferred) {
					return value;
				}
				if (value.get_type() != Variant::ARRAY) {
					// A stored path stands for the node it names.
					return node->get_node_or_null(value);
				}
				bool valid = false;
				const Array current = p_object->get(p_property, &valid);
				ERR_CONTINUE(!valid);
				const Array paths = value;
				Array nodes = current.duplicate(false);
				nodes.resize(paths.size());
				for (int j = 0; j < paths.size(); j++) {
					nodes[j] = node->get_node_or_null(paths[j]);
				}
				return nodes;
			}
			// The script a scene gives the node decides the script default.
			const Variant script = ps.state->get_property_value(ps.node, ObjectReservedNames::script(), found, node_deferred);
			const Ref<Script> scene_script = script;
			if (found && scene_script.is_valid()) {
				topmost_script = scene_script;
			}
		}
	}

	if (topmost_script.is_null()) {
		topmost_script = p_object->get_script();
	}
	if (topmost_script.is_valid()) {
		Variant default_value;
		if (script_default_value(topmost_script, p_property, default_value)) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return default_value;
		}
	}

	if (r_is_class_default) {
		*r_is_class_default = true;
	}
	bool valid = false;
	const Variant class_default = ClassDB::class_get_default_property_value(p_object->get_class_name(), p_property, &valid);
	if (valid) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return class_default;
	}

	// A numbered property the class does not know ("points/3") is valid with an empty default.
	const String name = p_property;
	const int slash = name.rfind_char('/');
	if (r_is_valid && slash >= 0 && slash < name.length() - 1) {
		bool digits = true;
		for (int i = slash + 1; i < name.length(); i++) {
			digits = digits && is_digit(name[i]);
		}
		*r_is_valid = digits;
	}
	return Variant();
}

Vector<SceneState::PackState> PropertyUtils::get_node_states_stack(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner) {
	if (r_instantiated_by_owner) {
		*r_instantiated_by_owner = true;
	}
	Vector<SceneState::PackState> states_stack;
	for (const Node *n = p_node; n; n = n->get_owner()) {
		if (n == p_owner) {
			if (collect_chain(n->get_scene_inherited_state(), n->get_path_to(p_node), states_stack) && r_instantiated_by_owner) {
				*r_instantiated_by_owner = false;
			}
			break;
		}
		if (!n->get_scene_file_path().is_empty()) {
			collect_chain(n->get_scene_instance_state(), n->get_path_to(p_node), states_stack);
		}
	}
	states_stack.reverse();
	return states_stack;
}
