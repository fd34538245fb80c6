// Ray, segment and point queries of Geometry3D against triangles, spheres and cylinders, and the
// Delaunay tetrahedralization.

#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"

#include <cmath>

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_segment_from, const Vector3 &p_segment_to) {
	const Vector3 p = p_point - p_segment_from;
	const Vector3 n = p_segment_to - p_segment_from;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_segment_from;
	}
	return p_segment_from + n * (n.dot(p) / l2);
}

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = p_dir.cross(e2);
	const real_t a = e1.dot(h);
	if (Math::is_zero_approx(a)) {
		return false;
	}
	const real_t f = 1.0f / a;
	const Vector3 s = p_from - p_v0;
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	// Only hits in front of the origin count.
	const real_t t = f * e2.dot(q);
	if (t > (real_t)CMP_EPSILON) {
		if (r_res) {
			*r_res = p_from + p_dir * t;
		}
		return true;
	}
	return false;
}

bool Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 sphere_pos = p_sphere_pos - p_from;
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < (real_t)CMP_EPSILON) {
		return false;
	}
	const Vector3 normal = rel / rel_l;
	const real_t sphere_d = normal.dot(sphere_pos);
	const real_t ray_distance = sphere_pos.distance_to(normal * sphere_d);
	if (ray_distance >= p_sphere_radius) {
		return false;
	}
	const real_t inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
	real_t inters_d = sphere_d;
	if (inters_d2 >= (real_t)CMP_EPSILON) {
		inters_d -= Math::sqrt(inters_d2);
	}
	// The nearest crossing must lie on the segment.
	if (inters_d < 0 || inters_d > rel_l) {
		return false;
	}
	const Vector3 result = p_from + normal * inters_d;
	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = (result - p_sphere_pos).normalized();
	}
	return true;
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
	ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
	ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < (real_t)CMP_EPSILON) {
		return false;
	}
	Vector3 axis_dir;
	axis_dir[p_cylinder_axis] = 1.0f;

	// The plane through the axis parallel to the segment: z_dir is its normal.
	const Vector3 dir = rel / rel_l;
	const Vector3 crs = dir.cross(axis_dir);
	const real_t crs_l = crs.length();
	Vector3 z_dir;
	if (crs_l < (real_t)CMP_EPSILON) {
		// Along the axis: any plane through the axis serves.
		z_dir[(p_cylinder_axis + 1) % 3] = 1.0f;
	} else {
		z_dir = crs / crs_l;
	}
	const real_t dist = z_dir.dot(p_from);
	const real_t w2 = p_radius * p_radius - dist * dist;
	if (!(w2 >= (real_t)CMP_EPSILON)) {
		return false;
	}

	// In that plane the cylinder is a rectangle: half-width across the axis, half-height along it.
	const real_t half_size[2] = { Math::sqrt(w2), p_height * 0.5f };
	const Vector3 side_dir = z_dir.cross(axis_dir).normalized();
	const real_t from_2d[2] = { side_dir.dot(p_from), p_from[p_cylinder_axis] };
	const real_t to_2d[2] = { side_dir.dot(p_to), p_to[p_cylinder_axis] };

	real_t min = 0;
	real_t max = 1;
	int entry_band = -1;
	for (int i = 0; i < 2; i++) {
		const real_t seg_from = from_2d[i];
		const real_t seg_to = to_2d[i];
		const real_t box_begin = -half_size[i];
		const real_t box_end = half_size[i];
		real_t cmin;
		real_t cmax;
		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
			cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
			cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
		}
		if (cmin > min) {
			min = cmin;
			entry_band = i;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	const Vector3 result = p_from + rel * min;
	Vector3 normal = result;
	if (entry_band == 0) {
		// Through the side: the normal points away from the axis.
		normal[p_cylinder_axis] = 0;
	} else {
		// Through a cap, or from inside: the normal runs along the axis.
		normal[(p_cylinder_axis + 1) % 3] = 0;
		normal[(p_cylinder_axis + 2) % 3] = 0;
	}
	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = normal.normalized();
	}
	return true;
}

/*************************************************************************/
/* Delaunay tetrahedralization                                           */
/*************************************************************************/

