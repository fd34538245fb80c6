#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

static void expect_rect2_eq(const Rect2 &p_actual, const Rect2 &p_expected, const char *p_what) {
	EXPECT_EQ(p_actual.position.x, p_expected.position.x) << p_what;
	EXPECT_EQ(p_actual.position.y, p_expected.position.y) << p_what;
	EXPECT_EQ(p_actual.size.x, p_expected.size.x) << p_what;
	EXPECT_EQ(p_actual.size.y, p_expected.size.y) << p_what;
}

TEST(Rect2, PointsOnTheFarEdgesAreOutside) {
	const Rect2 r(0, 0, 10, 10);
	struct Case {
		Vector2 point;
		bool inside;
	};
	const Case cases[] = {
		{ Vector2(0, 0), true },
		{ Vector2(9.99f, 9.99f), true },
		{ Vector2(10, 5), false },
		{ Vector2(5, 10), false },
		{ Vector2(-0.01f, 5), false },
		{ Vector2(NAN, NAN), true }, // NaN passes every test.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(r.has_point(c.point), c.inside) << c.point.x << ", " << c.point.y;
	}
	EXPECT_FALSE(Rect2(0, 0, -4, -6).has_point(Vector2(-1, -1)));
	EXPECT_FALSE(Rect2(0, 0, -4, -6).has_area());
	EXPECT_EQ(Rect2(0, 0, -4, -6).get_area(), 24.0f);
	EXPECT_TRUE(Rect2(0, 0, 1, 1).has_area());
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_center(), Vector2(2.5f, 4));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_end(), Vector2(4, 6));
}

TEST(Rect2, OverlapContainmentAndCombination) {
	const Rect2 a(0, 0, 10, 10);
	EXPECT_FALSE(a.intersects(Rect2(10, 0, 5, 5)));
	EXPECT_TRUE(a.intersects(Rect2(10, 0, 5, 5), true));
	EXPECT_FALSE(Rect2(0, 0, 1, 1).intersects(Rect2(1, 0, 1, 1)));
	EXPECT_TRUE(Rect2(0, 0, 1, 1).intersects(Rect2(1, 0, 1, 1), true));
	EXPECT_FALSE(a.intersects(Rect2(11, 0, 5, 5), true));
	expect_rect2_eq(a.intersection(Rect2(10, 0, 5, 5)), Rect2(), "touching gives the empty rectangle");
	expect_rect2_eq(a.intersection(Rect2(20, 20, 5, 5)), Rect2(), "disjoint");
	expect_rect2_eq(a.intersection(Rect2(5, 5, 10, 10)), Rect2(5, 5, 5, 5), "overlap");
	expect_rect2_eq(a.merge(Rect2(5, 5, 10, 10)), Rect2(0, 0, 15, 15), "merge");
	expect_rect2_eq(Rect2(5, 5, 1, 1).merge(Rect2()), Rect2(0, 0, 6, 6), "empty rectangle still counts");
	EXPECT_TRUE(a.encloses(a));
	EXPECT_FALSE(a.encloses(Rect2(0, 0, 10.5f, 1)));
	EXPECT_FALSE(a.encloses(Rect2(NAN, 0, 1, 1)));
	expect_rect2_eq(Rect2(0, 0, 1, 1).expand(Vector2(3, -2)), Rect2(0, -2, 3, 3), "expand");
	expect_rect2_eq(Rect2(0, 0, 1, 1).expand(Vector2(NAN, 2)), Rect2(0, 0, 1, 2), "NaN axis unchanged");
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_support(Vector2(0, 1)), Vector2(1, 6));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_support(Vector2(-1, -1)), Vector2(1, 2));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_support(Vector2(1, 1)), Vector2(4, 6));
}

