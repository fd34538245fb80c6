#include "core/math/triangle_mesh.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A mesh of one unit triangle per entry, its corner at (x, 0, 0).
Ref<TriangleMesh> triangle_mesh_row(const std::vector<float> &p_x) {
	Vector<Vector3> soup;
	for (float x : p_x) {
		soup.push_back(Vector3(x, 0, 0));
		soup.push_back(Vector3(x + 1, 0, 0));
		soup.push_back(Vector3(x, 1, 0));
	}
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(soup);
	return mesh;
}

TEST(TriangleMesh, ManyTrianglesGiveABalancedTree) {
	std::vector<float> x;
	for (int i = 0; i < 100; i++) {
		x.push_back((float)((i * 37) % 100));
	}
	Ref<TriangleMesh> mesh = triangle_mesh_row(x);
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

// The tree's leaves as nested pairs, children in left-right order: "((0,3),(2,(1,4)))".
std::string triangle_mesh_shape(const Vector<TriangleMesh::BVH> &p_nodes, int p_index) {
	const TriangleMesh::BVH &node = p_nodes[p_index];
	if (node.triangle >= 0) {
		return std::to_string(node.triangle);
	}
	return "(" + triangle_mesh_shape(p_nodes, node.left_child) + "," + triangle_mesh_shape(p_nodes, node.right_child) + ")";
}

// Triangles whose centres tie along the split axis: which ones go left follows the median selection's
// own partition, which another selection (the standard library's nth_element) splits differently. The
// shapes come from a model of the selection written apart from this code.
TEST(TriangleMesh, TiedCentresSplitAsTheSelectionOrdersThem) {
	struct Case {
		std::vector<float> x;
		const char *shape;
	};
	const Case cases[] = {
		{ { 0, 1, 1, 1, 2 }, "((0,3),(2,(1,4)))" },
		{ { 1, 0, 0, 1, 0, 1 }, "((4,(2,1)),(5,(3,0)))" },
		{ { 0, 2, 0, 1, 0, 0, 0, 2 }, "(((0,4),(5,6)),((2,3),(7,1)))" },
	};
	for (const Case &c : cases) {
		// Every box is as tall as it is wide or narrower, so each split is along x.
		Ref<TriangleMesh> mesh = triangle_mesh_row(c.x);
		ASSERT_TRUE(mesh->is_valid());
		const Vector<TriangleMesh::BVH> &nodes = mesh->get_nodes();
		EXPECT_EQ(triangle_mesh_shape(nodes, nodes.size() - 1), c.shape);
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
