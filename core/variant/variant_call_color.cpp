// The built-in methods of Plane, Quaternion and Color.

#include "core/variant/variant_call_binder.h"

// Each type's methods in the order its method list shows.
void _VariantCall::register_color_methods() {
}
