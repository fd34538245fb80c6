// Arrays derived from an array: slices, shallow and deep duplicates, and the per-element calls
// filter, map, reduce, any and all.
//
// The per-element calls walk the elements the array held when the call began: they keep a share of
// the element buffer, so a callable that changes the array (and with it the buffer) can neither
// move the element it was handed nor make the walk read past the end.

#include "core/variant/array.h"

#include "core/variant/array_private.h"
#include "core/variant/container_walk.h"
#include "core/variant/variant.h"

// What the const element access gives for an element: the element itself, or on a read-only
// array its copy in the record's scratch value.
static _FORCE_INLINE_ const Variant *array_derived_element(const ArrayPrivate *p_record, const Variant &p_element) {
	if (unlikely(p_record->read_only)) {
		*p_record->read_only = p_element;
		return p_record->read_only;
	}
	return &p_element;
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();
	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}

	int begin = CLAMP(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	// The end may become -1, which lets a negative step include element 0.
	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	// The end itself is never included.
	const int span = end - begin;
	const int result_size = span / p_step + ((span % p_step != 0) ? 1 : 0);
	result._p->array.resize(result_size);
	Variant *write = result._p->array.ptrw();
	const Variant *read = _p->array.ptr();
	// The source index runs in 64 bits: one step past the last element may leave the 32-bit range
	// when the step is large.
	int64_t src_idx = begin;
	for (int dest_idx = 0; dest_idx < result_size; ++dest_idx) {
		write[dest_idx] = p_deep ? read[src_idx].duplicate(true) : read[src_idx];
		src_idx += p_step;
	}
	return result;
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}

Array Array::recursive_duplicate(bool p_deep, int recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (!p_deep) {
		// The elements are the same values: nested containers and objects are shared.
		new_arr._p->array = _p->array;
		return new_arr;
	}

	ContainerWalk walk(ContainerWalk::KIND_DUPLICATE, _p, nullptr, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return *remembered;
	}

	const Vector<Variant> source = _p->array;
	const int element_count = source.size();
	new_arr._p->array.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();
	recursion_count++;
	for (int i = 0; i < element_count; i++) {
		write[i] = source[i].recursive_duplicate(true, recursion_count);
	}
	walk.remember(new_arr);
	return new_arr;
}

Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	const Vector<Variant> source = _p->array;
	const int element_count = source.size();
	// Sized once for the worst case, cut to the accepted count at the end.
	new_arr._p->array.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();
	int accepted_count = 0;

	for (int i = 0; i < element_count; i++) {
		const Variant *argptrs[1] = { array_derived_element(_p, source[i]) };
		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), "Error calling method from 'filter': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (result.booleanize()) {
			write[accepted_count] = source[i];
			accepted_count++;
		}
	}

	new_arr._p->array.resize(accepted_count);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;

	const Vector<Variant> source = _p->array;
	const int element_count = source.size();
	new_arr._p->array.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();

	for (int i = 0; i < element_count; i++) {
		const Variant *argptrs[1] = { array_derived_element(_p, source[i]) };
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, write[i], ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), "Error calling method from 'map': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
	}
	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	const Vector<Variant> source = _p->array;
	const int element_count = source.size();
	int start = 0;
	Variant ret = p_accum;
	if (ret == Variant() && element_count > 0) {
		// Without an accumulator the first element starts the running value.
		ret = source[0];
		start = 1;
	}

	for (int i = start; i < element_count; i++) {
		const Variant *argptrs[2] = { &ret, array_derived_element(_p, source[i]) };
		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), "Error calling method from 'reduce': " + Variant::get_callable_error_text(p_callable, argptrs, 2, ce) + ".");
		}
		ret = std::move(result);
	}
	return ret;
}

// Calls p_callable on each element in order until the truth of a result is p_stop_at. Gives 1 when
// it stopped there, 0 when no result was p_stop_at, and -1 after a failed call, with r_error_text
// describing that call.
static int array_derived_first_answer(const ArrayPrivate *p_record, const Callable &p_callable, bool p_stop_at, String &r_error_text) {
	const Vector<Variant> source = p_record->array;
	const int element_count = source.size();
	for (int i = 0; i < element_count; i++) {
		const Variant *argptrs[1] = { array_derived_element(p_record, source[i]) };
		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_text = Variant::get_callable_error_text(p_callable, argptrs, 1, ce);
			return -1;
		}
		if (result.booleanize() == p_stop_at) {
			return 1;
		}
	}
	return 0;
}

bool Array::any(const Callable &p_callable) const {
	String error_text;
	const int stopped = array_derived_first_answer(_p, p_callable, true, error_text);
	if (stopped < 0) {
		ERR_FAIL_V_MSG(false, "Error calling method from 'any': " + error_text + ".");
	}
	return stopped == 1;
}

bool Array::all(const Callable &p_callable) const {
	String error_text;
	const int stopped = array_derived_first_answer(_p, p_callable, false, error_text);
	if (stopped < 0) {
		ERR_FAIL_V_MSG(false, "Error calling method from 'all': " + error_text + ".");
	}
	return stopped == 0;
}
