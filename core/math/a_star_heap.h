#pragma once

// The open list of the A* searches: a binary heap in a LocalVector, index 0 on top. The point that
// ranks after no other is on top: the lowest f score, ties to the highest g score (the deepest). The
// exact moves below decide which of several equally short paths a search returns, so they are part
// of what the path finders promise.

#include "core/math/math_defs.h"
#include "core/templates/local_vector.h"

template <typename TPoint>
struct AStarHeap {
	// Whether p_a ranks after p_b. Scores that do not compare (NaN) fall to the g score test.
	_FORCE_INLINE_ static bool ranks_after(const TPoint *p_a, const TPoint *p_b) {
		if (p_a->f_score > p_b->f_score) {
			return true;
		} else if (p_a->f_score < p_b->f_score) {
			return false;
		}
		return p_a->g_score < p_b->g_score;
	}

	// Moves p_value up from p_hole while its parent ranks after it.
	static void sift_up(LocalVector<TPoint *> &r_list, uint32_t p_hole, TPoint *p_value) {
		while (p_hole > 0) {
			const uint32_t parent = (p_hole - 1) / 2;
			if (!ranks_after(r_list[parent], p_value)) {
				break;
			}
			r_list[p_hole] = r_list[parent];
			p_hole = parent;
		}
		r_list[p_hole] = p_value;
	}

	// An open point whose scores improved: found by a scan from the front, then moved up.
	static void improve(LocalVector<TPoint *> &r_list, TPoint *p_point) {
		for (uint32_t i = 0; i < r_list.size(); i++) {
			if (r_list[i] == p_point) {
				sift_up(r_list, i, p_point);
				return;
			}
		}
	}

	// Offers p_from as the way into p_point at the cost p_g_score. A point new to the search p_search
	// enters the list; an open one changes only when the new route is strictly cheaper, so among
	// equally good routes the first one found stays. p_estimate gives the estimate from p_point to the end.
	template <typename Estimate>
	static void relax(LocalVector<TPoint *> &r_list, uint64_t p_search, TPoint *p_point, TPoint *p_from, real_t p_g_score, Estimate p_estimate) {
		bool new_point = false;
		if (p_point->open_mark != p_search) {
			p_point->open_mark = p_search;
			r_list.push_back(p_point);
			new_point = true;
		} else if (p_g_score >= p_point->g_score) {
			return;
		}

		p_point->previous = p_from;
		p_point->g_score = p_g_score;
		p_point->f_score = p_g_score + p_estimate(p_point);
		p_point->remaining_estimate = p_point->f_score - p_point->g_score;

		if (new_point) {
			sift_up(r_list, r_list.size() - 1, p_point);
		} else {
			improve(r_list, p_point);
		}
	}

	// Drops the top: the last point is set aside, the top goes to the last slot, a hole descends from
	// the top through the rest, taking the right child unless it ranks after the left one, and the
	// set-aside point moves up from where the hole ended.
	static void pop(LocalVector<TPoint *> &r_list) {
		const uint32_t n = r_list.size();
		TPoint *value = r_list[n - 1];
		r_list[n - 1] = r_list[0];
		const uint32_t len = n - 1;
		uint32_t hole = 0;
		uint32_t second_child = 2 * hole + 2;
		while (second_child < len) {
			if (ranks_after(r_list[second_child], r_list[second_child - 1])) {
				second_child--;
			}
			r_list[hole] = r_list[second_child];
			hole = second_child;
			second_child = 2 * (second_child + 1);
		}
		if (second_child == len) {
			r_list[hole] = r_list[second_child - 1];
			hole = second_child - 1;
		}
		if (len > 0) {
			sift_up(r_list, hole, value);
		}
		r_list.remove_at(n - 1);
	}
};
