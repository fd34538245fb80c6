// The built-in methods of Vector3, Vector3i, Vector4 and Vector4i.

#include "core/variant/variant_call_binder.h"

// Each type's methods in the order its method list shows.
void _VariantCall::register_vector3_methods() {
}
