// The "Geometry2D" and "Geometry3D" wrappers: the geometry toolboxes with script values in and out.
// Both keep no state.

#include "core/core_bind.h"

#include <cstdint>

namespace core_bind {

namespace {

TypedArray<PackedVector2Array> to_polygon_list(const Vector<Vector<Vector2>> &p_polygons) {
	TypedArray<PackedVector2Array> list;
	for (const Vector<Vector2> &polygon : p_polygons) {
		list.push_back(polygon);
	}
	return list;
}

TypedArray<Plane> to_plane_list(const Vector<Plane> &p_planes) {
	TypedArray<Plane> list;
	for (const Plane &plane : p_planes) {
		list.push_back(plane);
	}
	return list;
}

Vector<Plane> from_plane_list(const TypedArray<Plane> &p_planes) {
	Vector<Plane> planes;
	planes.resize(p_planes.size());
	Plane *w = planes.ptrw();
	for (int i = 0; i < p_planes.size(); i++) {
		w[i] = p_planes[i];
	}
	return planes;
}

Vector<Vector3> hit_pair(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal) {
	Vector<Vector3> pair;
	if (p_hit) {
		pair.resize(2);
		pair.write[0] = p_point;
		pair.write[1] = p_normal;
	}
	return pair;
}

// Lines longer than this many cells are refused: their cell list alone would take gigabytes.
constexpr int64_t BRESENHAM_MAX_CELLS = int64_t(1) << 24;

} // namespace

////// Geometry2D //////

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	const Vector2 line_vec = p_to - p_from;
	const Vector2 vec_to_line = p_from - p_circle_pos;
	const real_t a = line_vec.dot(line_vec);
	const real_t b = 2 * vec_to_line.dot(line_vec);
	const real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;
	real_t sqrt_term = b * b - 4 * a * c;
	if (sqrt_term < 0) {
		return -1;
	}
	sqrt_term = Math::sqrt(sqrt_term);
	// A NaN (a segment of no length) fails both range tests.
	const real_t res1 = (-b - sqrt_term) / (2 * a);
	const real_t res2 = (-b + sqrt_term) / (2 * a);
	if (res1 >= 0 && res1 <= 1) {
		return res1;
	}
	if (res2 >= 0 && res2 <= 1) {
		return res2;
	}
	return -1;
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	const real_t denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
	if (Math::abs(denom) < (real_t)CMP_EPSILON) {
		return Variant();
	}
	const Vector2 v = p_from_a - p_from_b;
	const real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
	return p_from_a + p_dir_a * t;
}

Vector<Vector2> Geometry2D::get_closest_points_between_segments(const Vector2 &p1, const Vector2 &q1, const Vector2 &p2, const Vector2 &q2) {
	const Vector2 d1 = q1 - p1;
	const Vector2 d2 = q2 - p2;
	const Vector2 r = p1 - p2;
	const real_t a = d1.dot(d1);
	const real_t e = d2.dot(d2);
	const real_t f = d2.dot(r);
	real_t s = 0;
	real_t t = 0;
	if (a <= (real_t)CMP_EPSILON && e <= (real_t)CMP_EPSILON) {
		// Both segments are points.
	} else if (a <= (real_t)CMP_EPSILON) {
		t = CLAMP(f / e, 0.0f, 1.0f);
	} else {
		const real_t c = d1.dot(r);
		if (e <= (real_t)CMP_EPSILON) {
			s = CLAMP(-c / a, 0.0f, 1.0f);
		} else {
			const real_t b = d1.dot(d2);
			const real_t denom = a * e - b * b;
			s = denom != 0.0f ? CLAMP((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
			t = (b * s + f) / e;
			if (t < 0.0f) {
				t = 0.0f;
				s = CLAMP(-c / a, 0.0f, 1.0f);
			} else if (t > 1.0f) {
				t = 1.0f;
				s = CLAMP((b - c) / a, 0.0f, 1.0f);
			}
		}
	}
	Vector<Vector2> points;
	points.push_back(p1 + d1 * s);
	points.push_back(p2 + d2 * t);
	return points;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const {
	return ::Geometry2D::point_is_inside_triangle(p_point, p_a, p_b, p_c);
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Point2 &p_point, const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::triangulate_polygon(p_polygon);
}

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<::Geometry2D::DelaunayTriangle> triangles = ::Geometry2D::delaunay_triangulate(p_points);
	Vector<int> indices;
	indices.resize(3 * triangles.size());
	int *w = indices.ptrw();
	for (int i = 0; i < triangles.size(); i++) {
		for (int j = 0; j < 3; j++) {
			w[3 * i + j] = triangles[i].points[j];
		}
	}
	return indices;
}

Vector<Point2> Geometry2D::convex_hull(const Vector<Point2> &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

TypedArray<PackedVector2Array> Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	return to_polygon_list(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_UNION, p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_INTERSECTION, p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_XOR, p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_DIFFERENCE, p_polyline, p_polygon, true));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return to_polygon_list(::Geometry2D::_polypaths_do_operation(::Geometry2D::OPERATION_INTERSECTION, p_polyline, p_polygon, true));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return to_polygon_list(::Geometry2D::_polypath_offset(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::END_POLYGON));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, TypedArray<PackedVector2Array>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	return to_polygon_list(::Geometry2D::_polypath_offset(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::PolyEndType(p_end_type)));
}

Dictionary Geometry2D::make_atlas(const Vector<Size2> &p_rects) {
	Vector<Size2i> rects;
	rects.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		// Truncated toward zero; the conversion gives a defined value for any float.
		rects.write[i] = Size2i(p_rects[i]);
	}
	Vector<Point2i> positions;
	Size2i size;
	::Geometry2D::make_atlas(rects, positions, size);

	Vector<Point2> points;
	points.resize(positions.size());
	for (int i = 0; i < positions.size(); i++) {
		points.write[i] = positions[i];
	}
	Dictionary result;
	result["points"] = points;
	result["size"] = size;
	return result;
}

