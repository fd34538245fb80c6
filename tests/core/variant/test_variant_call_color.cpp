#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_call_table_support.h"
#include "tests/core/variant/variant_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Everything here lives in a namespace of its own: unity builds compile several test files as one.
namespace variant_call_color_test {

namespace {

constexpr Variant::Type NIL = Variant::NIL;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type S = Variant::STRING;
constexpr Variant::Type V3 = Variant::VECTOR3;
constexpr Variant::Type P = Variant::PLANE;
constexpr Variant::Type Q = Variant::QUATERNION;
constexpr Variant::Type C = Variant::COLOR;
constexpr BuiltinMethodRow::Kind STATIC = BuiltinMethodRow::STATIC;

const float NaN = std::numeric_limits<float>::quiet_NaN();

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// Calls a method in its three forms, requires the forms to agree bit for bit and to leave the base
// as it was, and gives the converting form's result.
Variant call_three(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const BuiltinCallForms forms = builtin_call_in_three_forms(p_base, p_method, p_args);
	const std::string what = text_of(Variant::get_type_name(p_base.get_type())) + "." + p_method;
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK) << what;
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.validated)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.validated.stringify());
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.pointer)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.pointer.stringify());
	EXPECT_TRUE(forms.bases_kept) << what << " changed its base";
	return forms.converted;
}

Variant callp(Variant p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	return builtin_call_converting(p_base, p_method, p_args, r_error);
}

void expect_color_near(const Variant &p_actual, const Color &p_expected, float p_tolerance) {
	ASSERT_EQ(p_actual.get_type(), Variant::COLOR);
	const Color actual = p_actual;
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(actual[i], p_expected[i], p_tolerance) << "component " << i << " of " << text_of(actual);
	}
}

void expect_quaternion_near(const Variant &p_actual, const Quaternion &p_expected) {
	ASSERT_EQ(p_actual.get_type(), Variant::QUATERNION);
	const Quaternion actual = p_actual;
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(actual[i], p_expected[i], 1e-6) << "component " << i << " of " << text_of(actual);
	}
}

} // namespace

TEST(VariantCallColor, TablesAndOrder) {
	expect_builtin_method_table(P, {
										   { "normalized", {}, P },
										   { "get_center", {}, V3 },
										   { "is_equal_approx", { P }, B },
										   { "is_finite", {}, B },
										   { "is_point_over", { V3 }, B },
										   { "distance_to", { V3 }, F },
										   { "has_point", { V3, F }, B, { 1e-05 } },
										   { "project", { V3 }, V3 },
										   { "intersect_3", { P, P }, NIL },
										   { "intersects_ray", { V3, V3 }, NIL },
										   { "intersects_segment", { V3, V3 }, NIL },
								   });
	expect_builtin_method_table(Q, {
										   { "length", {}, F },
										   { "length_squared", {}, F },
										   { "normalized", {}, Q },
										   { "is_normalized", {}, B },
										   { "is_equal_approx", { Q }, B },
										   { "is_finite", {}, B },
										   { "inverse", {}, Q },
										   { "log", {}, Q },
										   { "exp", {}, Q },
										   { "angle_to", { Q }, F },
										   { "dot", { Q }, F },
										   { "slerp", { Q, F }, Q },
										   { "slerpni", { Q, F }, Q },
										   { "spherical_cubic_interpolate", { Q, Q, Q, F }, Q },
										   { "spherical_cubic_interpolate_in_time", { Q, Q, Q, F, F, F, F }, Q },
										   { "get_euler", { I }, V3, { 2 } },
										   { "from_euler", { V3 }, Q, {}, STATIC },
										   { "get_axis", {}, V3 },
										   { "get_angle", {}, F },
								   });
	expect_builtin_method_table(C, {
										   { "to_argb32", {}, I },
										   { "to_abgr32", {}, I },
										   { "to_rgba32", {}, I },
										   { "to_argb64", {}, I },
										   { "to_abgr64", {}, I },
										   { "to_rgba64", {}, I },
										   { "to_html", { B }, S, { true } },
										   { "clamp", { C, C }, C, { Color(0, 0, 0, 0), Color(1, 1, 1, 1) } },
										   { "inverted", {}, C },
										   { "lerp", { C, F }, C },
										   { "lightened", { F }, C },
										   { "darkened", { F }, C },
										   { "blend", { C }, C },
										   { "get_luminance", {}, F },
										   { "srgb_to_linear", {}, C },
										   { "linear_to_srgb", {}, C },
										   { "is_equal_approx", { C }, B },
										   { "hex", { I }, C, {}, STATIC },
										   { "hex64", { I }, C, {}, STATIC },
										   { "html", { S }, C, {}, STATIC },
										   { "html_is_valid", { S }, B, {}, STATIC },
										   { "from_string", { S, C }, C, {}, STATIC },
										   { "from_hsv", { F, F, F, F }, C, { 1.0 }, STATIC },
										   { "from_ok_hsl", { F, F, F, F }, C, { 1.0 }, STATIC },
										   { "from_rgbe9995", { I }, C, {}, STATIC },
										   { "from_rgba8", { I, I, I, I }, C, { 255 }, STATIC },
								   });
}

