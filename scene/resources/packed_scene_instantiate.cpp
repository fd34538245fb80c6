// Instantiation: a scene state becomes a live node tree. Records are processed in order, each making
// (or, for nodes of an instanced scene, finding) its node, setting its stored properties, groups and
// owner; properties that name nodes by path are applied once every node exists, and the stored
// connections are made last. Sub-scenes and base scenes are instantiated through
// PackedScene::instantiate, so their roots arrive complete.
//
// A state may come from any file, so every index a record holds is checked before it is followed; a
// failure reports, frees every node made so far and gives null. Instantiation never writes the state:
// the local-to-scene copies of one call live in that call's own arrays and dictionaries, so two
// threads may instantiate one scene at once.

#include "scene/resources/packed_scene.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_instance.h"
#include "core/templates/local_vector.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"

namespace {

// The states being instantiated on this thread, outermost first: a scene met again inside itself
// would recurse without end.
thread_local LocalVector<const SceneState *> instantiating_states;

struct InstantiatingStateEntry {
	InstantiatingStateEntry(const SceneState *p_state) { instantiating_states.push_back(p_state); }
	~InstantiatingStateEntry() { instantiating_states.resize(instantiating_states.size() - 1); }
};

// The stored properties of a script instance, captured before another script replaces it.
void capture_script_state(Object *p_object, List<Pair<StringName, Variant>> &r_state) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return;
	}
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	for (const PropertyInfo &pi : properties) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value;
		if (instance->get(pi.name, value)) {
			r_state.push_back(Pair<StringName, Variant>(pi.name, value));
		}
	}
}

// The node an object class would be replaced by under p_parent when it cannot be created itself:
// the base class of the parent's kind of node when that kind is known, else a plain node.
Node *substitute_node(const Node *p_parent) {
	static const StringName kinds[] = { StringName("Control"), StringName("Node2D"), StringName("Node3D") };
	if (p_parent) {
		for (const StringName &kind : kinds) {
			if (ClassDB::class_exists(kind) && p_parent->is_class(kind)) {
				Node *substitute = Object::cast_to<Node>(ClassDB::instantiate(kind));
				if (substitute) {
					return substitute;
				}
			}
		}
	}
	return memnew(Node);
}

Node *resolve_path_node(Node *p_base, const Variant &p_path) {
	if (p_path.get_type() != Variant::NODE_PATH && p_path.get_type() != Variant::STRING) {
		return nullptr;
	}
	return p_base->get_node_or_null(p_path);
}

bool holds_node_class(Variant::Type p_type, const StringName &p_class_name) {
	return p_type == Variant::OBJECT && p_class_name != StringName() && ClassDB::is_parent_class(p_class_name, "Node");
}

} // namespace

struct SceneState::InstantiateContext {
	struct PendingNodePath {
		Node *base = nullptr;
		StringName name;
		Variant value;
	};

	LocalVector<Node *> nodes;
	LocalVector<Node *> orphans;
	// A node made for the current record and not yet in the tree or the orphan list.
	Node *unplaced = nullptr;
	LocalRemap scene_remap;
	LocalVector<PendingNodePath> pending;

	// Frees what a failed instantiation made: the root with everything under it, the orphans and a
	// node not placed yet.
	void free_all() {
		if (unplaced) {
			memdelete(unplaced);
			unplaced = nullptr;
		}
		for (Node *orphan : orphans) {
			memdelete(orphan);
		}
		orphans.clear();
		if (!nodes.is_empty() && nodes[0]) {
			memdelete(nodes[0]);
			nodes[0] = nullptr;
		}
	}
};

/* Local-to-scene copies. */

