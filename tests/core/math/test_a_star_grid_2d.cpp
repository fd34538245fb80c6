#include "core/math/a_star_grid_2d.h"

#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

std::string path_text(const TypedArray<Vector2i> &p_path) {
	std::string out;
	for (int i = 0; i < p_path.size(); i++) {
		const Vector2i v = p_path[i];
		out += (i ? " " : "") + std::to_string(v.x) + "," + std::to_string(v.y);
	}
	return out;
}

Ref<AStarGrid2D> make_grid(const Rect2i &p_region, AStarGrid2D::DiagonalMode p_mode = AStarGrid2D::DIAGONAL_MODE_ALWAYS) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(p_region);
	grid->set_diagonal_mode(p_mode);
	grid->update();
	return grid;
}

TEST(AStarGrid2D, LayoutAndCellSettings) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	{
		ReportCapture capture;
		EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false");
	}

	grid->set_region(Rect2i(2, 3, 4, 2));
	EXPECT_TRUE(grid->is_dirty());
	{
		ReportCapture capture;
		(void)grid->get_point_position(Vector2i(2, 3));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Grid is not initialized. Call the update method.");
	}
	grid->update();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_point_position(Vector2i(2, 3)), Vector2(2, 3));
	EXPECT_EQ(grid->get_point_position(Vector2i(5, 4)), Vector2(5, 4));
	EXPECT_FALSE(grid->is_in_boundsv(Vector2i(6, 4)));

	grid->set_region(Rect2i(2, 3, 4, 2));
	grid->set_offset(Vector2(0.000001f, 0));
	EXPECT_FALSE(grid->is_dirty()) << "the same region and a nearly equal offset change nothing";

	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2 cells[3];
	};
	const Case cases[] = {
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, { Vector2(32, 16), Vector2(64, 0), Vector2(64, 32) } },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, { Vector2(32, 16), Vector2(64, 32), Vector2(0, 32) } },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> iso = make_grid(Rect2i(0, 0, 3, 3));
		iso->set_cell_size(Vector2(64, 32));
		iso->set_cell_shape(c.shape);
		iso->update();
		EXPECT_EQ(iso->get_point_position(Vector2i(0, 0)), c.cells[0]);
		EXPECT_EQ(iso->get_point_position(Vector2i(1, 0)), c.cells[1]);
		EXPECT_EQ(iso->get_point_position(Vector2i(0, 1)), c.cells[2]);
	}

	ReportCapture capture;
	grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE); // The current value: nothing at all.
	grid->set_cell_shape((AStarGrid2D::CellShape)3);
	grid->set_diagonal_mode((AStarGrid2D::DiagonalMode)-1);
	grid->set_default_compute_heuristic((AStarGrid2D::Heuristic)4);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_FALSE(grid->is_dirty());
}

TEST(AStarGrid2D, CellsRectanglesAndTheirReports) {
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 4, 4));
	ReportCapture capture;
	grid->set_point_solid(Vector2i(9, 9));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't set if point is disabled. Point (9, 9) out of bounds [P: (0, 0), S: (4, 4)].");
	capture.clear();

	grid->set_point_weight_scale(Vector2i(1, 1), 0.0);
	grid->set_point_weight_scale(Vector2i(1, 1), -0.5);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't set point's weight scale less than 0.0: -0.500000.");
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 0.0f);

	grid->fill_solid_region(Rect2i(4, 0, 2, 2)); // Touches the edge only.
	EXPECT_FALSE(grid->is_point_solid(Vector2i(3, 0)));
	grid->fill_solid_region(Rect2i(-5, -5, 20, 20));
	EXPECT_TRUE(grid->is_point_solid(Vector2i(3, 3)));
	EXPECT_TRUE(grid->is_point_solid(Vector2i(0, 0)));

	// A changed setting and update clear the flags and weights again; an update without one keeps them.
	grid->update();
	EXPECT_TRUE(grid->is_point_solid(Vector2i(0, 0)));
	grid->set_offset(Vector2(1, 1));
	grid->update();
	EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 1.0f);

	grid->fill_weight_scale_region(Rect2i(0, 0, 2, 1), 5);
	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(0, 0, 2, 2));
	ASSERT_EQ(data.size(), 4);
	const Dictionary first = data[0];
	EXPECT_EQ(Vector2i(first["id"]), Vector2i(0, 0));
	EXPECT_EQ(Vector2i(Dictionary(data[1])["id"]), Vector2i(1, 0));
	EXPECT_EQ(Vector2i(Dictionary(data[2])["id"]), Vector2i(0, 1));
	EXPECT_EQ(float(first["weight_scale"]), 5.0f);
	EXPECT_EQ(Vector2(first["position"]), Vector2(1, 1));
	EXPECT_EQ(String(first.get_key_at_index(2)), "solid");

	grid->clear();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	grid->set_region(Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(grid->is_dirty());
}

