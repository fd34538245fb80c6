// Packing: a live node tree becomes the tables of a scene state. It stores what instantiation cannot
// recreate on its own: nodes owned by the packed root (and the insides of editable sub-scenes), the
// property values that differ from what the node's scenes, script and class give, persistent groups
// and persistent connections. Names and values are stored once each, indexed in order of first use,
// so packing an unchanged tree twice gives identical tables.

#include "scene/resources/packed_scene.h"

#include "core/io/missing_resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/property_utils.h"

namespace {

// Trees deeper than this are refused instead of exhausting the stack.
constexpr int MAX_PACK_DEPTH = 4096;

// The element type and hint of a typed container's hint string part ("24/34:Node").
void parse_type_hint(const String &p_part, int &r_type, int &r_hint) {
	const String type_part = p_part.get_slice(":", 0);
	r_type = type_part.get_slice("/", 0).to_int();
	r_hint = type_part.contains("/") ? int(type_part.get_slice("/", 1).to_int()) : int(PROPERTY_HINT_NONE);
}

bool names_nodes(int p_type, int p_hint) {
	return p_type == Variant::OBJECT && p_hint == PROPERTY_HINT_NODE_TYPE;
}

// p_value with every node replaced by p_from's path to it.
Variant node_as_path(const Node *p_from, const Variant &p_value) {
	const Node *node = Object::cast_to<Node>(p_value.get_validated_object());
	return node ? Variant(p_from->get_path_to(node)) : p_value;
}

} // namespace

struct SceneState::PackContext {
	HashMap<StringName, int> name_map;
	HashMap<Variant, int, VariantHasher, VariantComparator> variant_map;
	HashMap<Node *, int> node_map;
	HashMap<Node *, int> nodepath_map;
	int depth = 0;

	int map_name(const StringName &p_name) {
		if (const int *idx = name_map.getptr(p_name)) {
			return *idx;
		}
		const int idx = name_map.size();
		name_map.insert(p_name, idx);
		return idx;
	}
	int map_value(const Variant &p_value) {
		if (const int *idx = variant_map.getptr(p_value)) {
			return *idx;
		}
		const int idx = variant_map.size();
		variant_map.insert(p_value, idx);
		return idx;
	}
	int map_node_path(Node *p_node) {
		if (const int *idx = nodepath_map.getptr(p_node)) {
			return *idx | FLAG_NODE_PATH_ID;
		}
		const int idx = nodepath_map.size();
		nodepath_map.insert(p_node, idx);
		return idx | FLAG_NODE_PATH_ID;
	}
	int node_reference(Node *p_node) {
		if (const int *idx = node_map.getptr(p_node)) {
			return *idx;
		}
		return map_node_path(p_node);
	}
};

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	clear();
	Node *scene = p_scene;
	PackContext context;

	if (scene->get_scene_inherited_state().is_valid()) {
		const String scene_path = scene->get_scene_inherited_state()->get_path();
		Ref<PackedScene> instance = ResourceLoader::load(scene_path);
		if (instance.is_valid()) {
			base_scene_idx = context.map_value(instance);
		}
	}

	Error err = _parse_node(scene, scene, -1, context);
	if (err) {
		clear();
		ERR_FAIL_V(err);
	}
	err = _parse_connections(scene, scene, context);
	if (err) {
		clear();
		ERR_FAIL_V(err);
	}

	names.resize(context.name_map.size());
	for (const KeyValue<StringName, int> &E : context.name_map) {
		names.write[E.value] = E.key;
	}
	variants.resize(context.variant_map.size());
	for (const KeyValue<Variant, int> &E : context.variant_map) {
		variants.write[E.value] = E.key;
	}
	node_paths.resize(context.nodepath_map.size());
	for (const KeyValue<Node *, int> &E : context.nodepath_map) {
		node_paths.write[E.value] = scene->get_path_to(E.key);
	}
	for (const NodeData &n : nodes) {
		if (n.name >= NAME_INDEX_LIMIT) {
			clear();
			ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, "The scene has too many names to be stored.");
		}
	}
	return OK;
}

