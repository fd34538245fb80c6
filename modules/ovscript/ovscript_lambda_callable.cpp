#include "modules/ovscript/ovscript_lambda_callable.h"

#include "core/templates/hashfuncs.h"

namespace {

uint32_t hash_of_address(const void *p_address) {
	const uint64_t address = uint64_t(uintptr_t(p_address));
	uint32_t hash = hash_murmur3_one_32(uint32_t(address), 0x7F07C65);
	return hash_murmur3_one_32(uint32_t(address >> 32), hash);
}

// Calls p_function with the captures in front of the caller's arguments and renumbers its call
// errors to the caller's arguments. A captured object that has been freed is passed as Nil.
void call_with_captures(OVScriptFunction *p_function, OVScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	const int captures_count = p_captures.size();
	if (captures_count == 0) {
		r_return_value = p_function->call(p_instance, p_arguments, p_argcount, r_call_error);
		return;
	}
	static const Variant nil;
	const Variant **args = static_cast<const Variant **>(alloca(sizeof(Variant *) * (captures_count + p_argcount)));
	for (int i = 0; i < captures_count; i++) {
		const Variant &capture = p_captures[i];
		args[i] = &capture;
		if (capture.get_type() == Variant::OBJECT) {
			bool was_freed = false;
			capture.get_validated_object_with_check(was_freed);
			if (was_freed) {
				ERR_PRINT(vformat("Lambda capture at index %d was freed. Passed \"null\" instead.", i));
				args[i] = &nil;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		args[captures_count + i] = p_arguments[i];
	}
	r_return_value = p_function->call(p_instance, args, captures_count + p_argcount, r_call_error);
	if (r_call_error.error == Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS || r_call_error.error == Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) {
		r_call_error.expected -= captures_count;
	} else if (r_call_error.error == Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) {
		r_call_error.argument -= captures_count;
	}
}

} // namespace

/* Plain lambda. */

bool OVScriptLambdaCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool OVScriptLambdaCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

String OVScriptLambdaCallable::get_as_text() const {
	if (function == nullptr) {
		return "<invalid lambda>";
	}
	if (function->name == StringName()) {
		return "(anonymous lambda)";
	}
	return String(function->name) + "(lambda)";
}

bool OVScriptLambdaCallable::is_valid() const {
	return CallableCustom::is_valid() && function != nullptr;
}

StringName OVScriptLambdaCallable::get_method() const {
	if (function == nullptr) {
		return StringName();
	}
	return function->name;
}

ObjectID OVScriptLambdaCallable::get_object() const {
	return script.is_valid() ? script->get_instance_id() : ObjectID();
}

void OVScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	OVScriptFunction *target = function;
	if (target == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	call_with_captures(target, nullptr, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int OVScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	if (function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return function->argument_count - captures.size();
}

OVScriptLambdaCallable::OVScriptLambdaCallable(Ref<OVScript> p_script, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	script = p_script;
	captures = p_captures;
	hash_value = hash_of_address(this);
}

OVScriptLambdaCallable::~OVScriptLambdaCallable() {
}

/* Lambda bound to its object. */

bool OVScriptLambdaSelfCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool OVScriptLambdaSelfCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

String OVScriptLambdaSelfCallable::get_as_text() const {
	if (function == nullptr) {
		return "<invalid self lambda>";
	}
	if (function->name == StringName()) {
		return "(anonymous self lambda)";
	}
	return String(function->name) + "(self lambda)";
}

bool OVScriptLambdaSelfCallable::is_valid() const {
	return CallableCustom::is_valid() && function != nullptr;
}

StringName OVScriptLambdaSelfCallable::get_method() const {
	if (function == nullptr) {
		return StringName();
	}
	return function->name;
}

ObjectID OVScriptLambdaSelfCallable::get_object() const {
	return self_id;
}

void OVScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	OVScriptFunction *target = function;
	Object *self = ObjectDB::get_instance(self_id);
	if (target == nullptr || self == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	// The object may have been given another script since the lambda was made: only an instance of
	// this language runs the function.
	ScriptInstance *instance = self->get_script_instance();
	OVScriptInstance *ovscript_instance = nullptr;
	if (instance != nullptr && Object::cast_to<OVScript>(instance->get_script().ptr()) != nullptr) {
		ovscript_instance = static_cast<OVScriptInstance *>(instance);
	}
	if (ovscript_instance == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	call_with_captures(target, ovscript_instance, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int OVScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	if (function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return function->argument_count - captures.size();
}

OVScriptLambdaSelfCallable::OVScriptLambdaSelfCallable(Ref<RefCounted> p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	self_reference = p_self;
	self_object = p_self.ptr();
	self_id = self_object->get_instance_id();
	captures = p_captures;
	hash_value = hash_of_address(this);
}

OVScriptLambdaSelfCallable::OVScriptLambdaSelfCallable(Object *p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	self_object = p_self;
	self_id = p_self->get_instance_id();
	captures = p_captures;
	hash_value = hash_of_address(this);
}

OVScriptLambdaSelfCallable::~OVScriptLambdaSelfCallable() {
}
