#include "core/math/basis.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

// Inversion, orthonormalization, scale, the rotation builders and readers (Euler angles, quaternion, axis
// and angle), interpolation and the Jacobi diagonalization. The groupings of the float expressions below
// are part of the results: callers compare them exactly.

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

void Basis::orthonormalize() {
	// Gram-Schmidt in the order X, Y, Z; a degenerate column becomes the zero vector without a report.
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);

	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();

	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

void Basis::orthogonalize() {
	const Vector3 s = get_scale();
	orthonormalize();
	scale_local(s);
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
	       Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) &&
	       Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) &&
	       Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

void Basis::scale_local(const Vector3 &p_scale) {
	*this = scaled_local(p_scale);
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis m = *this;
	m.rows[0] *= p_scale;
	m.rows[1] *= p_scale;
	m.rows[2] *= p_scale;
	return m;
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis basis;
	basis.set_euler(p_euler, p_order);
	return basis;
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(
	        Vector3(rows[0][0], rows[1][0], rows[2][0]).length(),
	        Vector3(rows[0][1], rows[1][1], rows[2][1]).length(),
	        Vector3(rows[0][2], rows[1][2], rows[2][2]).length());
}

Vector3 Basis::get_scale() const {
	// A mirrored basis reports a negative scale on every axis; a singular one reports zero.
	return get_scale_abs() * Math::sign(determinant());
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_euler, EulerOrder p_order) const {
	Basis rotation;
	rotation.set_euler(p_euler, p_order);
	return rotation * (*this);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

// A copy without scale and with its reflection folded into a half turn.
static Basis _basis_rotation_part(const Basis &p_basis) {
	Basis m = p_basis.orthonormalized();
	if (m.determinant() < 0) {
		m.rows[0] = -m.rows[0];
		m.rows[1] = -m.rows[1];
		m.rows[2] = -m.rows[2];
	}
	return m;
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	return _basis_rotation_part(*this).get_euler(p_order);
}

Quaternion Basis::get_rotation_quaternion() const {
	return _basis_rotation_part(*this).get_quaternion();
}

void Basis::rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction) {
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	// Parallel or opposite directions give no axis to turn about.
	if (axis.length_squared() != 0) {
		real_t dot = p_start_direction.dot(p_end_direction);
		dot = CLAMP(dot, -1.0f, 1.0f);
		*this = Basis(axis, Math::acos(dot)) * (*this);
	}
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t s;
	real_t c;

	Math::sincos(p_euler.x, s, c);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);

	Math::sincos(p_euler.y, s, c);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);

	Math::sincos(p_euler.z, s, c);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ:
			*this = xmat * ymat * zmat;
			break;
		case EULER_ORDER_XZY:
			*this = xmat * zmat * ymat;
			break;
		case EULER_ORDER_YXZ:
			*this = ymat * xmat * zmat;
			break;
		case EULER_ORDER_YZX:
			*this = ymat * zmat * xmat;
			break;
		case EULER_ORDER_ZXY:
			*this = zmat * xmat * ymat;
			break;
		case EULER_ORDER_ZYX:
			*this = zmat * ymat * xmat;
			break;
		default:
			ERR_FAIL_MSG("Invalid Euler order parameter.");
	}
}

