// The tables of a scene state: the dictionary form, the queries, the building operations and the
// lookups packing makes into instanced scenes; and the packed scene resource that owns a state.

#include "scene/resources/packed_scene.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"

namespace {

// Reads the words of a record list one after the other; reading past the end fails the whole read.
struct WordReader {
	const int32_t *words = nullptr;
	int64_t size = 0;
	int64_t position = 0;
	bool failed = false;

	int32_t next() {
		if (position >= size) {
			failed = true;
			return 0;
		}
		return words[position++];
	}
	// A count of items of p_width words each that must fit in what is left.
	int32_t count(int64_t p_width) {
		const int32_t n = next();
		if (n < 0 || int64_t(n) * p_width > size - position) {
			failed = true;
			return 0;
		}
		return n;
	}
};

NodePath scene_state_path_from(const Variant &p_value) {
	return p_value;
}

} // namespace

const Variant &SceneState::_value_at(int64_t p_idx) const {
	static const Variant nil;
	return p_idx >= 0 && p_idx < variants.size() ? variants[p_idx] : nil;
}

NodePath SceneState::_reference_path(int32_t p_reference) const {
	if (p_reference & FLAG_NODE_PATH_ID) {
		return _node_path_at(p_reference & FLAG_MASK);
	}
	const int idx = p_reference & FLAG_MASK;
	if (idx >= nodes.size()) {
		return NodePath();
	}
	return get_node_path(idx);
}

/* Validation. */

bool SceneState::_records_are_valid(const char *p_function) const {
	const int64_t name_count = names.size();
	const int64_t value_count = variants.size();
	const int64_t path_count = node_paths.size();
	const int64_t node_count = nodes.size();
	String fault;

	auto valid_reference = [&](int32_t p_reference, int64_t p_record_limit) {
		if ((uint32_t(p_reference) & ~uint32_t(FLAG_MASK | FLAG_NODE_PATH_ID)) != 0) {
			return false;
		}
		if (p_reference & FLAG_NODE_PATH_ID) {
			return (p_reference & FLAG_MASK) < path_count;
		}
		return p_reference < p_record_limit;
	};

	for (int64_t i = 0; i < node_count && fault.is_empty(); i++) {
		const NodeData &n = nodes[i];
		// Parents come before their children, which keeps every walk up the tree finite.
		if (!_has_no_parent(n.parent) && !valid_reference(n.parent, i)) {
			fault = vformat("node %d has an invalid parent %d", i, n.parent);
		} else if (n.owner >= 0 && !valid_reference(n.owner, node_count)) {
			fault = vformat("node %d has an invalid owner %d", i, n.owner);
		} else if (n.type != TYPE_INSTANTIATED && (n.type < 0 || n.type >= name_count)) {
			fault = vformat("node %d has an invalid type %d", i, n.type);
		} else if (n.name < 0 || n.name >= name_count || n.name >= NAME_INDEX_LIMIT) {
			fault = vformat("node %d has an invalid name %d", i, n.name);
		} else if (n.instance >= 0 && ((uint32_t(n.instance) & ~uint32_t(FLAG_MASK | FLAG_PLACEHOLDER_INSTANCE)) != 0 || (n.instance & FLAG_MASK) >= value_count)) {
			fault = vformat("node %d has an invalid instance %d", i, n.instance);
		}
		for (const NodeData::Property &p : n.properties) {
			if (p.name < 0 || (p.name & PROPERTY_NAME_MASK) >= name_count || p.value < 0 || p.value >= value_count) {
				fault = vformat("node %d has an invalid property (%d, %d)", i, p.name, p.value);
				break;
			}
		}
		for (int32_t g : n.groups) {
			if (g < 0 || g >= name_count) {
				fault = vformat("node %d has an invalid group %d", i, g);
				break;
			}
		}
	}
	for (int64_t i = 0; i < connections.size() && fault.is_empty(); i++) {
		const ConnectionData &c = connections[i];
		if (!valid_reference(c.from, node_count) || !valid_reference(c.to, node_count)) {
			fault = vformat("connection %d has an invalid end", i);
		} else if (c.signal < 0 || c.signal >= name_count || c.method < 0 || c.method >= name_count) {
			fault = vformat("connection %d has an invalid signal or method", i);
		}
		for (int32_t b : c.binds) {
			if (b < 0 || b >= value_count) {
				fault = vformat("connection %d has an invalid bind %d", i, b);
				break;
			}
		}
	}
	if (fault.is_empty() && base_scene_idx >= value_count) {
		fault = vformat("the base scene %d is not a value", base_scene_idx);
	}
	if (!fault.is_empty()) {
		_err_print_error(p_function, __FILE__, __LINE__, vformat("Invalid scene state '%s': %s.", path, fault));
		return false;
	}
	return true;
}

