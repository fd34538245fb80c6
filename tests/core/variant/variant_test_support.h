#pragma once

// Shared by the value conversion tests.

#include "core/variant/variant.h"

// Copy-initialization picks the conversion operator of the target alone, as binders and setters do.
template <typename T>
T variant_as(const Variant &p_variant) {
	T value = p_variant;
	return value;
}
