#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

static void quaternion_expect_near(const Quaternion &p_actual, const Quaternion &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.w, p_expected.w, p_tolerance) << p_what;
}

// The same rotation: q or -q.
static void quaternion_expect_same_rotation(const Quaternion &p_actual, const Quaternion &p_expected, float p_tolerance, const char *p_what) {
	quaternion_expect_near(p_actual.dot(p_expected) < 0 ? -p_actual : p_actual, p_expected, p_tolerance, p_what);
}

static void quaternion_expect_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

TEST(Quaternion, ConstructionFromAxisAngle) {
	EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(sizeof(Quaternion), 16u);

	// A zero axis gives the zero quaternion, not the identity.
	EXPECT_EQ(Quaternion(Vector3(), 1.0f), Quaternion(0, 0, 0, 0));

	// The axis is divided by its length.
	const Quaternion q(Vector3(0, 0, 2), 1.0f);
	EXPECT_EQ(q, Quaternion(0, 0, Math::sin(0.5f), Math::cos(0.5f)));
	EXPECT_TRUE(q.is_normalized());
	quaternion_expect_near(q, Basis(Vector3(0, 0, 1), 1.0f).get_quaternion(), 1e-6f, "matches the basis");
}

TEST(Quaternion, ShortestArc) {
	struct Case {
		Vector3 from;
		Vector3 to;
	};
	const Case cases[] = {
		{ Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(2, 0, 0), Vector3(0, 0, -3) },
		{ Vector3(1, 2, 3), Vector3(-3, 0.5f, 1) },
		// Opposite directions: a half turn about some perpendicular.
		{ Vector3(1, 0, 0), Vector3(-1, 0, 0) },
		{ Vector3(1, 1, 1), Vector3(-1, -1, -1) },
		{ Vector3(0.2f, -3, 1), Vector3(-0.2f, 3, -1) },
	};
	for (const Case &c : cases) {
		const Quaternion q(c.from, c.to);
		// Every arc is a unit quaternion, opposite directions included.
		EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
		quaternion_expect_vector_near(q.xform(c.from.normalized()), c.to.normalized(), 1e-5f, "turns from onto to");
	}
	EXPECT_EQ(Quaternion(Vector3(0, 3, 0), Vector3(0, 1, 0)), Quaternion());
	EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(-1, 0, 0)).w, 0.0f);
}

TEST(Quaternion, FromEulerIsYXZ) {
	const Vector3 angles[] = { Vector3(0.3f, -0.7f, 1.1f), Vector3(-1.2f, 2.5f, 0.1f), Vector3() };
	for (const Vector3 &e : angles) {
		Basis b;
		b.set_euler(e, EULER_ORDER_YXZ);
		const Quaternion q = Quaternion::from_euler(e);
		quaternion_expect_same_rotation(q, b.get_quaternion(), 1e-6f, "from_euler");
		quaternion_expect_vector_near(q.get_euler(EULER_ORDER_YXZ), e, 1e-5f, "get_euler");
	}
}

TEST(Quaternion, ProductAndTransformMatchTheBasis) {
	const Quaternion a(Vector3(1, 2, 3).normalized(), 0.8f);
	const Quaternion b(Vector3(-1, 0, 2).normalized(), -1.9f);
	quaternion_expect_same_rotation(a * b, (Basis(a) * Basis(b)).get_quaternion(), 1e-6f, "product");
	Quaternion c = a;
	c *= b;
	EXPECT_EQ(c, a * b);
	// The Hamilton product on basis quaternions: i · j = k.
	EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));

	const Vector3 v(0.5f, -2, 4);
	quaternion_expect_vector_near(a.xform(v), Basis(a).xform(v), 1e-5f, "xform");
	quaternion_expect_vector_near(a.xform_inv(a.xform(v)), v, 1e-5f, "xform_inv");
	EXPECT_EQ(a.inverse(), Quaternion(-a.x, -a.y, -a.z, a.w));
}