/* The dictionary form. */

Dictionary SceneState::get_bundled_scene() const {
	Vector<String> rnames;
	rnames.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		rnames.write[i] = names[i];
	}

	Dictionary d;
	d["names"] = rnames;
	Array rvariants;
	rvariants.resize(variants.size());
	for (int i = 0; i < variants.size(); i++) {
		rvariants[i] = variants[i];
	}
	d["variants"] = rvariants;

	Vector<int32_t> rnodes;
	d["node_count"] = nodes.size();
	for (const NodeData &n : nodes) {
		if (n.name < 0 || n.name >= NAME_INDEX_LIMIT) {
			ERR_PRINT(vformat("Node name index %d of scene '%s' cannot be stored.", n.name, path));
		}
		int32_t name_word = n.name & (NAME_INDEX_LIMIT - 1);
		// Child indices too large for the word are not stored and read back as -1.
		if (n.index >= 0 && n.index < NAME_WORD_MAX_CHILD_INDEX) {
			name_word |= int32_t(uint32_t(n.index + 1) << NAME_INDEX_BITS);
		}
		rnodes.push_back(n.parent);
		rnodes.push_back(n.owner);
		rnodes.push_back(n.type);
		rnodes.push_back(name_word);
		rnodes.push_back(n.instance);
		rnodes.push_back(n.properties.size());
		for (const NodeData::Property &p : n.properties) {
			rnodes.push_back(p.name);
			rnodes.push_back(p.value);
		}
		rnodes.push_back(n.groups.size());
		for (int32_t g : n.groups) {
			rnodes.push_back(g);
		}
	}
	d["nodes"] = rnodes;

	Vector<int32_t> rconns;
	d["conn_count"] = connections.size();
	for (const ConnectionData &c : connections) {
		rconns.push_back(c.from);
		rconns.push_back(c.to);
		rconns.push_back(c.signal);
		rconns.push_back(c.method);
		rconns.push_back(c.flags);
		rconns.push_back(c.binds.size());
		for (int32_t b : c.binds) {
			rconns.push_back(b);
		}
		rconns.push_back(c.unbinds);
	}
	d["conns"] = rconns;

	Array rnode_paths;
	for (const NodePath &p : node_paths) {
		rnode_paths.push_back(p);
	}
	d["node_paths"] = rnode_paths;
	Array reditable_instances;
	for (const NodePath &p : editable_instances) {
		reditable_instances.push_back(p);
	}
	d["editable_instances"] = reditable_instances;

	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = SCENE_FORMAT_VERSION;
	return d;
}

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int64_t version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > 3, "Save format version too new.");

	const int64_t node_count = p_dictionary["node_count"];
	const Vector<int32_t> snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);
	const int64_t conn_count = p_dictionary["conn_count"];
	const Vector<int32_t> sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);
	ERR_FAIL_COND_MSG(node_count < 0 || conn_count < 0, "Negative record count in the scene dictionary.");

	// The new content is read aside and takes the place of the old only once it is known to be sound.
	Ref<SceneState> read;
	read.instantiate();
	read->path = path;
	read->base_scene_idx = base_scene_idx;

	const Vector<String> snames = p_dictionary["names"];
	read->names.resize(snames.size());
	for (int i = 0; i < snames.size(); i++) {
		read->names.write[i] = StringName(snames[i]);
	}
	const Array svariants = p_dictionary["variants"];
	read->variants.resize(svariants.size());
	for (int i = 0; i < svariants.size(); i++) {
		read->variants.write[i] = svariants[i];
	}

	WordReader nr{ snodes.ptr(), snodes.size() };
	read->nodes.resize(node_count);
	NodeData *nw = read->nodes.ptrw();
	for (int64_t i = 0; i < node_count && !nr.failed; i++) {
		NodeData &nd = nw[i];
		nd.parent = nr.next();
		nd.owner = nr.next();
		nd.type = nr.next();
		const uint32_t name_word = uint32_t(nr.next());
		nd.name = int32_t(name_word & (NAME_INDEX_LIMIT - 1));
		nd.index = int32_t(name_word >> NAME_INDEX_BITS) - 1;
		nd.instance = nr.next();
		nd.properties.resize(nr.count(2));
		for (NodeData::Property &p : nd.properties) {
			p.name = nr.next();
			p.value = nr.next();
		}
		nd.groups.resize(nr.count(1));
		for (int32_t &g : nd.groups) {
			g = nr.next();
		}
	}
	ERR_FAIL_COND_MSG(nr.failed, "The node records of the scene dictionary end early.");

	WordReader cr{ sconns.ptr(), sconns.size() };
	read->connections.resize(conn_count);
	ConnectionData *cw = read->connections.ptrw();
	for (int64_t i = 0; i < conn_count && !cr.failed; i++) {
		ConnectionData &cd = cw[i];
		cd.from = cr.next();
		cd.to = cr.next();
		cd.signal = cr.next();
		cd.method = cr.next();
		cd.flags = cr.next();
		cd.binds.resize(cr.count(1));
		for (int32_t &b : cd.binds) {
			b = cr.next();
		}
		// Versions before 3 store no unbind count.
		if (version >= SCENE_FORMAT_VERSION) {
			cd.unbinds = cr.next();
		}
	}
	ERR_FAIL_COND_MSG(cr.failed, "The connection records of the scene dictionary end early.");

	const Array snode_paths = p_dictionary.has("node_paths") ? Array(p_dictionary["node_paths"]) : Array();
	read->node_paths.resize(snode_paths.size());
	for (int i = 0; i < snode_paths.size(); i++) {
		read->node_paths.write[i] = scene_state_path_from(snode_paths[i]);
	}
	if (p_dictionary.has("base_scene")) {
		read->base_scene_idx = p_dictionary["base_scene"];
	}
	const Array seditable = p_dictionary.has("editable_instances") ? Array(p_dictionary["editable_instances"]) : Array();
	read->editable_instances.resize(seditable.size());
	for (int i = 0; i < seditable.size(); i++) {
		read->editable_instances.write[i] = scene_state_path_from(seditable[i]);
	}

	if (!read->_records_are_valid("set_bundled_scene")) {
		return;
	}
	names = read->names;
	variants = read->variants;
	nodes = read->nodes;
	connections = read->connections;
	node_paths = read->node_paths;
	editable_instances = read->editable_instances;
	base_scene_idx = read->base_scene_idx;
	_invalidate_node_path_cache();
}

