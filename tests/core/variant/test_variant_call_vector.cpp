#include "core/variant/variant_call.h"

#include "core/math/basis.h"
#include "core/object/object.h"
#include "tests/core/variant/variant_call_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

// Everything here lives in a namespace of its own: unity builds compile several test files as one.
namespace variant_call_vector_test {

namespace {

constexpr Variant::Type NIL = Variant::NIL;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type V2I = Variant::VECTOR2I;
constexpr Variant::Type R2 = Variant::RECT2;
constexpr Variant::Type R2I = Variant::RECT2I;
constexpr Variant::Type V3 = Variant::VECTOR3;
constexpr Variant::Type V3I = Variant::VECTOR3I;
constexpr Variant::Type V4 = Variant::VECTOR4;
constexpr Variant::Type V4I = Variant::VECTOR4I;
constexpr Variant::Type BASIS = Variant::BASIS;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

struct VectorMethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	Variant::Type result;
	std::vector<Variant> defaults = {};
	bool is_static = false;
};

struct VectorTable {
	Variant::Type type;
	std::vector<VectorMethodRow> rows;
};

// Every method of the eight types in the order their method lists show, with the signature scripts see.
const std::vector<VectorTable> &vector_tables() {
	static const std::vector<VectorTable> tables = {
		{ V2,
				{
						{ "angle", {}, F },
						{ "angle_to", { V2 }, F },
						{ "angle_to_point", { V2 }, F },
						{ "direction_to", { V2 }, V2 },
						{ "distance_to", { V2 }, F },
						{ "distance_squared_to", { V2 }, F },
						{ "length", {}, F },
						{ "length_squared", {}, F },
						{ "limit_length", { F }, V2, { 1.0 } },
						{ "normalized", {}, V2 },
						{ "is_normalized", {}, B },
						{ "is_equal_approx", { V2 }, B },
						{ "is_zero_approx", {}, B },
						{ "is_finite", {}, B },
						{ "posmod", { F }, V2 },
						{ "posmodv", { V2 }, V2 },
						{ "project", { V2 }, V2 },
						{ "lerp", { V2, F }, V2 },
						{ "slerp", { V2, F }, V2 },
						{ "cubic_interpolate", { V2, V2, V2, F }, V2 },
						{ "cubic_interpolate_in_time", { V2, V2, V2, F, F, F, F }, V2 },
						{ "bezier_interpolate", { V2, V2, V2, F }, V2 },
						{ "bezier_derivative", { V2, V2, V2, F }, V2 },
						{ "max_axis_index", {}, I },
						{ "min_axis_index", {}, I },
						{ "move_toward", { V2, F }, V2 },
						{ "rotated", { F }, V2 },
						{ "orthogonal", {}, V2 },
						{ "floor", {}, V2 },
						{ "ceil", {}, V2 },
						{ "round", {}, V2 },
						{ "aspect", {}, F },
						{ "dot", { V2 }, F },
						{ "slide", { V2 }, V2 },
						{ "bounce", { V2 }, V2 },
						{ "reflect", { V2 }, V2 },
						{ "cross", { V2 }, F },
						{ "abs", {}, V2 },
						{ "sign", {}, V2 },
						{ "clamp", { V2, V2 }, V2 },
						{ "clampf", { F, F }, V2 },
						{ "snapped", { V2 }, V2 },
						{ "snappedf", { F }, V2 },
						{ "min", { V2 }, V2 },
						{ "minf", { F }, V2 },
						{ "max", { V2 }, V2 },
						{ "maxf", { F }, V2 },
						{ "from_angle", { F }, V2, {}, true },
				} },
		{ V2I,
				{
						{ "aspect", {}, F },
						{ "max_axis_index", {}, I },
						{ "min_axis_index", {}, I },
						{ "distance_to", { V2I }, F },
						{ "distance_squared_to", { V2I }, I },
						{ "length", {}, F },
						{ "length_squared", {}, I },
						{ "sign", {}, V2I },
						{ "abs", {}, V2I },
						{ "clamp", { V2I, V2I }, V2I },
						{ "clampi", { I, I }, V2I },
						{ "snapped", { V2I }, V2I },
						{ "snappedi", { I }, V2I },
						{ "min", { V2I }, V2I },
						{ "mini", { I }, V2I },
						{ "max", { V2I }, V2I },
						{ "maxi", { I }, V2I },
				} },
		{ R2,
				{
						{ "get_center", {}, V2 },
						{ "get_area", {}, F },
						{ "has_area", {}, B },
						{ "has_point", { V2 }, B },
						{ "is_equal_approx", { R2 }, B },
						{ "is_finite", {}, B },
						{ "intersects", { R2, B }, B, { false } },
						{ "encloses", { R2 }, B },
						{ "intersection", { R2 }, R2 },
						{ "merge", { R2 }, R2 },
						{ "expand", { V2 }, R2 },
						{ "get_support", { V2 }, V2 },
						{ "grow", { F }, R2 },
						{ "grow_side", { I, F }, R2 },
						{ "grow_individual", { F, F, F, F }, R2 },
						{ "abs", {}, R2 },
				} },
		{ R2I,
				{
						{ "get_center", {}, V2I },
						{ "get_area", {}, I },
						{ "has_area", {}, B },
						{ "has_point", { V2I }, B },
						{ "intersects", { R2I }, B },
						{ "encloses", { R2I }, B },
						{ "intersection", { R2I }, R2I },
						{ "merge", { R2I }, R2I },
						{ "expand", { V2I }, R2I },
						{ "grow", { I }, R2I },
						{ "grow_side", { I, I }, R2I },
						{ "grow_individual", { I, I, I, I }, R2I },
						{ "abs", {}, R2I },
				} },
		{ V3,
				{
						{ "min_axis_index", {}, I },
						{ "max_axis_index", {}, I },
						{ "angle_to", { V3 }, F },
						{ "signed_angle_to", { V3, V3 }, F },
						{ "direction_to", { V3 }, V3 },
						{ "distance_to", { V3 }, F },
						{ "distance_squared_to", { V3 }, F },
						{ "length", {}, F },
						{ "length_squared", {}, F },
						{ "limit_length", { F }, V3, { 1.0 } },
						{ "normalized", {}, V3 },
						{ "is_normalized", {}, B },
						{ "is_equal_approx", { V3 }, B },
						{ "is_zero_approx", {}, B },
						{ "is_finite", {}, B },
						{ "inverse", {}, V3 },
						{ "clamp", { V3, V3 }, V3 },
						{ "clampf", { F, F }, V3 },
						{ "snapped", { V3 }, V3 },
						{ "snappedf", { F }, V3 },
						{ "rotated", { V3, F }, V3 },
						{ "lerp", { V3, F }, V3 },
						{ "slerp", { V3, F }, V3 },
						{ "cubic_interpolate", { V3, V3, V3, F }, V3 },
						{ "cubic_interpolate_in_time", { V3, V3, V3, F, F, F, F }, V3 },
						{ "bezier_interpolate", { V3, V3, V3, F }, V3 },
						{ "bezier_derivative", { V3, V3, V3, F }, V3 },
						{ "move_toward", { V3, F }, V3 },
						{ "dot", { V3 }, F },
						{ "cross", { V3 }, V3 },
						{ "outer", { V3 }, BASIS },
						{ "abs", {}, V3 },
						{ "floor", {}, V3 },
						{ "ceil", {}, V3 },
						{ "round", {}, V3 },
						{ "posmod", { F }, V3 },
						{ "posmodv", { V3 }, V3 },
						{ "project", { V3 }, V3 },
						{ "slide", { V3 }, V3 },
						{ "bounce", { V3 }, V3 },
						{ "reflect", { V3 }, V3 },
						{ "sign", {}, V3 },
						{ "octahedron_encode", {}, V2 },
						{ "min", { V3 }, V3 },
						{ "minf", { F }, V3 },
						{ "max", { V3 }, V3 },
						{ "maxf", { F }, V3 },
						{ "octahedron_decode", { V2 }, V3, {}, true },
				} },
		{ V3I,
				{
						{ "min_axis_index", {}, I },
						{ "max_axis_index", {}, I },
						{ "distance_to", { V3I }, F },
						{ "distance_squared_to", { V3I }, I },
						{ "length", {}, F },
						{ "length_squared", {}, I },
						{ "sign", {}, V3I },
						{ "abs", {}, V3I },
						{ "clamp", { V3I, V3I }, V3I },
						{ "clampi", { I, I }, V3I },
						{ "snapped", { V3I }, V3I },
						{ "snappedi", { I }, V3I },
						{ "min", { V3I }, V3I },
						{ "mini", { I }, V3I },
						{ "max", { V3I }, V3I },
						{ "maxi", { I }, V3I },
				} },
		{ V4,
				{
						{ "min_axis_index", {}, I },
						{ "max_axis_index", {}, I },
						{ "length", {}, F },
						{ "length_squared", {}, F },
						{ "abs", {}, V4 },
						{ "sign", {}, V4 },
						{ "floor", {}, V4 },
						{ "ceil", {}, V4 },
						{ "round", {}, V4 },
						{ "lerp", { V4, F }, V4 },
						{ "cubic_interpolate", { V4, V4, V4, F }, V4 },
						{ "cubic_interpolate_in_time", { V4, V4, V4, F, F, F, F }, V4 },
						{ "posmod", { F }, V4 },
						{ "posmodv", { V4 }, V4 },
						{ "snapped", { V4 }, V4 },
						{ "snappedf", { F }, V4 },
						{ "clamp", { V4, V4 }, V4 },
						{ "clampf", { F, F }, V4 },
						{ "normalized", {}, V4 },
						{ "is_normalized", {}, B },
						{ "direction_to", { V4 }, V4 },
						{ "distance_to", { V4 }, F },
						{ "distance_squared_to", { V4 }, F },
						{ "dot", { V4 }, F },
						{ "inverse", {}, V4 },
						{ "is_equal_approx", { V4 }, B },
						{ "is_zero_approx", {}, B },
						{ "is_finite", {}, B },
						{ "min", { V4 }, V4 },
						{ "minf", { F }, V4 },
						{ "max", { V4 }, V4 },
						{ "maxf", { F }, V4 },
				} },
		{ V4I,
				{
						{ "min_axis_index", {}, I },
						{ "max_axis_index", {}, I },
						{ "length", {}, F },
						{ "length_squared", {}, I },
						{ "sign", {}, V4I },
						{ "abs", {}, V4I },
						{ "clamp", { V4I, V4I }, V4I },
						{ "clampi", { I, I }, V4I },
						{ "snapped", { V4I }, V4I },
						{ "snappedi", { I }, V4I },
						{ "min", { V4I }, V4I },
						{ "mini", { I }, V4I },
						{ "max", { V4I }, V4I },
						{ "maxi", { I }, V4I },
						{ "distance_to", { V4I }, F },
						{ "distance_squared_to", { V4I }, I },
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

// The floats of a value whose components are all floats, or an empty list.
std::vector<float> float_components(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2:
		case Variant::RECT2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::BASIS: {
			std::vector<float> components(builtin_call_plain_size(p_value.get_type()) / sizeof(float));
			std::memcpy(components.data(), variant_native_pointer(p_value, p_value.get_type()), components.size() * sizeof(float));
			return components;
		}
		default:
			return {};
	}
}

bool near_number(double p_actual, double p_expected) {
	if (std::isnan(p_actual) || std::isnan(p_expected)) {
		return std::isnan(p_actual) && std::isnan(p_expected);
	}
	return p_actual == p_expected || std::fabs(p_actual - p_expected) <= 2e-6 * std::fmax(1.0, std::fabs(p_expected));
}

// Equal up to float rounding, any NaN matching any NaN: for results the design gives only roughly.
bool near_value(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() != p_expected.get_type()) {
		return false;
	}
	if (p_actual.get_type() == Variant::FLOAT) {
		return near_number(double(p_actual), double(p_expected));
	}
	const std::vector<float> actual = float_components(p_actual);
	const std::vector<float> expected = float_components(p_expected);
	if (actual.empty()) {
		return builtin_call_same_bits(p_actual, p_expected);
	}
	for (size_t i = 0; i < actual.size(); i++) {
		if (!near_number(actual[i], expected[i])) {
			return false;
		}
	}
	return true;
}

// Calls a method in its three forms, requires the forms to agree bit for bit and to leave the base
// as it was, and gives the converting form's result.
Variant call_vector_method(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const BuiltinCallForms forms = builtin_call_in_three_forms(p_base, p_method, p_args);
	const std::string what = type_name(p_base.get_type()) + "." + p_method;
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK) << what;
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.validated)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.validated.stringify());
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.pointer)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.pointer.stringify());
	EXPECT_TRUE(forms.bases_kept) << what << " changed its base";
	return forms.converted;
}

