#pragma once

// Triangulate: splits a simple polygon into triangles by ear clipping, and tells the polygon's signed
// area. It reports nothing: a polygon it cannot finish makes it answer false.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Triangulate {
public:
	// Half the sum of the cross products of consecutive points; positive for a counter-clockwise
	// contour in a y-up frame.
	static real_t get_area(const Vector<Vector2> &p_contour);

	// Whether P lies in the triangle ABC: on an edge counts in the strict mode, not in the relaxed one.
	static bool is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_relaxed);

	// Appends triangles as triples of contour indices to r_result (which it does not clear).
	static bool triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result);

private:
	static bool snip(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_V, bool p_relaxed);
};
