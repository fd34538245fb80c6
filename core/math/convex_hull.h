#pragma once

// ConvexHullComputer: the exact convex hull of a point cloud (see convex_hull_internal.h), optionally
// shrunk by moving every face inward, read out as plain arrays.
//
// The output is a half-edge list: edges come in pairs (reverse offset +1 for the first, -1 for the
// second), each edge names its target vertex and the offset to the next edge leaving the same source
// vertex, and every face names one of its edges. Walking a face by next_edge_of_face visits its corners
// counter-clockwise seen from outside. Output vertices lie on the hull's integer grid (1/10216 of the
// input's extent per axis), not exactly on the input points.

#include "core/error/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class ConvexHullComputer {
public:
	class Edge {
	public:
		int32_t next = 0;
		int32_t reverse = 0;
		int32_t target_vertex = 0;
	};

	LocalVector<Vector3> vertices;
	LocalVector<Edge> edges;
	LocalVector<int32_t> faces;

	// Builds the hull; with p_shrink > 0 every face moves inward by that much (by at most p_shrink_clamp
	// times the smallest distance from the hull's centre to a face when p_shrink_clamp > 0). Returns the
	// shrink applied, 0 without shrinking, or a negative value when shrinking failed (outputs stay empty).
	real_t compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp);

	// Navigation over the output by edge index.
	int32_t next_edge_of_vertex(int32_t p_edge) const { return p_edge + edges[p_edge].next; }
	int32_t reverse_edge(int32_t p_edge) const { return p_edge + edges[p_edge].reverse; }
	int32_t source_vertex(int32_t p_edge) const { return edges[reverse_edge(p_edge)].target_vertex; }
	int32_t target_vertex(int32_t p_edge) const { return edges[p_edge].target_vertex; }
	int32_t next_edge_of_face(int32_t p_edge) const { return next_edge_of_vertex(reverse_edge(p_edge)); }

	// The hull as a convex mesh: faces run clockwise seen from outside and their planes face outward.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh);
};
