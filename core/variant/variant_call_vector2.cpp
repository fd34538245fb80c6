// The built-in methods of Vector2, Vector2i, Rect2 and Rect2i.

#include "core/variant/variant_call_binder.h"

void _VariantCall::register_vector2_methods() {
	bind_builtin_method<&Vector2::length>("length");
	bind_builtin_method<&Vector2::limit_length>("limit_length", { 1.0 });
	bind_builtin_method<&Vector2::dot>("dot");
	bind_builtin_static_method<&Vector2::from_angle>(Variant::VECTOR2, "from_angle");
}
