#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

static void expect_vector2_eq(const Vector2 &p_actual, const Vector2 &p_expected, const char *p_what) {
	EXPECT_EQ(p_actual.x, p_expected.x) << p_what;
	EXPECT_EQ(p_actual.y, p_expected.y) << p_what;
}

static void expect_vector2_near(const Vector2 &p_actual, const Vector2 &p_expected, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-6) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-6) << p_what;
}

TEST(Vector2, LengthsAndNormalization) {
	expect_vector2_eq(Vector2().normalized(), Vector2(), "zero stays zero");
	expect_vector2_eq(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f), "3-4-5");
	EXPECT_EQ(Vector2(3, 4).length(), 5.0f);
	EXPECT_EQ(Vector2(3, 4).length_squared(), 25.0f);
	EXPECT_TRUE(Vector2(0.9995f, 0).is_normalized()); // 0.999 is within 0.001 of 1.
	EXPECT_FALSE(Vector2(0.999f, 0).is_normalized());
	EXPECT_TRUE(Vector2(0, -1).is_normalized());
	EXPECT_EQ(Vector2(1, 1).distance_to(Vector2(4, 5)), 5.0f);
	EXPECT_EQ(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25.0f);
	expect_vector2_eq(Vector2(1, 1).direction_to(Vector2(4, 5)), Vector2(0.6f, 0.8f), "direction");
	expect_vector2_eq(Vector2(1, 1).direction_to(Vector2(1, 1)), Vector2(), "direction to itself");
}

TEST(Vector2, LimitAndMoveToward) {
	struct Case {
		Vector2 v;
		float len;
		Vector2 expected;
	};
	const Case cases[] = {
		{ Vector2(6, 8), 5, Vector2(3, 4) },
		{ Vector2(0, 0), 5, Vector2(0, 0) },
		{ Vector2(3, 4), 10, Vector2(3, 4) },
		{ Vector2(3, 4), -1, Vector2(-0.6f, -0.8f) },
	};
	for (const Case &c : cases) {
		expect_vector2_near(c.v.limit_length(c.len), c.expected, "limit_length");
	}
	expect_vector2_eq(Vector2().move_toward(Vector2(1, 0), 5), Vector2(1, 0), "overshoot snaps to the target");
	expect_vector2_eq(Vector2().move_toward(Vector2(0.000005f, 0), 0), Vector2(0.000005f, 0), "tiny distance snaps");
	expect_vector2_eq(Vector2().move_toward(Vector2(10, 0), 4), Vector2(4, 0), "partial step");
}

TEST(Vector2, NormalsAreUsedAsGiven) {
	const Vector2 v(1, 2);
	const Vector2 n(0, 2); // Not unit length on purpose.
	expect_vector2_eq(v.slide(n), Vector2(1, -6), "slide");
	expect_vector2_eq(v.reflect(n), Vector2(-1, 14), "reflect");
	expect_vector2_eq(v.bounce(n), Vector2(1, -14), "bounce");
	expect_vector2_eq(Vector2(2, 3).project(Vector2(2, 0)), Vector2(2, 0), "project");
	const Vector2 p = Vector2(2, 3).project(Vector2());
	EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
}

TEST(Vector2, AnglesAndRotation) {
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), (float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(0, 1).angle_to(Vector2(1, 0)), -(float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(1, 3)), (float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(-1, 0).angle(), (float)Math_PI);
	expect_vector2_near(Vector2(1, 0).rotated((float)Math_PI / 2), Vector2(0, 1), "rotated");
	expect_vector2_near(Vector2::from_angle((float)Math_PI), Vector2(-1, 0), "from_angle");
	expect_vector2_eq(Vector2(3, -4).orthogonal(), Vector2(-4, -3), "orthogonal");
	EXPECT_EQ(Vector2(3, 4).cross(Vector2(1, 2)), 2.0f);
	EXPECT_EQ(Vector2(4, 2).aspect(), 2.0f);
}

TEST(Vector2, SlerpInterpolatesAngleAndLengthSeparately) {
	const Vector2 r = Vector2(1, 0).slerp(Vector2(0, 2), 0.5f);
	const float expected = 1.5f * std::sqrt(0.5f);
	EXPECT_NEAR(r.x, expected, 1e-6);
	EXPECT_NEAR(r.y, expected, 1e-6);
	// A zero end falls back to linear interpolation.
	expect_vector2_eq(Vector2().slerp(Vector2(4, 0), 0.25f), Vector2(1, 0), "from zero");
	expect_vector2_eq(Vector2(4, 0).slerp(Vector2(), 0.25f), Vector2(3, 0), "to zero");
}

