#include "core/math/transform_2d.h"

#include "core/string/ustring.h"

// Inversion, decomposition into rotation, scale and skew, composition and interpolation of 2D transforms.

void Transform2D::invert() {
	SWAP(columns[0][1], columns[1][0]);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	// A zero determinant is not checked: the division gives infinities or NaN.
	const real_t det = determinant();
	const real_t idet = 1.0f / det;

	SWAP(columns[0][0], columns[1][1]);
	columns[0] *= Vector2(idet, -idet);
	columns[1] *= Vector2(-idet, idet);

	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

void Transform2D::rotate(real_t p_angle) {
	*this = Transform2D(p_angle, Vector2()) * (*this);
}

real_t Transform2D::get_skew() const {
	const real_t det = determinant();
	const real_t t = columns[0].normalized().dot(columns[1].normalized() * Math::sign(det));
	const real_t half_pi = (real_t)(Math_PI * 0.5);
	if (t < -1) {
		return half_pi;
	}
	if (t > 1) {
		return -half_pi;
	}
	return Math::acos(t) - half_pi;
}

void Transform2D::set_skew(real_t p_angle) {
	const real_t det = determinant();
	const Vector2 direction = columns[0].rotated(p_angle + (real_t)(Math_PI * 0.5)).normalized();
	columns[1] = (direction * Math::sign(det)) * columns[1].length();
}

real_t Transform2D::get_rotation() const {
	return Math::atan2(columns[0].y, columns[0].x);
}

void Transform2D::set_rotation(real_t p_rot) {
	// The scale, mirror included, is kept; a skew is lost.
	const Size2 scale = get_scale();
	real_t s;
	real_t c;
	Math::sincos(p_rot, s, c);
	columns[0] = Vector2(c, s);
	columns[1] = Vector2(-s, c);
	set_scale(scale);
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_pos) {
	real_t s;
	real_t c;
	Math::sincos(p_rot, s, c);
	columns[0] = Vector2(c, s);
	columns[1] = Vector2(-s, c);
	columns[2] = p_pos;
}

Transform2D::Transform2D(real_t p_rot, const Size2 &p_scale, real_t p_skew, const Vector2 &p_pos) {
	real_t s;
	real_t c;
	Math::sincos(p_rot, s, c);
	real_t sk;
	real_t ck;
	Math::sincos(p_rot + p_skew, sk, ck);
	columns[0] = Vector2(c * p_scale.x, s * p_scale.x);
	columns[1] = Vector2(-sk * p_scale.y, ck * p_scale.y);
	columns[2] = p_pos;
}

Size2 Transform2D::get_scale() const {
	// A mirrored transform reports a negative y scale, a singular one a y scale of 0.
	const real_t det_sign = Math::sign(determinant());
	return Size2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::set_scale(const Size2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::scale(const Size2 &p_scale) {
	scale_basis(p_scale);
	columns[2] *= p_scale;
}

void Transform2D::scale_basis(const Size2 &p_scale) {
	columns[0][0] *= p_scale.x;
	columns[0][1] *= p_scale.y;
	columns[1][0] *= p_scale.x;
	columns[1][1] *= p_scale.y;
}

void Transform2D::translate_local(real_t p_tx, real_t p_ty) {
	translate_local(Vector2(p_tx, p_ty));
}

void Transform2D::translate_local(const Vector2 &p_translation) {
	columns[2] += basis_xform(p_translation);
}

void Transform2D::orthonormalize() {
	Vector2 x = columns[0];
	Vector2 y = columns[1];

	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();

	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

bool Transform2D::is_conformal() const {
	// A rotation times a uniform scale, or a reflection times one.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	if (Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0])) {
		return true;
	}
	return false;
}

bool Transform2D::is_equal_approx(const Transform2D &p_transform) const {
	return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
}

bool Transform2D::is_finite() const {
	return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite();
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	// Unit scale and no skew; the origin stays.
	Transform2D return_trans = Transform2D(get_rotation(), get_origin());
	const Vector2 target_position = affine_inverse().xform(p_target);
	return_trans.set_rotation(return_trans.get_rotation() + (target_position * get_scale()).angle());
	return return_trans;
}

bool Transform2D::operator==(const Transform2D &p_transform) const {
	for (int i = 0; i < 3; i++) {
		if (columns[i] != p_transform.columns[i]) {
			return false;
		}
	}
	return true;
}

bool Transform2D::operator!=(const Transform2D &p_transform) const {
	return !(*this == p_transform);
}

void Transform2D::operator*=(const Transform2D &p_transform) {
	// The origin first, while the basis is still the old one.
	columns[2] = xform(p_transform.columns[2]);

	const real_t x0 = tdotx(p_transform.columns[0]);
	const real_t x1 = tdoty(p_transform.columns[0]);
	const real_t y0 = tdotx(p_transform.columns[1]);
	const real_t y1 = tdoty(p_transform.columns[1]);

	columns[0][0] = x0;
	columns[0][1] = x1;
	columns[1][0] = y0;
	columns[1][1] = y1;
}

Transform2D Transform2D::operator*(const Transform2D &p_transform) const {
	Transform2D t = *this;
	t *= p_transform;
	return t;
}

Transform2D Transform2D::scaled(const Size2 &p_scale) const {
	Transform2D copy = *this;
	copy.scale(p_scale);
	return copy;
}

Transform2D Transform2D::scaled_local(const Size2 &p_scale) const {
	return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

Transform2D Transform2D::untranslated() const {
	Transform2D copy = *this;
	copy.columns[2] = Vector2();
	return copy;
}

Transform2D Transform2D::translated(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + p_offset);
}

Transform2D Transform2D::translated_local(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], xform(p_offset));
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	return Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	return (*this) * Transform2D(p_angle, Vector2());
}

real_t Transform2D::determinant() const {
	return columns[0].x * columns[1].y - columns[0].y * columns[1].x;
}

// The angle between two angles the shortest way round, then a fraction of it.
static real_t _transform_2d_lerp_angle(real_t p_from, real_t p_to, real_t p_weight) {
	const real_t tau = (real_t)Math_TAU;
	const real_t difference = Math::fmod(p_to - p_from, tau);
	const real_t distance = Math::fmod(2.0f * difference, tau) - difference;
	return p_from + distance * p_weight;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	// Rotation and skew go the shortest way round; scale (mirror included) and origin linearly.
	return Transform2D(
	        _transform_2d_lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
	        get_scale().lerp(p_transform.get_scale(), p_weight),
	        _transform_2d_lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
	        get_origin().lerp(p_transform.get_origin(), p_weight));
}

void Transform2D::operator*=(real_t p_val) {
	columns[0] *= p_val;
	columns[1] *= p_val;
	columns[2] *= p_val;
}

Transform2D Transform2D::operator*(real_t p_val) const {
	Transform2D ret(*this);
	ret *= p_val;
	return ret;
}

void Transform2D::operator/=(real_t p_val) {
	columns[0] /= p_val;
	columns[1] /= p_val;
	columns[2] /= p_val;
}

Transform2D Transform2D::operator/(real_t p_val) const {
	Transform2D ret(*this);
	ret /= p_val;
	return ret;
}

// The smallest rectangle that holds four points.
static Rect2 _transform_2d_bounds(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_d) {
	Rect2 bounds(p_a, Vector2());
	bounds.expand_to(p_b);
	bounds.expand_to(p_c);
	bounds.expand_to(p_d);
	return bounds;
}

Rect2 Transform2D::xform(const Rect2 &p_rect) const {
	const Vector2 end = p_rect.position + p_rect.size;
	return _transform_2d_bounds(
	        xform(p_rect.position),
	        xform(Vector2(end.x, p_rect.position.y)),
	        xform(Vector2(p_rect.position.x, end.y)),
	        xform(end));
}

Rect2 Transform2D::xform_inv(const Rect2 &p_rect) const {
	const Vector2 end = p_rect.position + p_rect.size;
	return _transform_2d_bounds(
	        xform_inv(p_rect.position),
	        xform_inv(Vector2(end.x, p_rect.position.y)),
	        xform_inv(Vector2(p_rect.position.x, end.y)),
	        xform_inv(end));
}

// A new array with every point mapped; an empty array when it cannot be allocated.
template <typename Map>
static Vector<Vector2> _transform_2d_map_array(const Vector<Vector2> &p_array, Map p_map) {
	Vector<Vector2> array;
	if (array.resize(p_array.size()) != OK) {
		return Vector<Vector2>();
	}
	const Vector2 *r = p_array.ptr();
	Vector2 *w = array.ptrw();
	for (int64_t i = 0; i < p_array.size(); ++i) {
		w[i] = p_map(r[i]);
	}
	return array;
}

Vector<Vector2> Transform2D::xform(const Vector<Vector2> &p_array) const {
	return _transform_2d_map_array(p_array, [this](const Vector2 &p_point) { return xform(p_point); });
}

Vector<Vector2> Transform2D::xform_inv(const Vector<Vector2> &p_array) const {
	return _transform_2d_map_array(p_array, [this](const Vector2 &p_point) { return xform_inv(p_point); });
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}
