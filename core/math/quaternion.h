#pragma once

// The rotation type of the 3D side: x, y, z (the vector part) and w, four 32-bit floats. No operation
// checks that its input is normalized and none reports; callers keep quaternions normalized where the
// result depends on it.

#include "core/math/vector3.h"

class String;

struct Basis;
enum EulerOrder : int;

struct [[nodiscard]] Quaternion {
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t components[4] = { 0, 0, 0, 1.0 };
	};

	_FORCE_INLINE_ real_t &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const real_t &operator[](int p_idx) const { return components[p_idx]; }

	_FORCE_INLINE_ real_t length_squared() const { return dot(*this); }
	bool is_equal_approx(const Quaternion &p_quaternion) const;
	bool is_finite() const;
	real_t length() const;
	Quaternion normalized() const;
	bool is_normalized() const;
	Quaternion inverse() const;
	Quaternion log() const;
	Quaternion exp() const;
	_FORCE_INLINE_ real_t dot(const Quaternion &p_q) const;
	real_t angle_to(const Quaternion &p_to) const;

	Vector3 get_euler(EulerOrder p_order) const;
	static Quaternion from_euler(const Vector3 &p_euler);

	_FORCE_INLINE_ Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector3 get_axis() const;
	real_t get_angle() const;

	void operator*=(const Quaternion &p_q);
	Quaternion operator*(const Quaternion &p_q) const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_v) const {
		const Vector3 u(x, y, z);
		const Vector3 uv = u.cross(p_v);
		return p_v + ((uv * w) + u.cross(uv)) * ((real_t)2);
	}
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	_FORCE_INLINE_ void operator+=(const Quaternion &p_q);
	_FORCE_INLINE_ void operator-=(const Quaternion &p_q);
	_FORCE_INLINE_ void operator*=(real_t p_s);
	_FORCE_INLINE_ void operator/=(real_t p_s);
	_FORCE_INLINE_ Quaternion operator+(const Quaternion &p_q2) const;
	_FORCE_INLINE_ Quaternion operator-(const Quaternion &p_q2) const;
	_FORCE_INLINE_ Quaternion operator-() const;
	_FORCE_INLINE_ Quaternion operator*(real_t p_s) const;
	_FORCE_INLINE_ Quaternion operator/(real_t p_s) const;

	_FORCE_INLINE_ bool operator==(const Quaternion &p_quaternion) const;
	_FORCE_INLINE_ bool operator!=(const Quaternion &p_quaternion) const;

	operator String() const;

	_FORCE_INLINE_ Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
	        x(p_x),
	        y(p_y),
	        z(p_z),
	        w(p_w) {
	}

	// A zero axis gives the zero quaternion, not the identity; the axis need not be normalized.
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The shortest arc that turns one direction onto the other.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);
	Quaternion(const Basis &p_basis);

	_FORCE_INLINE_ Quaternion() {}

private:
	friend class TransformInterpolator;

	// The shortest-path slerp. The weight of the start is computed in double and rounded once, unless
	// p_float_only asks for every factor in float (the cheaper form of the transform interpolator).
	_FORCE_INLINE_ Quaternion _slerp(const Quaternion &p_to, real_t p_weight, bool p_float_only) const;
};

real_t Quaternion::dot(const Quaternion &p_q) const {
	return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w;
}

void Quaternion::operator+=(const Quaternion &p_q) {
	x += p_q.x;
	y += p_q.y;
	z += p_q.z;
	w += p_q.w;
}

void Quaternion::operator-=(const Quaternion &p_q) {
	x -= p_q.x;
	y -= p_q.y;
	z -= p_q.z;
	w -= p_q.w;
}

void Quaternion::operator*=(real_t p_s) {
	x *= p_s;
	y *= p_s;
	z *= p_s;
	w *= p_s;
}

void Quaternion::operator/=(real_t p_s) {
	*this *= 1.0f / p_s;
}

Quaternion Quaternion::operator+(const Quaternion &p_q2) const {
	const Quaternion &q1 = *this;
	return Quaternion(q1.x + p_q2.x, q1.y + p_q2.y, q1.z + p_q2.z, q1.w + p_q2.w);
}

Quaternion Quaternion::operator-(const Quaternion &p_q2) const {
	const Quaternion &q1 = *this;
	return Quaternion(q1.x - p_q2.x, q1.y - p_q2.y, q1.z - p_q2.z, q1.w - p_q2.w);
}

Quaternion Quaternion::operator-() const {
	const Quaternion &q2 = *this;
	return Quaternion(-q2.x, -q2.y, -q2.z, -q2.w);
}

Quaternion Quaternion::operator*(real_t p_s) const {
	return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s);
}

Quaternion Quaternion::operator/(real_t p_s) const {
	return *this * (1.0f / p_s);
}

bool Quaternion::operator==(const Quaternion &p_quaternion) const {
	return x == p_quaternion.x && y == p_quaternion.y && z == p_quaternion.z && w == p_quaternion.w;
}

bool Quaternion::operator!=(const Quaternion &p_quaternion) const {
	return x != p_quaternion.x || y != p_quaternion.y || z != p_quaternion.z || w != p_quaternion.w;
}

_FORCE_INLINE_ Quaternion operator*(real_t p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}

// Inline: animation blends call it for every track every frame.
_FORCE_INLINE_ Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	return _slerp(p_to, p_weight, false);
}

_FORCE_INLINE_ Quaternion Quaternion::_slerp(const Quaternion &p_to, real_t p_weight, bool p_float_only) const {
	Quaternion to1;
	real_t cosom = dot(p_to);

	// Take the shorter way round.
	if (cosom < 0) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	real_t scale0;
	real_t scale1;
	if ((1.0f - cosom) > CMP_EPSILON) {
		const real_t omega = cosom > 1 ? 0.0f : Math::acos(cosom);
		const real_t sinom = Math::sin(omega);
		if (p_float_only) {
			scale0 = Math::sin((1.0f - p_weight) * omega) / sinom;
		} else {
			scale0 = (real_t)(Math::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		}
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly parallel: a plain linear blend.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}

	return Quaternion(
	        scale0 * x + scale1 * to1.x,
	        scale0 * y + scale1 * to1.y,
	        scale0 * z + scale1 * to1.z,
	        scale0 * w + scale1 * to1.w);
}
