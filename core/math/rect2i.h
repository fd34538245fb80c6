#pragma once

// The integer rectangle for pixel and cell regions: a position and a size. Far edges are exclusive, as
// for Rect2. Sums wrap in 32 bits (see Vector2i), so no input overflows.

#include "core/math/vector2i.h"

class String;
struct Rect2;

struct [[nodiscard]] Rect2i {
	Point2i position;
	Size2i size;

	_FORCE_INLINE_ const Vector2i &get_position() const { return position; }
	_FORCE_INLINE_ void set_position(const Vector2i &p_position) { position = p_position; }
	_FORCE_INLINE_ const Vector2i &get_size() const { return size; }
	_FORCE_INLINE_ void set_size(const Vector2i &p_size) { size = p_size; }
	_FORCE_INLINE_ Vector2i get_end() const { return position + size; }
	_FORCE_INLINE_ void set_end(const Vector2i &p_end) { size = p_end - position; }

	// A 64-bit product, so large regions do not overflow.
	_FORCE_INLINE_ int64_t get_area() const { return int64_t(size.x) * int64_t(size.y); }
	// The halving truncates toward zero: (0, 0, -5, -5) has its centre at (-2, -2).
	_FORCE_INLINE_ Vector2i get_center() const { return position + size / 2; }
	_FORCE_INLINE_ bool has_area() const { return size.x > 0 && size.y > 0; }

	_FORCE_INLINE_ bool has_point(const Point2i &p_point) const {
		const Vector2i end = get_end();
		if (p_point.x < position.x || p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= end.x || p_point.y >= end.y) {
			return false;
		}
		return true;
	}

	// Strict: rectangles that only touch do not intersect.
	_FORCE_INLINE_ bool intersects(const Rect2i &p_rect) const {
		const Vector2i end = get_end();
		const Vector2i rect_end = p_rect.get_end();
		if (position.x >= rect_end.x || p_rect.position.x >= end.x) {
			return false;
		}
		if (position.y >= rect_end.y || p_rect.position.y >= end.y) {
			return false;
		}
		return true;
	}

	_FORCE_INLINE_ bool encloses(const Rect2i &p_rect) const {
		const Vector2i end = get_end();
		const Vector2i rect_end = p_rect.get_end();
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
		       (rect_end.x <= end.x) && (rect_end.y <= end.y);
	}

	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	Rect2i expand(const Vector2i &p_vector) const;
	void expand_to(const Vector2i &p_vector);

	Rect2i grow(int32_t p_amount) const;
	Rect2i grow_side(Side p_side, int32_t p_amount) const;
	// The script form: any value other than the four sides leaves the rectangle unchanged.
	Rect2i grow_side_bind(uint32_t p_side, int32_t p_amount) const { return p_side <= SIDE_BOTTOM ? grow_side(Side(p_side), p_amount) : *this; }
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const;
	// A size of INT32_MIN stays INT32_MIN (its magnitude does not fit).
	Rect2i abs() const;

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	operator String() const;
	operator Rect2() const;

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
	        position(Point2i(p_x, p_y)), size(Size2i(p_width, p_height)) {}
	constexpr Rect2i(const Point2i &p_pos, const Size2i &p_size) :
	        position(p_pos), size(p_size) {}
};