TEST(Vector2, ComponentFunctions) {
	expect_vector2_eq(Vector2(-1, 4).posmod(3), Vector2(2, 1), "posmod");
	expect_vector2_eq(Vector2(1, -4).posmod(-3), Vector2(-2, -1), "posmod negative");
	expect_vector2_eq(Vector2(-3, 5).posmodv(Vector2(3, 2)), Vector2(0, 1), "posmodv");
	EXPECT_FALSE(std::signbit(Vector2(-3, 0).posmod(3).x));
	expect_vector2_eq(Vector2(1.3f, -2.7f).snapped(Vector2()), Vector2(1.3f, -2.7f), "zero step");
	expect_vector2_eq(Vector2(5, -5).snappedf(10), Vector2(10, 0), "ties round up");
	expect_vector2_eq(Vector2(7, 7).snapped(Vector2(0, 5)), Vector2(7, 5), "one zero step component");
	expect_vector2_eq(Vector2(-2.5f, 2.5f).round(), Vector2(-3, 3), "round half away");
	expect_vector2_eq(Vector2(-2.5f, 2.5f).floor(), Vector2(-3, 2), "floor");
	expect_vector2_eq(Vector2(-2.5f, 2.5f).ceil(), Vector2(-2, 3), "ceil");
	expect_vector2_eq(Vector2(-2.5f, 0).sign(), Vector2(-1, 0), "sign");
	EXPECT_EQ(Vector2(NAN, 1).sign().x, 0.0f);
	expect_vector2_eq(Vector2(-2.5f, 2.5f).abs(), Vector2(2.5f, 2.5f), "abs");
	expect_vector2_eq(Vector2(-5, 5).clamp(Vector2(-1, -1), Vector2(1, 1)), Vector2(-1, 1), "clamp");
	expect_vector2_eq(Vector2(-5, 0.5f).clampf(-1, 1), Vector2(-1, 0.5f), "clampf");
	EXPECT_TRUE(std::isnan(Vector2(NAN, 0).clampf(-1, 1).x));
	expect_vector2_eq(Vector2(1, 5).min(Vector2(2, 3)), Vector2(1, 3), "min");
	expect_vector2_eq(Vector2(1, 5).maxf(2), Vector2(2, 5), "maxf");
	// "a if a < b else b": a NaN on the left gives the right operand.
	EXPECT_EQ(Vector2(NAN, 0).minf(1).x, 1.0f);
	EXPECT_EQ(Vector2(NAN, 0).maxf(1).x, 1.0f);
	EXPECT_EQ(Vector2(2, 2).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(2, 2).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);
}

TEST(Vector2, ApproximateChecks) {
	EXPECT_TRUE(Vector2(100000, 1).is_equal_approx(Vector2(100000.5f, 1.000001f)));
	EXPECT_FALSE(Vector2(1, 0).is_equal_approx(Vector2(1, 0.00001f)));
	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector2(0.00001f, 0).is_zero_approx());
	EXPECT_TRUE(Vector2(1, 2).is_finite());
	EXPECT_FALSE(Vector2(INFINITY, 2).is_finite());
	EXPECT_FALSE(Vector2(1, NAN).is_finite());
}

TEST(Vector2, ConversionToIntegersTruncatesAndIsDefinedForAnyValue) {
	struct Case {
		Vector2 v;
		Vector2i expected;
	};
	const Case cases[] = {
		{ Vector2(-2.7f, 3.9f), Vector2i(-2, 3) },
		{ Vector2(NAN, INFINITY), Vector2i(INT32_MIN, INT32_MIN) },
		{ Vector2(3e9f, -3e9f), Vector2i(INT32_MIN, INT32_MIN) },
		{ Vector2(-2147483648.0f, 2147483520.0f), Vector2i(INT32_MIN, 2147483520) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector2i(c.v), c.expected) << c.v.x << ", " << c.v.y;
	}
	const Vector2 back = Vector2i(16777217, -3);
	EXPECT_EQ(back.x, 16777216.0f); // Nearest float.
	EXPECT_EQ(back.y, -3.0f);
}

