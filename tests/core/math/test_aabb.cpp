#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AABB, PointsOnFacesAreInside) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	struct Case {
		Vector3 point;
		bool inside;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), true },
		{ Vector3(0, 0.5f, 0), true },
		{ Vector3(1.0001f, 0, 0), false },
		{ Vector3(0, -0.0001f, 0), false },
		{ Vector3(NAN, 0.5f, 0.5f), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(box.has_point(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
	}
	EXPECT_EQ(box.get_center(), Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_EQ(AABB(Vector3(), Vector3(2, -3, 4)).get_volume(), -24.0f);
	EXPECT_FALSE(AABB(Vector3(), Vector3(2, 0, 4)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(2, 0, 4)).has_surface());
	EXPECT_FALSE(AABB(Vector3(), Vector3(0, -1, NAN)).has_surface());
}

TEST(AABB, OverlapIntersectionAndContainment) {
	const AABB a(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const AABB touching(Vector3(1, 0, 0), Vector3(1, 1, 1));
	EXPECT_FALSE(a.intersects(touching));
	EXPECT_FALSE(touching.intersects(a));
	EXPECT_TRUE(a.intersects(AABB(Vector3(0.999f, 0, 0), Vector3(1, 1, 1))));

	// Touching boxes give a box of zero size along that axis, not the all-zero box.
	EXPECT_EQ(a.intersection(touching), AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)));
	EXPECT_EQ(a.intersection(AABB(Vector3(0, 2, 0), Vector3(1, 1, 1))), AABB());
	EXPECT_EQ(a.intersection(AABB(Vector3(0.5f, -1, 0.25f), Vector3(1, 1.5f, 0.5f))), AABB(Vector3(0.5f, 0, 0.25f), Vector3(0.5f, 0.5f, 0.5f)));

	EXPECT_TRUE(a.encloses(a));
	EXPECT_FALSE(a.encloses(AABB(Vector3(0, 0, 0), Vector3(2, 1, 1))));
	EXPECT_FALSE(a.encloses(AABB(Vector3(0, 0, NAN), Vector3(1, 1, 1))));

	// Merging with the zero box at the origin pulls the result out to the origin.
	EXPECT_EQ(AABB(Vector3(2, 2, 2), Vector3(1, 1, 1)).merge(AABB()), AABB(Vector3(), Vector3(3, 3, 3)));
	AABB m(Vector3(0, 0, 0), Vector3(1, 1, 1));
	m.merge_with(AABB(Vector3(-1, 0.5f, 0), Vector3(1, 2, 0.5f)));
	EXPECT_EQ(m, AABB(Vector3(-1, 0, 0), Vector3(2, 2.5f, 1)));

	EXPECT_EQ(a.expand(Vector3(3, -2, 0.5f)), AABB(Vector3(0, -2, 0), Vector3(3, 3, 1)));
	EXPECT_EQ(a.grow(0.5f), AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(2, 2, 2)));
	EXPECT_EQ(a.grow(-1), AABB(Vector3(1, 1, 1), Vector3(-1, -1, -1)));
	EXPECT_EQ(AABB(Vector3(1, 1, 1), Vector3(-2, 3, -0.0f)).abs(), AABB(Vector3(-1, 1, 1), Vector3(2, 3, 0)));
	EXPECT_FALSE(std::signbit(AABB(Vector3(), Vector3(1, 1, -0.0f)).abs().size.z));
	EXPECT_EQ(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)).get_support(Vector3(1, 0, -1)), Vector3(5, 2, 3));
}

