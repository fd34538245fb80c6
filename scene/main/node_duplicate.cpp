// Node duplication and replacement, and the scene-instance fields that the packed-scene code writes
// when it instantiates a scene and that both operations read.
//
// A duplicate is built in three passes: the structure first, then the stored property values, then
// the persistent signal connections, so that a value or a connection that refers to a node of the
// copied subtree can be pointed at that node's copy.

#include "scene/main/node.h"

#include "core/io/resource_loader.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_language.h"
#include "scene/main/instance_placeholder.h"
#include "scene/resources/packed_scene.h"
#include "scene/scene_string_names.h"

/* Scene-instance fields. */

void Node::set_scene_instance_state(const Ref<SceneState> &p_state) {
	data.instance_state = p_state;
}

Ref<SceneState> Node::get_scene_instance_state() const {
	return data.instance_state;
}

void Node::set_scene_inherited_state(const Ref<SceneState> &p_state) {
	data.inherited_state = p_state;
}

Ref<SceneState> Node::get_scene_inherited_state() const {
	return data.inherited_state;
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	if (!p_editable) {
		p_node->data.editable_instance = false;
		// A non-editable child shows no folded state of its own.
		data.display_folded = false;
	} else {
		p_node->data.editable_instance = true;
	}
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (!p_node) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}

void Node::get_storable_properties(HashSet<StringName> &r_storable_properties) const {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (E.usage & PROPERTY_USAGE_STORAGE) {
			r_storable_properties.insert(E.name);
		}
	}
}

/* Duplication. */

Node *Node::duplicate(int p_flags) const {
	Node *dupe = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(dupe, nullptr, "Failed to duplicate node.");

	_duplicate_properties(this, this, dupe, p_flags);

	if (p_flags & DUPLICATE_SIGNALS) {
		_duplicate_signals(this, dupe);
	}
	return dupe;
}

Node *Node::_duplicate(int p_flags) const {
	Node *node = nullptr;
	bool instantiated = false;

	if (const InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(this)) {
		InstancePlaceholder *copy = memnew(InstancePlaceholder);
		copy->set_instance_path(placeholder->get_instance_path());
		node = copy;
	} else if ((p_flags & DUPLICATE_USE_INSTANTIATION) && !get_scene_file_path().is_empty()) {
		Ref<PackedScene> res = ResourceLoader::load(get_scene_file_path());
		ERR_FAIL_COND_V(res.is_null(), nullptr);
		node = res->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
		ERR_FAIL_NULL_V(node, nullptr);
		node->set_scene_instance_load_placeholder(get_scene_instance_load_placeholder());
		instantiated = true;
	} else {
		Object *obj = ClassDB::instantiate(get_class());
		ERR_FAIL_NULL_V(obj, nullptr);
		node = Object::cast_to<Node>(obj);
		if (!node) {
			memdelete(obj);
		}
		ERR_FAIL_NULL_V(node, nullptr);
	}

	if (!get_scene_file_path().is_empty()) {
		node->set_scene_file_path(get_scene_file_path());
		node->data.editable_instance = data.editable_instance;
	}

	// The nodes an instantiation already made are not copied again, but nodes that were added below
	// an instanced child (owned by someone else) would be lost without a copy of their own.
	LocalVector<const Node *> hidden_roots;
	if (instantiated) {
		LocalVector<const Node *> visited;
		LocalVector<const Node *> instance_roots;
		visited.push_back(this);
		instance_roots.push_back(this);
		for (uint32_t v = 0; v < visited.size(); v++) {
			const Node *parent = visited[v];
			const int count = parent->get_child_count(true);
			for (int i = 0; i < count; i++) {
				const Node *child = parent->get_child(i, true);
				if (!child->data.owner) {
					continue;
				}
				bool owner_is_instance_root = false;
				for (const Node *root : instance_roots) {
					if (root == child->data.owner) {
						owner_is_instance_root = true;
						break;
					}
				}
				if (!owner_is_instance_root) {
					if (parent != this && child->data.owner != parent) {
						hidden_roots.push_back(child);
					}
					continue;
				}
				visited.push_back(child);
				if (!child->get_scene_file_path().is_empty()) {
					instance_roots.push_back(child);
				}
			}
		}
	}

	if (!get_name().is_empty()) {
		node->set_name(get_name());
	}

	if (p_flags & DUPLICATE_GROUPS) {
		List<GroupInfo> groups;
		get_groups(&groups);
		for (const GroupInfo &E : groups) {
			node->add_to_group(E.name, E.persistent);
		}
	}

	for (int i = 0; i < get_child_count(true); i++) {
		const Node *child = get_child(i, true);
		if (child->data.parent_owned) {
			continue;
		}
		if (instantiated && child->data.owner == this) {
			continue; // The instantiation made it.
		}
		Node *dup = child->_duplicate(p_flags);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		node->add_child(dup);
		if (i < node->get_child_count(true) - 1) {
			node->move_child(dup, i);
		}
	}

	for (const Node *hidden : hidden_roots) {
		Node *parent = node->get_node(get_path_to(hidden->data.parent));
		if (!parent) {
			memdelete(node);
			return nullptr;
		}
		Node *dup = hidden->_duplicate(p_flags);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		parent->add_child(dup);
		const int position = hidden->get_index(true);
		if (position < parent->get_child_count(true) - 1) {
			parent->move_child(dup, position);
		}
	}

	return node;
}

