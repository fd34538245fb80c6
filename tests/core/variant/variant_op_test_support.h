#pragma once

// Runs one operator slot in each of its three call forms, the way the script VM and native extensions
// do: the validated form with a result that already holds the result type, the pointer form with raw
// native operands and a result built into uninitialised storage.

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_native_support.h"

#include <cstring>
#include <new>
#include <string>

// Evaluates and answers "invalid", "true" or "false", so one table can hold every outcome of a
// comparison or logic operator.
inline std::string variant_op_outcome(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = "stale";
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (!valid) {
		return result.get_type() == Variant::NIL ? "invalid" : "invalid but not Nil";
	}
	if (result.get_type() != Variant::BOOL) {
		return "not a bool";
	}
	return *VariantInternal::get_bool(&result) ? "true" : "false";
}

// An array of the values given, typed when a type is given.
inline Array variant_op_array(std::initializer_list<Variant> p_elements, Variant::Type p_typed = Variant::NIL) {
	Array array;
	if (p_typed != Variant::NIL) {
		array.set_typed(p_typed, StringName(), Variant());
	}
	for (const Variant &element : p_elements) {
		array.push_back(element);
	}
	return array;
}

// The native value behind a value: what the pointer form reads. Nil has none; an Object value gives
// the address of its object pointer.
inline const void *variant_op_raw(const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		return nullptr;
	}
	return variant_native_pointer(p_value, p_value.get_type());
}

// Storage for one native result of the pointer form, taken as uninitialised: it is filled with a
// byte pattern first, so a form that assigned instead of constructing would release garbage.
struct VariantOpRawResult {
	alignas(16) unsigned char storage[128];
	Variant::Type type;

	explicit VariantOpRawResult(Variant::Type p_type) :
	        type(p_type) { memset(storage, 0xA5, sizeof(storage)); }

	// The value built in the storage, as a value of the result type; the native value is destroyed.
	// A pair without a slot builds nothing.
	Variant take() {
		if (type == Variant::NIL) {
			return Variant();
		}
		return variant_native_take(type, storage);
	}
};

// The outcome of one slot in the three forms.
struct VariantOpForms {
	Variant checked;
	bool valid = false;
	Variant validated;
	Variant pointer;
};

// Makes a value of a type holding its default, as the VM's typed result registers do.
inline Variant variant_op_default(Variant::Type p_type) {
	Variant value;
	Callable::CallError error;
	Variant::construct(p_type, value, nullptr, 0, error);
	return value;
}

inline VariantOpForms variant_op_run_forms(Variant::Operator p_op, const Variant &p_left, const Variant &p_right) {
	VariantOpForms forms;
	Variant::evaluate(p_op, p_left, p_right, forms.checked, forms.valid);

	const Variant::Type result_type = Variant::get_operator_return_type(p_op, p_left.get_type(), p_right.get_type());
	forms.validated = variant_op_default(result_type);
	Variant::get_validated_operator_evaluator(p_op, p_left.get_type(), p_right.get_type())(&p_left, &p_right, &forms.validated);

	VariantOpRawResult raw(result_type);
	Variant::get_ptr_operator_evaluator(p_op, p_left.get_type(), p_right.get_type())(variant_op_raw(p_left), variant_op_raw(p_right), raw.storage);
	forms.pointer = raw.take();
	return forms;
}
