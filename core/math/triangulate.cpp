#include "core/math/triangulate.h"

real_t Triangulate::get_area(const Vector<Vector2> &p_contour) {
	const int n = p_contour.size();
	const Vector2 *c = p_contour.ptr();

	real_t area = 0.0;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].cross(c[q]);
	}
	return area * 0.5f;
}

bool Triangulate::is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_relaxed) {
	const real_t ax = p_cx - p_bx;
	const real_t ay = p_cy - p_by;
	const real_t bx = p_ax - p_cx;
	const real_t by = p_ay - p_cy;
	const real_t cx = p_bx - p_ax;
	const real_t cy = p_by - p_ay;
	const real_t apx = p_px - p_ax;
	const real_t apy = p_py - p_ay;
	const real_t bpx = p_px - p_bx;
	const real_t bpy = p_py - p_by;
	const real_t cpx = p_px - p_cx;
	const real_t cpy = p_py - p_cy;

	const real_t a_cross_bp = ax * bpy - ay * bpx;
	const real_t c_cross_ap = cx * apy - cy * apx;
	const real_t b_cross_cp = bx * cpy - by * cpx;

	if (p_relaxed) {
		return ((a_cross_bp > 0) && (b_cross_cp > 0) && (c_cross_ap > 0));
	}
	return ((a_cross_bp >= 0) && (b_cross_cp >= 0) && (c_cross_ap >= 0));
}

bool Triangulate::snip(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_V, bool p_relaxed) {
	const Vector2 *contour = p_contour.ptr();

	const real_t Ax = contour[p_V[p_u]].x;
	const real_t Ay = contour[p_V[p_u]].y;
	const real_t Bx = contour[p_V[p_v]].x;
	const real_t By = contour[p_V[p_v]].y;
	const real_t Cx = contour[p_V[p_w]].x;
	const real_t Cy = contour[p_V[p_w]].y;

	// The corner must turn counter-clockwise by a margin; the relaxed mode admits flat corners.
	if (p_relaxed) {
		if (-CMP_EPSILON > (((Bx - Ax) * (Cy - Ay)) - ((By - Ay) * (Cx - Ax)))) {
			return false;
		}
	} else {
		if (CMP_EPSILON > (((Bx - Ax) * (Cy - Ay)) - ((By - Ay) * (Cx - Ax)))) {
			return false;
		}
	}

	for (int p = 0; p < p_n; p++) {
		if ((p == p_u) || (p == p_v) || (p == p_w)) {
			continue;
		}
		const real_t Px = contour[p_V[p]].x;
		const real_t Py = contour[p_V[p]].y;
		if (is_inside_triangle(Ax, Ay, Bx, By, Cx, Cy, Px, Py, p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate(const Vector<Vector2> &contour, Vector<int> &result) {
	// Allocate and initialize list of vertices in polygon.
	const int n = contour.size();
	if (n < 3) {
		return false;
	}

	Vector<int> V;
	V.resize(n);

	// The walk runs counter-clockwise: a clockwise (or flat) contour is taken backwards.
	if (0.0f < get_area(contour)) {
		for (int v = 0; v < n; v++) {
			V.write[v] = v;
		}
	} else {
		for (int v = 0; v < n; v++) {
			V.write[v] = (n - 1) - v;
		}
	}

	bool relaxed = false;
	int nv = n;

	// Remove nv - 2 vertices, creating one triangle each time.
	int count = 2 * nv; // Error detection.

	for (int v = nv - 1; nv > 2;) {
		// If we loop, it is probably a non-simple polygon.
		if (0 >= (count--)) {
			if (relaxed) {
				// Triangulate: ERROR - probable bad polygon!
				return false;
			} else {
				// Try again but with relaxed checks.
				relaxed = true;
				count = 2 * nv;
			}
		}

		// Three consecutive vertices in current polygon, <u,v,w>.
		int u = v;
		if (nv <= u) {
			u = 0; // Previous.
		}
		v = u + 1;
		if (nv <= v) {
			v = 0; // New v.
		}
		int w = v + 1;
		if (nv <= w) {
			w = 0; // Next.
		}

		if (snip(contour, u, v, w, nv, V, relaxed)) {
			// True names of the vertices.
			const int a = V[u];
			const int b = V[v];
			const int c = V[w];

			// Output triangle.
			result.push_back(a);
			result.push_back(b);
			result.push_back(c);

			// Remove v from the remaining polygon.
			for (int s = v, t = v + 1; t < nv; s++, t++) {
				V.write[s] = V[t];
			}

			nv--;

			// Reset error detection counter.
			count = 2 * nv;
		}
	}
	return true;
}