Error SceneState::_parse_node(Node *p_owner, Node *p_node, int p_parent_idx, PackContext &p_context) {
	if (p_node != p_owner && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(p_context.depth >= MAX_PACK_DEPTH, ERR_OUT_OF_MEMORY, vformat("Nodes are nested more than %d deep and can't be packed.", int64_t(MAX_PACK_DEPTH)));

	bool is_editable_instance = false;
	if (p_node != p_owner && !p_node->get_scene_file_path().is_empty() && p_owner->is_editable_instance(p_node)) {
		editable_instances.push_back(p_owner->get_path_to(p_node));
		is_editable_instance = true;
	} else if (p_node->get_owner() && p_owner->is_ancestor_of(p_node->get_owner()) && p_owner->is_editable_instance(p_node->get_owner())) {
		is_editable_instance = true;
	}

	NodeData nd;
	nd.name = p_context.map_name(p_node->get_name());
	nd.instance = -1;

	if (p_node == p_owner) {
		nd.index = -1;
	} else if (p_owner->get_scene_inherited_state().is_null() && p_node->get_owner() == p_owner && (p_node->get_parent() == p_owner || p_node->get_parent()->get_owner() == p_owner)) {
		// Such a node is added in order anyway.
		nd.index = -1;
	} else {
		nd.index = p_node->get_index(true);
	}

	bool instantiated_by_owner = true;
	const Vector<PackState> states_stack = PropertyUtils::get_node_states_stack(p_node, p_owner, &instantiated_by_owner);

	if (!p_node->get_scene_file_path().is_empty() && p_node->get_owner() == p_owner && instantiated_by_owner) {
		if (p_node->get_scene_instance_load_placeholder()) {
			nd.instance = p_context.map_value(p_node->get_scene_file_path()) | FLAG_PLACEHOLDER_INSTANCE;
		} else {
			Ref<PackedScene> instance = ResourceLoader::load(p_node->get_scene_file_path());
			if (instance.is_null()) {
				return ERR_CANT_OPEN;
			}
			nd.instance = p_context.map_value(instance);
		}
	}

	List<PropertyInfo> plist;
	p_node->get_property_list(&plist);
	const Array pinned_props = sanitize_pinned_properties(p_node);
	const Dictionary missing_resource_properties = p_node->get_meta("_missing_resources", Dictionary());

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(E.name)) {
			continue;
		}
		if (E.name == "metadata/_missing_resources") {
			continue;
		}
		if (!states_stack.is_empty() && (E.usage & PROPERTY_USAGE_NO_INSTANCE_STATE)) {
			continue;
		}

		const StringName name = E.name;
		Variant value = p_node->get(name);
		bool use_deferred_node_path_bit = false;

		if (E.type == Variant::OBJECT && E.hint == PROPERTY_HINT_NODE_TYPE) {
			if (value.get_type() == Variant::OBJECT) {
				use_deferred_node_path_bit = true;
				value = node_as_path(p_node, value);
			}
			// An unset node reference is never stored.
			if (value.get_type() != Variant::NODE_PATH) {
				continue;
			}
		} else if (E.type == Variant::OBJECT && missing_resource_properties.has(E.name)) {
			const Ref<Resource> held = value;
			if (held.is_null()) {
				value = missing_resource_properties[E.name];
			}
		} else if (E.type == Variant::ARRAY && E.hint == PROPERTY_HINT_TYPE_STRING && E.hint_string.contains(":")) {
			int type = 0;
			int hint = 0;
			parse_type_hint(E.hint_string, type, hint);
			if (names_nodes(type, hint)) {
				use_deferred_node_path_bit = true;
				const Array array = value;
				Array paths;
				for (int i = 0; i < array.size(); i++) {
					paths.push_back(node_as_path(p_node, array[i]));
				}
				value = paths;
			}
		} else if (E.type == Variant::DICTIONARY && E.hint == PROPERTY_HINT_TYPE_STRING && E.hint_string.contains(";")) {
			int key_type = 0;
			int key_hint = 0;
			int value_type = 0;
			int value_hint = 0;
			parse_type_hint(E.hint_string.get_slice(";", 0), key_type, key_hint);
			parse_type_hint(E.hint_string.get_slice(";", 1), value_type, value_hint);
			const bool convert_keys = names_nodes(key_type, key_hint);
			const bool convert_values = names_nodes(value_type, value_hint);
			if (convert_keys || convert_values) {
				use_deferred_node_path_bit = true;
				const Dictionary dictionary = value;
				Dictionary paths;
				for (int i = 0; i < dictionary.size(); i++) {
					const Variant key = dictionary.get_key_at_index(i);
					const Variant element = dictionary.get_value_at_index(i);
					paths[convert_keys ? node_as_path(p_node, key) : key] = convert_values ? node_as_path(p_node, element) : element;
				}
				value = paths;
			}
		}

		if (!pinned_props.has(name)) {
			bool is_valid_default = false;
			const Variant default_value = PropertyUtils::get_property_default_value(p_node, name, &is_valid_default, &states_stack, true);
			if (is_valid_default && !PropertyUtils::is_property_value_different(p_node, value, default_value)) {
				// Containers holding local-to-scene resources are stored anyway, so that each instance
				// gets its own copies.
				bool keep = false;
				if (value.get_type() == Variant::ARRAY) {
					keep = has_local_resource(value);
				} else if (value.get_type() == Variant::DICTIONARY) {
					const Dictionary dictionary = value;
					keep = has_local_resource(dictionary.values()) || has_local_resource(dictionary.keys());
				}
				if (!keep) {
					continue;
				}
			}
		}

		NodeData::Property prop;
		prop.name = p_context.map_name(name);
		if (use_deferred_node_path_bit) {
			prop.name |= FLAG_DEFERRED_NODE_PATH;
		}
		prop.value = p_context.map_value(value);
		nd.properties.push_back(prop);
	}

	List<Node::GroupInfo> groups;
	p_node->get_groups(&groups);
	for (const Node::GroupInfo &gi : groups) {
		if (!gi.persistent) {
			continue;
		}
		bool skip = false;
		for (const PackState &ps : states_stack) {
			if (ps.state->is_node_in_group(ps.node, gi.name)) {
				skip = true;
				break;
			}
		}
		if (!skip) {
			nd.groups.push_back(p_context.map_name(gi.name));
		}
	}

	nd.owner = p_node == p_owner ? -1 : (p_node->get_owner() == p_owner ? 0 : -1);

	if (!states_stack.is_empty() || is_editable_instance) {
		nd.type = TYPE_INSTANTIATED;
	} else {
		const MissingNode *missing = Object::cast_to<MissingNode>(p_node);
		nd.type = p_context.map_name(missing ? StringName(missing->get_original_class()) : StringName(p_node->get_class()));
	}

	const bool save_node = !nd.properties.is_empty() || !nd.groups.is_empty() || p_node == p_owner || (p_node->get_owner() == p_owner && instantiated_by_owner);

	int parent_node = PARENT_NOT_SAVED;
	if (save_node) {
		parent_node = nodes.size();
		p_context.node_map[p_node] = parent_node;
		nd.parent = p_parent_idx;
		if (nd.parent == PARENT_NOT_SAVED) {
			nd.parent = p_context.map_node_path(p_node->get_parent());
		}
		nodes.push_back(nd);
	}

	p_context.depth++;
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		const Error err = _parse_node(p_owner, p_node->get_child(i, true), parent_node, p_context);
		if (err) {
			p_context.depth--;
			return err;
		}
	}
	p_context.depth--;
	return OK;
}

