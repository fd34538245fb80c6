#include "core/math/a_star.h"
#include "core/math/a_star_heap.h"
#include "core/object/class_db.h"

#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <vector>

namespace {

std::vector<int64_t> ids(const Vector<int64_t> &p_path) {
	return std::vector<int64_t>(p_path.ptr(), p_path.ptr() + p_path.size());
}

// A line of points 0 - 1 - 2 - 3 one unit apart.
Ref<AStar3D> make_line(int p_count) {
	Ref<AStar3D> graph;
	graph.instantiate();
	for (int i = 0; i < p_count; i++) {
		graph->add_point(i, Vector3(i, 0, 0));
		if (i > 0) {
			graph->connect_points(i - 1, i);
		}
	}
	return graph;
}

TEST(AStar3D, PathsAlongLinksAndTheirEnds) {
	Ref<AStar3D> graph = make_line(4);
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t> { 0, 1, 2, 3 }));
	EXPECT_EQ(ids(graph->get_id_path(3, 0)), (std::vector<int64_t> { 3, 2, 1, 0 }));
	const Vector<Vector3> positions = graph->get_point_path(0, 2);
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[2], Vector3(2, 0, 0));

	// A point to itself is the point alone, disabled or not.
	graph->set_point_disabled(1);
	EXPECT_EQ(ids(graph->get_id_path(1, 1)), (std::vector<int64_t> { 1 }));
	// A disabled point in between is never entered; a disabled begin point is still left.
	EXPECT_TRUE(graph->get_id_path(0, 3).is_empty());
	graph->set_point_disabled(1, false);
	graph->set_point_disabled(0);
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t> { 0, 1, 2, 3 }));

	// A disabled end: nothing without partial paths, the nearest reached point with them.
	graph->set_point_disabled(0, false);
	graph->set_point_disabled(3);
	EXPECT_TRUE(graph->get_id_path(0, 3).is_empty());
	EXPECT_EQ(ids(graph->get_id_path(0, 3, true)), (std::vector<int64_t> { 0, 1, 2 }));

	// An unreachable end: the path goes as near as it can.
	graph->set_point_disabled(3, false);
	graph->add_point(10, Vector3(2.5, 5, 0));
	EXPECT_TRUE(graph->get_id_path(0, 10).is_empty());
	EXPECT_EQ(ids(graph->get_id_path(0, 10, true)), (std::vector<int64_t> { 0, 1, 2 }));
	EXPECT_EQ(ids(graph->get_id_path(10, 0, true)), (std::vector<int64_t> { 10 }));
}

TEST(AStar3D, OneWayLinksAndTheirBookkeeping) {
	Ref<AStar3D> graph = make_line(0);
	graph->add_point(1, Vector3(0, 0, 0));
	graph->add_point(2, Vector3(1, 0, 0));
	graph->connect_points(1, 2, false);
	EXPECT_EQ(ids(graph->get_id_path(1, 2)), (std::vector<int64_t> { 1, 2 }));
	EXPECT_TRUE(graph->get_id_path(2, 1).is_empty());
	EXPECT_TRUE(graph->get_point_connections(2).is_empty());
	EXPECT_FALSE(graph->are_points_connected(2, 1, false));
	EXPECT_TRUE(graph->are_points_connected(2, 1, true));
	EXPECT_TRUE(graph->are_points_connected(1, 2, false));

	// The link back makes one two-way segment.
	graph->connect_points(2, 1, false);
	EXPECT_TRUE(graph->are_points_connected(2, 1, false));
	EXPECT_EQ(ids(graph->get_id_path(2, 1)), (std::vector<int64_t> { 2, 1 }));

	// Taking one direction away leaves the other.
	graph->disconnect_points(1, 2, false);
	EXPECT_FALSE(graph->are_points_connected(1, 2, false));
	EXPECT_TRUE(graph->are_points_connected(2, 1, false));
	EXPECT_EQ(ids(graph->get_id_path(2, 1)), (std::vector<int64_t> { 2, 1 }));
	// Removing point 2 removes the one-way link that only point 2 knew of.
	graph->remove_point(2);
	EXPECT_FALSE(graph->are_points_connected(1, 2, true));
	EXPECT_TRUE(graph->get_point_connections(1).is_empty());

	ReportCapture capture;
	graph->disconnect_points(1, 1, true); // No segment: nothing happens, nothing is reported.
	EXPECT_EQ(capture.count(), 0u);
}

