#include "core/math/dynamic_bvh.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Collects user pointers as integers; stops after a given number when asked to.
struct Collector {
	std::vector<intptr_t> found;
	size_t stop_after = SIZE_MAX;

	bool operator()(void *p_data) {
		found.push_back(reinterpret_cast<intptr_t>(p_data));
		return found.size() >= stop_after;
	}
	std::set<intptr_t> as_set() const { return std::set<intptr_t>(found.begin(), found.end()); }
};

void *tag(intptr_t p_value) {
	return reinterpret_cast<void *>(p_value);
}

AABB unit_box_at(const Vector3 &p_position) {
	return AABB(p_position, Vector3(1, 1, 1));
}

std::set<intptr_t> brute_force_overlaps(const std::vector<AABB> &p_boxes, const std::vector<bool> &p_alive, const AABB &p_query) {
	std::set<intptr_t> result;
	const Vector3 qmin = p_query.position;
	const Vector3 qmax = p_query.position + p_query.size;
	for (size_t i = 0; i < p_boxes.size(); i++) {
		if (!p_alive[i]) {
			continue;
		}
		const Vector3 bmin = p_boxes[i].position;
		const Vector3 bmax = p_boxes[i].position + p_boxes[i].size;
		bool overlap = true;
		for (int k = 0; k < 3; k++) {
			overlap = overlap && bmin[k] <= qmax[k] && qmin[k] <= bmax[k];
		}
		if (overlap) {
			result.insert(intptr_t(i + 1));
		}
	}
	return result;
}

TEST(DynamicBVH, InsertRemoveAndUpdateKeepTheTreeAnswering) {
	DynamicBVH tree;
	EXPECT_TRUE(tree.is_empty());
	const DynamicBVH::ID a = tree.insert(unit_box_at(Vector3(0, 0, 0)), tag(1));
	EXPECT_TRUE(a.is_valid());
	EXPECT_FALSE(tree.is_empty());
	const DynamicBVH::ID b = tree.insert(unit_box_at(Vector3(5, 0, 0)), tag(2));
	EXPECT_EQ(tree.get_leaf_count(), 2);

	Collector touching;
	// Boxes that only touch the query box count.
	tree.query_aabb(AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)), touching);
	EXPECT_EQ(touching.as_set(), std::set<intptr_t>{ 1 });

	// Unchanged within the tolerance: nothing moves.
	EXPECT_FALSE(tree.update(a, AABB(Vector3(0.000001, 0, 0), Vector3(1, 1, 1))));
	EXPECT_TRUE(tree.update(a, unit_box_at(Vector3(10, 0, 0))));
	Collector moved;
	tree.query_aabb(unit_box_at(Vector3(10.5, 0, 0)), moved);
	EXPECT_EQ(moved.as_set(), std::set<intptr_t>{ 1 });
	Collector old_place;
	tree.query_aabb(AABB(Vector3(0.2, 0.2, 0.2), Vector3(0.1, 0.1, 0.1)), old_place);
	EXPECT_TRUE(old_place.found.empty());

	tree.remove(b);
	EXPECT_EQ(tree.get_leaf_count(), 1);
	tree.remove(a);
	EXPECT_TRUE(tree.is_empty());

	ReportCapture capture;
	EXPECT_FALSE(tree.update(DynamicBVH::ID(), unit_box_at(Vector3())));
	tree.remove(DynamicBVH::ID());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!p_id.is_valid()\" is true.");
}

// Queries visit child 1 before child 0, so the order of the reports shows the tree's shape.
TEST(DynamicBVH, NewLeavesGoBesideTheNearerChild) {
	DynamicBVH tree;
	const AABB everything(Vector3(-100, -100, -100), Vector3(200, 200, 200));
	tree.insert(unit_box_at(Vector3(0, 0, 0)), tag(1));
	tree.insert(unit_box_at(Vector3(10, 0, 0)), tag(2));
	// The second leaf is child 1 of the new root.
	Collector two;
	tree.query_aabb(everything, two);
	EXPECT_EQ(two.found, (std::vector<intptr_t>{ 2, 1 }));

	// Halfway between both: the tie goes down child 1, so the third leaf pairs with the second.
	tree.insert(unit_box_at(Vector3(5, 0, 0)), tag(3));
	Collector three;
	tree.query_aabb(everything, three);
	EXPECT_EQ(three.found, (std::vector<intptr_t>{ 3, 2, 1 }));

	// Nearer the first: it pairs with the first.
	tree.insert(unit_box_at(Vector3(-1, 0, 0)), tag(4));
	Collector four;
	tree.query_aabb(everything, four);
	EXPECT_EQ(four.found, (std::vector<intptr_t>{ 3, 2, 4, 1 }));
}

TEST(DynamicBVH, IndexOnlyChangesWhileEmpty) {
	DynamicBVH tree;
	tree.set_index(1);
	EXPECT_EQ(tree.get_index(), 1u);
	tree.insert(unit_box_at(Vector3()), tag(1));
	ReportCapture capture;
	tree.set_index(2);
	EXPECT_EQ(tree.get_index(), 1u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"bvh_root != nullptr\" is true.");

	tree.clear();
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(tree.get_leaf_count(), 0);
	tree.optimize_incremental(-1);
	tree.set_index(3);
	EXPECT_EQ(tree.get_index(), 3u);
}