Variant SceneState::make_local_resource(const Variant &p_value, const LocalContext &p_context) const {
	const Ref<Resource> res = p_value;
	if (res.is_null() || !res->is_local_to_scene()) {
		return p_value;
	}
	if (p_context.record->instance >= 0) {
		// A property of a sub-scene root: the sub-scene made its own copy, which the override reuses.
		const Ref<Resource> current = p_context.node->get(p_context.property);
		return get_remap_resource(res, *p_context.node_remap, current, p_context.node);
	}
	Node *root = p_context.record_index == 0 ? p_context.node : p_context.root;
	if (const Ref<Resource> *copy = p_context.scene_remap->getptr(res)) {
		return *copy;
	}
	Ref<Resource> copy = res->duplicate_for_local_scene(root, *p_context.scene_remap);
	(*p_context.scene_remap)[res] = copy;
	return copy;
}

Ref<Resource> SceneState::get_remap_resource(const Ref<Resource> &p_resource, LocalRemap &p_remap, const Ref<Resource> &p_current_copy, Node *p_local_scene) {
	ERR_FAIL_COND_V(p_resource.is_null(), Ref<Resource>());
	if (const Ref<Resource> *copy = p_remap.getptr(p_resource)) {
		if (copy->is_valid()) {
			return *copy;
		}
	}
	if (p_current_copy.is_valid() && p_current_copy->is_local_to_scene() && p_current_copy->get_class() == p_resource->get_class()) {
		// The sub-scene's copy keeps its identity, so every user inside the sub-scene sees the override.
		p_current_copy->reset_state();
		List<PropertyInfo> properties;
		p_resource->get_property_list(&properties);
		for (const PropertyInfo &pi : properties) {
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) || pi.name == "resource_path") {
				continue;
			}
			Variant value = p_resource->get(pi.name);
			const Ref<Resource> sub = value;
			if (sub.is_valid() && sub->is_local_to_scene() && sub != p_resource) {
				const Ref<Resource> sub_current = p_current_copy->get(pi.name);
				value = get_remap_resource(sub, p_remap, sub_current, Object::cast_to<Node>(p_current_copy->get_local_scene()));
			}
			p_current_copy->set(pi.name, value);
		}
		p_current_copy->set_scene_unique_id(p_resource->get_scene_unique_id());
		p_remap[p_resource] = p_current_copy;
		return p_current_copy;
	}
	Ref<Resource> copy = p_resource->duplicate_for_local_scene(p_local_scene, p_remap);
	p_remap[p_resource] = copy;
	return copy;
}

Array SceneState::setup_resources_in_array(const Array &p_array, const LocalContext &p_context) const {
	// The stored array belongs to the scene's value table: elements are replaced in a copy of it.
	Array result = p_array;
	bool copied = false;
	for (int i = 0; i < p_array.size(); i++) {
		const Variant element = p_array[i];
		if (element.get_type() != Variant::OBJECT) {
			continue;
		}
		const Variant local = make_local_resource(element, p_context);
		if (local.get_validated_object() == element.get_validated_object()) {
			continue;
		}
		if (!copied) {
			result = p_array.duplicate(false);
			copied = true;
		}
		result[i] = local;
	}
	return result;
}

Dictionary SceneState::setup_resources_in_dictionary(const Dictionary &p_dictionary, const LocalContext &p_context) const {
	const Array values = p_dictionary.values();
	const Array keys = p_dictionary.keys();
	if (!has_local_resource(values) && !has_local_resource(keys)) {
		return p_dictionary;
	}
	const Array local_keys = setup_resources_in_array(keys.duplicate(true), p_context);
	const Array local_values = setup_resources_in_array(values.duplicate(true), p_context);
	// A new dictionary of the same types, so the scene's stored one is left as it is.
	Dictionary result = p_dictionary.duplicate(false);
	result.clear();
	for (int i = 0; i < local_keys.size(); i++) {
		result[local_keys[i]] = local_values[i];
	}
	return result;
}