/* Node queries. */

StringName SceneState::get_node_type(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	if (nodes[p_idx].type == TYPE_INSTANTIATED) {
		return StringName();
	}
	return _name_at(nodes[p_idx].type);
}

StringName SceneState::get_node_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	return _name_at(nodes[p_idx].name);
}

int SceneState::get_node_index(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].index;
}

bool SceneState::is_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), false);
	return nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_PLACEHOLDER_INSTANCE);
}

String SceneState::get_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), String());
	if (nodes[p_idx].instance >= FLAG_PLACEHOLDER_INSTANCE) {
		return _value_at(nodes[p_idx].instance & FLAG_MASK);
	}
	return String();
}

Ref<PackedScene> SceneState::get_node_instance(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Ref<PackedScene>());
	const NodeData &n = nodes[p_idx];
	if (n.instance >= 0) {
		if (n.instance & FLAG_PLACEHOLDER_INSTANCE) {
			return Ref<PackedScene>();
		}
		return _value_at(n.instance & FLAG_MASK);
	}
	// The root of an inherited scene answers its base scene.
	if (_has_no_parent(n.parent) && base_scene_idx >= 0) {
		return _value_at(base_scene_idx);
	}
	return Ref<PackedScene>();
}

Vector<StringName> SceneState::get_node_groups(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<StringName>());
	Vector<StringName> groups;
	for (int32_t g : nodes[p_idx].groups) {
		groups.push_back(_name_at(g));
	}
	return groups;
}

