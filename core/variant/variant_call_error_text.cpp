// The texts that describe a failed call: by its kind, with the class and method named, and for a
// callable with the arguments it really passes (the caller's, less the unbound ones, then the bound ones).

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, ce);
}

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	String message;
	switch (ce.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			message = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT: {
			// An index outside the arguments passed reads nothing: it is described like a missing list.
			String from = "[missing argptr, type unknown]";
			if (p_argptrs && ce.argument >= 0 && ce.argument < p_argcount && p_argptrs[ce.argument]) {
				from = get_type_name(p_argptrs[ce.argument]->get_type());
			}
			message = "Cannot convert argument " + String::num_int64(int64_t(ce.argument) + 1) + " from " + from + " to " + get_type_name(Type(ce.expected));
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			message = "Method expected " + String::num_int64(ce.expected) + " arguments, but called with " + String::num_int64(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			message = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			message = "Method not const in const instance";
			break;
		default:
			break;
	}
	String class_part;
	if (p_base) {
		class_part = p_base->get_class() + "::";
	}
	return "'" + class_part + String(p_method) + "': " + message;
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	const int unbound = p_callable.get_unbound_arguments_count();
	if (p_argcount < unbound) {
		return "Callable unbinds " + String::num_int64(unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}
	// The arguments the callable really passes: the caller's, less the unbound ones, then the bound ones.
	Vector<Variant> bound;
	p_callable.get_bound_arguments_ref(bound);
	const int passed = p_argcount - unbound;
	Vector<const Variant *> arguments;
	arguments.resize(passed + bound.size());
	const Variant **w = arguments.ptrw();
	for (int i = 0; i < passed; i++) {
		w[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int64_t i = 0; i < bound.size(); i++) {
		w[passed + i] = bound.ptr() + i;
	}
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), arguments.is_empty() ? nullptr : w, int(arguments.size()), ce);
}
