#pragma once

#include "core/templates/local_vector.h"

class Variant;

// The argument pointers of one call built from other arguments: on the stack for the usual short
// lists, on the heap for long ones, whose length may come from a script.
class CallableArgumentList {
	static constexpr int STACK_ARGUMENTS = 64;

	const Variant *stack_list[STACK_ARGUMENTS];
	LocalVector<const Variant *> heap_list;
	const Variant **list = stack_list;

public:
	_FORCE_INLINE_ const Variant **ptr() { return list; }
	_FORCE_INLINE_ const Variant *&operator[](int p_index) { return list[p_index]; }

	explicit CallableArgumentList(int p_count) {
		if (p_count > STACK_ARGUMENTS) {
			heap_list.resize(p_count);
			list = heap_list.ptr();
		}
	}
	CallableArgumentList(const CallableArgumentList &) = delete;
	CallableArgumentList &operator=(const CallableArgumentList &) = delete;
};