TEST(Quaternion, ArithmeticAndComparison) {
	const Quaternion q(5, 7, 10, 14);
	// Division multiplies by the reciprocal, which rounds differently from a true division here.
	const float r = 1.0f / 3.0f;
	EXPECT_EQ(q / 3.0f, Quaternion(5 * r, 7 * r, 10 * r, 14 * r));
	EXPECT_NE((q / 3.0f).x, 5.0f / 3.0f);
	EXPECT_EQ(q + Quaternion(1, 1, 1, 1), Quaternion(6, 8, 11, 15));
	EXPECT_EQ(q - Quaternion(1, 1, 1, 1), Quaternion(4, 6, 9, 13));
	EXPECT_EQ(-q, Quaternion(-5, -7, -10, -14));
	EXPECT_EQ(q * 2.0f, Quaternion(10, 14, 20, 28));
	EXPECT_EQ(2.0f * q, Quaternion(10, 14, 20, 28));
	EXPECT_EQ(q.dot(Quaternion(1, 0, 0, 1)), 19.0f);
	EXPECT_EQ(Quaternion(0, 3, 0, 4).length(), 5.0f);
	quaternion_expect_near(Quaternion(0, 3, 0, 4).normalized(), Quaternion(0, 0.6f, 0, 0.8f), 1e-7f, "normalized");

	EXPECT_TRUE(Quaternion(0, 0, 0, 1.0004f).is_normalized());
	EXPECT_FALSE(Quaternion(0, 0, 0, 1.0006f).is_normalized());

	EXPECT_TRUE(q.is_equal_approx(Quaternion(5.00004f, 7, 10, 14)));
	EXPECT_FALSE(q.is_equal_approx(Quaternion(5.0001f, 7, 10, 14)));
	const Quaternion n(0, NAN, 0, 1);
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(q.is_finite());
}

TEST(Quaternion, AnglesAndAxis) {
	EXPECT_EQ(Quaternion().get_angle(), 0.0f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1).get_angle(), 6.2831855f);
	EXPECT_EQ(Quaternion(0, 0, 0, 1.5f).get_angle(), 0.0f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1.5f).get_angle(), 6.2831855f);

	const Quaternion q(Vector3(0, 1, 0), 1.2f);
	EXPECT_NEAR(q.get_angle(), 1.2f, 1e-6f);
	quaternion_expect_vector_near(q.get_axis(), Vector3(0, 1, 0), 1e-6f, "axis");
	// Nearly no rotation: the vector part is returned as it is.
	EXPECT_EQ(Quaternion(0.001f, 0, 0, 0.999995f).get_axis(), Vector3(0.001f, 0, 0));

	EXPECT_EQ(q.angle_to(-q), 0.0f);
	EXPECT_NEAR(Quaternion().angle_to(q), 1.2f, 1e-5f);
}

TEST(Quaternion, ExponentialAndLogarithm) {
	const Quaternion q(Vector3(1, -2, 2).normalized(), 1.3f);
	const Quaternion l = q.log();
	EXPECT_EQ(l.w, 0.0f);
	quaternion_expect_vector_near(Vector3(l.x, l.y, l.z), Vector3(1, -2, 2).normalized() * 1.3f, 1e-5f, "log");
	quaternion_expect_near(l.exp(), q, 1e-6f, "exp undoes log");

	// A vector part shorter than 0.00001 gives the identity, whatever w is.
	EXPECT_EQ(Quaternion(0.000001f, 0, 0, 7).exp(), Quaternion());
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
}

TEST(Quaternion, Slerp) {
	const Quaternion a(Vector3(0, 0, 1), 0.2f);
	const Quaternion b(Vector3(0, 0, 1), 1.4f);
	quaternion_expect_near(a.slerp(b, 0.5f), Quaternion(Vector3(0, 0, 1), 0.8f), 1e-6f, "halfway");
	quaternion_expect_near(a.slerp(b, 0.0f), a, 1e-7f, "start");
	quaternion_expect_near(a.slerp(b, 1.0f), b, 1e-6f, "end");

	// q and -q: the flip makes the dot +1 and the blend is q itself.
	EXPECT_EQ(a.slerp(-a, 0.3f), a);
	// The shorter way: towards -b gives the same rotation as towards b.
	quaternion_expect_near(a.slerp(-b, 0.5f), a.slerp(b, 0.5f), 1e-6f, "shortest path");

	// A dot of exactly 0 goes through acos: omega = π/2.
	const Quaternion half = Quaternion().slerp(Quaternion(1, 0, 0, 0), 0.5f);
	quaternion_expect_near(half, Quaternion((real_t)Math_SQRT12, 0, 0, (real_t)Math_SQRT12), 1e-7f, "dot 0");

	// The result is not normalized again.
	const Quaternion lengthened = Quaternion(0, 0, 0, 2).slerp(Quaternion(0, 0, 0, 2), 0.5f);
	EXPECT_EQ(lengthened, Quaternion(0, 0, 0, 2));
}

