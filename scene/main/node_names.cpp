// Node names: validation and uniqueness among siblings, automatic and readable serial names, unique
// names within an owner, and node paths.

#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "core/string/char_utils.h"
#include "scene/scene_string_names.h"

namespace {

// The counter of automatic names. Incrementing refuses to leave 0, so a counter that was never
// initialised makes no names. Nodes may be named on several threads building separate subtrees.
struct NodeNameCounter {
	std::atomic<uint32_t> value = 0;

	// The incremented value, or 0 when the counter is 0.
	uint32_t ref() {
		uint32_t current = value.load(std::memory_order_relaxed);
		while (current != 0) {
			if (value.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) {
				return current + 1;
			}
		}
		return 0;
	}
};

NodeNameCounter node_hrcr_count;

// The text between a base name and its serial number.
String node_name_num_separator() {
	int separator = 0;
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		separator = settings->get_setting_with_override("editor/naming/node_name_num_separator");
	}
	switch (separator) {
		case 0:
			return String();
		case 1:
			return String(" ");
		case 2:
			return String("_");
		case 3:
			return String("-");
	}
	return String(" ");
}

} // namespace

void Node::init_node_hrcr() {
	node_hrcr_count.value.store(1, std::memory_order_relaxed);
}

void Node::set_name(const String &p_name) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	const String name = p_name.validate_node_name();
	ERR_FAIL_COND(name.is_empty());

	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}

	const StringName old_name = data.name;
	data.name = name;

	if (data.parent) {
		data.parent->_validate_child_name(this, true);
		const bool success = data.parent->data.children.replace_key(old_name, data.name);
		ERR_FAIL_COND_MSG(!success, "Renaming child in hashtable failed, this is a bug.");
	}

	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}

	propagate_notification(NOTIFICATION_PATH_RENAMED);

	if (is_inside_tree()) {
		emit_signal(SceneStringNames::renamed());
		data.tree->node_renamed(this);
		data.tree->tree_changed();
	}
}

void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		StringName name = p_child->data.name;
		_generate_serial_child_name(p_child, name);
		p_child->data.name = name;
		return;
	}

	bool unique = !p_child->data.name.is_empty();
	if (unique) {
		Node *const *existing = data.children.getptr(p_child->data.name);
		unique = existing == nullptr || *existing == p_child;
	}
	if (!unique) {
		_generate_automatic_name(p_child);
	}
}

void Node::_generate_automatic_name(Node *p_child) const {
	const uint32_t number = node_hrcr_count.ref();
	if (unlikely(number == 0)) {
		// The counter was never initialised, and stays at 0.
		ERR_FAIL_COND(!node_hrcr_count.ref());
	}
	// User names cannot hold "@", so automatic names never collide with them.
	p_child->data.name = "@" + p_child->get_class() + "@" + itos(number);
}

String Node::increase_numeric_string(const String &p_string) {
	String result = p_string;
	bool carry = result.length() > 0;
	for (int i = result.length() - 1; i >= 0 && carry; i--) {
		const char32_t digit = p_string[i];
		if (digit == '9') {
			result[i] = '0';
		} else {
			result[i] = digit + 1;
			carry = false;
		}
	}
	if (carry) {
		result = "1" + result;
	}
	return result;
}

void Node::_generate_serial_child_name(const Node *p_child, StringName &r_name) const {
	if (r_name.is_empty()) {
		r_name = p_child->get_class();
	}

	Node *const *existing = data.children.getptr(r_name);
	if (!existing || *existing == p_child) {
		return;
	}

	const String name_string = r_name;
	int digits_start = name_string.length();
	while (digits_start > 0 && is_digit(name_string[digits_start - 1])) {
		digits_start--;
	}
	String nums = name_string.substr(digits_start);
	String name_base = name_string;

	const String separator = node_name_num_separator();
	if (!nums.is_empty()) {
		// The digits count as a serial number only after the separator.
		const int separator_start = digits_start - separator.length();
		if (separator_start >= 0 && name_string.substr(separator_start, separator.length()) == separator) {
			name_base = name_string.substr(0, digits_start);
		} else {
			nums = String();
		}
	}

	while (true) {
		const StringName attempt = name_base + nums;
		existing = data.children.getptr(attempt);
		if (!existing || *existing == p_child) {
			r_name = attempt;
			return;
		}
		if (nums.is_empty()) {
			nums = "2";
			name_base += separator;
		} else {
			// The digit count stays: "09" becomes "10".
			nums = increase_numeric_string(nums);
		}
	}
}

/* Unique names within an owner. */

void Node::set_unique_name_in_owner(bool p_enabled) {
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which != nullptr && *which != this) {
		const String own_path = is_inside_tree() ? String(get_path()) : String(data.owner->get_path_to(this));
		const String which_path = is_inside_tree() ? String((*which)->get_path()) : String(data.owner->get_path_to(*which));
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.",
		        get_name(), own_path, which_path, own_path));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.owned_unique_nodes[key] = this;
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which == nullptr || *which != this) {
		return;
	}
	data.owner->data.owned_unique_nodes.erase(key);
}