TEST(AStar3D, IdsCapacitiesAndNearestQueries) {
	Ref<AStar3D> graph;
	graph.instantiate();
	EXPECT_EQ(graph->get_available_point_id(), 0);
	EXPECT_EQ(graph->get_closest_point(Vector3()), -1);
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(3, 3, 3)), Vector3());
	for (int i = 0; i < 3; i++) {
		graph->add_point(i, Vector3(i, 0, 0));
	}
	EXPECT_EQ(graph->get_available_point_id(), 3);
	graph->remove_point(1);
	EXPECT_EQ(graph->get_available_point_id(), 1);

	// Equal distances go to the smaller id.
	graph->add_point(7, Vector3(0, 1, 0));
	graph->add_point(5, Vector3(0, -1, 0));
	EXPECT_EQ(graph->get_closest_point(Vector3(0, 0, 0.0f)), 0);
	EXPECT_EQ(graph->get_closest_point(Vector3(0, 0.5, 0) - Vector3(0, 0.5, 0) + Vector3(0.0f, 0.0f, 1.0f)), 0);
	graph->set_point_disabled(0);
	EXPECT_EQ(graph->get_closest_point(Vector3()), 5);
	EXPECT_EQ(graph->get_closest_point(Vector3(), true), 0);

	graph->set_point_disabled(0, false);
	graph->connect_points(0, 2);
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(1.5, 3, 0)), Vector3(1.5, 0, 0));
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(-4, 0, 0)), Vector3(0, 0, 0));

	// Adding the 58th point doubles the slots.
	EXPECT_EQ(graph->get_point_capacity(), 64);
	for (int i = 100; graph->get_point_count() < 58; i++) {
		graph->add_point(i, Vector3());
	}
	EXPECT_EQ(graph->get_point_capacity(), 128);
	graph->reserve_space(128);
	EXPECT_EQ(graph->get_point_capacity(), 128);
	ReportCapture capture;
	graph->reserve_space(100);
	graph->reserve_space(0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "New capacity must be greater than current capacity: 128, new was: 100.");
	EXPECT_EQ(capture.reports[1].message, "New capacity must be greater than 0, new was: 0.");

	// Adding a present id keeps links and state, and changes the position and weight.
	graph->set_point_disabled(2);
	graph->add_point(2, Vector3(9, 9, 9), 3);
	EXPECT_TRUE(graph->is_point_disabled(2));
	EXPECT_TRUE(graph->are_points_connected(0, 2));
	EXPECT_EQ(graph->get_point_weight_scale(2), 3);

	graph->clear();
	EXPECT_EQ(graph->get_point_count(), 0);
	EXPECT_EQ(graph->get_point_capacity(), 128);
	EXPECT_EQ(graph->get_available_point_id(), 0);
}

TEST(AStar3D, MisuseIsReported) {
	Ref<AStar3D> graph = make_line(2);
	struct Case {
		std::function<void()> call;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { graph->add_point(-1, Vector3()); }, "p_id < 0", "Can't add a point with negative id: -1." },
		{ [&] { graph->add_point(4, Vector3(), -1); }, "p_weight_scale < 0.0", "Can't add a point with weight scale less than 0.0: -1.000000." },
		{ [&] { (void)graph->get_point_position(9); }, "!p_exists", "Can't get point's position. Point with id: 9 doesn't exist." },
		{ [&] { graph->set_point_weight_scale(9, -1); }, "!p_exists", "Can't set point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { graph->set_point_weight_scale(0, -2); }, "p_weight_scale < 0.0", "Can't set point's weight scale less than 0.0: -2.000000." },
		{ [&] { graph->connect_points(1, 1); }, "p_id == p_with_id", "Can't connect point with id: 1 to itself." },
		{ [&] { graph->connect_points(0, 9); }, "!to_exists", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { graph->disconnect_points(8, 9); }, "!a_exists", "Can't disconnect points. Point with id: 8 doesn't exist." },
		{ [&] { graph->get_id_path(0, 9); }, "!to_exists", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { graph->get_point_path(9, 0); }, "!from_exists", "Can't get point path. Point with id: 9 doesn't exist." },
		{ [&] { graph->remove_point(9); }, "!p_exists", "Can't remove point. Point with id: 9 doesn't exist." },
		{ [&] { graph->is_point_disabled(9); }, "!p_exists", "Can't get if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { graph->_estimate_cost(0, 9); }, "!end_exists", "Can't estimate cost. Point with id: 9 doesn't exist." },
		{ [&] { graph->_compute_cost(9, 0); }, "!from_exists", "Can't compute cost. Point with id: 9 doesn't exist." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].error.rfind(std::string("Condition \"") + c.condition + "\" is true.", 0), 0u) << capture.reports[0].error;
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
}

// Dijkstra over the same graph, for the length of the shortest path.
float shortest_length(const std::vector<Vector3> &p_positions, const std::vector<std::vector<int>> &p_links, const std::vector<float> &p_weights, int p_from, int p_to) {
	std::vector<float> dist(p_positions.size(), 1e30f);
	typedef std::pair<float, int> Entry;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
	dist[p_from] = 0;
	queue.push({ 0, p_from });
	while (!queue.empty()) {
		const Entry e = queue.top();
		queue.pop();
		if (e.first > dist[e.second]) {
			continue;
		}
		for (int n : p_links[e.second]) {
			const float d = e.first + p_positions[e.second].distance_to(p_positions[n]) * p_weights[n];
			if (d < dist[n]) {
				dist[n] = d;
				queue.push({ d, n });
			}
		}
	}
	return dist[p_to];
}

TEST(AStar3D, PathsAreAsShortAsDijkstraFindsAndRepeatable) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(0, 100);
	for (int trial = 0; trial < 20; trial++) {
		const int n = 60;
		std::vector<Vector3> positions;
		std::vector<std::vector<int>> links(n);
		std::vector<float> weights;
		Ref<AStar3D> graph;
		graph.instantiate();
		for (int i = 0; i < n; i++) {
			positions.push_back(Vector3(coord(rng), coord(rng), 0));
			weights.push_back(1.0f + float(rng() % 3));
			graph->add_point(i, positions.back(), weights.back());
		}
		for (int i = 0; i < n * 3; i++) {
			const int a = rng() % n, b = rng() % n;
			if (a == b) {
				continue;
			}
			const bool both = rng() % 2;
			graph->connect_points(a, b, both);
			links[a].push_back(b);
			if (both) {
				links[b].push_back(a);
			}
		}
		const Vector<int64_t> path = graph->get_id_path(0, n - 1);
		const float best = shortest_length(positions, links, weights, 0, n - 1);
		if (best >= 1e30f) {
			EXPECT_TRUE(path.is_empty());
			continue;
		}
		ASSERT_FALSE(path.is_empty());
		float length = 0;
		for (int i = 1; i < path.size(); i++) {
			ASSERT_TRUE(graph->are_points_connected(path[i - 1], path[i], false));
			length += positions[path[i - 1]].distance_to(positions[path[i]]) * weights[path[i]];
		}
		EXPECT_NEAR(length, best, best * 1e-4f);
		EXPECT_EQ(ids(graph->get_id_path(0, n - 1)), ids(path)) << "the same search gives the same path";
	}
}

