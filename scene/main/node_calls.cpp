// Calls into and out of a node: the script-overridable callbacks (the script first, then the
// extension's function found once per node), the thread-safe and thread-group deferred calls, and
// remote calls with the multiplayer authority.

#include "scene/main/node.h"

#include "core/input/input_event.h"
#include "core/object/script_instance.h"
#include "core/os/thread.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/viewport.h"

/* Script-overridable callbacks. */

const StringName *Node::_virtual_callback_names() {
	static const StringName names[VIRTUAL_MAX] = {
		StringName("_process", true),
		StringName("_physics_process", true),
		StringName("_enter_tree", true),
		StringName("_exit_tree", true),
		StringName("_ready", true),
		StringName("_get_configuration_warnings", true),
		StringName("_input", true),
		StringName("_shortcut_input", true),
		StringName("_unhandled_input", true),
		StringName("_unhandled_key_input", true),
	};
	return names;
}

MethodInfo Node::_virtual_callback_signature(VirtualCallback p_callback) {
	MethodInfo info = MethodInfo(String(_virtual_callback_names()[p_callback]));
	info.flags = METHOD_FLAG_VIRTUAL;
	switch (p_callback) {
		case VIRTUAL_PROCESS:
		case VIRTUAL_PHYSICS_PROCESS:
			info.arguments.push_back(PropertyInfo(Variant::FLOAT, "delta"));
			info.arguments_metadata.push_back(10); // A 64-bit float.
			break;
		case VIRTUAL_GET_CONFIGURATION_WARNINGS:
			info.flags |= METHOD_FLAG_CONST;
			info.return_val.type = Variant::PACKED_STRING_ARRAY;
			break;
		case VIRTUAL_INPUT:
		case VIRTUAL_SHORTCUT_INPUT:
		case VIRTUAL_UNHANDLED_INPUT:
		case VIRTUAL_UNHANDLED_KEY_INPUT:
			info.arguments.push_back(PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent"));
			info.arguments_metadata.push_back(0);
			break;
		default:
			break;
	}
	return info;
}

void Node::_resolve_virtual_callback(VirtualCallback p_callback) const {
	VirtualRecord &record = virtual_records[p_callback];
	const ObjectOVExtension *extension = _get_extension();
	const StringName &name = _virtual_callback_names()[p_callback];
	const uint32_t hash = _virtual_callback_signature(p_callback).get_compatibility_hash();

	record.entry = nullptr;
	record.entry_is_call_data = false;
	if (extension->get_virtual_call_data2 && extension->call_virtual_with_data) {
		record.entry = extension->get_virtual_call_data2(extension->class_userdata, &name, hash);
		record.entry_is_call_data = true;
	} else if (extension->get_virtual2) {
		record.entry = (void *)extension->get_virtual2(extension->class_userdata, &name, hash);
	} else if (ClassDB::get_virtual_method_compatibility_hashes(get_class_static(), name).is_empty()) {
		// An extension that knows methods by name alone may answer only while no older signature
		// of the callback exists that it could mean instead.
		if (extension->get_virtual_call_data && extension->call_virtual_with_data) {
			record.entry = extension->get_virtual_call_data(extension->class_userdata, &name);
			record.entry_is_call_data = true;
		} else if (extension->get_virtual) {
			record.entry = (void *)extension->get_virtual(extension->class_userdata, &name);
		}
	}
	record.resolved = true;
}

bool Node::_is_virtual_callback_overridden(VirtualCallback p_callback) const {
	if (ScriptInstance *instance = get_script_instance()) {
		if (instance->has_method(_virtual_callback_names()[p_callback])) {
			return true;
		}
	}
	if (!_get_extension()) {
		return false;
	}
	if (!virtual_records[p_callback].resolved) {
		_resolve_virtual_callback(p_callback);
	}
	return virtual_records[p_callback].entry != nullptr;
}

Node::DispatchResult Node::_dispatch_virtual_callback(VirtualCallback p_callback, const Variant **p_args, int p_argcount, const void **p_ptr_args, void *r_ptr_ret, Variant *r_script_ret) const {
	if (ScriptInstance *instance = get_script_instance()) {
		Callable::CallError error;
		Variant ret = instance->callp(_virtual_callback_names()[p_callback], p_args, p_argcount, error);
		if (error.error == Callable::CallError::CALL_OK) {
			if (r_script_ret) {
				*r_script_ret = ret;
			}
			return DISPATCHED_TO_SCRIPT;
		}
	}
	const ObjectOVExtension *extension = _get_extension();
	if (likely(!extension)) {
		return NOT_DISPATCHED;
	}
	VirtualRecord &record = virtual_records[p_callback];
	if (!record.resolved) {
		_resolve_virtual_callback(p_callback);
	}
	if (!record.entry) {
		return NOT_DISPATCHED;
	}
	if (record.entry_is_call_data) {
		extension->call_virtual_with_data(_get_extension_instance(), &_virtual_callback_names()[p_callback], record.entry, p_ptr_args, r_ptr_ret);
	} else {
		((OVExtensionClassCallVirtual)record.entry)(_get_extension_instance(), p_ptr_args, r_ptr_ret);
	}
	return DISPATCHED_TO_EXTENSION;
}

void Node::_call_virtual_without_arguments(VirtualCallback p_callback) {
	if (!get_script_instance() && !_get_extension()) {
		return;
	}
	_dispatch_virtual_callback(p_callback, nullptr, 0, nullptr, nullptr, nullptr);
}

void Node::_call_virtual_with_delta(VirtualCallback p_callback, double p_delta) {
	const Variant delta = p_delta;
	const Variant *args[1] = { &delta };
	const void *ptr_args[1] = { &p_delta };
	_dispatch_virtual_callback(p_callback, args, 1, ptr_args, nullptr, nullptr);
}

void Node::_call_virtual_with_event(VirtualCallback p_callback, const Ref<InputEvent> &p_event) {
	if (!get_script_instance() && !_get_extension()) {
		return;
	}
	const Variant event = p_event;
	const Variant *args[1] = { &event };
	const void *ptr_args[1] = { &p_event };
	_dispatch_virtual_callback(p_callback, args, 1, ptr_args, nullptr, nullptr);
}

/* Input callbacks. */

namespace {

// Whether the node's own handler may still take the event: the script callback may have marked it
// handled on the viewport.
bool node_input_still_wanted(const Node *p_node) {
	return p_node->is_inside_tree() && p_node->get_viewport() && !p_node->get_viewport()->is_input_handled();
}

} // namespace

void Node::_call_input(const Ref<InputEvent> &p_event) {
	// Events the engine makes for itself reach only the native handlers.
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_call_virtual_with_event(VIRTUAL_INPUT, p_event);
	}
	if (node_input_still_wanted(this)) {
		input(p_event);
	}
}

