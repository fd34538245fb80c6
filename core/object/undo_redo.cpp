// The undo history: building and merging actions, running their operation lists, trimming the history
// at both ends (which frees the objects that only the dropped actions referenced), and the script
// interface.

#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable_bind.h"

static uint64_t _undo_redo_ticks_msec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_msec() : 0;
}

static const char *_undo_redo_busy_message() {
	return "The undo history can't change while its operations run or are released.";
}

// The signal's name, made on first use: names exist only once the name table is set up.
static const StringName &_undo_redo_version_changed() {
	static StaticNameCache name;
	return name.get("version_changed");
}

void UndoRedo::Operation::delete_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
		return;
	}
	Object *obj = ObjectDB::get_instance(object);
	if (obj) {
		object_delete(obj);
	}
}

/* Building actions. */

void UndoRedo::discard_redo() {
	if (current_action == actions.size() - 1) {
		return;
	}
	OperationsRunningScope running(operations_running);
	for (int i = current_action + 1; i < actions.size(); i++) {
		for (Operation &operation : actions.write[i].do_ops) {
			operation.delete_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_reverse_undo_order) {
	ERR_FAIL_COND_MSG(operations_running > 0, _undo_redo_busy_message());
	const uint64_t now = _undo_redo_ticks_msec();

	if (action_level == 0) {
		discard_redo();

		// The window is measured from the last action's creation or last merge, in unsigned
		// arithmetic like the tick counter.
		if (p_mode != MERGE_DISABLE && !actions.is_empty() && actions[actions.size() - 1].name == p_name &&
		        actions[actions.size() - 1].reverse_undo_order == p_reverse_undo_order &&
		        actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC > now) {
			Action &last = actions.write[actions.size() - 1];
			current_action = actions.size() - 2;

			if (p_mode == MERGE_ENDS) {
				// Only the do operations marked to survive are kept; the new ones replace the rest.
				OperationsRunningScope running(operations_running);
				List<Operation>::Element *element = last.do_ops.front();
				while (element) {
					List<Operation>::Element *next = element->next();
					if (!element->get().force_keep_in_merge_ends) {
						element->get().delete_reference();
						last.do_ops.erase(element);
					}
					element = next;
				}
			}
			// Under MERGE_ALL the previous do operations already ran: the coming commit skips them.
			merge_total = p_mode == MERGE_ALL ? last.do_ops.size() : 0;

			last.last_tick = now;
			// The undo operations were stored reversed at commit: new ones must append in order.
			if (last.reverse_undo_order) {
				_reverse_operations(last.undo_ops);
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = now;
			new_action.reverse_undo_order = p_reverse_undo_order;
			actions.push_back(new_action);
			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::_add_operation(bool p_undo, const Operation &p_operation) {
	Action &action = actions.write[current_action + 1];
	Operation &added = p_undo ? action.undo_ops.push_back(p_operation)->get() : action.do_ops.push_back(p_operation)->get();
	added.force_keep_in_merge_ends = force_keep_in_merge_ends;
}

// The target of an operation is kept alive by the history only when it is reference-counted.
static Ref<RefCounted> _undo_redo_hold(Object *p_object) {
	RefCounted *ref_counted = Object::cast_to<RefCounted>(p_object);
	return ref_counted ? Ref<RefCounted>(ref_counted) : Ref<RefCounted>();
}

UndoRedo::Operation UndoRedo::_method_operation(const Callable &p_callable, Object *p_object) {
	Operation operation;
	operation.type = Operation::TYPE_METHOD;
	operation.object = p_callable.get_object_id();
	operation.ref = _undo_redo_hold(p_object);
	operation.callable = p_callable;
	operation.name = p_callable.get_method();
	// A custom callable has no method name: its text names the operation in reports.
	if (operation.name == StringName()) {
		operation.name = String(p_callable);
	}
	return operation;
}

UndoRedo::Operation UndoRedo::_object_operation(Operation::Type p_type, Object *p_object) {
	Operation operation;
	operation.type = p_type;
	operation.object = p_object->get_instance_id();
	operation.ref = _undo_redo_hold(p_object);
	return operation;
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	_add_operation(false, _method_operation(p_callable, object));
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	// Merging at the ends keeps the previous action's undo operations.
	if (merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	_add_operation(true, _method_operation(p_callable, object));
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	Operation operation = _object_operation(Operation::TYPE_PROPERTY, p_object);
	operation.name = p_property;
	operation.value = p_value;
	_add_operation(false, operation);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	if (merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}

	Operation operation = _object_operation(Operation::TYPE_PROPERTY, p_object);
	operation.name = p_property;
	operation.value = p_value;
	_add_operation(true, operation);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	_add_operation(false, _object_operation(Operation::TYPE_REFERENCE, p_object));
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	if (merge_mode == MERGE_ENDS && !force_keep_in_merge_ends) {
		return;
	}

	_add_operation(true, _object_operation(Operation::TYPE_REFERENCE, p_object));
}

void UndoRedo::start_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

bool UndoRedo::is_committing_action() const {
	return committing > 0;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return; // Only the outermost commit does anything.
	}

	const bool merged = merging;
	if (merging) {
		// The redo below counts the version up again: a merge leaves it unchanged.
		version--;
		merging = false;
	}

	if (actions[actions.size() - 1].reverse_undo_order) {
		_reverse_operations(actions.write[actions.size() - 1].undo_ops);
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_pop_history_tail();
		}
	}

	if (!merged && commit_notify_callback && !actions.is_empty()) {
		commit_notify_callback(commit_notify_user_data, actions[actions.size() - 1].name);
	}
}

/* Running operations. */

void UndoRedo::_process_operation_list(List<Operation>::Element *p_first, bool p_execute) {
	OperationsRunningScope running(operations_running);
	// The bound values handed to the method hook, gathered per operation into one scratch list.
	LocalVector<const Variant *> bound_args;

	for (List<Operation>::Element *element = p_first; element; element = element->next()) {
		Operation &operation = element->get();

		// A target that has been freed since is no error: its operations become no-ops. A method
		// operation whose callable names no object (a custom callable) has nothing that could have
		// been freed, and runs.
		Object *obj = nullptr;
		if (operation.object.is_valid()) {
			obj = ObjectDB::get_instance(operation.object);
			if (!obj) {
				continue;
			}
		} else if (operation.type != Operation::TYPE_METHOD) {
			continue;
		}

		switch (operation.type) {
			case Operation::TYPE_METHOD: {
				if (p_execute) {
					Callable::CallError ce;
					Variant ret;
					operation.callable.callp(nullptr, 0, ret, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						const String error = obj ? Variant::get_call_error_text(obj, operation.name, nullptr, 0, ce) : Variant::get_call_error_text(operation.name, nullptr, 0, ce);
						ERR_PRINT("Error calling UndoRedo method operation '" + String(operation.name) + "': " + error + ".");
					}
				}
				if (method_notify_callback) {
					bound_args.clear();
					const CallableCustomBind *bound = operation.callable.is_custom() ? dynamic_cast<const CallableCustomBind *>(operation.callable.get_custom()) : nullptr;
					if (bound) {
						// Room for 16 on first use, doubled as needed, kept for the rest of the run.
						if (bound_args.get_capacity() == 0) {
							bound_args.reserve(16);
						}
						for (const Variant &value : bound->get_binds()) {
							bound_args.push_back(&value);
						}
					}
					method_notify_callback(method_notify_user_data, obj, operation.name, bound_args.is_empty() ? nullptr : bound_args.ptr(), int(bound_args.size()));
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(operation.name, operation.value);
				}
				if (property_notify_callback) {
					property_notify_callback(property_notify_user_data, obj, operation.name, operation.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	ERR_FAIL_COND_V_MSG(operations_running > 0, false, _undo_redo_busy_message());

	if ((current_action + 1) >= actions.size()) {
		return false; // Nothing to redo.
	}

	current_action++;

	List<Operation>::Element *start = actions.write[current_action].do_ops.front();
	while (merge_total > 0 && start) {
		start = start->next();
		merge_total--;
	}

	_process_operation_list(start, p_execute);
	version++;
	emit_signal(_undo_redo_version_changed());

	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	ERR_FAIL_COND_V_MSG(operations_running > 0, false, _undo_redo_busy_message());
	if (current_action < 0) {
		return false; // Nothing to undo.
	}
	_process_operation_list(actions.write[current_action].undo_ops.front(), true);
	current_action--;
	version--;
	emit_signal(_undo_redo_version_changed());

	return true;
}

/* The history. */

void UndoRedo::_pop_history_tail() {
	discard_redo();

	if (actions.is_empty()) {
		return;
	}

	// The oldest action can never be undone again: the objects its undo references kept go now.
	OperationsRunningScope running(operations_running);
	for (Operation &operation : actions.write[0].undo_ops) {
		operation.delete_reference();
	}

	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	ERR_FAIL_COND_MSG(operations_running > 0, _undo_redo_busy_message());
	discard_redo();

	while (actions.size()) {
		_pop_history_tail();
	}

	if (p_increase_version) {
		version++;
		emit_signal(_undo_redo_version_changed());
	}
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return (current_action + 1) < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_user_data) {
	commit_notify_callback = p_callback;
	commit_notify_user_data = p_user_data;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_callback, void *p_user_data) {
	method_notify_callback = p_callback;
	method_notify_user_data = p_user_data;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_callback, void *p_user_data) {
	property_notify_callback = p_callback;
	property_notify_user_data = p_user_data;
}

// The version rises once more, with its signal, while the object is still whole.
UndoRedo::~UndoRedo() {
	clear_history();
}

// Reverses an operation list in place by swapping values from both ends.
void UndoRedo::_reverse_operations(List<Operation> &r_list) {
	List<Operation>::Element *from_front = r_list.front();
	List<Operation>::Element *from_back = r_list.back();
	for (int i = 0; i < r_list.size() / 2; i++) {
		SWAP(from_front->get(), from_back->get());
		from_front = from_front->next();
		from_back = from_back->prev();
	}
}

/* Script interface. */

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, DEFVAL(MERGE_DISABLE), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("commit_action", "execute"), &UndoRedo::commit_action, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_committing_action"), &UndoRedo::is_committing_action);

	ClassDB::bind_method(D_METHOD("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(D_METHOD("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(D_METHOD("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(D_METHOD("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(D_METHOD("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(D_METHOD("add_undo_reference", "object"), &UndoRedo::add_undo_reference);

	ClassDB::bind_method(D_METHOD("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method(D_METHOD("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(D_METHOD("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(D_METHOD("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(D_METHOD("clear_history", "increase_version"), &UndoRedo::clear_history, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_current_action_name"), &UndoRedo::get_current_action_name);

	ClassDB::bind_method(D_METHOD("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(D_METHOD("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(D_METHOD("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(D_METHOD("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(D_METHOD("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(D_METHOD("redo"), &UndoRedo::redo);
	ClassDB::bind_method(D_METHOD("undo"), &UndoRedo::undo);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ADD_SIGNAL(MethodInfo("version_changed"));

	BIND_ENUM_CONSTANT(MERGE_DISABLE);
	BIND_ENUM_CONSTANT(MERGE_ENDS);
	BIND_ENUM_CONSTANT(MERGE_ALL);
}
