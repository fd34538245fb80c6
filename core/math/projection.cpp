#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

// The builders, the frustum planes and camera values read from a matrix, the product and the inverse.
// Below, m(k) is the k-th of the sixteen values in memory order (column after column).

real_t Projection::determinant() const {
	// Laplace expansion along the first two rows, with their 2x2 minors and the complementary ones.
	const real_t a00 = columns[0][0], a01 = columns[1][0], a02 = columns[2][0], a03 = columns[3][0];
	const real_t a10 = columns[0][1], a11 = columns[1][1], a12 = columns[2][1], a13 = columns[3][1];
	const real_t a20 = columns[0][2], a21 = columns[1][2], a22 = columns[2][2], a23 = columns[3][2];
	const real_t a30 = columns[0][3], a31 = columns[1][3], a32 = columns[2][3], a33 = columns[3][3];

	const real_t s0 = a00 * a11 - a01 * a10;
	const real_t s1 = a00 * a12 - a02 * a10;
	const real_t s2 = a00 * a13 - a03 * a10;
	const real_t s3 = a01 * a12 - a02 * a11;
	const real_t s4 = a01 * a13 - a03 * a11;
	const real_t s5 = a02 * a13 - a03 * a12;

	const real_t c5 = a22 * a33 - a23 * a32;
	const real_t c4 = a21 * a33 - a23 * a31;
	const real_t c3 = a21 * a32 - a22 * a31;
	const real_t c2 = a20 * a33 - a23 * a30;
	const real_t c1 = a20 * a32 - a22 * a30;
	const real_t c0 = a20 * a31 - a21 * a30;

	return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

void Projection::set_identity() {
	*this = Projection();
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		columns[i] = Vector4();
	}
}

