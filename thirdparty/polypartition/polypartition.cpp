#include "thirdparty/polypartition/polypartition.h"

namespace {

// Twice the signed area of the triangle p1, p2, p3: positive when it turns counter-clockwise.
double turn(const TPPLPoint &p_1, const TPPLPoint &p_2, const TPPLPoint &p_3) {
	return ((double)p_3.y - p_1.y) * ((double)p_2.x - p_1.x) - ((double)p_3.x - p_1.x) * ((double)p_2.y - p_1.y);
}

bool is_convex(const TPPLPoint &p_1, const TPPLPoint &p_2, const TPPLPoint &p_3) {
	return turn(p_1, p_2, p_3) > 0;
}

bool is_reflex(const TPPLPoint &p_1, const TPPLPoint &p_2, const TPPLPoint &p_3) {
	return turn(p_1, p_2, p_3) < 0;
}

// A point on the triangle's border counts as inside, so an ear never has a corner of the polygon on
// its edges.
bool is_inside(const TPPLPoint &p_1, const TPPLPoint &p_2, const TPPLPoint &p_3, const TPPLPoint &p_point) {
	return !is_convex(p_1, p_point, p_2) && !is_convex(p_2, p_point, p_3) && !is_convex(p_3, p_point, p_1);
}

struct EarVertex {
	TPPLPoint p;
	bool active = true;
	bool convex = false;
	bool ear = false;
	// The cosine of the corner's angle: the sharpest ear has the largest.
	double angle = 0;
	long previous = 0;
	long next = 0;
};

void update_vertex(std::vector<EarVertex> &r_vertices, long p_index) {
	EarVertex &v = r_vertices[p_index];
	const TPPLPoint &v1 = r_vertices[v.previous].p;
	const TPPLPoint &v3 = r_vertices[v.next].p;
	v.convex = is_convex(v1, v.p, v3);

	double ax = (double)v1.x - v.p.x;
	double ay = (double)v1.y - v.p.y;
	double bx = (double)v3.x - v.p.x;
	double by = (double)v3.y - v.p.y;
	const double la = ax * ax + ay * ay;
	const double lb = bx * bx + by * by;
	v.angle = (la > 0 && lb > 0) ? (ax * bx + ay * by) / __builtin_sqrt(la * lb) : -1;

	v.ear = false;
	if (!v.convex) {
		return;
	}
	v.ear = true;
	for (const EarVertex &other : r_vertices) {
		if (!other.active || other.p == v.p || other.p == v1 || other.p == v3) {
			continue;
		}
		if (is_inside(v1, v.p, v3, other.p)) {
			v.ear = false;
			break;
		}
	}
}

} // namespace

void TPPLPoly::Init(long p_num_points) {
	points.assign(p_num_points > 0 ? (size_t)p_num_points : 0, TPPLPoint());
}

void TPPLPoly::Triangle(const TPPLPoint &p_a, const TPPLPoint &p_b, const TPPLPoint &p_c) {
	points = { p_a, p_b, p_c };
}

TPPLOrientation TPPLPoly::GetOrientation() const {
	double area = 0;
	const size_t n = points.size();
	for (size_t i = 0; i < n; i++) {
		const TPPLPoint &a = points[i];
		const TPPLPoint &b = points[(i + 1) % n];
		area += (double)a.x * b.y - (double)b.x * a.y;
	}
	if (area > 0) {
		return TPPL_ORIENTATION_CCW;
	}
	if (area < 0) {
		return TPPL_ORIENTATION_CW;
	}
	return TPPL_ORIENTATION_NONE;
}

void TPPLPoly::SetOrientation(TPPLOrientation p_orientation) {
	const TPPLOrientation current = GetOrientation();
	if (current != TPPL_ORIENTATION_NONE && current != p_orientation) {
		Invert();
	}
}

void TPPLPoly::Invert() {
	std::vector<TPPLPoint> reversed(points.rbegin(), points.rend());
	points.swap(reversed);
}