// Exact results in all three forms. The float arguments reach the operation narrowed to 32 bits:
// 0.1 and 0.3 below are not exact floats, so a form that computed in doubles would give other bits.
TEST(VariantCallColor, PlaneMethods) {
	struct Case {
		Plane base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Plane ground(Vector3(0, 1, 0), 1);
	const Case cases[] = {
		{ Plane(0, 0, 0, 0), "normalized", {}, Plane(0, 0, 0, 0) },
		{ Plane(0, 3, 4, 10), "normalized", {}, Plane(0, 0.6f, 0.8f, 2) },
		{ Plane(0, 2, 0, 3), "get_center", {}, Vector3(0, 6, 0) },
		{ ground, "is_equal_approx", { Plane(0, 1.000001f, 0, 1) }, true },
		{ Plane(0, NaN, 0, 1), "is_finite", {}, false },
		{ ground, "is_point_over", { Vector3(5, 1, 5) }, false },
		{ ground, "is_point_over", { Vector3(5, 1.5f, 5) }, true },
		{ ground, "distance_to", { Vector3(0, 0, 0) }, -1.0 },
		{ ground, "distance_to", { Vector3(0, 1.1f, 0) }, double(1.1f - 1.0f) },
		// The default tolerance: 1e-05 narrowed to a float, and a point at exactly that distance counts.
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 1e-05f, 0) }, true },
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 2e-05f, 0) }, false },
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0.1f, 0), 0.1 }, true },
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, -0.0f, 0), 0.0 }, true },
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0, 0), -1.0 }, false },
		{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, NaN, 0) }, false },
		{ ground, "project", { Vector3(2, 7, 3) }, Vector3(2, 1, 3) },
		{ Plane(1, 0, 0, 1), "intersect_3", { Plane(0, 1, 0, 2), Plane(0, 0, 1, 3) }, Vector3(1, 2, 3) },
		{ Plane(1, 0, 0, 1), "intersect_3", { Plane(1, 0, 0, 2), Plane(0, 0, 1, 3) }, Variant() },
		{ ground, "intersects_ray", { Vector3(1, 5, 2), Vector3(0, -2, 0) }, Vector3(1, 1, 2) },
		{ ground, "intersects_ray", { Vector3(1, 5, 2), Vector3(0, 2, 0) }, Variant() },
		{ ground, "intersects_ray", { Vector3(1, 5, 2), Vector3(1, 0, 0) }, Variant() },
		{ ground, "intersects_segment", { Vector3(0, 3, 0), Vector3(0, -1, 0) }, Vector3(0, 1, 0) },
		{ ground, "intersects_segment", { Vector3(0, 3, 0), Vector3(0, 2, 0) }, Variant() },
	};
	for (const Case &c : cases) {
		const Variant result = call_three(c.base, c.method, c.args);
		EXPECT_TRUE(builtin_call_same_bits(result, c.expected)) << c.method << " of " << text_of(c.base) << ": " << text_of(result.stringify());
	}
}

