#include "core/math/math_funcs.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>

TEST(MathFuncs, ApproximateEqualityTakesItsToleranceFromTheLeftOperand) {
	struct Case {
		float a, b;
		bool equal;
	};
	const float inf = std::numeric_limits<float>::infinity();
	const Case cases[] = {
		{ 100000.0f, 100000.5f, true }, // Tolerance 1.0 from |a|.
		{ 100000.0f, 100001.5f, false },
		{ 0.0f, 0.000009f, true }, // Tolerance raised to 1e-5.
		{ 0.0f, 0.00001f, false }, // Strictly below the tolerance.
		{ inf, inf, true },        // Exact equality comes first.
		{ inf, -inf, false },
		{ NAN, NAN, false },
		{ 1.0f, 1.0000099f, true },
		// The relative tolerance of a large left operand covers a small right one, not the other way.
		{ 1e6f, 1e6f + 9.0f, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " " << c.b;
	}
	EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.4f, 0.5f));
	EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.5f, 0.5f));
	EXPECT_TRUE(Math::is_zero_approx(-0.0000099f));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_EQ(std::bit_cast<uint32_t>(CMP_EPSILON), 0x3727c5acu);
	EXPECT_EQ(std::bit_cast<uint32_t>(UNIT_EPSILON), 0x3a83126fu);
}

TEST(MathFuncs, FposmodTakesTheDivisorsSignAndNeverGivesNegativeZero) {
	struct Case {
		float x, y, expected;
	};
	const Case cases[] = {
		{ -1, 3, 2 },
		{ 1, -3, -2 },
		{ 7.5f, 2, 1.5f },
		{ -3, 3, 0 },
		{ -0.0f, 3, 0 },
	};
	for (const Case &c : cases) {
		const float r = Math::fposmod(c.x, c.y);
		EXPECT_EQ(r, c.expected) << c.x << " mod " << c.y;
		EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.x << " mod " << c.y;
		EXPECT_EQ(Math::fposmod((double)c.x, (double)c.y), (double)c.expected);
	}
	EXPECT_FALSE(std::signbit(Math::fposmod(-3.0, 3.0)));
}

TEST(MathFuncs, SnappingRoundsHalfUpInDouble) {
	struct Case {
		double value, step, expected;
	};
	const Case cases[] = {
		{ 5, 10, 10 },
		{ -5, 10, 0 },
		{ -15, 10, -10 },
		{ 7.3, 0, 7.3 },
		{ 0.26, 0.25, 0.25 },
		{ 1.3, -0.5, 1.5 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::snapped(c.value, c.step), c.expected) << c.value << " by " << c.step;
	}
	EXPECT_TRUE(std::isnan(Math::snapped(3.0, NAN))); // A NaN step is not a zero step.
}

TEST(MathFuncs, StepDecimalsGiveThePositionOfTheFirstNonZeroDecimal) {
	struct Case {
		double step;
		int expected;
	};
	const Case cases[] = {
		{ 1.0, 0 },
		{ 0.5, 1 },
		{ 0.25, 1 },
		{ 0.05, 2 },
		{ 0.001, 3 },
		{ -0.01, 2 },
		{ 5, 0 },
		{ 0.0000000001, 0 }, // Below the last threshold.
		{ 0, 0 },
		{ 1e12, 0 }, // Beyond the 32-bit range: defined, integral.
		{ -1e300, 0 },
		{ NAN, 0 },
		{ INFINITY, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.expected) << c.step;
	}
	EXPECT_EQ(Math::range_step_decimals(0), 16);
	EXPECT_EQ(Math::range_step_decimals(-1), 16);
	EXPECT_EQ(Math::range_step_decimals(1e-14), 16);
	EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

TEST(MathFuncs, EaseClampsAndFollowsTheCurveKinds) {
	struct Case {
		double x, curve, expected;
	};
	const Case cases[] = {
		{ 0.5, 0, 0 },
		{ 0.5, NAN, 0 },
		{ -3, 2, 0 },
		{ 2, 2, 1 },
		{ 0.5, 2, 0.25 },
		{ 0.5, 1, 0.5 },
		{ 0.25, 0.5, 1.0 - 0.75 * 0.75 },
		{ 0.25, -2, 0.125 },
		{ 0.5, -2, 0.5 },
		{ 0.75, -2, 0.875 },
	};
	for (const Case &c : cases) {
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.expected) << c.x << " " << c.curve;
	}
}

