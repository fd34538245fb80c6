#pragma once

// The axis-aligned 2D rectangle: a position and a size. The far edges are exclusive: a point on the
// right or bottom edge is outside. A negative size is stored as given; only abs() normalizes it.

#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

struct [[nodiscard]] Rect2 {
	Point2 position;
	Size2 size;

	_FORCE_INLINE_ const Vector2 &get_position() const { return position; }
	_FORCE_INLINE_ void set_position(const Vector2 &p_pos) { position = p_pos; }
	_FORCE_INLINE_ const Vector2 &get_size() const { return size; }
	_FORCE_INLINE_ void set_size(const Vector2 &p_size) { size = p_size; }
	_FORCE_INLINE_ Vector2 get_end() const { return position + size; }
	_FORCE_INLINE_ void set_end(const Vector2 &p_end) { size = p_end - position; }

	_FORCE_INLINE_ real_t get_area() const { return size.x * size.y; }
	_FORCE_INLINE_ Vector2 get_center() const { return position + size * 0.5f; }
	_FORCE_INLINE_ bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// Start edges inclusive, far edges exclusive; a NaN coordinate passes every test.
	_FORCE_INLINE_ bool has_point(const Point2 &p_point) const {
		if (p_point.x < position.x || p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= position.x + size.x || p_point.y >= position.y + size.y) {
			return false;
		}
		return true;
	}

	// Rectangles that only touch along an edge or at a corner intersect only with p_include_borders.
	_FORCE_INLINE_ bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		if (p_include_borders) {
			if (position.x > p_rect.position.x + p_rect.size.x || p_rect.position.x > position.x + size.x) {
				return false;
			}
			if (position.y > p_rect.position.y + p_rect.size.y || p_rect.position.y > position.y + size.y) {
				return false;
			}
		} else {
			if (position.x >= p_rect.position.x + p_rect.size.x || p_rect.position.x >= position.x + size.x) {
				return false;
			}
			if (position.y >= p_rect.position.y + p_rect.size.y || p_rect.position.y >= position.y + size.y) {
				return false;
			}
		}
		return true;
	}

	// Edges inclusive, so a rectangle encloses itself.
	_FORCE_INLINE_ bool encloses(const Rect2 &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
		       ((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
		       ((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	Rect2 expand(const Vector2 &p_vector) const;
	void expand_to(const Vector2 &p_vector);
	Vector2 get_support(const Vector2 &p_direction) const;
	// The distance from a point outside to the nearest side it lies beyond; 0 inside.
	real_t distance_to(const Vector2 &p_point) const;

	Rect2 grow(real_t p_amount) const;
	Rect2 grow_side(Side p_side, real_t p_amount) const;
	// The script form: any value other than the four sides leaves the rectangle unchanged.
	Rect2 grow_side_bind(uint32_t p_side, real_t p_amount) const { return p_side <= SIDE_BOTTOM ? grow_side(Side(p_side), p_amount) : *this; }
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const;
	Rect2 abs() const;

	// Slab test along x, then y. On a hit writes the entry point and the outward normal of the side
	// entered; a segment starting inside gives its start and a zero normal. A miss writes nothing.
	bool intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos = nullptr, Point2 *r_normal = nullptr) const;

	// Whether p_rect, placed by p_xform, overlaps this rectangle: this rectangle's own axes first, then
	// the two axes of the transform. Strict, so shapes that only touch do not overlap.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	bool is_equal_approx(const Rect2 &p_rect) const;
	bool is_finite() const;

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	operator String() const;
	operator Rect2i() const;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
	        position(Point2(p_x, p_y)), size(Size2(p_width, p_height)) {}
	constexpr Rect2(const Point2 &p_pos, const Size2 &p_size) :
	        position(p_pos), size(p_size) {}
};