TEST(Rect2, GrowingAndAbs) {
	const Rect2 a(0, 0, 10, 10);
	expect_rect2_eq(a.grow(-6), Rect2(6, 6, -2, -2), "grow negative");
	expect_rect2_eq(a.grow(1), Rect2(-1, -1, 12, 12), "grow");
	expect_rect2_eq(a.grow_side(SIDE_LEFT, 2), Rect2(-2, 0, 12, 10), "left");
	expect_rect2_eq(a.grow_side(SIDE_TOP, 2), Rect2(0, -2, 10, 12), "top");
	expect_rect2_eq(a.grow_side(SIDE_RIGHT, 2), Rect2(0, 0, 12, 10), "right");
	expect_rect2_eq(a.grow_side(SIDE_BOTTOM, 2), Rect2(0, 0, 10, 12), "bottom");
	expect_rect2_eq(a.grow_side_bind(4, 2), a, "side 4");
	expect_rect2_eq(a.grow_side_bind(uint32_t(-1), 2), a, "side -1");
	expect_rect2_eq(a.grow_individual(1, 2, 3, 4), Rect2(-1, -2, 14, 16), "individual");
	expect_rect2_eq(Rect2(0, 0, -4, -6).abs(), Rect2(-4, -6, 4, 6), "abs");
	const Rect2 neg_zero = Rect2(1, 1, -0.0f, 2).abs();
	EXPECT_FALSE(std::signbit(neg_zero.size.x));
}

TEST(Rect2, DistanceToThePoint) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_EQ(r.distance_to(Vector2(5, 5)), 0.0f);
	EXPECT_EQ(r.distance_to(Vector2(-3, 5)), 3.0f);
	EXPECT_EQ(r.distance_to(Vector2(5, 14)), 4.0f);
	EXPECT_EQ(r.distance_to(Vector2(-3, -1)), 1.0f); // The nearer of the two sides beyond.
}

TEST(Rect2, SegmentTestReportsEntryPointAndNormal) {
	const Rect2 box(0, 0, 1, 1);
	struct Case {
		Vector2 from, to;
		bool hit;
		Vector2 position, normal;
	};
	const Case cases[] = {
		{ Vector2(-1, 0.5f), Vector2(2, 0.5f), true, Vector2(0, 0.5f), Vector2(-1, 0) },
		{ Vector2(2, 0.5f), Vector2(-1, 0.5f), true, Vector2(1, 0.5f), Vector2(1, 0) },
		{ Vector2(0.25f, 0.25f), Vector2(0.75f, 0.5f), true, Vector2(0.25f, 0.25f), Vector2(0, 0) },
		{ Vector2(0.5f, -1), Vector2(0.5f, 2), true, Vector2(0.5f, 0), Vector2(0, -1) },
		{ Vector2(-1, 2), Vector2(2, 2), false, Vector2(), Vector2() },
		{ Vector2(-2, 0.5f), Vector2(-1, 0.5f), false, Vector2(), Vector2() },
	};
	for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++) {
		const Case &c = cases[i];
		Vector2 pos(99, 99), normal(99, 99);
		EXPECT_EQ(box.intersects_segment(c.from, c.to, &pos, &normal), c.hit) << i;
		if (c.hit) {
			EXPECT_EQ(pos, c.position) << i;
			EXPECT_EQ(normal, c.normal) << i;
		} else {
			EXPECT_EQ(pos, Vector2(99, 99)) << i; // A miss writes nothing.
			EXPECT_EQ(normal, Vector2(99, 99)) << i;
		}
	}
	// A diagonal crossing the corner region: the later entry (y at t = 0.2, x at t = 0.4) decides.
	Vector2 pos, normal;
	ASSERT_TRUE(box.intersects_segment(Vector2(-1, 1.5f), Vector2(1.5f, -1), &pos, &normal));
	EXPECT_EQ(normal, Vector2(-1, 0));
	EXPECT_NEAR(pos.x, 0.0f, 1e-6);
	EXPECT_NEAR(pos.y, 0.5f, 1e-6);
	EXPECT_TRUE(box.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f))); // Outputs are optional.
}

