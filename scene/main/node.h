#pragma once

// Node: the base of every object that lives in the scene tree.
//
// A node has a name unique among its siblings, at most one parent, children, an optional owner (an
// ancestor; the owner lists the nodes it owns), group memberships, processing switches and, while
// inside a SceneTree, the tree, its depth and the nearest Viewport.
//
// Children are kept twice: a map from name to node, which keeps insertion order and serves every
// walk that propagates something (enter, ready, exit, notifications), and a cache in display order
// (internal front children, ordinary children, internal back children), rebuilt lazily after a
// change and read by every positional query. `data.blocked` is raised while a loop over the
// children runs; structural changes of those children are refused meanwhile.
//
// The code is split by concern: node.cpp (record, children, ownership, tree entry and exit,
// notifications, groups, freeing and diagnostics), node_names.cpp (names, unique names, paths),
// node_process.cpp (processing, pause, process thread groups, interpolation, translation),
// node_calls.cpp (script callbacks, input callbacks, thread-safe calls, remote calls),
// node_duplicate.cpp (duplication, replacement, scene-instance fields) and node_bind.cpp (what
// scripts see).

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"
#include "scene/main/scene_tree.h"

#include <atomic>

class InputEvent;
class MultiplayerAPI;
class SceneState;
class Tween;
class Viewport;
class Window;

class Node : public Object {
	OVCLASS(Node, Object);

public:
	enum ProcessMode : unsigned int {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};

	enum ProcessThreadGroup {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};

	enum ProcessThreadMessages {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};

	enum PhysicsInterpolationMode : unsigned int {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};

	enum DuplicateFlags {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
	};

	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};

	enum AutoTranslateMode {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};

	// One group membership; `group` is the tree's record while the node is inside a tree.
	struct GroupData {
		bool persistent = false;
		SceneTree::Group *group = nullptr;
	};

	struct GroupInfo {
		StringName name;
		bool persistent = false;
	};

	enum {
		// Values 0 to 3 are Object's.
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,

		NOTIFICATION_EDITOR_PRE_SAVE = 9001,
		NOTIFICATION_EDITOR_POST_SAVE = 9002,
		// Sent by nothing in the run-time, handled as NOTIFICATION_PAUSED; not bound for scripts.
		NOTIFICATION_SUSPENDED = 9003,

		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,

		NOTIFICATION_OS_MEMORY_WARNING = MainLoop::NOTIFICATION_OS_MEMORY_WARNING,
		NOTIFICATION_TRANSLATION_CHANGED = MainLoop::NOTIFICATION_TRANSLATION_CHANGED,
		NOTIFICATION_WM_ABOUT = MainLoop::NOTIFICATION_WM_ABOUT,
		NOTIFICATION_CRASH = MainLoop::NOTIFICATION_CRASH,
		NOTIFICATION_OS_IME_UPDATE = MainLoop::NOTIFICATION_OS_IME_UPDATE,
		NOTIFICATION_APPLICATION_RESUMED = MainLoop::NOTIFICATION_APPLICATION_RESUMED,
		NOTIFICATION_APPLICATION_PAUSED = MainLoop::NOTIFICATION_APPLICATION_PAUSED,
		NOTIFICATION_APPLICATION_FOCUS_IN = MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN,
		NOTIFICATION_APPLICATION_FOCUS_OUT = MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT,
		NOTIFICATION_TEXT_SERVER_CHANGED = MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED,
	};

	// The script-overridable callbacks, in the order of their per-node records.
	enum VirtualCallback {
		VIRTUAL_PROCESS,
		VIRTUAL_PHYSICS_PROCESS,
		VIRTUAL_ENTER_TREE,
		VIRTUAL_EXIT_TREE,
		VIRTUAL_READY,
		VIRTUAL_GET_CONFIGURATION_WARNINGS,
		VIRTUAL_INPUT,
		VIRTUAL_SHORTCUT_INPUT,
		VIRTUAL_UNHANDLED_INPUT,
		VIRTUAL_UNHANDLED_KEY_INPUT,
		VIRTUAL_MAX,
	};

	// Nodes that exist outside any tree: raised by construction and tree exit, lowered by tree entry
	// and destruction.
	static std::atomic<int32_t> orphan_node_count;
	// The owner of the process group the calling thread is processing, null elsewhere.
	static thread_local Node *current_process_thread_group;

	// Stores 1 in the counter of automatic names; done once by the scene type registration.
	static void init_node_hrcr();

