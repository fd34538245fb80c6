#include "core/math/convex_hull.h"
#include "core/math/convex_hull_internal.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Int128 = ConvexHullInternal::Int128;
using Rational64 = ConvexHullInternal::Rational64;
using Rational128 = ConvexHullInternal::Rational128;

Vector<Vector3> cube_corners(real_t p_size = 1) {
	Vector<Vector3> points;
	for (int i = 0; i < 8; i++) {
		points.push_back(Vector3(i & 1 ? p_size : 0, i & 2 ? p_size : 0, i & 4 ? p_size : 0));
	}
	return points;
}

// Checks the half-edge output for consistency and returns the number of edges per face (in face order).
// Every edge must be paired with its reverse, every ring around a vertex must leave that vertex, and
// every edge must lie on exactly one face.
std::vector<int> check_structure(const ConvexHullComputer &p_hull) {
	const int32_t edge_count = p_hull.edges.size();
	const int32_t vertex_count = p_hull.vertices.size();
	std::vector<int> face_of_edge(edge_count, -1);
	std::vector<int> face_sizes;
	for (int32_t e = 0; e < edge_count; e++) {
		EXPECT_EQ(p_hull.reverse_edge(p_hull.reverse_edge(e)), e);
		EXPECT_NE(p_hull.reverse_edge(e), e);
		EXPECT_TRUE(p_hull.target_vertex(e) >= 0 && p_hull.target_vertex(e) < vertex_count);
		const int32_t n = p_hull.next_edge_of_vertex(e);
		EXPECT_TRUE(n >= 0 && n < edge_count);
		EXPECT_EQ(p_hull.source_vertex(n), p_hull.source_vertex(e));
	}
	for (uint32_t f = 0; f < p_hull.faces.size(); f++) {
		int32_t e = p_hull.faces[f];
		int size = 0;
		do {
			EXPECT_EQ(face_of_edge[e], -1) << "edge " << e << " lies on two faces";
			face_of_edge[e] = f;
			e = p_hull.next_edge_of_face(e);
			size++;
		} while (e != p_hull.faces[f] && size <= edge_count);
		face_sizes.push_back(size);
	}
	for (int32_t e = 0; e < edge_count; e++) {
		EXPECT_NE(face_of_edge[e], -1) << "edge " << e << " lies on no face";
	}
	return face_sizes;
}

int euler_characteristic(const ConvexHullComputer &p_hull) {
	return int(p_hull.vertices.size()) - int(p_hull.edges.size() / 2) + int(p_hull.faces.size());
}

TEST(ConvexHullArithmetic, Int128ProductsSignsAndConversions) {
	const Int128 minus_one = Int128::mul(int64_t(-1), int64_t(1));
	EXPECT_EQ(minus_one.low, ~0ull);
	EXPECT_EQ(minus_one.high, -1);
	EXPECT_EQ(minus_one.get_sign(), -1);

	const int64_t big = INT64_MAX;
	const Int128 square = Int128::mul(big, big);
	EXPECT_EQ(square.to_wide(), (__int128)big * big);
	EXPECT_EQ(Int128::mul(uint64_t(~0ull), uint64_t(~0ull)).to_unsigned_wide(), (unsigned __int128)~0ull * ~0ull);
	EXPECT_EQ(Int128::mul(int64_t(-7), int64_t(6)).to_wide(), -42);

	// The low 128 bits of a product, whatever the signs.
	EXPECT_EQ((Int128(int64_t(-3)) * 5).to_wide(), -15);
	EXPECT_EQ((Int128((uint64_t)0, 1) * -2).to_wide(), -((__int128)1 << 65));
	EXPECT_EQ((Int128(int64_t(5)) - Int128(int64_t(7))).to_wide(), -2);
	EXPECT_EQ((-Int128((uint64_t)0, 1)).high, -1);
	EXPECT_EQ(Int128(int64_t(0)).get_sign(), 0);
	EXPECT_EQ(Int128((uint64_t)0, 1).get_sign(), 1);

	EXPECT_FLOAT_EQ(Int128((uint64_t)0, -1).to_scalar(), -1.8446744e19f);
	EXPECT_FLOAT_EQ(Int128(int64_t(-12345)).to_scalar(), -12345.0f);

	Int128 low, high;
	const Int128 a = Int128(~0ull, INT64_MAX);
	Int128::mul_full(a, a, low, high);
	// (2^127 - 1)^2 = 2^254 - 2^128 + 1.
	EXPECT_EQ(low.to_unsigned_wide(), (unsigned __int128)1);
	EXPECT_EQ(high.to_unsigned_wide(), ((unsigned __int128)1 << 126) - 1);
}