// asin with its argument clamped to [-1, 1], so that rounding just past a unit sine gives ±π/2, not NaN.
static _FORCE_INLINE_ real_t _basis_clamped_asin(real_t p_x) {
	return Math::asin(CLAMP(p_x, -1.0f, 1.0f));
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// The sine of the middle angle decides between the general reading and the two gimbal-lock readings,
	// where the first and last angles share one axis and one of them is fixed. A NaN sine takes the
	// positive gimbal row, since every "< T" test fails for it.
	constexpr real_t T = 0.99999976f; // 1 - 2^-22
	const real_t half_pi = (real_t)(Math_PI / 2.0);

	switch (p_order) {
		case EULER_ORDER_XYZ: {
			const real_t sy = rows[0][2];
			if (sy < T) {
				if (sy > -T) {
					// A pure rotation about Y reads back without the rounding of the general row.
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
						return Vector3(0, Math::atan2(rows[0][2], rows[0][0]), 0);
					}
					return Vector3(Math::atan2(-rows[1][2], rows[2][2]), _basis_clamped_asin(sy), Math::atan2(-rows[0][1], rows[0][0]));
				}
				return Vector3(Math::atan2(rows[2][1], rows[1][1]), -half_pi, 0);
			}
			return Vector3(Math::atan2(rows[2][1], rows[1][1]), half_pi, 0);
		}
		case EULER_ORDER_XZY: {
			const real_t sz = rows[0][1];
			if (sz < T) {
				if (sz > -T) {
					return Vector3(Math::atan2(rows[2][1], rows[1][1]), Math::atan2(rows[0][2], rows[0][0]), _basis_clamped_asin(-sz));
				}
				return Vector3(-Math::atan2(rows[1][2], rows[2][2]), 0, half_pi);
			}
			return Vector3(-Math::atan2(rows[1][2], rows[2][2]), 0, -half_pi);
		}
		case EULER_ORDER_YXZ: {
			const real_t sx = rows[1][2];
			if (sx < T) {
				if (sx > -T) {
					// A pure rotation about X reads back without the rounding of the general row.
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
						return Vector3(Math::atan2(-rows[1][2], rows[1][1]), 0, 0);
					}
					return Vector3(_basis_clamped_asin(-sx), Math::atan2(rows[0][2], rows[2][2]), Math::atan2(rows[1][0], rows[1][1]));
				}
				return Vector3(half_pi, Math::atan2(rows[0][1], rows[0][0]), 0);
			}
			return Vector3(-half_pi, -Math::atan2(rows[0][1], rows[0][0]), 0);
		}
		case EULER_ORDER_YZX: {
			const real_t sz = rows[1][0];
			if (sz < T) {
				if (sz > -T) {
					return Vector3(Math::atan2(-rows[1][2], rows[1][1]), Math::atan2(-rows[2][0], rows[0][0]), _basis_clamped_asin(sz));
				}
				return Vector3(Math::atan2(rows[2][1], rows[2][2]), 0, -half_pi);
			}
			return Vector3(Math::atan2(rows[2][1], rows[2][2]), 0, half_pi);
		}
		case EULER_ORDER_ZXY: {
			const real_t sx = rows[2][1];
			if (sx < T) {
				if (sx > -T) {
					return Vector3(_basis_clamped_asin(sx), Math::atan2(-rows[2][0], rows[2][2]), Math::atan2(-rows[0][1], rows[1][1]));
				}
				return Vector3(-half_pi, Math::atan2(rows[0][2], rows[0][0]), 0);
			}
			return Vector3(half_pi, Math::atan2(rows[0][2], rows[0][0]), 0);
		}
		case EULER_ORDER_ZYX: {
			const real_t sy = rows[2][0];
			if (sy < T) {
				if (sy > -T) {
					return Vector3(Math::atan2(rows[2][1], rows[2][2]), _basis_clamped_asin(-sy), Math::atan2(rows[1][0], rows[0][0]));
				}
				return Vector3(0, half_pi, -Math::atan2(rows[0][1], rows[1][1]));
			}
			return Vector3(0, -half_pi, -Math::atan2(rows[0][1], rows[1][1]));
		}
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
		}
	}
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	*this = from_scale(p_scale).rotated(p_euler, p_order);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	*this = Basis(p_quaternion) * from_scale(p_scale);
}

