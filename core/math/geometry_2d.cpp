#include "core/math/geometry_2d.h"

#include "core/math/triangulate.h"

#include "thirdparty/polypartition/polypartition.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace {

// Booleans scale by a power of two just above 10^5, offsets by 10^5 itself.
constexpr double BOOLEAN_SCALE = 131072.0;
constexpr double OFFSET_SCALE = 100000.0;
constexpr double OFFSET_ARC_TOLERANCE = 25000.0;
constexpr double OFFSET_MITER_LIMIT = 2.0;
// Scaled coordinates beyond this are refused, which keeps every product the library forms in range.
constexpr double MAX_SCALED_COORDINATE = double(INT64_MAX >> 2);

bool scale_path(const Vector<Vector2> &p_path, double p_scale, ClipperLib::Path &r_path) {
	r_path.reserve(p_path.size());
	for (const Vector2 &point : p_path) {
		const double x = std::round(point.x * p_scale);
		const double y = std::round(point.y * p_scale);
		if (!(std::fabs(x) <= MAX_SCALED_COORDINATE) || !(std::fabs(y) <= MAX_SCALED_COORDINATE)) {
			return false;
		}
		r_path.emplace_back((ClipperLib::cInt)x, (ClipperLib::cInt)y);
	}
	return true;
}

Vector<Vector<Vector2>> unscale_paths(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Vector2>> result;
	result.resize(p_paths.size());
	for (size_t i = 0; i < p_paths.size(); i++) {
		Vector<Vector2> &path = result.write[i];
		path.resize(p_paths[i].size());
		Vector2 *w = path.ptrw();
		for (size_t j = 0; j < p_paths[i].size(); j++) {
			w[j] = Vector2(real_t(double(p_paths[i][j].X) / p_scale), real_t(double(p_paths[i][j].Y) / p_scale));
		}
	}
	return result;
}

} // namespace

Vector<Vector<Vector2>> Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	TPPLPoly polygon;
	polygon.Init(p_polygon.size());
	for (int i = 0; i < p_polygon.size(); i++) {
		polygon[i] = TPPLPoint{ p_polygon[i].x, p_polygon[i].y };
	}
	polygon.SetOrientation(TPPL_ORIENTATION_CCW);

	TPPLPolyList input;
	input.push_back(polygon);
	TPPLPolyList parts;
	TPPLPartition partition;
	if (!partition.ConvexPartition_HM(&input, &parts)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Vector2>>();
	}

	Vector<Vector<Vector2>> decomp;
	decomp.resize(parts.size());
	int index = 0;
	for (const TPPLPoly &part : parts) {
		Vector<Vector2> &piece = decomp.write[index++];
		piece.resize(part.GetNumPoints());
		Vector2 *w = piece.ptrw();
		for (long i = 0; i < part.GetNumPoints(); i++) {
			w[i] = Vector2(part[i].x, part[i].y);
		}
	}
	return decomp;
}

