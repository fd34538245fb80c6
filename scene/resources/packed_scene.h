#pragma once

// SceneState: the flat, storable form of a node tree. Instead of objects it holds tables (names,
// values, node paths) and one record per stored node and per stored signal connection, every record
// referring to the tables by index. Record 0 is the scene root. A node reference (a record's parent or
// owner, a connection's ends) is a record index, or, with FLAG_NODE_PATH_ID, an index into the node
// path table for nodes that have no record of their own (nodes inside instanced scenes).
//
// A state is filled by packing a live tree (packed_scene_pack.cpp), by the text scene loader through
// the add_ operations, or from its one-dictionary form (set_bundled_scene, the "_bundled" property of
// PackedScene that every property-based format stores). It is read by instantiation
// (packed_scene_instantiate.cpp), by savers through the queries and by get_bundled_scene.
//
// States may come from files: set_bundled_scene refuses a dictionary whose records index outside
// their tables or name a later record as parent, and the queries and instantiation check every index
// they follow, so no state, however built, makes them read outside a table or walk in a circle.
//
// PackedScene: the resource that owns exactly one SceneState and instantiates and packs through it.

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	OVCLASS(SceneState, RefCounted);

public:
	enum {
		FLAG_NODE_PATH_ID = 1 << 30,
		FLAG_PLACEHOLDER_INSTANCE = 1 << 30,
		FLAG_DEFERRED_NODE_PATH = 1 << 30,
		FLAG_MASK = (1 << 24) - 1,
		PROPERTY_NAME_MASK = (1 << 30) - 1,
		TYPE_INSTANTIATED = 0x7FFFFFFF,
		PARENT_NOT_SAVED = 0x7FFFFFFF,
		// The name word of the dictionary form keeps the name index in its low bits and the child
		// index above them.
		NAME_INDEX_BITS = 18,
		NAME_INDEX_LIMIT = 1 << NAME_INDEX_BITS,
		NAME_WORD_MAX_CHILD_INDEX = (1 << (32 - NAME_INDEX_BITS)) - 1,
		// Marks every connection that instantiation makes; packing never stores it.
		CONNECT_FROM_INSTANCE = 16,
	};

	static constexpr int SCENE_FORMAT_VERSION = 3;
	// Sub-scenes instantiate sub-scenes; deeper nesting than this is taken for a scene that contains
	// itself through other scenes and refused.
	static constexpr int MAX_INSTANCE_DEPTH = 64;

	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	// One step of a node's states stack: a state and the node's record index in it.
	struct PackState {
		Ref<SceneState> state;
		int node = -1;
	};

	struct NodeData {
		struct Property {
			int32_t name = 0;
			int32_t value = 0;
		};

		int32_t parent = 0;
		int32_t owner = 0;
		int32_t type = 0;
		int32_t name = 0;
		int32_t instance = 0;
		int32_t index = 0;
		Vector<Property> properties;
		Vector<int32_t> groups;
	};

	struct ConnectionData {
		int32_t from = 0;
		int32_t to = 0;
		int32_t signal = 0;
		int32_t method = 0;
		int32_t flags = 0;
		int32_t unbinds = 0;
		Vector<int32_t> binds;
	};

	// Class-wide: when set, placeholder records instantiate their scene at once. Nothing sets it.
	static inline bool disable_placeholders = false;

private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<NodePath> editable_instances;
	// Simplified path relative to the root, to record index; built from the records on first use and
	// dropped whenever records change. Packing looks nodes up in it.
	mutable HashMap<NodePath, int> node_path_cache;
	mutable bool node_path_cache_built = false;
	mutable Mutex node_path_cache_mutex;
	// Node id in this state to record index in the base scene's state; ids at or above the record
	// count stand for nodes that exist only in the base scene.
	mutable HashMap<int, int> base_node_remap;
	mutable Mutex base_node_remap_mutex;
	int base_scene_idx = -1;
	Vector<NodeData> nodes;
	Vector<ConnectionData> connections;
	String path;
	uint64_t stamp = 0;

	struct InstantiateContext;
	struct PackContext;

	// Safe lookups of what records index: a default for an index outside its table.
	StringName _name_at(int64_t p_idx) const { return p_idx >= 0 && p_idx < names.size() ? names[p_idx] : StringName(); }
	const Variant &_value_at(int64_t p_idx) const;
	NodePath _node_path_at(int64_t p_idx) const { return p_idx >= 0 && p_idx < node_paths.size() ? node_paths[p_idx] : NodePath(); }
	// The path a node reference resolves to (a node path entry or a record's path).
	NodePath _reference_path(int32_t p_reference) const;
	static bool _has_no_parent(int32_t p_parent) { return uint32_t(p_parent) >= uint32_t(PARENT_NOT_SAVED); }

	// Whether every record's indices lie in their tables and parents name earlier records; reports the
	// first fault.
	bool _records_are_valid(const char *p_function) const;
	void _invalidate_node_path_cache();
	void _build_node_path_cache() const;

	Vector<String> _get_node_groups(int p_idx) const;

	// Instantiation (packed_scene_instantiate.cpp).
	Node *_instantiate(GenEditState p_edit_state) const;
	bool _instantiate_record(int p_index, InstantiateContext &p_context) const;
	bool _resolve_reference(int32_t p_reference, int p_record, const char *p_what, InstantiateContext &p_context, Node *&r_node) const;
	void _finish_instance(InstantiateContext &p_context) const;
	bool _connect_instance(InstantiateContext &p_context) const;

	// Packing (packed_scene_pack.cpp).
	Error _parse_node(Node *p_owner, Node *p_node, int p_parent_idx, PackContext &p_context);
	Error _parse_connections(Node *p_owner, Node *p_node, PackContext &p_context);