/* Paths. */

Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.inside_tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");

	Node *current = nullptr;
	Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = const_cast<Node *>(this);
	} else {
		root = const_cast<Node *>(this);
		while (root->data.parent) {
			root = root->data.parent;
		}
	}

	const Vector<StringName> names = p_path.get_names();
	const StringName *name_ptr = names.ptr();
	const int name_count = names.size();
	for (int i = 0; i < name_count; i++) {
		const StringName &name = name_ptr[i];
		if (name == SceneStringNames::dot()) {
			continue;
		}
		if (name == SceneStringNames::dot_dot()) {
			if (current == nullptr || !current->data.parent) {
				return nullptr;
			}
			current = current->data.parent;
			continue;
		}
		if (current == nullptr) {
			// An absolute path starts at the root's name; anything before it is passed over.
			if (name == root->get_name()) {
				current = root;
			}
			continue;
		}
		if (Node *const *child = current->data.children.getptr(name)) {
			current = *child;
			continue;
		}
		// No child carries "%" (names are validated), so only a failed lookup needs the text.
		if (String(name).begins_with("%")) {
			Node *const *unique = current->data.owned_unique_nodes.getptr(name);
			if (!unique && current->data.owner) {
				unique = current->data.owner->data.owned_unique_nodes.getptr(name);
			}
			if (!unique) {
				return nullptr;
			}
			current = *unique;
			continue;
		}
		return nullptr;
	}
	return current;
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (unlikely(!node)) {
		const String desc = get_description();
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (absolute path attempted from \"%s\").", p_path, desc));
		} else {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (relative to \"%s\").", p_path, desc));
		}
	}
	return node;
}

String Node::get_description() const {
	if (is_inside_tree()) {
		return get_path();
	}
	return data.name.is_empty() ? get_class() : String(data.name);
}

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	if (data.path_cache) {
		return *data.path_cache;
	}
	Vector<StringName> path;
	for (const Node *n = this; n; n = n->data.parent) {
		path.push_back(n->get_name());
	}
	path.reverse();
	data.path_cache = memnew(NodePath(path, true));
	return *data.path_cache;
}

NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	ERR_FAIL_NULL_V(p_node, NodePath());
	if (this == p_node) {
		return NodePath(".");
	}

	HashSet<const Node *> visited;
	for (const Node *n = this; n; n = n->data.parent) {
		visited.insert(n);
	}
	const Node *common_parent = p_node;
	while (common_parent && !visited.has(common_parent)) {
		common_parent = common_parent->data.parent;
	}
	ERR_FAIL_NULL_V(common_parent, NodePath());

	// Built from the target upwards, then reversed.
	Vector<StringName> path;
	const StringName &up = SceneStringNames::dot_dot();
	if (p_use_unique_path) {
		const Node *owner = get_owner();
		bool target_side_unique = false;
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			if (n->data.unique_name_in_owner && n->data.owner == owner) {
				path.push_back(StringName("%" + String(n->get_name())));
				target_side_unique = true;
				break;
			}
			path.push_back(n->get_name());
		}
		if (!target_side_unique) {
			String unique_name;
			int up_count = 0;
			for (const Node *n = this; n != common_parent; n = n->data.parent) {
				if (n->data.unique_name_in_owner && n->data.owner == owner) {
					unique_name = n->get_name();
					up_count = 0;
				}
				up_count++;
			}
			for (int i = 0; i < up_count; i++) {
				path.push_back(up);
			}
			if (!unique_name.is_empty()) {
				path.push_back(StringName("%" + unique_name));
			}
		}
	} else {
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			path.push_back(n->get_name());
		}
		for (const Node *n = this; n != common_parent; n = n->data.parent) {
			path.push_back(up);
		}
	}
	path.reverse();
	return NodePath(path, false);
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	const int count = get_child_count(true);
	for (int i = 0; i < count; i++) {
		Node *child = get_child(i, true);
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (String(child->data.name).match(p_pattern)) {
			return child;
		}
		if (!p_recursive) {
			continue;
		}
		if (Node *found = child->find_child(p_pattern, true, p_owned)) {
			return found;
		}
	}
	return nullptr;
}

namespace {

// Whether the node's script, or one of its base scripts, is the script named p_type: the global
// class of that name or the script at that path.
bool node_script_matches_type(const Node *p_node, const String &p_type) {
	Ref<Script> script = p_node->get_script();
	for (int steps = 0; script.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (script->get_path() == p_type || (!p_type.is_empty() && script->get_global_name() == StringName(p_type))) {
			return true;
		}
		script = script->get_base_script();
	}
	return false;
}

} // namespace

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> matches;
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), matches);

	const int count = get_child_count(true);
	for (int i = 0; i < count; i++) {
		Node *child = get_child(i, true);
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (p_pattern.is_empty() || String(child->data.name).match(p_pattern)) {
			if (p_type.is_empty() || child->is_class(p_type) || node_script_matches_type(child, p_type)) {
				matches.push_back(child);
			}
		}
		if (p_recursive) {
			matches.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return matches;
}

Node *Node::find_parent(const String &p_pattern) const {
	for (Node *parent = data.parent; parent; parent = parent->data.parent) {
		if (String(parent->data.name).match(p_pattern)) {
			return parent;
		}
	}
	return nullptr;
}
