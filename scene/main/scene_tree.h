#pragma once

// SceneTree: the scene system's main loop. It owns the root Window, runs the physics and process
// steps over the nodes by process group (on the main thread, or on the worker pool for sub-thread
// groups), keeps the named groups in tree order and calls them, frees queued objects at the end of
// each step, changes scenes, advances its one-shot timers and its tweens, and hands out multiplayer
// interfaces by subtree.
//
// One recursive mutex, the tree lock, guards the group table, the process-group bookkeeping, the
// timers, the tweens, the deletion queue and the transform flush; handlers that run under it on the
// main thread may call back into the tree. Everything else runs on the main thread.
//
// The code is split by concern: scene_tree.cpp (frame loop and process groups),
// scene_tree_groups.cpp (groups and group calls), scene_tree_scenes.cpp (scene changes, deletion,
// timers, tweens), scene_tree_setup.cpp (construction, settings, multiplayer, interpolation) and
// scene_tree_bind.cpp (what scripts see).

#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"
#include "core/variant/typed_array.h"

class InputEvent;
class MultiplayerAPI;
class Node;
class PackedScene;
class Tween;
class Viewport;
class Window;

// A one-shot countdown that the tree advances and that emits "timeout" once.
class SceneTreeTimer : public RefCounted {
	OVCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0;
	bool run_when_paused = true;
	bool run_in_physics = false;
	bool ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time) { time_left = p_time; }
	double get_time_left() const { return time_left > 0.0 ? time_left : 0.0; }
	// The stored value, which may be below zero once the timer ran out.
	double get_raw_time_left() const { return time_left; }

	void set_run_when_paused(bool p_run_when_paused) { run_when_paused = p_run_when_paused; }
	bool is_run_when_paused() const { return run_when_paused; }
	void set_run_in_physics(bool p_run_in_physics) { run_in_physics = p_run_in_physics; }
	bool is_run_in_physics() const { return run_in_physics; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	// Disconnects every connection of the timer's signals.
	void release_connections();
};

class SceneTree : public MainLoop {
	OVCLASS(SceneTree, MainLoop);

public:
	// The tree's record of one group: its nodes inside the tree, sorted into tree order on demand.
	struct Group {
		Vector<Node *> nodes;
		bool dirty = false;
	};

	// The nodes processed together, on one thread: those of one process thread group, or, for
	// `main_process_group`, those of no group.
	struct ProcessGroup {
		CallQueue call_queue;
		Vector<Node *> process_nodes;
		Vector<Node *> physics_nodes;
		bool nodes_unsorted = true;
		bool physics_nodes_unsorted = true;
		bool removed = false;
		Node *owner = nullptr;
		uint64_t pass_mark = 0;

		ProcessGroup(CallQueue::Allocator *p_allocator) :
		        call_queue(p_allocator, 8192, String()) {}
	};

	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

	enum CallInputType {
		CALL_INPUT_TYPE_INPUT,
		CALL_INPUT_TYPE_SHORTCUT_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT,
	};

	typedef void (*IdleCallback)();

private:
	struct UniqueCallKey {
		StringName group;
		StringName method;

		uint32_t hash() const { return group.hash() ^ method.hash(); }
		bool operator==(const UniqueCallKey &p_key) const { return group == p_key.group && method == p_key.method; }
	};
	struct UniqueCallKeyHasher {
		static _FORCE_INLINE_ uint32_t hash(const UniqueCallKey &p_key) { return p_key.hash(); }
	};
	struct NodePathHasher {
		static _FORCE_INLINE_ uint32_t hash(const NodePath &p_path) { return p_path.hash(); }
	};

	enum {
		MAX_IDLE_CALLBACKS = 256,
	};

