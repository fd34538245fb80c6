// The named constants and enumerations of the value types. Every constant is a value of its own
// type; no type has integer constants.

#include "core/variant/variant_call.h"

#include <limits>

static void _add_axis_enum(Variant::Type p_type, int p_axes) {
	static const char *const axis_names[4] = { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" };
	const StringName axis("Axis");
	for (int i = 0; i < p_axes; i++) {
		_VariantCall::register_enum_value(p_type, axis, StringName(axis_names[i]), i);
	}
}

// The 2D y axis grows downward, so UP has a negative y.
template <typename T>
static void _add_directions_2d(Variant::Type p_type) {
	_VariantCall::add_variant_constant(p_type, "LEFT", T(-1, 0));
	_VariantCall::add_variant_constant(p_type, "RIGHT", T(1, 0));
	_VariantCall::add_variant_constant(p_type, "UP", T(0, -1));
	_VariantCall::add_variant_constant(p_type, "DOWN", T(0, 1));
}

template <typename T>
static void _add_directions_3d(Variant::Type p_type) {
	_VariantCall::add_variant_constant(p_type, "LEFT", T(-1, 0, 0));
	_VariantCall::add_variant_constant(p_type, "RIGHT", T(1, 0, 0));
	_VariantCall::add_variant_constant(p_type, "UP", T(0, 1, 0));
	_VariantCall::add_variant_constant(p_type, "DOWN", T(0, -1, 0));
	_VariantCall::add_variant_constant(p_type, "FORWARD", T(0, 0, -1));
	_VariantCall::add_variant_constant(p_type, "BACK", T(0, 0, 1));
}

void _VariantCall::register_builtin_constants() {
	const real_t inf = std::numeric_limits<real_t>::infinity();
	const int32_t int_min = std::numeric_limits<int32_t>::min();
	const int32_t int_max = std::numeric_limits<int32_t>::max();

	for (int i = 0; i < Color::get_named_color_count(); i++) {
		add_variant_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)), Color::get_named_color(i));
	}

	_add_axis_enum(Variant::VECTOR3, 3);
	add_variant_constant(Variant::VECTOR3, "ZERO", Vector3(0, 0, 0));
	add_variant_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	add_variant_constant(Variant::VECTOR3, "INF", Vector3(inf, inf, inf));
	_add_directions_3d<Vector3>(Variant::VECTOR3);
	// Model directions face the other way on X and Z: a model's front looks along +Z.
	add_variant_constant(Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	add_variant_constant(Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	add_variant_constant(Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	_add_axis_enum(Variant::VECTOR4, 4);
	add_variant_constant(Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	add_variant_constant(Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	add_variant_constant(Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	_add_axis_enum(Variant::VECTOR3I, 3);
	_add_axis_enum(Variant::VECTOR4I, 4);
	add_variant_constant(Variant::VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	add_variant_constant(Variant::VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	add_variant_constant(Variant::VECTOR4I, "MIN", Vector4i(int_min, int_min, int_min, int_min));
	add_variant_constant(Variant::VECTOR4I, "MAX", Vector4i(int_max, int_max, int_max, int_max));

	add_variant_constant(Variant::VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	add_variant_constant(Variant::VECTOR3I, "ONE", Vector3i(1, 1, 1));
	add_variant_constant(Variant::VECTOR3I, "MIN", Vector3i(int_min, int_min, int_min));
	add_variant_constant(Variant::VECTOR3I, "MAX", Vector3i(int_max, int_max, int_max));
	_add_directions_3d<Vector3i>(Variant::VECTOR3I);

	_add_axis_enum(Variant::VECTOR2, 2);
	_add_axis_enum(Variant::VECTOR2I, 2);

	add_variant_constant(Variant::VECTOR2, "ZERO", Vector2(0, 0));
	add_variant_constant(Variant::VECTOR2, "ONE", Vector2(1, 1));
	add_variant_constant(Variant::VECTOR2, "INF", Vector2(inf, inf));
	_add_directions_2d<Vector2>(Variant::VECTOR2);

	add_variant_constant(Variant::VECTOR2I, "ZERO", Vector2i(0, 0));
	add_variant_constant(Variant::VECTOR2I, "ONE", Vector2i(1, 1));
	add_variant_constant(Variant::VECTOR2I, "MIN", Vector2i(int_min, int_min));
	add_variant_constant(Variant::VECTOR2I, "MAX", Vector2i(int_max, int_max));
	_add_directions_2d<Vector2i>(Variant::VECTOR2I);

	add_variant_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D());
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

	add_variant_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D());
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(Basis::from_scale(Vector3(-1, 1, 1)), Vector3()));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(Basis::from_scale(Vector3(1, -1, 1)), Vector3()));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis::from_scale(Vector3(1, 1, -1)), Vector3()));

	add_variant_constant(Variant::BASIS, "IDENTITY", Basis());
	add_variant_constant(Variant::BASIS, "FLIP_X", Basis::from_scale(Vector3(-1, 1, 1)));
	add_variant_constant(Variant::BASIS, "FLIP_Y", Basis::from_scale(Vector3(1, -1, 1)));
	add_variant_constant(Variant::BASIS, "FLIP_Z", Basis::from_scale(Vector3(1, 1, -1)));

	add_variant_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	add_variant_constant(Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	// Left comes before top and right before bottom.
	const StringName planes("Planes");
	static const char *const plane_names[6] = { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" };
	for (int i = 0; i < 6; i++) {
		register_enum_value(Variant::PROJECTION, planes, StringName(plane_names[i]), i);
	}
	add_variant_constant(Variant::PROJECTION, "IDENTITY", Projection());
	add_variant_constant(Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()));
}