TEST(MathFuncs, InterpolationKeepsTheFloatGroupingsOfItsFormulas) {
	// Expected bits computed independently with every 32-bit operation rounded in the formula's order.
	EXPECT_EQ(std::bit_cast<uint32_t>(Math::cubic_interpolate(1.1f, 2.7f, 0.3f, -4.2f, 0.37f)), 0x3ffff9bbu);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math::bezier_interpolate(0.2f, 1.7f, -2.3f, 3.1f, 0.61f)), 0x3e3fdd1cu);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math::bezier_derivative(0.2f, 1.7f, -2.3f, 3.1f, 0.61f)), 0x3f805e08u);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math::cubic_interpolate_in_time(1.1f, 2.7f, 0.3f, -4.2f, 0.37f, 1.5f, -0.8f, 2.9f)), 0x400559aeu);

	// End points and the degenerate knot times.
	EXPECT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.0f), 1.0f);
	EXPECT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 1.0f), 2.0f);
	EXPECT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 0.0f, 0.0f, 0.0f), 1.5f);
	EXPECT_EQ(Math::lerp(2.0f, 4.0f, 0.25f), 2.5f);
	EXPECT_EQ(Math::lerp(2.0, 4.0, 1.5), 5.0);
}

TEST(MathFuncs, FloatToIntegerConversionsAreDefinedForEveryInput) {
	const double inf = std::numeric_limits<double>::infinity();
	struct Case32 {
		double value;
		int32_t expected;
	};
	const Case32 cases32[] = {
		{ 2.9, 2 },
		{ -2.9, -2 },
		{ 2147483647.0, INT32_MAX },
		{ 2147483647.9, INT32_MAX },
		{ -2147483648.0, INT32_MIN },
		{ -2147483648.9, INT32_MIN },
		{ 2147483648.0, INT32_MIN },
		{ -2147483649.0, INT32_MIN },
		{ 1e30, INT32_MIN },
		{ inf, INT32_MIN },
		{ -inf, INT32_MIN },
		{ NAN, INT32_MIN },
	};
	for (const Case32 &c : cases32) {
		EXPECT_EQ(Math::float_to_int32(c.value), c.expected) << c.value;
	}
	struct Case64 {
		double value;
		int64_t expected;
	};
	const Case64 cases64[] = {
		{ -7.5, -7 },
		{ 9007199254740993.0, 9007199254740992LL },
		{ -9223372036854775808.0, INT64_MIN },
		{ 9223372036854775808.0, INT64_MIN },
		{ 9223372036854774784.0, 9223372036854774784LL }, // The largest double below 2^63.
		{ inf, INT64_MIN },
		{ NAN, INT64_MIN },
	};
	for (const Case64 &c : cases64) {
		EXPECT_EQ(Math::float_to_int64(c.value), c.expected) << c.value;
	}
}

TEST(MathFuncs, IntegerDivisionAndRemainderNeverTrap) {
	struct Case {
		int32_t a, b, quotient, remainder, posmod;
	};
	const Case cases[] = {
		{ 7, 2, 3, 1, 1 },
		{ -7, 2, -3, -1, 1 },
		{ 7, -2, -3, 1, -1 },
		{ -7, -2, 3, -1, -1 },
		{ 5, 0, 0, 0, 0 },
		{ INT32_MIN, -1, INT32_MIN, 0, 0 },
		{ INT32_MIN, 0, 0, 0, 0 },
		{ INT32_MIN, 1, INT32_MIN, 0, 0 },
		{ INT32_MAX, -1, -INT32_MAX, 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::int_div(c.a, c.b), c.quotient) << c.a << " / " << c.b;
		EXPECT_EQ(Math::int_mod(c.a, c.b), c.remainder) << c.a << " % " << c.b;
		EXPECT_EQ(Math::posmod((int64_t)c.a, (int64_t)c.b), c.posmod) << c.a << " posmod " << c.b;
	}
	EXPECT_EQ(Math::int_div(INT64_MIN, (int64_t)-1), INT64_MIN);
	EXPECT_EQ(Math::int_mod(INT64_MIN, (int64_t)-1), 0);
	EXPECT_EQ(Math::posmod(INT64_MIN, (int64_t)-1), 0);
	EXPECT_EQ(Math::posmod((int64_t)-1, (int64_t)0), 0);
	EXPECT_EQ(Math::posmod((int64_t)-10, (int64_t)3), 2);

	EXPECT_EQ(Math::wrapping_add(INT32_MAX, 1), INT32_MIN);
	EXPECT_EQ(Math::wrapping_sub(INT32_MIN, 1), INT32_MAX);
	EXPECT_EQ(Math::wrapping_mul(65536, 65536), 0);
	EXPECT_EQ(Math::wrapping_neg(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::abs(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::abs((int64_t)-5), 5);
}

TEST(MathFuncs, SignAndRoundingOfFloats) {
	EXPECT_EQ(Math::sign(NAN), 0.0);
	EXPECT_EQ(Math::sign(-0.0f), 0.0f);
	EXPECT_EQ(Math::sign(-3.0f), -1.0f);
	EXPECT_EQ(Math::round(-2.5f), -3.0f); // Half away from zero.
	EXPECT_EQ(Math::round(2.5f), 3.0f);
	EXPECT_EQ(Math::round(0.49999997f), 0.0f);
	float s, c;
	Math::sincos(0.5f, s, c);
	EXPECT_EQ(s, sinf(0.5f));
	EXPECT_EQ(c, cosf(0.5f));
}