Vector<Vector<Vector2>> Geometry2D::_polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Vector2> &p_polypath_a, const Vector<Vector2> &p_polypath_b, bool p_is_a_open) {
	ClipperLib::ClipType op = ClipperLib::ctUnion;
	switch (p_op) {
		case OPERATION_UNION:
			op = ClipperLib::ctUnion;
			break;
		case OPERATION_DIFFERENCE:
			op = ClipperLib::ctDifference;
			break;
		case OPERATION_INTERSECTION:
			op = ClipperLib::ctIntersection;
			break;
		case OPERATION_XOR:
			op = ClipperLib::ctXor;
			break;
	}

	ClipperLib::Path path_a;
	ClipperLib::Path path_b;
	if (!scale_path(p_polypath_a, BOOLEAN_SCALE, path_a) || !scale_path(p_polypath_b, BOOLEAN_SCALE, path_b)) {
		return Vector<Vector<Vector2>>();
	}

	ClipperLib::Clipper clipper;
	// Redundant collinear points are dropped from the output.
	clipper.PreserveCollinear(false);
	clipper.AddPath(path_a, ClipperLib::ptSubject, !p_is_a_open);
	clipper.AddPath(path_b, ClipperLib::ptClip, true);

	ClipperLib::Paths paths;
	if (p_is_a_open) {
		// Open subjects need the tree form; only the clipped polyline pieces are wanted.
		ClipperLib::PolyTree tree;
		clipper.Execute(op, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		ClipperLib::OpenPathsFromPolyTree(tree, paths);
	} else {
		clipper.Execute(op, paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
	}
	return unscale_paths(paths, BOOLEAN_SCALE);
}

Vector<Vector<Vector2>> Geometry2D::_polypath_offset(const Vector<Vector2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ClipperLib::JoinType join = ClipperLib::jtSquare;
	switch (p_join_type) {
		case JOIN_SQUARE:
			join = ClipperLib::jtSquare;
			break;
		case JOIN_ROUND:
			join = ClipperLib::jtRound;
			break;
		case JOIN_MITER:
			join = ClipperLib::jtMiter;
			break;
	}

	ClipperLib::EndType end = ClipperLib::etClosedPolygon;
	switch (p_end_type) {
		case END_POLYGON:
			end = ClipperLib::etClosedPolygon;
			break;
		case END_JOINED:
			end = ClipperLib::etClosedLine;
			break;
		case END_BUTT:
			end = ClipperLib::etOpenButt;
			break;
		case END_SQUARE:
			end = ClipperLib::etOpenSquare;
			break;
		case END_ROUND:
			end = ClipperLib::etOpenRound;
			break;
	}

	if (p_delta == 0) {
		Vector<Vector<Vector2>> unchanged;
		unchanged.push_back(p_polypath);
		return unchanged;
	}

	// The grown path must stay within range as well as the input.
	const double delta = double(p_delta) * OFFSET_SCALE;
	ClipperLib::Path path;
	if (!(std::fabs(delta) <= MAX_SCALED_COORDINATE / 4) || !scale_path(p_polypath, OFFSET_SCALE, path)) {
		return Vector<Vector<Vector2>>();
	}
	for (const ClipperLib::IntPoint &point : path) {
		if (double(std::llabs(point.X)) + std::fabs(delta) * 2 > MAX_SCALED_COORDINATE || double(std::llabs(point.Y)) + std::fabs(delta) * 2 > MAX_SCALED_COORDINATE) {
			return Vector<Vector<Vector2>>();
		}
	}

	ClipperLib::ClipperOffset offset(OFFSET_MITER_LIMIT, OFFSET_ARC_TOLERANCE);
	offset.AddPath(path, join, end);
	ClipperLib::Paths paths;
	offset.Execute(paths, delta);
	return unscale_paths(paths, OFFSET_SCALE);
}

namespace {

struct AtlasWorkRect {
	Vector2i s;
	Vector2i p;
	int idx = 0;
	// Widest first.
	bool operator<(const AtlasWorkRect &p_other) const { return s.width > p_other.s.width; }
};

struct AtlasWorkRectResult {
	Vector<AtlasWorkRect> result;
	int max_w = 0;
	int max_h = 0;
};

} // namespace

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	int64_t total_height = 0;
	for (int i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
		total_height += p_rects[i].height;
	}
	// No column grows taller than all the rectangles stacked, so with that sum within 32 bits no
	// position or extent below can overflow.
	ERR_FAIL_COND_MSG(total_height > INT32_MAX, "The rectangles' heights add up to more than 2147483647, the tallest atlas there can be.");

	Vector<AtlasWorkRect> wrects;
	wrects.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		wrects.write[i].s = p_rects[i];
		wrects.write[i].idx = i;
	}
	wrects.sort();
	const int widest = wrects[0].s.width;

	Vector<AtlasWorkRectResult> results;
	for (int i = 0; i <= 12; i++) {
		const int w = 1 << i;
		if (w < widest) {
			continue;
		}
		// The bottom edge of what is placed so far, per column of the trial width.
		Vector<int> hmax;
		hmax.resize(w);
		hmax.fill(0);

		int ofs = 0;
		int limit_h = 0;
		AtlasWorkRectResult trial;
		trial.result = wrects;
		AtlasWorkRect *rects = trial.result.ptrw();
		for (int j = 0; j < trial.result.size(); j++) {
			if (ofs + rects[j].s.width > w) {
				ofs = 0;
			}
			int from_y = 0;
			for (int k = 0; k < rects[j].s.width; k++) {
				from_y = MAX(from_y, hmax[ofs + k]);
			}
			rects[j].p = Vector2i(ofs, from_y);
			const int end_h = from_y + rects[j].s.height;
			const int end_w = ofs + rects[j].s.width;
			if (ofs == 0) {
				limit_h = end_h;
			}
			for (int k = 0; k < rects[j].s.width; k++) {
				hmax.write[ofs + k] = end_h;
			}
			trial.max_h = MAX(trial.max_h, end_h);
			trial.max_w = MAX(trial.max_w, end_w);
			// A rectangle that rises above the column's first one starts a new column; a lower one
			// lets the next rectangle stack on top of it.
			if (ofs == 0 || end_h > limit_h) {
				ofs += rects[j].s.width;
			}
		}
		results.push_back(trial);
	}

	// Nothing fits when a rectangle is wider than the widest trial.
	ERR_FAIL_COND_MSG(results.is_empty(), "A rectangle is wider than the largest atlas width (4096).");

	int best = -1;
	real_t best_aspect = 1e20;
	for (int i = 0; i < results.size(); i++) {
		const real_t h = next_power_of_2((uint32_t)results[i].max_h);
		const real_t w = next_power_of_2((uint32_t)results[i].max_w);
		const real_t aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best = i;
			best_aspect = aspect;
		}
	}

	r_result.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		const AtlasWorkRect &rect = results[best].result[i];
		r_result.write[rect.idx] = rect.p;
	}
	r_size = Vector2i(results[best].max_w, results[best].max_h);
}