bool SceneState::has_local_resource(const Array &p_array) {
	for (int i = 0; i < p_array.size(); i++) {
		const Ref<Resource> res = p_array[i];
		if (res.is_valid() && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

/* Instantiation. */

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *root = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (root == nullptr) {
		return nullptr;
	}
	// Packing a tree asks each instanced root which scene made it.
	root->set_scene_instance_state(state);
	if (!is_built_in()) {
		root->set_scene_file_path(get_path());
	}
	root->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return root;
}

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(instantiating_states.size() >= uint32_t(MAX_INSTANCE_DEPTH), nullptr, vformat("Scene '%s' instances scenes nested more than %d deep.", path, int64_t(MAX_INSTANCE_DEPTH)));
	for (const SceneState *outer : instantiating_states) {
		ERR_FAIL_COND_V_MSG(outer == this, nullptr, vformat("Scene '%s' instances itself.", path));
	}
	InstantiatingStateEntry entry(this);
	return _instantiate(p_edit_state);
}

bool SceneState::_resolve_reference(int32_t p_reference, int p_record, const char *p_what, InstantiateContext &p_context, Node *&r_node) const {
	r_node = nullptr;
	if (p_reference & FLAG_NODE_PATH_ID) {
		// A path that finds nothing is a node the scene it was stored from no longer has.
		const int path_idx = p_reference & FLAG_MASK;
		if (path_idx < node_paths.size() && p_context.nodes[0]) {
			r_node = p_context.nodes[0]->get_node_or_null(node_paths[path_idx]);
		}
		return true;
	}
	const int idx = p_reference & FLAG_MASK;
	const int nc = nodes.size();
	if (idx >= nc) {
		_err_print_index_error("instantiate", __FILE__, __LINE__, idx, nc, p_what, "nc");
		return false;
	}
	// A record names only earlier records; a later one has no node yet.
	r_node = idx < p_record ? p_context.nodes[idx] : nullptr;
	return true;
}

Node *SceneState::_instantiate(GenEditState p_edit_state) const {
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));

	InstantiateContext context;
	context.nodes.resize(nc);
	for (Node *&n : context.nodes) {
		n = nullptr;
	}
	for (int i = 0; i < nc; i++) {
		if (!_instantiate_record(i, context)) {
			context.free_all();
			return nullptr;
		}
	}
	_finish_instance(context);
	if (!_connect_instance(context)) {
		context.free_all();
		return nullptr;
	}
	for (Node *orphan : context.orphans) {
		memdelete(orphan);
	}
	context.orphans.clear();
	Node *root = context.nodes[0];
	for (const NodePath &editable : editable_instances) {
		Node *instance = root->get_node_or_null(editable);
		if (instance) {
			root->set_editable_instance(instance, true);
		}
	}
	return root;
}