Vector<String> SceneState::_get_node_groups(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<String>());
	Vector<String> groups;
	for (int32_t g : nodes[p_idx].groups) {
		groups.push_back(_name_at(g));
	}
	return groups;
}

NodePath SceneState::get_node_path(int p_idx, bool p_for_parent) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	if (_has_no_parent(nodes[p_idx].parent)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}

	Vector<StringName> sub_path;
	NodePath base_path;
	int current = p_idx;
	while (true) {
		const NodeData &n = nodes[current];
		if (_has_no_parent(n.parent)) {
			sub_path.insert(0, ".");
			break;
		}
		if (!p_for_parent || current != p_idx) {
			sub_path.insert(0, _name_at(n.name));
		}
		if (n.parent & FLAG_NODE_PATH_ID) {
			base_path = _node_path_at(n.parent & FLAG_MASK);
			break;
		}
		// A parent must come before its child; a record that names another has no path.
		const int parent = n.parent & FLAG_MASK;
		if (parent >= current) {
			return NodePath();
		}
		current = parent;
	}
	for (int i = base_path.get_name_count() - 1; i >= 0; i--) {
		sub_path.insert(0, base_path.get_name(i));
	}
	if (sub_path.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub_path, false);
}

NodePath SceneState::get_node_owner_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	const int32_t owner = nodes[p_idx].owner;
	if (_has_no_parent(owner)) {
		return NodePath();
	}
	return _reference_path(owner);
}

int SceneState::get_node_property_count(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].properties.size();
}

StringName SceneState::get_node_property_name(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), StringName());
	return _name_at(nodes[p_idx].properties[p_prop].name & PROPERTY_NAME_MASK);
}

Variant SceneState::get_node_property_value(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Variant());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), Variant());
	return _value_at(nodes[p_idx].properties[p_prop].value);
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	const SceneState *state = this;
	int idx = p_idx;
	// Follows the ids of nodes that only the base scenes hold; a chain of bases is never longer than
	// instancing may nest.
	for (int depth = 0; depth < MAX_INSTANCE_DEPTH && state; depth++) {
		if (idx < state->nodes.size()) {
			for (const NodeData::Property &p : state->nodes[idx].properties) {
				if (p.name & FLAG_DEFERRED_NODE_PATH) {
					ret.push_back(state->_name_at(p.name & PROPERTY_NAME_MASK));
				}
			}
			return ret;
		}
		int mapped = -1;
		{
			MutexLock lock(state->base_node_remap_mutex);
			const int *found = state->base_node_remap.getptr(idx);
			if (found == nullptr) {
				return ret;
			}
			mapped = *found;
		}
		Ref<SceneState> base = state->get_base_scene_state();
		if (base.is_null()) {
			return ret;
		}
		// The state lives on in its packed scene, which the value table of this state holds.
		state = base.ptr();
		idx = mapped;
	}
	return ret;
}

