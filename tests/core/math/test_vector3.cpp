#include "core/math/basis.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

static void expect_vector3_eq(const Vector3 &p_actual, const Vector3 &p_expected, const char *p_what) {
	EXPECT_EQ(p_actual.x, p_expected.x) << p_what;
	EXPECT_EQ(p_actual.y, p_expected.y) << p_what;
	EXPECT_EQ(p_actual.z, p_expected.z) << p_what;
}

static void expect_vector3_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

TEST(Vector3, LengthsNormalizationAndProducts) {
	EXPECT_EQ(Vector3(2, 3, 6).length(), 7.0f);
	EXPECT_EQ(Vector3(2, 3, 6).length_squared(), 49.0f);
	expect_vector3_eq(Vector3().normalized(), Vector3(), "zero stays zero");
	expect_vector3_eq(Vector3(0, 0, -5).normalized(), Vector3(0, 0, -1), "axis");
	EXPECT_TRUE(Vector3(0, 0.9995f, 0).is_normalized());
	EXPECT_FALSE(Vector3(0, 0.999f, 0).is_normalized());
	expect_vector3_eq(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1), "cross");
	EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0f);
	expect_vector3_eq(Vector3(2, -4, 0).inverse(), Vector3(0.5f, -0.25f, INFINITY), "inverse");
	EXPECT_EQ(Vector3(1, 1, 1).distance_to(Vector3(3, 4, 7)), 7.0f);
	EXPECT_EQ(Vector3(1, 1, 1).distance_squared_to(Vector3(3, 4, 7)), 49.0f);
	expect_vector3_eq(Vector3(1, 1, 1).direction_to(Vector3(1, 1, 1)), Vector3(), "direction to itself");
	expect_vector3_near(Vector3(6, 8, 0).limit_length(5), Vector3(3, 4, 0), 1e-6f, "limit_length");
	expect_vector3_eq(Vector3().move_toward(Vector3(1, 0, 0), 5), Vector3(1, 0, 0), "move_toward snaps");
	expect_vector3_eq(Vector3().move_toward(Vector3(0, 0, 10), 4), Vector3(0, 0, 4), "move_toward step");
}

TEST(Vector3, AnglesAndNormals) {
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(-1, 0, 0)), (float)Math_PI);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), (float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -(float)Math_PI / 2);
	const Vector3 v(1, 2, 3);
	const Vector3 n(0, 0, 2); // Not unit length on purpose.
	expect_vector3_eq(v.slide(n), Vector3(1, 2, -9), "slide");
	expect_vector3_eq(v.reflect(n), Vector3(-1, -2, 21), "reflect");
	expect_vector3_eq(v.bounce(n), Vector3(1, 2, -21), "bounce");
	expect_vector3_eq(Vector3(2, 3, 4).project(Vector3(0, 2, 0)), Vector3(0, 3, 0), "project");
}

TEST(Vector3, AnyPerpendicularUsesTheLeastAlignedAxisAndReportsZero) {
	expect_vector3_eq(Vector3(0, 0, 1).get_any_perpendicular(), Vector3(0, 1, 0), "z: crossed with x");
	expect_vector3_eq(Vector3(1, 0, 0).get_any_perpendicular(), Vector3(0, 0, 1), "x: crossed with y");
	expect_vector3_eq(Vector3(2, 2, 2).get_any_perpendicular(), Vector3(0, 2, -2), "tie: crossed with x");

	ReportCapture capture;
	expect_vector3_eq(Vector3(0.000001f, 0, 0).get_any_perpendicular(), Vector3(), "zero");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_any_perpendicular");
	EXPECT_EQ(capture.reports[0].error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(capture.reports[0].message, "The Vector3 must not be zero.");
}

TEST(Vector3, OctahedralEncodingRoundTrips) {
	struct Case {
		Vector3 normal;
		Vector2 encoded;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 1), Vector2(0.5f, 0.5f) },
		{ Vector3(0, 0, -1), Vector2(1, 1) },
		{ Vector3(1, 0, 0), Vector2(1, 0.5f) },
		{ Vector3(0, -1, 0), Vector2(0.5f, 0) },
		{ Vector3(-3, 0, -3), Vector2(0, 0.75f) }, // Not unit: rescaled first; lower hemisphere folded.
	};
	for (const Case &c : cases) {
		const Vector2 e = c.normal.octahedron_encode();
		EXPECT_EQ(e.x, c.encoded.x) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
		EXPECT_EQ(e.y, c.encoded.y) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
		expect_vector3_near(Vector3::octahedron_decode(e), c.normal.normalized(), 1e-6f, "decode");
	}
	expect_vector3_eq(Vector3::octahedron_decode(Vector2(0.5f, 0.5f)), Vector3(0, 0, 1), "decode centre");

	// A sweep of directions survives the round trip within float rounding.
	for (int i = 0; i < 64; i++) {
		const float a = i * 0.1f;
		const Vector3 n = Vector3(Math::cos(a) * Math::sin(a * 0.7f), Math::sin(a) * Math::sin(a * 0.7f), Math::cos(a * 0.7f)).normalized();
		expect_vector3_near(Vector3::octahedron_decode(n.octahedron_encode()), n, 1e-5f, "sweep");
	}
}

