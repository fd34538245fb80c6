#pragma once

// The shared record behind every Array handle. Only the array's own source files use it.

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <type_traits>

// The record: refcount, array and read_only (the base, declared in array.h), then the element type.
class ArrayPrivate : public ArrayPrivateElements {
public:
	// The element type; untyped (Nil) unless set once while the array was empty and unshared.
	ContainerTypeValidate typed;

	ArrayPrivate() { refcount.init(); }
	~ArrayPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};

// The inlined element access reads the record through its base at the record's own address, where
// the only base of a class without virtual functions is laid out.
static_assert(std::is_base_of_v<ArrayPrivateElements, ArrayPrivate> && !std::is_polymorphic_v<ArrayPrivate>);