bool SceneState::_instantiate_record(int p_index, InstantiateContext &p_context) const {
	const NodeData &n = nodes[p_index];
	const int sname_count = names.size();
	const int prop_count = variants.size();
	const StringName record_name = _name_at(n.name);
	ERR_FAIL_COND_V_MSG(n.name < 0 || n.name >= sname_count, false, vformat("Invalid scene '%s': node %d has no valid name.", path, p_index));
	ERR_FAIL_COND_V_MSG(n.type != TYPE_INSTANTIATED && (n.type < 0 || n.type >= sname_count), false, vformat("Invalid scene '%s': node %s has no valid type.", path, record_name));

	// The parent.
	Node *parent = nullptr;
	if (p_index > 0) {
		ERR_FAIL_COND_V_MSG(n.parent == -1, false, vformat("Invalid scene: node %s does not specify its parent node.", record_name));
		ERR_FAIL_COND_V_MSG(_has_no_parent(n.parent), false, vformat("Invalid scene: node %s has no parent record.", record_name));
		if (!_resolve_reference(n.parent, p_index, "n.parent &FLAG_MASK", p_context, parent)) {
			return false;
		}
	} else {
		ERR_FAIL_COND_V_MSG(n.parent != -1, false, vformat("Invalid scene: root node %s cannot specify a parent node.", record_name));
		ERR_FAIL_COND_V_MSG(n.type == TYPE_INSTANTIATED && base_scene_idx < 0, false, vformat("Invalid scene: root node %s in an instance, but there's no base scene.", record_name));
	}

	// The node.
	Node *node = nullptr;
	bool inherited_root = false;
	bool placeholder = false;
	if (p_index == 0 && base_scene_idx >= 0) {
		const Ref<PackedScene> sdata = _value_at(base_scene_idx);
		ERR_FAIL_COND_V(sdata.is_null(), false);
		node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
		ERR_FAIL_NULL_V(node, false);
		node->set_scene_inherited_state(sdata->get_state());
		inherited_root = true;
	} else if (n.instance >= 0) {
		ERR_FAIL_COND_V_MSG((n.instance & FLAG_MASK) >= prop_count, false, vformat("Invalid scene '%s': node %s instances no valid value.", path, record_name));
		if ((n.instance & FLAG_PLACEHOLDER_INSTANCE) && !disable_placeholders) {
			const String scene_path = _value_at(n.instance & FLAG_MASK);
			InstancePlaceholder *ip = memnew(InstancePlaceholder);
			ip->set_instance_path(scene_path);
			node = ip;
			placeholder = true;
		} else {
			Ref<PackedScene> sdata = _value_at(n.instance & FLAG_MASK);
			if (sdata.is_null() && (n.instance & FLAG_PLACEHOLDER_INSTANCE)) {
				sdata = ResourceLoader::load(_value_at(n.instance & FLAG_MASK), "PackedScene");
			}
			if (sdata.is_null()) {
				ERR_FAIL_V_MSG(false, "Scene instance is missing.");
			}
			node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
			ERR_FAIL_NULL_V_MSG(node, false, vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
		}
	} else if (n.type == TYPE_INSTANTIATED) {
		// Changes to a node of an instanced scene that no longer has it are dropped with the record.
		node = parent ? parent->_get_child_by_name(record_name) : nullptr;
		if (node == nullptr) {
			return true;
		}
	} else {
		const StringName type = names[n.type];
		// Only node classes are made from scene data: an object of another class could act on being
		// created before it is thrown away.
		if (ClassDB::is_parent_class(type, "Node")) {
			Object *obj = ClassDB::instantiate(type);
			node = Object::cast_to<Node>(obj);
			if (obj && node == nullptr) {
				memdelete(obj);
			}
		}
		if (node == nullptr) {
			WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", record_name, type));
			Node *typed_parent = nullptr;
			if (!_has_no_parent(n.parent) && !(n.parent & FLAG_NODE_PATH_ID) && (n.parent & FLAG_MASK) < p_index) {
				typed_parent = p_context.nodes[n.parent & FLAG_MASK];
			}
			node = substitute_node(typed_parent);
		}
	}
	if (placeholder) {
		node->set_scene_instance_load_placeholder(true);
	}
	const bool made_here = n.instance >= 0 || n.type != TYPE_INSTANTIATED || p_index == 0;
	if (made_here && p_index > 0) {
		p_context.unplaced = node;
	} else if (p_index == 0) {
		p_context.nodes[0] = node;
	}

	// Stored properties.
	if (!n.properties.is_empty()) {
		LocalRemap node_remap;
		LocalContext local;
		local.record = &n;
		local.record_index = p_index;
		local.node = node;
		local.root = p_context.nodes[0];
		local.node_remap = &node_remap;
		local.scene_remap = &p_context.scene_remap;
		const NodeData::Property *nprops = n.properties.ptr();
		for (int j = 0; j < n.properties.size(); j++) {
			const NodeData::Property &prop = nprops[j];
			ERR_FAIL_INDEX_V(nprops[j].value, prop_count, false);
			if (prop.name & FLAG_DEFERRED_NODE_PATH) {
				const uint32_t name_idx = uint32_t(prop.name & PROPERTY_NAME_MASK);
				ERR_FAIL_UNSIGNED_INDEX_V(name_idx, (uint32_t)sname_count, false);
				if (node->get_scene_instance_load_placeholder()) {
					// The placeholder keeps the paths for the scene it loads later.
					node->set(names[name_idx], variants[prop.value]);
				} else {
					p_context.pending.push_back({ node, names[name_idx], variants[prop.value] });
				}
				continue;
			}
			ERR_FAIL_INDEX_V(nprops[j].name, sname_count, false);
			const StringName &pname = names[prop.name];
			if (pname == ObjectReservedNames::script()) {
				List<Pair<StringName, Variant>> old_state;
				capture_script_state(node, old_state);
				node->set(pname, variants[prop.value]);
				for (const Pair<StringName, Variant> &E : old_state) {
					node->set(E.first, E.second);
				}
				continue;
			}
			Variant value = inherited_root ? variants[prop.value].duplicate(true) : variants[prop.value];
			local.property = pname;
			switch (value.get_type()) {
				case Variant::OBJECT: {
					value = make_local_resource(value, local);
				} break;
				case Variant::ARRAY: {
					Array array = setup_resources_in_array(value, local);
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::ARRAY) {
						const Array current_array = current;
						if (!current_array.is_same_typed(array)) {
							array = Array(array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
						}
					}
					value = array;
				} break;
				case Variant::DICTIONARY: {
					Dictionary dictionary = setup_resources_in_dictionary(value, local);
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::DICTIONARY) {
						const Dictionary cd = current;
						if (!cd.is_same_typed(dictionary)) {
							dictionary = Dictionary(dictionary, cd.get_typed_key_builtin(), cd.get_typed_key_class_name(), cd.get_typed_key_script(), cd.get_typed_value_builtin(), cd.get_typed_value_class_name(), cd.get_typed_value_script());
						}
					}
					value = dictionary;
				} break;
				default:
					break;
			}
			node->set(pname, value);
		}
		for (const KeyValue<Ref<Resource>, Ref<Resource>> &E : node_remap) {
			if (E.value.is_valid() && E.value->get_local_scene() == node) {
				E.value->setup_local_to_scene();
			}
		}
	}

	// Groups.
	for (int j = 0; j < n.groups.size(); j++) {
		ERR_FAIL_INDEX_V(n.groups[j], sname_count, false);
		node->add_to_group(names[n.groups[j]], true);
	}

	// Attaching.
	if (p_index == 0) {
		node->_set_name_nocheck(record_name);
	} else if (made_here) {
		p_context.unplaced = nullptr;
		if (parent) {
			if (record_name == StringName() || parent->_get_child_by_name(record_name)) {
				// Two siblings of one name (or none) cannot both be found: the later one gets a name of
				// its own as any added child would.
				WARN_PRINT(vformat("Invalid scene '%s': node name '%s' is empty or taken under its parent; the node is renamed.", path, record_name));
				node->_set_name_nocheck(record_name);
				parent->add_child(node);
			} else {
				parent->_add_child_nocheck(node, record_name);
			}
			if (n.index >= 0 && n.index < parent->get_child_count(true) - 1) {
				parent->move_child(node, n.index);
			}
		} else {
			p_context.orphans.push_back(node);
		}
	}

	// The owner.
	if (n.owner >= 0) {
		Node *owner = nullptr;
		if (!_resolve_reference(n.owner, p_index, "n.owner &FLAG_MASK", p_context, owner)) {
			return false;
		}
		// Only an ancestor can own a node; data that says otherwise leaves the owner unset.
		if (owner && owner != node && owner->is_ancestor_of(node)) {
			node->_set_owner_nocheck(owner);
			if (node->is_unique_name_in_owner()) {
				node->_acquire_unique_name_in_owner();
			}
		}
	}

	node->remove_meta("_edit_pinned_properties_");
	p_context.nodes[p_index] = node;
	return true;
}