void Node::_call_shortcut_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_call_virtual_with_event(VIRTUAL_SHORTCUT_INPUT, p_event);
	}
	if (node_input_still_wanted(this)) {
		shortcut_input(p_event);
	}
}

void Node::_call_unhandled_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_call_virtual_with_event(VIRTUAL_UNHANDLED_INPUT, p_event);
	}
	if (node_input_still_wanted(this)) {
		unhandled_input(p_event);
	}
}

void Node::_call_unhandled_key_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_call_virtual_with_event(VIRTUAL_UNHANDLED_KEY_INPUT, p_event);
	}
	if (node_input_still_wanted(this)) {
		unhandled_key_input(p_event);
	}
}

/* Thread-safe and thread-group deferred calls. */

bool Node::is_accessible_from_caller_thread() const {
	if (current_process_thread_group == nullptr) {
		// No group is processed on this thread.
		return !data.inside_tree || is_current_thread_safe_for_nodes();
	}
	return current_process_thread_group == data.process_thread_group_owner;
}

void Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_set(this, p_property, p_value);
}

void Node::notify_deferred_thread_group(int p_notification) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_notification(this, p_notification);
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (!is_accessible_from_caller_thread()) {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
		return;
	}
	Callable::CallError error;
	callp(p_method, p_args, p_argcount, error);
	if (p_show_error && error.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, error) + ".");
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (!is_accessible_from_caller_thread()) {
		set_deferred_thread_group(p_property, p_value);
		return;
	}
	set(p_property, p_value);
}

void Node::notify_thread_safe(int p_notification) {
	if (!is_accessible_from_caller_thread()) {
		notify_deferred_thread_group(p_notification);
		return;
	}
	notification(p_notification);
}

namespace {

// The checks of the variadic script forms that take a method name first.
bool node_check_method_argument(const Variant **p_args, int p_argcount, int p_index, Callable::CallError &r_error) {
	if (p_argcount <= p_index) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = p_index + 1;
		return false;
	}
	if (!p_args[p_index]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = p_index;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}

} // namespace

Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!node_check_method_argument(p_args, p_argcount, 0, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	call_deferred_thread_groupp(method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!node_check_method_argument(p_args, p_argcount, 0, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	call_thread_safep(method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

/* Remote calls and multiplayer authority. */

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (!p_recursive) {
		return;
	}
	// Through the virtual form, so that an override sees every recursive change.
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->set_multiplayer_authority(p_peer_id, true);
	}
}

Ref<MultiplayerAPI> Node::get_multiplayer() const {
	if (!is_inside_tree()) {
		return Ref<MultiplayerAPI>();
	}
	return data.tree->get_multiplayer(get_path());
}

bool Node::is_multiplayer_authority() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	Ref<MultiplayerAPI> api = get_multiplayer();
	return api.is_valid() && api->get_unique_id() == data.multiplayer_authority;
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary node_config = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		node_config.erase(p_method);
	} else {
		ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
		node_config[p_method] = p_config;
	}
}

Error Node::rpcp(int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	Ref<MultiplayerAPI> api = get_multiplayer();
	if (api.is_null()) {
		return ERR_UNCONFIGURED;
	}
	return api->rpcp(this, p_peer_id, p_method, p_arg, p_argcount);
}

Error Node::_rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!node_check_method_argument(p_args, p_argcount, 0, r_error)) {
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	return rpcp(0, method, &p_args[1], p_argcount - 1);
}

Error Node::_rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return ERR_INVALID_PARAMETER;
	}
	if (!node_check_method_argument(p_args, p_argcount, 1, r_error)) {
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const int peer_id = *p_args[0];
	const StringName method = *p_args[1];
	return rpcp(peer_id, method, &p_args[2], p_argcount - 2);
}