TEST(Quaternion, SlerpWeightsUseDoubleForTheStartScale) {
	// The weight of the start is computed in double and rounded once; computing it in float gives a
	// different last bit for some weights, which animation playback would then disagree on.
	const Quaternion a(Vector3(1, 2, 3).normalized(), 0.3f);
	const Quaternion b(Vector3(-2, 1, 0.5f).normalized(), 2.1f);
	int differs_from_float = 0;
	for (int i = 0; i <= 64; i++) {
		const float w = i / 64.0f;
		const float omega = Math::acos(a.dot(b));
		const float sinom = Math::sin(omega);
		const float scale0 = (float)(std::sin((1.0 - (double)w) * (double)omega) / (double)sinom);
		const float scale0_float = Math::sin((1.0f - w) * omega) / sinom;
		const float scale1 = Math::sin(w * omega) / sinom;
		const Quaternion expected(scale0 * a.x + scale1 * b.x, scale0 * a.y + scale1 * b.y, scale0 * a.z + scale1 * b.z, scale0 * a.w + scale1 * b.w);
		EXPECT_EQ(a.slerp(b, w), expected) << "weight " << w;
		differs_from_float += scale0 != scale0_float;
	}
	EXPECT_GT(differs_from_float, 0);
}

TEST(Quaternion, SlerpNoInvert) {
	const Quaternion a(Vector3(0, 1, 0), 0.5f);
	// Nearly equal: this, whatever the weight.
	const Quaternion near_a(Vector3(0, 1, 0), 0.51f);
	EXPECT_EQ(a.slerpni(near_a, 0.7f), a);
	EXPECT_EQ(a.slerpni(-near_a, 0.7f), a);

	// No shortest-path flip: towards -b takes the long way round.
	const Quaternion b(Vector3(0, 1, 0), 2.5f);
	quaternion_expect_near(a.slerpni(b, 0.5f), Quaternion(Vector3(0, 1, 0), 1.5f), 1e-6f, "halfway");
	const Quaternion long_way = a.slerpni(-b, 0.5f);
	EXPECT_LT(long_way.dot(a.slerp(-b, 0.5f)), 0.9f);
}

TEST(Quaternion, SphericalCubicInterpolation) {
	const Quaternion pre(Vector3(1, 0, 0), -0.4f);
	const Quaternion from(Vector3(0.2f, 1, 0).normalized(), 0.3f);
	const Quaternion to(Vector3(0, 1, 0.3f).normalized(), 1.2f);
	const Quaternion post(Vector3(0, 0, 1), 2.0f);

	const Quaternion canonical_from = Basis(from).get_rotation_quaternion();
	quaternion_expect_near(from.spherical_cubic_interpolate(to, pre, post, 0.0f), canonical_from, 1e-6f, "weight 0");
	quaternion_expect_same_rotation(from.spherical_cubic_interpolate(to, pre, post, 1.0f), to, 1e-5f, "weight 1");

	// Negating any input changes nothing: the inputs are canonicalised through a basis first.
	const Quaternion mid = from.spherical_cubic_interpolate(to, pre, post, 0.4f);
	EXPECT_EQ((-from).spherical_cubic_interpolate(to, pre, post, 0.4f), mid);
	EXPECT_EQ(from.spherical_cubic_interpolate(-to, pre, post, 0.4f), mid);
	EXPECT_EQ(from.spherical_cubic_interpolate(to, -pre, post, 0.4f), mid);
	EXPECT_EQ(from.spherical_cubic_interpolate(to, pre, -post, 0.4f), mid);
	EXPECT_NEAR(mid.length(), 1.0f, 1e-5f);

	// With the pre and post rotations on the same great circle, the curve stays on it.
	const Vector3 axis(0, 0, 1);
	const Quaternion on_circle = Quaternion(axis, 0.5f).spherical_cubic_interpolate(Quaternion(axis, 1.0f), Quaternion(axis, 0.0f), Quaternion(axis, 1.5f), 0.5f);
	quaternion_expect_same_rotation(on_circle, Quaternion(axis, 0.75f), 1e-5f, "great circle");

	// Times spaced like the plain form's uniform knots give the same curve.
	for (float w : { 0.0f, 0.25f, 0.6f, 1.0f }) {
		quaternion_expect_near(from.spherical_cubic_interpolate_in_time(to, pre, post, w, 1.0f, -1.0f, 2.0f),
		        from.spherical_cubic_interpolate(to, pre, post, w), 1e-5f, "uniform times");
	}
	EXPECT_EQ((-from).spherical_cubic_interpolate_in_time(to, -pre, post, 0.3f, 0.5f, -2.0f, 0.6f),
	        from.spherical_cubic_interpolate_in_time(to, pre, -post, 0.3f, 0.5f, -2.0f, 0.6f));
}

TEST(Quaternion, TextFormDropsTheTrailingZero) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(text(Quaternion(0.5f, -1, 2.25f, 0)), "(0.5, -1, 2.25, 0)");
}