Error SceneState::_parse_connections(Node *p_owner, Node *p_node, PackContext &p_context) {
	if (p_node != p_owner && p_node->get_owner() && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(p_context.depth >= MAX_PACK_DEPTH, ERR_OUT_OF_MEMORY, vformat("Nodes are nested more than %d deep and can't be packed.", int64_t(MAX_PACK_DEPTH)));

	List<MethodInfo> signals;
	p_node->get_signal_list(&signals);
	signals.sort();

	for (const MethodInfo &E : signals) {
		List<Node::Connection> conns;
		p_node->get_signal_connection_list(E.name, &conns);
		conns.sort();

		for (const Node::Connection &c : conns) {
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (target == nullptr) {
				continue;
			}
			// Wrappers that bind or drop arguments show the method they wrap.
			const StringName base_method = c.callable.get_method();
			Vector<Variant> binds;
			c.callable.get_bound_arguments_ref(binds);
			const int unbinds = c.callable.get_unbound_arguments_count();

			Node *common_parent = target->find_common_parent_with(p_node);
			ERR_CONTINUE(!common_parent);
			if (common_parent != p_owner && common_parent->get_scene_file_path().is_empty()) {
				common_parent = common_parent->get_owner();
			}

			// A connection that a scene the nodes come from already makes is not stored again.
			bool exists = false;
			for (Node *walk = common_parent; walk && !exists;) {
				const Ref<SceneState> ps = walk == p_owner ? walk->get_scene_inherited_state() : walk->get_scene_instance_state();
				if (ps.is_valid() && ps->has_connection(walk->get_path_to(p_node), c.signal.get_name(), walk->get_path_to(target), base_method)) {
					exists = true;
				}
				walk = walk == p_owner ? nullptr : walk->get_owner();
			}
			for (Node *walk = p_node; walk && !exists;) {
				Ref<SceneState> state;
				if (walk == p_owner) {
					state = walk->get_scene_inherited_state();
				} else if (!walk->get_scene_file_path().is_empty()) {
					state = walk->get_scene_instance_state();
				}
				if (state.is_valid()) {
					const int from_node = state->find_node_by_path(walk->get_path_to(p_node));
					const int to_node = state->find_node_by_path(walk->get_path_to(target));
					if (from_node >= 0 && to_node >= 0 && state->is_connection(from_node, c.signal.get_name(), to_node, base_method)) {
						exists = true;
					}
				}
				walk = walk == p_owner ? nullptr : walk->get_owner();
			}
			if (exists) {
				continue;
			}

			ConnectionData cd;
			cd.from = p_context.node_reference(p_node);
			cd.to = p_context.node_reference(target);
			cd.method = p_context.map_name(base_method);
			cd.signal = p_context.map_name(c.signal.get_name());
			cd.flags = int32_t(c.flags & ~uint32_t(CONNECT_FROM_INSTANCE));
			cd.unbinds = unbinds;
			for (const Variant &bind : binds) {
				cd.binds.push_back(p_context.map_value(bind));
			}
			connections.push_back(cd);
		}
	}

	p_context.depth++;
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_parse_connections(p_owner, p_node->get_child(i, true), p_context);
	}
	p_context.depth--;
	return OK;
}
