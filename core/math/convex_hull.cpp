#include "core/math/convex_hull.h"

#include "core/math/convex_hull_internal.h"
#include "core/templates/hash_map.h"

#include <algorithm>
#include <cfloat>

using Int128 = ConvexHullInternal::Int128;
using Rational64 = ConvexHullInternal::Rational64;
using Rational128 = ConvexHullInternal::Rational128;
using Point32 = ConvexHullInternal::Point32;
using Point64 = ConvexHullInternal::Point64;
using PointR128 = ConvexHullInternal::PointR128;

namespace {

// The grid spans this many steps per axis; every coordinate derived from input points stays within it.
constexpr float GRID_STEPS = 10216.0f;

// Grid coordinates come from float arithmetic on outside data: NaN becomes 0 and everything else is kept
// within the grid, so no integer arithmetic on them can overflow. The grid runs from 0 to 10216, or to
// -10216 along an axis whose scaling is negative.
int32_t to_grid(float p_value, float p_scaling) {
	if (p_value != p_value) {
		return 0;
	}
	return p_scaling < 0 ? Math::float_to_int32(CLAMP(p_value, -GRID_STEPS, 0.0f)) : Math::float_to_int32(CLAMP(p_value, 0.0f, GRID_STEPS));
}

int compare_unsigned(const Int128 &p_a, const Int128 &p_b) {
	const unsigned __int128 a = p_a.to_unsigned_wide();
	const unsigned __int128 b = p_b.to_unsigned_wide();
	return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// --- exact arithmetic ---

Int128 Int128::mul(uint64_t p_a, uint64_t p_b) {
	return from_wide((__int128)((unsigned __int128)p_a * p_b));
}

Int128 Int128::mul(int64_t p_a, int64_t p_b) {
	const bool negative = (p_a < 0) != (p_b < 0);
	const uint64_t a = p_a < 0 ? 0 - (uint64_t)p_a : (uint64_t)p_a;
	const uint64_t b = p_b < 0 ? 0 - (uint64_t)p_b : (uint64_t)p_b;
	const Int128 product = mul(a, b);
	return negative ? -product : product;
}

Int128 Int128::operator*(int64_t p_b) const {
	return from_wide((__int128)(to_unsigned_wide() * (unsigned __int128)(__int128)p_b));
}

float Int128::to_scalar() const {
	if (high < 0) {
		return -(-*this).to_scalar();
	}
	return float(high) * 18446744073709551616.0f + float(low);
}

void Int128::mul_full(const Int128 &p_a, const Int128 &p_b, Int128 &r_low, Int128 &r_high) {
	const uint64_t a[2] = { p_a.low, (uint64_t)p_a.high };
	const uint64_t b[2] = { p_b.low, (uint64_t)p_b.high };
	uint64_t words[4] = { 0, 0, 0, 0 };
	for (int i = 0; i < 2; i++) {
		uint64_t carry = 0;
		for (int j = 0; j < 2; j++) {
			const unsigned __int128 t = (unsigned __int128)a[i] * b[j] + words[i + j] + carry;
			words[i + j] = (uint64_t)t;
			carry = (uint64_t)(t >> 64);
		}
		words[i + 2] = carry;
	}
	r_low = Int128(words[0], (int64_t)words[1]);
	r_high = Int128(words[2], (int64_t)words[3]);
}

Rational64::Rational64(int64_t p_numerator, int64_t p_denominator) {
	if (p_numerator > 0) {
		sign = 1;
		numerator = (uint64_t)p_numerator;
	} else if (p_numerator < 0) {
		sign = -1;
		numerator = 0 - (uint64_t)p_numerator;
	} else {
		sign = 0;
		numerator = 0;
	}
	if (p_denominator > 0) {
		denominator = (uint64_t)p_denominator;
	} else if (p_denominator < 0) {
		sign = -sign;
		denominator = 0 - (uint64_t)p_denominator;
	} else {
		denominator = 0;
	}
}

int Rational64::compare(const Rational64 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	} else if (sign == 0) {
		return 0;
	}
	const unsigned __int128 left = (unsigned __int128)numerator * p_b.denominator;
	const unsigned __int128 right = (unsigned __int128)p_b.numerator * denominator;
	return sign * (left < right ? -1 : (left > right ? 1 : 0));
}

Rational128::Rational128(int64_t p_value) {
	if (p_value > 0) {
		sign = 1;
		numerator = Int128((uint64_t)p_value, 0);
	} else if (p_value < 0) {
		sign = -1;
		numerator = Int128(0 - (uint64_t)p_value, 0);
	} else {
		sign = 0;
		numerator = Int128((uint64_t)0, 0);
	}
	denominator = Int128((uint64_t)1, 0);
	is_int64 = true;
}

Rational128::Rational128(const Int128 &p_numerator, const Int128 &p_denominator) {
	sign = p_numerator.get_sign();
	numerator = sign >= 0 ? p_numerator : -p_numerator;
	if (p_denominator.get_sign() >= 0) {
		denominator = p_denominator;
	} else {
		sign = -sign;
		denominator = -p_denominator;
	}
	is_int64 = false;
}

int Rational128::compare(const Rational128 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	} else if (sign == 0) {
		return 0;
	}
	if (is_int64) {
		return -p_b.compare(sign * (int64_t)numerator.low);
	}
	Int128 nbd_low, nbd_high, dbn_low, dbn_high;
	Int128::mul_full(numerator, p_b.denominator, nbd_low, nbd_high);
	Int128::mul_full(denominator, p_b.numerator, dbn_low, dbn_high);
	int cmp = compare_unsigned(nbd_high, dbn_high);
	if (cmp == 0) {
		cmp = compare_unsigned(nbd_low, dbn_low);
	}
	return sign * cmp;
}

