// The callable over a value's built-in method: its fixed hash, comparison by that hash, its text, and
// the call on a copy of the stored value.

#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"

// Two callables are equal when they hold the same method over equal values. The hashes are compared
// first, as the cheap test; equal hashes are then confirmed, since two different values may share one.
bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	if (p_a->hash() != p_b->hash()) {
		return false;
	}
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	return a->method == b->method && a->variant.hash_compare(b->variant);
}

// By hash; callables whose hashes collide are ordered by method name and then by value, so that of two
// unequal callables one is always the smaller.
bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	if (p_a->hash() != p_b->hash()) {
		return p_a->hash() < p_b->hash();
	}
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	if (a->method != b->method) {
		return String(a->method) < String(b->method);
	}
	return a->variant < b->variant;
}

uint32_t VariantCallable::hash() const {
	return cached_hash;
}

String VariantCallable::get_as_text() const {
	return Variant::get_type_name(variant.get_type()) + "::" + String(method) + " (Callable)";
}

CallableCustom::CompareEqualFunc VariantCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::get_compare_less_func() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

// The stored value is never written: a method that changes its receiver changes the copy.
void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Variant receiver = variant;
	receiver.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) :
        variant(p_variant), method(p_method) {
	// Two murmur steps, as for the 64-bit signature hash whose high half is zero, with no finalizer.
	const uint32_t method_hash = Variant::get_builtin_method_hash(variant.get_type(), method);
	cached_hash = hash_murmur3_one_32(0, hash_murmur3_one_32(method_hash, variant.hash()));
}
