#include "core/math/face3.h"

#include <gtest/gtest.h>

namespace {

TEST(Face3, PlaneAreaAndSegmentHits) {
	const Face3 face(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
	EXPECT_FLOAT_EQ(face.get_area(), 2.0f);
	const Plane cw = face.get_plane();
	const Plane ccw = face.get_plane(COUNTERCLOCKWISE);
	EXPECT_EQ(cw.normal, Vector3(0, 0, -1));
	EXPECT_EQ(ccw.normal, -cw.normal);
	EXPECT_EQ(ccw.d, -cw.d);

	// Degenerate triangles: no normal, no area.
	const Face3 line(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
	EXPECT_EQ(line.get_plane().normal, Vector3());
	EXPECT_EQ(line.get_plane().d, 0);
	EXPECT_EQ(line.get_area(), 0);

	struct Case {
		const char *what;
		Vector3 from;
		Vector3 to;
		bool hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "through the inside", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, -1), true, Vector3(0.5, 0.5, 0) },
		{ "ending on the face", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, 0), true, Vector3(0.5, 0.5, 0) },
		{ "starting on the face", Vector3(0.5, 0.5, 0), Vector3(0.5, 0.5, 1), false, Vector3() },
		{ "stopping short", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, 0.5), false, Vector3() },
		{ "beside the triangle", Vector3(1.5, 1.5, 1), Vector3(1.5, 1.5, -1), false, Vector3() },
		{ "parallel to the plane", Vector3(0.1, 0.1, 0), Vector3(1, 0.1, 0), false, Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 point(9, 9, 9);
		EXPECT_EQ(face.intersects_segment(c.from, c.to, &point), c.hit) << c.what;
		EXPECT_EQ(face.intersects_segment(c.from, c.to), c.hit) << c.what;
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << c.what;
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9)) << c.what;
		}
	}
}

TEST(Face3, ClosestPointsByRegion) {
	const Face3 face(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
	struct Case {
		const char *what;
		Vector3 point;
		Vector3 expected;
	};
	const Case cases[] = {
		{ "above the inside projects", Vector3(1, 1, 5), Vector3(1, 1, 0) },
		{ "beyond the first corner", Vector3(-1, -1, 2), Vector3(0, 0, 0) },
		{ "beyond the second corner", Vector3(6, -1, 0), Vector3(4, 0, 0) },
		{ "beyond the third corner", Vector3(-1, 7, 0), Vector3(0, 4, 0) },
		{ "beside the first edge", Vector3(2, -3, 1), Vector3(2, 0, 0) },
		{ "beside the second edge", Vector3(-3, 2, 0), Vector3(0, 2, 0) },
		{ "beside the long edge", Vector3(3, 3, -2), Vector3(2, 2, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(face.get_closest_point_to(c.point).is_equal_approx(c.expected)) << c.what;
	}
	// Collinear but distinct corners still give a finite point of the segment they span.
	const Face3 line(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
	const Vector3 p = line.get_closest_point_to(Vector3(1.5, 1, 0));
	EXPECT_TRUE(p.is_finite());
	EXPECT_NEAR(p.y, 0, 1e-6);
	EXPECT_TRUE(p.x >= 0 && p.x <= 2);
}

TEST(Face3, RandomPointsStayInside) {
	const Face3 face(Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(0, 3, 0));
	Math::seed(42);
	Vector3 sum;
	for (int i = 0; i < 3000; i++) {
		const Vector3 p = face.get_random_point_inside();
		ASSERT_TRUE(p.x >= -1e-6 && p.y >= -1e-6 && p.x + p.y <= 3 + 1e-5 && p.z == 0) << p.x << " " << p.y;
		sum += p;
	}
	// Uniform density puts the mean at the centroid (1, 1).
	EXPECT_NEAR(sum.x / 3000, 1, 0.05);
	EXPECT_NEAR(sum.y / 3000, 1, 0.05);
}

} // namespace
