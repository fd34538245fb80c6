// AStarGrid2D on a 1000 x 1000 grid against a plain A* over std::priority_queue written here, both
// with eight neighbours (diagonal mode always), Euclidean costs and estimates in 32-bit floats, and no
// jumping. The grid has walls with one gap each and 15% of its cells solid at random (a fixed seed);
// the search goes from one corner to the opposite one. Both must find paths of the same cost. The
// time per search and the ratio are printed at exit.
#include "bench/bench_best_time.h"
#include "core/math/a_star_grid_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <string>
#include <utility>
#include <vector>

static constexpr int BENCH_ASTAR_SIZE = 1000;

static BenchBestTimes bench_a_star_times(std::vector<std::pair<std::string, std::string>> { { "AStarGrid2D", "priority_queue A*" } });

// The solid cells, row by row; the corners stay free.
static const std::vector<uint8_t> &bench_a_star_solid() {
	static std::vector<uint8_t> solid;
	if (!solid.empty()) {
		return solid;
	}
	solid.assign(BENCH_ASTAR_SIZE * BENCH_ASTAR_SIZE, 0);
	uint32_t random = 12345;
	auto next = [&random]() {
		random = random * 1664525u + 1013904223u;
		return random >> 8;
	};
	for (int i = 0; i < BENCH_ASTAR_SIZE * BENCH_ASTAR_SIZE; i++) {
		solid[i] = next() % 100 < 15;
	}
	for (int x = 100; x < BENCH_ASTAR_SIZE; x += 100) {
		const int gap = int(next() % BENCH_ASTAR_SIZE);
		for (int y = 0; y < BENCH_ASTAR_SIZE; y++) {
			solid[y * BENCH_ASTAR_SIZE + x] = y < gap - 1 || y > gap + 1;
		}
	}
	solid[0] = 0;
	solid[BENCH_ASTAR_SIZE * BENCH_ASTAR_SIZE - 1] = 0;
	return solid;
}

// A textbook A*: a binary heap of (estimate, cell) with stale entries skipped when popped, and search
// marks so that no array is cleared between searches.
struct BenchPlainAStar {
	int width = 0;
	int height = 0;
	const std::vector<uint8_t> *solid = nullptr;
	std::vector<float> g;
	std::vector<int> parent;
	std::vector<uint32_t> seen;
	std::vector<uint32_t> closed;
	uint32_t mark = 0;

	BenchPlainAStar(int p_width, int p_height, const std::vector<uint8_t> &p_solid) :
	        width(p_width), height(p_height), solid(&p_solid), g(p_width * p_height), parent(p_width * p_height), seen(p_width * p_height), closed(p_width * p_height) {}

	float estimate(int p_from, int p_to) const {
		const float dx = float(p_from % width - p_to % width);
		const float dy = float(p_from / width - p_to / width);
		return std::sqrt(dx * dx + dy * dy);
	}

	// The cells of the path from p_from to p_to, empty when there is none.
	std::vector<int> solve(int p_from, int p_to) {
		mark++;
		using Entry = std::pair<float, int>;
		std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
		g[p_from] = 0;
		seen[p_from] = mark;
		parent[p_from] = -1;
		open.push({ estimate(p_from, p_to), p_from });
		static const int dx[8] = { -1, 0, 1, -1, 1, -1, 0, 1 };
		static const int dy[8] = { -1, -1, -1, 0, 0, 1, 1, 1 };
		static const float step[8] = { float(M_SQRT2), 1, float(M_SQRT2), 1, 1, float(M_SQRT2), 1, float(M_SQRT2) };
		while (!open.empty()) {
			const int cell = open.top().second;
			open.pop();
			if (closed[cell] == mark) {
				continue;
			}
			if (cell == p_to) {
				std::vector<int> path;
				for (int c = p_to; c != -1; c = parent[c]) {
					path.push_back(c);
				}
				return std::vector<int>(path.rbegin(), path.rend());
			}
			closed[cell] = mark;
			const int x = cell % width;
			const int y = cell / width;
			for (int i = 0; i < 8; i++) {
				const int nx = x + dx[i];
				const int ny = y + dy[i];
				if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
					continue;
				}
				const int next = ny * width + nx;
				if ((*solid)[next] || closed[next] == mark) {
					continue;
				}
				const float cost = g[cell] + step[i];
				if (seen[next] != mark || cost < g[next]) {
					seen[next] = mark;
					g[next] = cost;
					parent[next] = cell;
					open.push({ cost + estimate(next, p_to), next });
				}
			}
		}
		return {};
	}
};

static float bench_a_star_cost(const std::vector<Vector2i> &p_path) {
	float cost = 0;
	for (size_t i = 1; i < p_path.size(); i++) {
		cost += Vector2(p_path[i - 1]).distance_to(Vector2(p_path[i]));
	}
	return cost;
}

static float bench_a_star_plain_cost() {
	BenchPlainAStar plain(BENCH_ASTAR_SIZE, BENCH_ASTAR_SIZE, bench_a_star_solid());
	std::vector<Vector2i> cells;
	for (int cell : plain.solve(0, BENCH_ASTAR_SIZE * BENCH_ASTAR_SIZE - 1)) {
		cells.push_back(Vector2i(cell % BENCH_ASTAR_SIZE, cell / BENCH_ASTAR_SIZE));
	}
	return bench_a_star_cost(cells);
}

static void BM_AStarGrid2D(benchmark::State &p_state) {
	const std::vector<uint8_t> &solid = bench_a_star_solid();
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(0, 0, BENCH_ASTAR_SIZE, BENCH_ASTAR_SIZE));
	grid->update();
	for (int y = 0; y < BENCH_ASTAR_SIZE; y++) {
		for (int x = 0; x < BENCH_ASTAR_SIZE; x++) {
			if (solid[y * BENCH_ASTAR_SIZE + x]) {
				grid->set_point_solid(Vector2i(x, y), true);
			}
		}
	}
	const Vector2i to(BENCH_ASTAR_SIZE - 1, BENCH_ASTAR_SIZE - 1);

	TypedArray<Vector2i> path;
	bench_a_star_times.run(p_state, "AStarGrid2D", 0, [&]() {
		path = grid->get_id_path(Vector2i(0, 0), to);
		return path.size();
	});

	std::vector<Vector2i> cells;
	for (int i = 0; i < path.size(); i++) {
		cells.push_back(path[i]);
	}
	const float ours = bench_a_star_cost(cells);
	const float plain = bench_a_star_plain_cost();
	if (cells.empty() || std::fabs(ours - plain) > 1e-3f * plain) {
		fprintf(stderr, "bench: AStarGrid2D's path costs %f, the plain A*'s %f\n", ours, plain);
		abort();
	}
	p_state.counters["path_cells"] = double(cells.size());
}
BENCHMARK(BM_AStarGrid2D)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_AStarPlainPriorityQueue(benchmark::State &p_state) {
	BenchPlainAStar plain(BENCH_ASTAR_SIZE, BENCH_ASTAR_SIZE, bench_a_star_solid());
	bench_a_star_times.run(p_state, "priority_queue A*", 0, [&]() {
		return plain.solve(0, BENCH_ASTAR_SIZE * BENCH_ASTAR_SIZE - 1).size();
	});
}
BENCHMARK(BM_AStarPlainPriorityQueue)->Unit(benchmark::kMillisecond)->Iterations(5);