TypedArray<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	// In 64 bits: the differences of two 32-bit cells may not fit 32.
	const int64_t dx = int64_t(p_to.x) - p_from.x;
	const int64_t dy = int64_t(p_to.y) - p_from.y;
	const int64_t abs_dx = dx < 0 ? -dx : dx;
	const int64_t abs_dy = dy < 0 ? -dy : dy;
	const int64_t cells = MAX(abs_dx, abs_dy) + 1;
	ERR_FAIL_COND_V_MSG(cells > BRESENHAM_MAX_CELLS, TypedArray<Point2i>(), vformat("A line of %d cells is longer than the %d cells a line may have.", cells, BRESENHAM_MAX_CELLS));

	const int64_t d2x = 2 * abs_dx;
	const int64_t d2y = 2 * abs_dy;
	const int64_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
	const int64_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
	int64_t x = p_from.x;
	int64_t y = p_from.y;

	TypedArray<Point2i> line;
	line.resize(cells);
	int64_t n = 0;
	if (d2x > d2y) {
		int64_t err = d2x / 2;
		while (x != p_to.x) {
			line[n++] = Point2i(int(x), int(y));
			err -= d2y;
			if (err < 0) {
				y += sy;
				err += d2x;
			}
			x += sx;
		}
	} else {
		int64_t err = d2y / 2;
		while (y != p_to.y) {
			line[n++] = Point2i(int(x), int(y));
			err -= d2x;
			if (err < 0) {
				x += sx;
				err += d2y;
			}
			y += sy;
		}
	}
	line[n] = Point2i(int(x), int(y));
	return line;
}

Geometry2D::Geometry2D() {
	WrapperInstance<Geometry2D>::constructed(this);
}

Geometry2D::~Geometry2D() {
	WrapperInstance<Geometry2D>::destroyed(this);
}

