#include "core/math/triangulate.h"

#include <gtest/gtest.h>

namespace test_triangulate {

TEST(Triangulate, SquaresEitherWayTurnCounterClockwise) {
	const Vector<Vector2> ccw = { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) };
	EXPECT_EQ(Triangulate::get_area(ccw), 1.0f);
	Vector<int> result;
	ASSERT_TRUE(Triangulate::triangulate(ccw, result));
	// The first corner tried is (3, 0, 1); the walk then goes on from the same position.
	EXPECT_EQ(result, (Vector<int>{ 3, 0, 1, 1, 2, 3 }));

	const Vector<Vector2> cw = { Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0) };
	EXPECT_EQ(Triangulate::get_area(cw), -1.0f);
	result.clear();
	ASSERT_TRUE(Triangulate::triangulate(cw, result));
	ASSERT_EQ(result.size(), 6);
	for (int t = 0; t < 2; t++) {
		const Vector2 a = cw[result[t * 3]];
		const Vector2 b = cw[result[t * 3 + 1]];
		const Vector2 c = cw[result[t * 3 + 2]];
		EXPECT_GT((b - a).cross(c - a), 0.0f);
	}
}

TEST(Triangulate, FlatAndBrokenPolygons) {
	Vector<int> result;
	EXPECT_FALSE(Triangulate::triangulate({ Vector2(), Vector2(1, 1) }, result));
	EXPECT_TRUE(result.is_empty());

	// Collinear points pass only in the relaxed mode.
	ASSERT_TRUE(Triangulate::triangulate({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }, result));
	EXPECT_EQ(result.size(), 3);

	// A bow tie has no ear in either mode.
	result.clear();
	EXPECT_FALSE(Triangulate::triangulate({ Vector2(0, 0), Vector2(2, 2), Vector2(2, 0), Vector2(1, 1), Vector2(0, 2) }, result));

	// A point on the diagonal of an ear blocks it only in the strict mode.
	EXPECT_TRUE(Triangulate::is_inside_triangle(0, 0, 2, 0, 0, 2, 1, 1, false));
	EXPECT_FALSE(Triangulate::is_inside_triangle(0, 0, 2, 0, 0, 2, 1, 1, true));
	EXPECT_TRUE(Triangulate::is_inside_triangle(0, 0, 2, 0, 0, 2, 0.5f, 0.5f, true));
}

} // namespace test_triangulate