Variant call_static(Variant::Type p_type, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Variant result = "untouched";
	Variant::call_static(p_type, p_method, args.data(), int(args.size()), result, r_error);
	return result;
}

Variant callp(Variant p_base, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	return builtin_call_converting(p_base, p_method, p_args, r_error);
}

} // namespace

// Each type's whole method list in order, and every record's signature as scripts and native
// extensions see it.
TEST(VariantCallVector, TablesAndOrder) {
	const char *const expected_lists[] = {
		"angle angle_to angle_to_point direction_to distance_to distance_squared_to length length_squared limit_length normalized is_normalized is_equal_approx is_zero_approx is_finite posmod posmodv project lerp slerp cubic_interpolate cubic_interpolate_in_time bezier_interpolate bezier_derivative max_axis_index min_axis_index move_toward rotated orthogonal floor ceil round aspect dot slide bounce reflect cross abs sign clamp clampf snapped snappedf min minf max maxf from_angle",
		"aspect max_axis_index min_axis_index distance_to distance_squared_to length length_squared sign abs clamp clampi snapped snappedi min mini max maxi",
		"get_center get_area has_area has_point is_equal_approx is_finite intersects encloses intersection merge expand get_support grow grow_side grow_individual abs",
		"get_center get_area has_area has_point intersects encloses intersection merge expand grow grow_side grow_individual abs",
		"min_axis_index max_axis_index angle_to signed_angle_to direction_to distance_to distance_squared_to length length_squared limit_length normalized is_normalized is_equal_approx is_zero_approx is_finite inverse clamp clampf snapped snappedf rotated lerp slerp cubic_interpolate cubic_interpolate_in_time bezier_interpolate bezier_derivative move_toward dot cross outer abs floor ceil round posmod posmodv project slide bounce reflect sign octahedron_encode min minf max maxf octahedron_decode",
		"min_axis_index max_axis_index distance_to distance_squared_to length length_squared sign abs clamp clampi snapped snappedi min mini max maxi",
		"min_axis_index max_axis_index length length_squared abs sign floor ceil round lerp cubic_interpolate cubic_interpolate_in_time posmod posmodv snapped snappedf clamp clampf normalized is_normalized direction_to distance_to distance_squared_to dot inverse is_equal_approx is_zero_approx is_finite min minf max maxf",
		"min_axis_index max_axis_index length length_squared sign abs clamp clampi snapped snappedi min mini max maxi distance_to distance_squared_to",
	};
	const size_t expected_counts[] = { 48, 17, 16, 13, 48, 16, 32, 16 };
	ASSERT_EQ(vector_tables().size(), 8u);
	for (size_t t = 0; t < vector_tables().size(); t++) {
		const VectorTable &table = vector_tables()[t];
		const std::string name = type_name(table.type);
		Variant value;
		Callable::CallError ce;
		Variant::construct(table.type, value, nullptr, 0, ce);
		List<MethodInfo> listed;
		value.get_method_list(&listed);
		std::string names;
		for (const MethodInfo &method : listed) {
			names += (names.empty() ? "" : " ") + text_of(method.name);
		}
		EXPECT_EQ(names, expected_lists[t]) << name;
		EXPECT_EQ(_VariantCall::builtin_method_info[table.type].size(), expected_counts[t]) << name;
		ASSERT_EQ(table.rows.size(), expected_counts[t]) << name;

		for (const VectorMethodRow &row : table.rows) {
			const BuiltinMethodInfo *info = _VariantCall::get_method(table.type, row.name);
			ASSERT_NE(info, nullptr) << name << "." << row.name;
			EXPECT_EQ(info->is_static, row.is_static) << name << "." << row.name;
			EXPECT_EQ(info->is_const, !row.is_static) << name << "." << row.name;
			EXPECT_TRUE(info->has_return_type) << name << "." << row.name;
			EXPECT_FALSE(info->is_vararg) << name << "." << row.name;
			EXPECT_TRUE(info->argument_names.is_empty()) << name << "." << row.name;
			EXPECT_EQ(info->return_type, row.result) << name << "." << row.name;
			ASSERT_EQ(info->argument_count, int(row.arguments.size())) << name << "." << row.name;
			for (int i = -1; i <= info->argument_count; i++) {
				const Variant::Type declared = i >= 0 && i < info->argument_count ? row.arguments[i] : NIL;
				EXPECT_EQ(info->get_argument_type(i), declared) << name << "." << row.name << " argument " << i;
			}
			ASSERT_EQ(info->default_arguments.size(), int64_t(row.defaults.size())) << name << "." << row.name;
			for (size_t i = 0; i < row.defaults.size(); i++) {
				EXPECT_TRUE(builtin_call_same_bits(info->default_arguments[i], row.defaults[i])) << name << "." << row.name;
			}
		}
	}

	// Names that neighbouring types have are not methods of these.
	const struct {
		Variant value;
		const char *method;
	} absent[] = {
		{ Vector4(), "cross" },
		{ Vector4(), "slerp" },
		{ Vector4(), "limit_length" },
		{ Rect2i(), "is_equal_approx" },
		{ Rect2i(), "get_support" },
		{ Vector2i(), "normalized" },
		{ Vector3i(), "aspect" },
	};
	for (const auto &a : absent) {
		EXPECT_FALSE(a.value.has_method(a.method)) << a.method;
		Callable::CallError ce;
		const Variant result = callp(a.value, a.method, {}, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) << a.method;
		EXPECT_EQ(text_of(result), "untouched") << a.method;
	}

	// The method description a script sees: positional argument names and the const or static flag.
	const MethodInfo from_angle = Variant::get_builtin_method_info(V2, "from_angle");
	EXPECT_EQ(from_angle.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	const MethodInfo grow_side = Variant::get_builtin_method_info(R2, "grow_side");
	EXPECT_EQ(grow_side.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_EQ(grow_side.arguments.size(), 2);
	EXPECT_EQ(text_of(grow_side.arguments.back()->get().name), "arg2");
	EXPECT_EQ(grow_side.arguments.back()->get().type, F);
}

// Every method of the eight types through its three forms, with the results the design gives, its
// edge cases among them. NEAR marks results known only up to float rounding (angles, roots).
TEST(VariantCallVector, EveryMethodInThreeForms) {
	constexpr bool NEAR = true;
	const double HALF_PI = Math_PI / 2;
	const double FLOAT_PI = double(float(Math_PI));
	const int32_t MIN32 = INT32_MIN;
	const int32_t MAX32 = INT32_MAX;
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		bool near = false;
	};
	const Case cases[] = {
		// Vector2.
		{ Vector2(0, 2), "angle", {}, HALF_PI, NEAR },
		{ Vector2(1, 0), "angle_to", { Vector2(0, -1) }, -HALF_PI, NEAR },
		{ Vector2(1, 1), "angle_to_point", { Vector2(1, 3) }, HALF_PI, NEAR },
		{ Vector2(1, 1), "direction_to", { Vector2(4, 5) }, Vector2(0.6f, 0.8f) },
		{ Vector2(5, 5), "direction_to", { Vector2(5, 5) }, Vector2() },
		{ Vector2(1, 1), "distance_to", { Vector2(4, 5) }, 5.0 },
		{ Vector2(1, 1), "distance_squared_to", { Vector2(4, 5) }, 25.0 },
		{ Vector2(3, 4), "length", {}, 5.0 },
		{ Vector2(3, 4), "length_squared", {}, 25.0 },
		{ Vector2(3, 4), "limit_length", {}, Vector2(0.6f, 0.8f) },
		{ Vector2(0.3f, 0.4f), "limit_length", {}, Vector2(0.3f, 0.4f) },
		{ Vector2(6, 8), "limit_length", { 5.0 }, Vector2(3, 4), NEAR },
		{ Vector2(3, 4), "normalized", {}, Vector2(0.6f, 0.8f) },
		{ Vector2(), "normalized", {}, Vector2() },
		{ Vector2(0.9995f, 0), "is_normalized", {}, true },
		{ Vector2(1, 1), "is_normalized", {}, false },
		{ Vector2(1, 2), "is_equal_approx", { Vector2(1.000001f, 2) }, true },
		{ Vector2(1, 2), "is_equal_approx", { Vector2(1.1f, 2) }, false },
		{ Vector2(0.000009f, 0), "is_zero_approx", {}, true },
		{ Vector2(1, INF), "is_finite", {}, false },
		{ Vector2(-1, 4), "posmod", { 3.0 }, Vector2(2, 1) },
		{ Vector2(1, -4), "posmod", { -3.0 }, Vector2(-2, -1) },
		{ Vector2(1, 2), "posmod", { 0.0 }, Vector2(NaN, NaN), NEAR },
		{ Vector2(-1, 4), "posmodv", { Vector2(3, -3) }, Vector2(2, -2) },
		{ Vector2(2, 3), "project", { Vector2(0, 2) }, Vector2(0, 3) },
		{ Vector2(2, 3), "project", { Vector2() }, Vector2(NaN, NaN), NEAR },
		{ Vector2(), "lerp", { Vector2(1, 0), 2.0 }, Vector2(2, 0) },
		{ Vector2(), "slerp", { Vector2(2, 0), 0.5 }, Vector2(1, 0) },
		{ Vector2(1, 0), "slerp", { Vector2(0, 2), 0.5 }, Vector2(1.0606602f, 1.0606602f), NEAR },
		{ Vector2(1, 2), "cubic_interpolate", { Vector2(5, 7), Vector2(), Vector2(9, 9), 0.0 }, Vector2(1, 2) },
		{ Vector2(1, 2), "cubic_interpolate", { Vector2(5, 7), Vector2(), Vector2(9, 9), 1.0 }, Vector2(5, 7), NEAR },
		// Zero time spans take the fixed weights 0, 0.5, 1, 0, 1 and 0.5: before and after, halved.
		{ Vector2(1, 1), "cubic_interpolate_in_time", { Vector2(3, 3), Vector2(), Vector2(4, 8), 0.5, 0.0, 0.0, 0.0 }, Vector2(2, 4) },
		{ Vector2(1, 2), "bezier_interpolate", { Vector2(3, 3), Vector2(4, 4), Vector2(8, 9), 0.0 }, Vector2(1, 2) },
		{ Vector2(1, 2), "bezier_interpolate", { Vector2(3, 3), Vector2(4, 4), Vector2(8, 9), 1.0 }, Vector2(8, 9) },
		{ Vector2(1, 2), "bezier_derivative", { Vector2(3, 3), Vector2(4, 4), Vector2(8, 9), 0.0 }, Vector2(6, 3) },
		{ Vector2(1, 1), "max_axis_index", {}, 0 },
		{ Vector2(1, 2), "max_axis_index", {}, 1 },
		{ Vector2(NaN, 1), "max_axis_index", {}, 0 },
		{ Vector2(1, 1), "min_axis_index", {}, 1 },
		{ Vector2(1, 2), "min_axis_index", {}, 0 },
		{ Vector2(NaN, 1), "min_axis_index", {}, 1 },
		{ Vector2(), "move_toward", { Vector2(1, 0), 5.0 }, Vector2(1, 0) },
		{ Vector2(), "move_toward", { Vector2(10, 0), 2.0 }, Vector2(2, 0) },
		{ Vector2(1, 0), "rotated", { HALF_PI }, Vector2(0, 1), NEAR },
		{ Vector2(2, 3), "orthogonal", {}, Vector2(3, -2) },
		{ Vector2(0, 3), "orthogonal", {}, Vector2(3, -0.0f) },
		{ Vector2(1.5f, -1.5f), "floor", {}, Vector2(1, -2) },
		{ Vector2(1.5f, -1.5f), "ceil", {}, Vector2(2, -1) },
		{ Vector2(0.5f, -2.5f), "round", {}, Vector2(1, -3) },
		{ Vector2(3, 2), "aspect", {}, 1.5 },
		{ Vector2(1, 0), "aspect", {}, double(INF) },
		{ Vector2(0, 0), "aspect", {}, double(NaN), NEAR },
		{ Vector2(1, 2), "dot", { Vector2(3, 4) }, 11.0 },
		{ Vector2(1, -1), "slide", { Vector2(0, 1) }, Vector2(1, 0) },
		{ Vector2(1, -1), "bounce", { Vector2(0, 1) }, Vector2(1, 1) },
		{ Vector2(1, -1), "reflect", { Vector2(0, 1) }, Vector2(-1, -1) },
		{ Vector2(1, 2), "cross", { Vector2(3, 4) }, -2.0 },
		{ Vector2(-0.0f, -3), "abs", {}, Vector2(0, 3) },
		{ Vector2(-2, NaN), "sign", {}, Vector2(-1, 0) },
		{ Vector2(-5, 5), "clamp", { Vector2(-1, -1), Vector2(1, 1) }, Vector2(-1, 1) },
		{ Vector2(-5, 0.5f), "clampf", { -1.0, 1.0 }, Vector2(-1, 0.5f) },
		{ Vector2(7, -7), "snapped", { Vector2(5, 0) }, Vector2(5, -7) },
		{ Vector2(7, -7), "snappedf", { 5.0 }, Vector2(5, -5) },
		// NaN on either side, and equal values (+0 against -0), give the argument's value.
		{ Vector2(1, NaN), "min", { Vector2(5, 5) }, Vector2(1, 5) },
		{ Vector2(0.0f, 1), "min", { Vector2(-0.0f, 2) }, Vector2(-0.0f, 1) },
		{ Vector2(1, 3), "minf", { 2.0 }, Vector2(1, 2) },
		{ Vector2(NaN, 0), "max", { Vector2(2, -1) }, Vector2(2, 0) },
		{ Vector2(1, 3), "maxf", { 2.0 }, Vector2(2, 3) },
		{ Vector2(7, 7), "from_angle", { 0.0 }, Vector2(1, 0) },

		// Vector2i.
		{ Vector2i(3, 2), "aspect", {}, 1.5 },
		{ Vector2i(7, 0), "aspect", {}, double(INF) },
		{ Vector2i(5, 5), "max_axis_index", {}, 0 },
		{ Vector2i(1, 2), "max_axis_index", {}, 1 },
		{ Vector2i(5, 5), "min_axis_index", {}, 1 },
		{ Vector2i(), "distance_to", { Vector2i(3, 4) }, 5.0 },
		// The difference wraps in 32 bits, as all arithmetic of the type does.
		{ Vector2i(MAX32, 0), "distance_to", { Vector2i(MIN32, 0) }, 1.0 },
		{ Vector2i(1, 1), "distance_squared_to", { Vector2i(4, 5) }, 25 },
		{ Vector2i(3, 4), "length", {}, 5.0 },
		{ Vector2i(46341, 46341), "length_squared", {}, int64_t(4294976562) },
		{ Vector2i(-5, 0), "sign", {}, Vector2i(-1, 0) },
		{ Vector2i(MIN32, -3), "abs", {}, Vector2i(MIN32, 3) },
		{ Vector2i(-5, 5), "clamp", { Vector2i(-1, -1), Vector2i(1, 1) }, Vector2i(-1, 1) },
		{ Vector2i(-5, 5), "clampi", { -1, 1 }, Vector2i(-1, 1) },
		{ Vector2i(7, -7), "snapped", { Vector2i(5, 0) }, Vector2i(5, -7) },
		{ Vector2i(5, -5), "snappedi", { 10 }, Vector2i(10, 0) },
		{ Vector2i(MAX32, 0), "snappedi", { 10 }, Vector2i(MIN32, 0) },
		{ Vector2i(1, 5), "min", { Vector2i(2, 3) }, Vector2i(1, 3) },
		// An int argument keeps its low 32 bits.
		{ Vector2i(1, 5), "mini", { int64_t(4294967300) }, Vector2i(1, 4) },
		{ Vector2i(1, 5), "max", { Vector2i(2, 3) }, Vector2i(2, 5) },
		{ Vector2i(1, 5), "maxi", { int64_t(4294967295) }, Vector2i(1, 5) },

		// Rect2.
		{ Rect2(0, 0, 10, 10), "get_center", {}, Vector2(5, 5) },
		{ Rect2(0, 0, -4, -6), "get_area", {}, 24.0 },
		{ Rect2(0, 0, -4, 6), "get_area", {}, -24.0 },
		{ Rect2(0, 0, -4, -6), "has_area", {}, false },
		{ Rect2(0, 0, 1, 1), "has_area", {}, true },
		{ Rect2(0, 0, 10, 10), "has_point", { Vector2(0, 0) }, true },
		{ Rect2(0, 0, 10, 10), "has_point", { Vector2(9.99f, 9.99f) }, true },
		{ Rect2(0, 0, 10, 10), "has_point", { Vector2(10, 5) }, false },
		{ Rect2(0, 0, 10, 10), "has_point", { Vector2(5, 10) }, false },
		{ Rect2(0, 0, 10, 10), "has_point", { Vector2(NaN, NaN) }, true },
		{ Rect2(0, 0, -4, -6), "has_point", { Vector2(-1, -1) }, false },
		{ Rect2(0, 0, 1, 1), "is_equal_approx", { Rect2(0, 0, 1, 1.000001f) }, true },
		{ Rect2(0, 0, INF, 1), "is_finite", {}, false },
		{ Rect2(0, 0, 10, 10), "intersects", { Rect2(10, 0, 5, 5) }, false },
		{ Rect2(0, 0, 10, 10), "intersects", { Rect2(10, 0, 5, 5), true }, true },
		{ Rect2(0, 0, 10, 10), "intersects", { Rect2(5, 5, 10, 10) }, true },
		{ Rect2(0, 0, 10, 10), "encloses", { Rect2(0, 0, 10, 10) }, true },
		{ Rect2(0, 0, 10, 10), "encloses", { Rect2(0, 0, 10.5f, 1) }, false },
		{ Rect2(0, 0, 10, 10), "intersection", { Rect2(5, 5, 10, 10) }, Rect2(5, 5, 5, 5) },
		{ Rect2(0, 0, 10, 10), "intersection", { Rect2(10, 0, 5, 5) }, Rect2() },
		{ Rect2(0, 0, 10, 10), "merge", { Rect2(5, 5, 10, 10) }, Rect2(0, 0, 15, 15) },
		{ Rect2(5, 5, 1, 1), "merge", { Rect2() }, Rect2(0, 0, 6, 6) },
		{ Rect2(0, 0, 1, 1), "expand", { Vector2(3, -2) }, Rect2(0, -2, 3, 3) },
		{ Rect2(0, 0, 1, 1), "expand", { Vector2(NaN, 5) }, Rect2(0, 0, 1, 5) },
		{ Rect2(1, 2, 3, 4), "get_support", { Vector2(0, 1) }, Vector2(1, 6) },
		{ Rect2(1, 2, 3, 4), "get_support", { Vector2(-1, NaN) }, Vector2(1, 2) },
		{ Rect2(0, 0, 10, 10), "grow", { -6.0 }, Rect2(6, 6, -2, -2) },
		{ Rect2(0, 0, 10, 10), "grow_side", { int(SIDE_LEFT), 2.0 }, Rect2(-2, 0, 12, 10) },
		{ Rect2(0, 0, 10, 10), "grow_side", { int(SIDE_TOP), 2.0 }, Rect2(0, -2, 10, 12) },
		{ Rect2(0, 0, 10, 10), "grow_side", { int(SIDE_RIGHT), 2.0 }, Rect2(0, 0, 12, 10) },
		{ Rect2(0, 0, 10, 10), "grow_side", { int(SIDE_BOTTOM), 2.0 }, Rect2(0, 0, 10, 12) },
		{ Rect2(0, 0, 10, 10), "grow_side", { 4, 2.0 }, Rect2(0, 0, 10, 10) },
		{ Rect2(0, 0, 10, 10), "grow_side", { -1, 2.0 }, Rect2(0, 0, 10, 10) },
		{ Rect2(0, 0, 10, 10), "grow_side", { int64_t(0x100000000), 2.0 }, Rect2(-2, 0, 12, 10) },
		{ Rect2(0, 0, 10, 10), "grow_individual", { 1.0, 2.0, 3.0, 4.0 }, Rect2(-1, -2, 14, 16) },
		{ Rect2(0, 0, -4, -6), "abs", {}, Rect2(-4, -6, 4, 6) },
		{ Rect2(1, 1, -0.0f, NaN), "abs", {}, Rect2(1, 1, 0, NaN) },

		// Rect2i.
		{ Rect2i(0, 0, 5, 5), "get_center", {}, Vector2i(2, 2) },
		{ Rect2i(0, 0, -5, -5), "get_center", {}, Vector2i(-2, -2) },
		{ Rect2i(0, 0, 65536, 65536), "get_area", {}, int64_t(4294967296) },
		{ Rect2i(0, 0, 0, 5), "has_area", {}, false },
		{ Rect2i(0, 0, 10, 10), "has_point", { Vector2i(0, 0) }, true },
		{ Rect2i(0, 0, 10, 10), "has_point", { Vector2i(10, 5) }, false },
		{ Rect2i(0, 0, 10, 10), "intersects", { Rect2i(10, 0, 5, 5) }, false },
		{ Rect2i(0, 0, 10, 10), "intersects", { Rect2i(9, 9, 5, 5) }, true },
		{ Rect2i(0, 0, 10, 10), "encloses", { Rect2i(0, 0, 10, 10) }, true },
		{ Rect2i(0, 0, 10, 10), "intersection", { Rect2i(5, 5, 10, 10) }, Rect2i(5, 5, 5, 5) },
		{ Rect2i(0, 0, 10, 10), "intersection", { Rect2i(10, 0, 5, 5) }, Rect2i() },
		{ Rect2i(0, 0, 10, 10), "merge", { Rect2i(5, 5, 10, 10) }, Rect2i(0, 0, 15, 15) },
		{ Rect2i(0, 0, 1, 1), "expand", { Vector2i(3, -2) }, Rect2i(0, -2, 3, 3) },
		{ Rect2i(0, 0, 10, 10), "grow", { 2 }, Rect2i(-2, -2, 14, 14) },
		{ Rect2i(0, 0, 10, 10), "grow_side", { int(SIDE_LEFT), 2 }, Rect2i(-2, 0, 12, 10) },
		{ Rect2i(0, 0, 10, 10), "grow_side", { 7, 2 }, Rect2i(0, 0, 10, 10) },
		{ Rect2i(0, 0, 10, 10), "grow_individual", { 1, 2, 3, 4 }, Rect2i(-1, -2, 14, 16) },
		{ Rect2i(-3, -3, -3, -3), "abs", {}, Rect2i(-6, -6, 3, 3) },
		{ Rect2i(0, 0, MIN32, -5), "abs", {}, Rect2i(MIN32, -5, MIN32, 5) },

		// Vector3.
		{ Vector3(1, 1, 1), "min_axis_index", {}, 2 },
		{ Vector3(2, 1, 1), "min_axis_index", {}, 2 },
		{ Vector3(1, 1, 5), "min_axis_index", {}, 1 },
		{ Vector3(1, 1, 1), "max_axis_index", {}, 0 },
		{ Vector3(1, 3, 3), "max_axis_index", {}, 1 },
		{ Vector3(3, 1, 3), "max_axis_index", {}, 0 },
		// NaN fails every comparison: x < y and x < z are both false.
		{ Vector3(NaN, 1, 2), "max_axis_index", {}, 0 },
		{ Vector3(1, 0, 0), "angle_to", { Vector3(0, 1, 0) }, HALF_PI, NEAR },
		// A zero vector: 0 or pi by the sign of the zero dot product.
		{ Vector3(), "angle_to", { Vector3(1, 2, 3) }, 0.0 },
		{ Vector3(), "angle_to", { Vector3(-1, -2, -3) }, FLOAT_PI },
		{ Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, 1) }, HALF_PI, NEAR },
		{ Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, -1) }, -HALF_PI, NEAR },
		{ Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(1, 0, 0) }, HALF_PI, NEAR },
		{ Vector3(5, 5, 5), "direction_to", { Vector3(5, 5, 5) }, Vector3() },
		{ Vector3(1, 1, 1), "direction_to", { Vector3(1, 4, 5) }, Vector3(0, 0.6f, 0.8f) },
		{ Vector3(), "distance_to", { Vector3(2, 3, 6) }, 7.0 },
		{ Vector3(), "distance_squared_to", { Vector3(2, 3, 6) }, 49.0 },
		{ Vector3(2, 3, 6), "length", {}, 7.0 },
		{ Vector3(2, 3, 6), "length_squared", {}, 49.0 },
		{ Vector3(3, 4, 0), "limit_length", {}, Vector3(0.6f, 0.8f, 0) },
		{ Vector3(0.3f, 0.4f, 0), "limit_length", {}, Vector3(0.3f, 0.4f, 0) },
		{ Vector3(0, 3, 4), "normalized", {}, Vector3(0, 0.6f, 0.8f) },
		{ Vector3(), "normalized", {}, Vector3() },
		{ Vector3(1.0004f, 0, 0), "is_normalized", {}, true },
		{ Vector3(1.0006f, 0, 0), "is_normalized", {}, false },
		{ Vector3(1, 2, 3), "is_equal_approx", { Vector3(1, 2, 3.00001f) }, true },
		{ Vector3(0, 0.000011f, 0), "is_zero_approx", {}, false },
		{ Vector3(0, 0, NaN), "is_finite", {}, false },
		{ Vector3(0, 2, -4), "inverse", {}, Vector3(INF, 0.5f, -0.25f) },
		{ Vector3(-5, 5, 0), "clamp", { Vector3(-1, -1, -1), Vector3(1, 1, 1) }, Vector3(-1, 1, 0) },
		{ Vector3(-5, 5, NaN), "clampf", { -1.0, 1.0 }, Vector3(-1, 1, NaN), NEAR },
		{ Vector3(7, -7, 3), "snapped", { Vector3(5, 5, 0) }, Vector3(5, -5, 3) },
		{ Vector3(7, -7, 3), "snappedf", { 5.0 }, Vector3(5, -5, 5) },
		{ Vector3(1, 0, 0), "rotated", { Vector3(0, 0, 1), HALF_PI }, Vector3(0, 1, 0), NEAR },
		{ Vector3(), "lerp", { Vector3(1, 0, 0), 2.0 }, Vector3(2, 0, 0) },
		{ Vector3(), "slerp", { Vector3(2, 0, 0), 0.5 }, Vector3(1, 0, 0) },
		{ Vector3(1, 0, 0), "slerp", { Vector3(2, 0, 0), 0.5 }, Vector3(1.5f, 0, 0) },
		{ Vector3(1, 0, 0), "slerp", { Vector3(-1, 0, 0), 0.5 }, Vector3() },
		{ Vector3(1, 0, 0), "slerp", { Vector3(0, 2, 0), 0.5 }, Vector3(1.0606602f, 1.0606602f, 0), NEAR },
		{ Vector3(1, 2, 3), "cubic_interpolate", { Vector3(5, 7, 9), Vector3(), Vector3(9, 9, 9), 0.0 }, Vector3(1, 2, 3) },
		{ Vector3(1, 2, 3), "cubic_interpolate", { Vector3(5, 7, 9), Vector3(), Vector3(9, 9, 9), 1.0 }, Vector3(5, 7, 9), NEAR },
		{ Vector3(1, 1, 1), "cubic_interpolate_in_time", { Vector3(3, 3, 3), Vector3(), Vector3(4, 8, 2), 0.5, 0.0, 0.0, 0.0 }, Vector3(2, 4, 1) },
		{ Vector3(1, 2, 3), "bezier_interpolate", { Vector3(3, 3, 3), Vector3(4, 4, 4), Vector3(8, 9, 7), 0.0 }, Vector3(1, 2, 3) },
		{ Vector3(1, 2, 3), "bezier_interpolate", { Vector3(3, 3, 3), Vector3(4, 4, 4), Vector3(8, 9, 7), 1.0 }, Vector3(8, 9, 7) },
		{ Vector3(1, 2, 3), "bezier_derivative", { Vector3(3, 3, 3), Vector3(4, 4, 4), Vector3(8, 9, 7), 0.0 }, Vector3(6, 3, 0) },
		{ Vector3(), "move_toward", { Vector3(10, 0, 0), 2.0 }, Vector3(2, 0, 0) },
		{ Vector3(), "move_toward", { Vector3(0.000001f, 0, 0), 0.0 }, Vector3(0.000001f, 0, 0) },
		{ Vector3(1, 2, 3), "dot", { Vector3(4, 5, 6) }, 32.0 },
		{ Vector3(1, 0, 0), "cross", { Vector3(0, 1, 0) }, Vector3(0, 0, 1) },
		{ Vector3(1, 2, 3), "outer", { Vector3(4, 5, 6) }, Basis(4, 5, 6, 8, 10, 12, 12, 15, 18) },
		{ Vector3(-0.0f, 3, -1), "abs", {}, Vector3(0, 3, 1) },
		{ Vector3(1.5f, -1.5f, -0.5f), "floor", {}, Vector3(1, -2, -1) },
		{ Vector3(1.5f, -1.5f, -0.5f), "ceil", {}, Vector3(2, -1, -0.0f) },
		{ Vector3(0.5f, -0.5f, 2.5f), "round", {}, Vector3(1, -1, 3) },
		{ Vector3(-1, 1, -0.0f), "posmod", { 3.0 }, Vector3(2, 1, 0) },
		{ Vector3(1, -1, 0), "posmod", { -3.0 }, Vector3(-2, -1, 0) },
		{ Vector3(1, -1, 0), "posmod", { 0.0 }, Vector3(NaN, NaN, NaN), NEAR },
		{ Vector3(-1, 4, 5), "posmodv", { Vector3(3, -3, 2) }, Vector3(2, -2, 1) },
		{ Vector3(1, 2, 3), "project", { Vector3(0, 0, 2) }, Vector3(0, 0, 3) },
		{ Vector3(1, 1, 0), "project", { Vector3() }, Vector3(NaN, NaN, NaN), NEAR },
		{ Vector3(1, -1, 0), "slide", { Vector3(0, 1, 0) }, Vector3(1, 0, 0) },
		{ Vector3(1, -1, 0), "bounce", { Vector3(0, 1, 0) }, Vector3(1, 1, 0) },
		// 2n·d gives -0 where n is 0, and -0 - 0 stays -0.
		{ Vector3(1, -1, 0), "reflect", { Vector3(0, 1, 0) }, Vector3(-1, -1, -0.0f) },
		{ Vector3(-2, 0, NaN), "sign", {}, Vector3(-1, 0, 0) },
		{ Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5f, 0.5f) },
		{ Vector3(0, 0, -1), "octahedron_encode", {}, Vector2(1, 1) },
		{ Vector3(1, NaN, 3), "min", { Vector3(5, 5, 5) }, Vector3(1, 5, 3) },
		{ Vector3(1, 3, 2), "minf", { 2.0 }, Vector3(1, 2, 2) },
		{ Vector3(NaN, 0, 0), "max", { Vector3(2, -1, -1) }, Vector3(2, 0, 0) },
		{ Vector3(1, 3, -0.0f), "maxf", { 0.0 }, Vector3(1, 3, 0) },
		{ Vector3(), "octahedron_decode", { Vector2(0.5f, 0.5f) }, Vector3(0, 0, 1) },
		{ Vector3(), "octahedron_decode", { Vector2(1, 1) }, Vector3(0, 0, -1) },

		// Vector3i.
		{ Vector3i(1, 1, 1), "min_axis_index", {}, 2 },
		{ Vector3i(1, 1, 5), "min_axis_index", {}, 1 },
		{ Vector3i(1, 1, 1), "max_axis_index", {}, 0 },
		{ Vector3i(1, 3, 3), "max_axis_index", {}, 1 },
		{ Vector3i(), "distance_to", { Vector3i(2, 3, 6) }, 7.0 },
		// The differences are taken in 64 bits, so far-apart points do not wrap.
		{ Vector3i(MIN32, 0, 0), "distance_to", { Vector3i(MAX32, 0, 0) }, 4294967295.0 },
		{ Vector3i(1, 1, 1), "distance_squared_to", { Vector3i(2, 3, 7) }, 41 },
		{ Vector3i(MIN32, 0, 0), "distance_squared_to", { Vector3i(MAX32, 0, 0) }, int64_t(-8589934591) },
		{ Vector3i(2, 3, 6), "length", {}, 7.0 },
		// The squared length wraps past 2^63 - 1; the length is rounded from the exact sum.
		{ Vector3i(MIN32, MIN32, MIN32), "length", {}, std::sqrt(13835058055282163712.0) },
		{ Vector3i(46341, 46341, 46341), "length_squared", {}, int64_t(6442464843) },
		{ Vector3i(MIN32, MIN32, MIN32), "length_squared", {}, int64_t(-4611686018427387904) },
		{ Vector3i(-5, 0, 5), "sign", {}, Vector3i(-1, 0, 1) },
		{ Vector3i(MIN32, 3, -3), "abs", {}, Vector3i(MIN32, 3, 3) },
		{ Vector3i(-5, 5, 0), "clamp", { Vector3i(-1, -1, -1), Vector3i(1, 1, 1) }, Vector3i(-1, 1, 0) },
		{ Vector3i(-5, 5, 0), "clampi", { -1, 1 }, Vector3i(-1, 1, 0) },
		{ Vector3i(7, -7, 5), "snapped", { Vector3i(5, 5, 0) }, Vector3i(5, -5, 5) },
		{ Vector3i(7, -7, 5), "snappedi", { 5 }, Vector3i(5, -5, 5) },
		{ Vector3i(1, 5, 9), "min", { Vector3i(2, 2, 9) }, Vector3i(1, 2, 9) },
		{ Vector3i(1, 5, 9), "mini", { int64_t(4294967300) }, Vector3i(1, 4, 4) },
		{ Vector3i(1, 5, 9), "max", { Vector3i(2, 2, 9) }, Vector3i(2, 5, 9) },
		{ Vector3i(1, 5, -9), "maxi", { int64_t(-4294967296) }, Vector3i(1, 5, 0) },

		// Vector4.
		{ Vector4(1, 1, 1, 1), "min_axis_index", {}, 3 },
		{ Vector4(3, 1, 1, 2), "min_axis_index", {}, 2 },
		{ Vector4(1, 1, 1, 1), "max_axis_index", {}, 0 },
		{ Vector4(3, 1, 3, 2), "max_axis_index", {}, 0 },
		{ Vector4(1, 2, 2, 4), "length", {}, 5.0 },
		{ Vector4(1, 2, 3, 4), "length_squared", {}, 30.0 },
		{ Vector4(-0.0f, -1, 2, NaN), "abs", {}, Vector4(0, 1, 2, NaN), NEAR },
		{ Vector4(-2, 0, 3, NaN), "sign", {}, Vector4(-1, 0, 1, 0) },
		{ Vector4(1.5f, -1.5f, 0, 2), "floor", {}, Vector4(1, -2, 0, 2) },
		{ Vector4(1.5f, -1.5f, 0, 2), "ceil", {}, Vector4(2, -1, 0, 2) },
		{ Vector4(0.5f, -0.5f, 2.5f, 2.4f), "round", {}, Vector4(1, -1, 3, 2) },
		{ Vector4(), "lerp", { Vector4(1, 2, 3, 4), 0.5 }, Vector4(0.5f, 1, 1.5f, 2) },
		{ Vector4(1, 2, 3, 4), "cubic_interpolate", { Vector4(5, 6, 7, 8), Vector4(), Vector4(9, 9, 9, 9), 0.0 }, Vector4(1, 2, 3, 4) },
		{ Vector4(1, 1, 1, 1), "cubic_interpolate_in_time", { Vector4(3, 3, 3, 3), Vector4(), Vector4(4, 8, 2, 6), 0.5, 0.0, 0.0, 0.0 }, Vector4(2, 4, 1, 3) },
		{ Vector4(-1, 4, 1, -0.0f), "posmod", { 3.0 }, Vector4(2, 1, 1, 0) },
		{ Vector4(-1, 4, 1, 1), "posmodv", { Vector4(3, -3, 1, 0) }, Vector4(2, -2, 0, NaN), NEAR },
		{ Vector4(7, -7, 3, 1), "snapped", { Vector4(5, 5, 0, 2) }, Vector4(5, -5, 3, 2) },
		{ Vector4(7, -7, 3, 1), "snappedf", { 5.0 }, Vector4(5, -5, 5, 0) },
		{ Vector4(-5, 5, 0, 2), "clamp", { Vector4(-1, -1, -1, -1), Vector4(1, 1, 1, 1) }, Vector4(-1, 1, 0, 1) },
		{ Vector4(-5, 5, 0, 2), "clampf", { -1.0, 1.0 }, Vector4(-1, 1, 0, 1) },
		{ Vector4(0, 0, 3, 4), "normalized", {}, Vector4(0, 0, 0.6f, 0.8f) },
		{ Vector4(), "normalized", {}, Vector4() },
		{ Vector4(0, 0, 0.6f, 0.8f), "is_normalized", {}, true },
		{ Vector4(1, 1, 0, 0), "is_normalized", {}, false },
		{ Vector4(1, 2, 3, 4), "direction_to", { Vector4(1, 2, 3, 4) }, Vector4() },
		{ Vector4(1, 1, 1, 1), "distance_to", { Vector4(2, 3, 3, 5) }, 5.0 },
		{ Vector4(1, 1, 1, 1), "distance_squared_to", { Vector4(2, 3, 3, 5) }, 25.0 },
		{ Vector4(1, 2, 3, 4), "dot", { Vector4(4, 3, 2, 1) }, 20.0 },
		{ Vector4(0, 2, -4, 1), "inverse", {}, Vector4(INF, 0.5f, -0.25f, 1) },
		{ Vector4(1, 2, 3, 100000), "is_equal_approx", { Vector4(1, 2, 3, 100000.5f) }, true },
		{ Vector4(0, 0, 0, 0.000009f), "is_zero_approx", {}, true },
		{ Vector4(0, 0, -INF, 0), "is_finite", {}, false },
		// Equal zeros and NaN on either side take the argument's value.
		{ Vector4(0, 1, NaN, 5), "min", { Vector4(-0.0f, 2, 3, NaN) }, Vector4(-0.0f, 1, 3, NaN) },
		{ Vector4(0, 1, NaN, 5), "minf", { 2.0 }, Vector4(0, 1, 2, 2) },
		{ Vector4(0, 1, NaN, 5), "max", { Vector4(-0.0f, 2, 3, NaN) }, Vector4(-0.0f, 2, 3, NaN) },
		{ Vector4(0, 1, NaN, 5), "maxf", { 2.0 }, Vector4(2, 2, 2, 5) },

		// Vector4i.
		{ Vector4i(1, 1, 1, 1), "min_axis_index", {}, 3 },
		{ Vector4i(1, 1, 1, 1), "max_axis_index", {}, 0 },
		{ Vector4i(3, 4, 0, 0), "length", {}, 5.0 },
		{ Vector4i(MIN32, MIN32, MIN32, MIN32), "length", {}, 4294967296.0 },
		{ Vector4i(65536, 0, 0, 0), "length_squared", {}, int64_t(4294967296) },
		{ Vector4i(-5, 0, 5, MIN32), "sign", {}, Vector4i(-1, 0, 1, -1) },
		{ Vector4i(MIN32, -1, 0, 7), "abs", {}, Vector4i(MIN32, 1, 0, 7) },
		{ Vector4i(-5, 5, 0, 2), "clamp", { Vector4i(-1, -1, -1, -1), Vector4i(1, 1, 1, 1) }, Vector4i(-1, 1, 0, 1) },
		{ Vector4i(-5, 5, 0, 2), "clampi", { -1, 1 }, Vector4i(-1, 1, 0, 1) },
		{ Vector4i(7, -7, 5, 1), "snapped", { Vector4i(5, 5, 0, 2) }, Vector4i(5, -5, 5, 2) },
		{ Vector4i(7, -7, 5, 1), "snappedi", { 5 }, Vector4i(5, -5, 5, 0) },
		{ Vector4i(1, 5, 3, -1), "min", { Vector4i(2, 3, 3, 0) }, Vector4i(1, 3, 3, -1) },
		// 4294967295 keeps its low 32 bits: -1.
		{ Vector4i(1, 5, 3, -2), "mini", { int64_t(4294967295) }, Vector4i(-1, -1, -1, -2) },
		{ Vector4i(1, 5, 3, -1), "max", { Vector4i(2, 3, 3, 0) }, Vector4i(2, 5, 3, 0) },
		{ Vector4i(1, 5, 3, -1), "maxi", { 2 }, Vector4i(2, 5, 3, 2) },
		{ Vector4i(3, 0, 0, 0), "distance_to", { Vector4i(0, 4, 0, 0) }, 5.0 },
		// The difference wraps in 32 bits, as all arithmetic of the type does.
		{ Vector4i(MAX32, 0, 0, 0), "distance_to", { Vector4i(MIN32, 0, 0, 0) }, 1.0 },
		{ Vector4i(1, 1, 1, 1), "distance_squared_to", { Vector4i(2, 3, 3, 5) }, 25 },
	};

	for (const VectorTable &table : vector_tables()) {
		for (const VectorMethodRow &row : table.rows) {
			bool found = false;
			for (const Case &c : cases) {
				found = found || (c.base.get_type() == table.type && std::strcmp(c.method, row.name) == 0);
			}
			EXPECT_TRUE(found) << type_name(table.type) << "." << row.name << " has no case";
		}
	}

	for (const Case &c : cases) {
		const Variant result = call_vector_method(c.base, c.method, c.args);
		const bool matches = c.near ? near_value(result, c.expected) : builtin_call_same_bits(result, c.expected);
		EXPECT_TRUE(matches) << text_of(c.base.stringify()) << "." << c.method << " gave " << text_of(result.stringify()) << ", not " << text_of(c.expected.stringify());
	}
}