// The open list's own moves decide the order of equal points. Eight ties (equal f scores, and equal or
// mixed g scores) pop in an order that a heap preferring the left child on ties, or one that sifts the
// last point down from the top, does not give.
TEST(AStarHeap, EqualScoresPopInTheHeapsOwnOrder) {
	struct HeapPoint {
		int64_t id = 0;
		real_t f_score = 1;
		real_t g_score = 0;
	};
	struct Case {
		const char *name;
		std::vector<real_t> g_scores;
		std::vector<int64_t> order;
	};
	const Case cases[] = {
		{ "all equal", { 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 2, 6, 5, 7, 4, 1, 3 } },
		{ "deeper first, ties among them", { 0, 1, 1, 0, 1, 0, 1, 1 }, { 1, 2, 6, 4, 7, 5, 3, 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<HeapPoint> points(c.g_scores.size());
		LocalVector<HeapPoint *> list;
		for (size_t i = 0; i < points.size(); i++) {
			points[i].id = int64_t(i);
			points[i].g_score = c.g_scores[i];
			list.push_back(&points[i]);
			AStarHeap<HeapPoint>::sift_up(list, list.size() - 1, &points[i]);
		}
		std::vector<int64_t> popped;
		while (!list.is_empty()) {
			popped.push_back(list[0]->id);
			AStarHeap<HeapPoint>::pop(list);
		}
		EXPECT_EQ(popped, c.order);
	}
}

TEST(AStar3D, TiesFollowTheHeapOrder) {
	// A square 0-1-3 and 0-2-3 of equal length: the route whose last step was found first stays.
	Ref<AStar3D> graph;
	graph.instantiate();
	graph->add_point(0, Vector3(0, 0, 0));
	graph->add_point(1, Vector3(1, 0, 0));
	graph->add_point(2, Vector3(0, 1, 0));
	graph->add_point(3, Vector3(1, 1, 0));
	graph->connect_points(0, 1);
	graph->connect_points(0, 2);
	graph->connect_points(1, 3);
	graph->connect_points(2, 3);
	// Ids 1 and 2 share home slot 0 of point 0's four-slot link map, so 1 (linked first) keeps slot 0
	// and 2 goes to slot 1: 1 is opened first, and with equal scores 2 does not rise above it, so 1
	// is expanded first and 3 is reached through it.
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t> { 0, 1, 3 }));
	// A weight of 0 makes the step into a point free.
	graph->set_point_weight_scale(2, 0);
	graph->set_point_weight_scale(3, 0);
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t> { 0, 2, 3 }));
}

