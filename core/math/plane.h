#pragma once

// The oriented plane: the points p with normal · p = d. The side the normal points to is "over" the
// plane. The normal is stored as given (only the three-point constructor and normalize() make it unit
// length); distances are true distances only for a unit normal.

#include "core/math/vector3.h"

class String;
class Variant;

struct [[nodiscard]] Plane {
	Vector3 normal;
	real_t d = 0;

	void set_normal(const Vector3 &p_normal) { normal = p_normal; }
	_FORCE_INLINE_ const Vector3 &get_normal() const { return normal; }

	void normalize();
	Plane normalized() const;

	_FORCE_INLINE_ Vector3 get_center() const { return normal * d; }
	Vector3 get_any_perpendicular_normal() const;

	_FORCE_INLINE_ bool is_point_over(const Vector3 &p_point) const { return (normal.dot(p_point) > d); }
	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_point) const { return (normal.dot(p_point) - d); }
	// A point exactly at the tolerance counts; a NaN distance or tolerance does not.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point, real_t p_tolerance = CMP_EPSILON) const {
		const real_t dist = normal.dot(p_point) - d;
		return Math::abs(dist) <= p_tolerance;
	}
	_FORCE_INLINE_ Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// The common point of three planes; false (and nothing written) when two of them are parallel.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// The point where the ray meets the plane; false for a ray parallel to the plane or one whose
	// crossing lies behind its start. A start on the plane is a hit.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const;
	// The point where the segment crosses the plane, both end points included with a small margin.
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const;
	// The same three tests as scripts see them: the point as a Vector3 value, or a null value when
	// there is none (never a zero vector, which is a real answer).
	Variant intersect_3_bind(const Plane &p_plane1, const Plane &p_plane2) const;
	Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;
	Variant intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;

	bool is_equal_approx(const Plane &p_plane) const;
	bool is_finite() const;

	_FORCE_INLINE_ Plane operator-() const { return Plane(-normal, -d); }
	_FORCE_INLINE_ bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	_FORCE_INLINE_ bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	operator String() const;

	constexpr Plane() = default;
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
	        normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0.0) :
	        normal(p_normal), d(p_d) {}
	// The normal is stored unnormalized.
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
	        normal(p_normal), d(p_normal.dot(p_point)) {}
	// Through three points, with a unit normal whose side follows the winding.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE);
};
