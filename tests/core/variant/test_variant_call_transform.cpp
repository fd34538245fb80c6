#include "core/variant/variant_call.h"

#include "core/math/projection.h"
#include "tests/core/variant/variant_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Everything here lives in a namespace of its own: unity builds compile several test files as one.
namespace variant_call_transform_test {

namespace {

constexpr Variant::Type NIL = Variant::NIL;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type R2 = Variant::RECT2;
constexpr Variant::Type V3 = Variant::VECTOR3;
constexpr Variant::Type T2 = Variant::TRANSFORM2D;
constexpr Variant::Type PL = Variant::PLANE;
constexpr Variant::Type Q = Variant::QUATERNION;
constexpr Variant::Type BOX = Variant::AABB;
constexpr Variant::Type BS = Variant::BASIS;
constexpr Variant::Type T3 = Variant::TRANSFORM3D;
constexpr Variant::Type PR = Variant::PROJECTION;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const double HALF_PI = Math_PI / 2;

struct MethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	Variant::Type result;
	std::vector<Variant> defaults = {};
	bool is_static = false;
};

struct MethodTable {
	Variant::Type type;
	std::vector<MethodRow> rows;
};

constexpr bool STATIC = true;

// Every method of the five types in the order their method lists show, with the signature scripts see.
const std::vector<MethodTable> &method_tables() {
	static const std::vector<MethodTable> tables = {
		{ T2,
				{
						{ "inverse", {}, T2 },
						{ "affine_inverse", {}, T2 },
						{ "get_rotation", {}, F },
						{ "get_origin", {}, V2 },
						{ "get_scale", {}, V2 },
						{ "get_skew", {}, F },
						{ "orthonormalized", {}, T2 },
						{ "rotated", { F }, T2 },
						{ "rotated_local", { F }, T2 },
						{ "scaled", { V2 }, T2 },
						{ "scaled_local", { V2 }, T2 },
						{ "translated", { V2 }, T2 },
						{ "translated_local", { V2 }, T2 },
						{ "determinant", {}, F },
						{ "basis_xform", { V2 }, V2 },
						{ "basis_xform_inv", { V2 }, V2 },
						{ "interpolate_with", { T2, F }, T2 },
						{ "is_conformal", {}, B },
						{ "is_equal_approx", { T2 }, B },
						{ "is_finite", {}, B },
						{ "looking_at", { V2 }, T2, { Vector2() } },
				} },
		{ BS,
				{
						{ "inverse", {}, BS },
						{ "transposed", {}, BS },
						{ "orthonormalized", {}, BS },
						{ "determinant", {}, F },
						{ "rotated", { V3, F }, BS },
						{ "scaled", { V3 }, BS },
						{ "get_scale", {}, V3 },
						{ "get_euler", { I }, V3, { 2 } },
						{ "tdotx", { V3 }, F },
						{ "tdoty", { V3 }, F },
						{ "tdotz", { V3 }, F },
						{ "slerp", { BS, F }, BS },
						{ "is_conformal", {}, B },
						{ "is_equal_approx", { BS }, B },
						{ "is_finite", {}, B },
						{ "get_rotation_quaternion", {}, Q },
						{ "looking_at", { V3, V3, B }, BS, { Vector3(0, 1, 0), false }, STATIC },
						{ "from_scale", { V3 }, BS, {}, STATIC },
						{ "from_euler", { V3, I }, BS, { 2 }, STATIC },
				} },
		{ BOX,
				{
						{ "abs", {}, BOX },
						{ "get_center", {}, V3 },
						{ "get_volume", {}, F },
						{ "has_volume", {}, B },
						{ "has_surface", {}, B },
						{ "has_point", { V3 }, B },
						{ "is_equal_approx", { BOX }, B },
						{ "is_finite", {}, B },
						{ "intersects", { BOX }, B },
						{ "encloses", { BOX }, B },
						{ "intersects_plane", { PL }, B },
						{ "intersection", { BOX }, BOX },
						{ "merge", { BOX }, BOX },
						{ "expand", { V3 }, BOX },
						{ "grow", { F }, BOX },
						{ "get_support", { V3 }, V3 },
						{ "get_longest_axis", {}, V3 },
						{ "get_longest_axis_index", {}, I },
						{ "get_longest_axis_size", {}, F },
						{ "get_shortest_axis", {}, V3 },
						{ "get_shortest_axis_index", {}, I },
						{ "get_shortest_axis_size", {}, F },
						{ "get_endpoint", { I }, V3 },
						{ "intersects_segment", { V3, V3 }, NIL },
						{ "intersects_ray", { V3, V3 }, NIL },
				} },
		{ T3,
				{
						{ "inverse", {}, T3 },
						{ "affine_inverse", {}, T3 },
						{ "orthonormalized", {}, T3 },
						{ "rotated", { V3, F }, T3 },
						{ "rotated_local", { V3, F }, T3 },
						{ "scaled", { V3 }, T3 },
						{ "scaled_local", { V3 }, T3 },
						{ "translated", { V3 }, T3 },
						{ "translated_local", { V3 }, T3 },
						{ "looking_at", { V3, V3, B }, T3, { Vector3(0, 1, 0), false } },
						{ "interpolate_with", { T3, F }, T3 },
						{ "is_equal_approx", { T3 }, B },
						{ "is_finite", {}, B },
				} },
		{ PR,
				{
						{ "create_depth_correction", { B }, PR, {}, STATIC },
						{ "create_light_atlas_rect", { R2 }, PR, {}, STATIC },
						{ "create_perspective", { F, F, F, F, B }, PR, { false }, STATIC },
						{ "create_perspective_hmd", { F, F, F, F, B, I, F, F }, PR, {}, STATIC },
						{ "create_for_hmd", { I, F, F, F, F, F, F, F }, PR, {}, STATIC },
						{ "create_orthogonal", { F, F, F, F, F, F }, PR, {}, STATIC },
						{ "create_orthogonal_aspect", { F, F, F, F, B }, PR, { false }, STATIC },
						{ "create_frustum", { F, F, F, F, F, F }, PR, {}, STATIC },
						{ "create_frustum_aspect", { F, F, V2, F, F, B }, PR, { false }, STATIC },
						{ "create_fit_aabb", { BOX }, PR, {}, STATIC },
						{ "determinant", {}, F },
						{ "perspective_znear_adjusted", { F }, PR },
						{ "get_projection_plane", { I }, PL },
						{ "flipped_y", {}, PR },
						{ "jitter_offseted", { V2 }, PR },
						{ "get_fovy", { F, F }, F, {}, STATIC },
						{ "get_z_far", {}, F },
						{ "get_z_near", {}, F },
						{ "get_aspect", {}, F },
						{ "get_fov", {}, F },
						{ "is_orthogonal", {}, B },
						{ "get_viewport_half_extents", {}, V2 },
						{ "get_far_plane_half_extents", {}, V2 },
						{ "inverse", {}, PR },
						{ "get_pixels_per_meter", { I }, I },
						{ "get_lod_multiplier", {}, F },
				} },
	};
	return tables;
}

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string type_name(Variant::Type p_type) {
	return text_of(Variant::get_type_name(p_type));
}

Variant value_of_type(Variant::Type p_type) {
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	return value;
}

bool near_number(double p_actual, double p_expected) {
	if (std::isnan(p_actual) || std::isnan(p_expected)) {
		return std::isnan(p_actual) && std::isnan(p_expected);
	}
	return p_actual == p_expected || std::fabs(p_actual - p_expected) <= 4e-6 * std::fmax(1.0, std::fabs(p_expected));
}

// Equal up to float rounding: for results the design gives only roughly (angles, roots, products of
// rotations). Values made only of floats are compared float by float.
bool near_value(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() != p_expected.get_type()) {
		return false;
	}
	const Variant::Type type = p_actual.get_type();
	if (type == Variant::FLOAT) {
		return near_number(double(p_actual), double(p_expected));
	}
	const size_t size = builtin_call_plain_size(type);
	if (type == Variant::INT || size == 0) {
		return builtin_call_same_bits(p_actual, p_expected);
	}
	std::vector<float> actual(size / sizeof(float)), expected(size / sizeof(float));
	std::memcpy(actual.data(), variant_native_pointer(p_actual, type), size);
	std::memcpy(expected.data(), variant_native_pointer(p_expected, type), size);
	for (size_t i = 0; i < actual.size(); i++) {
		if (!near_number(actual[i], expected[i])) {
			return false;
		}
	}
	return true;
}