void Geometry2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_point_in_circle", "point", "circle_position", "circle_radius"), &Geometry2D::is_point_in_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_circle", "segment_from", "segment_to", "circle_position", "circle_radius"), &Geometry2D::segment_intersects_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_segment", "from_a", "to_a", "from_b", "to_b"), &Geometry2D::segment_intersects_segment);
	ClassDB::bind_method(D_METHOD("line_intersects_line", "from_a", "dir_a", "from_b", "dir_b"), &Geometry2D::line_intersects_line);
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "q1", "p2", "q2"), &Geometry2D::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("point_is_inside_triangle", "point", "a", "b", "c"), &Geometry2D::point_is_inside_triangle);
	ClassDB::bind_method(D_METHOD("is_polygon_clockwise", "polygon"), &Geometry2D::is_polygon_clockwise);
	ClassDB::bind_method(D_METHOD("is_point_in_polygon", "point", "polygon"), &Geometry2D::is_point_in_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_polygon", "polygon"), &Geometry2D::triangulate_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_delaunay", "points"), &Geometry2D::triangulate_delaunay);
	ClassDB::bind_method(D_METHOD("convex_hull", "points"), &Geometry2D::convex_hull);
	ClassDB::bind_method(D_METHOD("decompose_polygon_in_convex", "polygon"), &Geometry2D::decompose_polygon_in_convex);
	ClassDB::bind_method(D_METHOD("merge_polygons", "polygon_a", "polygon_b"), &Geometry2D::merge_polygons);
	ClassDB::bind_method(D_METHOD("clip_polygons", "polygon_a", "polygon_b"), &Geometry2D::clip_polygons);
	ClassDB::bind_method(D_METHOD("intersect_polygons", "polygon_a", "polygon_b"), &Geometry2D::intersect_polygons);
	ClassDB::bind_method(D_METHOD("exclude_polygons", "polygon_a", "polygon_b"), &Geometry2D::exclude_polygons);
	ClassDB::bind_method(D_METHOD("clip_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::clip_polyline_with_polygon);
	ClassDB::bind_method(D_METHOD("intersect_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::intersect_polyline_with_polygon);
	ClassDB::bind_method(D_METHOD("offset_polygon", "polygon", "delta", "join_type"), &Geometry2D::offset_polygon, DEFVAL(JOIN_SQUARE));
	ClassDB::bind_method(D_METHOD("offset_polyline", "polyline", "delta", "join_type", "end_type"), &Geometry2D::offset_polyline, DEFVAL(JOIN_SQUARE), DEFVAL(END_SQUARE));
	ClassDB::bind_method(D_METHOD("make_atlas", "sizes"), &Geometry2D::make_atlas);
	ClassDB::bind_method(D_METHOD("bresenham_line", "from", "to"), &Geometry2D::bresenham_line);

	BIND_ENUM_CONSTANT(OPERATION_UNION);
	BIND_ENUM_CONSTANT(OPERATION_DIFFERENCE);
	BIND_ENUM_CONSTANT(OPERATION_INTERSECTION);
	BIND_ENUM_CONSTANT(OPERATION_XOR);

	BIND_ENUM_CONSTANT(JOIN_SQUARE);
	BIND_ENUM_CONSTANT(JOIN_ROUND);
	BIND_ENUM_CONSTANT(JOIN_MITER);

	BIND_ENUM_CONSTANT(END_POLYGON);
	BIND_ENUM_CONSTANT(END_JOINED);
	BIND_ENUM_CONSTANT(END_BUTT);
	BIND_ENUM_CONSTANT(END_SQUARE);
	BIND_ENUM_CONSTANT(END_ROUND);
}

////// Geometry3D //////

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = from_plane_list(p_planes);
	return ::Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
}

TypedArray<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return to_plane_list(::Geometry3D::build_box_planes(p_extents));
}

TypedArray<Plane> Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis) {
	return to_plane_list(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

TypedArray<Plane> Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	return to_plane_list(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

Vector<Vector3> Geometry3D::get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1, const Vector3 &q2) {
	Vector3 r1;
	Vector3 r2;
	::Geometry3D::get_closest_points_between_segments(p1, p2, q1, q2, r1, r2);
	Vector<Vector3> points;
	points.push_back(r1);
	points.push_back(r2);
	return points;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	const Vector3 v0 = p_v1 - p_v0;
	const Vector3 v1 = p_v2 - p_v0;
	const Vector3 v2 = p_point - p_v0;
	const real_t d00 = v0.dot(v0);
	const real_t d01 = v0.dot(v1);
	const real_t d11 = v1.dot(v1);
	const real_t d20 = v2.dot(v0);
	const real_t d21 = v2.dot(v1);
	const real_t denom = d00 * d11 - d01 * d01;
	if (denom == 0) {
		// A degenerate triangle has no barycentric frame.
		return Vector3();
	}
	const real_t v = (d11 * d20 - d01 * d21) / denom;
	const real_t w = (d00 * d21 - d01 * d20) / denom;
	return Vector3(1.0f - v - w, v, w);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 result;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 result;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &result)) {
		return result;
	}
	return Variant();
}

Vector<Vector3> Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
	Vector3 point;
	Vector3 normal;
	const bool hit = ::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &point, &normal);
	return hit_pair(hit, point, normal);
}

Vector<Vector3> Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius) {
	Vector3 point;
	Vector3 normal;
	const bool hit = ::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &point, &normal, 2);
	return hit_pair(hit, point, normal);
}