TEST(AStar2D, ScriptCostsDecideItsPaths) {
	Ref<AStar2D> graph;
	graph.instantiate();
	graph->add_point(0, Vector2(0, 0));
	graph->add_point(1, Vector2(10, 0));
	// A detour through a cheap point: about 7.5 by distance and weight against 10 for the direct link.
	graph->add_point(2, Vector2(5, 0), 0.5);
	graph->connect_points(0, 1);
	graph->connect_points(0, 2);
	graph->connect_points(2, 1);
	EXPECT_EQ(ids(graph->get_id_path(0, 1)), (std::vector<int64_t> { 0, 2, 1 }));
	EXPECT_EQ(graph->get_point_position(2), Vector2(5, 0));
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector2(5, 3)), Vector2(5, 0));

	// A script whose every step costs 1 (times the weight) prefers the direct link.
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_compute_cost", 2);
	script->results.insert("_compute_cost", 1.0);
	graph->set_script(script);
	EXPECT_EQ(ids(graph->get_id_path(0, 1)), (std::vector<int64_t> { 0, 1 }));
	EXPECT_FALSE(script->calls.empty());
	EXPECT_EQ(script->calls.front(), "_compute_cost:0,1");

	const Vector<Vector2> positions = graph->get_point_path(0, 1);
	ASSERT_EQ(positions.size(), 2);
	EXPECT_EQ(positions[1], Vector2(10, 0));
}

// A native extension class's cost: ids go over as 64-bit integers and the cost comes back as a double,
// the forms of the C interface, whatever the width of the engine's own floats.
struct AStarTestExtension {
	static inline std::vector<std::pair<int64_t, int64_t>> calls;

	static void compute_cost(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		calls.emplace_back(*(const int64_t *)p_args[0], *(const int64_t *)p_args[1]);
		*(double *)r_ret = 1.25;
	}
	static OVExtensionClassCallVirtual get_virtual(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		return *(const StringName *)p_name == StringName("_compute_cost") ? &compute_cost : nullptr;
	}
};

TEST(AStar2D, ExtensionCostsDecideItsPaths) {
	static ObjectOVExtension record;
	record.class_name = "AStar2DTestExtension";
	record.parent_class_name = "AStar2D";
	record.is_abstract = true;
	record.get_virtual2 = &AStarTestExtension::get_virtual;
	Ref<AStar2D> registration;
	registration.instantiate();
	ClassDB::register_extension_class(&record);
	{
		Ref<AStar2D> graph;
		graph.instantiate();
		ClassDB::set_object_extension_instance(graph.ptr(), "AStar2DTestExtension", &record);
		graph->add_point(0, Vector2(0, 0));
		graph->add_point(1, Vector2(10, 0));
		graph->add_point(2, Vector2(5, 0), 0.5);
		graph->connect_points(0, 1);
		graph->connect_points(0, 2);
		graph->connect_points(2, 1);
		// Every step costing the same, the direct link wins over the detour that distances favour.
		EXPECT_EQ(ids(graph->get_id_path(0, 1)), (std::vector<int64_t> { 0, 1 }));
		ASSERT_FALSE(AStarTestExtension::calls.empty());
		EXPECT_EQ(AStarTestExtension::calls.front(), (std::pair<int64_t, int64_t>(0, 1)));

		AStarTestExtension::calls.clear();
		EXPECT_EQ(graph->_compute_cost(int64_t(1) << 40, -7), real_t(1.25));
		EXPECT_EQ(AStarTestExtension::calls, (std::vector<std::pair<int64_t, int64_t>> { { int64_t(1) << 40, -7 } }));
		// The estimate is not overridden: the distance answers.
		EXPECT_EQ(graph->_estimate_cost(0, 1), real_t(10));
	}
	ClassDB::unregister_extension_class("AStar2DTestExtension");
}

TEST(AStar3D, ScriptInterface) {
	Ref<AStar3D> graph;
	graph.instantiate();
	List<MethodInfo> methods;
	ClassDB::get_method_list("AStar3D", &methods, true);
	EXPECT_EQ(methods.size(), 23);
	bool exists = false, deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("AStar3D", "get_id_path", MethodInfo(PropertyInfo(Variant::PACKED_INT64_ARRAY, ""), "get_id_path", PropertyInfo(Variant::INT, "from_id"), PropertyInfo(Variant::INT, "to_id")).get_compatibility_hash(), &exists, &deprecated);
	EXPECT_TRUE(exists);
	(void)compat;
	graph->call("add_point", 1, Vector3(1, 2, 3));
	EXPECT_EQ(float(graph->call("get_point_weight_scale", 1)), 1.0f);
}

} // namespace