int TPPLPartition::Triangulate_EC(const TPPLPoly *p_poly, TPPLPolyList *r_triangles) {
	const long n = p_poly->GetNumPoints();
	if (n < 3 || p_poly->IsHole()) {
		return 0;
	}
	if (n == 3) {
		r_triangles->push_back(*p_poly);
		return 1;
	}

	std::vector<EarVertex> vertices(n);
	for (long i = 0; i < n; i++) {
		vertices[i].p = p_poly->GetPoint(i);
		vertices[i].previous = i == 0 ? n - 1 : i - 1;
		vertices[i].next = i == n - 1 ? 0 : i + 1;
	}
	for (long i = 0; i < n; i++) {
		update_vertex(vertices, i);
	}

	for (long i = 0; i < n - 3; i++) {
		long ear = -1;
		for (long j = 0; j < n; j++) {
			const EarVertex &v = vertices[j];
			if (v.active && v.ear && (ear < 0 || v.angle > vertices[ear].angle)) {
				ear = j;
			}
		}
		if (ear < 0) {
			return 0;
		}
		EarVertex &e = vertices[ear];
		TPPLPoly triangle;
		triangle.Triangle(vertices[e.previous].p, e.p, vertices[e.next].p);
		r_triangles->push_back(triangle);

		e.active = false;
		vertices[e.previous].next = e.next;
		vertices[e.next].previous = e.previous;
		if (i == n - 4) {
			break;
		}
		update_vertex(vertices, e.previous);
		update_vertex(vertices, e.next);
	}

	for (long i = 0; i < n; i++) {
		if (vertices[i].active) {
			TPPLPoly triangle;
			triangle.Triangle(vertices[vertices[i].previous].p, vertices[i].p, vertices[vertices[i].next].p);
			r_triangles->push_back(triangle);
			break;
		}
	}
	return 1;
}

int TPPLPartition::Triangulate_EC(const TPPLPolyList *p_polys, TPPLPolyList *r_triangles) {
	for (const TPPLPoly &poly : *p_polys) {
		if (!Triangulate_EC(&poly, r_triangles)) {
			return 0;
		}
	}
	return 1;
}

int TPPLPartition::ConvexPartition_HM(const TPPLPoly *p_poly, TPPLPolyList *r_parts) {
	const long n = p_poly->GetNumPoints();
	if (n < 3 || p_poly->IsHole()) {
		return 0;
	}

	bool any_reflex = false;
	for (long i = 0; i < n && !any_reflex; i++) {
		const long previous = i == 0 ? n - 1 : i - 1;
		const long next = i == n - 1 ? 0 : i + 1;
		any_reflex = is_reflex(p_poly->GetPoint(previous), p_poly->GetPoint(i), p_poly->GetPoint(next));
	}
	if (!any_reflex) {
		r_parts->push_back(*p_poly);
		return 1;
	}

	TPPLPolyList pieces;
	if (!Triangulate_EC(p_poly, &pieces)) {
		return 0;
	}

	// Each diagonal (an edge d1 -> d2 of one piece that a later piece runs d2 -> d1) is dropped when
	// both corners at its ends stay convex after merging the two pieces.
	for (auto first = pieces.begin(); first != pieces.end(); ++first) {
		for (long i11 = 0; i11 < first->GetNumPoints(); i11++) {
			TPPLPoly &poly1 = *first;
			const long n1 = poly1.GetNumPoints();
			const long i12 = (i11 + 1) % n1;
			const TPPLPoint d1 = poly1[i11];
			const TPPLPoint d2 = poly1[i12];

			auto second = first;
			long i21 = -1;
			long i22 = -1;
			for (++second; second != pieces.end(); ++second) {
				const long n2 = second->GetNumPoints();
				for (long j = 0; j < n2; j++) {
					if ((*second)[j] == d2 && (*second)[(j + 1) % n2] == d1) {
						i21 = j;
						i22 = (j + 1) % n2;
						break;
					}
				}
				if (i21 >= 0) {
					break;
				}
			}
			if (second == pieces.end()) {
				continue;
			}
			const TPPLPoly &poly2 = *second;
			const long n2 = poly2.GetNumPoints();

			if (!is_convex(poly1[i11 == 0 ? n1 - 1 : i11 - 1], poly1[i11], poly2[i22 == n2 - 1 ? 0 : i22 + 1])) {
				continue;
			}
			if (!is_convex(poly2[i21 == 0 ? n2 - 1 : i21 - 1], poly1[i12], poly1[i12 == n1 - 1 ? 0 : i12 + 1])) {
				continue;
			}

			TPPLPoly merged;
			merged.Init(n1 + n2 - 2);
			long k = 0;
			for (long j = i12; j != i11; j = (j + 1) % n1) {
				merged[k++] = poly1[j];
			}
			for (long j = i22; j != i21; j = (j + 1) % n2) {
				merged[k++] = poly2[j];
			}
			pieces.erase(second);
			*first = merged;
			// Start over on the grown piece: its other edges may now be removable diagonals too.
			i11 = -1;
		}
	}

	r_parts->splice(r_parts->end(), pieces);
	return 1;
}

int TPPLPartition::ConvexPartition_HM(const TPPLPolyList *p_polys, TPPLPolyList *r_parts) {
	for (const TPPLPoly &poly : *p_polys) {
		if (!ConvexPartition_HM(&poly, r_parts)) {
			return 0;
		}
	}
	return 1;
}
