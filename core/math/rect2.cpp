#include "core/math/rect2.h"

#include "core/math/rect2_ops.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	return Rect2Ops::intersection(*this, p_rect);
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	return Rect2Ops::merge(*this, p_rect);
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
	Rect2 r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2::expand_to(const Vector2 &p_vector) {
	Rect2Ops::expand_to(*this, p_vector);
}

Vector2 Rect2::get_support(const Vector2 &p_direction) const {
	Vector2 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	return support;
}

real_t Rect2::distance_to(const Vector2 &p_point) const {
	real_t dist = 0.0;
	bool inside = true;
	if (p_point.x < position.x) {
		dist = position.x - p_point.x;
		inside = false;
	}
	if (p_point.y < position.y) {
		const real_t d = position.y - p_point.y;
		dist = inside ? d : MIN(dist, d);
		inside = false;
	}
	if (p_point.x >= (position.x + size.x)) {
		const real_t d = p_point.x - (position.x + size.x);
		dist = inside ? d : MIN(dist, d);
		inside = false;
	}
	if (p_point.y >= (position.y + size.y)) {
		const real_t d = p_point.y - (position.y + size.y);
		dist = inside ? d : MIN(dist, d);
		inside = false;
	}
	return inside ? 0 : dist;
}

Rect2 Rect2::grow(real_t p_amount) const {
	return grow_individual(p_amount, p_amount, p_amount, p_amount);
}

Rect2 Rect2::grow_side(Side p_side, real_t p_amount) const {
	return Rect2Ops::grow_side(*this, p_side, p_amount);
}

Rect2 Rect2::grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
	Rect2 g = *this;
	g.position.x -= p_left;
	g.position.y -= p_top;
	g.size.x += p_right + p_left;
	g.size.y += p_bottom + p_top;
	return g;
}

Rect2 Rect2::abs() const {
	return Rect2(position + Vector2(MIN(size.x, 0.0f), MIN(size.y, 0.0f)), size.abs());
}

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos, Point2 *r_normal) const {
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 2; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = position[i];
		const real_t box_end = box_begin + size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (box_begin > seg_to || seg_from > box_end) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			// Also for a segment that does not move on this axis: neither quotient is then taken.
			if (box_begin > seg_from || seg_to > box_end) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > min) {
			axis = i;
			sign = csign;
		}
		min = MAX(min, cmin);
		max = MIN(max, cmax);
		if (min > max) {
			return false;
		}
	}

	if (r_normal) {
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_pos) {
		*r_pos = p_from + (p_to - p_from) * min;
	}
	return true;
}

// The four corners in the order position, (end.x, position.y), (position.x, end.y), end.
static void rect2_corners(const Rect2 &p_rect, Vector2 r_corners[4]) {
	const Vector2 end = p_rect.position + p_rect.size;
	r_corners[0] = p_rect.position;
	r_corners[1] = Vector2(end.x, p_rect.position.y);
	r_corners[2] = Vector2(p_rect.position.x, end.y);
	r_corners[3] = end;
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	Vector2 own[4];
	rect2_corners(*this, own);
	Vector2 placed[4];
	rect2_corners(p_rect, placed);
	for (Vector2 &corner : placed) {
		corner = p_xform.xform(corner);
	}

	// Along this rectangle's own axes, some placed corner must reach past each side.
	bool below_bottom = false, above_top = false, right_of_left = false, left_of_right = false;
	for (const Vector2 &corner : placed) {
		below_bottom |= corner.y > position.y;
		above_top |= corner.y < position.y + size.y;
		right_of_left |= corner.x > position.x;
		left_of_right |= corner.x < position.x + size.x;
	}
	if (!below_bottom || !above_top || !right_of_left || !left_of_right) {
		return false;
	}

	// Separating axes along the transform's x column, then its y column.
	for (int column = 0; column < 2; column++) {
		const Vector2 axis = p_xform.columns[column];
		real_t own_min = own[0].dot(axis), own_max = own_min;
		real_t placed_min = placed[0].dot(axis), placed_max = placed_min;
		for (int i = 1; i < 4; i++) {
			const real_t own_d = own[i].dot(axis);
			own_min = MIN(own_d, own_min);
			own_max = MAX(own_d, own_max);
			const real_t placed_d = placed[i].dot(axis);
			placed_min = MIN(placed_d, placed_min);
			placed_max = MAX(placed_d, placed_max);
		}
		if (own_min > placed_max || placed_min > own_max) {
			return false;
		}
	}
	return true;
}

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
