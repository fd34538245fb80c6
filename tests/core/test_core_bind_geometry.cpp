#include "core/core_bind.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace test_core_bind_geometry {

Vector<Vector2> points2(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> points;
	for (const Vector2 &point : p_points) {
		points.push_back(point);
	}
	return points;
}

Vector<Vector3> points3(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> points;
	for (const Vector3 &point : p_points) {
		points.push_back(point);
	}
	return points;
}

class GeometryWrapperTest : public testing::Test {
protected:
	core_bind::Geometry2D geometry_2d;
	core_bind::Geometry3D geometry_3d;
};

TEST_F(GeometryWrapperTest, CirclesAndLines) {
	EXPECT_TRUE(geometry_2d.is_point_in_circle(Vector2(1, 0), Vector2(), 1));
	struct Case {
		Vector2 from;
		Vector2 to;
		real_t expected;
	} circle_cases[] = {
		{ Vector2(-2, 0), Vector2(2, 0), 0.25 },
		{ Vector2(0, 0), Vector2(2, 0), 0.5 }, // Starts inside: the exit.
		{ Vector2(-0.5, 0), Vector2(0.5, 0), -1 }, // Wholly inside.
		{ Vector2(-2, 3), Vector2(2, 3), -1 },
		{ Vector2(5, 5), Vector2(5, 5), -1 }, // No length.
	};
	for (const Case &c : circle_cases) {
		EXPECT_FLOAT_EQ(geometry_2d.segment_intersects_circle(c.from, c.to, Vector2(), 1), c.expected);
	}
	EXPECT_EQ(geometry_2d.line_intersects_line(Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(2, 0)), Variant());
	EXPECT_EQ(geometry_2d.line_intersects_line(Vector2(), Vector2(), Vector2(0, 1), Vector2(0, 1)), Variant());
	EXPECT_EQ(geometry_2d.line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(2, 0), Vector2(0, 1)), Variant(Vector2(2, 2)));
	EXPECT_EQ(geometry_2d.segment_intersects_segment(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0)), Variant(Vector2(1, 1)));
	EXPECT_EQ(geometry_2d.segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1)), Variant());

	Vector<Vector2> closest = geometry_2d.get_closest_points_between_segments(Vector2(1, 1), Vector2(1, 1), Vector2(3, 3), Vector2(3, 3));
	EXPECT_EQ(closest[0], Vector2(1, 1));
	EXPECT_EQ(closest[1], Vector2(3, 3));
	closest = geometry_2d.get_closest_points_between_segments(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0));
	EXPECT_TRUE(closest[0].is_equal_approx(Vector2(1, 1)));
	EXPECT_TRUE(closest[1].is_equal_approx(Vector2(1, 1)));
}

TEST_F(GeometryWrapperTest, BresenhamLinesIncludeBothEnds) {
	struct Case {
		Point2i from;
		Point2i to;
		std::vector<Point2i> cells;
	} cases[] = {
		{ Point2i(0, 0), Point2i(4, 1), { Point2i(0, 0), Point2i(1, 0), Point2i(2, 0), Point2i(3, 1), Point2i(4, 1) } },
		{ Point2i(0, 0), Point2i(3, 3), { Point2i(0, 0), Point2i(1, 1), Point2i(2, 2), Point2i(3, 3) } },
		{ Point2i(2, 5), Point2i(2, 5), { Point2i(2, 5) } },
		{ Point2i(1, 3), Point2i(1, 0), { Point2i(1, 3), Point2i(1, 2), Point2i(1, 1), Point2i(1, 0) } },
	};
	for (const Case &c : cases) {
		TypedArray<Point2i> line = geometry_2d.bresenham_line(c.from, c.to);
		ASSERT_EQ(line.size(), int(c.cells.size()));
		for (size_t i = 0; i < c.cells.size(); i++) {
			EXPECT_EQ(Point2i(line[i]), c.cells[i]) << i;
		}
	}
	// Ends far apart: the differences do not fit 32 bits, and the cell list would not fit memory.
	ReportCapture reports;
	EXPECT_TRUE(geometry_2d.bresenham_line(Point2i(INT32_MIN, 0), Point2i(INT32_MAX, 0)).is_empty());
	EXPECT_EQ(reports.count(), 1u);
}

TEST_F(GeometryWrapperTest, AtlasPacking) {
	Dictionary packed = geometry_2d.make_atlas(points2({ Vector2(10, 10), Vector2(4, 4) }));
	EXPECT_EQ(packed.keys()[0], Variant("points"));
	EXPECT_EQ(Vector<Vector2>(packed["points"]), points2({ Vector2(0, 0), Vector2(10, 0) }));
	EXPECT_EQ(Vector2i(packed["size"]), Vector2i(14, 10));

	ReportCapture reports;
	for (const Vector<Vector2> &refused : { points2({ Vector2(0.9, 5) }), points2({}), points2({ Vector2(NAN, 5) }), points2({ Vector2(1, 2e9), Vector2(1, 2e9) }) }) {
		packed = geometry_2d.make_atlas(refused);
		EXPECT_TRUE(Vector<Vector2>(packed["points"]).is_empty());
		EXPECT_EQ(Vector2i(packed["size"]), Vector2i());
	}
	EXPECT_EQ(reports.count(), 4u);
}

