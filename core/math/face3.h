#pragma once

// Face3: a triangle of three corners, copied freely; degenerate triangles are allowed. Its queries are
// single precision and report nothing: a degenerate triangle gives a zero normal and area.

#include "core/math/plane.h"

struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	// The plane through the corners in order; the clockwise one is the three-point plane.
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const { return Plane(vertex[0], vertex[1], vertex[2], p_dir); }

	// A segment parallel to the triangle, or touching it only at its start, does not hit it.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection = nullptr) const;
	// Uniform over the triangle, drawn from the process-wide generator.
	Vector3 get_random_point_inside() const;
	real_t get_area() const;
	// The nearest point of the triangle, interior or border.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;

	constexpr Face3() = default;
	constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) :
			vertex{ p_v1, p_v2, p_v3 } {}
};