TEST(VariantCallColor, QuaternionMethods) {
	const Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
	// The sums run in floats, x and y first.
	const float squared = ((0.1f * 0.1f + 0.2f * 0.2f) + 0.3f * 0.3f) + 0.4f * 0.4f;
	EXPECT_TRUE(builtin_call_same_bits(call_three(q, "length_squared", {}), double(squared)));
	EXPECT_TRUE(builtin_call_same_bits(call_three(q, "dot", { q }), double(squared)));
	EXPECT_TRUE(builtin_call_same_bits(call_three(q, "length", {}), double(std::sqrt(squared))));
	EXPECT_EQ(call_three(q, "inverse", {}), Variant(Quaternion(-0.1f, -0.2f, -0.3f, 0.4f)));
	EXPECT_EQ(call_three(Quaternion(), "is_normalized", {}), Variant(true));
	EXPECT_EQ(call_three(q, "is_normalized", {}), Variant(false));
	EXPECT_EQ(call_three(Quaternion(), "get_angle", {}), Variant(0.0));
	EXPECT_EQ(call_three(Quaternion(), "get_axis", {}), Variant(Vector3()));

	const Quaternion quarter_z(Vector3(0, 0, 1), float(Math_PI / 2));
	const double s8 = std::sin(Math_PI / 8), c8 = std::cos(Math_PI / 8);
	expect_quaternion_near(call_three(Quaternion(), "slerp", { quarter_z, 0.5 }), Quaternion(0, 0, s8, c8));
	// The opposite sign is the same rotation: the shorter arc is taken and q comes back.
	expect_quaternion_near(call_three(quarter_z, "slerp", { -quarter_z, 0.25 }), quarter_z);
	expect_quaternion_near(call_three(Quaternion(), "slerpni", { quarter_z, 0.5 }), Quaternion(0, 0, s8, c8));
	expect_quaternion_near(call_three(Quaternion(), "spherical_cubic_interpolate", { quarter_z, Quaternion(), quarter_z, 0.5 }), Quaternion(0, 0, s8, c8));
	expect_quaternion_near(call_three(Quaternion(), "spherical_cubic_interpolate_in_time", { quarter_z, Quaternion(), quarter_z, 0.5, 1.0, -1.0, 2.0 }), Quaternion(0, 0, s8, c8));
	EXPECT_NEAR(double(call_three(Quaternion(), "angle_to", { quarter_z })), Math_PI / 2, 1e-6);

	// Y, then X, then Z: a quarter turn about Y alone.
	const double s4 = std::sin(Math_PI / 4), c4 = std::cos(Math_PI / 4);
	expect_quaternion_near(call_three(Quaternion(), "from_euler", { Vector3(0, Math_PI / 2, 0) }), Quaternion(0, s4, 0, c4));
	EXPECT_EQ(call_three(q, "from_euler", { Vector3() }), Variant(Quaternion())) << "the base is ignored";
	const Vector3 euler(0.3f, -0.4f, 0.5f);
	const Quaternion turned = Quaternion::from_euler(euler);
	const Vector3 back = call_three(turned, "get_euler", {});
	EXPECT_TRUE(back.is_equal_approx(euler)) << text_of(back);
	// The order keeps its low 32 bits, so 2 + 2^32 is YXZ as well.
	EXPECT_TRUE(builtin_call_same_bits(call_three(turned, "get_euler", { int64_t(2) + (int64_t(1) << 32) }), back));
	EXPECT_FALSE(Vector3(call_three(turned, "get_euler", { 0 })).is_equal_approx(euler)) << "XYZ reads other angles";

	const Quaternion log = call_three(quarter_z, "log", {});
	EXPECT_NEAR(log.z, Math_PI / 2, 1e-6); // The axis times the whole angle.
	expect_quaternion_near(call_three(log, "exp", {}), quarter_z);
}

