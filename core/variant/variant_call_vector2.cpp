// The built-in methods of Vector2, Vector2i, Rect2 and Rect2i, each type's in the order its method
// list shows. Every method binds the operation of the same name on the value type, with three
// exceptions: the axis indexes reach scripts as ints, the Bézier point keeps the grouping of its float
// products that scripts rely on, and "grow_side" takes any int as the side (values other than the
// four sides leave the rectangle as it is).

#include "core/variant/variant_call_binder.h"

// The axis enumerations carry no value type of their own: scripts receive the index as an int.
template <typename V>
static int64_t vector2_min_axis_index(const V &p_self) {
	return p_self.min_axis_index();
}

template <typename V>
static int64_t vector2_max_axis_index(const V &p_self) {
	return p_self.max_axis_index();
}

static void register_vector2_type_methods() {
	bind_builtin_method<&Vector2::angle>("angle");
	bind_builtin_method<&Vector2::angle_to>("angle_to");
	bind_builtin_method<&Vector2::angle_to_point>("angle_to_point");
	bind_builtin_method<&Vector2::direction_to>("direction_to");
	bind_builtin_method<&Vector2::distance_to>("distance_to");
	bind_builtin_method<&Vector2::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2::length>("length");
	bind_builtin_method<&Vector2::length_squared>("length_squared");
	bind_builtin_method<&Vector2::limit_length>("limit_length", { 1.0 });
	bind_builtin_method<&Vector2::normalized>("normalized");
	bind_builtin_method<&Vector2::is_normalized>("is_normalized");
	bind_builtin_method<&Vector2::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector2::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector2::is_finite>("is_finite");
	bind_builtin_method<&Vector2::posmod>("posmod");
	bind_builtin_method<&Vector2::posmodv>("posmodv");
	bind_builtin_method<&Vector2::project>("project");
	bind_builtin_method<&Vector2::lerp>("lerp");
	bind_builtin_method<&Vector2::slerp>("slerp");
	bind_builtin_method<&Vector2::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector2::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Math::bezier_interpolate_vector<Vector2, real_t>>("bezier_interpolate");
	bind_builtin_method<&Vector2::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&vector2_max_axis_index<Vector2>>("max_axis_index");
	bind_builtin_method<&vector2_min_axis_index<Vector2>>("min_axis_index");
	bind_builtin_method<&Vector2::move_toward>("move_toward");
	bind_builtin_method<&Vector2::rotated>("rotated");
	bind_builtin_method<&Vector2::orthogonal>("orthogonal");
	bind_builtin_method<&Vector2::floor>("floor");
	bind_builtin_method<&Vector2::ceil>("ceil");
	bind_builtin_method<&Vector2::round>("round");
	bind_builtin_method<&Vector2::aspect>("aspect");
	bind_builtin_method<&Vector2::dot>("dot");
	bind_builtin_method<&Vector2::slide>("slide");
	bind_builtin_method<&Vector2::bounce>("bounce");
	bind_builtin_method<&Vector2::reflect>("reflect");
	bind_builtin_method<&Vector2::cross>("cross");
	bind_builtin_method<&Vector2::abs>("abs");
	bind_builtin_method<&Vector2::sign>("sign");
	bind_builtin_method<&Vector2::clamp>("clamp");
	bind_builtin_method<&Vector2::clampf>("clampf");
	bind_builtin_method<&Vector2::snapped>("snapped");
	bind_builtin_method<&Vector2::snappedf>("snappedf");
	bind_builtin_method<&Vector2::min>("min");
	bind_builtin_method<&Vector2::minf>("minf");
	bind_builtin_method<&Vector2::max>("max");
	bind_builtin_method<&Vector2::maxf>("maxf");
	bind_builtin_static_method<&Vector2::from_angle>(Variant::VECTOR2, "from_angle");
}

static void register_vector2i_type_methods() {
	bind_builtin_method<&Vector2i::aspect>("aspect");
	bind_builtin_method<&vector2_max_axis_index<Vector2i>>("max_axis_index");
	bind_builtin_method<&vector2_min_axis_index<Vector2i>>("min_axis_index");
	bind_builtin_method<&Vector2i::distance_to>("distance_to");
	bind_builtin_method<&Vector2i::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2i::length>("length");
	bind_builtin_method<&Vector2i::length_squared>("length_squared");
	bind_builtin_method<&Vector2i::sign>("sign");
	bind_builtin_method<&Vector2i::abs>("abs");
	bind_builtin_method<&Vector2i::clamp>("clamp");
	bind_builtin_method<&Vector2i::clampi>("clampi");
	bind_builtin_method<&Vector2i::snapped>("snapped");
	bind_builtin_method<&Vector2i::snappedi>("snappedi");
	bind_builtin_method<&Vector2i::min>("min");
	bind_builtin_method<&Vector2i::mini>("mini");
	bind_builtin_method<&Vector2i::max>("max");
	bind_builtin_method<&Vector2i::maxi>("maxi");
}

static void register_rect2_type_methods() {
	bind_builtin_method<&Rect2::get_center>("get_center");
	bind_builtin_method<&Rect2::get_area>("get_area");
	bind_builtin_method<&Rect2::has_area>("has_area");
	bind_builtin_method<&Rect2::has_point>("has_point");
	bind_builtin_method<&Rect2::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Rect2::is_finite>("is_finite");
	bind_builtin_method<&Rect2::intersects>("intersects", { false });
	bind_builtin_method<&Rect2::encloses>("encloses");
	bind_builtin_method<&Rect2::intersection>("intersection");
	bind_builtin_method<&Rect2::merge>("merge");
	bind_builtin_method<&Rect2::expand>("expand");
	bind_builtin_method<&Rect2::get_support>("get_support");
	bind_builtin_method<&Rect2::grow>("grow");
	bind_builtin_method<&Rect2::grow_side_bind>("grow_side");
	bind_builtin_method<&Rect2::grow_individual>("grow_individual");
	bind_builtin_method<&Rect2::abs>("abs");
}

static void register_rect2i_type_methods() {
	bind_builtin_method<&Rect2i::get_center>("get_center");
	bind_builtin_method<&Rect2i::get_area>("get_area");
	bind_builtin_method<&Rect2i::has_area>("has_area");
	bind_builtin_method<&Rect2i::has_point>("has_point");
	bind_builtin_method<&Rect2i::intersects>("intersects");
	bind_builtin_method<&Rect2i::encloses>("encloses");
	bind_builtin_method<&Rect2i::intersection>("intersection");
	bind_builtin_method<&Rect2i::merge>("merge");
	bind_builtin_method<&Rect2i::expand>("expand");
	bind_builtin_method<&Rect2i::grow>("grow");
	bind_builtin_method<&Rect2i::grow_side_bind>("grow_side");
	bind_builtin_method<&Rect2i::grow_individual>("grow_individual");
	bind_builtin_method<&Rect2i::abs>("abs");
}

void _VariantCall::register_vector2_methods() {
	register_vector2_type_methods();
	register_vector2i_type_methods();
	register_rect2_type_methods();
	register_rect2i_type_methods();
}