int Rational128::compare(int64_t p_b) const {
	if (is_int64) {
		const int64_t a = sign * (int64_t)numerator.low;
		return a > p_b ? 1 : (a < p_b ? -1 : 0);
	}
	if (p_b > 0) {
		if (sign <= 0) {
			return -1;
		}
	} else if (p_b < 0) {
		if (sign >= 0) {
			return 1;
		}
		p_b = -p_b;
	} else {
		return sign;
	}
	return sign * compare_unsigned(numerator, denominator * p_b);
}

// --- records ---

Rational128 ConvexHullInternal::Vertex::dot(const Point64 &p_b) const {
	if (point.index >= 0) {
		return Rational128(point.dot(p_b));
	}
	return Rational128(point128.x * p_b.x + point128.y * p_b.y + point128.z * p_b.z, point128.denominator);
}

void ConvexHullInternal::Vertex::receive_nearby_faces(Vertex *p_src) {
	if (last_nearby_face) {
		last_nearby_face->next_with_same_nearby_vertex = p_src->first_nearby_face;
	} else {
		first_nearby_face = p_src->first_nearby_face;
	}
	if (p_src->last_nearby_face) {
		last_nearby_face = p_src->last_nearby_face;
	}
	for (Face *f = p_src->first_nearby_face; f; f = f->next_with_same_nearby_vertex) {
		f->nearby_vertex = this;
	}
	p_src->first_nearby_face = nullptr;
	p_src->last_nearby_face = nullptr;
}

void ConvexHullInternal::Face::init(Vertex *p_a, const Vertex *p_b, const Vertex *p_c) {
	nearby_vertex = p_a;
	origin = p_a->point;
	dir0 = *p_b - *p_a;
	dir1 = *p_c - *p_a;
	if (p_a->last_nearby_face) {
		p_a->last_nearby_face->next_with_same_nearby_vertex = this;
	} else {
		p_a->first_nearby_face = this;
	}
	p_a->last_nearby_face = this;
}

ConvexHullInternal::ConvexHullInternal() :
		vertex_pool(4096), edge_pool(4096), face_pool(4096) {}

// The records are linked to one another in every direction; they go all at once with their pages.
ConvexHullInternal::~ConvexHullInternal() {
	vertex_pool._reset(true);
	edge_pool._reset(true);
	face_pool._reset(true);
}

// --- construction ---

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	e->reverse = r;
	r->reverse = e;
	e->copy = merge_stamp;
	r->copy = merge_stamp;
	e->target = p_to;
	r->target = p_from;
	used_edge_pairs++;
	if (used_edge_pairs > max_used_edge_pairs) {
		max_used_edge_pairs = used_edge_pairs;
	}
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *n = p_edge->next;
	Edge *r = p_edge->reverse;
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->edges = n;
	} else {
		r->target->edges = nullptr;
	}
	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->edges = n;
	} else {
		p_edge->target->edges = nullptr;
	}
	edge_pool.free(p_edge);
	edge_pool.free(r);
	used_edge_pairs--;
}

void ConvexHullInternal::compute_internal(int p_start, int p_end, IntermediateHull &r_result) {
	const int n = p_end - p_start;
	switch (n) {
		case 0:
			r_result = IntermediateHull();
			return;
		case 2: {
			Vertex *v = original_vertices[p_start];
			Vertex *w = original_vertices[p_start + 1];
			if (v->point != w->point) {
				const int32_t dx = v->point.x - w->point.x;
				const int32_t dy = v->point.y - w->point.y;
				if (dx == 0 && dy == 0) {
					if (v->point.z > w->point.z) {
						std::swap(v, w);
					}
					v->next = v;
					v->prev = v;
					r_result.min_xy = v;
					r_result.max_xy = v;
					r_result.min_yx = v;
					r_result.max_yx = v;
				} else {
					v->next = w;
					v->prev = w;
					w->next = v;
					w->prev = v;
					if (dx < 0 || (dx == 0 && dy < 0)) {
						r_result.min_xy = v;
						r_result.max_xy = w;
					} else {
						r_result.min_xy = w;
						r_result.max_xy = v;
					}
					if (dy < 0 || (dy == 0 && dx < 0)) {
						r_result.min_yx = v;
						r_result.max_yx = w;
					} else {
						r_result.min_yx = w;
						r_result.max_yx = v;
					}
				}
				Edge *e = new_edge_pair(v, w);
				e->link(e);
				v->edges = e;
				e = e->reverse;
				e->link(e);
				w->edges = e;
				return;
			}
			[[fallthrough]];
		}
		case 1: {
			Vertex *v = original_vertices[p_start];
			v->edges = nullptr;
			v->next = v;
			v->prev = v;
			r_result.min_xy = v;
			r_result.max_xy = v;
			r_result.min_yx = v;
			r_result.max_yx = v;
			return;
		}
		default:
			break;
	}

	const int split0 = p_start + n / 2;
	const Point32 p = original_vertices[split0 - 1]->point;
	int split1 = split0;
	// Duplicates of the left half's last point are left out of the right half.
	while (split1 < p_end && original_vertices[split1]->point == p) {
		split1++;
	}
	compute_internal(p_start, split0, r_result);
	IntermediateHull hull1;
	compute_internal(split1, p_end, hull1);
	merge(r_result, hull1);
}

