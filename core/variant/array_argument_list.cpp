#include "core/variant/array_argument_list.h"

#include "core/variant/array.h"

ArrayArgumentList::ArrayArgumentList(const Array &p_array) :
		list(p_array.size()), count(p_array.size()) {
	if (p_array.is_read_only()) {
		copies.resize(count);
		for (int i = 0; i < count; i++) {
			copies[i] = p_array[i];
			list[i] = &copies[i];
		}
	} else {
		for (int i = 0; i < count; i++) {
			list[i] = &p_array[i];
		}
	}
}