TEST(ConvexHullArithmetic, RationalsCompareExactly) {
	struct Case {
		const char *what;
		Rational64 a;
		Rational64 b;
		int expected;
	};
	const Case cases[] = {
		{ "equal fractions", Rational64(1, 2), Rational64(2, 4), 0 },
		{ "negative fractions", Rational64(-1, 2), Rational64(-1, 3), -1 },
		{ "negative denominator flips the sign", Rational64(1, -2), Rational64(-1, 2), 0 },
		{ "negative infinity is below every finite negative", Rational64(-5, 0), Rational64(-1000000, 1), -1 },
		{ "signs decide first", Rational64(-1, 1000), Rational64(0, 5), -1 },
		{ "large products do not overflow", Rational64(INT64_MAX, INT64_MAX - 1), Rational64(INT64_MAX - 1, INT64_MAX - 2), -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.compare(c.b), c.expected) << c.what;
		EXPECT_EQ(c.b.compare(c.a), -c.expected) << c.what;
	}
	EXPECT_TRUE(Rational64(0, 0).is_nan());
	EXPECT_FALSE(Rational64(0, 3).is_nan());
	EXPECT_TRUE(Rational64(-5, 0).is_negative_infinity());
	EXPECT_FALSE(Rational64(5, 0).is_negative_infinity());

	// An integer and the same value as a fraction are equal, in both directions and against integers.
	const Rational128 integer(int64_t(-6));
	const Rational128 fraction(Int128(int64_t(12)), Int128(int64_t(-2)));
	EXPECT_EQ(integer.compare(fraction), 0);
	EXPECT_EQ(fraction.compare(integer), 0);
	EXPECT_EQ(fraction.compare(int64_t(-6)), 0);
	EXPECT_EQ(fraction.compare(int64_t(-5)), -1);
	EXPECT_EQ(fraction.compare(int64_t(-7)), 1);
	EXPECT_EQ(fraction.compare(int64_t(3)), -1);
	EXPECT_EQ(Rational128(Int128(int64_t(7)), Int128(int64_t(2))).compare(int64_t(3)), 1);
	EXPECT_EQ(Rational128(Int128(int64_t(7)), Int128(int64_t(2))).compare(Rational128(Int128(int64_t(10)), Int128(int64_t(3)))), 1);
	EXPECT_EQ(Rational128(Int128(int64_t(0)), Int128(int64_t(2))).compare(int64_t(0)), 0);
}

