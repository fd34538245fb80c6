// The built-in methods of Transform2D, Basis, AABB, Transform3D and Projection, each type's in the order
// its method list shows. Every method binds the operation of the same name on the value type, with a
// few exceptions: Euler orders and plane indexes reach scripts as ints (their low 32 bits), the Basis
// determinant keeps the grouping of its products that scripts rely on, and the ray and segment tests
// of AABB give the hit point as a value, or Nil on a miss.

#include "core/variant/variant_call_binder.h"

// Expanded down the first column, each product rounded before its sum, so that scripts see the same
// bits whichever form they call.
static real_t func_Basis_determinant(const Basis *p_self) {
	const Vector3 *rows = p_self->rows;
	const real_t a = rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1];
	const real_t b = rows[0][1] * rows[2][2] - rows[0][2] * rows[2][1];
	const real_t d = rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2];
	const real_t t = rows[0][0] * a - rows[1][0] * b;
	return t + rows[2][0] * d;
}

// The basis checks the order itself and reports one outside 0 to 5.
static Vector3 func_Basis_get_euler(const Basis *p_self, int p_order) {
	return p_self->get_euler(EulerOrder(p_order));
}

static Basis func_Basis_from_euler(const Vector3 &p_euler, int p_order) {
	return Basis::from_euler(p_euler, EulerOrder(p_order));
}

// An index that names no plane gives the all-zero plane; it never reaches the enumeration.
static Plane func_Projection_get_projection_plane(const Projection *p_self, int p_plane) {
	if (uint32_t(p_plane) > uint32_t(Projection::PLANE_BOTTOM)) {
		return Plane();
	}
	return p_self->get_projection_plane(Projection::Planes(p_plane));
}

static void register_transform2d_type_methods() {
	bind_builtin_method<&Transform2D::inverse>("inverse");
	bind_builtin_method<&Transform2D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform2D::get_rotation>("get_rotation");
	bind_builtin_method<&Transform2D::get_origin>("get_origin");
	bind_builtin_method<&Transform2D::get_scale>("get_scale");
	bind_builtin_method<&Transform2D::get_skew>("get_skew");
	bind_builtin_method<&Transform2D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform2D::rotated>("rotated");
	bind_builtin_method<&Transform2D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform2D::scaled>("scaled");
	bind_builtin_method<&Transform2D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform2D::translated>("translated");
	bind_builtin_method<&Transform2D::translated_local>("translated_local");
	bind_builtin_method<&Transform2D::determinant>("determinant");
	bind_builtin_method<&Transform2D::basis_xform>("basis_xform");
	bind_builtin_method<&Transform2D::basis_xform_inv>("basis_xform_inv");
	bind_builtin_method<&Transform2D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform2D::is_conformal>("is_conformal");
	bind_builtin_method<&Transform2D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform2D::is_finite>("is_finite");
	bind_builtin_method<&Transform2D::looking_at>("looking_at", { Vector2() });
}

static void register_basis_type_methods() {
	bind_builtin_method<&Basis::inverse>("inverse");
	bind_builtin_method<&Basis::transposed>("transposed");
	bind_builtin_method<&Basis::orthonormalized>("orthonormalized");
	bind_builtin_method<&func_Basis_determinant>("determinant");
	bind_builtin_method<static_cast<Basis (Basis::*)(const Vector3 &, real_t) const>(&Basis::rotated)>("rotated");
	bind_builtin_method<&Basis::scaled>("scaled");
	bind_builtin_method<&Basis::get_scale>("get_scale");
	bind_builtin_method<&func_Basis_get_euler>("get_euler", { int(EULER_ORDER_YXZ) });
	bind_builtin_method<&Basis::tdotx>("tdotx");
	bind_builtin_method<&Basis::tdoty>("tdoty");
	bind_builtin_method<&Basis::tdotz>("tdotz");
	bind_builtin_method<&Basis::slerp>("slerp");
	bind_builtin_method<&Basis::is_conformal>("is_conformal");
	bind_builtin_method<&Basis::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Basis::is_finite>("is_finite");
	bind_builtin_method<&Basis::get_rotation_quaternion>("get_rotation_quaternion");
	bind_builtin_static_method<&Basis::looking_at>(Variant::BASIS, "looking_at", { Vector3(0, 1, 0), false });
	bind_builtin_static_method<&Basis::from_scale>(Variant::BASIS, "from_scale");
	bind_builtin_static_method<&func_Basis_from_euler>(Variant::BASIS, "from_euler", { int(EULER_ORDER_YXZ) });
}

