#include "scene/main/instance_placeholder.h"

#include "core/io/resource_loader.h"
#include "scene/resources/packed_scene.h"

bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	PropSet set;
	set.name = p_name;
	set.value = p_value;
	stored_values.push_back(set);
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const PropSet &E : stored_values) {
		if (E.name == p_name) {
			r_ret = E.value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const PropSet &E : stored_values) {
		p_list->push_back(PropertyInfo(E.value.get_type(), E.name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Node *InstancePlaceholder::create_instance(bool p_replace, const Ref<PackedScene> &p_custom_scene) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);

	Node *base = get_parent();
	if (!base) {
		return nullptr;
	}

	Ref<PackedScene> scene = p_custom_scene;
	if (scene.is_null()) {
		scene = ResourceLoader::load(path, "PackedScene");
	}
	if (scene.is_null()) {
		return nullptr;
	}
	Node *instance = scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
	if (!instance) {
		return nullptr;
	}
	instance->set_name(get_name());
	instance->set_multiplayer_authority(get_multiplayer_authority());
	// Taken before anything moves: the placeholder's place among the ordinary children.
	const int position = get_index();

	for (const PropSet &E : stored_values) {
		set_value_on_instance(this, instance, E);
	}

	if (p_replace) {
		queue_free();
		base->remove_child(this);
	}

	base->add_child(instance);
	base->move_child(instance, position);
	return instance;
}

namespace {

// A stored node path, seen from the new node first and from the placeholder second.
Variant resolve_placeholder_path(const InstancePlaceholder *p_placeholder, const Node *p_instance, const NodePath &p_path) {
	Node *node = p_instance->get_node_or_null(p_path);
	if (!node) {
		node = p_placeholder->get_node_or_null(p_path);
	}
	return node;
}

} // namespace

void InstancePlaceholder::set_value_on_instance(InstancePlaceholder *p_placeholder, Node *p_instance, const PropSet &p_set) {
	bool is_valid = false;
	const Variant current = p_instance->get(p_set.name, &is_valid);
	if (!is_valid) {
		// A name the new node does not know is still set, for its own set hook.
		p_instance->set(p_set.name, p_set.value);
		return;
	}

	const Variant::Type current_type = current.get_type();
	const Variant::Type stored_type = p_set.value.get_type();

	if (current_type == Variant::ARRAY) {
		const Array current_array = current;
		const Array stored_array = p_set.value;
		if (current_array.is_same_typed(stored_array)) {
			p_instance->set(p_set.name, p_set.value, &is_valid);
			if (is_valid) {
				return;
			}
			WARN_PRINT(vformat("Array Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, Variant::get_type_name(current_type), p_placeholder->get_name()));
		}
		Array converted = current_array.duplicate(false);
		converted.resize(stored_array.size());
		if (current_array.get_typed_builtin() == Variant::NODE_PATH) {
			for (int i = 0; i < stored_array.size(); i++) {
				converted.set(i, stored_array[i]);
			}
		} else {
			for (int i = 0; i < stored_array.size(); i++) {
				converted.set(i, resolve_placeholder_path(p_placeholder, p_instance, stored_array[i]));
			}
		}
		p_instance->set(p_set.name, converted, &is_valid);
		if (!is_valid) {
			WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, Variant::get_type_name(current_type), p_placeholder->get_name()));
		}
		return;
	}

	if (current_type == stored_type) {
		p_instance->set(p_set.name, p_set.value, &is_valid);
		if (!is_valid) {
			WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, Variant::get_type_name(current_type), p_placeholder->get_name()));
		}
		return;
	}

	if (current_type == Variant::OBJECT) {
		if (stored_type == Variant::NODE_PATH) {
			p_instance->set(p_set.name, resolve_placeholder_path(p_placeholder, p_instance, p_set.value));
		}
		return;
	}

	if (current_type == Variant::NIL) {
		const Ref<Resource> resource = p_set.value;
		if (stored_type == Variant::NODE_PATH || resource.is_valid()) {
			p_instance->set(p_set.name, p_set.value, &is_valid);
			if (!is_valid) {
				p_instance->set(p_set.name, resolve_placeholder_path(p_placeholder, p_instance, p_set.value));
			}
		}
		return;
	}

	WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, Variant::get_type_name(current_type), p_placeholder->get_name()));
}

Dictionary InstancePlaceholder::get_stored_values(bool p_with_order) {
	Dictionary ret;
	PackedStringArray order;
	for (const PropSet &E : stored_values) {
		ret[E.name] = E.value;
		if (p_with_order) {
			order.push_back(E.name);
		}
	}
	if (p_with_order) {
		ret[".order"] = order;
	}
	return ret;
}

void InstancePlaceholder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_stored_values", "with_order"), &InstancePlaceholder::get_stored_values, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("create_instance", "replace", "custom_scene"), &InstancePlaceholder::create_instance, DEFVAL(false), DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_instance_path"), &InstancePlaceholder::get_instance_path);
}