private:
	// One script-overridable callback: whether the extension was asked for it, and what it answered
	// (a function, or a handle for the extension's call-with-data function).
	struct VirtualRecord {
		bool resolved = false;
		bool entry_is_call_data = false;
		void *entry = nullptr;
	};

	enum DispatchResult {
		NOT_DISPATCHED,
		DISPATCHED_TO_SCRIPT,
		DISPATCHED_TO_EXTENSION,
	};

	struct Data {
		// What the frame's process pass reads of every node comes first, on one cache line.
		ProcessMode process_mode : 3 = PROCESS_MODE_INHERIT;
		PhysicsInterpolationMode physics_interpolation_mode : 2 = PHYSICS_INTERPOLATION_MODE_INHERIT;
		AutoTranslateMode auto_translate_mode = AUTO_TRANSLATE_MODE_INHERIT;

		bool physics_process : 1 = false;
		bool process : 1 = false;
		bool physics_process_internal : 1 = false;
		bool process_internal : 1 = false;
		bool input : 1 = false;
		bool shortcut_input : 1 = false;
		bool unhandled_input : 1 = false;
		bool unhandled_key_input : 1 = false;
		bool physics_interpolated : 1 = true;
		bool physics_interpolation_reset_requested : 1 = false;
		bool parent_owned : 1 = false;
		bool in_constructor : 1 = true;
		bool use_placeholder : 1 = false;
		bool display_folded : 1 = false;
		bool editable_instance : 1 = false;
		bool inside_tree : 1 = false;
		bool ready_notified : 1 = false;
		bool ready_first : 1 = true;

		SceneTree *tree = nullptr;
		Node *process_owner = nullptr;

		String scene_file_path;
		Ref<SceneState> instance_state;
		Ref<SceneState> inherited_state;

		Node *parent = nullptr;
		Node *owner = nullptr;
		HashMap<StringName, Node *> children;
		mutable LocalVector<Node *> children_cache;
		HashMap<StringName, Node *> owned_unique_nodes;
		bool unique_name_in_owner = false;
		InternalMode internal_mode = INTERNAL_MODE_DISABLED;
		mutable int32_t internal_children_front_count_cache = 0;
		mutable int32_t internal_children_back_count_cache = 0;
		mutable int32_t external_children_count_cache = 0;
		mutable int32_t index = -1;
		int32_t depth = -1;
		int32_t blocked = 0;
		Viewport *viewport = nullptr;

		HashMap<StringName, GroupData> grouped;
		List<Node *> *owned = nullptr;
		List<Node *>::Element *owned_element = nullptr;

		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		Node *process_thread_group_owner = nullptr;
		int32_t process_thread_group_order = 0;
		BitField<ProcessThreadMessages> process_thread_messages;
		SceneTree::ProcessGroup *process_group = nullptr;

		int32_t multiplayer_authority = 1;
		Variant rpc_config;

		int32_t process_priority = 0;
		int32_t physics_process_priority = 0;

		StringName name;
		mutable NodePath *path_cache = nullptr;
		String editor_description;

		mutable bool is_auto_translating = true;
		mutable bool is_auto_translate_dirty = true;
		bool is_translation_domain_inherited = true;
		mutable bool is_translation_domain_dirty = true;

		mutable bool children_cache_dirty = true;
	} data;

	mutable VirtualRecord virtual_records[VIRTUAL_MAX];

	// Children.
	void _update_children_cache_impl() const;
	_FORCE_INLINE_ void _update_children_cache() const {
		if (unlikely(data.children_cache_dirty)) {
			_update_children_cache_impl();
		}
	}
	void _move_child(Node *p_child, int p_index);
	// The position of this node in its parent's cache: its index plus the start of its section.
	int _get_absolute_index() const;

	// Ownership.
	void _set_owner_nocheck(Node *p_owner);
	void _clean_up_owner();
	void _acquire_unique_name_in_owner();
	void _release_unique_name_in_owner();

	// Tree entry and exit.
	void _propagate_enter_tree();
	void _propagate_ready();
	void _propagate_exit_tree();
	void _propagate_after_exit_tree();
	void _propagate_groups_dirty();
	void _propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification);
	void _propagate_physics_interpolated(bool p_interpolated);
	void _propagate_physics_interpolation_reset_requested(bool p_requested);
	void _propagate_translation_domain_dirty();
	void _join_viewport_input_groups();
	void _leave_viewport_input_groups();
	void _set_viewport_input_group(const char *p_prefix, bool p_join);

	// Processing.
	_FORCE_INLINE_ bool _can_process(bool p_paused) const {
		ProcessMode process_mode = data.process_mode;
		if (process_mode == PROCESS_MODE_INHERIT) {
			process_mode = data.process_owner ? data.process_owner->data.process_mode : PROCESS_MODE_PAUSABLE;
		}
		// An owner always has a mode of its own.
		ERR_FAIL_COND_V(process_mode == PROCESS_MODE_INHERIT, false);
		switch (process_mode) {
			case PROCESS_MODE_ALWAYS:
				return true;
			case PROCESS_MODE_DISABLED:
				return false;
			case PROCESS_MODE_WHEN_PAUSED:
				return p_paused;
			default:
				return !p_paused;
		}
	}
	_FORCE_INLINE_ bool _is_any_processing() const {
		return data.process || data.process_internal || data.physics_process || data.physics_process_internal;
	}
	void _add_process_group();
	void _remove_process_group();
	void _add_to_process_thread_group();
	void _remove_from_process_thread_group();
	void _remove_tree_from_process_thread_group();
	void _add_tree_to_process_thread_group(Node *p_owner);
	// Takes the node out of its process lists, runs p_change, then puts it back when it processes.
	template <typename F>
	void _rejoin_process_lists(F p_change);

	// Names.
	void _validate_child_name(Node *p_child, bool p_force_human_readable = false);
	void _generate_serial_child_name(const Node *p_child, StringName &r_name) const;
	void _generate_automatic_name(Node *p_child) const;

	// Callbacks.
	static const StringName *_virtual_callback_names();
	static MethodInfo _virtual_callback_signature(VirtualCallback p_callback);
	void _resolve_virtual_callback(VirtualCallback p_callback) const;
	bool _is_virtual_callback_overridden(VirtualCallback p_callback) const;
	// Calls the callback: the script with p_args, else the extension with p_ptr_args.
	DispatchResult _dispatch_virtual_callback(VirtualCallback p_callback, const Variant **p_args, int p_argcount, const void **p_ptr_args, void *r_ptr_ret, Variant *r_script_ret) const;
	void _call_virtual_without_arguments(VirtualCallback p_callback);
	void _call_virtual_with_delta(VirtualCallback p_callback, double p_delta);
	void _call_virtual_with_event(VirtualCallback p_callback, const Ref<InputEvent> &p_event);

	// Duplication.
	Node *_duplicate(int p_flags) const;
	void _duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const;
	void _duplicate_signals(const Node *p_original, Node *p_copy) const;
	void _replace_connections_target(Node *p_new_target);

	// Diagnostics.
	String _get_tree_string_pretty(const String &p_prefix, bool p_last);
	String _get_tree_string(const Node *p_node);

	// Script forms.
	TypedArray<StringName> _get_groups() const;
	Array _get_node_and_resource(const NodePath &p_path);
	Error _rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Error _rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _set_import_path(const NodePath &p_import_path) { set_import_path(p_import_path); }
	NodePath _get_import_path() const { return get_import_path(); }

	friend class SceneTree;
	// Instantiation adds children, names and owners without the checks of the public forms.
	friend class SceneState;