namespace {

// The float formulas as the design groups them, one component at a time.
float grouped_lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

float grouped_cubic(float p1, float p2, float p0, float p3, float t) {
	const float t2 = t * t;
	const float t3 = t2 * t;
	return 0.5f * (((p1 + p1) + (p2 - p0) * t) + ((4.0f * p2 + (-5.0f * p1 + (p0 + p0))) - p3) * t2 + (((3.0f * p1 - p0) - 3.0f * p2) + p3) * t3);
}

float grouped_cubic_in_time(float p1, float p2, float p0, float p3, float w, float tt, float tb, float ta) {
	const float t = w * tt + 0.0f;
	const float a1 = grouped_lerp(p0, p1, tb == 0 ? 0.0f : (t - tb) / -tb);
	const float a2 = grouped_lerp(p1, p2, tt == 0 ? 0.5f : t / tt);
	const float a3 = grouped_lerp(p2, p3, (ta - tt) == 0 ? 1.0f : (t - tt) / (ta - tt));
	const float b1 = grouped_lerp(a1, a2, (tt - tb) == 0 ? 0.0f : (t - tb) / (tt - tb));
	const float b2 = grouped_lerp(a2, a3, ta == 0 ? 1.0f : t / ta);
	return grouped_lerp(b1, b2, tt == 0 ? 0.5f : t / tt);
}

float grouped_bezier(float p0, float c1, float c2, float p3, float t) {
	const float u = 1.0f - t;
	const float u2 = u * u;
	const float u3 = u * u2;
	const float t2 = t * t;
	const float t3 = t2 * t;
	return ((u3 * p0 + ((u2 * c1) * t) * 3.0f) + ((u * c2) * t2) * 3.0f) + t3 * p3;
}

float grouped_bezier_derivative(float p0, float c1, float c2, float p3, float t) {
	const float u = 1.0f - t;
	return ((u * u) * (3.0f * (c1 - p0)) + t * (u * (6.0f * (c2 - c1)))) + (t * t) * (3.0f * (p3 - c2));
}

// Floats with many significant bits, so that another grouping shows in the last place.
struct SampleFloats {
	uint32_t state = 12345;
	float next(float p_scale) {
		state = state * 1664525u + 1013904223u;
		return (float(state >> 8) / float(1 << 24) - 0.5f) * p_scale;
	}
};

template <typename V>
V sample_vector(SampleFloats &r_samples) {
	V v;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		v[i] = r_samples.next(20.0f);
	}
	return v;
}