/* Connection queries. */

NodePath SceneState::get_connection_source(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _reference_path(connections[p_idx].from);
}

StringName SceneState::get_connection_signal(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return _name_at(connections[p_idx].signal);
}

NodePath SceneState::get_connection_target(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _reference_path(connections[p_idx].to);
}

StringName SceneState::get_connection_method(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return _name_at(connections[p_idx].method);
}

int SceneState::get_connection_flags(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].flags;
}

int SceneState::get_connection_unbinds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].unbinds;
}

Array SceneState::get_connection_binds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Array());
	Array binds;
	for (int32_t b : connections[p_idx].binds) {
		binds.push_back(_value_at(b));
	}
	return binds;
}

Ref<SceneState> SceneState::get_base_scene_state() const {
	if (base_scene_idx >= 0) {
		Ref<PackedScene> base = _value_at(base_scene_idx);
		if (base.is_valid()) {
			return base->get_state();
		}
	}
	return Ref<SceneState>();
}

Variant SceneState::get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const {
	r_found = false;
	r_node_deferred = false;
	ERR_FAIL_COND_V(p_node < 0, Variant());

	Ref<SceneState> keep;
	const SceneState *state = this;
	int idx = p_node;
	for (int depth = 0; depth < MAX_INSTANCE_DEPTH; depth++) {
		if (idx < state->nodes.size()) {
			for (const NodeData::Property &p : state->nodes[idx].properties) {
				if (state->_name_at(p.name & PROPERTY_NAME_MASK) == p_property) {
					r_found = true;
					r_node_deferred = p.name & FLAG_DEFERRED_NODE_PATH;
					return state->_value_at(p.value);
				}
			}
		}
		int mapped = -1;
		{
			MutexLock lock(state->base_node_remap_mutex);
			const int *found = state->base_node_remap.getptr(idx);
			if (found == nullptr) {
				return Variant();
			}
			mapped = *found;
		}
		keep = state->get_base_scene_state();
		if (keep.is_null()) {
			return Variant();
		}
		state = keep.ptr();
		idx = mapped;
	}
	return Variant();
}

/* Lookups into instanced and base scenes. */

