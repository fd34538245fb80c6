#include "core/variant/array_argument_list.h"

#include "core/variant/array.h"

ArrayArgumentList::ArrayArgumentList(const Array &p_array) :
		list(p_array.size()), count(p_array.size()) {
	// The elements are always copied. Pointers into the array would dangle as soon as the called
	// code changes it (the array is shared, and may be the caller's own), and a read-only array hands
	// out every element through one scratch value.
	copies.resize(count);
	for (int i = 0; i < count; i++) {
		copies[i] = p_array[i];
		list[i] = &copies[i];
	}
}