// Calls a method in its three forms, requires the forms to agree bit for bit and to leave the base
// as it was, and gives the converting form's result.
Variant call_method(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const BuiltinCallForms forms = builtin_call_in_three_forms(p_base, p_method, p_args);
	const std::string what = type_name(p_base.get_type()) + "." + p_method;
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK) << what;
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.validated)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.validated.stringify());
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.pointer)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.pointer.stringify());
	EXPECT_TRUE(forms.bases_kept) << what << " changed its base";
	return forms.converted;
}

Variant call_static(Variant::Type p_type, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Variant result = "untouched";
	Variant::call_static(p_type, p_method, args.data(), int(args.size()), result, r_error);
	return result;
}

Variant callp(Variant p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	return builtin_call_converting(p_base, p_method, p_args, r_error);
}

Basis rotation(const Vector3 &p_axis, double p_angle) {
	return Basis(p_axis, real_t(p_angle));
}

// The product of the three elementary rotations of the angles in the order's sequence.
Basis euler_product(const Vector3 &p_angles, EulerOrder p_order) {
	const Basis x = rotation(Vector3(1, 0, 0), p_angles.x);
	const Basis y = rotation(Vector3(0, 1, 0), p_angles.y);
	const Basis z = rotation(Vector3(0, 0, 1), p_angles.z);
	switch (p_order) {
		case EULER_ORDER_XYZ:
			return x * y * z;
		case EULER_ORDER_XZY:
			return x * z * y;
		case EULER_ORDER_YXZ:
			return y * x * z;
		case EULER_ORDER_YZX:
			return y * z * x;
		case EULER_ORDER_ZXY:
			return z * x * y;
		default:
			return z * y * x;
	}
}

Transform2D transform2d(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
	return Transform2D(p_x, p_y, p_origin);
}

Projection matrix(std::initializer_list<Vector4> p_columns) {
	Projection projection;
	int i = 0;
	for (const Vector4 &column : p_columns) {
		projection.columns[i++] = column;
	}
	return projection;
}

} // namespace

