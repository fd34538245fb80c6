#include "core/math/geometry_3d.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace test_geometry_3d {

TEST(Geometry3D, ABoxOfPlanesBuildsAClosedMesh) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(planes.size(), 6);
	EXPECT_EQ(planes[1], Plane(Vector3(-1, 0, 0), 1));
	EXPECT_EQ(planes[4], Plane(Vector3(0, 0, 1), 3));

	const Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh(planes);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	for (const Geometry3D::MeshData::Face &face : mesh.faces) {
		EXPECT_EQ(face.vertex_indices.size(), 4u);
	}
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_TRUE(Math::is_equal_approx(Math::abs(v.x), 1.0f) && Math::is_equal_approx(Math::abs(v.y), 2.0f) && Math::is_equal_approx(Math::abs(v.z), 3.0f));
	}
	// Every edge of a closed mesh is met by a second face.
	for (const Geometry3D::MeshData::Edge &edge : mesh.edges) {
		EXPECT_NE(edge.second_face, -1);
	}

	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
	EXPECT_EQ(points.size(), 8);
	EXPECT_EQ(Geometry3D::compute_convex_mesh_points(planes.ptr(), 2).size(), 0);
}

TEST(Geometry3D, StartSquaresBoundWhatPlanesBuild) {
	// One plane: the whole start square.
	Vector<Plane> one = { Plane(Vector3(0, 1, 0), 0) };
	Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh(one);
	ASSERT_EQ(mesh.faces.size(), 1u);
	ASSERT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(Math::abs(mesh.vertices[0].x), 1024.0f);

	// Half-spaces that do not overlap enclose nothing.
	Vector<Plane> apart = { Plane(Vector3(1, 0, 0), -1), Plane(Vector3(-1, 0, 0), -1) };
	EXPECT_EQ(Geometry3D::build_convex_mesh(apart).faces.size(), 0u);
	EXPECT_EQ(Geometry3D::build_convex_mesh(Vector<Plane>()).vertices.size(), 0u);

	// Planes whose normals are nearly parallel do not clip each other.
	const Vector3 tilted = Vector3(0.28f, 0.96f, 0).normalized();
	Vector<Plane> close = { Plane(Vector3(0, 1, 0), 0), Plane(tilted, 0) };
	mesh = Geometry3D::build_convex_mesh(close);
	ASSERT_EQ(mesh.faces.size(), 2u);
	EXPECT_EQ(mesh.faces[0].vertex_indices.size(), 4u);
}

TEST(Geometry3D, CylinderAndCapsulePlaneSets) {
	const Vector<Plane> cylinder = Geometry3D::build_cylinder_planes(1, 2, 8, Vector3::AXIS_Z);
	ASSERT_EQ(cylinder.size(), 10);
	EXPECT_TRUE(cylinder[0].normal.is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(cylinder[2].normal.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_EQ(cylinder[8], Plane(Vector3(0, 0, 1), 1));
	EXPECT_EQ(cylinder[9], Plane(Vector3(0, 0, -1), 1));

	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 4, 4, 2, Vector3::AXIS_Y);
	ASSERT_EQ(capsule.size(), 20);
	// The last latitude's plane faces along the axis, through the cap's top; its mirror faces down.
	EXPECT_TRUE(capsule[3].normal.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(Math::is_equal_approx(capsule[3].d, 3.0f));
	EXPECT_TRUE(capsule[4].normal.is_equal_approx(Vector3(0, -1, 0)));
	EXPECT_TRUE(Math::is_equal_approx(capsule[4].d, 3.0f));

	ReportCapture capture;
	EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 1, 4, (Vector3::Axis)3).is_empty());
	EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 1, 4, 1, (Vector3::Axis)-1).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Geometry3D, ClosestPointsBetweenSegments) {
	struct Case {
		const char *what;
		Vector3 p0, p1, q0, q1;
		Vector3 on_p, on_q;
	};
	const Case cases[] = {
		{ "parallel: the first nearest pair", Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "both points", Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(4, 5, 6), Vector3(1, 2, 3), Vector3(4, 5, 6) },
		{ "crossing", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(0, 0, 0), Vector3(0, 0, 0) },
		{ "skew", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 2), Vector3(0, 1, 2), Vector3(0, 0, 0), Vector3(0, 0, 2) },
		{ "ends nearest", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, -1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(3, 0, 0) },
		{ "start of Q past the end of P", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(4, 3, 0), Vector3(1, 0, 0), Vector3(2, 1, 0) },
		{ "end of Q before P", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 5, 1), Vector3(1, 1, 1), Vector3(1, 0, 0), Vector3(1, 1, 1) },
	};
	for (const Case &c : cases) {
		Vector3 on_p, on_q;
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, on_p, on_q);
		EXPECT_TRUE(on_p.is_equal_approx(c.on_p)) << c.what << ": " << on_p.x << " " << on_p.y << " " << on_p.z;
		EXPECT_TRUE(on_q.is_equal_approx(c.on_q)) << c.what << ": " << on_q.x << " " << on_q.y << " " << on_q.z;
	}

	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(5, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)), Vector3(2, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)), Vector3(1, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(1, 1, 0), Vector3(3, 3, 3), Vector3(3, 3, 3)), Vector3(3, 3, 3));
}

} // namespace test_geometry_3d