	static inline SceneTree *singleton = nullptr;
	static inline IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS] = {};
	static inline int idle_callback_count = 0;

	Mutex tree_lock;

	Window *root = nullptr;

	double physics_step_time = 0.0;
	double process_step_time = 0.0;
	bool auto_accept_quit = true;
	bool quit_on_go_back = true;
	bool paused = false;
	bool quit_requested = false;
	bool physics_interpolation = false;
	int64_t current_frame = 0;
	int node_count = 0;

	StringName tree_changed_name = "tree_changed";
	StringName node_added_name = "node_added";
	StringName node_removed_name = "node_removed";
	StringName node_renamed_name = "node_renamed";

	// Groups.
	HashMap<StringName, Group> group_table;
	HashMap<UniqueCallKey, Vector<Variant>, UniqueCallKeyHasher> pending_unique_calls;
	bool ugc_locked = false;
	HashSet<Node *> removed_during_call;
	int group_call_depth = 0;

	// Process groups.
	CallQueue::Allocator process_group_call_queue_allocator;
	PagedAllocator<ProcessGroup, true, 256> group_allocator;
	ProcessGroup main_process_group { &process_group_call_queue_allocator };
	LocalVector<ProcessGroup *> process_groups;
	bool groups_unsorted = true;
	LocalVector<ProcessGroup *> threaded_batch;
	uint64_t process_pass = 1;

	// Transform notifications waiting for the next flush; the node classes link themselves in.
	SelfList<Node>::List transform_change_list;

	// Scenes and deletion.
	Node *current_scene = nullptr;
	Node *previous_scene = nullptr;
	Node *pending_scene = nullptr;
	List<ObjectID> deletion_queue;

	// Timers and tweens.
	List<Ref<SceneTreeTimer>> timers;
	List<Ref<Tween>> tweens;

	// Multiplayer.
	Ref<MultiplayerAPI> multiplayer;
	HashMap<NodePath, Ref<MultiplayerAPI>, NodePathHasher> multiplayer_by_path;
	bool multiplayer_poll = true;

	Color debug_collisions_color;

	friend class Node;

	// Frame loop.
	void _flush_ugc();
	void _process(bool p_physics);
	void _process_group(ProcessGroup *p_group, bool p_physics);
	void _process_groups_thread(uint32_t p_index, bool p_physics);
	void _run_process_batch(uint32_t p_from, uint32_t p_to, bool p_physics);
	void _flush_delete_queue();
	void _flush_scene_change();
	void _call_idle_callbacks();
	void _main_window_close();
	void _main_window_go_back();
	void _main_window_focus_in();

	// Groups.
	Group *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	void _update_group_order(Group &p_group);
	// Copies the group's nodes in tree order and raises the group-call depth; false when empty.
	bool _begin_group_walk(const StringName &p_group, Vector<Node *> &r_nodes);
	void _end_group_walk();
	void _call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	TypedArray<Node> _get_nodes_in_group(const StringName &p_group);

	// Process groups (called by the Node side).
	void _add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);

	// Tree callbacks (called by the Node side).
	void tree_changed();
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);

	void _declare_settings_and_configure_root();

protected:
	void _notification(int p_notification);
	static void _bind_methods();

public:
	static SceneTree *get_singleton() { return singleton; }

	// ---- Main loop. ----

	virtual void initialize() override;
	virtual void iteration_prepare() override;
	virtual bool physics_process(double p_time) override;
	virtual void iteration_end() override;
	virtual bool process(double p_time) override;
	virtual void finalize() override;

	Window *get_root() const { return root; }
	void quit(int p_exit_code = 0);
	bool is_quit_requested() const { return quit_requested; }
	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	int64_t get_frame() const { return current_frame; }
	int get_node_count() const { return node_count; }
	double get_physics_process_time() const { return physics_step_time; }
	double get_process_time() const { return process_step_time; }

	void set_auto_accept_quit(bool p_enable) { auto_accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return auto_accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }

	// The list that node classes link their transform-change element into.
	SelfList<Node>::List &get_transform_change_list() { return transform_change_list; }
	void flush_transform_notifications();
	static void add_idle_callback(IdleCallback p_callback);

	// ---- Groups and group calls. ----

	bool has_group(const StringName &p_identifier) const;
	int get_node_count_in_group(const StringName &p_group) const;
	Node *get_first_node_in_group(const StringName &p_group);
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);

	void call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	void notify_group(const StringName &p_group, int p_notification);
	void set_group(const StringName &p_group, const String &p_name, const Variant &p_value);

	template <typename... VarArgs>
	void call_group_flags(uint32_t p_flags, const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(p_flags, p_group, p_function, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		call_group_flags(GROUP_CALL_DEFAULT, p_group, p_function, p_args...);
	}

	void _call_input_pause(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport);

	// ---- Scenes, deletion, timers and tweens. ----

	Node *get_current_scene() const { return current_scene; }
	void set_current_scene(Node *p_scene);
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_packed(const Ref<PackedScene> &p_scene);
	Error reload_current_scene();
	void unload_current_scene();
	void add_current_scene(Node *p_current);

	void queue_delete(Object *p_object);

	Ref<SceneTreeTimer> create_timer(double p_delay_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	Ref<Tween> create_tween();
	void remove_tween(const Ref<Tween> &p_tween);
	TypedArray<Tween> get_processed_tweens();
	void process_timers(double p_delta, bool p_physics_frame);
	void process_tweens(double p_delta, bool p_physics_frame);

	// ---- Settings, multiplayer, interpolation. ----

	Color get_debug_collisions_color() const { return debug_collisions_color; }
	void set_debug_collisions_hint(bool p_enabled) {}
	bool is_debugging_collisions_hint() const { return false; }
	void set_debug_paths_hint(bool p_enabled) {}
	bool is_debugging_paths_hint() const { return false; }
	void set_debug_navigation_hint(bool p_enabled) {}
	bool is_debugging_navigation_hint() const { return false; }
	void set_edited_scene_root(Node *p_node) {}
	Node *get_edited_scene_root() const { return nullptr; }

	void set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path = NodePath());
	Ref<MultiplayerAPI> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	void set_multiplayer_poll_enabled(bool p_enabled);
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }

	void set_physics_interpolation_enabled(bool p_enabled);
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }

	SceneTree();
	~SceneTree() override;
};

VARIANT_ENUM_CAST(SceneTree::GroupCallFlags);