namespace {

// Grid coordinates: the points' bounding box scaled so that its longest side spans GRID_SIZE units.
constexpr int64_t GRID_SIZE = 65536;
// The super tetrahedron's corners, in grid units; its far face x + y + z = 2^21 clears the box, whose
// corners sum to at most 3 * 2^16. Coordinates stay below 2^23, so the exact tests below fit 128 bits.
constexpr int64_t SUPER_NEAR = -(int64_t(1) << 20);
constexpr int64_t SUPER_FAR = int64_t(1) << 22;
constexpr real_t FLAT_DISTANCE = 0.001;

struct GridPoint {
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;
};

typedef __int128 Exact;

Exact det3(Exact p_a, Exact p_b, Exact p_c, Exact p_d, Exact p_e, Exact p_f, Exact p_g, Exact p_h, Exact p_i) {
	return p_a * (p_e * p_i - p_f * p_h) - p_b * (p_d * p_i - p_f * p_g) + p_c * (p_d * p_h - p_e * p_g);
}

// The sign of the volume of (a, b, c, d).
int orientation(const GridPoint &p_a, const GridPoint &p_b, const GridPoint &p_c, const GridPoint &p_d) {
	const Exact det = det3(p_a.x - p_d.x, p_a.y - p_d.y, p_a.z - p_d.z, p_b.x - p_d.x, p_b.y - p_d.y, p_b.z - p_d.z, p_c.x - p_d.x, p_c.y - p_d.y, p_c.z - p_d.z);
	return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

// Whether e lies strictly inside the sphere through a, b, c and d, exactly: the determinant of the
// corners lifted onto the paraboloid around e, signed by the tetrahedron's orientation.
bool in_circumsphere(const GridPoint &p_a, const GridPoint &p_b, const GridPoint &p_c, const GridPoint &p_d, const GridPoint &p_e, int p_orientation) {
	if (p_orientation == 0) {
		return false;
	}
	const GridPoint *corners[4] = { &p_a, &p_b, &p_c, &p_d };
	Exact m[4][4];
	for (int i = 0; i < 4; i++) {
		const Exact x = corners[i]->x - p_e.x;
		const Exact y = corners[i]->y - p_e.y;
		const Exact z = corners[i]->z - p_e.z;
		m[i][0] = x;
		m[i][1] = y;
		m[i][2] = z;
		m[i][3] = x * x + y * y + z * z;
	}
	// Expansion along the lifted column.
	const Exact det = -m[0][3] * det3(m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]) + m[1][3] * det3(m[0][0], m[0][1], m[0][2], m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]) - m[2][3] * det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[3][0], m[3][1], m[3][2]) + m[3][3] * det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
	return p_orientation > 0 ? det > 0 : det < 0;
}

struct WorkTetrahedron {
	int points[4] = {};
	int orientation = 0;
};

struct CavityFace {
	int points[3] = {};
	bool shared = false;
};

bool same_face(const CavityFace &p_a, const CavityFace &p_b) {
	// Faces are stored with sorted indices.
	return p_a.points[0] == p_b.points[0] && p_a.points[1] == p_b.points[1] && p_a.points[2] == p_b.points[2];
}

CavityFace sorted_face(int p_a, int p_b, int p_c) {
	CavityFace face;
	int v[3] = { p_a, p_b, p_c };
	if (v[0] > v[1]) {
		SWAP(v[0], v[1]);
	}
	if (v[1] > v[2]) {
		SWAP(v[1], v[2]);
	}
	if (v[0] > v[1]) {
		SWAP(v[0], v[1]);
	}
	face.points[0] = v[0];
	face.points[1] = v[1];
	face.points[2] = v[2];
	return face;
}

WorkTetrahedron make_tetrahedron(const Vector<GridPoint> &p_grid, int p_a, int p_b, int p_c, int p_d) {
	WorkTetrahedron tetrahedron;
	tetrahedron.points[0] = p_a;
	tetrahedron.points[1] = p_b;
	tetrahedron.points[2] = p_c;
	tetrahedron.points[3] = p_d;
	tetrahedron.orientation = orientation(p_grid[p_a], p_grid[p_b], p_grid[p_c], p_grid[p_d]);
	return tetrahedron;
}