// Each type's whole method list in order, and every record's signature as scripts and native
// extensions see it.
TEST(VariantCallTransform, TablesAndOrder) {
	const char *const expected_lists[] = {
		"inverse affine_inverse get_rotation get_origin get_scale get_skew orthonormalized rotated rotated_local scaled scaled_local translated translated_local determinant basis_xform basis_xform_inv interpolate_with is_conformal is_equal_approx is_finite looking_at",
		"inverse transposed orthonormalized determinant rotated scaled get_scale get_euler tdotx tdoty tdotz slerp is_conformal is_equal_approx is_finite get_rotation_quaternion looking_at from_scale from_euler",
		"abs get_center get_volume has_volume has_surface has_point is_equal_approx is_finite intersects encloses intersects_plane intersection merge expand grow get_support get_longest_axis get_longest_axis_index get_longest_axis_size get_shortest_axis get_shortest_axis_index get_shortest_axis_size get_endpoint intersects_segment intersects_ray",
		"inverse affine_inverse orthonormalized rotated rotated_local scaled scaled_local translated translated_local looking_at interpolate_with is_equal_approx is_finite",
		"create_depth_correction create_light_atlas_rect create_perspective create_perspective_hmd create_for_hmd create_orthogonal create_orthogonal_aspect create_frustum create_frustum_aspect create_fit_aabb determinant perspective_znear_adjusted get_projection_plane flipped_y jitter_offseted get_fovy get_z_far get_z_near get_aspect get_fov is_orthogonal get_viewport_half_extents get_far_plane_half_extents inverse get_pixels_per_meter get_lod_multiplier",
	};
	const size_t expected_counts[] = { 21, 19, 25, 13, 26 };
	ASSERT_EQ(method_tables().size(), 5u);
	for (size_t t = 0; t < method_tables().size(); t++) {
		const MethodTable &table = method_tables()[t];
		const std::string name = type_name(table.type);
		List<MethodInfo> listed;
		value_of_type(table.type).get_method_list(&listed);
		std::string names;
		for (const MethodInfo &method : listed) {
			names += (names.empty() ? "" : " ") + text_of(method.name);
		}
		EXPECT_EQ(names, expected_lists[t]) << name;
		EXPECT_EQ(_VariantCall::builtin_method_info[table.type].size(), expected_counts[t]) << name;
		ASSERT_EQ(table.rows.size(), expected_counts[t]) << name;

		for (const MethodRow &row : table.rows) {
			const std::string what = name + "." + row.name;
			const BuiltinMethodInfo *info = _VariantCall::get_method(table.type, row.name);
			ASSERT_NE(info, nullptr) << what;
			EXPECT_EQ(info->is_static, row.is_static) << what;
			EXPECT_EQ(info->is_const, !row.is_static) << what;
			EXPECT_TRUE(info->has_return_type) << what;
			EXPECT_FALSE(info->is_vararg) << what;
			EXPECT_TRUE(info->argument_names.is_empty()) << what;
			EXPECT_EQ(info->return_type, row.result) << what;
			ASSERT_EQ(info->argument_count, int(row.arguments.size())) << what;
			for (int i = -1; i <= info->argument_count; i++) {
				const Variant::Type declared = i >= 0 && i < info->argument_count ? row.arguments[i] : NIL;
				EXPECT_EQ(info->get_argument_type(i), declared) << what << " argument " << i;
			}
			ASSERT_EQ(info->default_arguments.size(), int64_t(row.defaults.size())) << what;
			for (size_t i = 0; i < row.defaults.size(); i++) {
				EXPECT_TRUE(builtin_call_same_bits(info->default_arguments[i], row.defaults[i])) << what << " default " << i;
			}
		}
	}

	// The descriptions scripts see: the static look-at of Basis against the const one of Transform3D,
	// and a method returning any value.
	EXPECT_EQ(Variant::get_builtin_method_info(BS, "looking_at").flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_EQ(Variant::get_builtin_method_info(T3, "looking_at").flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	const MethodInfo ray = Variant::get_builtin_method_info(BOX, "intersects_ray");
	EXPECT_EQ(ray.return_val.type, NIL);
	EXPECT_EQ(ray.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
}

// Every method through its three forms, with the results the design gives. NEAR marks results known
// only up to float rounding and the sign of zero.
TEST(VariantCallTransform, EveryMethodInThreeForms) {
	constexpr bool NEAR = true;
	const Transform2D moved = transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(3, -4));
	const Transform2D doubled = transform2d(Vector2(2, 0), Vector2(0, 2), Vector2(1, 1));
	const Transform2D mirrored = transform2d(Vector2(-1, 0), Vector2(0, 1), Vector2());
	const Transform2D quarter = transform2d(Vector2(0, 1), Vector2(-1, 0), Vector2(2, 4));
	const Basis scale234 = Basis::from_scale(Vector3(2, 3, 4));
	const Basis quarter_z(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));
	const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	const Transform3D moved3(Basis(), Vector3(1, 2, 3));
	const Projection ortho = Projection::create_orthogonal(-2, 2, -1, 1, 0, 10);
	const Projection persp = Projection::create_perspective(90, 1, 1, 100);
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		bool near = false;
	};
	const Case cases[] = {
		// Transform2D.
		{ doubled, "inverse", {}, transform2d(Vector2(2, 0), Vector2(0, 2), Vector2(-2, -2)) },
		{ doubled, "affine_inverse", {}, transform2d(Vector2(0.5f, 0), Vector2(0, 0.5f), Vector2(-0.5f, -0.5f)), NEAR },
		{ quarter, "get_rotation", {}, HALF_PI, NEAR },
		{ moved, "get_origin", {}, Vector2(3, -4) },
		{ mirrored, "get_scale", {}, Vector2(1, -1) },
		{ transform2d(Vector2(1, 0), Vector2(1, 1), Vector2()), "get_skew", {}, -Math_PI / 4, NEAR },
		{ transform2d(Vector2(2, 0), Vector2(1, 3), Vector2(5, 6)), "orthonormalized", {}, transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(5, 6)) },
		{ moved, "rotated", { HALF_PI }, transform2d(Vector2(0, 1), Vector2(-1, 0), Vector2(4, 3)), NEAR },
		{ moved, "rotated_local", { HALF_PI }, transform2d(Vector2(0, 1), Vector2(-1, 0), Vector2(3, -4)), NEAR },
		{ moved, "scaled", { Vector2(2, 3) }, transform2d(Vector2(2, 0), Vector2(0, 3), Vector2(6, -12)) },
		{ moved, "scaled_local", { Vector2(2, 3) }, transform2d(Vector2(2, 0), Vector2(0, 3), Vector2(3, -4)) },
		{ doubled, "translated", { Vector2(1, 2) }, transform2d(Vector2(2, 0), Vector2(0, 2), Vector2(2, 3)) },
		{ doubled, "translated_local", { Vector2(1, 2) }, transform2d(Vector2(2, 0), Vector2(0, 2), Vector2(3, 5)) },
		{ mirrored, "determinant", {}, -1.0 },
		{ doubled, "basis_xform", { Vector2(1, 0) }, Vector2(2, 0) },
		{ quarter, "basis_xform", { Vector2(0, 1) }, Vector2(-1, 0) },
		// The transposed basis: it inverts only a rotation.
		{ doubled, "basis_xform_inv", { Vector2(1, 1) }, Vector2(2, 2) },
		{ quarter, "basis_xform_inv", { Vector2(-1, 0) }, Vector2(0, 1) },
		{ Transform2D(), "interpolate_with", { quarter, 0.5 }, Transform2D(real_t(Math_PI / 4), Vector2(1, 2)), NEAR },
		{ moved, "interpolate_with", { quarter, 0.0 }, moved, NEAR },
		// The weight is not clamped.
		{ Transform2D(), "interpolate_with", { transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(2, 0)), 2.0 }, transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(4, 0)), NEAR },
		{ doubled, "is_conformal", {}, true },
		{ transform2d(Vector2(2, 0), Vector2(0, 1), Vector2()), "is_conformal", {}, false },
		{ moved, "is_equal_approx", { transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(3, -4.000001f)) }, true },
		{ moved, "is_equal_approx", { doubled }, false },
		{ transform2d(Vector2(1, 0), Vector2(0, NaN), Vector2()), "is_finite", {}, false },
		{ transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(1, 0)), "looking_at", {}, transform2d(Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0)), NEAR },
		{ doubled, "looking_at", { Vector2(1, 5) }, transform2d(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 1)), NEAR },

		// Basis.
		{ scale234, "inverse", {}, Basis::from_scale(Vector3(0.5f, 1.0f / 3.0f, 0.25f)), NEAR },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "transposed", {}, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9) },
		{ Basis(Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(1, 1, 3)), "orthonormalized", {}, Basis() },
		{ Basis(Vector3(0, 0, 1), Vector3(1, 1, 1), Vector3(0, 2, 0)), "orthonormalized", {}, Basis(Vector3(0, 0, 1), Vector3(1, 1, 0).normalized(), Vector3(-1, 1, 0).normalized()), NEAR },
		{ Basis(), "determinant", {}, 1.0 },
		{ scale234, "determinant", {}, 24.0 },
		{ Basis(1, 2, 3, 1, 2, 3, 4, 5, 7), "determinant", {}, 0.0 },
		{ Basis::from_scale(Vector3(1, -1, 1)), "determinant", {}, -1.0 },
		{ Basis(), "rotated", { Vector3(0, 0, 1), HALF_PI }, quarter_z, NEAR },
		{ scale234, "scaled", { Vector3(1, 2, 3) }, Basis::from_scale(Vector3(2, 6, 12)) },
		{ Basis::from_scale(Vector3(1, 1, -1)), "get_scale", {}, Vector3(-1, -1, -1) },
		{ scale234, "get_scale", {}, Vector3(2, 3, 4) },
		{ Basis(), "tdotx", { Vector3(5, 6, 7) }, 5.0 },
		{ Basis(), "tdotz", { Vector3(5, 6, 7) }, 7.0 },
		{ quarter_z, "tdotx", { Vector3(0, 1, 0) }, 1.0 },
		{ quarter_z, "tdoty", { Vector3(0, 1, 0) }, 0.0 },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "tdoty", { Vector3(1, 10, 100) }, 852.0 },
		{ Basis(), "slerp", { quarter_z, 0.5 }, rotation(Vector3(0, 0, 1), Math_PI / 4), NEAR },
		// Row lengths interpolate linearly.
		{ Basis::from_scale(Vector3(2, 2, 2)), "slerp", { Basis::from_scale(Vector3(4, 4, 4)), 0.5 }, Basis::from_scale(Vector3(3, 3, 3)), NEAR },
		{ scale234, "is_conformal", {}, false },
		{ Basis::from_scale(Vector3(2, 2, 2)), "is_conformal", {}, true },
		{ scale234, "is_equal_approx", { Basis::from_scale(Vector3(2, 3, 4.00001f)) }, true },
		{ scale234, "is_equal_approx", { Basis() }, false },
		{ Basis(1, 0, 0, 0, 1, 0, 0, 0, NaN), "is_finite", {}, false },
		{ quarter_z, "get_rotation_quaternion", {}, Quaternion(Vector3(0, 0, 1), real_t(HALF_PI)), NEAR },
		// A reflection is removed first: the mirror about X reads as a half turn about X.
		{ Basis::from_scale(Vector3(-1, 1, 1)), "get_rotation_quaternion", {}, Quaternion(1, 0, 0, 0), NEAR },
		{ Basis(), "looking_at", { Vector3(0, 0, -1) }, Basis(), NEAR },
		{ Basis(), "looking_at", { Vector3(0, 0, -1), Vector3(0, 1, 0), true }, Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)), NEAR },
		{ Basis(), "looking_at", { Vector3(1, 0, 0) }, Basis(Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-1, 0, 0)), NEAR },
		{ Basis(), "from_scale", { Vector3(2, 3, 4) }, scale234 },
		{ Basis(), "from_euler", { Vector3() }, Basis() },

		// AABB.
		{ AABB(Vector3(2, 2, 2), Vector3(-1, 1, 1)), "abs", {}, AABB(Vector3(1, 2, 2), Vector3(1, 1, 1)) },
		{ box, "get_center", {}, Vector3(3, 4.5f, 6) },
		{ box, "get_volume", {}, 120.0 },
		{ AABB(Vector3(), Vector3(-1, 1, 1)), "get_volume", {}, -1.0 },
		{ unit, "has_volume", {}, true },
		{ AABB(Vector3(), Vector3(-1, 1, 1)), "has_volume", {}, false },
		{ AABB(Vector3(), Vector3(-1, 1, 1)), "has_surface", {}, true },
		{ AABB(Vector3(), Vector3(0, 0, 0)), "has_surface", {}, false },
		{ unit, "has_point", { Vector3(1, 1, 1) }, true },
		{ unit, "has_point", { Vector3(0, 0.5f, 0) }, true },
		{ unit, "has_point", { Vector3(1.0001f, 0, 0) }, false },
		{ AABB(Vector3(), Vector3(-1, 1, 1)), "has_point", { Vector3() }, false },
		{ box, "is_equal_approx", { AABB(Vector3(1, 2, 3.00001f), Vector3(4, 5, 6)) }, true },
		{ box, "is_finite", {}, true },
		{ AABB(Vector3(), Vector3(NaN, 1, 1)), "is_finite", {}, false },
		// Touching faces do not intersect.
		{ unit, "intersects", { AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)) }, false },
		{ AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)), "intersects", { unit }, false },
		{ unit, "intersects", { AABB(Vector3(0.999f, 0, 0), Vector3(1, 1, 1)) }, true },
		{ unit, "encloses", { unit }, true },
		{ unit, "encloses", { AABB(Vector3(0, 0, 0), Vector3(1, 2, 1)) }, false },
		{ unit, "intersects_plane", { Plane(Vector3(1, 0, 0), 0.5f) }, true },
		{ unit, "intersects_plane", { Plane(Vector3(1, 0, 0), 2) }, false },
		{ unit, "intersection", { AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)) }, AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)) },
		{ unit, "intersection", { AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)) }, AABB() },
		{ unit, "merge", { AABB(Vector3(2, -1, 0), Vector3(1, 1, 1)) }, AABB(Vector3(0, -1, 0), Vector3(3, 2, 1)) },
		{ unit, "expand", { Vector3(-1, 3, 0.5f) }, AABB(Vector3(-1, 0, 0), Vector3(2, 3, 1)) },
		{ unit, "grow", { 0.1 }, AABB(Vector3(-0.1f, -0.1f, -0.1f), Vector3(1, 1, 1) + Vector3(0.1f, 0.1f, 0.1f) * 2.0f) },
		{ box, "get_support", { Vector3() }, Vector3(1, 2, 3) },
		{ box, "get_support", { Vector3(1, -1, 0) }, Vector3(5, 2, 3) },
		{ box, "get_longest_axis", {}, Vector3(0, 0, 1) },
		{ AABB(Vector3(), Vector3(2, 5, 5)), "get_longest_axis_index", {}, 1 },
		{ AABB(Vector3(), Vector3(2, 5, 5)), "get_longest_axis_size", {}, 5.0 },
		{ AABB(Vector3(), Vector3(3, 1, 2)), "get_shortest_axis", {}, Vector3(0, 1, 0) },
		{ AABB(Vector3(), Vector3(-3, 1, 2)), "get_shortest_axis_index", {}, 0 },
		{ AABB(Vector3(), Vector3(-3, 1, 2)), "get_shortest_axis_size", {}, -3.0 },
		{ box, "get_endpoint", { 0 }, Vector3(1, 2, 3) },
		{ box, "get_endpoint", { 3 }, Vector3(1, 7, 9) },
		{ box, "get_endpoint", { 4 }, Vector3(5, 2, 3) },
		{ box, "get_endpoint", { 7 }, Vector3(5, 7, 9) },
		// The index keeps its low 32 bits.
		{ box, "get_endpoint", { (int64_t(1) << 32) + 1 }, Vector3(1, 2, 9) },
		{ unit, "intersects_segment", { Vector3(0.5f, 2, 0.5f), Vector3(0.5f, -1, 0.5f) }, Vector3(0.5f, 1, 0.5f) },
		{ unit, "intersects_segment", { Vector3(-1, -1, 0.5f), Vector3(3, 1, 0.5f) }, Vector3(1, 0, 0.5f) },
		{ unit, "intersects_segment", { Vector3(2, -1, 0.5f), Vector3(2, 3, 0.5f) }, Variant() },
		{ unit, "intersects_ray", { Vector3(-1, 0.5f, 0.25f), Vector3(1, 0, 0) }, Vector3(0, 0.5f, 0.25f) },
		{ unit, "intersects_ray", { Vector3(0.5f, 0.25f, 0.5f), Vector3(1, 0, 0) }, Vector3(0.5f, 0.25f, 0.5f) },
		{ unit, "intersects_ray", { Vector3(2, 0.5f, 0.5f), Vector3(1, 0, 0) }, Variant() },

		// Transform3D.
		{ Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(2, 0, 0)), "inverse", {}, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(-4, 0, 0)), NEAR },
		{ Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(2, 0, 0)), "affine_inverse", {}, Transform3D(Basis::from_scale(Vector3(0.5f, 0.5f, 0.5f)), Vector3(-1, 0, 0)), NEAR },
		{ Transform3D(Basis(Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 3)), Vector3(1, 2, 3)), "orthonormalized", {}, moved3 },
		{ moved3, "rotated", { Vector3(0, 0, 1), HALF_PI }, Transform3D(quarter_z, Vector3(-2, 1, 3)), NEAR },
		{ moved3, "rotated_local", { Vector3(0, 0, 1), HALF_PI }, Transform3D(quarter_z, Vector3(1, 2, 3)), NEAR },
		{ moved3, "scaled", { Vector3(2, 3, 4) }, Transform3D(scale234, Vector3(2, 6, 12)) },
		{ moved3, "scaled_local", { Vector3(2, 3, 4) }, Transform3D(scale234, Vector3(1, 2, 3)) },
		{ Transform3D(scale234, Vector3(1, 2, 3)), "translated", { Vector3(1, 1, 1) }, Transform3D(scale234, Vector3(2, 3, 4)) },
		{ Transform3D(scale234, Vector3(1, 2, 3)), "translated_local", { Vector3(1, 1, 1) }, Transform3D(scale234, Vector3(3, 5, 7)) },
		{ moved3, "looking_at", { Vector3(1, 2, 2) }, moved3, NEAR },
		{ moved3, "looking_at", { Vector3(1, 2, 2), Vector3(0, 1, 0), true }, Transform3D(Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)), Vector3(1, 2, 3)), NEAR },
		{ Transform3D(), "interpolate_with", { Transform3D(quarter_z, Vector3(2, 4, 6)), 0.5 }, Transform3D(rotation(Vector3(0, 0, 1), Math_PI / 4), Vector3(1, 2, 3)), NEAR },
		{ moved3, "is_equal_approx", { Transform3D(Basis(), Vector3(1, 2, 3.00001f)) }, true },
		{ moved3, "is_equal_approx", { Transform3D() }, false },
		{ Transform3D(Basis(), Vector3(0, NaN, 0)), "is_finite", {}, false },

		// Projection.
		{ Projection(), "create_depth_correction", { false }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1) }) },
		{ Projection(), "create_depth_correction", { true }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1) }) },
		{ Projection(), "create_light_atlas_rect", { Rect2(0.25f, 0.5f, 0.5f, 0.25f) }, matrix({ Vector4(0.5f, 0, 0, 0), Vector4(0, 0.25f, 0, 0), Vector4(0, 0, 1, 0), Vector4(0.25f, 0.5f, 0, 1) }) },
		{ Projection(), "create_perspective", { 90.0, 1.0, 1.0, 100.0 }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -101.0f / 99.0f, -1), Vector4(0, 0, -200.0f / 99.0f, 0) }), NEAR },
		{ Projection(), "create_perspective", { 90.0, 0.0, 1.0, 100.0 }, Projection() },
		{ Projection(), "create_orthogonal", { -2.0, 2.0, -1.0, 1.0, 0.0, 10.0 }, matrix({ Vector4(0.5f, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -0.2f, 0), Vector4(0, 0, -1, 1) }), NEAR },
		// The size is the height unless the flag makes it the width.
		{ Projection(), "create_orthogonal_aspect", { 2.0, 2.0, 0.0, 10.0 }, ortho },
		{ Projection(), "create_orthogonal_aspect", { 4.0, 2.0, 0.0, 10.0, true }, ortho },
		{ Projection(), "create_frustum", { -1.0, 1.0, -1.0, 1.0, 1.0, 3.0 }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -2, -1), Vector4(0, 0, -3, 0) }), NEAR },
		{ Projection(), "create_frustum_aspect", { 2.0, 1.0, Vector2(), 1.0, 3.0 }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -2, -1), Vector4(0, 0, -3, 0) }), NEAR },
		{ Projection(), "create_fit_aabb", { AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)) }, Projection(), NEAR },
		{ Projection(), "create_fit_aabb", { AABB(Vector3(0, 0, 0), Vector3(2, 4, 1)) }, matrix({ Vector4(1, 0, 0, 0), Vector4(0, 0.5f, 0, 0), Vector4(0, 0, 2, 0), Vector4(-1, -1, -1, 1) }), NEAR },
		{ ortho, "determinant", {}, double(0.5f * -0.2f), NEAR },
		{ persp, "perspective_znear_adjusted", { 2.0 }, Projection::create_perspective(90, 1, 2, 100), NEAR },
		{ persp, "get_projection_plane", { Projection::PLANE_NEAR }, Plane(Vector3(0, 0, 1), -1), NEAR },
		{ persp, "get_projection_plane", { Projection::PLANE_FAR }, Plane(Vector3(0, 0, -1), 100), NEAR },
		{ persp, "get_projection_plane", { 6 }, Plane() },
		{ persp, "get_projection_plane", { -1 }, Plane() },
		{ ortho, "flipped_y", {}, matrix({ Vector4(0.5f, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -0.2f, 0), Vector4(0, 0, -1, 1) }), NEAR },
		{ ortho, "jitter_offseted", { Vector2(0.25f, -0.5f) }, matrix({ Vector4(0.5f, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -0.2f, 0), Vector4(0.25f, -0.5f, -1, 1) }), NEAR },
		{ Projection(), "get_fovy", { 90.0, 1.0 }, 90.0, NEAR },
		{ persp, "get_fovy", { 90.0, 0.0 }, 0.0 },
		{ persp, "get_z_far", {}, 100.0, NEAR },
		{ persp, "get_z_near", {}, 1.0, NEAR },
		{ ortho, "get_z_far", {}, 10.0, NEAR },
		{ Projection::create_perspective(90, 2, 1, 100), "get_aspect", {}, 2.0, NEAR },
		{ persp, "get_fov", {}, 90.0, NEAR },
		{ ortho, "is_orthogonal", {}, true },
		{ persp, "is_orthogonal", {}, false },
		{ persp, "get_viewport_half_extents", {}, Vector2(1, 1), NEAR },
		{ persp, "get_far_plane_half_extents", {}, Vector2(100, 100), NEAR },
		{ ortho, "inverse", {}, matrix({ Vector4(2, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -5, 0), Vector4(0, 0, -5, 1) }), NEAR },
		{ ortho, "get_pixels_per_meter", { 1024 }, 768 },
		{ ortho, "get_pixels_per_meter", { (int64_t(1) << 32) + 1024 }, 768 },
		{ ortho, "get_lod_multiplier", {}, 2.0 },
	};
	for (const Case &c : cases) {
		const std::string what = type_name(c.base.get_type()) + "." + c.method + " #" + std::to_string(&c - cases);
		const Variant result = call_method(c.base, c.method, c.args);
		if (c.near) {
			EXPECT_TRUE(near_value(result, c.expected)) << what << ": " << text_of(result.stringify()) << ", expected " << text_of(c.expected.stringify());
		} else {
			EXPECT_TRUE(builtin_call_same_bits(result, c.expected)) << what << ": " << text_of(result.stringify()) << ", expected " << text_of(c.expected.stringify());
		}
	}
}

