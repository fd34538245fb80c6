#include "core/math/rect2.h"

#include "core/math/rect2_ops.h"
#include "core/math/rect2i.h"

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

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