template <typename V>
void expect_grouped_interpolation(Variant::Type p_type) {
	SampleFloats samples;
	for (int n = 0; n < 64; n++) {
		const V self = sample_vector<V>(samples), a = sample_vector<V>(samples), b = sample_vector<V>(samples), c = sample_vector<V>(samples);
		const float w = samples.next(3.0f), tt = samples.next(4.0f), tb = samples.next(4.0f), ta = samples.next(4.0f);
		struct Expected {
			const char *method;
			std::vector<Variant> args;
			V value;
		};
		std::vector<Expected> expected = {
			{ "lerp", { a, double(w) }, V() },
			{ "cubic_interpolate", { a, b, c, double(w) }, V() },
			{ "cubic_interpolate_in_time", { a, b, c, double(w), double(tt), double(tb), double(ta) }, V() },
		};
		if constexpr (!std::is_same_v<V, Vector4>) {
			expected.push_back({ "bezier_interpolate", { a, b, c, double(w) }, V() });
			expected.push_back({ "bezier_derivative", { a, b, c, double(w) }, V() });
		}
		for (int i = 0; i < V::AXIS_COUNT; i++) {
			expected[0].value[i] = grouped_lerp(self[i], a[i], w);
			expected[1].value[i] = grouped_cubic(self[i], a[i], b[i], c[i], w);
			expected[2].value[i] = grouped_cubic_in_time(self[i], a[i], b[i], c[i], w, tt, tb, ta);
			if (expected.size() > 3) {
				expected[3].value[i] = grouped_bezier(self[i], a[i], b[i], c[i], w);
				expected[4].value[i] = grouped_bezier_derivative(self[i], a[i], b[i], c[i], w);
			}
		}
		for (const Expected &e : expected) {
			const Variant result = call_vector_method(self, e.method, e.args);
			EXPECT_TRUE(builtin_call_same_bits(result, e.value)) << type_name(p_type) << "." << e.method << " sample " << n << ": " << text_of(result.stringify()) << ", not " << text_of(Variant(e.value).stringify());
		}
	}
}

} // namespace

