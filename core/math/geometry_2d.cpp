#include "core/math/geometry_2d.h"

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
	for (int i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
	}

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
