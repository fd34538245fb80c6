#pragma once

// TriangleMesh: a triangle soup with welded vertices, one record per triangle and a bounding-volume
// hierarchy over the triangles, built once by create. Corners weld when they snap to the same point
// of a 0.0001 grid. The tree's leaves are the triangles in input order; every inner node follows its
// children, so the root is the last node.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/object/ref_counted.h"

class TriangleMesh : public RefCounted {
	OVCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		Vector3 normal;
		int32_t vertex_index[3];
		int32_t surface = 0;
	};

	struct BVH {
		AABB bounds;
		Vector3 center;
		int32_t left_child = -1;
		int32_t right_child = -1;
		int32_t triangle = -1;
	};

private:
	Vector<Triangle> triangles;
	Vector<Vector3> vertices;
	Vector<BVH> nodes;
	int32_t tree_depth = 0;
	bool is_built = false;

	struct BVHCmpX;
	struct BVHCmpY;
	struct BVHCmpZ;

	int _create_bvh(BVH *p_bvh, BVH **p_bb, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc);

public:
	bool is_valid() const { return is_built; }
	// Corners three by three; surface indices, when given, one per corner entry.
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());

	Vector<Face3> get_faces() const;
	const Vector<Triangle> &get_triangles() const { return triangles; }
	const Vector<Vector3> &get_vertices() const { return vertices; }
	const Vector<BVH> &get_nodes() const { return nodes; }
	int get_tree_depth() const { return tree_depth; }

	TriangleMesh() {}
};