// The interpolations give the exact bits of their formulas as grouped in 32-bit floats, which scripts
// that replay animations rely on.
TEST(VariantCallVector, InterpolationsKeepTheirFloatGrouping) {
	expect_grouped_interpolation<Vector2>(V2);
	expect_grouped_interpolation<Vector3>(V3);
	expect_grouped_interpolation<Vector4>(V4);
}

// Arguments of other types are converted in the converting form: floats reach integer parameters
// through the shared conversion (NaN and out-of-range values give the minimum, whose low 32 bits
// are 0) and ints reach float parameters.
TEST(VariantCallVector, ConvertingFormConvertsArguments) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ Vector2(3, 4), "limit_length", { 2 }, Vector2(1.2f, 1.6f) },
		{ Vector2i(1, 5), "mini", { 4.7 }, Vector2i(1, 4) },
		{ Vector2i(1, 5), "mini", { double(NaN) }, Vector2i(0, 0) },
		{ Vector3i(1, 5, -1), "maxi", { 1e300 }, Vector3i(1, 5, 0) },
		{ Rect2(0, 0, 10, 10), "grow_side", { 3.9, 2 }, Rect2(0, 0, 10, 12) },
		{ Rect2(0, 0, 10, 10), "intersects", { Rect2(10, 0, 5, 5), 1 }, true },
		{ Vector3(1, 0, 0), "cross", { Vector3i(0, 1, 0) }, Vector3(0, 0, 1) },
	};
	for (const Case &c : cases) {
		Callable::CallError ce;
		const Variant result = callp(c.base, c.method, c.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << c.method;
		EXPECT_TRUE(builtin_call_same_bits(result, c.expected)) << c.method << " gave " << text_of(result.stringify());
	}
}