bool SceneState::has_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance) const {
	// Paths compare without "." elements: records answer "./A" where a node's path to it is "A".
	const NodePath from = p_node_from.simplified();
	const NodePath to = p_node_to.simplified();
	Ref<SceneState> keep;
	const SceneState *state = this;
	for (int depth = 0; depth < MAX_INSTANCE_DEPTH && state; depth++) {
		for (const ConnectionData &c : state->connections) {
			if (state->_name_at(c.signal) == p_signal && state->_name_at(c.method) == p_method && state->_reference_path(c.from).simplified() == from && state->_reference_path(c.to).simplified() == to) {
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
		keep = state->get_base_scene_state();
		state = keep.ptr();
	}
	return false;
}

bool SceneState::is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	ERR_FAIL_COND_V(p_to_node < 0, false);

	Ref<SceneState> keep;
	const SceneState *state = this;
	int from = p_node;
	int to = p_to_node;
	for (int depth = 0; depth < MAX_INSTANCE_DEPTH; depth++) {
		if (from < state->nodes.size() && to < state->nodes.size()) {
			int signal_idx = -1;
			int method_idx = -1;
			for (int i = 0; i < state->names.size(); i++) {
				if (state->names[i] == p_signal) {
					signal_idx = i;
				} else if (state->names[i] == p_to_method) {
					method_idx = i;
				}
			}
			if (signal_idx >= 0 && method_idx >= 0) {
				for (const ConnectionData &c : state->connections) {
					if (c.from == from && c.to == to && c.signal == signal_idx && c.method == method_idx) {
						return true;
					}
				}
			}
		}
		int mapped_from = -1;
		int mapped_to = -1;
		{
			MutexLock lock(state->base_node_remap_mutex);
			const int *f = state->base_node_remap.getptr(from);
			const int *t = state->base_node_remap.getptr(to);
			if (f == nullptr || t == nullptr) {
				return false;
			}
			mapped_from = *f;
			mapped_to = *t;
		}
		keep = state->get_base_scene_state();
		if (keep.is_null()) {
			return false;
		}
		state = keep.ptr();
		from = mapped_from;
		to = mapped_to;
	}
	return false;
}

void SceneState::_invalidate_node_path_cache() {
	MutexLock lock(node_path_cache_mutex);
	node_path_cache.clear();
	node_path_cache_built = false;
	MutexLock remap_lock(base_node_remap_mutex);
	base_node_remap.clear();
}

void SceneState::_build_node_path_cache() const {
	// Under node_path_cache_mutex.
	if (node_path_cache_built) {
		return;
	}
	for (int i = 0; i < nodes.size(); i++) {
		const NodePath key = get_node_path(i).simplified();
		if (!node_path_cache.has(key)) {
			node_path_cache.insert(key, i);
		}
	}
	node_path_cache_built = true;
}

int SceneState::find_node_by_path(const NodePath &p_node) const {
	const NodePath key = p_node.simplified();
	Ref<SceneState> base = get_base_scene_state();
	if (base.ptr() == this) {
		base.unref();
	}
	int found = -1;
	{
		MutexLock lock(node_path_cache_mutex);
		_build_node_path_cache();
		const int *idx = node_path_cache.getptr(key);
		if (idx) {
			found = *idx;
		}
	}

	if (found >= 0) {
		if (base.is_valid()) {
			bool known = false;
			{
				MutexLock lock(base_node_remap_mutex);
				known = base_node_remap.has(found);
			}
			if (!known) {
				const int base_idx = base->find_node_by_path(key);
				if (base_idx != -1) {
					MutexLock lock(base_node_remap_mutex);
					base_node_remap[found] = base_idx;
				}
			}
		}
		return found;
	}

	if (base.is_null()) {
		return -1;
	}
	const int base_idx = base->find_node_by_path(key);
	if (base_idx == -1) {
		return -1;
	}
	// A node only the base scene holds gets an id past this state's records.
	MutexLock lock(base_node_remap_mutex);
	for (const KeyValue<int, int> &E : base_node_remap) {
		if (E.value == base_idx && E.key != -1) {
			return E.key;
		}
	}
	const int new_id = nodes.size() + base_node_remap.size();
	base_node_remap[new_id] = base_idx;
	return new_id;
}

bool SceneState::is_node_in_group(int p_node, const StringName &p_group) const {
	ERR_FAIL_COND_V(p_node < 0, false);

	Ref<SceneState> keep;
	const SceneState *state = this;
	int idx = p_node;
	for (int depth = 0; depth < MAX_INSTANCE_DEPTH; depth++) {
		if (idx < state->nodes.size()) {
			for (int32_t g : state->nodes[idx].groups) {
				if (state->_name_at(g) == p_group) {
					return true;
				}
			}
			return false;
		}
		int mapped = -1;
		{
			MutexLock lock(state->base_node_remap_mutex);
			const int *found = state->base_node_remap.getptr(idx);
			if (found == nullptr) {
				return false;
			}
			mapped = *found;
		}
		keep = state->get_base_scene_state();
		if (keep.is_null()) {
			return false;
		}
		state = keep.ptr();
		idx = mapped;
	}
	return false;
}

/* Building. */

int SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int SceneState::add_node_path(const NodePath &p_path) {
	node_paths.push_back(p_path);
	return (node_paths.size() - 1) | FLAG_NODE_PATH_ID;
}

int SceneState::add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index) {
	NodeData nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	if (node_path_cache_built) {
		_invalidate_node_path_cache();
	}
	return nodes.size() - 1;
}

