#pragma once

#include "core/templates/local_vector.h"
#include "core/variant/callable_argument_list.h"
#include "core/variant/variant.h"

class Array;

// The argument pointers of a call whose arguments are an array's elements, in order. They address
// copies of the elements, since the call may change the array (shared between its holders) under
// them; the array itself is never written.
class ArrayArgumentList {
	LocalVector<Variant> copies;
	CallableArgumentList list;
	int count = 0;

public:
	// Null for an empty array, as calls with no arguments expect.
	_FORCE_INLINE_ const Variant **ptr() { return count ? list.ptr() : nullptr; }
	_FORCE_INLINE_ int size() const { return count; }

	explicit ArrayArgumentList(const Array &p_array);
	ArrayArgumentList(const ArrayArgumentList &) = delete;
	ArrayArgumentList &operator=(const ArrayArgumentList &) = delete;
};