ConvexHullInternal::Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t) {
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			const Point64 n = p_t.cross(p_s);
			const Point64 m = (*p_prev->target - *p_next->reverse->target).cross(*p_next->target - *p_next->reverse->target);
			return n.dot(m) > 0 ? COUNTER_CLOCKWISE : CLOCKWISE;
		}
		return COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return CLOCKWISE;
	}
	return ORIENTATION_NONE;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot) {
	Edge *min_edge = nullptr;
	Edge *e = p_start->edges;
	if (!e) {
		return nullptr;
	}
	do {
		// Edges of the running merge carry its stamp; only older ones are candidates.
		if (e->copy > merge_stamp) {
			const Point32 t = *e->target - *p_start;
			const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
			if (!cot.is_nan()) {
				if (!min_edge) {
					r_min_cot = cot;
					min_edge = e;
				} else {
					const int cmp = cot.compare(r_min_cot);
					if (cmp < 0 || (cmp == 0 && p_ccw == (get_orientation(min_edge, e, p_s, t) == COUNTER_CLOCKWISE))) {
						r_min_cot = cot;
						min_edge = e;
					}
				}
			}
		}
		e = e->next;
	} while (e != p_start->edges);
	return min_edge;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, Vertex *p_stop0, Vertex *p_stop1) {
	Edge *start0 = r_e0;
	Edge *start1 = r_e1;
	Point32 et0 = start0 ? start0->target->point : p_c0->point;
	Point32 et1 = start1 ? start1->target->point : p_c1->point;
	const Point32 s = p_c1->point - p_c0->point;
	const Point64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	const int64_t dist = p_c0->point.dot(normal);
	const Point64 perp = s.cross(normal);

	// Each side first climbs along perp over faces that stay in the bridge's plane, side 0 turning
	// backwards around its vertices and side 1 forwards.
	const auto climb = [&](Edge *&r_e, Point32 &r_et, const Vertex *p_stop, bool p_forward) {
		int64_t max_dot = r_et.dot(perp);
		if (!r_e) {
			return max_dot;
		}
		while (r_e->target != p_stop) {
			Edge *e = p_forward ? r_e->reverse->next : r_e->reverse->prev;
			if (e->target->point.dot(normal) < dist || e->copy == merge_stamp) {
				break;
			}
			const int64_t dot = e->target->point.dot(perp);
			if (dot <= max_dot) {
				break;
			}
			max_dot = dot;
			r_e = e;
			r_et = e->target->point;
		}
		return max_dot;
	};
	const int64_t max_dot0 = climb(r_e0, et0, p_stop0, false);
	const int64_t max_dot1 = climb(r_e1, et1, p_stop1, true);

	int64_t dx = max_dot1 - max_dot0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e0 && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->next->reverse;
				if (f0->copy > merge_stamp) {
					const int64_t dx0 = (f0->target->point - et0).dot(perp);
					const int64_t dy0 = (f0->target->point - et0).dot(s);
					if ((dx0 == 0) ? (dy0 < 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0))) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						r_e0 = (r_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}
			if (r_e1 && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->copy > merge_stamp) {
					const Point32 d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						if (dxn > 0 && ((dx1 == 0) ? (dy1 < 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0)))) {
							r_e1 = f1;
							et1 = r_e1->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e1 && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->copy > merge_stamp) {
					const int64_t dx1 = (f1->target->point - et1).dot(perp);
					const int64_t dy1 = (f1->target->point - et1).dot(s);
					if ((dx1 == 0) ? (dy1 > 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0))) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						r_e1 = (r_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}
			if (r_e0 && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->copy > merge_stamp) {
					const Point32 d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if (dxn < 0 && ((dx0 == 0) ? (dy0 > 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0)))) {
							r_e0 = f0;
							et0 = r_e0->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	}
}

