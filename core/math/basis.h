#pragma once

// The 3x3 matrix of 32-bit floats that carries the rotation, scale and shear of every 3D transform.
// It is stored as three rows; its columns are the local X, Y and Z axes, and a vector maps to B · v.
// Nothing here checks its input: a singular matrix, a non-unit axis or quaternion flows through the float
// arithmetic. Only invalid Euler orders and colinear look-at directions are reported.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class String;

// The order in which the three elementary rotations are multiplied, read left to right.
enum EulerOrder : int {
	EULER_ORDER_XYZ,
	EULER_ORDER_XZY,
	EULER_ORDER_YXZ,
	EULER_ORDER_YZX,
	EULER_ORDER_ZXY,
	EULER_ORDER_ZYX,
};

struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }

	_FORCE_INLINE_ void invert();
	void transpose();
	_FORCE_INLINE_ Basis inverse() const;
	Basis transposed() const;

	_FORCE_INLINE_ real_t determinant() const;

	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	Basis rotated(const Vector3 &p_euler, EulerOrder p_order) const;
	Basis rotated(const Quaternion &p_quaternion) const;

	// The rotation of the basis after its scale and any reflection are removed.
	Vector3 get_euler_normalized(EulerOrder p_order) const;
	Quaternion get_rotation_quaternion() const;

	void rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction);

	// Both take the basis to be a pure rotation; nothing is checked.
	Vector3 get_euler(EulerOrder p_order) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order);

	Quaternion get_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);

	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);

	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;

	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;

	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	// Dot products of a vector with one column.
	_FORCE_INLINE_ real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	_FORCE_INLINE_ real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	_FORCE_INLINE_ real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	bool is_equal_approx(const Basis &p_basis) const;
	bool is_finite() const;

	bool operator==(const Basis &p_matrix) const;
	bool operator!=(const Basis &p_matrix) const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const;
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const;
	_FORCE_INLINE_ void operator*=(const Basis &p_matrix);
	_FORCE_INLINE_ Basis operator*(const Basis &p_matrix) const;
	_FORCE_INLINE_ void operator*=(real_t p_val);
	_FORCE_INLINE_ Basis operator*(real_t p_val) const;
	_FORCE_INLINE_ void operator/=(real_t p_val);
	_FORCE_INLINE_ Basis operator/(real_t p_val) const;

	bool is_orthogonal() const;
	bool is_conformal() const;
	bool is_diagonal() const;

	Basis lerp(const Basis &p_to, real_t p_weight) const;
	Basis slerp(const Basis &p_to, real_t p_weight) const;
	void rotate_sh(real_t *p_values);

	// "[X: " column 0 ", Y: " column 1 ", Z: " column 2 "]".
	operator String() const;

	_FORCE_INLINE_ void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		rows[0] = Vector3(p_xx, p_xy, p_xz);
		rows[1] = Vector3(p_yx, p_yy, p_yz);
		rows[2] = Vector3(p_zx, p_zy, p_zz);
	}
	// Sets the three columns.
	_FORCE_INLINE_ void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}

	_FORCE_INLINE_ Vector3 get_column(int p_index) const {
		return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]);
	}
	_FORCE_INLINE_ void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}

	void orthonormalize();
	Basis orthonormalized() const;
	void orthogonalize();

	// Jacobi rotations; returns the accumulated rotation whose rows are the eigenvectors.
	Basis diagonalize();

	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	static Basis from_scale(const Vector3 &p_scale);
	// The rotation of the Euler angles; an invalid order is reported and gives the identity.
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);

	_FORCE_INLINE_ Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
	}
	// The three vectors are the columns (the axes).
	_FORCE_INLINE_ Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
		set_columns(p_x_axis, p_y_axis, p_z_axis);
	}
	Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }

	Basis() = default;
};

// The adjugate divided by the determinant. A singular basis is not reported: the division gives
// infinities or NaN. Inline, as transforms invert bases in their hot loops.
_FORCE_INLINE_ void Basis::invert() {
	const real_t co0 = rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1];
	const real_t co1 = rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2];
	const real_t co2 = rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0];
	const real_t det = rows[0][0] * co0 + rows[0][1] * co1 + rows[0][2] * co2;
	const real_t s = 1.0f / det;

	set(co0 * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
	        co1 * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
	        co2 * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

_FORCE_INLINE_ Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

// Expanded along row 0 with the same cofactors as `invert`.
_FORCE_INLINE_ real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) +
	       rows[0][1] * (rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2]) +
	       rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
}

_FORCE_INLINE_ Vector3 Basis::xform(const Vector3 &p_vector) const {
	return Vector3(
	        rows[0][0] * p_vector.x + rows[0][1] * p_vector.y + rows[0][2] * p_vector.z,
	        rows[1][0] * p_vector.x + rows[1][1] * p_vector.y + rows[1][2] * p_vector.z,
	        rows[2][0] * p_vector.x + rows[2][1] * p_vector.y + rows[2][2] * p_vector.z);
}

_FORCE_INLINE_ Vector3 Basis::xform_inv(const Vector3 &p_vector) const {
	return Vector3(
	        (rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
	        (rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
	        (rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
}

_FORCE_INLINE_ void Basis::operator*=(const Basis &p_matrix) {
	*this = *this * p_matrix;
}

_FORCE_INLINE_ Basis Basis::operator*(const Basis &p_matrix) const {
	return Basis(
	        p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
	        p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
	        p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
}

_FORCE_INLINE_ void Basis::operator*=(real_t p_val) {
	rows[0] *= p_val;
	rows[1] *= p_val;
	rows[2] *= p_val;
}

_FORCE_INLINE_ Basis Basis::operator*(real_t p_val) const {
	Basis ret(*this);
	ret *= p_val;
	return ret;
}

_FORCE_INLINE_ void Basis::operator/=(real_t p_val) {
	rows[0] /= p_val;
	rows[1] /= p_val;
	rows[2] /= p_val;
}

_FORCE_INLINE_ Basis Basis::operator/(real_t p_val) const {
	Basis ret(*this);
	ret /= p_val;
	return ret;
}