// Euler angles read back in each order from the product of the elementary rotations in that order,
// and built again from them.
TEST(VariantCallTransform, EulerAnglesInEveryOrder) {
	const Vector3 angles(0.1f, -0.4f, 0.7f);
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		const Basis product = euler_product(angles, EulerOrder(order));
		const Variant read = call_method(product, "get_euler", { order });
		EXPECT_TRUE(near_value(read, angles)) << "order " << order << ": " << text_of(read.stringify());
		const Variant built = call_method(Basis(), "from_euler", { angles, order });
		EXPECT_TRUE(near_value(built, product)) << "order " << order << ": " << text_of(built.stringify());
	}
	// Left out, the order is YXZ.
	const Basis yxz = euler_product(angles, EULER_ORDER_YXZ);
	EXPECT_TRUE(builtin_call_same_bits(call_method(yxz, "get_euler", {}), call_method(yxz, "get_euler", { EULER_ORDER_YXZ })));
	EXPECT_TRUE(builtin_call_same_bits(call_method(Basis(), "from_euler", { angles }), call_method(Basis(), "from_euler", { angles, EULER_ORDER_YXZ })));
	// Gimbal lock in YXZ: the free rotation goes to the first angle.
	const Basis locked = euler_product(Vector3(real_t(HALF_PI), 0.3f, 0), EULER_ORDER_YXZ);
	EXPECT_TRUE(near_value(call_method(locked, "get_euler", {}), Vector3(real_t(HALF_PI), 0.3f, 0)));

	// The order keeps its low 32 bits.
	EXPECT_TRUE(builtin_call_same_bits(call_method(yxz, "get_euler", { (int64_t(1) << 32) + EULER_ORDER_ZXY }), call_method(yxz, "get_euler", { EULER_ORDER_ZXY })));

	ReportCapture capture;
	EXPECT_TRUE(builtin_call_same_bits(call_method(yxz, "get_euler", { 7 }), Vector3()));
	ASSERT_EQ(capture.count(), 3u); // Once per form.
	EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
	capture.clear();
	for (int order : { 6, -1 }) {
		EXPECT_TRUE(builtin_call_same_bits(call_method(Basis(), "from_euler", { angles, order }), Basis())) << order;
	}
	ASSERT_EQ(capture.count(), 6u);
	EXPECT_EQ(capture.reports[0].message, "Invalid Euler order parameter.");
}

