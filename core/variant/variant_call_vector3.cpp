// The built-in methods of Vector3, Vector3i, Vector4 and Vector4i, each type's in the order its method
// list shows. Every method binds the operation of the same name on the value type, except where
// scripts see other rules than native code: the axis indexes reach scripts as ints, the Vector3
// maximum axis compares NaN components its own way, the Bézier point keeps the grouping of its float
// products, and the distances of Vector3i take their differences in 64 bits, so that far-apart points
// do not wrap around.

#include "core/math/basis.h"
#include "core/variant/variant_call_binder.h"

// The axis enumerations carry no value type of their own: scripts receive the index as an int.
template <typename V>
static int64_t vector3_min_axis_index(const V &p_self) {
	return p_self.min_axis_index();
}

template <typename V>
static int64_t vector3_max_axis_index(const V &p_self) {
	return p_self.max_axis_index();
}

// When x < y: z if y < z, else y; otherwise z if x < z, else x. Ties go to the earlier axis, and a
// NaN component fails every comparison it takes part in.
static int64_t func_Vector3_max_axis_index(const Vector3 &p_self) {
	if (p_self.x < p_self.y) {
		return p_self.y < p_self.z ? Vector3::AXIS_Z : Vector3::AXIS_Y;
	}
	return p_self.x < p_self.z ? Vector3::AXIS_Z : Vector3::AXIS_X;
}

// The sum of the squared differences, each difference taken in 64 bits (it never wraps) and each
// square below 2^64, summed without loss.
static unsigned __int128 vector3i_distance_sum(const Vector3i &p_from, const Vector3i &p_to) {
	unsigned __int128 sum = 0;
	for (int i = 0; i < Vector3i::AXIS_COUNT; i++) {
		const int64_t difference = int64_t(p_to[i]) - int64_t(p_from[i]);
		const uint64_t magnitude = uint64_t(difference < 0 ? -difference : difference);
		sum += magnitude * magnitude;
	}
	return sum;
}

// The 64-bit sum of squares, which wraps past 2^63 - 1 as the script's int does.
static int64_t func_Vector3i_distance_squared_to(const Vector3i &p_self, const Vector3i &p_to) {
	return int64_t(uint64_t(vector3i_distance_sum(p_self, p_to)));
}

// Rounded once from the exact sum, so the distance stays right where the squared distance wraps.
static double func_Vector3i_distance_to(const Vector3i &p_self, const Vector3i &p_to) {
	return Math::sqrt(double(vector3i_distance_sum(p_self, p_to)));
}

static void register_vector3_type_methods() {
	bind_builtin_method<&vector3_min_axis_index<Vector3>>("min_axis_index");
	bind_builtin_method<&func_Vector3_max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector3::angle_to>("angle_to");
	bind_builtin_method<&Vector3::signed_angle_to>("signed_angle_to");
	bind_builtin_method<&Vector3::direction_to>("direction_to");
	bind_builtin_method<&Vector3::distance_to>("distance_to");
	bind_builtin_method<&Vector3::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3::length>("length");
	bind_builtin_method<&Vector3::length_squared>("length_squared");
	bind_builtin_method<&Vector3::limit_length>("limit_length", { 1.0 });
	bind_builtin_method<&Vector3::normalized>("normalized");
	bind_builtin_method<&Vector3::is_normalized>("is_normalized");
	bind_builtin_method<&Vector3::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector3::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector3::is_finite>("is_finite");
	bind_builtin_method<&Vector3::inverse>("inverse");
	bind_builtin_method<&Vector3::clamp>("clamp");
	bind_builtin_method<&Vector3::clampf>("clampf");
	bind_builtin_method<&Vector3::snapped>("snapped");
	bind_builtin_method<&Vector3::snappedf>("snappedf");
	bind_builtin_method<&Vector3::rotated>("rotated");
	bind_builtin_method<&Vector3::lerp>("lerp");
	bind_builtin_method<&Vector3::slerp>("slerp");
	bind_builtin_method<&Vector3::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector3::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Math::bezier_interpolate_vector<Vector3, real_t>>("bezier_interpolate");
	bind_builtin_method<&Vector3::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&Vector3::move_toward>("move_toward");
	bind_builtin_method<&Vector3::dot>("dot");
	bind_builtin_method<&Vector3::cross>("cross");
	bind_builtin_method<&Vector3::outer>("outer");
	bind_builtin_method<&Vector3::abs>("abs");
	bind_builtin_method<&Vector3::floor>("floor");
	bind_builtin_method<&Vector3::ceil>("ceil");
	bind_builtin_method<&Vector3::round>("round");
	bind_builtin_method<&Vector3::posmod>("posmod");
	bind_builtin_method<&Vector3::posmodv>("posmodv");
	bind_builtin_method<&Vector3::project>("project");
	bind_builtin_method<&Vector3::slide>("slide");
	bind_builtin_method<&Vector3::bounce>("bounce");
	bind_builtin_method<&Vector3::reflect>("reflect");
	bind_builtin_method<&Vector3::sign>("sign");
	bind_builtin_method<&Vector3::octahedron_encode>("octahedron_encode");
	bind_builtin_method<&Vector3::min>("min");
	bind_builtin_method<&Vector3::minf>("minf");
	bind_builtin_method<&Vector3::max>("max");
	bind_builtin_method<&Vector3::maxf>("maxf");
	bind_builtin_static_method<&Vector3::octahedron_decode>(Variant::VECTOR3, "octahedron_decode");
}