TEST(ConvexHull, EmptyOneAndTwoPointClouds) {
	ConvexHullComputer hull;
	EXPECT_EQ(hull.compute(nullptr, 0, 0, 0), 0);
	EXPECT_EQ(hull.vertices.size(), 0u);

	Geometry3D::MeshData mesh;
	mesh.vertices.push_back(Vector3(1, 2, 3));
	EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_EQ(mesh.vertices.size(), 0u);

	const Vector3 one[] = { Vector3(1, 2, 3) };
	hull.compute(one, 1, 0, 0);
	EXPECT_EQ(hull.vertices.size(), 1u);
	EXPECT_EQ(hull.edges.size(), 0u);
	EXPECT_EQ(hull.faces.size(), 0u);
	EXPECT_EQ(hull.vertices[0], Vector3(1, 2, 3));

	// Coincident points collapse to one vertex.
	const Vector3 same[] = { Vector3(4, 4, 4), Vector3(4, 4, 4), Vector3(4, 4, 4), Vector3(4, 4, 4), Vector3(4, 4, 4) };
	hull.compute(same, 5, 0, 0);
	EXPECT_EQ(hull.vertices.size(), 1u);

	const Vector<Vector3> two = { Vector3(0, 0, 0), Vector3(1, 2, 3) };
	hull.compute(two.ptr(), 2, 0, 0);
	EXPECT_EQ(hull.vertices.size(), 2u);
	EXPECT_EQ(hull.edges.size(), 2u);
	ASSERT_EQ(hull.faces.size(), 1u);
	EXPECT_EQ(check_structure(hull), std::vector<int>{ 2 });

	ReportCapture capture;
	ASSERT_EQ(ConvexHullComputer::convex_hull(two, mesh), OK);
	ASSERT_EQ(mesh.edges.size(), 1u);
	EXPECT_EQ(mesh.edges[0].first_face, 0);
	EXPECT_EQ(mesh.edges[0].second_face, 0);
	ASSERT_EQ(mesh.faces.size(), 1u);
	EXPECT_EQ(mesh.faces[0].vertex_indices.size(), 2u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Too few vertices per face.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}

TEST(ConvexHull, ACubeGivesSixQuadrilaterals) {
	const Vector<Vector3> corners = cube_corners();
	ConvexHullComputer hull;
	hull.compute(corners.ptr(), corners.size(), 0, 0);
	EXPECT_EQ(hull.vertices.size(), 8u);
	EXPECT_EQ(hull.edges.size(), 24u);
	EXPECT_EQ(check_structure(hull), std::vector<int>(6, 4));
	EXPECT_EQ(euler_characteristic(hull), 2);
	for (const Vector3 &v : hull.vertices) {
		EXPECT_TRUE(corners.has(v)) << v.x << " " << v.y << " " << v.z;
	}

	// Points on the faces and inside change nothing.
	Vector<Vector3> more = corners;
	more.push_back(Vector3(0.5, 0.5, 0.5));
	more.push_back(Vector3(0.5, 0.5, 0));
	more.push_back(Vector3(1, 0.25, 0.75));
	more.push_back(Vector3(0, 0, 0.5));
	hull.compute(more.ptr(), more.size(), 0, 0);
	EXPECT_EQ(hull.vertices.size(), 8u);
	EXPECT_EQ(check_structure(hull), std::vector<int>(6, 4));

	Geometry3D::MeshData mesh;
	ReportCapture capture;
	ASSERT_EQ(ConvexHullComputer::convex_hull(corners, mesh), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	ASSERT_EQ(mesh.edges.size(), 12u);
	for (const Geometry3D::MeshData::Edge &edge : mesh.edges) {
		EXPECT_LT(edge.from_vertex, edge.to_vertex);
		EXPECT_NE(edge.first_face, edge.second_face);
		EXPECT_GE(edge.second_face, 0);
	}
	ASSERT_EQ(mesh.faces.size(), 6u);
	const Vector3 centre(0.5, 0.5, 0.5);
	for (const Geometry3D::MeshData::Face &face : mesh.faces) {
		EXPECT_EQ(face.vertex_indices.size(), 4u);
		EXPECT_NEAR(face.plane.normal.length(), 1, 1e-5);
		EXPECT_NEAR(face.plane.distance_to(centre), -0.5, 1e-5);
		for (int index : face.vertex_indices) {
			EXPECT_NEAR(face.plane.distance_to(mesh.vertices[index]), 0, 1e-5);
		}
	}
}

TEST(ConvexHull, AxesAndGridFollowTheBoundingBox) {
	// Equal sizes: max axis x, min axis z, median y, and the scaling is negated.
	ConvexHullInternal internal;
	const Vector<Vector3> corners = cube_corners(2);
	internal.compute(corners.ptr(), corners.size());
	EXPECT_EQ(internal.max_axis, 0);
	EXPECT_EQ(internal.min_axis, 2);
	EXPECT_EQ(internal.med_axis, 1);
	EXPECT_FLOAT_EQ(internal.scaling.x, -2.0f / 10216);
	EXPECT_EQ(internal.center, Vector3());

	// Points closer than a grid step merge.
	const Vector3 near[] = { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0.00001, 0, 0) };
	ConvexHullComputer hull;
	hull.compute(near, 3, 0, 0);
	EXPECT_EQ(hull.vertices.size(), 2u);
}

TEST(ConvexHull, RandomAndDegenerateCloudsGiveConsistentHulls) {
	struct Case {
		const char *what;
		int count;
		int shape;
	};
	// Shapes: 0 sphere surface, 1 integer lattice (many coplanar and collinear points), 2 flat disc,
	// 3 a line, 4 a box with duplicates.
	const Case cases[] = {
		{ "sphere", 200, 0 },
		{ "lattice", 300, 1 },
		{ "flat", 60, 2 },
		{ "line", 20, 3 },
		{ "duplicates", 100, 4 },
	};
	std::mt19937 rng(1234);
	std::uniform_real_distribution<float> unit(-1, 1);
	std::uniform_int_distribution<int> lattice(-2, 2);
	for (const Case &c : cases) {
		Vector<Vector3> points;
		for (int i = 0; i < c.count; i++) {
			Vector3 p;
			switch (c.shape) {
				case 0:
					p = Vector3(unit(rng), unit(rng), unit(rng)).normalized() * 3;
					break;
				case 1:
					p = Vector3(lattice(rng), lattice(rng), lattice(rng));
					break;
				case 2:
					p = Vector3(unit(rng), 0.5f, unit(rng));
					break;
				case 3:
					p = Vector3(1, 2, 3) * float(lattice(rng));
					break;
				default:
					p = Vector3(lattice(rng) > 0, lattice(rng) > 0, lattice(rng) > 0);
					break;
			}
			points.push_back(p);
		}
		ConvexHullComputer hull;
		hull.compute(points.ptr(), points.size(), 0, 0);
		check_structure(hull);
		EXPECT_EQ(euler_characteristic(hull), 2) << c.what;

		Geometry3D::MeshData mesh;
		ReportCapture capture;
		ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
		if (c.shape == 3) {
			EXPECT_EQ(mesh.vertices.size(), 2u) << c.what;
			continue;
		}
		if (c.shape == 2) {
			EXPECT_EQ(mesh.faces.size(), 2u) << c.what;
			continue;
		}
		EXPECT_EQ(capture.count(), 0u) << c.what;
		// Every input point lies inside every face plane (up to the grid step).
		for (const Geometry3D::MeshData::Face &face : mesh.faces) {
			for (const Vector3 &p : points) {
				EXPECT_LT(face.plane.distance_to(p), 0.002f) << c.what;
			}
		}
		if (c.shape == 1 || c.shape == 4) {
			// Both clouds span a box: six quadrilaterals however many points lie on the faces.
			EXPECT_EQ(mesh.faces.size(), 6u) << c.what;
			EXPECT_EQ(mesh.vertices.size(), 8u) << c.what;
		}
	}
}

TEST(ConvexHull, ShrinkingMovesFacesInward) {
	const Vector<Vector3> corners = cube_corners();
	ConvexHullComputer hull;
	EXPECT_FLOAT_EQ(hull.compute(corners.ptr(), corners.size(), 0.1, 0), 0.1f);
	EXPECT_EQ(hull.vertices.size(), 8u);
	EXPECT_EQ(check_structure(hull), std::vector<int>(6, 4));
	for (const Vector3 &v : hull.vertices) {
		for (int k = 0; k < 3; k++) {
			EXPECT_NEAR(Math::abs(v[k] - 0.5f), 0.4f, 0.001f);
		}
	}

	// The clamp keeps half the smallest distance from the centre to a face.
	EXPECT_FLOAT_EQ(hull.compute(corners.ptr(), corners.size(), 10, 0.5), 0.25f);
	for (const Vector3 &v : hull.vertices) {
		EXPECT_NEAR(Math::abs(v.x - 0.5f), 0.25f, 0.001f);
	}

	// A shrink that would pass the whole hull fails and produces nothing.
	EXPECT_LT(hull.compute(corners.ptr(), corners.size(), 10, 0), 0);
	EXPECT_EQ(hull.vertices.size(), 0u);

	// Flat clouds have no volume and are not shrunk.
	const Vector3 flat[] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1) };
	EXPECT_EQ(hull.compute(flat, 4, 0.1, 0), 0);
	EXPECT_EQ(hull.vertices.size(), 4u);

	// Shrinking a rounder hull cuts corners: more vertices, still a closed hull, and the same result
	// every time.
	std::mt19937 rng(99);
	std::uniform_real_distribution<float> unit(-1, 1);
	Vector<Vector3> ball;
	for (int i = 0; i < 80; i++) {
		ball.push_back(Vector3(unit(rng), unit(rng), unit(rng)).normalized());
	}
	EXPECT_FLOAT_EQ(hull.compute(ball.ptr(), ball.size(), 0.05, 0), 0.05f);
	check_structure(hull);
	EXPECT_EQ(euler_characteristic(hull), 2);
	ConvexHullComputer again;
	again.compute(ball.ptr(), ball.size(), 0.05, 0);
	ASSERT_EQ(again.vertices.size(), hull.vertices.size());
	for (uint32_t i = 0; i < hull.vertices.size(); i++) {
		EXPECT_EQ(again.vertices[i], hull.vertices[i]);
	}
	// Every corner of the shrunk hull lies at least the shrink inside every face of the original.
	Geometry3D::MeshData original;
	ASSERT_EQ(ConvexHullComputer::convex_hull(ball, original), OK);
	for (const Vector3 &v : hull.vertices) {
		for (const Geometry3D::MeshData::Face &face : original.faces) {
			EXPECT_LT(face.plane.distance_to(v), -0.05f + 0.001f);
		}
	}
}

TEST(ConvexHull, NonFiniteCoordinatesStayOnTheGrid) {
	const Vector3 points[] = { Vector3(0, 0, 0), Vector3(NAN, 1, 1), Vector3(INFINITY, 0, 2), Vector3(1, -INFINITY, 0), Vector3(3e38, -3e38, 1) };
	ConvexHullComputer hull;
	hull.compute(points, 5, 0.5, 0.5);
	hull.compute(points, 5, 0, 0);
	check_structure(hull);
}

} // namespace
