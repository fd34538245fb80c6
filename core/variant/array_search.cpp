// Array searching and ordering: linear and binary searches with and without a caller's test,
// counting, sorting by the natural order or a caller's comparison, shuffling, reversing, picking,
// minimum and maximum.
//
// The natural order is the value operator less-than; a pair of values for which it is not defined
// counts as "not less". The linear searches match a String and a StringName of the same text.

#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "core/variant/array_private.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

/* The natural order. */

static bool array_search_evaluate(Variant::Operator p_op, const Variant &p_left, const Variant &p_right, bool *r_defined) {
	bool valid = true;
	Variant result;
	Variant::evaluate(p_op, p_left, p_right, result, valid);
	if (r_defined) {
		*r_defined = valid;
	}
	return valid && result.booleanize();
}

// Integers and floats are compared in place, exactly as their less-than operators do; every other
// pair goes through the operator tables.
struct ArrayNaturalLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_left, const Variant &p_right) const {
		const Variant::Type left_type = p_left.get_type();
		if (left_type == p_right.get_type()) {
			if (left_type == Variant::INT) {
				return *VariantInternal::get_int(&p_left) < *VariantInternal::get_int(&p_right);
			}
			if (left_type == Variant::FLOAT) {
				return *VariantInternal::get_float(&p_left) < *VariantInternal::get_float(&p_right);
			}
		}
		return array_search_evaluate(Variant::OP_LESS, p_left, p_right, nullptr);
	}
};

/* Linear searches. */

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1; // Not counted from the end.
	}

	const Variant *data = _p->array.ptr();
	const int size = _p->array.size();
	for (int i = p_from; i < size; i++) {
		if (StringLikeVariantComparator::compare(data[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);

	const int size = _p->array.size();
	if (p_from < 0) {
		p_from += size;
	}
	if (p_from < 0 || p_from >= size) {
		p_from = size - 1;
	}

	const Variant *data = _p->array.ptr();
	for (int i = p_from; i >= 0; i--) {
		if (StringLikeVariantComparator::compare(data[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	if (p_from < 0 || _p->array.is_empty()) {
		return ret;
	}

	// A share of the buffer keeps the elements in place while the callable runs.
	const Vector<Variant> source = _p->array;
	const Variant *data = source.ptr();
	const int size = source.size();
	for (int i = p_from; i < size; i++) {
		const Variant *argptrs[1] = { &data[i] };
		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(ret, "Error calling method from 'find_custom': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	const int size = _p->array.size();
	if (p_from < 0) {
		p_from += size;
	}
	if (p_from < 0 || p_from >= size) {
		p_from = size - 1;
	}

	const Vector<Variant> source = _p->array;
	const Variant *data = source.ptr();
	for (int i = p_from; i >= 0; i--) {
		const Variant *argptrs[1] = { &data[i] };
		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(-1, "Error calling method from 'rfind_custom': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);

	const Variant *data = _p->array.ptr();
	const int size = _p->array.size();
	int amount = 0;
	for (int i = 0; i < size; i++) {
		if (StringLikeVariantComparator::compare(data[i], value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value, 0) != -1;
}

/* Binary searches. */

// The insertion index of p_value in an array sorted by p_less: before any equal elements, or after.
template <typename Less>
static int array_search_insertion_index(const Vector<Variant> &p_array, const Variant &p_value, bool p_before, const Less &p_less) {
	const Variant *data = p_array.ptr();
	int lo = 0;
	int hi = p_array.size();
	while (lo < hi) {
		const int mid = lo + (hi - lo) / 2;
		if (p_before ? p_less(data[mid], p_value) : !p_less(p_value, data[mid])) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return array_search_insertion_index(_p->array, value, p_before, ArrayNaturalLess());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	const Vector<Variant> source = _p->array;
	return array_search_insertion_index(source, value, p_before, CallableComparator { p_callable });
}

/* Ordering. */

// Sorts an array whose elements all hold p_type (int or float) by their payloads alone, which the
// natural order compares with the payload's own less-than. The same introsort making the same
// comparisons yields the same permutation, so the result is the one the sort of whole values
// gives, without moving whole values around. False, with nothing changed, when an element holds
// another type or the payloads cannot be gathered.
template <typename Payload, Payload *(*GetPayload)(Variant *), const Payload *(*GetConstPayload)(const Variant *)>
static bool array_search_sort_payloads(Vector<Variant> &p_array, Variant::Type p_type) {
	const Variant *source = p_array.ptr();
	const int size = p_array.size();
	for (int i = 0; i < size; i++) {
		if (source[i].get_type() != p_type) {
			return false;
		}
	}
	Vector<Payload> payloads;
	if (payloads.resize(size) != OK) {
		return false;
	}
	Payload *gathered = payloads.ptrw();
	for (int i = 0; i < size; i++) {
		gathered[i] = *GetConstPayload(source + i);
	}
	payloads.sort();
	Variant *data = p_array.ptrw();
	for (int i = 0; i < size; i++) {
		*GetPayload(data + i) = gathered[i];
	}
	return true;
}

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->array.size() < 2) {
		return;
	}
	switch (_p->array[0].get_type()) {
		case Variant::INT:
			if (array_search_sort_payloads<int64_t, VariantInternal::get_int, VariantInternal::get_int>(_p->array, Variant::INT)) {
				return;
			}
			break;
		case Variant::FLOAT:
			if (array_search_sort_payloads<double, VariantInternal::get_float, VariantInternal::get_float>(_p->array, Variant::FLOAT)) {
				return;
			}
			break;
		default:
			break;
	}
	// The scans stop at the ends of the array whatever the order answers; the natural order is
	// consistent except for pairs it cannot compare, which are not worth a report.
	_p->array.sort_custom<ArrayNaturalLess>();
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->array.size() < 2) {
		return;
	}
	// A caller's order may be inconsistent: the sort reports it and still stays inside the array.
	// The sort works on a buffer of its own, so a callable that changes the array cannot move the
	// elements under it; the sorted buffer then replaces the array's.
	Vector<Variant> sorting = _p->array;
	sorting.sort_custom<CallableComparator, true>(p_callable);
	_p->array = sorting;
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = _p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n - 1; i >= 1; i--) {
		const int j = int(Math::rand() % uint32_t(i + 1));
		SWAP(data[i], data[j]);
	}
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[int(Math::rand() % uint32_t(_p->array.size()))];
}

// The first extreme element by p_op (less-than for the minimum, greater-than for the maximum); Nil
// when the array is empty or holds two values the operator cannot compare.
static Variant array_search_extreme(const Vector<Variant> &p_array, Variant::Operator p_op) {
	const int size = p_array.size();
	if (size == 0) {
		return Variant();
	}
	const Variant *data = p_array.ptr();
	int candidate = 0;
	for (int i = 1; i < size; i++) {
		bool defined = true;
		const bool better = array_search_evaluate(p_op, data[i], data[candidate], &defined);
		if (!defined) {
			return Variant();
		}
		if (better) {
			candidate = i;
		}
	}
	return data[candidate];
}

Variant Array::min() const {
	return array_search_extreme(_p->array, Variant::OP_LESS);
}

Variant Array::max() const {
	return array_search_extreme(_p->array, Variant::OP_GREATER);
}