TEST(AABB, RaysUseTheSlabMethod) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	struct Case {
		Vector3 from, dir;
		bool hit, inside;
		Vector3 point, normal;
	};
	const Case cases[] = {
		{ Vector3(-1, 0.5f, 0.5f), Vector3(1, 0, 0), true, false, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ Vector3(2, 0.5f, 0.5f), Vector3(-1, 0, 0), true, false, Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0) },
		// Starting inside: the point lies on the face behind the origin, against the ray's direction.
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), true, true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		// Parallel to an axis with the origin outside that slab misses, even along the face.
		{ Vector3(-1, 1.0001f, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },
		// Pointing away from a box behind it.
		{ Vector3(2, 0.5f, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },
		// Crossing two slabs at the same parameter: the later axis wins.
		{ Vector3(-1, -1, 0.5f), Vector3(1, 1, 0), true, false, Vector3(0, 0, 0.5f), Vector3(0, -1, 0) },
	};
	for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++) {
		const Case &c = cases[i];
		bool inside = !c.inside;
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(box.find_intersects_ray(c.from, c.dir, inside, &point, &normal), c.hit) << i;
		EXPECT_EQ(inside, c.inside) << i;
		if (c.hit) {
			EXPECT_EQ(point, c.point) << i;
			EXPECT_EQ(normal, c.normal) << i;
		}
	}
}

TEST(AABB, SegmentsClipTheirParameterRange) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	Vector3 point, normal;
	ASSERT_TRUE(box.intersects_segment(Vector3(0.5f, 2, 0.5f), Vector3(0.5f, -1, 0.5f), &point, &normal));
	EXPECT_EQ(point, Vector3(0.5f, 1, 0.5f));
	EXPECT_EQ(normal, Vector3(0, 1, 0));
	// Entirely inside: the start point and a zero normal.
	ASSERT_TRUE(box.intersects_segment(Vector3(0.25f, 0.25f, 0.25f), Vector3(0.75f, 0.5f, 0.5f), &point, &normal));
	EXPECT_EQ(point, Vector3(0.25f, 0.25f, 0.25f));
	EXPECT_EQ(normal, Vector3());
	// No extent along x and z but inside those slabs: only y clips.
	ASSERT_TRUE(box.intersects_segment(Vector3(0.5f, -1, 0.5f), Vector3(0.5f, 3, 0.5f), &point, &normal));
	EXPECT_EQ(point, Vector3(0.5f, 0, 0.5f));
	EXPECT_EQ(normal, Vector3(0, -1, 0));
	EXPECT_FALSE(box.intersects_segment(Vector3(0.5f, 2, 0.5f), Vector3(0.5f, 1.5f, 0.5f)));
	EXPECT_FALSE(box.intersects_segment(Vector3(2, -1, 0.5f), Vector3(2, 3, 0.5f)));
}

// The script forms give the point as a value, Nil on a miss, and a ray's own start when it starts inside.
TEST(AABB, ScriptFormsOfRayAndSegment) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const Variant entry = box.intersects_segment_bind(Vector3(0.5f, 2, 0.5f), Vector3(0.5f, -1, 0.5f));
	ASSERT_EQ(entry.get_type(), Variant::VECTOR3);
	EXPECT_EQ(Vector3(entry), Vector3(0.5f, 1, 0.5f));
	EXPECT_EQ(box.intersects_segment_bind(Vector3(2, -1, 0.5f), Vector3(2, 3, 0.5f)).get_type(), Variant::NIL);

	const Variant hit = box.intersects_ray_bind(Vector3(2, 0.5f, 0.5f), Vector3(-1, 0, 0));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_EQ(Vector3(hit), Vector3(1, 0.5f, 0.5f));
	const Variant start = box.intersects_ray_bind(Vector3(0.5f, 0.25f, 0.5f), Vector3(1, 0, 0));
	ASSERT_EQ(start.get_type(), Variant::VECTOR3);
	EXPECT_EQ(Vector3(start), Vector3(0.5f, 0.25f, 0.5f));
	EXPECT_EQ(box.intersects_ray_bind(Vector3(2, 0.5f, 0.5f), Vector3(1, 0, 0)).get_type(), Variant::NIL);
}

TEST(AABB, PlaneCutsCountCornersOnThePlaneAsUnder) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(1, 0, 0), 1)));
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(0, 1, 0), 0)));  // The bottom face lies on the plane.
	EXPECT_FALSE(box.intersects_plane(Plane(Vector3(1, 0, 0), 2))); // The box is on the negative side.
	EXPECT_FALSE(box.intersects_plane(Plane(Vector3(1, 0, 0), -1)));
}

