// The built-in methods of Plane, Quaternion and Color, each type's in the order its method list shows.
// Every method binds the operation of the same name on the value type; float arguments reach it
// narrowed to 32 bits and its float results come back widened.

#include "core/math/basis.h"
#include "core/variant/variant_call_binder.h"

// The Euler order reaches scripts as an int; its low 32 bits pass on unchecked, and the rotation
// matrix reports an order it does not know.
static Vector3 func_Quaternion_get_euler(const Quaternion &p_self, int32_t p_order) {
	return p_self.get_euler(EulerOrder(p_order));
}

static void register_plane_methods() {
	bind_builtin_method<&Plane::normalized>("normalized");
	bind_builtin_method<&Plane::get_center>("get_center");
	bind_builtin_method<&Plane::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Plane::is_finite>("is_finite");
	bind_builtin_method<&Plane::is_point_over>("is_point_over");
	bind_builtin_method<&Plane::distance_to>("distance_to");
	bind_builtin_method<&Plane::has_point>("has_point", { 1e-05 });
	bind_builtin_method<&Plane::project>("project");
	bind_builtin_method<&Plane::intersect_3_bind>("intersect_3");
	bind_builtin_method<&Plane::intersects_ray_bind>("intersects_ray");
	bind_builtin_method<&Plane::intersects_segment_bind>("intersects_segment");
}

static void register_quaternion_methods() {
	bind_builtin_method<&Quaternion::length>("length");
	bind_builtin_method<&Quaternion::length_squared>("length_squared");
	bind_builtin_method<&Quaternion::normalized>("normalized");
	bind_builtin_method<&Quaternion::is_normalized>("is_normalized");
	bind_builtin_method<&Quaternion::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Quaternion::is_finite>("is_finite");
	bind_builtin_method<&Quaternion::inverse>("inverse");
	bind_builtin_method<&Quaternion::log>("log");
	bind_builtin_method<&Quaternion::exp>("exp");
	bind_builtin_method<&Quaternion::angle_to>("angle_to");
	bind_builtin_method<&Quaternion::dot>("dot");
	bind_builtin_method<&Quaternion::slerp>("slerp");
	bind_builtin_method<&Quaternion::slerpni>("slerpni");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate>("spherical_cubic_interpolate");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate_in_time>("spherical_cubic_interpolate_in_time");
	bind_builtin_method<&func_Quaternion_get_euler>("get_euler", { int64_t(EULER_ORDER_YXZ) });
	bind_builtin_static_method<&Quaternion::from_euler>(Variant::QUATERNION, "from_euler");
	bind_builtin_method<&Quaternion::get_axis>("get_axis");
	bind_builtin_method<&Quaternion::get_angle>("get_angle");
}

static void register_color_type_methods() {
	bind_builtin_method<&Color::to_argb32>("to_argb32");
	bind_builtin_method<&Color::to_abgr32>("to_abgr32");
	bind_builtin_method<&Color::to_rgba32>("to_rgba32");
	bind_builtin_method<&Color::to_argb64>("to_argb64");
	bind_builtin_method<&Color::to_abgr64>("to_abgr64");
	bind_builtin_method<&Color::to_rgba64>("to_rgba64");
	bind_builtin_method<&Color::to_html>("to_html", { true });
	bind_builtin_method<&Color::clamp>("clamp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1) });
	bind_builtin_method<&Color::inverted>("inverted");
	bind_builtin_method<&Color::lerp>("lerp");
	bind_builtin_method<&Color::lightened>("lightened");
	bind_builtin_method<&Color::darkened>("darkened");
	bind_builtin_method<&Color::blend>("blend");
	bind_builtin_method<&Color::get_luminance>("get_luminance");
	bind_builtin_method<&Color::srgb_to_linear>("srgb_to_linear");
	bind_builtin_method<&Color::linear_to_srgb>("linear_to_srgb");
	bind_builtin_method<&Color::is_equal_approx>("is_equal_approx");

	bind_builtin_static_method<&Color::hex>(Variant::COLOR, "hex");
	bind_builtin_static_method<&Color::hex64>(Variant::COLOR, "hex64");
	bind_builtin_static_method<&Color::html>(Variant::COLOR, "html");
	bind_builtin_static_method<&Color::html_is_valid>(Variant::COLOR, "html_is_valid");
	bind_builtin_static_method<&Color::from_string>(Variant::COLOR, "from_string");
	bind_builtin_static_method<&Color::from_hsv>(Variant::COLOR, "from_hsv", { 1.0 });
	bind_builtin_static_method<&Color::from_ok_hsl>(Variant::COLOR, "from_ok_hsl", { 1.0 });
	bind_builtin_static_method<&Color::from_rgbe9995>(Variant::COLOR, "from_rgbe9995");
	bind_builtin_static_method<&Color::from_rgba8>(Variant::COLOR, "from_rgba8", { 255 });
}

void _VariantCall::register_color_methods() {
	register_plane_methods();
	register_quaternion_methods();
	register_color_type_methods();
}