void SceneState::_finish_instance(InstantiateContext &p_context) const {
	for (const InstantiateContext::PendingNodePath &pending : p_context.pending) {
		Node *base = pending.base;
		switch (pending.value.get_type()) {
			case Variant::ARRAY: {
				bool valid = false;
				const Variant current = base->get(pending.name, &valid);
				ERR_CONTINUE_EDMSG(!valid, vformat("Failed to get property '%s' from node '%s'.", pending.name, base->get_name()));
				const Array paths = pending.value;
				Array array = Array(current).duplicate(false);
				array.resize(paths.size());
				for (int k = 0; k < paths.size(); k++) {
					array[k] = resolve_path_node(base, paths[k]);
				}
				base->set(pending.name, array);
			} break;
			case Variant::DICTIONARY: {
				bool valid = false;
				const Variant current = base->get(pending.name, &valid);
				ERR_CONTINUE_EDMSG(!valid, vformat("Failed to get property '%s' from node '%s'.", pending.name, base->get_name()));
				const Dictionary stored = pending.value;
				const Dictionary current_dictionary = current;
				Dictionary dictionary = current_dictionary.duplicate(false);
				const bool convert_keys = holds_node_class(Variant::Type(dictionary.get_typed_key_builtin()), dictionary.get_typed_key_class_name());
				const bool convert_values = holds_node_class(Variant::Type(dictionary.get_typed_value_builtin()), dictionary.get_typed_value_class_name());
				for (int k = 0; k < stored.size(); k++) {
					const Variant key = stored.get_key_at_index(k);
					const Variant value = stored.get_value_at_index(k);
					dictionary[convert_keys ? Variant(resolve_path_node(base, key)) : key] = convert_values ? Variant(resolve_path_node(base, value)) : value;
				}
				base->set(pending.name, dictionary);
			} break;
			default: {
				base->set(pending.name, resolve_path_node(base, pending.value));
			} break;
		}
	}

	Node *root = p_context.nodes[0];
	for (const KeyValue<Ref<Resource>, Ref<Resource>> &E : p_context.scene_remap) {
		if (E.value.is_valid() && E.value->get_local_scene() == root) {
			E.value->setup_local_to_scene();
		}
	}
}

