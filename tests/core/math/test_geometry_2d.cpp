#include "core/math/geometry_2d.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Vector<Vector2> rectangle(real_t p_x, real_t p_y, real_t p_w, real_t p_h) {
	return { Vector2(p_x, p_y), Vector2(p_x + p_w, p_y), Vector2(p_x + p_w, p_y + p_h), Vector2(p_x, p_y + p_h) };
}

real_t signed_area(const Vector<Vector2> &p_path) {
	real_t area = 0;
	for (int i = 0; i < p_path.size(); i++) {
		const Vector2 &a = p_path[i];
		const Vector2 &b = p_path[(i + 1) % p_path.size()];
		area += a.x * b.y - b.x * a.y;
	}
	return area / 2;
}

bool is_convex_ccw(const Vector<Vector2> &p_path) {
	for (int i = 0; i < p_path.size(); i++) {
		const Vector2 &a = p_path[i];
		const Vector2 &b = p_path[(i + 1) % p_path.size()];
		const Vector2 &c = p_path[(i + 2) % p_path.size()];
		if ((b - a).cross(c - b) < 0) {
			return false;
		}
	}
	return true;
}

TEST(Geometry2D, ConvexDecompositionCoversThePolygon) {
	// A convex polygon comes back whole, turned counter-clockwise.
	const Vector<Vector2> clockwise = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) };
	Vector<Vector<Vector2>> pieces = Geometry2D::decompose_polygon_in_convex(clockwise);
	ASSERT_EQ(pieces.size(), 1);
	EXPECT_EQ(pieces[0], (Vector<Vector2>{ Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0) }));

	// An L and a comb: every piece convex, the areas adding up to the polygon's.
	const Vector<Vector<Vector2>> shapes = {
		{ Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2) },
		{ Vector2(0, 0), Vector2(5, 0), Vector2(5, 3), Vector2(4, 3), Vector2(4, 1), Vector2(3, 1), Vector2(3, 3), Vector2(2, 3), Vector2(2, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3) },
	};
	const int minimal_pieces[] = { 2, 4 };
	for (int s = 0; s < shapes.size(); s++) {
		pieces = Geometry2D::decompose_polygon_in_convex(shapes[s]);
		ASSERT_GE(pieces.size(), minimal_pieces[s]);
		// Hertel-Mehlhorn stays within four times the minimum.
		EXPECT_LE(pieces.size(), 4 * minimal_pieces[s]);
		real_t area = 0;
		for (const Vector<Vector2> &piece : pieces) {
			EXPECT_TRUE(is_convex_ccw(piece));
			area += signed_area(piece);
		}
		EXPECT_FLOAT_EQ(area, signed_area(shapes[s]));
	}

	ReportCapture capture;
	EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex({ Vector2(0, 0), Vector2(1, 1) }).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Convex decomposing failed!");
}

TEST(Geometry2D, BooleansWithEvenOddFill) {
	// Disjoint squares stay two; squares sharing an edge merge into one rectangle without the points
	// where they met.
	Vector<Vector<Vector2>> result = Geometry2D::merge_polygons(rectangle(0, 0, 1, 1), rectangle(3, 0, 1, 1));
	EXPECT_EQ(result.size(), 2);
	result = Geometry2D::merge_polygons(rectangle(0, 0, 1, 1), rectangle(1, 0, 1, 1));
	ASSERT_EQ(result.size(), 1);
	EXPECT_EQ(result[0].size(), 4);
	EXPECT_FLOAT_EQ(Math::abs(signed_area(result[0])), 2);

	// A square inside a square: the outer boundary and a hole running the other way.
	result = Geometry2D::clip_polygons(rectangle(0, 0, 4, 4), rectangle(1, 1, 2, 2));
	ASSERT_EQ(result.size(), 2);
	const real_t a0 = signed_area(result[0]);
	const real_t a1 = signed_area(result[1]);
	EXPECT_LT(a0 * a1, 0);
	EXPECT_FLOAT_EQ(Math::abs(a0) + Math::abs(a1), 20);

	result = Geometry2D::intersect_polygons(rectangle(0, 0, 2, 2), rectangle(1, 1, 2, 2));
	ASSERT_EQ(result.size(), 1);
	EXPECT_FLOAT_EQ(Math::abs(signed_area(result[0])), 1);

	result = Geometry2D::exclude_polygons(rectangle(0, 0, 2, 2), rectangle(1, 1, 2, 2));
	real_t total = 0;
	for (const Vector<Vector2> &path : result) {
		total += Math::abs(signed_area(path));
	}
	EXPECT_FLOAT_EQ(total, 6);

	// Even-odd: a self-overlapping outline leaves the doubly covered part out.
	const Vector<Vector2> twice = { Vector2(0, 0), Vector2(3, 0), Vector2(3, 3), Vector2(1, 3), Vector2(1, 1), Vector2(2, 1), Vector2(2, 2), Vector2(0, 2) };
	result = Geometry2D::intersect_polygons(twice, rectangle(-10, -10, 20, 20));
	total = 0;
	for (const Vector<Vector2> &path : result) {
		total += signed_area(path);
	}
	// Eight unit cells are covered, one of them twice.
	EXPECT_FLOAT_EQ(Math::abs(total), 7);

	// Any other operation value is a union.
	result = Geometry2D::_polypaths_do_operation(Geometry2D::PolyBooleanOperation(9), rectangle(0, 0, 1, 1), rectangle(1, 0, 1, 1));
	EXPECT_EQ(result.size(), 1);

	// Coordinates that cannot be scaled give nothing.
	EXPECT_TRUE(Geometry2D::merge_polygons({ Vector2(NAN, 0), Vector2(1, 0), Vector2(0, 1) }, rectangle(0, 0, 1, 1)).is_empty());
	EXPECT_TRUE(Geometry2D::merge_polygons({ Vector2(1e30, 0), Vector2(1, 0), Vector2(0, 1) }, rectangle(0, 0, 1, 1)).is_empty());
}