TEST(AABB, AxesByLengthTieToTheEarlierAxis) {
	struct Case {
		Vector3 size;
		int longest, shortest;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), 0, 0 },
		{ Vector3(1, 2, 2), 1, 0 },
		{ Vector3(2, 1, 1), 0, 1 },
		{ Vector3(3, -5, 2), 0, 1 }, // Signed comparison.
		{ Vector3(1, 1, 4), 2, 0 },
	};
	const Vector3 axes[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	for (const Case &c : cases) {
		const AABB box(Vector3(), c.size);
		EXPECT_EQ(box.get_longest_axis_index(), c.longest);
		EXPECT_EQ(box.get_shortest_axis_index(), c.shortest);
		EXPECT_EQ(box.get_longest_axis(), axes[c.longest]);
		EXPECT_EQ(box.get_shortest_axis(), axes[c.shortest]);
		EXPECT_EQ(box.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(box.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST(AABB, EdgesAndEndpoints) {
	const AABB box(Vector3(1, 2, 3), Vector3(10, 20, 30));
	Vector3 from, to;
	box.get_edge(0, from, to);
	EXPECT_EQ(from, Vector3(11, 2, 3));
	EXPECT_EQ(to, Vector3(1, 2, 3));
	box.get_edge(6, from, to);
	EXPECT_EQ(from, Vector3(11, 22, 33));
	EXPECT_EQ(to, Vector3(1, 22, 33));
	box.get_edge(11, from, to);
	EXPECT_EQ(from, Vector3(11, 2, 33));
	EXPECT_EQ(to, Vector3(11, 22, 33));
	// Every edge has length along exactly one axis.
	for (int i = 0; i < 12; i++) {
		box.get_edge(i, from, to);
		const Vector3 d = (to - from).abs();
		EXPECT_EQ((d.x > 0) + (d.y > 0) + (d.z > 0), 1) << i;
	}

	EXPECT_EQ(box.get_endpoint(0), Vector3(1, 2, 3));
	EXPECT_EQ(box.get_endpoint(1), Vector3(1, 2, 33));
	EXPECT_EQ(box.get_endpoint(2), Vector3(1, 22, 3));
	EXPECT_EQ(box.get_endpoint(4), Vector3(11, 2, 3));
	EXPECT_EQ(box.get_endpoint(7), Vector3(11, 22, 33));

	ReportCapture capture;
	from = Vector3(5, 5, 5);
	to = Vector3(6, 6, 6);
	box.get_edge(12, from, to);
	box.get_edge(-1, from, to);
	EXPECT_EQ(from, Vector3(5, 5, 5));
	EXPECT_EQ(to, Vector3(6, 6, 6));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "get_edge");
	EXPECT_NE(capture.reports[0].error.find("p_edge"), std::string::npos) << capture.reports[0].error;

	capture.clear();
	EXPECT_EQ(box.get_endpoint(8), Vector3());
	EXPECT_EQ(box.get_endpoint(-1), Vector3());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "get_endpoint");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
}

TEST(AABB, ApproximateChecks) {
	EXPECT_TRUE(AABB(Vector3(0, 0, 0), Vector3(100000, 1, 1)).is_equal_approx(AABB(Vector3(0, 0, 0.000001f), Vector3(100000.5f, 1, 1))));
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 1, 1)).is_equal_approx(AABB(Vector3(), Vector3(1, 1, 1.001f))));
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, NAN, 1)).is_finite());
	EXPECT_FALSE(AABB(Vector3(NAN, 0, 0), Vector3()) == AABB(Vector3(NAN, 0, 0), Vector3()));
}

TEST(AABB, TextForm) {
	EXPECT_EQ(std::string(String(AABB(Vector3(1, 2, 3), Vector3(4, 5, 0.5f))).utf8().get_data()), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 0.5)]");
}
