// The built-in methods of Transform2D, Basis, AABB, Transform3D and Projection.

#include "core/variant/variant_call_binder.h"

// Each type's methods in the order its method list shows.
void _VariantCall::register_transform_methods() {
}
