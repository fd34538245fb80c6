#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

static void expect_vector4_eq(const Vector4 &p_actual, const Vector4 &p_expected, const char *p_what) {
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(p_actual[i], p_expected[i]) << p_what << " [" << i << "]";
	}
}

TEST(Vector4, AxisScansBreakTiesByPosition) {
	struct Case {
		Vector4 v;
		Vector4::Axis min_axis, max_axis;
	};
	const Case cases[] = {
		{ Vector4(1, 1, 1, 1), Vector4::AXIS_W, Vector4::AXIS_X },
		{ Vector4(3, 1, 1, 2), Vector4::AXIS_Z, Vector4::AXIS_X },
		{ Vector4(3, 1, 3, 2), Vector4::AXIS_Y, Vector4::AXIS_X },
		{ Vector4(0, 1, 2, 3), Vector4::AXIS_X, Vector4::AXIS_W },
		{ Vector4(2, NAN, 5, NAN), Vector4::AXIS_X, Vector4::AXIS_Z }, // NaN never takes over.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis) << c.v.x << " " << c.v.y << " " << c.v.z << " " << c.v.w;
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis) << c.v.x << " " << c.v.y << " " << c.v.z << " " << c.v.w;
		if (c.v.is_finite()) {
			const Vector4i vi(c.v);
			EXPECT_EQ((int)vi.min_axis_index(), (int)c.min_axis);
			EXPECT_EQ((int)vi.max_axis_index(), (int)c.max_axis);
		}
	}
}

TEST(Vector4, LengthsAndNormalization) {
	EXPECT_EQ(Vector4(1, 2, 2, 4).length(), 5.0f);
	EXPECT_EQ(Vector4(1, 2, 2, 4).length_squared(), 25.0f);
	expect_vector4_eq(Vector4().normalized(), Vector4(), "zero");
	expect_vector4_eq(Vector4(0, 0, 0, -2).normalized(), Vector4(0, 0, 0, -1), "axis");
	expect_vector4_eq(Vector4(1, 2, 3, 4).direction_to(Vector4(1, 2, 3, 4)), Vector4(), "to itself");
	expect_vector4_eq(Vector4(1, 1, 1, 1).direction_to(Vector4(1, 1, 1, 3)), Vector4(0, 0, 0, 1), "direction");
	EXPECT_TRUE(Vector4(0, 0, 0.9995f, 0).is_normalized());
	EXPECT_FALSE(Vector4(0, 0, 0.999f, 0).is_normalized());
	EXPECT_EQ(Vector4(1, 1, 1, 1).distance_to(Vector4(2, 3, 3, 5)), 5.0f);
	EXPECT_EQ(Vector4(1, 1, 1, 1).distance_squared_to(Vector4(2, 3, 3, 5)), 25.0f);
	EXPECT_EQ(Vector4(1, 2, 3, 4).dot(Vector4(1, -1, 1, -1)), -2.0f);
	const Vector4 inv = Vector4(2, -4, 0, 1).inverse();
	expect_vector4_eq(inv, Vector4(0.5f, -0.25f, INFINITY, 1), "inverse");
}

TEST(Vector4, ComponentFunctions) {
	expect_vector4_eq(Vector4(-2.5f, 2.5f, -0.4f, 0.5f).round(), Vector4(-3, 3, -0.0f, 1), "round");
	expect_vector4_eq(Vector4(-2.5f, 2.5f, 0, 0).floor(), Vector4(-3, 2, 0, 0), "floor");
	expect_vector4_eq(Vector4(-2.5f, 2.5f, 0, 0).ceil(), Vector4(-2, 3, 0, 0), "ceil");
	expect_vector4_eq(Vector4(-2.5f, 2.5f, 0, NAN).sign(), Vector4(-1, 1, 0, 0), "sign");
	expect_vector4_eq(Vector4(-2.5f, 2.5f, 0, -0.0f).abs(), Vector4(2.5f, 2.5f, 0, 0), "abs");
	expect_vector4_eq(Vector4(-1, 4, -3, 2).posmod(3), Vector4(2, 1, 0, 2), "posmod");
	expect_vector4_eq(Vector4(-1, 4, -3, 2).posmodv(Vector4(3, -3, 3, 2)), Vector4(2, -2, 0, 0), "posmodv");
	expect_vector4_eq(Vector4(5, -5, -15, 7).snappedf(10), Vector4(10, 0, -10, 10), "snappedf");
	expect_vector4_eq(Vector4(5, -5, -15, 7).snapped(Vector4(10, 0, 10, 0)), Vector4(10, -5, -10, 7), "zero steps");
	expect_vector4_eq(Vector4(-5, 5, 0, 0.5f).clampf(-1, 1), Vector4(-1, 1, 0, 0.5f), "clampf");
	expect_vector4_eq(Vector4(-5, 5, 0, 0.5f).clamp(Vector4(0, 0, 1, 0), Vector4(1, 1, 2, 1)), Vector4(0, 1, 1, 0.5f), "clamp");
	expect_vector4_eq(Vector4(1, 5, 3, -1).min(Vector4(2, 3, 3, 0)), Vector4(1, 3, 3, -1), "min");
	expect_vector4_eq(Vector4(1, 5, 3, -1).maxf(2), Vector4(2, 5, 3, 2), "maxf");
	expect_vector4_eq(Vector4(0, 1, 2, 3).lerp(Vector4(4, 1, -2, 3), 0.25f), Vector4(1, 1, 1, 3), "lerp");
	expect_vector4_eq(Vector4().cubic_interpolate(Vector4(1, 2, 3, 4), Vector4(), Vector4(), 1), Vector4(1, 2, 3, 4), "cubic");
	EXPECT_TRUE(Vector4(1, 2, 3, 100000).is_equal_approx(Vector4(1, 2, 3, 100000.5f)));
	EXPECT_FALSE(Vector4(1, 2, 3, 4).is_equal_approx(Vector4(1, 2, 3, 4.001f)));
	EXPECT_TRUE(Vector4(0, 0, 0, 0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, NAN, 0).is_finite());
}