// Float arguments reach the math types narrowed to 32 bits, and float results come back widened.
TEST(VariantCallTransform, FloatsAreNarrowedAtTheBoundary) {
	const double weight = 0.1;
	const Transform2D to = transform2d(Vector2(0, 1), Vector2(-1, 0), Vector2(2, 4));
	EXPECT_TRUE(builtin_call_same_bits(call_method(Transform2D(), "interpolate_with", { to, weight }), Transform2D().interpolate_with(to, float(weight))));
	const Basis quarter(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));
	EXPECT_TRUE(builtin_call_same_bits(call_method(Basis(), "slerp", { quarter, weight }), Basis().slerp(quarter, float(weight))));
	const AABB unit(Vector3(), Vector3(1, 1, 1));
	EXPECT_TRUE(builtin_call_same_bits(call_method(unit, "grow", { weight }), unit.grow(float(weight))));
	EXPECT_TRUE(builtin_call_same_bits(call_method(Projection(), "create_perspective", { 70.0, 1.7, 0.05, 4000.0 }), Projection::create_perspective(70.0f, 1.7f, 0.05f, 4000.0f)));

	// The vertical angle of a horizontal 90 degrees at aspect 1 is 90 to the last place of a float,
	// and a wider aspect widens it.
	const double fovy = call_method(Projection(), "get_fovy", { 90.0, 1.0 });
	EXPECT_EQ(fovy, double(float(fovy)));
	EXPECT_LE(std::fabs(fovy - 90.0), 90.0 * std::numeric_limits<float>::epsilon());
	EXPECT_GT(double(call_method(Projection(), "get_fovy", { 90.0, 2.0 })), 90.0);
	EXPECT_LT(double(call_method(Projection(), "get_fovy", { 90.0, -1.0 })), 0.0);
}

