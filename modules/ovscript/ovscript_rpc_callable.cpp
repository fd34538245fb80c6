#include "modules/ovscript/ovscript_rpc_callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "modules/ovscript/ovscript_function.h"

bool OVScriptRPCCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const OVScriptRPCCallable *a = static_cast<const OVScriptRPCCallable *>(p_a);
	const OVScriptRPCCallable *b = static_cast<const OVScriptRPCCallable *>(p_b);
	return a->object_id == b->object_id && a->method == b->method;
}

bool OVScriptRPCCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const OVScriptRPCCallable *a = static_cast<const OVScriptRPCCallable *>(p_a);
	const OVScriptRPCCallable *b = static_cast<const OVScriptRPCCallable *>(p_b);
	if (a->object_id != b->object_id) {
		return uint64_t(a->object_id) < uint64_t(b->object_id);
	}
	return a->method < b->method;
}

String OVScriptRPCCallable::get_as_text() const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		return "<freed object>::" + String(method) + " (rpc)";
	}
	String text = object->get_class();
	const Ref<Script> script = object->get_script();
	if (script.is_valid()) {
		if (!script->get_global_name().is_empty()) {
			text += "(" + String(script->get_global_name()) + ")";
		} else if (script->get_path().is_resource_file()) {
			text += "(" + script->get_path().get_file() + ")";
		}
	}
	return text + "::" + String(method) + " (rpc)";
}

void OVScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_return_value = object->callp(method, p_arguments, p_argcount, r_call_error);
}

Error OVScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (!is_node || object == nullptr) {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	// The node's remote-call entry is reached through its bound method, which takes the peer and the
	// method name in front of the call's arguments.
	static StaticNameCache rpc_id;
	const Variant peer = p_peer_id;
	const Variant method_name = method;
	const Variant **arguments = static_cast<const Variant **>(alloca(sizeof(Variant *) * (p_argcount + 2)));
	arguments[0] = &peer;
	arguments[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		arguments[i + 2] = p_arguments[i];
	}
	Callable::CallError ce;
	const Variant result = object->callp(ovscript_static_name(rpc_id, "rpc_id"), arguments, p_argcount + 2, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		return ERR_UNCONFIGURED;
	}
	return Error(result.operator int());
}

int OVScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		r_is_valid = false;
		return 0;
	}
	return object->get_method_argument_count(method, &r_is_valid);
}

OVScriptRPCCallable::OVScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	object_id = p_object->get_instance_id();
	method = p_method;
	const uint64_t id = uint64_t(object_id);
	hash_value = hash_murmur3_one_32(uint32_t(id), p_method.hash());
	hash_value = hash_murmur3_one_32(uint32_t(id >> 32), hash_value);
	static StaticNameCache node_class;
	is_node = ClassDB::is_parent_class(p_object->get_class_name(), ovscript_static_name(node_class, "Node"));
	if (!is_node) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"node\" is null.", "RPC can only be defined on class that extends Node.");
	}
}