protected:
	void _notification(int p_notification);
	void _validate_property(PropertyInfo &p_property) const;
	static void _bind_methods();

	virtual void _physics_interpolated_changed() {}
	virtual void add_child_notify(Node *p_child) {}
	virtual void remove_child_notify(Node *p_child) {}
	virtual void move_child_notify(Node *p_child) {}
	virtual void owner_changed_notify() {}

	// Native input handlers of node classes; Node itself ignores events.
	virtual void input(const Ref<InputEvent> &p_event) {}
	virtual void shortcut_input(const Ref<InputEvent> &p_event) {}
	virtual void unhandled_input(const Ref<InputEvent> &p_event) {}
	virtual void unhandled_key_input(const Ref<InputEvent> &p_event) {}

public:
	// Internal forms for loaders (scene instantiation) and engine classes: no checks, no name
	// validation; the caller guarantees a name unique among the children.
	void _add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode = INTERNAL_MODE_DISABLED);
	void _set_name_nocheck(const StringName &p_name) { data.name = p_name; }

	// ---- Tree position and children. ----

	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int p_index);
	virtual void reparent(Node *p_parent, bool p_keep_global_transform = true);

	int get_child_count(bool p_include_internal = false) const;
	Node *get_child(int p_index, bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int get_index(bool p_include_internal = false) const;
	_FORCE_INLINE_ Node *get_parent() const { return data.parent; }
	Node *_get_child_by_name(const StringName &p_name) const;
	bool is_internal() const { return data.internal_mode != INTERNAL_MODE_DISABLED; }

	void set_owner(Node *p_owner);
	Node *get_owner() const { return data.owner; }
	bool is_ancestor_of(const Node *p_node) const;
	bool is_greater_than(const Node *p_node) const;
	Node *find_common_parent_with(const Node *p_node) const;

	// ---- Tree membership. ----

	void _set_tree(SceneTree *p_tree);
	void propagate_notification(int p_notification);
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);
	_FORCE_INLINE_ bool is_inside_tree() const { return data.inside_tree; }
	_FORCE_INLINE_ SceneTree *get_tree() const {
		ERR_FAIL_NULL_V(data.tree, nullptr);
		return data.tree;
	}
	_FORCE_INLINE_ Viewport *get_viewport() const { return data.viewport; }
	Window *get_window() const;
	Window *get_last_exclusive_window() const;
	void request_ready();
	bool is_ready() const { return !data.ready_first; }
	bool is_part_of_edited_scene() const { return false; }

	// ---- Names and paths. ----

	void set_name(const String &p_name);
	StringName get_name() const { return data.name; }
	void set_unique_name_in_owner(bool p_enabled);
	bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
	Node *get_node(const NodePath &p_path) const;
	Node *get_node_or_null(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const { return get_node_or_null(p_path) != nullptr; }
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	NodePath get_path() const;
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	String get_description() const;
	static String increase_numeric_string(const String &p_string);

	Node *get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property = true) const;
	bool has_node_and_resource(const NodePath &p_path) const;

	// Typed lookups for engine code.
	template <typename T>
	T *get_node(const NodePath &p_path) const { return Object::cast_to<T>(get_node(p_path)); }

	// ---- Groups. ----

	void add_to_group(const StringName &p_identifier, bool p_persistent = false);
	void remove_from_group(const StringName &p_identifier);
	bool is_in_group(const StringName &p_identifier) const { return data.grouped.has(p_identifier); }
	void get_groups(List<GroupInfo> *p_groups) const;

	// ---- Processing. ----

	void set_process(bool p_process);
	bool is_processing() const { return data.process; }
	void set_physics_process(bool p_process);
	bool is_physics_processing() const { return data.physics_process; }
	void set_process_internal(bool p_process);
	bool is_processing_internal() const { return data.process_internal; }
	void set_physics_process_internal(bool p_process);
	bool is_physics_processing_internal() const { return data.physics_process_internal; }

	void set_process_input(bool p_enable);
	bool is_processing_input() const { return data.input; }
	void set_process_shortcut_input(bool p_enable);
	bool is_processing_shortcut_input() const { return data.shortcut_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return data.unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return data.unhandled_key_input; }

	void set_process_priority(int p_priority);
	int get_process_priority() const { return data.process_priority; }
	void set_physics_process_priority(int p_priority);
	int get_physics_process_priority() const { return data.physics_process_priority; }

	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return data.process_mode; }
	bool can_process() const;
	bool is_enabled() const;
	void _propagate_pause_notification(bool p_enable);

	void set_process_thread_group(ProcessThreadGroup p_mode);
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	void set_process_thread_group_order(int p_order);
	int get_process_thread_group_order() const { return data.process_thread_group_order; }
	void set_process_thread_messages(BitField<ProcessThreadMessages> p_flags);
	BitField<ProcessThreadMessages> get_process_thread_messages() const { return data.process_thread_messages; }

	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;

	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return data.physics_interpolation_mode; }
	bool is_physics_interpolated() const { return data.physics_interpolated; }
	bool is_physics_interpolated_and_enabled() const;
	void reset_physics_interpolation();
	bool is_physics_interpolation_reset_requested() const { return data.physics_interpolation_reset_requested; }

	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return data.auto_translate_mode; }
	bool can_auto_translate() const;
	virtual StringName get_translation_domain() const override;
	virtual void set_translation_domain(const StringName &p_domain) override;
	void set_translation_domain_inherited();
	String atr(const String &p_message, const StringName &p_context = "") const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = "") const;

	// ---- Input callbacks and thread-safe calls. ----

	void _call_input(const Ref<InputEvent> &p_event);
	void _call_shortcut_input(const Ref<InputEvent> &p_event);
	void _call_unhandled_input(const Ref<InputEvent> &p_event);
	void _call_unhandled_key_input(const Ref<InputEvent> &p_event);

	// Whether the calling thread may touch this node now.
	bool is_accessible_from_caller_thread() const;
	void call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_thread_safe(const StringName &p_property, const Variant &p_value);
	void notify_thread_safe(int p_notification);

	// ---- Remote calls and multiplayer authority. ----

	virtual void set_multiplayer_authority(int p_peer_id, bool p_recursive = true);
	int get_multiplayer_authority() const { return data.multiplayer_authority; }
	bool is_multiplayer_authority() const;
	Ref<MultiplayerAPI> get_multiplayer() const;
	void rpc_config(const StringName &p_method, const Variant &p_config);
	Variant get_rpc_config() const { return data.rpc_config; }
	Error rpcp(int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount);

	// ---- Duplication, replacement and scene-instance fields. ----

	Node *duplicate(int p_flags = DUPLICATE_GROUPS | DUPLICATE_SIGNALS | DUPLICATE_SCRIPTS) const;
	void replace_by(Node *p_node, bool p_keep_groups = false);
	void get_storable_properties(HashSet<StringName> &r_storable_properties) const;

	void set_scene_file_path(const String &p_scene_file_path) { data.scene_file_path = p_scene_file_path; }
	String get_scene_file_path() const { return data.scene_file_path; }
	void set_scene_instance_state(const Ref<SceneState> &p_state);
	Ref<SceneState> get_scene_instance_state() const;
	void set_scene_inherited_state(const Ref<SceneState> &p_state);
	Ref<SceneState> get_scene_inherited_state() const;
	void set_scene_instance_load_placeholder(bool p_enable) { data.use_placeholder = p_enable; }
	bool get_scene_instance_load_placeholder() const { return data.use_placeholder; }
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;

	// ---- Freeing and diagnostics. ----

	void queue_free();
	static void print_orphan_nodes() {}
	void print_tree();
	void print_tree_pretty();
	String get_tree_string();
	String get_tree_string_pretty();
	Ref<Tween> create_tween();
	virtual String to_string() override;
	virtual PackedStringArray get_configuration_warnings() const;
	void update_configuration_warnings() {}

	void set_editor_description(const String &p_editor_description);
	String get_editor_description() const { return data.editor_description; }
	void set_display_folded(bool p_folded) { data.display_folded = p_folded; }
	bool is_displayed_folded() const { return data.display_folded; }
	void set_import_path(const NodePath &p_import_path) {}
	NodePath get_import_path() const { return NodePath(); }

	// Whether a callback is supplied by the script or the extension; for engine code and tests.
	bool has_virtual_callback(VirtualCallback p_callback) const { return _is_virtual_callback_overridden(p_callback); }

	Node();
	~Node() override;
};

VARIANT_ENUM_CAST(Node::ProcessMode);
VARIANT_ENUM_CAST(Node::ProcessThreadGroup);
VARIANT_BITFIELD_CAST(Node::ProcessThreadMessages);
VARIANT_ENUM_CAST(Node::InternalMode);
VARIANT_ENUM_CAST(Node::PhysicsInterpolationMode);
VARIANT_ENUM_CAST(Node::AutoTranslateMode);
VARIANT_ENUM_CAST(Node::DuplicateFlags);