namespace {

// A node of the duplicated subtree, seen from the copy: the node at the same path below the copy.
Variant node_in_copy(const Node *p_root, const Node *p_original, Node *p_copy, const Variant &p_value) {
	const Node *node = Object::cast_to<Node>(p_value.get_validated_object());
	if (node && (node == p_root || p_root->is_ancestor_of(node))) {
		return p_copy->get_node_or_null(p_original->get_path_to(node));
	}
	return p_value;
}

} // namespace

void Node::_duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const {
	List<PropertyInfo> properties;
	p_original->get_property_list(&properties);

	// The script first, so that its own properties exist on the copy before they are set.
	if (p_flags & DUPLICATE_SCRIPTS) {
		bool is_valid = false;
		const Variant script = p_original->get(ObjectReservedNames::script(), &is_valid);
		if (is_valid) {
			p_copy->set(ObjectReservedNames::script(), script);
		}
	}

	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const StringName name = E.name;
		if (name == ObjectReservedNames::script()) {
			continue;
		}

		const Variant value = p_original->get(name).duplicate(true);
		if (E.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
			if (const Resource *res = Object::cast_to<Resource>(value.get_validated_object())) {
				p_copy->set(name, res->duplicate(false));
			}
		} else if (value.get_type() == Variant::OBJECT) {
			p_copy->set(name, node_in_copy(p_root, p_original, p_copy, value));
		} else if (value.get_type() == Variant::ARRAY) {
			Array array = value;
			// Only arrays typed to objects are pointed at the copies; untyped ones keep their nodes.
			if (array.get_typed_builtin() == Variant::OBJECT) {
				for (int i = 0; i < array.size(); i++) {
					array.set(i, node_in_copy(p_root, p_original, p_copy, array[i]));
				}
			}
			p_copy->set(name, array);
		} else {
			p_copy->set(name, value);
		}
	}

	for (int i = 0; i < p_original->get_child_count(true); i++) {
		Node *copy_child = i < p_copy->get_child_count(true) ? p_copy->get_child(i, true) : nullptr;
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_original->get_child(i, true), copy_child, p_flags);
	}
}

namespace {

// The callable of p_target and p_method with the bound and unbound arguments of p_original.
Callable callable_like(const Callable &p_original, Object *p_target, const StringName &p_method) {
	Callable callable = Callable(p_target, p_method);
	const int unbound_count = p_original.get_unbound_arguments_count();
	if (unbound_count > 0) {
		callable = callable.unbind(unbound_count);
	}
	if (p_original.get_bound_arguments_count() > 0) {
		callable = callable.bindv(p_original.get_bound_arguments());
	}
	return callable;
}

} // namespace