/*************************************************************************/
/* Points, segments, triangles and hulls                                 */
/*************************************************************************/

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
	const Vector2 ab = p_to_a - p_from_a;
	const real_t ab_length_squared = ab.dot(ab);
	if (ab_length_squared <= 0) {
		return false;
	}
	// B's ends in a frame where A runs from 0 to 1 along x.
	const Vector2 ab_normalized = ab / ab_length_squared;
	Vector2 c = p_from_b - p_from_a;
	c = Vector2(c.x * ab_normalized.x + c.y * ab_normalized.y, c.y * ab_normalized.x - c.x * ab_normalized.y);
	Vector2 d = p_to_b - p_from_a;
	d = Vector2(d.x * ab_normalized.x + d.y * ab_normalized.y, d.y * ab_normalized.x - d.x * ab_normalized.y);

	// Both ends on one side of A's line: no crossing.
	if ((c.y < -CMP_EPSILON && d.y < -CMP_EPSILON) || (c.y > CMP_EPSILON && d.y > CMP_EPSILON)) {
		return false;
	}
	// Parallel or collinear.
	if (Math::is_equal_approx(c.y, d.y)) {
		return false;
	}
	const real_t position = d.x + (c.x - d.x) * d.y / (d.y - c.y);
	if (position < 0 || position > 1) {
		return false;
	}
	if (r_result) {
		*r_result = p_from_a + ab * position;
	}
	return true;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_segment_from, const Vector2 &p_segment_to) {
	const Vector2 p = p_point - p_segment_from;
	const Vector2 n = p_segment_to - p_segment_from;
	const real_t length_squared = n.length_squared();
	if (length_squared < 1e-20) {
		return p_segment_from;
	}
	const real_t d = n.dot(p) / length_squared;
	if (d <= 0.0f) {
		return p_segment_from;
	} else if (d >= 1.0f) {
		return p_segment_to;
	}
	return p_segment_from + n * d;
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_segment_from, const Vector2 &p_segment_to) {
	const Vector2 p = p_point - p_segment_from;
	const Vector2 n = p_segment_to - p_segment_from;
	const real_t length_squared = n.length_squared();
	if (length_squared < 1e-20) {
		return p_segment_from;
	}
	return p_segment_from + n * (n.dot(p) / length_squared);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	const Vector2 an = p_a - p_point;
	const Vector2 bn = p_b - p_point;
	const Vector2 cn = p_c - p_point;
	const bool orientation = an.cross(bn) > 0;
	if ((bn.cross(cn) > 0) != orientation) {
		return false;
	}
	return (cn.cross(an) > 0) == orientation;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	const int count = p_polygon.size();
	if (count < 3) {
		return false;
	}
	const Vector2 *points = p_polygon.ptr();
	real_t sum = 0;
	for (int i = 0; i < count; i++) {
		const Vector2 &v1 = points[i];
		const Vector2 &v2 = points[(i + 1) % count];
		sum += (v2.x - v1.x) * (v2.y + v1.y);
	}
	return sum > 0.0f;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	const int count = p_polygon.size();
	if (count < 3) {
		return false;
	}
	const Vector2 *points = p_polygon.ptr();
	Vector2 further_away(-1e20, -1e20);
	Vector2 further_away_opposite(1e20, 1e20);
	for (int i = 0; i < count; i++) {
		further_away = further_away.max(points[i]);
		further_away_opposite = further_away_opposite.min(points[i]);
	}
	// A point well outside the polygon, off any axis line, so the ray rarely grazes a corner.
	further_away += (further_away - further_away_opposite) * Vector2(1.221313, 1.512312);

	int crossings = 0;
	for (int i = 0; i < count; i++) {
		const Vector2 &v1 = points[i];
		const Vector2 &v2 = points[(i + 1) % count];
		Vector2 crossing;
		if (segment_intersects_segment(v1, v2, p_point, further_away, &crossing)) {
			crossings++;
			if (crossing.is_equal_approx(p_point)) {
				// The point lies on an edge.
				return true;
			}
		}
	}
	return crossings % 2 == 1;
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	Vector<int> triangles;
	if (!Triangulate::triangulate(p_polygon, triangles)) {
		return Vector<int>();
	}
	return triangles;
}

