#pragma once

// The combining operations shared by Rect2 and Rect2i, written once over the rectangle type.

#include "core/math/math_defs.h"

struct Rect2Ops {
	// Per axis: the later start and the earlier end; the all-zero rectangle when the two do not overlap
	// by the strict test (so touching rectangles give it too).
	template <typename R>
	static R intersection(const R &p_a, const R &p_b) {
		if (!p_a.intersects(p_b)) {
			return R();
		}
		const auto a_end = p_a.get_end();
		const auto b_end = p_b.get_end();
		R r;
		r.position.x = MAX(p_b.position.x, p_a.position.x);
		r.position.y = MAX(p_b.position.y, p_a.position.y);
		r.size.x = MIN(b_end.x, a_end.x);
		r.size.y = MIN(b_end.y, a_end.y);
		r.size -= r.position;
		return r;
	}

	// Per axis: the earlier start and the later end. A rectangle of zero size still takes part.
	template <typename R>
	static R merge(const R &p_a, const R &p_b) {
		const auto a_end = p_a.get_end();
		const auto b_end = p_b.get_end();
		R r;
		r.position.x = MIN(p_b.position.x, p_a.position.x);
		r.position.y = MIN(p_b.position.y, p_a.position.y);
		r.size.x = MAX(b_end.x, a_end.x);
		r.size.y = MAX(b_end.y, a_end.y);
		r.size -= r.position;
		return r;
	}

	// Grows the start or the end of the rectangle to hold the point; a NaN coordinate changes nothing.
	template <typename R, typename V>
	static void expand_to(R &r_rect, const V &p_point) {
		V begin = r_rect.position;
		V end = r_rect.get_end();
		begin.x = MIN(p_point.x, begin.x);
		begin.y = MIN(p_point.y, begin.y);
		end.x = MAX(p_point.x, end.x);
		end.y = MAX(p_point.y, end.y);
		r_rect.position = begin;
		r_rect.size = end - begin;
	}

	// One side moved out by the amount; any value other than the four sides changes nothing.
	template <typename R, typename T>
	static R grow_side(const R &p_rect, Side p_side, T p_amount) {
		switch (p_side) {
			case SIDE_LEFT:
				return p_rect.grow_individual(p_amount, 0, 0, 0);
			case SIDE_TOP:
				return p_rect.grow_individual(0, p_amount, 0, 0);
			case SIDE_RIGHT:
				return p_rect.grow_individual(0, 0, p_amount, 0);
			case SIDE_BOTTOM:
				return p_rect.grow_individual(0, 0, 0, p_amount);
		}
		return p_rect;
	}
};
