#pragma once

// The 3D affine transform: a basis (rotation, scale and shear) and an origin. A point p maps to
// basis · p + origin. A plain value: nothing here allocates (apart from the mapped arrays) or checks its
// input; only the look-at forms can warn, from the basis.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/vector.h"

class String;

struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	// The inverse of an orthonormal basis only: the basis is transposed.
	void invert();
	Transform3D inverse() const;

	void affine_invert();
	Transform3D affine_inverse() const;

	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front);
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const;

	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	Transform3D scaled_local(const Vector3 &p_scale) const;
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz);
	void translate_local(const Vector3 &p_translation);
	Transform3D translated(const Vector3 &p_translation) const;
	Transform3D translated_local(const Vector3 &p_translation) const;

	void orthonormalize();
	Transform3D orthonormalized() const;
	void orthogonalize();

	bool is_equal_approx(const Transform3D &p_transform) const;
	bool is_finite() const;

	bool operator==(const Transform3D &p_transform) const;
	bool operator!=(const Transform3D &p_transform) const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const;
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const;
	Plane xform(const Plane &p_plane) const;
	Plane xform_inv(const Plane &p_plane) const;
	AABB xform(const AABB &p_aabb) const;
	AABB xform_inv(const AABB &p_aabb) const;
	Vector<Vector3> xform(const Vector<Vector3> &p_array) const;
	Vector<Vector3> xform_inv(const Vector<Vector3> &p_array) const;

	_FORCE_INLINE_ void operator*=(const Transform3D &p_transform);
	_FORCE_INLINE_ Transform3D operator*(const Transform3D &p_transform) const;
	void operator*=(real_t p_val);
	Transform3D operator*(real_t p_val) const;
	void operator/=(real_t p_val);
	Transform3D operator/(real_t p_val) const;

	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_c) const;

	// The axes are the basis columns, then the origin.
	operator String() const;

	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
	        basis(p_basis),
	        origin(p_origin) {}
	// The three vectors are the basis columns (the axes).
	Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
	        basis(p_x, p_y, p_z),
	        origin(p_origin) {}
	// Nine basis values row by row, then the origin.
	Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) :
	        basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz),
	        origin(p_ox, p_oy, p_oz) {}

	Transform3D() = default;
};

_FORCE_INLINE_ Vector3 Transform3D::xform(const Vector3 &p_vector) const {
	return Vector3(
	        basis.rows[0][0] * p_vector.x + basis.rows[0][1] * p_vector.y + basis.rows[0][2] * p_vector.z + origin.x,
	        basis.rows[1][0] * p_vector.x + basis.rows[1][1] * p_vector.y + basis.rows[1][2] * p_vector.z + origin.y,
	        basis.rows[2][0] * p_vector.x + basis.rows[2][1] * p_vector.y + basis.rows[2][2] * p_vector.z + origin.z);
}

_FORCE_INLINE_ Vector3 Transform3D::xform_inv(const Vector3 &p_vector) const {
	// The inverse of an orthonormal basis only.
	const Vector3 v = p_vector - origin;
	return Vector3(
	        (basis.rows[0][0] * v.x) + (basis.rows[1][0] * v.y) + (basis.rows[2][0] * v.z),
	        (basis.rows[0][1] * v.x) + (basis.rows[1][1] * v.y) + (basis.rows[2][1] * v.z),
	        (basis.rows[0][2] * v.x) + (basis.rows[1][2] * v.y) + (basis.rows[2][2] * v.z));
}

_FORCE_INLINE_ void Transform3D::operator*=(const Transform3D &p_transform) {
	// The origin first, with the old basis and origin.
	origin = xform(p_transform.origin);
	basis *= p_transform.basis;
}

_FORCE_INLINE_ Transform3D Transform3D::operator*(const Transform3D &p_transform) const {
	Transform3D t = *this;
	t *= p_transform;
	return t;
}