namespace {

Geometry2D::DelaunayTriangle delaunay_triangle(const Vector<Vector2> &p_points, int p_a, int p_b, int p_c) {
	Geometry2D::DelaunayTriangle triangle;
	triangle.points[0] = p_a;
	triangle.points[1] = p_b;
	triangle.points[2] = p_c;
	const Vector2 &a = p_points[p_a];
	const Vector2 &b = p_points[p_b];
	const Vector2 &c = p_points[p_c];
	// The circumcentre from the perpendicular bisectors; collinear corners give an infinite or NaN
	// circle, which no point is ever inside.
	const real_t d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
	const real_t a2 = a.length_squared();
	const real_t b2 = b.length_squared();
	const real_t c2 = c.length_squared();
	triangle.circumcenter = Vector2((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d, (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d);
	triangle.circumradius_squared = a.distance_squared_to(triangle.circumcenter);
	return triangle;
}

// By x, then y, compared exactly.
struct HullPointOrder {
	bool operator()(const Vector2 &p_a, const Vector2 &p_b) const { return p_a.x < p_b.x || (p_a.x == p_b.x && p_a.y < p_b.y); }
};

struct DelaunayEdge {
	int a = 0;
	int b = 0;
	bool shared = false;
};

} // namespace

Vector<Geometry2D::DelaunayTriangle> Geometry2D::delaunay_triangulate(const Vector<Vector2> &p_points) {
	const int count = p_points.size();
	if (count < 3) {
		return Vector<DelaunayTriangle>();
	}
	Vector2 low = p_points[0];
	Vector2 high = p_points[0];
	for (const Vector2 &point : p_points) {
		low = low.min(point);
		high = high.max(point);
	}
	const Vector2 center = (low + high) * 0.5;
	const real_t size = MAX(high.x - low.x, high.y - low.y);

	// The super triangle's corners follow the points, at indices count to count + 2.
	Vector<Vector2> points = p_points;
	points.push_back(Vector2(center.x - 16 * size, center.y - size));
	points.push_back(Vector2(center.x, center.y + 16 * size));
	points.push_back(Vector2(center.x + 16 * size, center.y - size));

	Vector<DelaunayTriangle> triangles;
	triangles.push_back(delaunay_triangle(points, count, count + 1, count + 2));

	Vector<DelaunayEdge> edges;
	for (int i = 0; i < count; i++) {
		const Vector2 &point = points[i];
		edges.clear();
		Vector<DelaunayTriangle> kept;
		for (const DelaunayTriangle &triangle : triangles) {
			if (point.distance_squared_to(triangle.circumcenter) < triangle.circumradius_squared) {
				for (int e = 0; e < 3; e++) {
					const int a = triangle.points[e];
					const int b = triangle.points[(e + 1) % 3];
					edges.push_back({ MIN(a, b), MAX(a, b), false });
				}
			} else {
				kept.push_back(triangle);
			}
		}
		// An edge two removed triangles share lies inside the hole and goes.
		DelaunayEdge *edge_list = edges.ptrw();
		for (int j = 0; j < edges.size(); j++) {
			for (int k = j + 1; k < edges.size(); k++) {
				if (edge_list[j].a == edge_list[k].a && edge_list[j].b == edge_list[k].b) {
					edge_list[j].shared = true;
					edge_list[k].shared = true;
				}
			}
		}
		for (const DelaunayEdge &edge : edges) {
			if (!edge.shared) {
				kept.push_back(delaunay_triangle(points, edge.a, edge.b, i));
			}
		}
		triangles = kept;
	}

	Vector<DelaunayTriangle> result;
	for (const DelaunayTriangle &triangle : triangles) {
		if (triangle.points[0] < count && triangle.points[1] < count && triangle.points[2] < count) {
			result.push_back(triangle);
		}
	}
	return result;
}

Vector<Vector2> Geometry2D::convex_hull(Vector<Vector2> p_points) {
	const int count = p_points.size();
	p_points.sort_custom<HullPointOrder>();
	Vector<Vector2> hull;
	hull.resize(2 * count);
	Vector2 *h = hull.ptrw();
	int k = 0;
	// The lower hull left to right, then the upper hull right to left; collinear points drop out.
	for (int i = 0; i < count; i++) {
		while (k >= 2 && (h[k - 1] - h[k - 2]).cross(p_points[i] - h[k - 2]) <= 0) {
			k--;
		}
		h[k++] = p_points[i];
	}
	for (int i = count - 2, lower_end = k + 1; i >= 0; i--) {
		while (k >= lower_end && (h[k - 1] - h[k - 2]).cross(p_points[i] - h[k - 2]) <= 0) {
			k--;
		}
		h[k++] = p_points[i];
	}
	hull.resize(k);
	return hull;
}
