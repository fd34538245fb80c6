// Builds the convex hull of points the input gives (repeats, coplanar and collinear points, NaN and
// infinities included), sometimes shrunk: the half-edge output must be consistent, and a hull of two or
// more distinct points must have V - E + F = 2.

#include "core/math/convex_hull.h"
#include "fuzz/fuzz_quiet.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

// Small integers make many points coincide or share a plane; marker bytes give NaN and infinities.
static float fuzz_coordinate(uint8_t p_byte) {
	switch (p_byte) {
		case 0xFF:
			return NAN;
		case 0xFE:
			return INFINITY;
		case 0xFD:
			return -INFINITY;
		default:
			return (float)((int8_t)p_byte >> 2) + (p_byte & 3) * 0.001f;
	}
}

static void check(const ConvexHullComputer &p_hull) {
	const int32_t edge_count = p_hull.edges.size();
	const int32_t vertex_count = p_hull.vertices.size();
	if (edge_count % 2 != 0) {
		__builtin_trap();
	}
	for (int32_t e = 0; e < edge_count; e++) {
		const int32_t r = e + p_hull.edges[e].reverse;
		const int32_t n = e + p_hull.edges[e].next;
		if (r < 0 || r >= edge_count || r + p_hull.edges[r].reverse != e || n < 0 || n >= edge_count) {
			__builtin_trap();
		}
		if (p_hull.target_vertex(e) < 0 || p_hull.target_vertex(e) >= vertex_count || p_hull.source_vertex(n) != p_hull.source_vertex(e)) {
			__builtin_trap();
		}
	}
	std::vector<bool> on_face(edge_count, false);
	for (int32_t first : p_hull.faces) {
		int32_t e = first;
		do {
			if (on_face[e]) {
				__builtin_trap();
			}
			on_face[e] = true;
			e = p_hull.next_edge_of_face(e);
		} while (e != first);
	}
	for (bool b : on_face) {
		if (!b) {
			__builtin_trap();
		}
	}
	if (vertex_count >= 2 && vertex_count - edge_count / 2 + int32_t(p_hull.faces.size()) != 2) {
		__builtin_trap();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Small clouds already reach every degenerate case; larger ones only cost time.
	if (size < 1 || size > 1 + 3 * 64) {
		return 0;
	}
	// The first byte picks the shrink (none, or a small one with or without a clamp) or the mesh form.
	const uint8_t mode = data[0];
	const size_t count = (size - 1) / 3;
	Vector<Vector3> points;
	points.resize(count);
	for (size_t i = 0; i < count; i++) {
		const uint8_t *p = data + 1 + i * 3;
		points.write[i] = Vector3(fuzz_coordinate(p[0]), fuzz_coordinate(p[1]), fuzz_coordinate(p[2]));
	}

	ConvexHullComputer hull;
	const real_t shrink = (mode & 3) == 1 || (mode & 3) == 2 ? (mode >> 2) * 0.01f : 0;
	const real_t clamp = (mode & 3) == 2 ? 0.5f : 0;
	if (hull.compute(points.ptr(), count, shrink, clamp) >= 0) {
		check(hull);
	}
	if ((mode & 3) == 3) {
		Geometry3D::MeshData mesh;
		ConvexHullComputer::convex_hull(points, mesh);
	}
	return 0;
}