TEST(Geometry2D, PolylinesAreClippedIntoOpenPieces) {
	const Vector<Vector2> line = { Vector2(-1, 0.5), Vector2(3, 0.5) };
	Vector<Vector<Vector2>> outside = Geometry2D::clip_polyline_with_polygon(line, rectangle(0, 0, 1, 1));
	ASSERT_EQ(outside.size(), 2);
	real_t length = 0;
	for (const Vector<Vector2> &piece : outside) {
		ASSERT_EQ(piece.size(), 2);
		length += piece[0].distance_to(piece[1]);
	}
	EXPECT_FLOAT_EQ(length, 3);

	const Vector<Vector<Vector2>> inside = Geometry2D::intersect_polyline_with_polygon(line, rectangle(0, 0, 1, 1));
	ASSERT_EQ(inside.size(), 1);
	EXPECT_FLOAT_EQ(inside[0][0].distance_to(inside[0][1]), 1);
}

TEST(Geometry2D, OffsetsGrowAndShrink) {
	const Vector<Vector2> square = rectangle(0, 0, 2, 2);
	Vector<Vector<Vector2>> result = Geometry2D::offset_polygon(square, 0, Geometry2D::JOIN_MITER);
	ASSERT_EQ(result.size(), 1);
	EXPECT_EQ(result[0], square);

	result = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_MITER);
	ASSERT_EQ(result.size(), 1);
	EXPECT_NEAR(Math::abs(signed_area(result[0])), 16, 1e-3);

	result = Geometry2D::offset_polygon(square, -0.5, Geometry2D::JOIN_SQUARE);
	ASSERT_EQ(result.size(), 1);
	EXPECT_NEAR(Math::abs(signed_area(result[0])), 1, 1e-3);

	// Shrunk away: nothing; a dumbbell splits in two.
	EXPECT_TRUE(Geometry2D::offset_polygon(square, -1.5, Geometry2D::JOIN_SQUARE).is_empty());
	const Vector<Vector2> dumbbell = { Vector2(0, 0), Vector2(3, 0), Vector2(3, 1.4), Vector2(4, 1.4), Vector2(4, 0), Vector2(7, 0), Vector2(7, 3), Vector2(4, 3), Vector2(4, 1.6), Vector2(3, 1.6), Vector2(3, 3), Vector2(0, 3) };
	EXPECT_EQ(Geometry2D::offset_polygon(dumbbell, -0.5, Geometry2D::JOIN_MITER).size(), 2);

	// A round join approximates the arc from inside; a butt-ended line is a rectangle, a square-ended one
	// reaches past its ends.
	result = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(result.size(), 1);
	// With a tolerance of a quarter unit and a delta of one, each corner arc takes only a few chords.
	const real_t round_area = Math::abs(signed_area(result[0]));
	EXPECT_LE(round_area, 4 + 8 + Math_PI + 1e-3);
	EXPECT_GE(round_area, 4 + 8 + Math_PI - 0.25 * 2 * Math_PI);
	result = Geometry2D::offset_polyline({ Vector2(0, 0), Vector2(4, 0) }, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
	ASSERT_EQ(result.size(), 1);
	EXPECT_NEAR(Math::abs(signed_area(result[0])), 8, 1e-3);
	result = Geometry2D::offset_polyline({ Vector2(0, 0), Vector2(4, 0) }, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_SQUARE);
	ASSERT_EQ(result.size(), 1);
	EXPECT_NEAR(Math::abs(signed_area(result[0])), 12, 1e-3);

	EXPECT_TRUE(Geometry2D::offset_polygon(square, 1e30, Geometry2D::JOIN_ROUND).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(square, NAN, Geometry2D::JOIN_ROUND).is_empty());
}

TEST(Geometry2D, AtlasPacksInColumns) {
	struct Case {
		const char *what;
		Vector<Vector2i> sizes;
		Vector<Vector2i> positions;
		Vector2i size;
	};
	const Case cases[] = {
		{ "one rectangle", { Vector2i(100, 50) }, { Vector2i(0, 0) }, Vector2i(100, 50) },
		{ "a tie keeps the narrower width", { Vector2i(64, 64), Vector2i(64, 64) }, { Vector2i(0, 0), Vector2i(0, 64) }, Vector2i(64, 128) },
		{ "narrow ones go under the widest, side by side", { Vector2i(2, 2), Vector2i(4, 4), Vector2i(2, 2) }, { Vector2i(0, 4), Vector2i(0, 0), Vector2i(2, 4) }, Vector2i(4, 6) },
	};
	for (const Case &c : cases) {
		Vector<Vector2i> positions;
		Vector2i size;
		Geometry2D::make_atlas(c.sizes, positions, size);
		EXPECT_EQ(positions, c.positions) << c.what;
		EXPECT_EQ(size, c.size) << c.what;
	}

	ReportCapture capture;
	Vector<Vector2i> positions = { Vector2i(7, 7) };
	Vector2i size(3, 3);
	Geometry2D::make_atlas(Vector<Vector2i>(), positions, size);
	Geometry2D::make_atlas({ Vector2i(0, 5) }, positions, size);
	Geometry2D::make_atlas({ Vector2i(5, -1) }, positions, size);
	Geometry2D::make_atlas({ Vector2i(5000, 10) }, positions, size);
	EXPECT_EQ(positions, (Vector<Vector2i>{ Vector2i(7, 7) }));
	EXPECT_EQ(size, Vector2i(3, 3));
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_rects.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_rects[i].width <= 0\" is true.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_rects[i].height <= 0\" is true.");
}

} // namespace
