// Object's dynamic calls beyond callp and call_const: method queries by name, calls with an array of
// arguments, the script-visible "call" and "call_deferred", and deferred property sets.

#include "core/object/object.h"
#include "core/variant/typed_array.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/array_argument_list.h"

bool Object::has_method(const StringName &p_method) const {
	if (p_method == ObjectReservedNames::free()) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
		return true;
	}
	const Script *scr = Object::cast_to<Script>(this);
	if (scr != nullptr) {
		return scr->has_static_method(p_method);
	}
	return false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (p_method == ObjectReservedNames::free()) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}

	if (script_instance) {
		bool valid = false;
		const int count = script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	{
		bool valid = false;
		const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	// A script object answers for the methods it declares itself, then for its base scripts'. Each
	// base is held while it is asked.
	const Script *scr = Object::cast_to<Script>(this);
	Ref<Script> base;
	while (scr != nullptr) {
		bool valid = false;
		const int count = scr->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		base = scr->get_base_script();
		scr = base.ptr();
	}

	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> ml;
	get_method_list(&ml);
	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : ml) {
		ret.push_back(Dictionary(mi));
	}
	return ret;
}

int Object::_get_method_argument_count_bind(const StringName &p_name) const {
	return get_method_argument_count(p_name);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	ArrayArgumentList argptrs(p_args);
	const int argc = argptrs.size();

	Callable::CallError r_error;
	Variant ret = callp(p_method, argptrs.ptr(), argc, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::get_call_error_text(this, p_method, argptrs.ptr(), argc, r_error) + ".");
	}
	return ret;
}

// The first argument of "call" and "call_deferred" names the method; the rest are its arguments.
static bool _object_take_method_argument(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	const Variant::Type type = p_args[0]->get_type();
	if (type != Variant::STRING_NAME && type != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_object_take_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, &p_args[1], p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_object_take_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;

	const StringName method = *p_args[0];
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V_MSG(queue, Variant(), "No message queue exists: the call of '" + String(method) + "' can't be deferred.");
	queue->push_callp(get_instance_id(), method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No message queue exists: setting '" + String(p_property) + "' can't be deferred.");
	queue->push_set(this, p_property, p_value);
}
