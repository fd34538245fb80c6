#pragma once

// Face3: a triangle of three corners, copied freely; degenerate triangles are allowed.

#include "core/math/plane.h"

struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	// The plane through the corners in order; the clockwise one is the three-point plane.
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const { return Plane(vertex[0], vertex[1], vertex[2], p_dir); }

	constexpr Face3() = default;
	constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) :
			vertex{ p_v1, p_v2, p_v3 } {}
};