void Projection::set_light_bias() {
	// Maps -1..1 to 0..1 on all three axes.
	set_zero();
	m(0) = 0.5;
	m(5) = 0.5;
	m(10) = 0.5;
	m(12) = 0.5;
	m(13) = 0.5;
	m(14) = 0.5;
	m(15) = 1;
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	// remap_z maps a clip depth of -1..1 to 0..1; reverse_z turns it round.
	set_zero();
	m(0) = 1;
	m(5) = p_flip_y ? -1 : 1;
	m(10) = (p_remap_z ? 0.5f : 1.0f) * (p_reverse_z ? -1.0f : 1.0f);
	m(14) = p_remap_z ? 0.5f : 0.0f;
	m(15) = 1;
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	set_zero();
	m(0) = p_rect.size.x;
	m(5) = p_rect.size.y;
	m(10) = 1;
	m(12) = p_rect.position.x;
	m(13) = p_rect.position.y;
	m(15) = 1;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		// The given angle is the horizontal one.
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	// The half angle is converted in double and rounded once.
	const real_t radians = (real_t)Math::deg_to_rad((double)p_fovy_degrees / 2.0);
	const real_t delta_z = p_z_far - p_z_near;
	const real_t sine = Math::sin(radians);

	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	const real_t cotangent = Math::cos(radians) / sine;

	set_identity();

	m(0) = cotangent / p_aspect;
	m(5) = cotangent;
	m(10) = -(p_z_far + p_z_near) / delta_z;
	m(11) = -1;
	m(14) = -2 * p_z_near * p_z_far / delta_z;
	m(15) = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t ymax = p_z_near * Math::tan(Math::deg_to_rad(p_fovy_degrees / 2));
	const real_t xmax = ymax * p_aspect;
	const real_t frustumshift = (p_intraocular_dist / 2) * p_z_near / p_convergence_dist;

	real_t left;
	real_t right;
	real_t modeltranslation;
	switch (p_eye) {
		case 1: { // Left eye.
			left = -xmax + frustumshift;
			right = xmax + frustumshift;
			modeltranslation = p_intraocular_dist / 2;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustumshift;
			right = xmax - frustumshift;
			modeltranslation = -p_intraocular_dist / 2;
		} break;
		default: { // Mono.
			left = -xmax;
			right = xmax;
			modeltranslation = 0;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// The eye's offset from the centre.
	Projection cm;
	cm.m(12) = modeltranslation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// The lens sits at the eye's position: f1 is the inner edge, f2 the outer one, f3 the vertical.
	real_t f1 = (p_intraocular_dist * 0.5f) / p_display_to_lens;
	real_t f2 = ((p_display_width - p_intraocular_dist) * 0.5f) / p_display_to_lens;
	real_t f3 = (p_display_width / 4) / p_display_to_lens;

	// Oversampling widens the view on both sides by the same amount.
	const real_t add = ((f1 + f2) * (p_oversample - 1)) / 2;
	f1 += add;
	f2 += add;
	f3 *= p_oversample;

	// The width stays and the height follows the aspect.
	f3 /= p_aspect;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		default: {
		} break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	// The bounds are not validated: equal ones give infinities.
	set_identity();

	m(0) = 2.0f / (p_right - p_left);
	m(12) = -((p_right + p_left) / (p_right - p_left));
	m(5) = 2.0f / (p_top - p_bottom);
	m(13) = -((p_top + p_bottom) / (p_top - p_bottom));
	m(10) = -2.0f / (p_zfar - p_znear);
	m(14) = -((p_zfar + p_znear) / (p_zfar - p_znear));
	m(15) = 1.0f;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size / 2, +p_size / 2, -p_size / p_aspect / 2, +p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	const real_t x = 2 * p_near / (p_right - p_left);
	const real_t y = 2 * p_near / (p_top - p_bottom);
	const real_t a = (p_right + p_left) / (p_right - p_left);
	const real_t b = (p_top + p_bottom) / (p_top - p_bottom);
	const real_t c = -(p_far + p_near) / (p_far - p_near);
	const real_t d = -2 * p_far * p_near / (p_far - p_near);

	columns[0] = Vector4(x, 0, 0, 0);
	columns[1] = Vector4(0, y, 0, 0);
	columns[2] = Vector4(a, b, c, -1);
	columns[3] = Vector4(0, 0, d, 0);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(-p_size / 2 + p_offset.x, +p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y, +p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y, true, true);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.scale_translate_to_fit(p_aabb);
	return proj;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;
	const real_t delta_z = zfar - znear;
	proj.columns[2][2] = -(zfar + znear) / delta_z;
	proj.columns[3][2] = -2 * znear * zfar / delta_z;
	return proj;
}

Plane Projection::_get_raw_plane(Planes p_plane) const {
	switch (p_plane) {
		case PLANE_NEAR:
			return Plane(m(3) + m(2), m(7) + m(6), m(11) + m(10), m(15) + m(14));
		case PLANE_FAR:
			return Plane(m(3) - m(2), m(7) - m(6), m(11) - m(10), m(15) - m(14));
		case PLANE_LEFT:
			return Plane(m(3) + m(0), m(7) + m(4), m(11) + m(8), m(15) + m(12));
		case PLANE_TOP:
			return Plane(m(3) - m(1), m(7) - m(5), m(11) - m(9), m(15) - m(13));
		case PLANE_RIGHT:
			return Plane(m(3) - m(0), m(7) - m(4), m(11) - m(8), m(15) - m(12));
		case PLANE_BOTTOM:
			return Plane(m(3) + m(1), m(7) + m(5), m(11) + m(9), m(15) + m(13));
	}
	return Plane();
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	if ((unsigned int)p_plane > (unsigned int)PLANE_BOTTOM) {
		return Plane();
	}
	// The normals are turned to point out of the frustum: a point is inside when it is over none.
	Plane plane = _get_raw_plane(p_plane);
	plane.normal = -plane.normal;
	plane.normalize();
	return plane;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	if (planes.resize(6) != OK) {
		return planes;
	}
	Plane *w = planes.ptrw();
	for (int i = PLANE_NEAR; i <= PLANE_BOTTOM; i++) {
		w[i] = p_transform.xform(get_projection_plane(Planes(i)));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *r_8points) const {
	static const Planes corners[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	Plane planes[6];
	for (int i = PLANE_NEAR; i <= PLANE_BOTTOM; i++) {
		planes[i] = get_projection_plane(Planes(i));
	}

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const bool res = planes[corners[i][0]].intersect_3(planes[corners[i][1]], planes[corners[i][2]], &point);
		ERR_FAIL_COND_V(!res, false);
		r_8points[i] = p_transform.xform(point);
	}

	return true;
}

real_t Projection::get_z_near() const {
	const Plane near_plane = Plane(m(3) + m(2), m(7) + m(6), m(11) + m(10), -m(15) - m(14)).normalized();
	return near_plane.d;
}

real_t Projection::get_z_far() const {
	const Plane far_plane = Plane(m(3) - m(2), m(7) - m(6), m(11) - m(10), m(15) - m(14)).normalized();
	return far_plane.d;
}

Vector2 Projection::_get_half_extents_at(const Plane &p_depth_plane) const {
	// The meeting point of a depth plane with the right and top planes: the top-right corner there.
	const Plane right_plane = Plane(m(3) - m(0), m(7) - m(4), m(11) - m(8), m(12) - m(15)).normalized();
	const Plane top_plane = Plane(m(3) - m(1), m(7) - m(5), m(11) - m(9), m(13) - m(15)).normalized();

	Vector3 res;
	if (p_depth_plane.normalized().intersect_3(right_plane, top_plane, &res)) {
		return Vector2(res.x, res.y);
	}
	return Vector2();
}

Vector2 Projection::get_viewport_half_extents() const {
	return _get_half_extents_at(Plane(m(3) + m(2), m(7) + m(6), m(11) + m(10), -m(15) - m(14)));
}

Vector2 Projection::get_far_plane_half_extents() const {
	return _get_half_extents_at(Plane(m(3) - m(2), m(7) - m(6), m(11) - m(10), m(14) - m(15)));
}

real_t Projection::get_aspect() const {
	const Vector2 vp_he = get_viewport_half_extents();
	return vp_he.x / vp_he.y;
}

bool Projection::is_orthogonal() const {
	return m(15) == 1.0f;
}

// acos in degrees, 0 for an argument above 1.
static real_t _projection_acos_degrees(real_t p_x) {
	return p_x > 1 ? 0.0f : Math::rad_to_deg(Math::acos(p_x));
}

real_t Projection::get_fov() const {
	const Plane right_plane = Plane(m(3) - m(0), m(7) - m(4), m(11) - m(8), m(12) - m(15)).normalized();

	if ((m(8) == 0) && (m(9) == 0)) {
		// A centred frustum: twice the half angle.
		return _projection_acos_degrees(Math::abs(right_plane.normal.x)) * 2;
	}
	// An asymmetrical frustum: the left and right angles are added.
	const Plane left_plane = Plane(m(3) + m(0), m(7) + m(4), m(11) + m(8), m(15) + m(12)).normalized();
	return _projection_acos_degrees(Math::abs(left_plane.normal.x)) + _projection_acos_degrees(Math::abs(right_plane.normal.x));
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	// The angle is converted in float, the rest runs in double.
	return (real_t)Math::rad_to_deg(Math::atan((double)p_aspect * Math::tan((double)Math::deg_to_rad(p_fovx) * 0.5)) * 2.0);
}

real_t Projection::get_lod_multiplier() const {
	if (is_orthogonal()) {
		return get_viewport_half_extents().x;
	}
	const real_t zn = get_z_near();
	const real_t width = get_viewport_half_extents().x * 2.0f;
	return 1.0f / (zn / width);
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	// The point (1, 0, -1) projected: where a metre to the right lands one metre ahead.
	const real_t x = m(0) + 0 * m(4) - m(8) + m(12);
	const real_t w = m(3) + 0 * m(7) - m(11) + m(15);
	const real_t ndc = x / w;
	return Math::float_to_int32(((double)ndc * 0.5 + 0.5) * (double)p_for_pixel_width);
}

// Four floats of one row of `invert`, kept in a register; each lane rounds exactly as the scalar
// operation would.
typedef real_t ProjectionRow __attribute__((vector_size(4 * sizeof(real_t))));

// Exchanges two rows, the matrix half and the identity half.
static _FORCE_INLINE_ void _projection_swap_rows(bool p_swap, ProjectionRow &r_a, ProjectionRow &r_a_right, ProjectionRow &r_b, ProjectionRow &r_b_right) {
	if (p_swap) {
		SWAP(r_a, r_b);
		SWAP(r_a_right, r_b_right);
	}
}

void Projection::invert() {
	// Gauss-Jordan elimination on the rows (r0 to r3) extended by the identity (i0 to i3), with partial
	// pivoting: each pivot is found by comparing neighbouring rows from the bottom up, ties keeping the
	// upper row. Lanes left of a pivot column are updated along with the rest, but nothing reads them
	// again. The matrix is written only once every pivot was non-zero.
	ProjectionRow r0 = { columns[0][0], columns[1][0], columns[2][0], columns[3][0] };
	ProjectionRow r1 = { columns[0][1], columns[1][1], columns[2][1], columns[3][1] };
	ProjectionRow r2 = { columns[0][2], columns[1][2], columns[2][2], columns[3][2] };
	ProjectionRow r3 = { columns[0][3], columns[1][3], columns[2][3], columns[3][3] };
	ProjectionRow i0 = { 1, 0, 0, 0 };
	ProjectionRow i1 = { 0, 1, 0, 0 };
	ProjectionRow i2 = { 0, 0, 1, 0 };
	ProjectionRow i3 = { 0, 0, 0, 1 };

	// Column 0.
	_projection_swap_rows(Math::abs(r3[0]) > Math::abs(r2[0]), r3, i3, r2, i2);
	_projection_swap_rows(Math::abs(r2[0]) > Math::abs(r1[0]), r2, i2, r1, i1);
	_projection_swap_rows(Math::abs(r1[0]) > Math::abs(r0[0]), r1, i1, r0, i0);
	ERR_FAIL_COND(0.0 == r0[0]);

	real_t m1 = r1[0] / r0[0];
	real_t m2 = r2[0] / r0[0];
	real_t m3 = r3[0] / r0[0];
	r1 -= m1 * r0;
	i1 -= m1 * i0;
	r2 -= m2 * r0;
	i2 -= m2 * i0;
	r3 -= m3 * r0;
	i3 -= m3 * i0;

	// Column 1.
	_projection_swap_rows(Math::abs(r3[1]) > Math::abs(r2[1]), r3, i3, r2, i2);
	_projection_swap_rows(Math::abs(r2[1]) > Math::abs(r1[1]), r2, i2, r1, i1);
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	r2 -= m2 * r1;
	i2 -= m2 * i1;
	r3 -= m3 * r1;
	i3 -= m3 * i1;

	// Column 2.
	_projection_swap_rows(Math::abs(r3[2]) > Math::abs(r2[2]), r3, i3, r2, i2);
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	r3 -= m3 * r2;
	i3 -= m3 * i2;

	// Column 3.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution from row 3 up; each row is scaled by 1 / its diagonal.
	i3 *= 1.0f / r3[3];
	i2 = (1.0f / r2[2]) * (i2 - i3 * r2[3]);
	i1 -= i3 * r1[3];
	i0 -= i3 * r0[3];

	i1 = (1.0f / r1[1]) * (i1 - i2 * r1[2]);
	i0 -= i2 * r0[2];

	i0 = (1.0f / r0[0]) * (i0 - i1 * r0[1]);

	for (int c = 0; c < 4; c++) {
		columns[c] = Vector4(i0[c], i1[c], i2[c], i3[c]);
	}
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][i] * p_matrix.columns[j][k];
			}
			new_matrix.columns[j][i] = ab;
		}
	}
	return new_matrix;
}