void Node::_duplicate_signals(const Node *p_original, Node *p_copy) const {
	if (this != p_original && !p_original->is_ancestor_of(this)) {
		return;
	}

	// Breadth-first over the subtree, so that a connection from a later node to an earlier one can
	// be pointed at the earlier node's copy.
	LocalVector<const Node *> queue;
	queue.push_back(this);
	for (uint32_t q = 0; q < queue.size(); q++) {
		const Node *n = queue[q];
		List<Connection> connections;
		n->get_all_signal_connections(&connections);

		for (const Connection &E : connections) {
			if (!(E.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *copy = p_copy->get_node(p_original->get_path_to(n));
			Node *target = Object::cast_to<Node>(E.callable.get_object());
			if (!target) {
				continue;
			}
			// A target outside the copied subtree keeps receiving, now from the copy.
			Node *copy_target = target;
			if (p_original->find_common_parent_with(target)) {
				if (Node *found = p_copy->get_node_or_null(p_original->get_path_to(target))) {
					copy_target = found;
				}
			}
			const StringName method = E.callable.get_method();
			if (copy && copy_target && method != StringName()) {
				const Callable copy_callable = callable_like(E.callable, copy_target, method);
				if (!copy->is_connected(E.signal.get_name(), copy_callable)) {
					copy->connect(E.signal.get_name(), copy_callable, E.flags);
				}
			}
		}

		for (int i = 0; i < n->get_child_count(true); i++) {
			queue.push_back(n->get_child(i, true));
		}
	}
}

/* Replacement. */

namespace {

// Depth-first, a child before its descendants: every node below p_node whose owner is p_owner.
void collect_owned_by(Node *p_owner, Node *p_node, LocalVector<Node *> &r_owned) {
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (child->get_owner() == p_owner) {
			r_owned.push_back(child);
		}
		collect_owned_by(p_owner, child, r_owned);
	}
}

} // namespace

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(p_node->data.parent);

	LocalVector<Node *> owned;
	if (data.owned) {
		for (Node *E : *data.owned) {
			owned.push_back(E);
		}
	}
	Node *owner = data.owner;

	if (p_keep_groups) {
		List<GroupInfo> groups;
		get_groups(&groups);
		for (const GroupInfo &E : groups) {
			p_node->add_to_group(E.name, E.persistent);
		}
	}

	_replace_connections_target(p_node);

	LocalVector<Node *> owned_by_owner;
	if (data.owner) {
		collect_owned_by(data.owner, this, owned_by_owner);
		_clean_up_owner();
	}

	const int index_in_parent = get_index(false);
	Node *parent = data.parent;
	if (parent) {
		parent->remove_child(this);
		parent->add_child(p_node);
		parent->move_child(p_node, index_in_parent);
	}

	emit_signal(SceneStringNames::replacing_by(), p_node);

	int index = 0;
	while (index < get_child_count(true)) {
		Node *child = get_child(index, true);
		if (child->data.parent_owned) {
			// Made by this node's class, which may still refer to it: it stays, instead of being
			// removed and left without anyone to free it.
			index++;
			continue;
		}
		remove_child(child);
		Node *child_owner = child->data.owner == this ? p_node : child->data.owner;
		child->set_owner(nullptr);
		p_node->add_child(child);
		child->set_owner(child_owner);
	}

	p_node->set_owner(owner);
	for (Node *E : owned) {
		if (E->data.owner != p_node) {
			E->set_owner(p_node);
		}
	}
	for (Node *E : owned_by_owner) {
		if (E->data.owner != owner) {
			E->set_owner(owner);
		}
	}

	p_node->set_scene_file_path(get_scene_file_path());
}

void Node::_replace_connections_target(Node *p_new_target) {
	List<Connection> connections;
	get_signals_connected_to_this(&connections);

	for (const Connection &c : connections) {
		if (!(c.flags & CONNECT_PERSIST)) {
			continue;
		}
		Object *emitter = c.signal.get_object();
		const StringName method = c.callable.get_method();
		emitter->disconnect(c.signal.get_name(), Callable(this, method));

		const bool valid = p_new_target->has_method(method) || Ref<Script>(p_new_target->get_script()).is_null();
		ERR_CONTINUE_MSG(!valid, vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", emitter->get_class(), c.signal.get_name(), get_class(), method));
		// The bound and unbound arguments move with the connection.
		emitter->connect(c.signal.get_name(), callable_like(c.callable, p_new_target, method), c.flags);
	}
}
