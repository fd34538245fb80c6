#include "core/math/plane.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cmath>

static void expect_plane_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-6) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-6) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, 1e-6) << p_what;
}

TEST(Plane, ConstructionAndNormalization) {
	const Plane from_point(Vector3(0, 2, 0), Vector3(5, 3, 1));
	EXPECT_EQ(from_point.normal, Vector3(0, 2, 0)); // Stored unnormalized.
	EXPECT_EQ(from_point.d, 6.0f);

	// Three points: the winding decides which way the unit normal faces.
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	const Plane cw(a, b, c);
	const Plane ccw(a, b, c, COUNTERCLOCKWISE);
	EXPECT_EQ(cw.normal, Vector3(0, 0, -1));
	EXPECT_EQ(ccw.normal, Vector3(0, 0, 1));
	EXPECT_EQ(Plane(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2), COUNTERCLOCKWISE).d, 2.0f);
	EXPECT_EQ(Plane(a, a, a).normal, Vector3()); // Degenerate: zero normal, no NaN.

	EXPECT_EQ(Plane(0, 0, 0, 5).normalized(), Plane(0, 0, 0, 0));
	EXPECT_EQ(Plane(0, 3, 4, 10).normalized(), Plane(0, 0.6f, 0.8f, 2));
	EXPECT_EQ(-Plane(1, 2, 3, 4), Plane(-1, -2, -3, -4));
}

TEST(Plane, PointQueries) {
	const Plane p(Vector3(0, 1, 0), 2);
	EXPECT_EQ(p.get_center(), Vector3(0, 2, 0));
	EXPECT_EQ(Plane(Vector3(0, 2, 0), 3).get_center(), Vector3(0, 6, 0));
	EXPECT_EQ(p.distance_to(Vector3()), -2.0f);
	EXPECT_EQ(p.distance_to(Vector3(7, 5, 7)), 3.0f);
	EXPECT_FALSE(p.is_point_over(Vector3(0, 2, 0))); // On the plane is not over.
	EXPECT_TRUE(p.is_point_over(Vector3(0, 2.001f, 0)));
	EXPECT_TRUE(p.has_point(Vector3(1, 2, 1), 0));
	EXPECT_TRUE(Plane(Vector3(0, 1, 0), 0).has_point(Vector3(0, CMP_EPSILON, 0))); // Exactly at the tolerance.
	EXPECT_FALSE(Plane(Vector3(0, 1, 0), 0).has_point(Vector3(0, 0.00002f, 0)));
	EXPECT_FALSE(p.has_point(Vector3(1, 2, 1), -1));
	EXPECT_FALSE(p.has_point(Vector3(1, 2, 1), NAN));
	EXPECT_EQ(p.project(Vector3(3, 7, -1)), Vector3(3, 2, -1));
	EXPECT_TRUE(Plane(0, 1, 0, 100000).is_equal_approx(Plane(0, 1, 0, 100000.5f)));
	EXPECT_FALSE(Plane(0, 1, 0, 1).is_equal_approx(Plane(0, 1, 0, 1.001f)));
	EXPECT_FALSE(Plane(0, 1, 0, INFINITY).is_finite());
}

TEST(Plane, AnyPerpendicularNormal) {
	EXPECT_EQ(Plane(Vector3(1, 0, 0), 0).get_any_perpendicular_normal(), Vector3(0, 1, 0));
	EXPECT_EQ(Plane(Vector3(0, 1, 0), 0).get_any_perpendicular_normal(), Vector3(1, 0, 0));
	EXPECT_EQ(Plane(Vector3(0, 0, 1), 0).get_any_perpendicular_normal(), Vector3(1, 0, 0));
	const Vector3 n = Vector3(1, 1, 1).normalized();
	EXPECT_NEAR(Plane(n, 0).get_any_perpendicular_normal().dot(n), 0.0f, 1e-6);
}

TEST(Plane, IntersectionOfThreePlanes) {
	Vector3 result(9, 9, 9);
	EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3), &result));
	EXPECT_EQ(result, Vector3(1, 2, 3));
	result = Vector3(9, 9, 9);
	EXPECT_FALSE(Plane(1, 0, 0, 1).intersect_3(Plane(1, 0, 0, 2), Plane(0, 0, 1, 3), &result));
	EXPECT_EQ(result, Vector3(9, 9, 9));                                              // Untouched.
	EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3))); // No output wanted.
}

TEST(Plane, RaysAndSegments) {
	const Plane ground(Vector3(0, 1, 0), 0);
	Vector3 hit;
	EXPECT_TRUE(ground.intersects_ray(Vector3(1, 5, 2), Vector3(0, -1, 0), &hit));
	EXPECT_EQ(hit, Vector3(1, 0, 2));
	EXPECT_FALSE(ground.intersects_ray(Vector3(1, 5, 2), Vector3(0, 1, 0), &hit)); // Pointing away.
	EXPECT_FALSE(ground.intersects_ray(Vector3(1, 5, 2), Vector3(1, 0, 0), &hit)); // Parallel.
	EXPECT_TRUE(ground.intersects_ray(Vector3(3, 0, 3), Vector3(0, 1, 0), &hit));  // Start on the plane.
	EXPECT_EQ(hit, Vector3(3, 0, 3));
	expect_plane_vector_near(hit, Vector3(3, 0, 3), "ray start");

	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 2, 0), Vector3(0, -2, 0), &hit));
	EXPECT_EQ(hit, Vector3(0, 0, 0));
	EXPECT_TRUE(ground.intersects_segment(Vector3(1, 2, 1), Vector3(1, 0, 1), &hit)); // End point on the plane.
	EXPECT_EQ(hit, Vector3(1, 0, 1));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 2, 0), Vector3(0, 1, 0), &hit)); // Stops short.
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 2, 0), Vector3(4, 2, 0), &hit)); // Parallel.
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 2, 0), Vector3(0, -2, 0), nullptr));
}

TEST(Plane, TextFormDropsTheTrailingZeroOfTheDistanceOnly) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Plane(0, 1, 0, 2)), "[N: (0.0, 1.0, 0.0), D: 2]");
	EXPECT_EQ(text(Plane(1, 0, 0, -0.5f)), "[N: (1.0, 0.0, 0.0), D: -0.5]");
}

// The value forms give the point where the pointer forms succeed, and a null value (not a zero
// vector) where they fail.
TEST(Plane, IntersectionsAsValues) {
	const Plane ground(Vector3(0, 1, 0), 0);
	EXPECT_EQ(Plane(1, 0, 0, 1).intersect_3_bind(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3)), Variant(Vector3(1, 2, 3)));
	EXPECT_EQ(ground.intersects_ray_bind(Vector3(1, 5, 2), Vector3(0, -1, 0)), Variant(Vector3(1, 0, 2)));
	EXPECT_EQ(ground.intersects_segment_bind(Vector3(0, 2, 0), Vector3(0, -2, 0)), Variant(Vector3(0, 0, 0)));

	EXPECT_EQ(Plane(1, 0, 0, 1).intersect_3_bind(Plane(1, 0, 0, 2), Plane(0, 0, 1, 3)).get_type(), Variant::NIL);
	EXPECT_EQ(ground.intersects_ray_bind(Vector3(1, 5, 2), Vector3(0, 1, 0)).get_type(), Variant::NIL);
	EXPECT_EQ(ground.intersects_segment_bind(Vector3(0, 2, 0), Vector3(0, 1, 0)).get_type(), Variant::NIL);
}