Plane Projection::xform4(const Plane &p_vec4) const {
	const Vector4 v = xform(Vector4(p_vec4.normal.x, p_vec4.normal.y, p_vec4.normal.z, p_vec4.d));
	return Plane(v.x, v.y, v.z, v.w);
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	// Unlike the orthogonal builder, z keeps its direction.
	set_zero();
	m(0) = 2 / (max.x - min.x);
	m(5) = 2 / (max.y - min.y);
	m(10) = 2 / (max.z - min.z);
	m(12) = -(max.x + min.x) / (max.x - min.x);
	m(13) = -(max.y + min.y) / (max.y - min.y);
	m(14) = -(max.z + min.z) / (max.z - min.z);
	m(15) = 1;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	m(12) += p_offset.x;
	m(13) += p_offset.y;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.columns[1] = -proj.columns[1];
	return proj;
}

Projection::operator Transform3D() const {
	Transform3D tr;
	for (int c = 0; c < 3; c++) {
		tr.basis.set_column(c, Vector3(columns[c].x, columns[c].y, columns[c].z));
	}
	tr.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
	return tr;
}

Projection::Projection(const Transform3D &p_transform) {
	for (int c = 0; c < 3; c++) {
		const Vector3 axis = p_transform.basis.get_column(c);
		columns[c] = Vector4(axis.x, axis.y, axis.z, 0);
	}
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

bool Projection::operator==(const Projection &p_cam) const {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			if (columns[i][j] != p_cam.columns[i][j]) {
				return false;
			}
		}
	}
	return true;
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