TEST(Rect2, TransformedOverlapUsesSeparatingAxes) {
	const Rect2 unit(0, 0, 1, 1);
	EXPECT_FALSE(unit.intersects_transformed(Transform2D(), Rect2(1, 0, 1, 1))); // Only touching.
	EXPECT_TRUE(unit.intersects_transformed(Transform2D(), Rect2(0.5f, 0.5f, 1, 1)));
	EXPECT_TRUE(unit.intersects_transformed(Transform2D(0, Vector2(0.5f, 0)), unit));
	EXPECT_FALSE(unit.intersects_transformed(Transform2D(0, Vector2(0, -1.5f)), unit));
	// A diamond (the unit square turned by 45 degrees) whose bounding box overlaps the square but
	// whose lower-left edge, on the line x + y = 2.1, passes beyond the corner (1, 1): only the
	// transform's own axis separates them. Moved in a little, it overlaps.
	const float quarter = (float)Math_PI / 4;
	EXPECT_FALSE(unit.intersects_transformed(Transform2D(quarter, Vector2(1.5f, 0.6f)), unit));
	EXPECT_TRUE(unit.intersects_transformed(Transform2D(quarter, Vector2(1.2f, 0.6f)), unit));
}

TEST(Rect2, ApproximateAndIntegerConversions) {
	EXPECT_TRUE(Rect2(0, 0, 100000, 1).is_equal_approx(Rect2(0.000001f, 0, 100000.5f, 1)));
	EXPECT_FALSE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0, 0, 1, 1.001f)));
	EXPECT_FALSE(Rect2(0, 0, INFINITY, 1).is_finite());
	EXPECT_TRUE(Rect2(0, 0, 1, 1).is_finite());
	EXPECT_EQ(Rect2i(Rect2(1.9f, 1.9f, 1.9f, 1.9f)), Rect2i(1, 1, 1, 1)); // The end is not rounded.
	EXPECT_EQ(Rect2i(Rect2(NAN, -1.5f, 3e9f, 2)), Rect2i(INT32_MIN, -1, INT32_MIN, 2));
	EXPECT_TRUE(Rect2(Rect2i(1, -2, 3, 4)) == Rect2(1, -2, 3, 4));
	EXPECT_TRUE(Rect2(1, 2, 3, 4) != Rect2(1, 2, 3, 5));
}

TEST(Rect2i, IntegerRectangles) {
	EXPECT_EQ(Rect2i(0, 0, 5, 5).get_center(), Vector2i(2, 2));
	EXPECT_EQ(Rect2i(0, 0, -5, -5).get_center(), Vector2i(-2, -2));
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 4294967296LL);
	EXPECT_EQ(Rect2i(-3, -3, -3, -3).abs(), Rect2i(-6, -6, 3, 3));
	EXPECT_EQ(Rect2i(0, 0, INT32_MIN, 1).abs().size.x, INT32_MIN);
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).intersects(Rect2i(10, 0, 5, 5)));
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).intersects(Rect2i(9, 0, 5, 5)));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(10, 0, 5, 5)), Rect2i());
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(5, 5, 10, 10)), Rect2i(5, 5, 5, 5));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).merge(Rect2i(5, 5, 10, 10)), Rect2i(0, 0, 15, 15));
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).encloses(Rect2i(0, 0, 10, 10)));
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).encloses(Rect2i(0, 0, 11, 1)));
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).has_point(Vector2i(0, 9)));
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).has_point(Vector2i(10, 9)));
	EXPECT_EQ(Rect2i(0, 0, 1, 1).expand(Vector2i(3, -2)), Rect2i(0, -2, 3, 3));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow(-6), Rect2i(6, 6, -2, -2));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_side(SIDE_LEFT, 2), Rect2i(-2, 0, 12, 10));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_side_bind(7, 2), Rect2i(0, 0, 10, 10));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 14, 16));
	EXPECT_FALSE(Rect2i(0, 0, 0, 3).has_area());
	// Wrapping ends: no overflow trap, the far corner simply wraps.
	EXPECT_FALSE(Rect2i(INT32_MAX, 0, 1, 1).has_point(Vector2i(INT32_MAX, 0)));
	EXPECT_EQ(Rect2i(INT32_MAX, 0, 10, 10).grow(INT32_MAX), Rect2i(0, INT32_MIN + 1, 8, 8));
}

TEST(Rect2, TextForms) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]");
	EXPECT_EQ(text(Rect2(0.5f, 0, -1, 2.25f)), "[P: (0.5, 0.0), S: (-1.0, 2.25)]");
	EXPECT_EQ(text(Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]");
}
