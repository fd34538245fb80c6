#include "core/math/transform_interpolator.h"

// Tolerances: an axis counts as unit length within 0.001 of its squared length, a basis as a rotation
// within 0.01 of determinant 1 and of orthogonality; shorter axes than about 0.00316 are not trusted.

void TransformInterpolator::interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	// A determinant of NaN counts as negative.
	const bool prev_positive = p_prev.determinant() >= 0;
	const bool curr_positive = p_curr.determinant() >= 0;

	if (prev_positive != curr_positive) {
		// Blending into or out of a mirror would pass through a collapsed basis: snap to the current
		// basis and only move the origin.
		r_result.columns[0] = p_curr.columns[0];
		r_result.columns[1] = p_curr.columns[1];
		r_result.set_origin(p_prev.get_origin().lerp(p_curr.get_origin(), p_fraction));
		return;
	}

	r_result = p_prev.interpolate_with(p_curr, p_fraction);
}

void TransformInterpolator::interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	r_result.origin = p_prev.origin + ((p_curr.origin - p_prev.origin) * p_fraction);
	interpolate_basis_via_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, find_method(p_prev.basis, p_curr.basis));
}

void TransformInterpolator::interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method) {
	r_result.origin = p_prev.origin + ((p_curr.origin - p_prev.origin) * p_fraction);
	interpolate_basis_via_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformInterpolator::interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method) {
	switch (p_method) {
		case METHOD_SLERP: {
			r_result = _basis_slerp_unchecked(p_prev, p_curr, p_fraction);
		} break;
		case METHOD_SCALED_SLERP: {
			interpolate_basis_scaled_slerp(p_prev, p_curr, r_result, p_fraction);
		} break;
		default: {
			interpolate_basis_linear(p_prev, p_curr, r_result, p_fraction);
		} break;
	}
}

TransformInterpolator::Method TransformInterpolator::find_method(const Basis &p_a, const Basis &p_b) {
	Quaternion q0;
	Method method = _test_basis(p_a, false, q0);
	if (method == METHOD_LINEAR) {
		return method;
	}

	// When the first basis needed normalizing, the second is treated as scaled too, so that the blend
	// keeps the first basis's axis lengths instead of snapping them to 1.
	Quaternion q1;
	method = _test_basis(p_b, method == METHOD_SCALED_SLERP, q1);
	if (method == METHOD_LINEAR) {
		return method;
	}

	// Rotations this close would fall back to a linear blend inside the slerp anyway.
	const real_t cosom = Math::abs(q0.dot(q1));
	if ((1 - cosom) <= CMP_EPSILON) {
		return METHOD_LINEAR;
	}

	return method;
}

void TransformInterpolator::interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	r_result = p_prev.lerp(p_curr, p_fraction);

	// A row that collapsed gets a small value on the diagonal, a different component in each row, so
	// that the rows never all point the same way.
	const real_t min_length_squared = 0.0001f * 0.0001f;
	for (int n = 0; n < 3; n++) {
		if (r_result.rows[n].length_squared() < min_length_squared) {
			r_result.rows[n][n] = 0.0001f;
		}
	}
}

void TransformInterpolator::interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction) {
	const Vector3 lengths_prev = _basis_orthonormalize(p_prev);
	const Vector3 lengths_curr = _basis_orthonormalize(p_curr);

	r_result = _basis_slerp_unchecked(p_prev, p_curr, p_fraction);

	// Multiplying each row component-wise scales column j by the blended length of axis j.
	const Vector3 lengths = lengths_prev + ((lengths_curr - lengths_prev) * p_fraction);
	r_result.rows[0] *= lengths;
	r_result.rows[1] *= lengths;
	r_result.rows[2] *= lengths;
}

real_t TransformInterpolator::checksum_transform_3d(const Transform3D &p_transform) {
	return _vec3_sum(p_transform.origin) - _vec3_sum(p_transform.basis.rows[0]) + _vec3_sum(p_transform.basis.rows[1]) - _vec3_sum(p_transform.basis.rows[2]);
}

TransformInterpolator::Method TransformInterpolator::_test_basis(Basis p_basis, bool p_force_scaled, Quaternion &r_quat) {
	const Vector3 al(p_basis.get_column(0).length_squared(), p_basis.get_column(1).length_squared(), p_basis.get_column(2).length_squared());

	bool needed_normalize = false;
	if (p_force_scaled || !Math::is_equal_approx(al.x, 1.0f, UNIT_EPSILON) || !Math::is_equal_approx(al.y, 1.0f, UNIT_EPSILON) || !Math::is_equal_approx(al.z, 1.0f, UNIT_EPSILON)) {
		if (al.x < CMP_EPSILON || al.y < CMP_EPSILON || al.z < CMP_EPSILON) {
			// An axis too short to trust.
			return METHOD_LINEAR;
		}
		for (int i = 0; i < 3; i++) {
			p_basis.set_column(i, p_basis.get_column(i) / Math::sqrt(al[i]));
		}
		needed_normalize = true;
	}

	// Mirrored, sheared or degenerate bases are blended linearly.
	const real_t det = p_basis.determinant();
	if (!Math::is_equal_approx(det, 1.0f, 0.01f)) {
		return METHOD_LINEAR;
	}
	if (!_basis_is_orthogonal(p_basis, 0.01f)) {
		return METHOD_LINEAR;
	}

	r_quat = _basis_to_quat_unchecked(p_basis);
	if (!r_quat.is_normalized()) {
		return METHOD_LINEAR;
	}

	return needed_normalize ? METHOD_SCALED_SLERP : METHOD_SLERP;
}

bool TransformInterpolator::_basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon) {
	// B · Bᵀ is the identity for an orthonormal basis; its elements are the dot products of the rows.
	const Basis m = p_basis * p_basis.transposed();
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!Math::is_equal_approx(m.rows[i][j], i == j ? 1.0f : 0.0f, p_epsilon)) {
				return false;
			}
		}
	}
	return true;
}

Quaternion TransformInterpolator::_basis_to_quat_unchecked(const Basis &p_basis) {
	// The trace method reads the basis as it is, with no normalization or orthogonality check.
	return p_basis.get_quaternion();
}

Quaternion TransformInterpolator::_quat_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction) {
	// The slerp of the quaternion type with every factor in float, for speed.
	return p_from._slerp(p_to, p_fraction, true);
}

Basis TransformInterpolator::_basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction) {
	return Basis(_quat_slerp_unchecked(_basis_to_quat_unchecked(p_from), _basis_to_quat_unchecked(p_to), p_fraction));
}

real_t TransformInterpolator::_vec3_normalize(Vector3 &r_vec) {
	const real_t length = r_vec.length();
	if (length > 0) {
		r_vec /= length;
	}
	return length;
}

Vector3 TransformInterpolator::_basis_orthonormalize(Basis &r_basis) {
	// Gram-Schmidt on the columns, returning the three lengths; a zero axis stays zero with length 0.
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	Vector3 lengths;
	lengths.x = _vec3_normalize(x);
	y = y - x * x.dot(y);
	lengths.y = _vec3_normalize(y);
	z = z - x * x.dot(z) - y * y.dot(z);
	lengths.z = _vec3_normalize(z);

	r_basis.set_columns(x, y, z);
	return lengths;
}
