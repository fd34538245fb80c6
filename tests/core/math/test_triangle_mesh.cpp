#include "core/math/triangle_mesh.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_triangle_mesh {

TEST(TriangleMesh, WeldsCornersAndBuildsTheTreeChildrenFirst) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	ASSERT_TRUE(mesh->is_valid());
	EXPECT_EQ(mesh->get_vertices().size(), 3);
	EXPECT_EQ(mesh->get_nodes().size(), 1);
	EXPECT_EQ(mesh->get_tree_depth(), 1);

	// Two triangles sharing an edge: four vertices, two leaves and their root.
	mesh->create({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0) });
	EXPECT_EQ(mesh->get_vertices().size(), 4);
	ASSERT_EQ(mesh->get_nodes().size(), 3);
	const TriangleMesh::BVH &root = mesh->get_nodes()[2];
	EXPECT_EQ(root.triangle, -1);
	EXPECT_EQ(std::min(root.left_child, root.right_child), 0);
	EXPECT_EQ(std::max(root.left_child, root.right_child), 1);
	EXPECT_EQ(mesh->get_tree_depth(), 2);
	EXPECT_EQ(mesh->get_nodes()[1].triangle, 1);

	// Corners that snap to one grid point weld, and faces come back snapped.
	mesh->create({ Vector3(0.00001f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-0.00002f, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0) });
	EXPECT_EQ(mesh->get_vertices().size(), 4);
	const Vector<Face3> faces = mesh->get_faces();
	ASSERT_EQ(faces.size(), 2);
	EXPECT_EQ(faces[0].vertex[0], Vector3(0, 0, 0));
	// The normal follows the clockwise winding of the corners as given.
	EXPECT_TRUE(mesh->get_triangles()[0].normal.is_equal_approx(Vector3(0, 0, -1)));
}

TEST(TriangleMesh, ManyTrianglesGiveABalancedTree) {
	Vector<Vector3> soup;
	for (int i = 0; i < 100; i++) {
		const float x = (float)((i * 37) % 100);
		soup.push_back(Vector3(x, 0, 0));
		soup.push_back(Vector3(x + 1, 0, 0));
		soup.push_back(Vector3(x, 1, 0));
	}
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(soup);
	ASSERT_EQ(mesh->get_nodes().size(), 199);
	EXPECT_EQ(mesh->get_tree_depth(), 8);
	// Every inner node's box holds its children's boxes.
	const Vector<TriangleMesh::BVH> &bvh = mesh->get_nodes();
	for (int i = 100; i < bvh.size(); i++) {
		ASSERT_LT(bvh[i].left_child, i);
		ASSERT_LT(bvh[i].right_child, i);
		EXPECT_TRUE(bvh[i].bounds.encloses(bvh[bvh[i].left_child].bounds));
		EXPECT_TRUE(bvh[i].bounds.encloses(bvh[bvh[i].right_child].bounds));
	}
}

TEST(TriangleMesh, BadInputBuildsNothing) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	ReportCapture capture;
	mesh->create({ Vector3(), Vector3(), Vector3(), Vector3(), Vector3() });
	EXPECT_FALSE(mesh->is_valid());
	EXPECT_TRUE(mesh->get_faces().is_empty());
	mesh->create({ Vector3(), Vector3(), Vector3() }, { 1 });
	EXPECT_FALSE(mesh->is_valid());
	mesh->create(Vector<Vector3>());
	EXPECT_EQ(capture.count(), 3u);
}

} // namespace test_triangle_mesh