TEST(AStarGrid2D, TheSizeSetterWarnsOnceAndChecks) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	ReportCapture capture;
	grid->set_size(Vector2i(-1, 5));
	grid->set_size(Vector2i(-1, 5));
	// The warning may have been given by an earlier test of the process: at most one.
	size_t warnings = 0;
	for (const ReportCapture::Report &r : capture.reports) {
		warnings += r.message == "The \"size\" property is deprecated, use \"region\" instead." ? 1 : 0;
	}
	EXPECT_LE(warnings, 1u);
	EXPECT_EQ(capture.count() - warnings, 2u);
	grid->set_size(Vector2i(3, 2));
	EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 3, 2));
}

TEST(AStarGrid2D, DiagonalModesDecideTheNeighbours) {
	struct Case {
		AStarGrid2D::DiagonalMode mode;
		std::vector<Vector2i> solid;
		bool partial;
		const char *path;
		// Where jump point search takes another of the equal routes.
		const char *jumping_path = nullptr;
	};
	const Case cases[] = {
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, false, "0,0 1,1" },
		// Of the two equal routes the one through the right neighbour, found first, comes out on top.
		// Jumping right finds nothing to turn at, so jumping takes the way down.
		{ AStarGrid2D::DIAGONAL_MODE_NEVER, {}, false, "0,0 1,0 1,1", "0,0 0,1 1,1" },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, { Vector2i(1, 0) }, false, "0,0 1,1" },
		{ AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, { Vector2i(1, 0) }, false, "0,0 0,1 1,1" },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, { Vector2i(1, 0), Vector2i(0, 1) }, false, "" },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, { Vector2i(1, 0), Vector2i(0, 1) }, true, "0,0" },
	};
	for (const Case &c : cases) {
		for (bool jumping : { false, true }) {
			Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 2, 2), c.mode);
			grid->set_jumping_enabled(jumping);
			for (const Vector2i &cell : c.solid) {
				grid->set_point_solid(cell);
			}
			const char *expected = jumping && c.jumping_path ? c.jumping_path : c.path;
			EXPECT_EQ(path_text(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1), c.partial)), expected) << c.mode << " jumping " << jumping;
		}
	}

	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 3));
	EXPECT_EQ(path_text(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2))), "0,0 1,1 2,2");
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2)).size(), 5);

	// A cell to itself is the cell alone, solid or not; a solid end needs partial paths.
	grid->set_point_solid(Vector2i(2, 2));
	EXPECT_EQ(path_text(grid->get_id_path(Vector2i(2, 2), Vector2i(2, 2))), "2,2");
	EXPECT_EQ(grid->get_point_path(Vector2i(2, 2), Vector2i(2, 2)).size(), 1);
	EXPECT_TRUE(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2)).is_empty());
	EXPECT_EQ(path_text(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2), true)), "0,0 1,0 1,1 2,1");
	// A solid begin cell is still left.
	grid->set_point_solid(Vector2i(2, 2), false);
	grid->set_point_solid(Vector2i(0, 0));
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2)).size(), 5);
}

TEST(AStarGrid2D, JumpingSkipsStraightRunsAndIgnoresWeights) {
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 5, 1));
	grid->set_jumping_enabled(true);
	grid->set_point_weight_scale(Vector2i(2, 0), 100);
	EXPECT_EQ(path_text(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 0))), "0,0 4,0");
	const Vector<Vector2> positions = grid->get_point_path(Vector2i(0, 0), Vector2i(4, 0));
	ASSERT_EQ(positions.size(), 2);
	EXPECT_EQ(positions[1], Vector2(4, 0));

	// Without jumping the weights count: a weight of 5 makes the step into the cell cost 5, more than
	// the four steps around it.
	grid->set_jumping_enabled(false);
	Ref<AStarGrid2D> weighted = make_grid(Rect2i(0, 0, 3, 2), AStarGrid2D::DIAGONAL_MODE_NEVER);
	weighted->set_point_weight_scale(Vector2i(1, 0), 5);
	EXPECT_EQ(path_text(weighted->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), "0,0 0,1 1,1 2,1 2,0");
	weighted->set_point_weight_scale(Vector2i(1, 0), 0);
	EXPECT_EQ(path_text(weighted->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), "0,0 1,0 2,0");
}

TEST(AStarGrid2D, Heuristics) {
	struct Case {
		AStarGrid2D::Heuristic heuristic;
		float expected;
	};
	const Case cases[] = {
		{ AStarGrid2D::HEURISTIC_EUCLIDEAN, std::sqrt(10.0f) },
		{ AStarGrid2D::HEURISTIC_MANHATTAN, 4.0f },
		{ AStarGrid2D::HEURISTIC_OCTILE, 3.4142137f },
		{ AStarGrid2D::HEURISTIC_CHEBYSHEV, 3.0f },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> grid;
		grid.instantiate();
		grid->set_default_estimate_heuristic(c.heuristic);
		grid->set_default_compute_heuristic(c.heuristic);
		EXPECT_EQ(grid->_estimate_cost(Vector2i(0, 0), Vector2i(3, 1)), c.expected);
		EXPECT_EQ(grid->_compute_cost(Vector2i(3, 1), Vector2i(0, 0)), c.expected);
	}
}

