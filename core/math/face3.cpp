#include "core/math/face3.h"

#include "core/math/geometry_3d.h"

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], r_intersection);
}

Vector3 Face3::get_random_point_inside() const {
	real_t a = (real_t)Math::random(0.0, 1.0);
	real_t b = (real_t)Math::random(0.0, 1.0);
	if (a > b) {
		SWAP(a, b);
	}
	// The weights a, b - a and 1 - b are uniform over the triangle's barycentric simplex.
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

real_t Face3::get_area() const {
	return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	// The region of the plane the projection falls in decides which border point is nearest.
	const auto edge_rule = [&]() {
		s = CLAMP((c + e - b - d) / (a - 2 * b + c), 0.0f, 1.0f);
		t = 1.0f - s;
	};
	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			const real_t inv_det = 1.0f / det;
			s *= inv_det;
			t *= inv_det;
		}
	} else {
		if (s < 0.0f) {
			const real_t tmp0 = b + d;
			const real_t tmp1 = c + e;
			if (tmp1 > tmp0) {
				s = CLAMP((tmp1 - tmp0) / (a - 2 * b + c), 0.0f, 1.0f);
				t = 1.0f - s;
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				edge_rule();
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			edge_rule();
		}
	}
	return vertex[0] + s * edge0 + t * edge1;
}
