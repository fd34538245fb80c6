#include "core/math/plane.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

Plane::Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir) {
	if (p_dir == CLOCKWISE) {
		normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
	} else {
		normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
	}
	normal.normalize();
	d = normal.dot(p_point1);
}

void Plane::normalize() {
	const real_t l = normal.length();
	if (l == 0) {
		// A plane without a normal has no meaningful distance either.
		*this = Plane(0, 0, 0, 0);
		return;
	}
	normal /= l;
	d /= l;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

Vector3 Plane::get_any_perpendicular_normal() const {
	static constexpr Vector3 p1 = Vector3(1, 0, 0);
	static constexpr Vector3 p2 = Vector3(0, 1, 0);
	Vector3 p;
	if (Math::abs(normal.dot(p1)) > 0.99f) {
		p = p2; // The normal is (nearly) along x.
	} else {
		p = p1;
	}
	p -= normal * normal.dot(p);
	p.normalize();
	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Plane &p_plane0 = *this;
	const Vector3 normal0 = p_plane0.normal;
	const Vector3 normal1 = p_plane1.normal;
	const Vector3 normal2 = p_plane2.normal;

	const real_t denom = normal0.cross(normal1).dot(normal2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((normal1.cross(normal2) * p_plane0.d) +
		                    (normal2.cross(normal0) * p_plane1.d) +
		                    (normal0.cross(normal1) * p_plane2.d)) /
		            denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	const Vector3 segment = p_dir;
	const real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	real_t dist = (normal.dot(p_from) - d) / den;
	if (dist > CMP_EPSILON) {
		return false; // The crossing lies behind the start of the ray.
	}
	dist = -dist;
	// Callers must pass an output; a missing one is tolerated rather than written through.
	if (p_intersection) {
		*p_intersection = p_from + segment * dist;
	}
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const {
	const Vector3 segment = p_begin - p_end;
	const real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	real_t dist = (normal.dot(p_begin) - d) / den;
	if (dist < -CMP_EPSILON || dist > (1.0f + CMP_EPSILON)) {
		return false;
	}
	dist = -dist;
	if (p_intersection) {
		*p_intersection = p_begin + segment * dist;
	}
	return true;
}

Variant Plane::intersect_3_bind(const Plane &p_plane1, const Plane &p_plane2) const {
	Vector3 result;
	if (intersect_3(p_plane1, p_plane2, &result)) {
		return result;
	}
	return Variant();
}

Variant Plane::intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const {
	Vector3 result;
	if (intersects_ray(p_from, p_dir, &result)) {
		return result;
	}
	return Variant();
}

Variant Plane::intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
	Vector3 result;
	if (intersects_segment(p_begin, p_end, &result)) {
		return result;
	}
	return Variant();
}

bool Plane::is_equal_approx(const Plane &p_plane) const {
	return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
}

bool Plane::is_finite() const {
	return normal.is_finite() && Math::is_finite(d);
}

Plane::operator String() const {
	// The distance is written without a trailing ".0", unlike the components of the normal.
	return "[N: " + String(normal) + ", D: " + String::num_real(d, false) + "]";
}