// The cost of the cheapest path by Dijkstra, with steps as the grid's neighbour rules allow.
float cheapest(const std::vector<std::vector<bool>> &p_solid, const std::vector<std::vector<float>> &p_weight, Vector2i p_from, Vector2i p_to, AStarGrid2D::DiagonalMode p_mode) {
	const int h = (int)p_solid.size(), w = (int)p_solid[0].size();
	auto walkable = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && !p_solid[y][x]; };
	std::vector<float> dist(w * h, 1e30f);
	typedef std::pair<float, int> Entry;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
	dist[p_from.y * w + p_from.x] = 0;
	queue.push({ 0, p_from.y * w + p_from.x });
	while (!queue.empty()) {
		const Entry e = queue.top();
		queue.pop();
		if (e.first > dist[e.second]) {
			continue;
		}
		const int x = e.second % w, y = e.second / w;
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				if ((dx == 0 && dy == 0) || !walkable(x + dx, y + dy)) {
					continue;
				}
				if (dx != 0 && dy != 0) {
					const bool a = walkable(x + dx, y), b = walkable(x, y + dy);
					if (p_mode == AStarGrid2D::DIAGONAL_MODE_NEVER || (p_mode == AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && !(a || b)) || (p_mode == AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES && !(a && b))) {
						continue;
					}
				}
				const float step = std::sqrt(float(dx * dx + dy * dy)) * p_weight[y + dy][x + dx];
				const int n = (y + dy) * w + x + dx;
				if (e.first + step < dist[n]) {
					dist[n] = e.first + step;
					queue.push({ dist[n], n });
				}
			}
		}
	}
	return dist[p_to.y * w + p_to.x];
}

TEST(AStarGrid2D, PathsCostWhatDijkstraFindsInEveryMode) {
	std::mt19937 rng(3);
	const AStarGrid2D::DiagonalMode modes[] = { AStarGrid2D::DIAGONAL_MODE_ALWAYS, AStarGrid2D::DIAGONAL_MODE_NEVER, AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES };
	for (int trial = 0; trial < 40; trial++) {
		const int w = 12, h = 9;
		std::vector<std::vector<bool>> solid(h, std::vector<bool>(w, false));
		std::vector<std::vector<float>> weight(h, std::vector<float>(w, 1.0f));
		for (AStarGrid2D::DiagonalMode mode : modes) {
			for (bool jumping : { false, true }) {
				Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, w, h), mode);
				grid->set_jumping_enabled(jumping);
				std::mt19937 cells(trial);
				for (int y = 0; y < h; y++) {
					for (int x = 0; x < w; x++) {
						solid[y][x] = (x || y) && (x != w - 1 || y != h - 1) && cells() % 4 == 0;
						weight[y][x] = jumping ? 1.0f : float(1 + cells() % 3);
						grid->set_point_solid(Vector2i(x, y), solid[y][x]);
						grid->set_point_weight_scale(Vector2i(x, y), weight[y][x]);
					}
				}
				const TypedArray<Vector2i> path = grid->get_id_path(Vector2i(0, 0), Vector2i(w - 1, h - 1));
				const float best = cheapest(solid, weight, Vector2i(0, 0), Vector2i(w - 1, h - 1), mode);
				if (best >= 1e30f) {
					EXPECT_TRUE(path.is_empty());
					continue;
				}
				ASSERT_FALSE(path.is_empty()) << "trial " << trial << " mode " << mode << " jumping " << jumping;
				float length = 0;
				for (int i = 1; i < path.size(); i++) {
					const Vector2i a = path[i - 1], b = path[i];
					length += Vector2(a).distance_to(Vector2(b)) * weight[b.y][b.x];
				}
				EXPECT_NEAR(length, best, 1e-3f) << "trial " << trial << " mode " << mode << " jumping " << jumping;
			}
		}
		(void)rng;
	}
}

TEST(AStarGrid2D, ScriptsOverrideTheCosts) {
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 3));
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_estimate_cost", 2);
	script->results.insert("_estimate_cost", 0.0);
	grid->set_script(script);
	grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2));
	ASSERT_GE(script->calls.size(), 2u);
	EXPECT_EQ(script->calls[0], "_estimate_cost:<Vector2i>,<Vector2i>");
	EXPECT_EQ(script->calls[1], "_estimate_cost:<Vector2i>,<Vector2i>");

	ReportCapture capture;
	grid->set_region(Rect2i(0, 0, 4, 4));
	EXPECT_TRUE(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
	grid->update();
	EXPECT_TRUE(grid->get_point_path(Vector2i(0, 0), Vector2i(7, 1)).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: Vector<Vector2>()");
	EXPECT_EQ(capture.reports[1].message, "Can't get id path. Point (7, 1) out of bounds [P: (0, 0), S: (4, 4)].");
}

} // namespace