// A tetrahedron with a corner closer than FLAT_DISTANCE to the plane of its opposite face, measured on
// the points as given.
bool is_flat(const Vector<Vector3> &p_points, const int *p_corners) {
	for (int i = 0; i < 4; i++) {
		const Vector3 &a = p_points[p_corners[(i + 1) % 4]];
		const Vector3 &b = p_points[p_corners[(i + 2) % 4]];
		const Vector3 &c = p_points[p_corners[(i + 3) % 4]];
		const Vector3 normal = (b - a).cross(c - a);
		const real_t length = normal.length();
		if (!(length > 0)) {
			return true;
		}
		const real_t distance = Math::abs(normal.dot(p_points[p_corners[i]] - a)) / length;
		if (!(distance >= FLAT_DISTANCE)) {
			return true;
		}
	}
	return false;
}

} // namespace

Vector<Geometry3D::Tetrahedron> Geometry3D::delaunay_tetrahedralize(const Vector<Vector3> &p_points) {
	const int count = p_points.size();
	if (count < 4) {
		return Vector<Tetrahedron>();
	}
	Vector3 low = p_points[0];
	Vector3 high = p_points[0];
	for (const Vector3 &point : p_points) {
		// A point that is not finite has no place on the grid.
		if (!point.is_finite()) {
			return Vector<Tetrahedron>();
		}
		low = low.min(point);
		high = high.max(point);
	}
	const Vector3 extent = high - low;
	const real_t longest = MAX(extent.x, MAX(extent.y, extent.z));
	// Points all in one place span nothing; a box too large for floats cannot be scaled.
	if (!std::isfinite(longest) || !(longest > 0)) {
		return Vector<Tetrahedron>();
	}

	// The points on the grid, then the super tetrahedron's four corners.
	Vector<GridPoint> grid;
	grid.resize(count + 4);
	GridPoint *g = grid.ptrw();
	for (int i = 0; i < count; i++) {
		const Vector3 unit = (p_points[i] - low) / longest;
		g[i] = { int64_t(std::llround(double(unit.x) * GRID_SIZE)), int64_t(std::llround(double(unit.y) * GRID_SIZE)), int64_t(std::llround(double(unit.z) * GRID_SIZE)) };
	}
	g[count] = { SUPER_NEAR, SUPER_NEAR, SUPER_NEAR };
	g[count + 1] = { SUPER_FAR, SUPER_NEAR, SUPER_NEAR };
	g[count + 2] = { SUPER_NEAR, SUPER_FAR, SUPER_NEAR };
	g[count + 3] = { SUPER_NEAR, SUPER_NEAR, SUPER_FAR };

	Vector<WorkTetrahedron> tetrahedra;
	tetrahedra.push_back(make_tetrahedron(grid, count, count + 1, count + 2, count + 3));

	Vector<CavityFace> faces;
	Vector<WorkTetrahedron> kept;
	for (int i = 0; i < count; i++) {
		faces.clear();
		kept.clear();
		for (const WorkTetrahedron &t : tetrahedra) {
			if (in_circumsphere(g[t.points[0]], g[t.points[1]], g[t.points[2]], g[t.points[3]], g[i], t.orientation)) {
				faces.push_back(sorted_face(t.points[0], t.points[1], t.points[2]));
				faces.push_back(sorted_face(t.points[0], t.points[1], t.points[3]));
				faces.push_back(sorted_face(t.points[0], t.points[2], t.points[3]));
				faces.push_back(sorted_face(t.points[1], t.points[2], t.points[3]));
			} else {
				kept.push_back(t);
			}
		}
		// A face two removed tetrahedra share lies inside the cavity.
		CavityFace *f = faces.ptrw();
		for (int j = 0; j < faces.size(); j++) {
			for (int k = j + 1; k < faces.size(); k++) {
				if (same_face(f[j], f[k])) {
					f[j].shared = true;
					f[k].shared = true;
				}
			}
		}
		for (const CavityFace &face : faces) {
			if (!face.shared) {
				kept.push_back(make_tetrahedron(grid, face.points[0], face.points[1], face.points[2], i));
			}
		}
		SWAP(tetrahedra, kept);
	}

	Vector<Tetrahedron> result;
	for (const WorkTetrahedron &t : tetrahedra) {
		if (t.points[0] >= count || t.points[1] >= count || t.points[2] >= count || t.points[3] >= count) {
			continue;
		}
		if (is_flat(p_points, t.points)) {
			continue;
		}
		Tetrahedron tetrahedron;
		for (int c = 0; c < 4; c++) {
			tetrahedron.points[c] = t.points[c];
		}
		result.push_back(tetrahedron);
	}
	return result;
}