TEST(Vector2i, ArithmeticWrapsAndNeverTraps) {
	struct Case {
		Vector2i a, b, quotient, remainder;
	};
	const Case cases[] = {
		{ Vector2i(7, -7), Vector2i(2, 2), Vector2i(3, -3), Vector2i(1, -1) },
		{ Vector2i(-7, 7), Vector2i(-2, -2), Vector2i(3, -3), Vector2i(-1, 1) },
		{ Vector2i(5, -5), Vector2i(0, 0), Vector2i(0, 0), Vector2i(0, 0) },
		{ Vector2i(INT32_MIN, INT32_MIN), Vector2i(-1, 1), Vector2i(INT32_MIN, INT32_MIN), Vector2i(0, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a / c.b, c.quotient) << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
		EXPECT_EQ(c.a % c.b, c.remainder) << c.a.x << "," << c.a.y << " % " << c.b.x << "," << c.b.y;
	}
	EXPECT_EQ(Vector2i(INT32_MIN, 9) / -1, Vector2i(INT32_MIN, -9));
	EXPECT_EQ(Vector2i(INT32_MIN, 9) % -1, Vector2i(0, 0));
	EXPECT_EQ(Vector2i(4, 9) / 0, Vector2i(0, 0));
	EXPECT_EQ(Vector2i(4, 9) % 0, Vector2i(0, 0));
	Vector2i d(INT32_MIN, 8);
	d /= -1;
	EXPECT_EQ(d, Vector2i(INT32_MIN, -8));

	EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(Vector2i(INT32_MIN, 0) - Vector2i(1, 0), Vector2i(INT32_MAX, 0));
	EXPECT_EQ(Vector2i(65536, 3) * Vector2i(65536, 3), Vector2i(0, 9));
	EXPECT_EQ(Vector2i(65536, 3) * 65536, Vector2i(0, 196608));
	EXPECT_EQ(-Vector2i(INT32_MIN, 1), Vector2i(INT32_MIN, -1));
	EXPECT_EQ(Vector2i(INT32_MIN, -3).abs(), Vector2i(INT32_MIN, 3));
	EXPECT_EQ(Vector2i(-9, 0).sign(), Vector2i(-1, 0));
}

TEST(Vector2i, LengthsUseSixtyFourBits) {
	EXPECT_EQ(Vector2i(50000, 50000).length_squared(), 5000000000LL);
	EXPECT_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(INT32_MIN, 0).length_squared(), 4611686018427387904LL);
	// 2^63 does not fit the signed result but the length is still exact.
	EXPECT_EQ(Vector2i(INT32_MIN, INT32_MIN).length(), std::sqrt(9223372036854775808.0));
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	EXPECT_EQ(Vector2i(3, 2).aspect(), 1.5f);
}

TEST(Vector2i, SnappingClampingAndAxes) {
	struct Case {
		int32_t value, step, expected;
	};
	const Case cases[] = {
		{ 5, 10, 10 },
		{ -5, 10, 0 },
		{ -15, 10, -10 },
		{ 7, 0, 7 },
		{ INT32_MAX, 10, INT32_MIN }, // 2147483650 does not fit: the defined out-of-range result.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector2i(c.value, 0).snappedi(c.step).x, c.expected) << c.value << " by " << c.step;
	}
	EXPECT_EQ(Vector2i(7, 7).snapped(Vector2i(5, 0)), Vector2i(5, 7));
	EXPECT_EQ(Vector2i(-5, 5).clamp(Vector2i(-1, -1), Vector2i(1, 1)), Vector2i(-1, 1));
	EXPECT_EQ(Vector2i(0, 9).clampi(2, 4), Vector2i(2, 4));
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).mini(2), Vector2i(1, 2));
	EXPECT_EQ(Vector2i(1, 5).max(Vector2i(2, 3)), Vector2i(2, 5));
	EXPECT_EQ(Vector2i(1, 5).maxi(2), Vector2i(2, 5));
	EXPECT_EQ(Vector2i(2, 2).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(2, 2).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(1, 2).max_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(1, 2).min_axis_index(), Vector2i::AXIS_X);
}

TEST(Vector2, TextForms) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Vector2(1, 0.5f)), "(1.0, 0.5)");
	EXPECT_EQ(text(Vector2(-2, 0.1f)), "(-2.0, 0.1)");
	EXPECT_EQ(text(Vector2i(3, -4)), "(3, -4)");
	EXPECT_EQ(text(Vector2i(INT32_MIN, INT32_MAX)), "(-2147483648, 2147483647)");
}