void SceneState::add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());
	NodeData::Property prop;
	prop.name = p_name | (p_deferred_node_path ? FLAG_DEFERRED_NODE_PATH : 0);
	prop.value = p_value;
	nodes.write[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int p_node, int p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.write[p_node].groups.push_back(p_group);
}

void SceneState::set_base_scene(int p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}
	ConnectionData c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds.resize(p_binds.size());
	for (int i = 0; i < p_binds.size(); i++) {
		c.binds.write[i] = p_binds[i];
	}
	connections.push_back(c);
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	_invalidate_node_path_cache();
	node_paths.clear();
	editable_instances.clear();
	base_scene_idx = -1;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	if (p_scene_state.ptr() == this) {
		return OK;
	}
	clear();
	names = p_scene_state->names;
	variants = p_scene_state->variants;
	nodes = p_scene_state->nodes;
	connections = p_scene_state->connections;
	node_paths = p_scene_state->node_paths;
	editable_instances = p_scene_state->editable_instances;
	base_scene_idx = p_scene_state->base_scene_idx;
	return OK;
}

void SceneState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneState::get_node_count);
	ClassDB::bind_method(D_METHOD("get_node_type"), &SceneState::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &SceneState::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_path"), &SceneState::get_node_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_node_owner_path"), &SceneState::get_node_owner_path);
	ClassDB::bind_method(D_METHOD("is_node_instance_placeholder"), &SceneState::is_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance_placeholder"), &SceneState::get_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance"), &SceneState::get_node_instance);
	ClassDB::bind_method(D_METHOD("get_node_groups"), &SceneState::_get_node_groups);
	ClassDB::bind_method(D_METHOD("get_node_index"), &SceneState::get_node_index);
	ClassDB::bind_method(D_METHOD("get_node_property_count"), &SceneState::get_node_property_count);
	ClassDB::bind_method(D_METHOD("get_node_property_name"), &SceneState::get_node_property_name);
	ClassDB::bind_method(D_METHOD("get_node_property_value"), &SceneState::get_node_property_value);
	ClassDB::bind_method(D_METHOD("get_connection_count"), &SceneState::get_connection_count);
	ClassDB::bind_method(D_METHOD("get_connection_source"), &SceneState::get_connection_source);
	ClassDB::bind_method(D_METHOD("get_connection_signal"), &SceneState::get_connection_signal);
	ClassDB::bind_method(D_METHOD("get_connection_target"), &SceneState::get_connection_target);
	ClassDB::bind_method(D_METHOD("get_connection_method"), &SceneState::get_connection_method);
	ClassDB::bind_method(D_METHOD("get_connection_flags"), &SceneState::get_connection_flags);
	ClassDB::bind_method(D_METHOD("get_connection_binds"), &SceneState::get_connection_binds);
	ClassDB::bind_method(D_METHOD("get_connection_unbinds"), &SceneState::get_connection_unbinds);

	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN_INHERITED);
}

/* The packed scene resource. */

PackedScene::PackedScene() {
	state.instantiate();
}

void PackedScene::recreate_state() {
	state.instantiate();
	state->set_path(get_path());
}

void PackedScene::reload_from_file() {
	const String path = get_path();
	if (!path.is_resource_file()) {
		return;
	}
	Ref<PackedScene> fresh = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (fresh.is_null()) {
		return;
	}
	// The loaded scene gives up its state so that this resource and its state keep their identities.
	Ref<SceneState> loaded_state = fresh->get_state();
	fresh->recreate_state();
	copy_from(fresh);
	state->copy_from(loaded_state);
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}

void PackedScene::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pack", "path"), &PackedScene::pack);
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, DEFVAL(GEN_EDIT_STATE_DISABLED));
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("_set_bundled_scene", "scene"), &PackedScene::_set_bundled_scene);
	ClassDB::bind_method(D_METHOD("_get_bundled_scene"), &PackedScene::_get_bundled_scene);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");

	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN_INHERITED);
}