TEST(VariantCallColor, QuaternionEulerOrderOutOfRangeIsReported) {
	ReportCapture capture;
	Callable::CallError ce;
	const Variant result = callp(Quaternion(), "get_euler", { 7 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Vector3()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
}

TEST(VariantCallColor, ColorMethods) {
	const Color red(1, 0, 0, 1);
	const Color base(0.2f, 0.4f, 0.6f, 0.5f);
	// Packing: 32-bit results are positive ints, 64-bit ones keep their bits.
	EXPECT_EQ(call_three(red, "to_argb32", {}), Variant(int64_t(4294901760)));
	EXPECT_EQ(call_three(red, "to_abgr32", {}), Variant(int64_t(0xFF0000FF)));
	EXPECT_EQ(call_three(red, "to_rgba32", {}), Variant(int64_t(0xFF0000FF)));
	EXPECT_EQ(call_three(Color(1, 1, 1, 1), "to_rgba64", {}), Variant(int64_t(-1)));
	EXPECT_EQ(call_three(red, "to_argb64", {}), Variant(int64_t(0xFFFFFFFF00000000)));
	EXPECT_EQ(call_three(red, "to_abgr64", {}), Variant(int64_t(0xFFFF00000000FFFF)));
	EXPECT_EQ(call_three(Color(1, 0.5f, 0, 0.25f), "to_html", {}), Variant("ff800040"));
	EXPECT_EQ(call_three(Color(1, 0.5f, 0, 0.25f), "to_html", { false }), Variant("ff8000"));

	EXPECT_EQ(call_three(Color(-1, 0.5f, 2, 3), "clamp", {}), Variant(Color(0, 0.5f, 1, 1)));
	EXPECT_EQ(call_three(Color(-1, 0.5f, 2, 3), "clamp", { Color(0.6f, 0, 0, 0) }), Variant(Color(0.6f, 0.5f, 1, 1)));
	EXPECT_EQ(call_three(base, "inverted", {}), Variant(Color(1 - 0.2f, 1 - 0.4f, 1 - 0.6f, 0.5f)));

	EXPECT_EQ(call_three(base, "lerp", { red, 0.0 }), Variant(base));
	EXPECT_EQ(call_three(Color(0, 0, 0, 0), "lerp", { Color(1, 0.5f, 0.25f, 1), 2.0 }), Variant(Color(2, 1, 0.5f, 2)));
	const float w = 0.1f;
	EXPECT_EQ(call_three(base, "lerp", { red, 0.1 }), Variant(Color((1 - 0.2f) * w + 0.2f, (0 - 0.4f) * w + 0.4f, (0 - 0.6f) * w + 0.6f, (1 - 0.5f) * w + 0.5f)));
	EXPECT_EQ(call_three(base, "lightened", { 0.0 }), Variant(base));
	EXPECT_EQ(call_three(base, "lightened", { 0.3 }), Variant(Color((1 - 0.2f) * 0.3f + 0.2f, (1 - 0.4f) * 0.3f + 0.4f, (1 - 0.6f) * 0.3f + 0.6f, 0.5f)));
	EXPECT_EQ(call_three(base, "darkened", { 1.0 }), Variant(Color(0, 0, 0, 0.5f)));
	const float k = 1.0f - 0.3f;
	EXPECT_EQ(call_three(base, "darkened", { 0.3 }), Variant(Color(0.2f * k, 0.4f * k, 0.6f * k, 0.5f)));

	EXPECT_EQ(call_three(Color(1, 1, 1, 0), "blend", { Color(0.5f, 0.5f, 0.5f, 0) }), Variant(Color(0, 0, 0, 0)));
	EXPECT_EQ(call_three(base, "blend", { Color(0.25f, 0.5f, 0.75f, 1) }), Variant(Color(0.25f, 0.5f, 0.75f, 1)));
	EXPECT_EQ(call_three(base, "blend", { Color(0.9f, 0.9f, 0.9f, 0) }).operator Color().a, 0.5f);

	EXPECT_EQ(call_three(Color(1, 1, 1, 0.3f), "get_luminance", {}), Variant(1.0));
	EXPECT_EQ(call_three(Color(0, 0, 0, 0.3f), "get_luminance", {}), Variant(0.0));
	EXPECT_TRUE(builtin_call_same_bits(call_three(Color(0.5f, 0, 0), "get_luminance", {}), double(0.5f * 0.2126f)));

	EXPECT_EQ(call_three(Color(0, 1, 0, 0.5f), "srgb_to_linear", {}), Variant(Color(0, 1, 0, 0.5f)));
	EXPECT_EQ(call_three(Color(-0.5f, 0, 0), "srgb_to_linear", {}).operator Color().r, -0.5f * 0.07739938f);
	EXPECT_EQ(call_three(Color(0.04045f, 0, 0), "srgb_to_linear", {}).operator Color().r, std::pow(float((double(0.04045f) + 0.055) * 0.9478672985781991), 2.4f));
	EXPECT_EQ(call_three(Color(0, 1, 0, 0.5f), "linear_to_srgb", {}), Variant(Color(0, 1, 0, 0.5f)));
	EXPECT_GT(call_three(Color(2, 0, 0), "linear_to_srgb", {}).operator Color().r, 1.0f);
	EXPECT_EQ(call_three(base, "is_equal_approx", { Color(0.2f, 0.4f, 0.6f, 0.500001f) }), Variant(true));
	EXPECT_EQ(call_three(base, "is_equal_approx", { Color(0.2f, 0.4f, 0.6f, 0.6f) }), Variant(false));
}

TEST(VariantCallColor, ColorConstructors) {
	const Color red(1, 0, 0, 1);
	const Variant any = Color(0.3f, 0.3f, 0.3f);
	// The low 32 bits of the int only.
	EXPECT_EQ(call_three(any, "hex", { int64_t(4278190335) }), Variant(red));
	EXPECT_EQ(call_three(any, "hex", { int64_t(4278190335) + (int64_t(1) << 32) }), Variant(red));
	EXPECT_EQ(call_three(any, "hex64", { int64_t(0xFFFF00000000FFFF) }), Variant(red));
	EXPECT_EQ(call_three(any, "html", { "#ff000080" }), Variant(Color(1, 0, 0, 128 / 255.0f)));
	EXPECT_EQ(call_three(any, "html_is_valid", { "#ff0000" }), Variant(true));
	EXPECT_EQ(call_three(any, "html_is_valid", { "#ff00" }), Variant(true));
	EXPECT_EQ(call_three(any, "html_is_valid", { "#ff00000" }), Variant(false));
	EXPECT_EQ(call_three(any, "from_string", { "red", any }), Variant(red));
	EXPECT_EQ(call_three(any, "from_string", { "f00", any }), Variant(red));
	{
		ReportCapture capture;
		EXPECT_EQ(call_three(any, "from_string", { "no such colour", Color(0.1f, 0.2f, 0.3f) }), Variant(Color(0.1f, 0.2f, 0.3f)));
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(call_three(any, "from_hsv", { 0.0, 1.0, 1.0 }), Variant(red));
	expect_color_near(call_three(any, "from_hsv", { 1.0 / 3.0, 0.5, 0.5, 0.25 }), Color(0.25f, 0.5f, 0.25f, 0.25f), 1e-6f);
	expect_color_near(call_three(any, "from_ok_hsl", { 0.5, 0.8, 0.6, 0.75 }), Color(0.2036976f, 0.6485687f, 0.5772325f, 0.75f), 2e-4f);
	EXPECT_EQ(call_three(any, "from_ok_hsl", { 0.5, 0.8, 0.6 }).operator Color().a, 1.0f);
	EXPECT_EQ(call_three(any, "from_ok_hsl", { 0.3, 0.7, 1.0 }), Variant(Color(1, 1, 1, 1)));
	// Exponent 15 is a factor of 1; 9-bit mantissas 256 and 128 give 0.5 and 0.25.
	EXPECT_EQ(call_three(any, "from_rgbe9995", { int64_t((15u << 27) | (128u << 9) | 256u) }), Variant(Color(0.5f, 0.25f, 0, 1)));
	EXPECT_EQ(call_three(any, "from_rgba8", { 255, 0, 0 }), Variant(red));
	EXPECT_EQ(call_three(any, "from_rgba8", { 0, 51, 102, 0 }), Variant(Color(0, 0.2f, 0.4f, 0)));
}

// Static methods are reached through the type, and refused where a const call is asked for.
TEST(VariantCallColor, StaticCallsAndErrors) {
	Callable::CallError ce;
	const Variant red = 4278190335;
	const Variant *args[] = { &red };
	Variant result;
	Variant::call_static(Variant::COLOR, "hex", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Color(1, 0, 0, 1)));
	Variant::call_static(Variant::QUATERNION, "length", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant(Color()).call_const("hex", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	// Too few arguments: refused with the parameter count, whatever the defaults cover.
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const Case cases[] = {
		{ Plane(), "has_point", {}, 2 },
		{ Plane(), "intersect_3", { Plane() }, 2 },
		{ Quaternion(), "spherical_cubic_interpolate_in_time", { Quaternion(), Quaternion(), Quaternion(), 0.5, 1.0, 1.0 }, 7 },
		{ Quaternion(), "from_euler", {}, 1 },
		{ Color(), "lerp", { Color() }, 2 },
		{ Color(), "from_hsv", { 0.5, 0.5 }, 4 },
		{ Color(), "from_rgba8", { 1, 2 }, 4 },
		{ Color(), "from_string", { "red" }, 2 },
	};
	for (const Case &c : cases) {
		ce = Callable::CallError();
		const Variant untouched = callp(c.base, c.method, c.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << c.method;
		EXPECT_EQ(ce.expected, c.expected) << c.method;
		EXPECT_EQ(untouched, Variant("untouched")) << c.method;
	}

	// Arguments of other types are converted: an int weight, a text tolerance.
	ce = Callable::CallError();
	EXPECT_EQ(callp(Color(0, 0, 0, 0), "lerp", { Color(1, 1, 1, 1), 1 }, ce), Variant(Color(1, 1, 1, 1)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(callp(Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0.5f, 0), "0.5" }, ce), Variant(true));
}

} // namespace variant_call_color_test