bool ConvexHullInternal::merge_projection(IntermediateHull &r_h0, IntermediateHull &r_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = r_h0.max_yx;
	Vertex *v1 = r_h1.min_yx;
	if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
		// v1 lies straight above v0.
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			r_c1 = v1->edges ? v1->edges->target : v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == r_h1.min_xy) {
			const bool take_next = v1n->point.x < v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y < v1p->point.y);
			r_h1.min_xy = take_next ? v1n : v1p;
		}
		if (v1 == r_h1.max_xy) {
			const bool take_next = v1n->point.x > v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y > v1p->point.y);
			r_h1.max_xy = take_next ? v1n : v1p;
		}
	}

	v0 = r_h0.max_xy;
	v1 = r_h1.max_xy;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int32_t sign = 1;

	for (int side = 0; side <= 1; side++) {
		int64_t dx = int64_t(v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int64_t dy = v1->point.y - v0->point.y;
				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int64_t dx0 = int64_t(w0->point.x - v0->point.x) * sign;
					const int64_t dy0 = w0->point.y - v0->point.y;
					if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
						v0 = w0;
						dx = int64_t(v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int64_t dx1 = int64_t(w1->point.x - v1->point.x) * sign;
					const int64_t dy1 = w1->point.y - v1->point.y;
					const int64_t dxn = int64_t(w1->point.x - v0->point.x) * sign;
					if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int64_t dy = v1->point.y - v0->point.y;
				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int64_t dx1 = int64_t(w1->point.x - v1->point.x) * sign;
					const int64_t dy1 = w1->point.y - v1->point.y;
					if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
						v1 = w1;
						dx = int64_t(v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int64_t dx0 = int64_t(w0->point.x - v0->point.x) * sign;
					const int64_t dy0 = w0->point.y - v0->point.y;
					const int64_t dxn = int64_t(v1->point.x - w0->point.x) * sign;
					if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while ((t = side ? w0->next : w0->prev) != v0 && t->point.x == x && t->point.y <= y0) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while ((t = side ? w1->prev : w1->next) != v1 && t->point.x == x && t->point.y >= y1) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;
			v0 = r_h0.min_xy;
			v1 = r_h1.min_xy;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;
	v00->next = v10;
	v10->prev = v00;

	if (r_h1.min_xy->point.x < r_h0.min_xy->point.x) {
		r_h0.min_xy = r_h1.min_xy;
	}
	if (r_h1.max_xy->point.x >= r_h0.max_xy->point.x) {
		r_h0.max_xy = r_h1.max_xy;
	}
	r_h0.max_yx = r_h1.max_yx;

	r_c0 = v00;
	r_c1 = v10;
	return true;
}

void ConvexHullInternal::merge(IntermediateHull &r_h0, IntermediateHull &r_h1) {
	if (!r_h1.max_xy) {
		return;
	}
	if (!r_h0.max_xy) {
		r_h0 = r_h1;
		return;
	}

	merge_stamp--;

	Vertex *c0 = nullptr;
	Vertex *c1 = nullptr;
	Point32 prev_point;

	if (merge_projection(r_h0, r_h1, c0, c1)) {
		const Point32 s = *c1 - *c0;
		const Point64 normal = Point32(0, 0, -1).cross(s);
		const Point64 t = s.cross(normal);

		// On each side, the edges in the vertical plane of the bridge that point beyond it; the orientation
		// rule keeps the outermost.
		const auto find_start = [&](Vertex *p_c, Orientation p_replace_when) {
			Edge *start = nullptr;
			Edge *e = p_c->edges;
			if (!e) {
				return start;
			}
			do {
				const Point32 d = *e->target - *p_c;
				if (d.dot(normal) == 0 && d.dot(t) > 0) {
					if (!start || get_orientation(start, e, s, Point32(0, 0, -1)) == p_replace_when) {
						start = e;
					}
				}
				e = e->next;
			} while (e != p_c->edges);
			return start;
		};
		Edge *start0 = find_start(c0, CLOCKWISE);
		Edge *start1 = find_start(c1, COUNTER_CLOCKWISE);

		if (start0 || start1) {
			find_edge_for_coplanar_faces(c0, c1, start0, start1, nullptr, nullptr);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}

		prev_point = c1->point;
		prev_point.z++;
	} else {
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	Edge *first_new0 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	bool first_run = true;

	while (true) {
		const Point32 s = *c1 - *c0;
		const Point32 r = prev_point - c0->point;
		const Point64 rxs = r.cross(s);
		const Point64 sxrxs = s.cross(rxs);

		Rational64 min_cot0(0, 0);
		Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
		Rational64 min_cot1(0, 0);
		Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
		if (!min0 && !min1) {
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;
			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;
		if (cmp == 0) {
			find_edge_for_coplanar_faces(c0, c1, e0, e1, nullptr, nullptr);
		}

		if (cmp >= 0 && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}
			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}
			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if (cmp <= 0 && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}
			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}
			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if (c0 == first0 && c1 == first1) {
			if (!to_prev0) {
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (!to_prev1) {
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}
			return;
		}

		first_run = false;
	}
}

void ConvexHullInternal::compute(const Vector3 *p_coords, int32_t p_count) {
	// Non-finite coordinates stay out of the box, so that the axes, the scaling and the centre are
	// finite; such coordinates land on the grid's origin (NaN) or its far side (infinities).
	Vector3 min;
	Vector3 max;
	for (int k = 0; k < 3; k++) {
		bool found = false;
		for (int32_t i = 0; i < p_count; i++) {
			const real_t c = p_coords[i][k];
			if (!Math::is_finite(c)) {
				continue;
			}
			if (!found) {
				min[k] = c;
				max[k] = c;
				found = true;
			} else {
				min[k] = MIN(min[k], c);
				max[k] = MAX(max[k], c);
			}
		}
	}
	Vector3 s = max - min;
	// Finite corners can still be too far apart for a float.
	for (int k = 0; k < 3; k++) {
		if (!Math::is_finite(s[k])) {
			s[k] = FLT_MAX;
		}
	}
	max_axis = s.max_axis_index();
	min_axis = s.min_axis_index();
	med_axis = 3 - max_axis - min_axis;

	s /= GRID_STEPS;
	if ((med_axis + 1) % 3 != max_axis) {
		s *= -1;
	}
	scaling = s;
	for (int k = 0; k < 3; k++) {
		if (s[k] != 0) {
			s[k] = 1 / s[k];
		}
	}
	center = min;

	LocalVector<Point32> points;
	points.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 p = (p_coords[i] - center) * s;
		points[i].x = to_grid(p[med_axis], scaling[med_axis]);
		points[i].y = to_grid(p[max_axis], scaling[max_axis]);
		points[i].z = to_grid(p[min_axis], scaling[min_axis]);
		points[i].index = i;
	}
	std::sort(points.ptr(), points.ptr() + p_count, [](const Point32 &p_a, const Point32 &p_b) {
		if (p_a.y != p_b.y) {
			return p_a.y < p_b.y;
		}
		if (p_a.x != p_b.x) {
			return p_a.x < p_b.x;
		}
		return p_a.z < p_b.z;
	});

	// Pages of 4096 records, smaller for small clouds: most hulls are made of a few dozen points, and a
	// full page per pool would cost more than the hull.
	const uint32_t n = (uint32_t)p_count;
	vertex_pool.configure(MIN(4096u, next_power_of_2(n + 16)));
	edge_pool.configure(MIN(4096u, next_power_of_2(MIN(n, 4096u) * 6 + 16)));
	face_pool.configure(MIN(4096u, next_power_of_2(MIN(n, 4096u) * 2 + 16)));

	original_vertices.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pool.alloc();
		v->point = points[i];
		original_vertices[i] = v;
	}

	used_edge_pairs = 0;
	max_used_edge_pairs = 0;
	merge_stamp = -3;

	IntermediateHull hull;
	compute_internal(0, p_count, hull);
	vertex_list = hull.min_xy;
}

// --- shrinking and read-out ---

Vector3 ConvexHullInternal::to_ov_vector(const Point32 &p_v) const {
	Vector3 p;
	p[med_axis] = real_t(p_v.x);
	p[max_axis] = real_t(p_v.y);
	p[min_axis] = real_t(p_v.z);
	return p * scaling;
}

Vector3 ConvexHullInternal::get_ov_normal(const Face *p_face) const {
	return to_ov_vector(p_face->dir0).cross(to_ov_vector(p_face->dir1)).normalized();
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_v) const {
	Vector3 p;
	p[med_axis] = p_v->xvalue();
	p[max_axis] = p_v->yvalue();
	p[min_axis] = p_v->zvalue();
	return p * scaling + center;
}

real_t ConvexHullInternal::shrink(real_t p_amount, real_t p_clamp_amount) {
	if (!vertex_list) {
		return 0;
	}
	const int32_t stamp = --merge_stamp;
	LocalVector<Vertex *> stack;
	vertex_list->copy = stamp;
	stack.push_back(vertex_list);
	LocalVector<Face *> faces;

	const Point32 ref = vertex_list->point;
	Int128 hull_center_x;
	Int128 hull_center_y;
	Int128 hull_center_z;
	Int128 volume;

	while (stack.size() > 0) {
		Vertex *v = stack[stack.size() - 1];
		stack.remove_at(stack.size() - 1);
		Edge *e = v->edges;
		if (!e) {
			continue;
		}
		do {
			if (e->target->copy != stamp) {
				e->target->copy = stamp;
				stack.push_back(e->target);
			}
			if (e->copy != stamp) {
				Face *face = face_pool.alloc();
				face->init(e->target, e->reverse->prev->target, v);
				faces.push_back(face);

				Edge *f = e;
				Vertex *a = nullptr;
				Vertex *b = nullptr;
				do {
					if (a && b) {
						const int64_t vol = (v->point - ref).dot((a->point - ref).cross(b->point - ref));
						const Point32 c = v->point + a->point + b->point + ref;
						hull_center_x += Int128::mul(vol, (int64_t)c.x);
						hull_center_y += Int128::mul(vol, (int64_t)c.y);
						hull_center_z += Int128::mul(vol, (int64_t)c.z);
						volume += Int128(vol);
					}
					f->copy = stamp;
					f->face = face;
					a = b;
					b = f->target;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != v->edges);
	}

	// Flat and degenerate hulls are not shrunk.
	if (volume.get_sign() <= 0) {
		return 0;
	}

	Vector3 hull_center;
	hull_center[med_axis] = hull_center_x.to_scalar();
	hull_center[max_axis] = hull_center_y.to_scalar();
	hull_center[min_axis] = hull_center_z.to_scalar();
	hull_center /= 4 * volume.to_scalar();
	hull_center *= scaling;

	const uint32_t face_count = faces.size();
	if (p_clamp_amount > 0) {
		real_t min_dist = FLT_MAX;
		for (uint32_t i = 0; i < face_count; i++) {
			const Vector3 normal = get_ov_normal(faces[i]);
			const real_t dist = normal.dot(to_ov_vector(faces[i]->origin) - hull_center);
			if (dist < min_dist) {
				min_dist = dist;
			}
		}
		if (min_dist <= 0) {
			return 0;
		}
		p_amount = MIN(p_amount, min_dist * p_clamp_amount);
	}

	// A fixed seed keeps the output the same for the same input.
	uint32_t seed = 243703;
	for (uint32_t i = 0; i < face_count; i++, seed = 1664525 * seed + 1013904223) {
		std::swap(faces[i], faces[seed % face_count]);
	}

	for (uint32_t i = 0; i < face_count; i++) {
		if (!shift_face(faces[i], p_amount, stack)) {
			return -p_amount;
		}
	}
	return p_amount;
}

bool ConvexHullInternal::shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack) {
	Vector3 orig_shift = get_ov_normal(p_face) * -p_amount;
	for (int k = 0; k < 3; k++) {
		if (scaling[k] != 0) {
			orig_shift[k] /= scaling[k];
		}
	}
	// Beyond this the integer dot products below could overflow; a shift that large cannot leave a hull.
	constexpr float SHIFT_LIMIT = float(1 << 30);
	for (int k = 0; k < 3; k++) {
		if (!(Math::abs(orig_shift[k]) < SHIFT_LIMIT)) {
			return false;
		}
	}
	const Point32 shift(static_cast<int32_t>(orig_shift[med_axis]), static_cast<int32_t>(orig_shift[max_axis]), static_cast<int32_t>(orig_shift[min_axis]));
	if (shift.is_zero()) {
		return true;
	}
	const Point64 normal = p_face->get_normal();
	const int64_t orig_dot = p_face->origin.dot(normal);
	const Point32 shifted_origin = p_face->origin + shift;
	const int64_t shifted_dot = shifted_origin.dot(normal);
	if (shifted_dot >= orig_dot) {
		return false;
	}

	// A first edge that crosses the shifted plane, found by walking downhill or uphill from the face.
	Edge *intersection = nullptr;
	Edge *start_edge = p_face->nearby_vertex->edges;
	Rational128 opt_dot = p_face->nearby_vertex->dot(normal);
	int cmp = opt_dot.compare(shifted_dot);
	if (cmp >= 0) {
		Edge *e = start_edge;
		do {
			const Rational128 dot = e->target->dot(normal);
			if (dot.compare(opt_dot) < 0) {
				const int c = dot.compare(shifted_dot);
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
				if (c < 0) {
					intersection = e;
					break;
				}
				cmp = c;
			}
			e = e->prev;
		} while (e != start_edge);
		if (!intersection) {
			return false;
		}
	} else {
		Edge *e = start_edge;
		do {
			const Rational128 dot = e->target->dot(normal);
			if (dot.compare(opt_dot) > 0) {
				cmp = dot.compare(shifted_dot);
				if (cmp >= 0) {
					intersection = e;
					break;
				}
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
			}
			e = e->prev;
		} while (e != start_edge);
		if (!intersection) {
			return true;
		}
	}

	if (cmp == 0) {
		Edge *e = intersection->reverse->next;
		while (e->target->dot(normal).compare(shifted_dot) <= 0) {
			e = e->next;
			if (e == intersection->reverse) {
				return true;
			}
		}
	}

	Edge *first_intersection = nullptr;
	Edge *face_edge = nullptr;
	Edge *first_face_edge = nullptr;

	while (true) {
		if (cmp == 0) {
			Edge *e = intersection->reverse->next;
			start_edge = e;
			while (e->target->dot(normal).compare(shifted_dot) < 0) {
				intersection = e->reverse;
				e = e->next;
				if (e == start_edge) {
					return true;
				}
			}
		}

		if (!first_intersection) {
			first_intersection = intersection;
		} else if (intersection == first_intersection) {
			break;
		}

		const int prev_cmp = cmp;
		Edge *prev_intersection = intersection;
		Edge *prev_face_edge = face_edge;

		Edge *e = intersection->reverse;
		while (true) {
			e = e->reverse->prev;
			cmp = e->target->dot(normal).compare(shifted_dot);
			if (cmp >= 0) {
				intersection = e;
				break;
			}
		}

		if (cmp > 0) {
			// The edge crosses the plane: its far end is cut off and replaced by the exact cut point.
			Vertex *removed = intersection->target;
			e = intersection->reverse;
			if (e->prev == e) {
				removed->edges = nullptr;
			} else {
				removed->edges = e->prev;
				e->prev->link(e->next);
				e->link(e);
			}

			const Point64 n0 = intersection->face->get_normal();
			const Point64 n1 = intersection->reverse->face->get_normal();
			const int64_t m00 = p_face->dir0.dot(n0);
			const int64_t m01 = p_face->dir1.dot(n0);
			const int64_t m10 = p_face->dir0.dot(n1);
			const int64_t m11 = p_face->dir1.dot(n1);
			// The cut point lies on both faces of the crossing edge and on the shifted plane, which runs
			// through the shifted origin along the face's two directions. The faces' own origins lie
			// exactly on their planes; the edge's ends may be cut points rounded to the grid, and rounding
			// errors taken from them would add up from cut to cut.
			const int64_t r0 = (intersection->face->origin - shifted_origin).dot(n0);
			const int64_t r1 = (intersection->reverse->face->origin - shifted_origin).dot(n1);
			const Int128 det = Int128::mul(m00, m11) - Int128::mul(m01, m10);
			const Point32 &d0 = p_face->dir0;
			const Point32 &d1 = p_face->dir1;
			const Point32 &o = shifted_origin;

			Vertex *v = vertex_pool.alloc();
			v->point.index = -1;
			v->copy = -1;
			v->point128 = PointR128(
					Int128::mul(d0.x * r0, m11) - Int128::mul(d0.x * r1, m01) + Int128::mul(d1.x * r1, m00) - Int128::mul(d1.x * r0, m10) + det * o.x,
					Int128::mul(d0.y * r0, m11) - Int128::mul(d0.y * r1, m01) + Int128::mul(d1.y * r1, m00) - Int128::mul(d1.y * r0, m10) + det * o.y,
					Int128::mul(d0.z * r0, m11) - Int128::mul(d0.z * r1, m01) + Int128::mul(d1.z * r1, m00) - Int128::mul(d1.z * r0, m10) + det * o.z,
					det);
			v->point.x = to_grid(v->point128.xvalue(), scaling[med_axis]);
			v->point.y = to_grid(v->point128.yvalue(), scaling[max_axis]);
			v->point.z = to_grid(v->point128.zvalue(), scaling[min_axis]);
			intersection->target = v;
			v->edges = e;

			p_stack.push_back(v);
			p_stack.push_back(removed);
			p_stack.push_back(nullptr);
		}

		if (cmp || prev_cmp || (prev_intersection->reverse->next->target != intersection->target)) {
			face_edge = new_edge_pair(prev_intersection->target, intersection->target);
			if (prev_cmp == 0) {
				face_edge->link(prev_intersection->reverse->next);
			}
			if (prev_cmp == 0 || prev_face_edge) {
				prev_intersection->reverse->link(face_edge);
			}
			if (cmp == 0) {
				intersection->reverse->prev->link(face_edge->reverse);
			}
			face_edge->reverse->link(intersection->reverse);
		} else {
			face_edge = prev_intersection->reverse->next;
		}

		if (prev_face_edge) {
			if (prev_cmp > 0) {
				face_edge->link(prev_face_edge->reverse);
			} else if (face_edge != prev_face_edge->reverse) {
				p_stack.push_back(prev_face_edge->target);
				while (face_edge->next != prev_face_edge->reverse) {
					Vertex *removed = face_edge->next->target;
					remove_edge_pair(face_edge->next);
					p_stack.push_back(removed);
				}
				p_stack.push_back(nullptr);
			}
		}
		face_edge->face = p_face;
		face_edge->reverse->face = intersection->face;

		if (!first_face_edge) {
			first_face_edge = face_edge;
		}
	}

	if (cmp > 0) {
		first_face_edge->reverse->target = face_edge->target;
		first_intersection->reverse->link(first_face_edge);
		first_face_edge->link(face_edge->reverse);
	} else if (first_face_edge != face_edge->reverse) {
		p_stack.push_back(face_edge->target);
		while (first_face_edge->next != face_edge->reverse) {
			Vertex *removed = first_face_edge->next->target;
			remove_edge_pair(first_face_edge->next);
			p_stack.push_back(removed);
		}
		p_stack.push_back(nullptr);
	}

	// The stack holds groups: a kept vertex, then the vertices cut off next to it, then a null. Removing
	// a cut-off vertex's edges can cut off more, which forms further groups.
	if (p_stack.size() > 0) {
		vertex_list = p_stack[0];
	}
	uint32_t pos = 0;
	while (pos < p_stack.size()) {
		const uint32_t end = p_stack.size();
		while (pos < end) {
			Vertex *kept = p_stack[pos++];
			bool deeper = false;
			while (pos < p_stack.size()) {
				Vertex *removed = p_stack[pos++];
				if (!removed) {
					break;
				}
				kept->receive_nearby_faces(removed);
				while (removed->edges) {
					if (!deeper) {
						deeper = true;
						p_stack.push_back(kept);
					}
					p_stack.push_back(removed->edges->target);
					remove_edge_pair(removed->edges);
				}
			}
			if (deeper) {
				p_stack.push_back(nullptr);
			}
		}
	}
	p_stack.clear();

	p_face->origin = shifted_origin;
	return true;
}

// --- public entry ---

namespace {

int32_t number_vertex(ConvexHullInternal::Vertex *p_vertex, LocalVector<ConvexHullInternal::Vertex *> &r_vertices) {
	if (p_vertex->copy < 0) {
		p_vertex->copy = r_vertices.size();
		r_vertices.push_back(p_vertex);
	}
	return p_vertex->copy;
}

} // namespace

real_t ConvexHullComputer::compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp) {
	vertices.clear();
	edges.clear();
	faces.clear();
	if (p_count <= 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_coords, 0);

	ConvexHullInternal hull;
	hull.compute(p_coords, p_count);

	real_t shift = 0;
	if (p_shrink > 0) {
		shift = hull.shrink(p_shrink, p_shrink_clamp);
		if (shift < 0) {
			return shift;
		}
	}
	if (!hull.vertex_list) {
		return shift;
	}

	using Vertex = ConvexHullInternal::Vertex;
	using InternalEdge = ConvexHullInternal::Edge;
	LocalVector<Vertex *> old_vertices;
	number_vertex(hull.vertex_list, old_vertices);
	uint32_t copied = 0;
	while (copied < old_vertices.size()) {
		Vertex *v = old_vertices[copied];
		vertices.push_back(hull.get_coordinates(v));
		InternalEdge *first_edge = v->edges;
		if (first_edge) {
			int32_t first_copy = -1;
			int32_t prev_copy = -1;
			InternalEdge *e = first_edge;
			do {
				// Construction stamps are negative, so an edge without an output slot has copy < 0.
				if (e->copy < 0) {
					const int32_t s = edges.size();
					edges.push_back(Edge());
					edges.push_back(Edge());
					e->copy = s;
					e->reverse->copy = s + 1;
					edges[s].reverse = 1;
					edges[s + 1].reverse = -1;
					edges[s].target_vertex = number_vertex(e->target, old_vertices);
					edges[s + 1].target_vertex = copied;
				}
				if (prev_copy >= 0) {
					edges[e->copy].next = prev_copy - e->copy;
				} else {
					first_copy = e->copy;
				}
				prev_copy = e->copy;
				e = e->next;
			} while (e != first_edge);
			edges[first_copy].next = prev_copy - first_copy;
		}
		copied++;
	}

	for (uint32_t i = 0; i < copied; i++) {
		Vertex *v = old_vertices[i];
		InternalEdge *first_edge = v->edges;
		if (!first_edge) {
			continue;
		}
		InternalEdge *e = first_edge;
		do {
			if (e->copy >= 0) {
				faces.push_back(e->copy);
				InternalEdge *f = e;
				do {
					f->copy = -1;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != first_edge);
	}
	return shift;
}

Error ConvexHullComputer::convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh) {
	r_mesh = Geometry3D::MeshData();
	if (p_points.is_empty()) {
		return FAILED;
	}

	ConvexHullComputer ch;
	ch.compute(p_points.ptr(), p_points.size(), -1.0, -1.0);

	r_mesh.vertices = ch.vertices;

	const uint32_t edge_count = ch.edges.size();
	LocalVector<int32_t> edge_faces;
	edge_faces.resize(edge_count);
	for (uint32_t i = 0; i < edge_count; i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const int32_t e0 = ch.faces[i];
		int32_t e = e0;
		do {
			edge_faces[e] = i;
			e = ch.next_edge_of_face(e);
		} while (e != e0);
	}

	r_mesh.edges.resize(edge_count / 2);
	HashMap<uint64_t, int32_t> edge_map(edge_count * 4);
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < edge_count; i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const int32_t a = ch.source_vertex(i);
		const int32_t b = ch.target_vertex(i);
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::MeshData::Edge &edge = r_mesh.edges[edges_copied];
			edge.from_vertex = a;
			edge.to_vertex = b;
			edge.first_face = edge_faces[i];
			edge.second_face = -1;
			edge_map.insert(((uint64_t)(uint32_t)b << 32) | (uint32_t)a, edges_copied);
			edges_copied++;
		} else {
			int32_t *found = edge_map.getptr(((uint64_t)(uint32_t)a << 32) | (uint32_t)b);
			if (!found) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[*found].second_face = edge_faces[i];
			}
		}
	}
	if (edges_copied != (uint32_t)r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(ch.faces.size());
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		Geometry3D::MeshData::Face &face = r_mesh.faces[i];
		const int32_t e0 = ch.faces[i];
		int32_t e = e0;
		do {
			face.vertex_indices.push_back(ch.target_vertex(e));
			e = ch.next_edge_of_face(e);
		} while (e != e0);

		// The face walk runs counter-clockwise seen from outside; meshes keep their faces clockwise.
		const uint32_t n = face.vertex_indices.size();
		for (uint32_t j = 1; j < n - j; j++) {
			std::swap(face.vertex_indices[j], face.vertex_indices[n - j]);
		}
		if (n >= 3) {
			face.plane = Plane(r_mesh.vertices[face.vertex_indices[0]], r_mesh.vertices[face.vertex_indices[1]], r_mesh.vertices[face.vertex_indices[2]]);
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}
	return OK;
}