// Leaving out defaulted arguments is the same as passing the defaults; leaving out others is refused
// in every way of calling, with the parameter count.
TEST(VariantCallTransform, DefaultsAndTooFewArguments) {
	struct Same {
		Variant base;
		const char *method;
		std::vector<Variant> short_args;
		std::vector<Variant> full_args;
	};
	const Same same[] = {
		{ transform2d(Vector2(1, 0), Vector2(0, 1), Vector2(1, 0)), "looking_at", {}, { Vector2() } },
		{ Basis(), "looking_at", { Vector3(1, 0, -1) }, { Vector3(1, 0, -1), Vector3(0, 1, 0), false } },
		{ Transform3D(), "looking_at", { Vector3(1, 0, -1) }, { Vector3(1, 0, -1), Vector3(0, 1, 0), false } },
		{ Projection(), "create_perspective", { 60.0, 1.5, 0.1, 50.0 }, { 60.0, 1.5, 0.1, 50.0, false } },
		{ Projection(), "create_orthogonal_aspect", { 3.0, 1.5, 0.1, 50.0 }, { 3.0, 1.5, 0.1, 50.0, false } },
		{ Projection(), "create_frustum_aspect", { 3.0, 1.5, Vector2(0.1f, 0), 0.1, 50.0 }, { 3.0, 1.5, Vector2(0.1f, 0), 0.1, 50.0, false } },
	};
	for (const Same &s : same) {
		EXPECT_TRUE(builtin_call_same_bits(call_method(s.base, s.method, s.short_args), call_method(s.base, s.method, s.full_args))) << s.method;
	}

	int refused = 0;
	for (const MethodTable &table : method_tables()) {
		for (const MethodRow &row : table.rows) {
			const int required = int(row.arguments.size() - row.defaults.size());
			if (required == 0) {
				continue;
			}
			std::vector<Variant> given;
			for (int i = 0; i < required - 1; i++) {
				given.push_back(value_of_type(row.arguments[i]));
			}
			const std::string what = type_name(table.type) + "." + row.name;
			Variant base = value_of_type(table.type);
			for (int way = 0; way < 2; way++) {
				Callable::CallError ce;
				Variant result;
				if (way == 0) {
					result = callp(base, row.name, given, ce);
				} else if (row.is_static) {
					result = call_static(table.type, row.name, given, ce);
				} else {
					std::vector<const Variant *> args;
					for (const Variant &arg : given) {
						args.push_back(&arg);
					}
					result = "untouched";
					base.call_const(row.name, args.data(), int(args.size()), result, ce);
				}
				EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << what << " way " << way;
				EXPECT_EQ(ce.expected, int(row.arguments.size())) << what;
				EXPECT_EQ(text_of(result), "untouched") << what;
				refused++;
			}
		}
	}
	EXPECT_EQ(refused, 2 * 57);

	// Seven of the eight arguments of the stereo projection are too few.
	Callable::CallError ce;
	call_static(PR, "create_perspective_hmd", { 90.0, 1.0, 0.1, 100.0, false, 1, 0.065 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 8);
}

// The static methods take no base: the type alone calls them, any base is ignored, and the type alone
// does not call an instance method.
TEST(VariantCallTransform, StaticMethodsNeedNoBase) {
	struct Static {
		Variant::Type type;
		Variant odd_base;
		const char *method;
		std::vector<Variant> args;
	};
	const Static statics[] = {
		{ BS, Basis::from_scale(Vector3(2, 3, 4)), "from_scale", { Vector3(5, 6, 7) } },
		{ BS, Basis::from_scale(Vector3(2, 3, 4)), "from_euler", { Vector3(0.1f, 0.2f, 0.3f) } },
		{ BS, Basis::from_scale(Vector3(2, 3, 4)), "looking_at", { Vector3(1, 2, 3) } },
		{ PR, Projection::create_orthogonal(-2, 2, -1, 1, 0, 10), "get_fovy", { 75.0, 1.25 } },
		{ PR, Projection::create_orthogonal(-2, 2, -1, 1, 0, 10), "create_for_hmd", { 2, 1.5, 0.065, 0.12, 0.04, 1.0, 0.1, 100.0 } },
		{ PR, Projection::create_orthogonal(-2, 2, -1, 1, 0, 10), "create_perspective_hmd", { 90.0, 1.5, 0.1, 100.0, false, 1, 0.065, 2.0 } },
	};
	for (const Static &s : statics) {
		Callable::CallError ce;
		const Variant by_type = call_static(s.type, s.method, s.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << s.method;
		EXPECT_EQ(by_type.get_type(), _VariantCall::get_method(s.type, s.method)->return_type) << s.method;
		EXPECT_TRUE(builtin_call_same_bits(call_method(s.odd_base, s.method, s.args), by_type)) << s.method;
		EXPECT_TRUE(builtin_call_same_bits(call_method(value_of_type(s.type), s.method, s.args), by_type)) << s.method;
	}

	for (const auto &[type, method] : { std::pair(PR, "get_fov"), std::pair(T3, "looking_at"), std::pair(BS, "get_euler") }) {
		Callable::CallError ce;
		const Variant result = call_static(type, method, {}, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) << method;
		EXPECT_EQ(text_of(result), "untouched") << method;
	}
}

// Arguments of other types are converted, not refused.
TEST(VariantCallTransform, ConvertingFormConvertsArguments) {
	Callable::CallError ce;
	const Variant grown = callp(AABB(Vector3(), Vector3(1, 1, 1)), "grow", { 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(builtin_call_same_bits(grown, AABB(Vector3(-1, -1, -1), Vector3(3, 3, 3))));
	const Variant corner = callp(AABB(Vector3(), Vector3(1, 2, 3)), "get_endpoint", { 7.9 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(builtin_call_same_bits(corner, Vector3(1, 2, 3)));
	const Variant correction = callp(Projection(), "create_depth_correction", { 1 }, ce);
	EXPECT_TRUE(builtin_call_same_bits(correction, Projection::create_depth_correction(true)));
}

// The reports of the operations themselves reach the caller in every form; the call succeeds.
TEST(VariantCallTransform, OperationReports) {
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	ReportCapture capture;
	for (int64_t index : { int64_t(8), int64_t(-1) }) {
		EXPECT_TRUE(builtin_call_same_bits(call_method(box, "get_endpoint", { index }), Vector3())) << index;
	}
	ASSERT_EQ(capture.count(), 6u);
	EXPECT_EQ(capture.reports[0].function, "get_endpoint");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");

	capture.clear();
	EXPECT_TRUE(builtin_call_same_bits(call_method(Projection(), "create_frustum", { 1.0, 1.0, -1.0, 1.0, 1.0, 3.0 }), Projection()));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_right <= p_left\" is true.");

	capture.clear();
	const Variant colinear = call_method(Basis(), "looking_at", { Vector3(0, 1, 0) });
	EXPECT_EQ(colinear.get_type(), BS);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");

	capture.clear();
	const Projection singular = matrix({ Vector4(0, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1) });
	EXPECT_TRUE(builtin_call_same_bits(call_method(singular, "inverse", {}), singular));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"0.0 == r0[0]\" is true.");
}

} // namespace variant_call_transform_test