TEST(Vector3, OctahedralTangentKeepsTheSign) {
	const Vector3 tangent = Vector3(1, 2, 3).normalized();
	for (float sign : { 1.0f, -1.0f }) {
		float decoded_sign = 0;
		const Vector3 decoded = Vector3::octahedron_tangent_decode(tangent.octahedron_tangent_encode(sign), &decoded_sign);
		EXPECT_EQ(decoded_sign, sign);
		expect_vector3_near(decoded, tangent, 1e-5f, "tangent");
	}
	// An encoded y below 1/32767 comes back as 1/32767.
	const Vector3 low(0, -1, 0); // Encodes to y = 0.
	float decoded_sign = 0;
	const Vector2 packed = low.octahedron_tangent_encode(-1);
	EXPECT_EQ(packed.y, 1.0f - (1.0f / 32767.0f * 0.5f + 0.5f));
	expect_vector3_near(Vector3::octahedron_tangent_decode(packed, &decoded_sign), low, 1e-4f, "low tangent");
	EXPECT_EQ(decoded_sign, -1.0f);
}

TEST(Vector3, AxisIndexTies) {
	struct Case {
		Vector3 v;
		Vector3::Axis min_axis, max_axis;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
		{ Vector3(1, 1, 2), Vector3::AXIS_Y, Vector3::AXIS_Z },
		{ Vector3(2, 2, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
		{ Vector3(1, 2, 2), Vector3::AXIS_X, Vector3::AXIS_Y },
		{ Vector3(3, 2, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
		const Vector3i vi = c.v;
		EXPECT_EQ((int)vi.min_axis_index(), (int)c.min_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
		EXPECT_EQ((int)vi.max_axis_index(), (int)c.max_axis) << c.v.x << " " << c.v.y << " " << c.v.z;
	}
}

TEST(Vector3, ComponentFunctions) {
	expect_vector3_eq(Vector3(-1, 4, -3).posmod(3), Vector3(2, 1, 0), "posmod");
	EXPECT_FALSE(std::signbit(Vector3(-1, 4, -3).posmod(3).z));
	expect_vector3_eq(Vector3(1, -4, 5).posmodv(Vector3(-3, -3, 2)), Vector3(-2, -1, 1), "posmodv");
	expect_vector3_eq(Vector3(5, -5, -15).snappedf(10), Vector3(10, 0, -10), "snappedf");
	expect_vector3_eq(Vector3(1.3f, 2, 7).snapped(Vector3(0, 0, 5)), Vector3(1.3f, 2, 5), "zero steps");
	Vector3 s(0.26f, 0, 0);
	s.snapf(0.25f);
	EXPECT_EQ(s.x, 0.25f);
	expect_vector3_eq(Vector3(-2.5f, 2.5f, 0.5f).round(), Vector3(-3, 3, 1), "round");
	expect_vector3_eq(Vector3(-2.5f, 2.5f, 0).floor(), Vector3(-3, 2, 0), "floor");
	expect_vector3_eq(Vector3(-2.5f, 2.5f, 0).ceil(), Vector3(-2, 3, 0), "ceil");
	expect_vector3_eq(Vector3(-2.5f, NAN, 0).sign(), Vector3(-1, 0, 0), "sign");
	expect_vector3_eq(Vector3(-5, 5, 0).clampf(-1, 1), Vector3(-1, 1, 0), "clampf");
	expect_vector3_eq(Vector3(-5, 5, 0).clamp(Vector3(0, 0, -1), Vector3(1, 1, 1)), Vector3(0, 1, 0), "clamp");
	expect_vector3_eq(Vector3(1, 5, 3).min(Vector3(2, 3, 3)), Vector3(1, 3, 3), "min");
	expect_vector3_eq(Vector3(1, 5, 3).max(Vector3(2, 3, 3)), Vector3(2, 5, 3), "max");
	expect_vector3_eq(Vector3(1, 5, 3).minf(2), Vector3(1, 2, 2), "minf");
	expect_vector3_eq(Vector3(1, 5, 3).maxf(2), Vector3(2, 5, 3), "maxf");
	expect_vector3_eq(Vector3(-1, 2, -3).abs(), Vector3(1, 2, 3), "abs");
	EXPECT_TRUE(Vector3(1, 2, 3).is_equal_approx(Vector3(1.000001f, 2, 3)));
	EXPECT_FALSE(Vector3(1, 2, 3).is_equal_approx(Vector3(1, 2, 3.001f)));
	EXPECT_TRUE(Vector3(0, -0.000009f, 0).is_zero_approx());
	EXPECT_FALSE(Vector3(0, 0, INFINITY).is_finite());
	// Interpolation is the scalar formula per component.
	expect_vector3_eq(Vector3(0, 1, 2).lerp(Vector3(4, 1, -2), 0.25f), Vector3(1, 1, 1), "lerp");
	expect_vector3_eq(Vector3(0, 0, 0).cubic_interpolate(Vector3(1, 2, 3), Vector3(), Vector3(), 1), Vector3(1, 2, 3), "cubic end");
	expect_vector3_eq(Vector3(0, 0, 0).bezier_interpolate(Vector3(), Vector3(), Vector3(1, 2, 3), 1), Vector3(1, 2, 3), "bezier end");
}

TEST(Vector3, IntegerConversions) {
	EXPECT_EQ(Vector3i(Vector3(1.9f, -1.9f, 0)), Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(Vector3(NAN, -INFINITY, 4e9f)), Vector3i(INT32_MIN, INT32_MIN, INT32_MIN));
	const Vector3 back = Vector3i(16777217, -3, 0);
	expect_vector3_eq(back, Vector3(16777216, -3, 0), "nearest float");
}

TEST(Vector3i, ArithmeticWrapsAndNeverTraps) {
	EXPECT_EQ(Vector3i(7, -7, INT32_MIN) / Vector3i(2, 2, -1), Vector3i(3, -3, INT32_MIN));
	EXPECT_EQ(Vector3i(7, -7, INT32_MIN) % Vector3i(2, 2, -1), Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(7, -7, 1) / 0, Vector3i(0, 0, 0));
	EXPECT_EQ(Vector3i(7, -7, 1) % 0, Vector3i(0, 0, 0));
	Vector3i v(INT32_MIN, 4, 9);
	v /= -1;
	EXPECT_EQ(v, Vector3i(INT32_MIN, -4, -9));
	v %= Vector3i(0, 3, 4);
	EXPECT_EQ(v, Vector3i(0, -1, -1));
	EXPECT_EQ(Vector3i(INT32_MAX, 0, 0) + Vector3i(1, 0, 0), Vector3i(INT32_MIN, 0, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, 0, 0) - Vector3i(1, 0, 0), Vector3i(INT32_MAX, 0, 0));
	EXPECT_EQ(Vector3i(65536, 2, 3) * 65536, Vector3i(0, 131072, 196608));
	EXPECT_EQ(-Vector3i(INT32_MIN, 1, 0), Vector3i(INT32_MIN, -1, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, -3, 0).abs(), Vector3i(INT32_MIN, 3, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, 3, 0).sign(), Vector3i(-1, 1, 0));
}

TEST(Vector3i, LengthsSnappingAndClamping) {
	EXPECT_EQ(Vector3i(50000, 50000, 50000).length_squared(), 7500000000LL);
	EXPECT_EQ(Vector3i(2, 3, 6).length(), 7.0);
	// 3 * 2^62 is beyond the signed range; the length is still exact.
	EXPECT_EQ(Vector3i(INT32_MIN, INT32_MIN, INT32_MIN).length(), std::sqrt(3.0 * 4611686018427387904.0));
	EXPECT_EQ(Vector3i(1, 1, 1).distance_squared_to(Vector3i(3, 4, 7)), 49);
	EXPECT_EQ(Vector3i(1, 1, 1).distance_to(Vector3i(3, 4, 7)), 7.0);
	EXPECT_EQ(Vector3i(7, -7, 5).snappedi(5), Vector3i(5, -5, 5));
	EXPECT_EQ(Vector3i(5, -5, -15).snapped(Vector3i(10, 10, 10)), Vector3i(10, 0, -10));
	EXPECT_EQ(Vector3i(INT32_MAX, 3, 3).snapped(Vector3i(10, 0, 2)), Vector3i(INT32_MIN, 3, 4));
	EXPECT_EQ(Vector3i(-5, 5, 0).clampi(-1, 1), Vector3i(-1, 1, 0));
	EXPECT_EQ(Vector3i(-5, 5, 0).clamp(Vector3i(0, 0, 1), Vector3i(1, 1, 2)), Vector3i(0, 1, 1));
	EXPECT_EQ(Vector3i(1, 5, 3).mini(2), Vector3i(1, 2, 2));
	EXPECT_EQ(Vector3i(1, 5, 3).maxi(2), Vector3i(2, 5, 3));
	EXPECT_EQ(Vector3i(1, 5, 3).min(Vector3i(2, 3, 3)), Vector3i(1, 3, 3));
	EXPECT_EQ(Vector3i(1, 5, 3).max(Vector3i(2, 3, 3)), Vector3i(2, 5, 3));
}

TEST(Vector3, RotationAndOuterProductGoThroughBasis) {
	expect_vector3_near(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), (float)Math_PI / 2), Vector3(0, 1, 0), 1e-6f, "quarter turn");
	const Vector3 axis = Vector3(1, 2, 3).normalized();
	const Vector3 v(4, -1, 2);
	// The result is the axis-angle basis applied to the vector, row by row.
	const Basis b(axis, 0.7f);
	const Vector3 expected(b.rows[0].dot(v), b.rows[1].dot(v), b.rows[2].dot(v));
	expect_vector3_eq(v.rotated(axis, 0.7f), expected, "through the basis");
	Vector3 in_place = v;
	in_place.rotate(axis, 0.7f);
	expect_vector3_eq(in_place, expected, "in place");
	EXPECT_NEAR(v.rotated(axis, 0.7f).length(), v.length(), 1e-5);

	const Basis o = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
	expect_vector3_eq(o.rows[0], Vector3(4, 5, 6), "row 0");
	expect_vector3_eq(o.rows[1], Vector3(8, 10, 12), "row 1");
	expect_vector3_eq(o.rows[2], Vector3(12, 15, 18), "row 2");
}

TEST(Vector3, SlerpFallsBackToLerpWithoutAnAxis) {
	expect_vector3_eq(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0), "opposite");
	expect_vector3_eq(Vector3(1, 0, 0).slerp(Vector3(3, 0, 0), 0.5f), Vector3(2, 0, 0), "parallel");
	expect_vector3_eq(Vector3().slerp(Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0), "from zero");
	// A quarter turn with the length going from 1 to 3: half way is 45 degrees at length 2.
	const Vector3 r = Vector3(1, 0, 0).slerp(Vector3(0, 3, 0), 0.5f);
	expect_vector3_near(r, Vector3(std::sqrt(2.0f), std::sqrt(2.0f), 0), 1e-5f, "spiral");
}

TEST(Vector3, TextForms) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Vector3(1, 2, 0.5f)), "(1.0, 2.0, 0.5)");
	EXPECT_EQ(text(Vector3i(7, -7, 0)), "(7, -7, 0)");
}