Quaternion Basis::get_quaternion() const {
	// The trace method: w leads while the trace is positive, otherwise the largest diagonal element picks
	// the leading component, which keeps the square root away from zero.
	const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];

	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = s / 2;
		s = 0.5f / s;

		temp[0] = (rows[2][1] - rows[1][2]) * s;
		temp[1] = (rows[0][2] - rows[2][0]) * s;
		temp[2] = (rows[1][0] - rows[0][1]) * s;
	} else {
		int i;
		if (rows[0][0] < rows[1][1]) {
			i = rows[2][2] > rows[1][1] ? 2 : 1;
		} else {
			i = rows[2][2] > rows[0][0] ? 2 : 0;
		}
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;

		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s / 2;
		s = 0.5f / s;

		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	// Dividing by the squared length makes a non-unit quaternion give the same rotation.
	const real_t d = p_quaternion.length_squared();
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
	        xy + wz, 1.0f - (xx + zz), yz - wx,
	        xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	// Several of the tolerances below are compared in double, as the stored results depend on it.
	if (Math::abs(rows[0][1] - rows[1][0]) < CMP_EPSILON && Math::abs(rows[0][2] - rows[2][0]) < CMP_EPSILON && Math::abs(rows[1][2] - rows[2][1]) < CMP_EPSILON) {
		// A symmetric matrix: no rotation at all, or a half turn.
		if (is_diagonal() && (double)Math::abs(rows[0][0] + rows[1][1] + rows[2][2] - 3) < 3e-05) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		const real_t xx = (rows[0][0] + 1) / 2;
		const real_t yy = (rows[1][1] + 1) / 2;
		const real_t zz = (rows[2][2] + 1) / 2;
		const real_t xy = (rows[0][1] + rows[1][0]) / 4;
		const real_t xz = (rows[0][2] + rows[2][0]) / 4;
		const real_t yz = (rows[1][2] + rows[2][1]) / 4;
		const real_t sqrt12 = (real_t)Math_SQRT12;

		if ((xx > yy) && (xx > zz)) {
			if ((double)xx < 1e-05) {
				r_axis = Vector3(0, sqrt12, sqrt12);
			} else {
				const real_t x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if ((double)yy < 1e-05) {
				r_axis = Vector3(sqrt12, 0, sqrt12);
			} else {
				const real_t y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if ((double)zz < 1e-05) {
				r_axis = Vector3(sqrt12, sqrt12, 0);
			} else {
				const real_t z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		r_angle = (real_t)Math_PI;
		return;
	}

	const Vector3 r(rows[2][1] - rows[1][2], rows[0][2] - rows[2][0], rows[1][0] - rows[0][1]);
	real_t len = Math::sqrt(r.dot(r));
	if ((double)Math::abs(len) < 1e-05) {
		len = 1;
	}
	r_axis = Vector3((real_t)((double)r.x / len), (real_t)((double)r.y / len), (real_t)((double)r.z / len));

	const real_t c = (rows[0][0] + rows[1][1] + rows[2][2] - 1) / 2;
	if (c < -1) {
		r_angle = (real_t)Math_PI;
	} else if (c > 1) {
		r_angle = 0;
	} else {
		r_angle = Math::acos(c);
	}
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	// The axis is used as given: a non-unit axis yields a matrix that is not a rotation.
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	real_t sine;
	real_t cosine;
	Math::sincos(p_angle, sine, cosine);

	rows[0][0] = axis_sq.x + (1.0f - axis_sq.x) * cosine;
	rows[1][1] = axis_sq.y + (1.0f - axis_sq.y) * cosine;
	rows[2][2] = axis_sq.z + (1.0f - axis_sq.z) * cosine;

	const real_t t = 1.0f - cosine;

	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

bool Basis::operator==(const Basis &p_matrix) const {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (rows[i][j] != p_matrix.rows[i][j]) {
				return false;
			}
		}
	}
	return true;
}

bool Basis::operator!=(const Basis &p_matrix) const {
	return !(*this == p_matrix);
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	b.rows[0] = rows[0].lerp(p_to.rows[0], p_weight);
	b.rows[1] = rows[1].lerp(p_to.rows[1], p_weight);
	b.rows[2] = rows[2].lerp(p_to.rows[2], p_weight);
	return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	// The quaternions are read from the bases as they are, scale included; the row lengths are blended
	// separately and put back afterwards.
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();

	Basis b(from.slerp(to, p_weight));
	b.rows[0] *= Math::lerp(rows[0].length(), p_to.rows[0].length(), p_weight);
	b.rows[1] *= Math::lerp(rows[1].length(), p_to.rows[1].length(), p_weight);
	b.rows[2] *= Math::lerp(rows[2].length(), p_to.rows[2].length(), p_weight);
	return b;
}

Basis Basis::diagonalize() {
	// Jacobi rotations for a symmetric matrix. The off-diagonal norm is updated by subtracting each
	// pivot's square rather than recomputed, and the loop is bounded.
	const int max_iterations = 1024;
	const real_t threshold = 1e-10f;

	real_t off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];

	int iteration = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > threshold && iteration++ < max_iterations) {
		const real_t el01_2 = rows[0][1] * rows[0][1];
		const real_t el02_2 = rows[0][2] * rows[0][2];
		const real_t el12_2 = rows[1][2] * rows[1][2];
		// The largest off-diagonal element is the pivot; ties prefer m02 to m01, and either to m12.
		int i;
		int j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = (real_t)(Math_PI / 4);
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		real_t s;
		real_t c;
		Math::sincos(angle, s, c);
		Basis rot;
		rot.rows[i][i] = c;
		rot.rows[j][j] = c;
		rot.rows[j][i] = s;
		rot.rows[i][j] = -s;

		off_matrix_norm_2 -= rows[i][j] * rows[i][j];

		*this = rot * (*this) * rot.transposed();
		acc_rot = rot * acc_rot;
	}

	return acc_rot;
}

void Basis::rotate_sh(real_t *p_values) {
	// Rotates the nine coefficients of bands 0 to 2 of a spherical-harmonics expansion. The constants are
	// fixed floats, not the nearest values of their exact expressions.
	const real_t s_c4_div_c3 = 1.7320509f; // one unit above the float nearest √3
	const real_t s_c4_div_c3_x2 = 0.8660254f;
	const real_t s_c_scale = 0.50000006f; // one unit above 0.5
	const real_t s_rc2 = 1.0f / 3.0f;
	const real_t s_rc2_x2 = 2.0f / 3.0f;

	const real_t src[9] = {
		p_values[0], p_values[1], p_values[2], p_values[3], p_values[4], p_values[5], p_values[6], p_values[7], p_values[8]
	};

	const real_t m00 = rows[0][0], m01 = rows[0][1], m02 = rows[0][2];
	const real_t m10 = rows[1][0], m11 = rows[1][1], m12 = rows[1][2];
	const real_t m20 = rows[2][0], m21 = rows[2][1], m22 = rows[2][2];

	// Band 1.
	p_values[1] = m11 * src[1] - m12 * src[2] + m10 * src[3];
	p_values[2] = -m21 * src[1] + m22 * src[2] - m20 * src[3];
	p_values[3] = m01 * src[1] - m02 * src[2] + m00 * src[3];

	// Band 2.
	const real_t sh4 = src[4];
	const real_t sh5 = src[5];
	const real_t sh6 = src[6];
	const real_t sh7 = src[7];
	const real_t sh8 = src[8];

	const real_t p = s_c4_div_c3 * sh6 + sh4 + sh7 + sh8;
	const real_t q = sh7 + 2 * sh8 - sh5;

	const real_t a0 = m00 + m01, a1 = m10 + m11, a2 = m20 + m21;
	const real_t b0 = m00 + m02, b1 = m10 + m12, b2 = m20 + m22;
	const real_t c0 = m01 + m02, c1 = m11 + m12, c2 = m21 + m22;

	p_values[4] = -sh5 * c0 * c1 - sh7 * b0 * b1 + sh4 * a0 * a1 + p * m02 * m12 + q * m00 * m10;
	p_values[5] = sh5 * c1 * c2 + sh7 * b1 * b2 - sh4 * a1 * a2 - p * m12 * m22 - q * m10 * m20;
	p_values[6] = s_c4_div_c3_x2 * (sh4 * (a2 * a2 - s_rc2_x2) + p * (m22 * m22 - s_rc2) + q * (m20 * m20 - s_rc2) - sh7 * (b2 * b2 - s_rc2_x2) - sh5 * (c2 * c2 - s_rc2_x2));
	p_values[7] = sh5 * c0 * c2 + sh7 * b0 * b2 - sh4 * a0 * a2 - p * m02 * m22 - q * m00 * m20;
	p_values[8] = s_c_scale * (-sh5 * c0 * c0 + sh5 * c1 * c1 - sh7 * b0 * b0 + sh7 * b1 * b1 + sh4 * a0 * a0 - sh4 * a1 * a1 + p * m02 * m02 - p * m12 * m12 + q * m00 * m00 - q * m10 * m10);
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	const Vector3 v_y = v_z.cross(v_x);

	return Basis(v_x, v_y, v_z);
}

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