static void register_aabb_type_methods() {
	bind_builtin_method<&AABB::abs>("abs");
	bind_builtin_method<&AABB::get_center>("get_center");
	bind_builtin_method<&AABB::get_volume>("get_volume");
	bind_builtin_method<&AABB::has_volume>("has_volume");
	bind_builtin_method<&AABB::has_surface>("has_surface");
	bind_builtin_method<&AABB::has_point>("has_point");
	bind_builtin_method<&AABB::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&AABB::is_finite>("is_finite");
	bind_builtin_method<&AABB::intersects>("intersects");
	bind_builtin_method<&AABB::encloses>("encloses");
	bind_builtin_method<&AABB::intersects_plane>("intersects_plane");
	bind_builtin_method<&AABB::intersection>("intersection");
	bind_builtin_method<&AABB::merge>("merge");
	bind_builtin_method<&AABB::expand>("expand");
	bind_builtin_method<&AABB::grow>("grow");
	bind_builtin_method<&AABB::get_support>("get_support");
	bind_builtin_method<&AABB::get_longest_axis>("get_longest_axis");
	bind_builtin_method<&AABB::get_longest_axis_index>("get_longest_axis_index");
	bind_builtin_method<&AABB::get_longest_axis_size>("get_longest_axis_size");
	bind_builtin_method<&AABB::get_shortest_axis>("get_shortest_axis");
	bind_builtin_method<&AABB::get_shortest_axis_index>("get_shortest_axis_index");
	bind_builtin_method<&AABB::get_shortest_axis_size>("get_shortest_axis_size");
	bind_builtin_method<&AABB::get_endpoint>("get_endpoint");
	bind_builtin_method<&AABB::intersects_segment_bind>("intersects_segment");
	bind_builtin_method<&AABB::intersects_ray_bind>("intersects_ray");
}

static void register_transform3d_type_methods() {
	bind_builtin_method<&Transform3D::inverse>("inverse");
	bind_builtin_method<&Transform3D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform3D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform3D::rotated>("rotated");
	bind_builtin_method<&Transform3D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform3D::scaled>("scaled");
	bind_builtin_method<&Transform3D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform3D::translated>("translated");
	bind_builtin_method<&Transform3D::translated_local>("translated_local");
	bind_builtin_method<&Transform3D::looking_at>("looking_at", { Vector3(0, 1, 0), false });
	bind_builtin_method<&Transform3D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform3D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform3D::is_finite>("is_finite");
}

static void register_projection_type_methods() {
	const Variant::Type type = Variant::PROJECTION;
	bind_builtin_static_method<&Projection::create_depth_correction>(type, "create_depth_correction");
	bind_builtin_static_method<&Projection::create_light_atlas_rect>(type, "create_light_atlas_rect");
	bind_builtin_static_method<&Projection::create_perspective>(type, "create_perspective", { false });
	bind_builtin_static_method<&Projection::create_perspective_hmd>(type, "create_perspective_hmd");
	bind_builtin_static_method<&Projection::create_for_hmd>(type, "create_for_hmd");
	bind_builtin_static_method<&Projection::create_orthogonal>(type, "create_orthogonal");
	bind_builtin_static_method<&Projection::create_orthogonal_aspect>(type, "create_orthogonal_aspect", { false });
	bind_builtin_static_method<&Projection::create_frustum>(type, "create_frustum");
	bind_builtin_static_method<&Projection::create_frustum_aspect>(type, "create_frustum_aspect", { false });
	bind_builtin_static_method<&Projection::create_fit_aabb>(type, "create_fit_aabb");
	bind_builtin_method<&Projection::determinant>("determinant");
	bind_builtin_method<&Projection::perspective_znear_adjusted>("perspective_znear_adjusted");
	bind_builtin_method<&func_Projection_get_projection_plane>("get_projection_plane");
	bind_builtin_method<&Projection::flipped_y>("flipped_y");
	bind_builtin_method<&Projection::jitter_offseted>("jitter_offseted");
	bind_builtin_static_method<&Projection::get_fovy>(type, "get_fovy");
	bind_builtin_method<&Projection::get_z_far>("get_z_far");
	bind_builtin_method<&Projection::get_z_near>("get_z_near");
	bind_builtin_method<&Projection::get_aspect>("get_aspect");
	bind_builtin_method<&Projection::get_fov>("get_fov");
	bind_builtin_method<&Projection::is_orthogonal>("is_orthogonal");
	bind_builtin_method<&Projection::get_viewport_half_extents>("get_viewport_half_extents");
	bind_builtin_method<&Projection::get_far_plane_half_extents>("get_far_plane_half_extents");
	bind_builtin_method<&Projection::inverse>("inverse");
	bind_builtin_method<&Projection::get_pixels_per_meter>("get_pixels_per_meter");
	bind_builtin_method<&Projection::get_lod_multiplier>("get_lod_multiplier");
}

void _VariantCall::register_transform_methods() {
	register_transform2d_type_methods();
	register_basis_type_methods();
	register_aabb_type_methods();
	register_transform3d_type_methods();
	register_projection_type_methods();
}
