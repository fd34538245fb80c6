#pragma once

// UndoRedo: a linear history of named actions. An action is built between create_action and
// commit_action from "do" and "undo" operations (calls through a Callable, property assignments, and
// object references whose lifetime the history manages); committing runs the do operations, undo runs
// an action's undo operations and redo its do operations again. Actions made quickly one after another
// under the same name can be merged into the previous one. A version counter and the signal
// "version_changed" tell observers that the state the history describes has changed.
//
// No lock: a history, the operations it runs and the signals it emits stay on the calling thread.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"

class UndoRedo : public Object {
	OVCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		MERGE_ENDS,
		MERGE_ALL
	};

	// Actions created within this many milliseconds of the previous one may merge into it.
	static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

	// Hooks for an embedding program, told of every commit that adds an action and of every method and
	// property operation processed, executed or only recorded. A method operation's arguments are the
	// values bound to its callable, when it is a bound callable; none otherwise.
	typedef void (*CommitNotifyCallback)(void *p_user_data, const String &p_action_name);
	typedef void (*MethodNotifyCallback)(void *p_user_data, Object *p_target, const StringName &p_method, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotifyCallback)(void *p_user_data, Object *p_target, const StringName &p_property, const Variant &p_value);

private:
	struct Operation {
		enum Type {
			TYPE_METHOD,
			TYPE_PROPERTY,
			TYPE_REFERENCE
		};

		Type type = TYPE_METHOD;
		bool force_keep_in_merge_ends = false;
		// Keeps a reference-counted target alive for as long as the operation is in the history.
		Ref<RefCounted> ref;
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;

		// A reference operation frees its object: through the reference it holds, or, for an object
		// that is not reference-counted, by deleting it when it still exists.
		void delete_reference();
	};

	struct Action {
		String name;
		List<Operation> do_ops;
		List<Operation> undo_ops;
		uint64_t last_tick = 0;
		bool reverse_undo_order = false;
	};

	Vector<Action> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	// Leading do operations of the current action that already ran and the next run skips.
	int merge_total = 0;
	int committing = 0;
	// Positive while operations run or are released. Both may call out (methods, property setters,
	// the deletion of referenced objects), and the history refuses to change meanwhile: the lists being
	// walked would be freed under the walk, and an undo method calling undo would recurse forever.
	int operations_running = 0;

	CommitNotifyCallback commit_notify_callback = nullptr;
	void *commit_notify_user_data = nullptr;
	MethodNotifyCallback method_notify_callback = nullptr;
	void *method_notify_user_data = nullptr;
	PropertyNotifyCallback property_notify_callback = nullptr;
	void *property_notify_user_data = nullptr;

	struct OperationsRunningScope {
		int &count;
		explicit OperationsRunningScope(int &p_count) :
		        count(p_count) { count++; }
		~OperationsRunningScope() { count--; }
	};

	void _pop_history_tail();
	void _process_operation_list(List<Operation>::Element *p_first, bool p_execute);
	void _add_operation(bool p_undo, const Operation &p_operation);
	static Operation _method_operation(const Callable &p_callable, Object *p_object);
	static Operation _object_operation(Operation::Type p_type, Object *p_object);
	static void _reverse_operations(List<Operation> &r_list);
	bool _redo(bool p_execute);
	void discard_redo();

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name = "", MergeMode p_mode = MERGE_DISABLE, bool p_reverse_undo_order = false);

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	bool is_committing_action() const;
	void commit_action(bool p_execute = true);

	bool redo();
	bool undo();

	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	bool has_undo() const;
	bool has_redo() const;

	String get_current_action_name() const;

	uint64_t get_version() const;

	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	// Null removes a hook.
	void set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_user_data);
	void set_method_notify_callback(MethodNotifyCallback p_callback, void *p_user_data);
	void set_property_notify_callback(PropertyNotifyCallback p_callback, void *p_user_data);

	UndoRedo() {}
	~UndoRedo();
};

VARIANT_ENUM_CAST(UndoRedo::MergeMode);