// Random inserts, moves, removes and rebalancing passes, checked against a brute-force scan after
// every step; a box query and a ray query per step.
TEST(DynamicBVH, QueriesMatchABruteForceScanThroughChanges) {
	DynamicBVH tree;
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(-20, 20);
	std::uniform_real_distribution<float> extent(0.1f, 3);
	std::vector<AABB> boxes;
	std::vector<bool> alive;
	std::vector<DynamicBVH::ID> ids;
	const auto random_box = [&]() { return AABB(Vector3(coord(rng), coord(rng), coord(rng)), Vector3(extent(rng), extent(rng), extent(rng))); };

	for (int step = 0; step < 600; step++) {
		const int action = rng() % 4;
		if (action <= 1 || ids.empty()) {
			boxes.push_back(random_box());
			alive.push_back(true);
			ids.push_back(tree.insert(boxes.back(), tag(intptr_t(boxes.size()))));
		} else {
			const size_t i = rng() % ids.size();
			if (!alive[i]) {
				continue;
			}
			if (action == 2) {
				boxes[i] = random_box();
				EXPECT_TRUE(tree.update(ids[i], boxes[i]));
			} else {
				tree.remove(ids[i]);
				alive[i] = false;
			}
		}
		tree.optimize_incremental(step % 3);

		const AABB query = random_box();
		Collector found;
		tree.query_aabb(query, found);
		EXPECT_EQ(found.found.size(), found.as_set().size()) << "a leaf was reported twice";
		EXPECT_EQ(found.as_set(), brute_force_overlaps(boxes, alive, query)) << "step " << step;
	}
	EXPECT_EQ(tree.get_leaf_count(), int(std::count(alive.begin(), alive.end(), true)));

	// Rays: a leaf is reported when the segment passes through its box.
	for (int i = 0; i < 50; i++) {
		const Vector3 from(coord(rng), coord(rng), coord(rng));
		const Vector3 to(coord(rng), coord(rng), coord(rng));
		Collector found;
		tree.query_ray(from, to, found);
		std::set<intptr_t> expected;
		for (size_t j = 0; j < boxes.size(); j++) {
			if (alive[j] && boxes[j].intersects_segment(from, to)) {
				expected.insert(intptr_t(j + 1));
			}
		}
		const std::set<intptr_t> got = found.as_set();
		for (intptr_t e : expected) {
			EXPECT_TRUE(got.count(e)) << "ray " << i << " missed leaf " << e;
		}
	}

	tree.optimize_incremental(-1);
	tree.clear();
	Collector none;
	tree.query_aabb(AABB(Vector3(-100, -100, -100), Vector3(200, 200, 200)), none);
	EXPECT_TRUE(none.found.empty());
}

TEST(DynamicBVH, QueriesStopEarlyAndHandleAxisAlignedRays) {
	DynamicBVH tree;
	for (int i = 0; i < 300; i++) {
		tree.insert(unit_box_at(Vector3(i * 2, 0, 0)), tag(i + 1));
	}
	// A line of boxes makes a deep tree: the query stack moves to the heap.
	Collector all;
	tree.query_aabb(AABB(Vector3(-1, -1, -1), Vector3(1000, 3, 3)), all);
	EXPECT_EQ(all.found.size(), 300u);

	Collector first;
	first.stop_after = 1;
	tree.query_aabb(AABB(Vector3(-1, -1, -1), Vector3(1000, 3, 3)), first);
	EXPECT_EQ(first.found.size(), 1u);

	// A ray along x has zero y and z components.
	Collector ray;
	tree.query_ray(Vector3(-5, 0.5, 0.5), Vector3(7.5, 0.5, 0.5), ray);
	EXPECT_EQ(ray.as_set(), (std::set<intptr_t>{ 1, 2, 3, 4 }));

	// A convex volume: the box between x = 3.5 and 8.5, given by its planes and corners.
	const Plane planes[] = {
		Plane(Vector3(1, 0, 0), 8.5),
		Plane(Vector3(-1, 0, 0), -3.5),
		Plane(Vector3(0, 1, 0), 2),
		Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 2),
		Plane(Vector3(0, 0, -1), 2),
	};
	Vector3 corners[8];
	for (int i = 0; i < 8; i++) {
		corners[i] = Vector3(i & 1 ? 8.5 : 3.5, i & 2 ? 2 : -2, i & 4 ? 2 : -2);
	}
	Collector convex;
	tree.query_convex(planes, 6, corners, 8, convex);
	EXPECT_EQ(convex.as_set(), (std::set<intptr_t>{ 3, 4, 5 }));

	// Passes of rebalancing keep every leaf reachable.
	tree.optimize_incremental(1000);
	Collector after;
	tree.query_aabb(AABB(Vector3(-1, -1, -1), Vector3(1000, 3, 3)), after);
	EXPECT_EQ(after.as_set().size(), 300u);
}

} // namespace
