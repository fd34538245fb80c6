#pragma once

// Geometry2D: operations on whole 2D polygons. The convex partition runs on our polygon partitioning
// module; booleans and offsets run on the Clipper library, with coordinates scaled to integers (by 2^17
// for booleans, 10^5 for offsets) and narrowed back to floats. Results come in the library's order and
// orientation: holes run against their outer boundaries. make_atlas is a column packer of its own.

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

class Geometry2D {
public:
	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};

	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};

	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// A Delaunay triangle: three indices into the points and its circumcircle.
	struct DelaunayTriangle {
		int points[3] = {};
		Vector2 circumcenter;
		real_t circumradius_squared = 0;
	};

	// Where segment A crosses segment B; false for parallel, touching-from-one-side or missing segments.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result);
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_segment_from, const Vector2 &p_segment_to);
	// The nearest point of the segment's whole line.
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_segment_from, const Vector2 &p_segment_to);
	static bool point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);
	// In a y-down frame; false below three points.
	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	// A point on an edge counts as inside.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
	// Three indices per triangle; empty when the polygon cannot be triangulated.
	static Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);
	// Bowyer-Watson over a super triangle; empty below three points.
	static Vector<DelaunayTriangle> delaunay_triangulate(const Vector<Vector2> &p_points);
	// Monotone chain: counter-clockwise from the smallest point, which is repeated at the end.
	static Vector<Vector2> convex_hull(Vector<Vector2> p_points);

	// Convex pieces of a simple polygon; empty, with a report, when it cannot be partitioned.
	static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Vector2> &p_polygon);

	// Even-odd booleans of two paths; with an open first path only the clipped pieces of that polyline
	// come back. Out-of-range or non-finite coordinates give an empty result.
	static Vector<Vector<Vector2>> _polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Vector2> &p_polypath_a, const Vector<Vector2> &p_polypath_b, bool p_is_a_open = false);
	// Grows (positive delta) or shrinks a polygon or polyline.
	static Vector<Vector<Vector2>> _polypath_offset(const Vector<Vector2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	static Vector<Vector<Vector2>> merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Vector2>> clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Vector2>> intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Vector2>> exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Vector2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}
	static Vector<Vector<Vector2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _polypaths_do_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}
	static Vector<Vector<Vector2>> offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
		return _polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
	}
	static Vector<Vector<Vector2>> offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
		return _polypath_offset(p_polygon, p_delta, p_join_type, p_end_type);
	}

	// Packs rectangles in columns, trying every power-of-two width up to 4096 and keeping the squarest
	// result. Outputs stay untouched when the input is refused.
	static void make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size);
};
