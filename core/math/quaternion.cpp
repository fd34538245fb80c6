#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

#include <cmath>

// Construction, the exponential map and the interpolations. The precision of each step (float, or double
// where noted) is part of the results.

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	const real_t t = d * d * 2 - 1;
	// The squared dot ignores the sign, so q and -q are the same rotation.
	if (t < -1) {
		return (real_t)Math_PI;
	}
	if (t > 1) {
		return 0;
	}
	return Math::acos(t);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	return Basis(*this).get_euler(p_order);
}

void Quaternion::operator*=(const Quaternion &p_q) {
	const real_t xx = w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y;
	const real_t yy = w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z;
	const real_t zz = w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x;
	w = w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z;
	x = xx;
	y = yy;
	z = zz;
}

Quaternion Quaternion::operator*(const Quaternion &p_q) const {
	Quaternion r = *this;
	r *= p_q;
	return r;
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

real_t Quaternion::length() const {
	return Math::sqrt(length_squared());
}

Quaternion Quaternion::normalized() const {
	// A zero quaternion gives NaN, unchecked.
	return *this / length();
}

bool Quaternion::is_normalized() const {
	return Math::is_equal_approx(length_squared(), 1.0f, UNIT_EPSILON);
}

Quaternion Quaternion::inverse() const {
	// The conjugate: the inverse of a unit quaternion only.
	return Quaternion(-x, -y, -z, w);
}

Quaternion Quaternion::log() const {
	const Vector3 v = get_axis() * get_angle();
	return Quaternion(v.x, v.y, v.z, 0);
}

Quaternion Quaternion::exp() const {
	// The input's w is ignored: this is the exponential of a pure vector quaternion.
	Vector3 v(x, y, z);
	const real_t theta = v.length();
	v = v.normalized();
	if ((double)theta < 1e-05 || !v.is_normalized()) {
		return Quaternion();
	}
	return Quaternion(v, theta);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const Quaternion &from = *this;

	const real_t d = from.dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return from;
	}

	const real_t theta = d < -1 ? (real_t)Math_PI : (d > 1 ? 0.0f : Math::acos(d));
	const real_t sin_t = 1.0f / Math::sin(theta);
	const real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;

	return Quaternion(
	        inv_factor * from.x + new_factor * p_to.x,
	        inv_factor * from.y + new_factor * p_to.y,
	        inv_factor * from.z + new_factor * p_to.z,
	        inv_factor * from.w + new_factor * p_to.w);
}

// The spherical cubic of both public forms: canonicalise the four rotations, fix their signs for the
// shortest path, run the scalar cubic on the logarithms in the space of `from` and in the space of `b`,
// and blend the two estimates, which cancels the ambiguity of the exponential map.
template <typename Cubic>
static Quaternion _quaternion_spherical_cubic(const Quaternion &p_from, const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, Cubic p_cubic) {
	// Reading each rotation back through a basis normalizes it and fixes its sign.
	const Quaternion from_q = Basis(p_from).get_rotation_quaternion();
	Quaternion pre_q = Basis(p_pre_a).get_rotation_quaternion();
	Quaternion to_q = Basis(p_b).get_rotation_quaternion();
	Quaternion post_q = Basis(p_post_b).get_rotation_quaternion();

	// The sign bit is tested, so a dot of -0 counts as negative.
	if (std::signbit(from_q.dot(pre_q))) {
		pre_q = -pre_q;
	}
	if (std::signbit(from_q.dot(to_q))) {
		to_q = -to_q;
		if (to_q.dot(post_q) <= 0) {
			post_q = -post_q;
		}
	} else if (std::signbit(to_q.dot(post_q))) {
		post_q = -post_q;
	}

	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (from_q.inverse() * to_q).log();
	Quaternion ln_pre = (from_q.inverse() * pre_q).log();
	Quaternion ln_post = (from_q.inverse() * post_q).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	ln.x = p_cubic(ln_from.x, ln_to.x, ln_pre.x, ln_post.x);
	ln.y = p_cubic(ln_from.y, ln_to.y, ln_pre.y, ln_post.y);
	ln.z = p_cubic(ln_from.z, ln_to.z, ln_pre.z, ln_post.z);
	const Quaternion q1 = from_q * ln.exp();

	ln_from = (to_q.inverse() * from_q).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (to_q.inverse() * pre_q).log();
	ln_post = (to_q.inverse() * post_q).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = p_cubic(ln_from.x, ln_to.x, ln_pre.x, ln_post.x);
	ln.y = p_cubic(ln_from.y, ln_to.y, ln_pre.y, ln_post.y);
	ln.z = p_cubic(ln_from.z, ln_to.z, ln_pre.z, ln_post.z);
	const Quaternion q2 = to_q * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	return _quaternion_spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight,
	        [p_weight](real_t p_f, real_t p_t, real_t p_p, real_t p_q) {
		        return Math::cubic_interpolate(p_f, p_t, p_p, p_q, p_weight);
	        });
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return _quaternion_spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight,
	        [=](real_t p_f, real_t p_t, real_t p_p, real_t p_q) {
		        return Math::cubic_interpolate_in_time(p_f, p_t, p_p, p_q, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	        });
}

Vector3 Quaternion::get_axis() const {
	if ((double)Math::abs(w) > 0.99999) {
		return Vector3(x, y, z);
	}
	const real_t r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	if (w < -1) {
		return 6.2831855f;
	}
	if (w > 1) {
		return 0;
	}
	return 2 * Math::acos(w);
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	const real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		real_t sin_angle;
		real_t cos_angle;
		Math::sincos(p_angle * 0.5f, sin_angle, cos_angle);
		const real_t s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	const Vector3 n0 = p_v0.normalized();
	const Vector3 n1 = p_v1.normalized();
	const real_t d = n0.dot(n1);
	if (Math::abs(d) > 0.99999f) {
		if (d >= 0) {
			x = 0;
			y = 0;
			z = 0;
			w = 1;
		} else {
			// A half turn about any axis perpendicular to the first direction. The perpendicular is
			// normalized so that the result is a unit quaternion for every pair of opposite directions.
			const Vector3 axis = n0.get_any_perpendicular().normalized();
			x = axis.x;
			y = axis.y;
			z = axis.z;
			w = 0;
		}
	} else {
		const Vector3 c = n0.cross(n1);
		const real_t s = Math::sqrt((1.0f + d) * 2.0f);
		const real_t rs = 1.0f / s;

		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// Y, then X, then Z: the rotation Y(e.y) · X(e.x) · Z(e.z).
	real_t s1, c1, s2, c2, s3, c3;
	Math::sincos(p_euler.y * 0.5f, s1, c1);
	Math::sincos(p_euler.x * 0.5f, s2, c2);
	Math::sincos(p_euler.z * 0.5f, s3, c3);

	return Quaternion(
	        s1 * c2 * s3 + c1 * s2 * c3,
	        s1 * c2 * c3 - c1 * s2 * s3,
	        -s1 * s2 * c3 + c1 * c2 * s3,
	        s1 * s2 * s3 + c1 * c2 * c3);
}

Quaternion::operator String() const {
	// Whole numbers without a trailing ".0", unlike the vectors.
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}
