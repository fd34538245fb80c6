#pragma once

// The shared record behind every Array handle. Only the array's own source files use it.

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

class ArrayPrivate {
public:
	// The handles that share the record; the last one to let go frees it.
	SafeRefCount refcount;
	// The elements, in a copy-on-write buffer that several records may share until one writes.
	Vector<Variant> array;
	// Null while writable. Once set the array is read-only for good, and element access hands out
	// copies through this one scratch value instead of references to the elements.
	Variant *read_only = nullptr;
	// The element type; untyped (Nil) unless set once while the array was empty and unshared.
	ContainerTypeValidate typed;

	ArrayPrivate() { refcount.init(); }
	~ArrayPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};
