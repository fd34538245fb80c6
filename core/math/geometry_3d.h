#pragma once

// Geometry3D: convex shapes given as sets of bounding planes (a point p is outside a plane when
// normal · p - d > 0), turned into polygon meshes with shared vertices and edges or into their
// corner points, and the plane sets of boxes, cylinders and capsules.

#include "core/math/plane.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Geometry3D {
public:
	struct MeshData {
		struct Face {
			Plane plane;
			LocalVector<int> vertex_indices;
		};

		struct Edge {
			int from_vertex = 0;
			int to_vertex = 0;
			int first_face = 0;
			int second_face = -1;
		};

		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;
	};

	// Four indices into the points of a tetrahedralization.
	struct Tetrahedron {
		int points[4] = {};
	};

	// The first end for a segment shorter than 1e-10, else the nearest point of the segment.
	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_segment_from, const Vector3 &p_segment_to);
	// The nearest pair of points of segments p0-p1 and q0-q1; for parallel segments one of the pairs.
	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	// The first end for a segment shorter than 1e-10, else the nearest point of the segment's line.
	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_segment_from, const Vector3 &p_segment_to);
	// Where the ray from p_from along p_dir meets the triangle, not at or behind its origin.
	static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
	// The first point of the segment on the sphere's surface and the surface normal there.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);
	// The first point of the segment in the capped cylinder around the origin along the given axis;
	// a segment that starts inside reports its start.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2);
	// Delaunay tetrahedra of the points, computed exactly on the points snapped to a 1/65536 grid of
	// their bounding box; flat tetrahedra are left out.
	static Vector<Tetrahedron> delaunay_tetrahedralize(const Vector<Vector3> &p_points);
	// Ray-triangle determinant test over the segment; a near-parallel segment (determinant below 1e-5)
	// or a hit at the segment's very start is no hit.
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);

	// Every plane gives at most one face: a square of 1024 units around the plane's centre, clipped
	// by every other plane; corners closer than 0.001 weld into one vertex.
	static MeshData build_convex_mesh(const Vector<Plane> &p_planes);

	// Six planes, x then y then z, each positive then negative; the extents are half sizes.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// The sides around the axis, then the two caps; the height is the full height.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
	// Per side: the side plane, then per latitude a plane of the upper cap and its mirror below.
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis = Vector3::AXIS_Z);

	// The points where three planes meet inside all the others, once per triple (a corner where more
	// planes meet comes back several times).
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);
};