bool SceneState::_connect_instance(InstantiateContext &p_context) const {
	const int sname_count = names.size();
	for (int i = 0; i < connections.size(); i++) {
		const ConnectionData &c = connections[i];
		Node *cfrom = nullptr;
		Node *cto = nullptr;
		// Every record has been processed, so any record index may be followed.
		if (!_resolve_reference(c.from, nodes.size(), "c.from &FLAG_MASK", p_context, cfrom) || !_resolve_reference(c.to, nodes.size(), "c.to &FLAG_MASK", p_context, cto)) {
			return false;
		}
		if (!cfrom || !cto) {
			continue;
		}
		ERR_FAIL_INDEX_V(c.signal, sname_count, false);
		ERR_FAIL_INDEX_V(c.method, sname_count, false);

		Callable callable(cto, names[c.method]);
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		} else if (!c.binds.is_empty()) {
			LocalVector<Variant> binds;
			LocalVector<const Variant *> argptrs;
			binds.resize(c.binds.size());
			argptrs.resize(c.binds.size());
			for (int j = 0; j < c.binds.size(); j++) {
				ERR_FAIL_INDEX_V(c.binds[j], variants.size(), false);
				binds[j] = variants[c.binds[j]];
				argptrs[j] = &binds[j];
			}
			callable = callable.bindp(argptrs.ptr(), argptrs.size());
		}
		cfrom->connect(names[c.signal], callable, uint32_t(c.flags) | Object::CONNECT_PERSIST | CONNECT_FROM_INSTANCE);
	}
	return true;
}

Array SceneState::sanitize_pinned_properties(Node *p_node) {
	Array pinned = p_node->get_meta("_edit_pinned_properties_", Array());
	if (pinned.is_empty()) {
		return Array();
	}
	HashSet<StringName> storable;
	p_node->get_storable_properties(storable);
	int i = 0;
	while (i < pinned.size()) {
		if (storable.has(pinned[i])) {
			i++;
		} else {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		p_node->remove_meta("_edit_pinned_properties_");
	}
	return pinned;
}