static void register_vector3i_type_methods() {
	bind_builtin_method<&vector3_min_axis_index<Vector3i>>("min_axis_index");
	bind_builtin_method<&vector3_max_axis_index<Vector3i>>("max_axis_index");
	bind_builtin_method<&func_Vector3i_distance_to>("distance_to");
	bind_builtin_method<&func_Vector3i_distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3i::length>("length");
	bind_builtin_method<&Vector3i::length_squared>("length_squared");
	bind_builtin_method<&Vector3i::sign>("sign");
	bind_builtin_method<&Vector3i::abs>("abs");
	bind_builtin_method<&Vector3i::clamp>("clamp");
	bind_builtin_method<&Vector3i::clampi>("clampi");
	bind_builtin_method<&Vector3i::snapped>("snapped");
	bind_builtin_method<&Vector3i::snappedi>("snappedi");
	bind_builtin_method<&Vector3i::min>("min");
	bind_builtin_method<&Vector3i::mini>("mini");
	bind_builtin_method<&Vector3i::max>("max");
	bind_builtin_method<&Vector3i::maxi>("maxi");
}

static void register_vector4_type_methods() {
	bind_builtin_method<&vector3_min_axis_index<Vector4>>("min_axis_index");
	bind_builtin_method<&vector3_max_axis_index<Vector4>>("max_axis_index");
	bind_builtin_method<&Vector4::length>("length");
	bind_builtin_method<&Vector4::length_squared>("length_squared");
	bind_builtin_method<&Vector4::abs>("abs");
	bind_builtin_method<&Vector4::sign>("sign");
	bind_builtin_method<&Vector4::floor>("floor");
	bind_builtin_method<&Vector4::ceil>("ceil");
	bind_builtin_method<&Vector4::round>("round");
	bind_builtin_method<&Vector4::lerp>("lerp");
	bind_builtin_method<&Vector4::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector4::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector4::posmod>("posmod");
	bind_builtin_method<&Vector4::posmodv>("posmodv");
	bind_builtin_method<&Vector4::snapped>("snapped");
	bind_builtin_method<&Vector4::snappedf>("snappedf");
	bind_builtin_method<&Vector4::clamp>("clamp");
	bind_builtin_method<&Vector4::clampf>("clampf");
	bind_builtin_method<&Vector4::normalized>("normalized");
	bind_builtin_method<&Vector4::is_normalized>("is_normalized");
	bind_builtin_method<&Vector4::direction_to>("direction_to");
	bind_builtin_method<&Vector4::distance_to>("distance_to");
	bind_builtin_method<&Vector4::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector4::dot>("dot");
	bind_builtin_method<&Vector4::inverse>("inverse");
	bind_builtin_method<&Vector4::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector4::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector4::is_finite>("is_finite");
	bind_builtin_method<&Vector4::min>("min");
	bind_builtin_method<&Vector4::minf>("minf");
	bind_builtin_method<&Vector4::max>("max");
	bind_builtin_method<&Vector4::maxf>("maxf");
}

static void register_vector4i_type_methods() {
	bind_builtin_method<&vector3_min_axis_index<Vector4i>>("min_axis_index");
	bind_builtin_method<&vector3_max_axis_index<Vector4i>>("max_axis_index");
	bind_builtin_method<&Vector4i::length>("length");
	bind_builtin_method<&Vector4i::length_squared>("length_squared");
	bind_builtin_method<&Vector4i::sign>("sign");
	bind_builtin_method<&Vector4i::abs>("abs");
	bind_builtin_method<&Vector4i::clamp>("clamp");
	bind_builtin_method<&Vector4i::clampi>("clampi");
	bind_builtin_method<&Vector4i::snapped>("snapped");
	bind_builtin_method<&Vector4i::snappedi>("snappedi");
	bind_builtin_method<&Vector4i::min>("min");
	bind_builtin_method<&Vector4i::mini>("mini");
	bind_builtin_method<&Vector4i::max>("max");
	bind_builtin_method<&Vector4i::maxi>("maxi");
	bind_builtin_method<&Vector4i::distance_to>("distance_to");
	bind_builtin_method<&Vector4i::distance_squared_to>("distance_squared_to");
}

void _VariantCall::register_vector3_methods() {
	register_vector3_type_methods();
	register_vector3i_type_methods();
	register_vector4_type_methods();
	register_vector4i_type_methods();
}
