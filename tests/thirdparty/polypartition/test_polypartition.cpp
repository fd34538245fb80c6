#include "thirdparty/polypartition/polypartition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TPPLPoly make_poly(const std::vector<TPPLPoint> &p_points) {
	TPPLPoly poly;
	poly.Init((long)p_points.size());
	for (size_t i = 0; i < p_points.size(); i++) {
		poly[(long)i] = p_points[i];
	}
	return poly;
}

double area(const TPPLPoly &p_poly) {
	double sum = 0;
	const long n = p_poly.GetNumPoints();
	for (long i = 0; i < n; i++) {
		const TPPLPoint &a = p_poly[i];
		const TPPLPoint &b = p_poly[(i + 1) % n];
		sum += (double)a.x * b.y - (double)b.x * a.y;
	}
	return sum / 2;
}

bool is_convex(const TPPLPoly &p_poly) {
	const long n = p_poly.GetNumPoints();
	for (long i = 0; i < n; i++) {
		const TPPLPoint &a = p_poly[i];
		const TPPLPoint &b = p_poly[(i + 1) % n];
		const TPPLPoint &c = p_poly[(i + 2) % n];
		if (((double)b.x - a.x) * ((double)c.y - b.y) - ((double)b.y - a.y) * ((double)c.x - b.x) < 0) {
			return false;
		}
	}
	return true;
}

// A star with spikes of random length: simple, counter-clockwise, with many reflex corners.
TPPLPoly random_star(std::mt19937 &r_rng, int p_points) {
	std::uniform_real_distribution<float> radius(1, 10);
	std::vector<TPPLPoint> points;
	for (int i = 0; i < p_points; i++) {
		const double angle = 2 * M_PI * i / p_points;
		const float r = radius(r_rng);
		points.push_back(TPPLPoint{ float(r * std::cos(angle)), float(r * std::sin(angle)) });
	}
	return make_poly(points);
}

TEST(TPPLPoly, OrientationFollowsTheArea) {
	TPPLPoly poly = make_poly({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } });
	EXPECT_EQ(poly.GetOrientation(), TPPL_ORIENTATION_CW);
	poly.SetOrientation(TPPL_ORIENTATION_CCW);
	EXPECT_EQ(poly.GetOrientation(), TPPL_ORIENTATION_CCW);
	EXPECT_EQ(poly[0], (TPPLPoint{ 1, 0 }));
	poly.SetOrientation(TPPL_ORIENTATION_CCW);
	EXPECT_EQ(poly[0], (TPPLPoint{ 1, 0 }));

	TPPLPoly flat = make_poly({ { 0, 0 }, { 1, 1 }, { 2, 2 } });
	EXPECT_EQ(flat.GetOrientation(), TPPL_ORIENTATION_NONE);
	flat.SetOrientation(TPPL_ORIENTATION_CW);
	EXPECT_EQ(flat[0], (TPPLPoint{ 0, 0 }));
}

TEST(TPPLPartition, TriangulationAndConvexPartitionCoverThePolygon) {
	TPPLPartition partition;
	std::mt19937 rng(3);
	for (int round = 0; round < 40; round++) {
		const TPPLPoly star = random_star(rng, 5 + round % 20);

		TPPLPolyList triangles;
		ASSERT_EQ(partition.Triangulate_EC(&star, &triangles), 1);
		EXPECT_EQ((long)triangles.size(), star.GetNumPoints() - 2);
		double sum = 0;
		for (const TPPLPoly &t : triangles) {
			EXPECT_EQ(t.GetNumPoints(), 3);
			EXPECT_GE(area(t), 0);
			sum += area(t);
		}
		EXPECT_NEAR(sum, area(star), 1e-3);

		TPPLPolyList parts;
		ASSERT_EQ(partition.ConvexPartition_HM(&star, &parts), 1);
		EXPECT_LE(parts.size(), triangles.size());
		sum = 0;
		for (const TPPLPoly &p : parts) {
			EXPECT_TRUE(is_convex(p));
			sum += area(p);
		}
		EXPECT_NEAR(sum, area(star), 1e-3);
	}
}

TEST(TPPLPartition, ConvexPartitionDropsEveryRemovableDiagonal) {
	TPPLPartition partition;
	// A convex polygon is returned as it is, without being triangulated.
	const TPPLPoly hexagon = make_poly({ { 2, 0 }, { 4, 1 }, { 4, 3 }, { 2, 4 }, { 0, 3 }, { 0, 1 } });
	TPPLPolyList parts;
	ASSERT_EQ(partition.ConvexPartition_HM(&hexagon, &parts), 1);
	ASSERT_EQ(parts.size(), 1u);
	EXPECT_EQ(parts.front().GetNumPoints(), 6);

	// An L has one reflex corner: two convex pieces are enough, and the partition finds them.
	const TPPLPoly l_shape = make_poly({ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } });
	parts.clear();
	ASSERT_EQ(partition.ConvexPartition_HM(&l_shape, &parts), 1);
	EXPECT_EQ(parts.size(), 2u);

	// Failures: too few points, a hole.
	parts.clear();
	const TPPLPoly segment = make_poly({ { 0, 0 }, { 1, 1 } });
	EXPECT_EQ(partition.ConvexPartition_HM(&segment, &parts), 0);
	EXPECT_EQ(partition.Triangulate_EC(&segment, &parts), 0);
	TPPLPoly hole = l_shape;
	hole.SetHole(true);
	EXPECT_EQ(partition.ConvexPartition_HM(&hole, &parts), 0);
	EXPECT_TRUE(parts.empty());

	TPPLPolyList list = { l_shape, hexagon };
	parts.clear();
	ASSERT_EQ(partition.ConvexPartition_HM(&list, &parts), 1);
	EXPECT_EQ(parts.size(), 3u);
}

} // namespace