protected:
	static void _bind_methods();

public:
	// The context of the local-to-scene copies of one record: its node, remaps and the instance's
	// root (packed_scene_local.cpp).
	typedef Resource::LocalSceneRemap LocalRemap;
	struct LocalContext {
		const NodeData *record = nullptr;
		int record_index = 0;
		Node *node = nullptr;
		Node *root = nullptr;
		StringName property;
		LocalRemap *node_remap = nullptr;
		LocalRemap *scene_remap = nullptr;
	};

	Variant make_local_resource(const Variant &p_value, const LocalContext &p_context) const;
	Array setup_resources_in_array(const Array &p_array, const LocalContext &p_context) const;
	Dictionary setup_resources_in_dictionary(const Dictionary &p_dictionary, const LocalContext &p_context) const;
	static bool has_local_resource(const Array &p_array);
	static Ref<Resource> get_remap_resource(const Ref<Resource> &p_resource, LocalRemap &p_remap, const Ref<Resource> &p_current_copy, Node *p_local_scene);

	// Pinned properties of p_node that are still storable; drops the metadata when none are left.
	static Array sanitize_pinned_properties(Node *p_node);

	// ---- The dictionary form. ----
	Dictionary get_bundled_scene() const;
	void set_bundled_scene(const Dictionary &p_dictionary);

	// ---- Node queries. ----
	int get_node_count() const { return nodes.size(); }
	StringName get_node_type(int p_idx) const;
	StringName get_node_name(int p_idx) const;
	int get_node_index(int p_idx) const;
	bool is_node_instance_placeholder(int p_idx) const;
	String get_node_instance_placeholder(int p_idx) const;
	Ref<PackedScene> get_node_instance(int p_idx) const;
	Vector<StringName> get_node_groups(int p_idx) const;
	NodePath get_node_path(int p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int p_idx) const;
	int get_node_property_count(int p_idx) const;
	StringName get_node_property_name(int p_idx, int p_prop) const;
	Variant get_node_property_value(int p_idx, int p_prop) const;
	Vector<String> get_node_deferred_nodepath_properties(int p_idx) const;

	// ---- Connection queries. ----
	int get_connection_count() const { return connections.size(); }
	NodePath get_connection_source(int p_idx) const;
	StringName get_connection_signal(int p_idx) const;
	NodePath get_connection_target(int p_idx) const;
	StringName get_connection_method(int p_idx) const;
	int get_connection_flags(int p_idx) const;
	int get_connection_unbinds(int p_idx) const;
	Array get_connection_binds(int p_idx) const;

	Vector<NodePath> get_editable_instances() const { return editable_instances; }
	Ref<SceneState> get_base_scene_state() const;
	Variant get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const;

	// ---- Lookups that packing uses to see what instanced scenes already provide. ----
	bool has_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance = false) const;
	bool is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const;
	int find_node_by_path(const NodePath &p_node) const;
	bool is_node_in_group(int p_node, const StringName &p_group) const;

	// ---- Building. ----
	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }
	int add_name(const StringName &p_name);
	int add_value(const Variant &p_value);
	int add_node_path(const NodePath &p_path);
	int add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index);
	void add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path = false);
	void add_node_group(int p_node, int p_group);
	void set_base_scene(int p_idx);
	void add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int> &p_binds);
	void add_editable_instance(const NodePath &p_path);
	// Whether the records built so far index inside their tables, with parents before children.
	bool is_valid() const { return _records_are_valid("is_valid"); }

	void clear();
	Error copy_from(const Ref<SceneState> &p_scene_state);

	virtual void set_stamp(uint64_t p_stamp) { stamp = p_stamp; }

	Error pack(Node *p_scene);
	Node *instantiate(GenEditState p_edit_state) const;

	SceneState() {}
};

VARIANT_ENUM_CAST(SceneState::GenEditState);

class PackedScene : public Resource {
	OVCLASS(PackedScene, Resource);

	Ref<SceneState> state;

	void _set_bundled_scene(const Dictionary &p_scene) { state->set_bundled_scene(p_scene); }
	Dictionary _get_bundled_scene() const { return state->get_bundled_scene(); }

protected:
	static void _bind_methods();

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	Error pack(Node *p_scene) { return state->pack(p_scene); }
	// The root of a new tree that the caller owns, or null with a report. Virtual so that a scene
	// made in code can stand in for a stored one.
	virtual Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	bool can_instantiate() const { return state->get_node_count() > 0; }
	Ref<SceneState> get_state() const { return state; }

	void recreate_state();
	void reset_state() override { state->clear(); }
	void reload_from_file() override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	String get_base_extension() const override { return "scn"; }
	bool editor_can_reload_from_file() override { return false; }

	PackedScene();
};

VARIANT_ENUM_CAST(PackedScene::GenEditState);