// Too few arguments are refused with the parameter count in every way of calling, before anything
// runs; a default makes up only the argument it stands for.
TEST(VariantCallVector, TooFewArgumentsAreRefused) {
	int refused = 0;
	for (const VectorTable &table : vector_tables()) {
		for (const VectorMethodRow &row : table.rows) {
			const int required = int(row.arguments.size() - row.defaults.size());
			if (required == 0) {
				continue;
			}
			std::vector<Variant> given;
			for (int i = 0; i < required - 1; i++) {
				Variant arg;
				Callable::CallError ce;
				Variant::construct(row.arguments[i], arg, nullptr, 0, ce);
				given.push_back(arg);
			}
			Variant base;
			Callable::CallError construct_error;
			Variant::construct(table.type, base, nullptr, 0, construct_error);
			const Variant kept = base;
			for (int way = 0; way < 3; way++) {
				Callable::CallError ce;
				Variant result;
				if (way == 0) {
					result = callp(base, row.name, given, ce);
				} else if (way == 1 && !row.is_static) {
					std::vector<const Variant *> args;
					for (const Variant &arg : given) {
						args.push_back(&arg);
					}
					result = "untouched";
					base.call_const(row.name, args.data(), int(args.size()), result, ce);
				} else if (way == 2 && row.is_static) {
					result = call_static(table.type, row.name, given, ce);
				} else {
					continue;
				}
				EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << type_name(table.type) << "." << row.name << " way " << way;
				EXPECT_EQ(ce.expected, int(row.arguments.size())) << type_name(table.type) << "." << row.name;
				EXPECT_EQ(text_of(result), "untouched") << type_name(table.type) << "." << row.name;
				EXPECT_TRUE(builtin_call_same_bits(base, kept)) << type_name(table.type) << "." << row.name;
				refused++;
			}
		}
	}
	EXPECT_GT(refused, 200);
}

// The two static methods run without a base value and are not const.
TEST(VariantCallVector, StaticMethodsNeedNoBase) {
	Callable::CallError ce;
	EXPECT_TRUE(builtin_call_same_bits(call_static(V2, "from_angle", { 0.0 }, ce), Vector2(1, 0)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(builtin_call_same_bits(call_static(V3, "octahedron_decode", { Vector2(0.5f, 0.5f) }, ce), Vector3(0, 0, 1)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant base = Vector2(3, 4);
	const Variant angle = 0.0;
	const Variant *args[1] = { &angle };
	Variant result = "untouched";
	base.call_const("from_angle", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(text_of(result), "untouched");

	// A method that needs a base is not static.
	call_static(V2, "length", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace variant_call_vector_test