TEST_F(GeometryWrapperTest, HullsAndTriangulations) {
	EXPECT_EQ(geometry_2d.convex_hull(points2({ Vector2(1, 1), Vector2(0, 0), Vector2(0, 1), Vector2(1, 0) })), points2({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0) }));
	EXPECT_EQ(geometry_2d.convex_hull(points2({ Vector2(3, 4) })), points2({ Vector2(3, 4) }));
	EXPECT_TRUE(geometry_2d.convex_hull(points2({})).is_empty());
	// Collinear points drop out.
	EXPECT_EQ(geometry_2d.convex_hull(points2({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(1, 1) })), points2({ Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(0, 0) }));

	EXPECT_TRUE(geometry_2d.triangulate_delaunay(points2({ Vector2(0, 0), Vector2(1, 0) })).is_empty());
	Vector<int> quad = geometry_2d.triangulate_delaunay(points2({ Vector2(0, 0), Vector2(4, 0.2), Vector2(3.8, 3), Vector2(0.3, 2.5) }));
	ASSERT_EQ(quad.size(), 6);
	for (int index : quad) {
		EXPECT_TRUE(index >= 0 && index < 4);
	}

	const Vector<Vector2> square = points2({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	EXPECT_EQ(geometry_2d.triangulate_polygon(square).size(), 6);
	EXPECT_TRUE(geometry_2d.triangulate_polygon(points2({ Vector2(0, 0), Vector2(1, 1) })).is_empty());
	EXPECT_TRUE(geometry_2d.is_point_in_polygon(Vector2(1, 1), square));
	EXPECT_TRUE(geometry_2d.is_point_in_polygon(Vector2(2, 1), square)) << "a point on an edge is inside";
	EXPECT_FALSE(geometry_2d.is_point_in_polygon(Vector2(3, 1), square));
	EXPECT_FALSE(geometry_2d.is_polygon_clockwise(square));
	EXPECT_TRUE(geometry_2d.point_is_inside_triangle(Vector2(0.5, 0.5), Vector2(0, 0), Vector2(2, 0), Vector2(0, 2)));
}

TEST_F(GeometryWrapperTest, PolygonListsAreTypedAndOffsetsCheckTheirEnd) {
	const Vector<Vector2> a = points2({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	const Vector<Vector2> b = points2({ Vector2(1, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1) });
	TypedArray<PackedVector2Array> merged = geometry_2d.merge_polygons(a, b);
	EXPECT_EQ(merged.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY);
	ASSERT_EQ(merged.size(), 1);
	EXPECT_EQ(PackedVector2Array(merged[0]).size(), 4);
	EXPECT_EQ(geometry_2d.intersect_polygons(a, points2({ Vector2(5, 5), Vector2(6, 5), Vector2(6, 6) })).get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY);

	ReportCapture reports;
	TypedArray<PackedVector2Array> refused = geometry_2d.offset_polyline(a, 1, core_bind::Geometry2D::JOIN_SQUARE, core_bind::Geometry2D::END_POLYGON);
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_FALSE(geometry_2d.offset_polyline(a, 1).is_empty());
}

TEST_F(GeometryWrapperTest, BarycentricCoordinates) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	EXPECT_EQ(geometry_3d.get_triangle_barycentric_coords(a, a, b, c), Vector3(1, 0, 0));
	EXPECT_EQ(geometry_3d.get_triangle_barycentric_coords(c, a, b, c), Vector3(0, 0, 1));
	EXPECT_TRUE(geometry_3d.get_triangle_barycentric_coords((a + b + c) / 3, a, b, c).is_equal_approx(Vector3(1.0 / 3, 1.0 / 3, 1.0 / 3)));
	EXPECT_EQ(geometry_3d.get_triangle_barycentric_coords(Vector3(5, 5, 5), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)), Vector3());
}

TEST_F(GeometryWrapperTest, SegmentsAgainstConvexVolumes) {
	const TypedArray<Plane> box = geometry_3d.build_box_planes(Vector3(1, 1, 1));
	EXPECT_EQ(box.get_typed_builtin(), Variant::PLANE);
	EXPECT_EQ(geometry_3d.segment_intersects_convex(Vector3(0, 0, -5), Vector3(0, 0, 5), box), points3({ Vector3(0, 0, -1), Vector3(0, 0, -1) }));
	EXPECT_EQ(geometry_3d.segment_intersects_convex(Vector3(0, 0, 5), Vector3(0, 0, -5), box), points3({ Vector3(0, 0, 1), Vector3(0, 0, 1) }));
	EXPECT_TRUE(geometry_3d.segment_intersects_convex(Vector3(), Vector3(0, 0, 5), box).is_empty()) << "a start inside is no hit";
	EXPECT_EQ(geometry_3d.compute_convex_mesh_points(box).size(), 8) << "three planes meet at each corner";

	EXPECT_EQ(geometry_3d.build_cylinder_planes(1, 2, 8).size(), 10);
	EXPECT_EQ(geometry_3d.build_capsule_planes(1, 2, 8, 2).size(), 40);
	EXPECT_TRUE(geometry_3d.build_capsule_planes(1, 2, 0, 2).is_empty());
	ReportCapture reports;
	EXPECT_TRUE(geometry_3d.build_cylinder_planes(1, 2, 8, Vector3::Axis(3)).is_empty());
	EXPECT_EQ(reports.count(), 1u);

	const Vector<Vector3> sphere_hit = geometry_3d.segment_intersects_sphere(Vector3(-3, 0, 0), Vector3(3, 0, 0), Vector3(), 1);
	EXPECT_EQ(sphere_hit, points3({ Vector3(-1, 0, 0), Vector3(-1, 0, 0) }));
	EXPECT_TRUE(geometry_3d.segment_intersects_sphere(Vector3(-3, 2, 0), Vector3(3, 2, 0), Vector3(), 1).is_empty());
	const Vector<Vector3> side_hit = geometry_3d.segment_intersects_cylinder(Vector3(-3, 0, 0), Vector3(3, 0, 0), 2, 1);
	ASSERT_EQ(side_hit.size(), 2);
	EXPECT_TRUE(side_hit[0].is_equal_approx(Vector3(-1, 0, 0)));
	EXPECT_TRUE(side_hit[1].is_equal_approx(Vector3(-1, 0, 0)));
	const Vector<Vector3> cap_hit = geometry_3d.segment_intersects_cylinder(Vector3(0, 0, 3), Vector3(0, 0, -3), 2, 1);
	ASSERT_EQ(cap_hit.size(), 2);
	EXPECT_TRUE(cap_hit[0].is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_TRUE(cap_hit[1].is_equal_approx(Vector3(0, 0, 1)));

	EXPECT_EQ(geometry_3d.ray_intersects_triangle(Vector3(0.2, 0.2, 5), Vector3(0, 0, -1), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), Variant(Vector3(0.2, 0.2, 0)));
	EXPECT_EQ(geometry_3d.ray_intersects_triangle(Vector3(5, 5, 5), Vector3(0, 0, -1), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), Variant());
}

TEST_F(GeometryWrapperTest, PolygonsClippedByAPlane) {
	const Plane plane(Vector3(0, 0, 1), 0);
	EXPECT_EQ(geometry_3d.clip_polygon(points3({ Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0, 1) }), plane), points3({ Vector3(-0.5, 0, 0), Vector3(0, 0, -1), Vector3(0.5, 0, 0) }));
	const Vector<Vector3> behind = points3({ Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(0, 1, -1) });
	EXPECT_EQ(geometry_3d.clip_polygon(behind, plane), behind);
	EXPECT_TRUE(geometry_3d.clip_polygon(points3({ Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1) }), plane).is_empty());
	const Vector<Vector3> within = points3({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	EXPECT_EQ(geometry_3d.clip_polygon(within, plane), within);
}

TEST_F(GeometryWrapperTest, Tetrahedralization) {
	Vector<int32_t> one = geometry_3d.tetrahedralize_delaunay(points3({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }));
	ASSERT_EQ(one.size(), 4);
	std::vector<int32_t> sorted(one.ptr(), one.ptr() + 4);
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(sorted, (std::vector<int32_t>{ 0, 1, 2, 3 }));
	EXPECT_TRUE(geometry_3d.tetrahedralize_delaunay(points3({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0) })).is_empty()) << "four points on one plane";

	// The eight corners of a cube: every tetrahedron is a real one and together they fill the cube.
	Vector<Vector3> cube;
	for (int i = 0; i < 8; i++) {
		cube.push_back(Vector3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
	}
	Vector<int32_t> cells = geometry_3d.tetrahedralize_delaunay(cube);
	ASSERT_EQ(cells.size() % 4, 0);
	real_t volume = 0;
	for (int i = 0; i < cells.size(); i += 4) {
		const Vector3 a = cube[cells[i]], b = cube[cells[i + 1]], c = cube[cells[i + 2]], d = cube[cells[i + 3]];
		volume += Math::abs((b - a).dot((c - a).cross(d - a))) / 6;
	}
	EXPECT_NEAR(volume, 1.0, 1e-5);

	for (const Vector<Vector3> &degenerate : { points3({ Vector3(NAN, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }), points3({ Vector3(1e38, 0, 0), Vector3(-1e38, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }), points3({ Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1) }) }) {
		EXPECT_TRUE(geometry_3d.tetrahedralize_delaunay(degenerate).is_empty());
	}
}

} // namespace test_core_bind_geometry