TEST(Vector4i, ConversionsArithmeticAndLengths) {
	EXPECT_EQ(Vector4i(Vector4(-1.5f, 2.5f, 0.9f, -0.9f)), Vector4i(-1, 2, 0, 0));
	EXPECT_EQ(Vector4i(Vector4(NAN, INFINITY, -3e9f, 1)), Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, 1));
	expect_vector4_eq(Vector4i(1, -2, 16777217, 0), Vector4(1, -2, 16777216, 0), "to float");

	EXPECT_EQ(Vector4i(7, -7, INT32_MIN, 5) / Vector4i(2, 2, -1, 0), Vector4i(3, -3, INT32_MIN, 0));
	EXPECT_EQ(Vector4i(7, -7, INT32_MIN, 5) % Vector4i(2, 2, -1, 0), Vector4i(1, -1, 0, 0));
	EXPECT_EQ(Vector4i(7, -7, INT32_MIN, 5) / 0, Vector4i());
	EXPECT_EQ(Vector4i(INT32_MAX, 0, 0, 0) + Vector4i(1, 0, 0, 0), Vector4i(INT32_MIN, 0, 0, 0));
	EXPECT_EQ(-Vector4i(INT32_MIN, 1, 0, 0), Vector4i(INT32_MIN, -1, 0, 0));
	EXPECT_EQ(Vector4i(INT32_MIN, -2, 0, 3).abs(), Vector4i(INT32_MIN, 2, 0, 3));
	EXPECT_EQ(Vector4i(INT32_MIN, -2, 0, 3).sign(), Vector4i(-1, -1, 0, 1));

	EXPECT_EQ(Vector4i(1, 2, 2, 4).length_squared(), 25);
	EXPECT_EQ(Vector4i(1, 2, 2, 4).length(), 5.0);
	EXPECT_EQ(Vector4i(50000, 50000, 50000, 50000).length_squared(), 10000000000LL);
	// 4 * 2^62 = 2^64: the length is still right.
	EXPECT_EQ(Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN).length(), 4294967296.0);
	// The exact 64-bit sum is rounded to a double once, not as two pair sums.
	EXPECT_EQ(Vector4i(1584535105, 597746644, 1373978950, 1466231107).length(), std::sqrt(double(6905704363568171710LL)));
	EXPECT_EQ(Vector4i(1, 1, 1, 1).distance_to(Vector4i(2, 3, 3, 5)), 5.0);
	EXPECT_EQ(Vector4i(1, 1, 1, 1).distance_squared_to(Vector4i(2, 3, 3, 5)), 25);

	EXPECT_EQ(Vector4i(5, -5, -15, 7).snappedi(10), Vector4i(10, 0, -10, 10));
	EXPECT_EQ(Vector4i(5, -5, -15, INT32_MAX).snapped(Vector4i(0, 10, 10, 10)), Vector4i(5, 0, -10, INT32_MIN));
	EXPECT_EQ(Vector4i(-5, 5, 0, 1).clampi(-1, 1), Vector4i(-1, 1, 0, 1));
	EXPECT_EQ(Vector4i(1, 5, 3, -1).mini(2), Vector4i(1, 2, 2, -1));
	EXPECT_EQ(Vector4i(1, 5, 3, -1).max(Vector4i(2, 3, 3, 0)), Vector4i(2, 5, 3, 0));
}

TEST(Vector4, TextForms) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Vector4(1, -2, 0.25f, 0)), "(1.0, -2.0, 0.25, 0.0)");
	EXPECT_EQ(text(Vector4i(1, -2, 3, INT32_MIN)), "(1, -2, 3, -2147483648)");
}
