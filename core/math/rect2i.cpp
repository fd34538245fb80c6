#include "core/math/rect2i.h"

#include "core/math/rect2.h"
#include "core/math/rect2_ops.h"
#include "core/string/ustring.h"

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	return Rect2Ops::intersection(*this, p_rect);
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	return Rect2Ops::merge(*this, p_rect);
}

Rect2i Rect2i::expand(const Vector2i &p_vector) const {
	Rect2i r = *this;
	r.expand_to(p_vector);
	return r;
}

void Rect2i::expand_to(const Vector2i &p_vector) {
	Rect2Ops::expand_to(*this, p_vector);
}

Rect2i Rect2i::grow(int32_t p_amount) const {
	return grow_individual(p_amount, p_amount, p_amount, p_amount);
}

Rect2i Rect2i::grow_side(Side p_side, int32_t p_amount) const {
	return Rect2Ops::grow_side(*this, p_side, p_amount);
}

Rect2i Rect2i::grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
	Rect2i g = *this;
	g.position -= Vector2i(p_left, p_top);
	g.size += Vector2i(Math::wrapping_add(p_right, p_left), Math::wrapping_add(p_bottom, p_top));
	return g;
}

Rect2i Rect2i::abs() const {
	return Rect2i(position + Vector2i(MIN(size.x, 0), MIN(size.y, 0)), size.abs());
}

Rect2i::operator Rect2() const {
	return Rect2(Vector2(position), Vector2(size));
}

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
