#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

// Inversion, composition, look-at and interpolation of 3D transforms.

void Transform3D::affine_invert() {
	basis.invert();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D ret = *this;
	ret.affine_invert();
	return ret;
}

void Transform3D::invert() {
	basis.transpose();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
	Transform3D ret = *this;
	ret.invert();
	return ret;
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	// The origin turns about the parent's origin too.
	return Transform3D(Basis(p_axis, p_angle), Vector3()) * (*this);
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return Transform3D(basis * Basis(p_axis, p_angle), origin);
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	Transform3D t = *this;
	t.basis = Basis::looking_at(p_target - origin, p_up, p_use_model_front);
	return t;
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_c) const {
	// Decomposed into scale, rotation and location and put together again, so a shear is dropped.
	const Vector3 src_scale = basis.get_scale();
	const Quaternion src_rot = basis.get_rotation_quaternion();
	const Vector3 src_loc = origin;

	const Vector3 dst_scale = p_transform.basis.get_scale();
	const Quaternion dst_rot = p_transform.basis.get_rotation_quaternion();
	const Vector3 &dst_loc = p_transform.origin;

	Transform3D interp;
	interp.basis.set_quaternion_scale(src_rot.slerp(dst_rot, p_c).normalized(), src_scale.lerp(dst_scale, p_c));
	interp.origin = src_loc.lerp(dst_loc, p_c);
	return interp;
}

void Transform3D::scale(const Vector3 &p_scale) {
	basis.scale(p_scale);
	origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled(p_scale), origin * p_scale);
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled_local(p_scale), origin);
}

void Transform3D::translate_local(real_t p_tx, real_t p_ty, real_t p_tz) {
	translate_local(Vector3(p_tx, p_ty, p_tz));
}

void Transform3D::translate_local(const Vector3 &p_translation) {
	for (int i = 0; i < 3; i++) {
		origin[i] += basis.rows[i].dot(p_translation);
	}
}

Transform3D Transform3D::translated(const Vector3 &p_translation) const {
	return Transform3D(basis, origin + p_translation);
}

Transform3D Transform3D::translated_local(const Vector3 &p_translation) const {
	return Transform3D(basis, origin + basis.xform(p_translation));
}

void Transform3D::orthonormalize() {
	basis.orthonormalize();
}

Transform3D Transform3D::orthonormalized() const {
	Transform3D copy = *this;
	copy.orthonormalize();
	return copy;
}

void Transform3D::orthogonalize() {
	basis.orthogonalize();
}

bool Transform3D::is_equal_approx(const Transform3D &p_transform) const {
	return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin);
}

bool Transform3D::is_finite() const {
	return basis.is_finite() && origin.is_finite();
}

bool Transform3D::operator==(const Transform3D &p_transform) const {
	return basis == p_transform.basis && origin == p_transform.origin;
}

bool Transform3D::operator!=(const Transform3D &p_transform) const {
	return basis != p_transform.basis || origin != p_transform.origin;
}

void Transform3D::operator*=(real_t p_val) {
	origin *= p_val;
	basis *= p_val;
}

Transform3D Transform3D::operator*(real_t p_val) const {
	Transform3D ret(*this);
	ret *= p_val;
	return ret;
}

void Transform3D::operator/=(real_t p_val) {
	basis /= p_val;
	origin /= p_val;
}

Transform3D Transform3D::operator/(real_t p_val) const {
	Transform3D ret(*this);
	ret /= p_val;
	return ret;
}

Plane Transform3D::xform(const Plane &p_plane) const {
	// Points move with the transform; normals move with the inverse transpose of the basis.
	Basis normal_basis = basis.inverse();
	normal_basis.transpose();

	const Vector3 point = xform(p_plane.normal * p_plane.d);
	const Vector3 normal = normal_basis.xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Plane Transform3D::xform_inv(const Plane &p_plane) const {
	const Transform3D inv = affine_inverse();

	const Vector3 point = inv.xform(p_plane.normal * p_plane.d);
	const Vector3 normal = basis.transposed().xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

AABB Transform3D::xform(const AABB &p_aabb) const {
	// Each output axis gathers, per input axis, the smaller and the larger of the two extremes.
	const Vector3 box_min = p_aabb.position;
	const Vector3 box_max = p_aabb.position + p_aabb.size;
	Vector3 tmin;
	Vector3 tmax;
	for (int i = 0; i < 3; i++) {
		tmin[i] = origin[i];
		tmax[i] = origin[i];
		for (int j = 0; j < 3; j++) {
			const real_t e = basis.rows[i][j] * box_min[j];
			const real_t f = basis.rows[i][j] * box_max[j];
			if (e < f) {
				tmin[i] += e;
				tmax[i] += f;
			} else {
				tmin[i] += f;
				tmax[i] += e;
			}
		}
	}
	return AABB(tmin, tmax - tmin);
}

AABB Transform3D::xform_inv(const AABB &p_aabb) const {
	AABB result(xform_inv(p_aabb.get_endpoint(0)), Vector3());
	for (int i = 1; i < 8; i++) {
		result.expand_to(xform_inv(p_aabb.get_endpoint(i)));
	}
	return result;
}

// A new array with every point mapped; an empty array when it cannot be allocated.
template <typename Map>
static Vector<Vector3> _transform_3d_map_array(const Vector<Vector3> &p_array, Map p_map) {
	Vector<Vector3> array;
	if (array.resize(p_array.size()) != OK) {
		return Vector<Vector3>();
	}
	const Vector3 *r = p_array.ptr();
	Vector3 *w = array.ptrw();
	for (int64_t i = 0; i < p_array.size(); ++i) {
		w[i] = p_map(r[i]);
	}
	return array;
}

Vector<Vector3> Transform3D::xform(const Vector<Vector3> &p_array) const {
	return _transform_3d_map_array(p_array, [this](const Vector3 &p_point) { return xform(p_point); });
}

Vector<Vector3> Transform3D::xform_inv(const Vector<Vector3> &p_array) const {
	return _transform_3d_map_array(p_array, [this](const Vector3 &p_point) { return xform_inv(p_point); });
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) + ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