Vector<Vector3> Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = from_plane_list(p_planes);
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < (real_t)CMP_EPSILON || planes.is_empty()) {
		return Vector<Vector3>();
	}
	const Vector3 dir = rel / rel_l;
	real_t min = -1e20;
	real_t max = 1e20;
	const Plane *entry_plane = nullptr;
	for (const Plane &plane : planes) {
		const real_t den = plane.normal.dot(dir);
		if (Math::abs(den) <= (real_t)CMP_EPSILON) {
			continue;
		}
		const real_t dist = -(plane.normal.dot(p_from) - plane.d) / den;
		if (den > 0) {
			// The segment leaves the volume through this plane.
			if (dist < max) {
				max = dist;
			}
		} else if (dist > min) {
			// It enters through this one; of equal entries the first plane counts.
			min = dist;
			entry_plane = &plane;
		}
	}
	if (!entry_plane || min >= max || min < 0 || min > rel_l) {
		return Vector<Vector3>();
	}
	return hit_pair(true, p_from + dir * min, entry_plane->normal);
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane) {
	enum LocationCache {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1,
	};
	const int count = p_points.size();
	if (count == 0) {
		return p_points;
	}
	Vector<int> locations;
	locations.resize(count);
	int *location = locations.ptrw();
	const Vector3 *points = p_points.ptr();
	int inside = 0;
	int outside = 0;
	for (int i = 0; i < count; i++) {
		const real_t dist = p_plane.normal.dot(points[i]) - p_plane.d;
		if (dist < -(real_t)CMP_EPSILON) {
			location[i] = LOC_INSIDE;
			inside++;
		} else if (dist > (real_t)CMP_EPSILON) {
			location[i] = LOC_OUTSIDE;
			outside++;
		} else {
			location[i] = LOC_BOUNDARY;
		}
	}
	if (outside == 0) {
		return p_points;
	}
	if (inside == 0) {
		return Vector<Vector3>();
	}

	// Where the edge from the inside point a to the outside point b meets the plane.
	const auto crossing = [&p_plane](const Vector3 &p_a, const Vector3 &p_b) {
		const Vector3 edge = p_a - p_b;
		const real_t k = -(p_plane.normal.dot(p_a) - p_plane.d) / p_plane.normal.dot(edge);
		return p_a + edge * k;
	};
	Vector<Vector3> clipped;
	int previous = count - 1;
	for (int i = 0; i < count; i++) {
		if (location[i] == LOC_OUTSIDE) {
			if (location[previous] == LOC_INSIDE) {
				clipped.push_back(crossing(points[previous], points[i]));
			}
		} else {
			if (location[i] == LOC_INSIDE && location[previous] == LOC_OUTSIDE) {
				clipped.push_back(crossing(points[i], points[previous]));
			}
			clipped.push_back(points[i]);
		}
		previous = i;
	}
	return clipped;
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	const Vector<::Geometry3D::Tetrahedron> tetrahedra = ::Geometry3D::delaunay_tetrahedralize(p_points);
	Vector<int32_t> indices;
	indices.resize(4 * tetrahedra.size());
	int32_t *w = indices.ptrw();
	for (int i = 0; i < tetrahedra.size(); i++) {
		for (int j = 0; j < 4; j++) {
			w[4 * i + j] = tetrahedra[i].points[j];
		}
	}
	return indices;
}

Geometry3D::Geometry3D() {
	WrapperInstance<Geometry3D>::constructed(this);
}

Geometry3D::~Geometry3D() {
	WrapperInstance<Geometry3D>::destroyed(this);
}

void Geometry3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("compute_convex_mesh_points", "planes"), &Geometry3D::compute_convex_mesh_points);
	ClassDB::bind_method(D_METHOD("build_box_planes", "extents"), &Geometry3D::build_box_planes);
	ClassDB::bind_method(D_METHOD("build_cylinder_planes", "radius", "height", "sides", "axis"), &Geometry3D::build_cylinder_planes, DEFVAL(Vector3::AXIS_Z));
	ClassDB::bind_method(D_METHOD("build_capsule_planes", "radius", "height", "sides", "lats", "axis"), &Geometry3D::build_capsule_planes, DEFVAL(Vector3::AXIS_Z));
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "p2", "q1", "q2"), &Geometry3D::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("get_triangle_barycentric_coords", "point", "a", "b", "c"), &Geometry3D::get_triangle_barycentric_coords);
	ClassDB::bind_method(D_METHOD("ray_intersects_triangle", "from", "dir", "a", "b", "c"), &Geometry3D::ray_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_triangle", "from", "to", "a", "b", "c"), &Geometry3D::segment_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_sphere", "from", "to", "sphere_position", "sphere_radius"), &Geometry3D::segment_intersects_sphere);
	ClassDB::bind_method(D_METHOD("segment_intersects_cylinder", "from", "to", "height", "radius"), &Geometry3D::segment_intersects_cylinder);
	ClassDB::bind_method(D_METHOD("segment_intersects_convex", "from", "to", "planes"), &Geometry3D::segment_intersects_convex);
	ClassDB::bind_method(D_METHOD("clip_polygon", "points", "plane"), &Geometry3D::clip_polygon);
	ClassDB::bind_method(D_METHOD("tetrahedralize_delaunay", "points"), &Geometry3D::tetrahedralize_delaunay);
}

} // namespace core_bind
