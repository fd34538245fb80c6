// The scene tree's hot paths against plain baselines in the same binary:
// - the process pass over 10,000 and 100,000 processing nodes that do nothing, on the main thread
//   and in sub-thread groups on 2 and 8 workers, against a loop of virtual calls over the same nodes;
// - add_child + queue_free churn (per node, freed at the step's end);
// - get_node with a three-name path against a flat_hash_map keyed by the path's text;
// - call_group over 10,000 nodes against a loop calling the same member;
// - 100,000 one-shot timers run to the end against a std::priority_queue of deadlines.
// Best times per pass are kept and the ratios (ours / baseline, above 1 is slower) printed at exit.
#include "bench/bench_best_time.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"

#include <benchmark/benchmark.h>

#include <queue>
#include <random>
#include <string>
#include <vector>

#ifdef ORVID_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

class BenchSceneNode : public Node {
	OVCLASS(BenchSceneNode, Node);

public:
	int64_t hits = 0;

	// The baseline's work: one virtual call per node, kept out of line so it is a real call.
	__attribute__((noinline)) virtual void bench_step() { hits++; }

	__attribute__((noinline)) void hit() { hits++; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit"), &BenchSceneNode::hit);
	}
};

static SceneTree *bench_scene_tree() {
	static SceneTree *tree = [] {
		Thread::make_main_thread();
		memnew(Engine);
		memnew(ProjectSettings);
		memnew(MessageQueue);
		register_scene_types();
		ClassDB::register_class<BenchSceneNode>();
		SceneTree *made = memnew(SceneTree);
		made->initialize();
		return made;
	}();
	return tree;
}

static BenchBestTimes bench_scene_times({
        { "process/10000/main", "process/10000/virtual" },
        { "process/100000/main", "process/100000/virtual" },
        { "process/10000/2_workers", "process/10000/virtual" },
        { "process/10000/8_workers", "process/10000/virtual" },
        { "process/100000/2_workers", "process/100000/virtual" },
        { "process/100000/8_workers", "process/100000/virtual" },
        { "get_node/depth3", "get_node/flat_hash_map" },
        { "call_group/10000", "call_group/10000/loop" },
        { "timers/100000", "timers/100000/priority_queue" },
});

// N processing nodes under a holder; with thread groups, under 8 sub-thread group heads.
static Node *bench_scene_build(int p_count, bool p_thread_groups, std::vector<BenchSceneNode *> &r_nodes) {
	Node *holder = memnew(Node);
	bench_scene_tree()->get_root()->add_child(holder);
	const int heads = p_thread_groups ? 8 : 1;
	for (int h = 0; h < heads; h++) {
		Node *head = holder;
		if (p_thread_groups) {
			head = memnew(Node);
			head->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
			holder->add_child(head);
		}
		for (int i = 0; i < p_count / heads; i++) {
			BenchSceneNode *node = memnew(BenchSceneNode);
			head->add_child(node);
			node->set_process(true);
			r_nodes.push_back(node);
		}
	}
	// The first pass sorts the lists; the timed passes are the steady frame.
	bench_scene_tree()->process(0.016);
	return holder;
}

static void bench_scene_process(benchmark::State &p_state, int p_count, int p_workers) {
	SceneTree *tree = bench_scene_tree();
	WorkerThreadPool *pool = nullptr;
	if (p_workers > 0) {
		pool = memnew(WorkerThreadPool);
		pool->init(p_workers, 0.3);
	}
	std::vector<BenchSceneNode *> nodes;
	Node *holder = bench_scene_build(p_count, p_workers > 0, nodes);
	const std::string name = "process/" + std::to_string(p_count) + "/" + (p_workers > 0 ? std::to_string(p_workers) + "_workers" : std::string("main"));
	bench_scene_times.run(p_state, name, 0, [&]() { return tree->process(0.016); });
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_count);
	memdelete(holder);
	tree->process(0.016);
	if (pool) {
		memdelete(pool);
	}
}

static void bench_scene_virtual_loop(benchmark::State &p_state, int p_count) {
	std::vector<BenchSceneNode *> nodes;
	Node *holder = bench_scene_build(p_count, false, nodes);
	std::vector<Node *> as_nodes(nodes.begin(), nodes.end());
	bench_scene_times.run(p_state, "process/" + std::to_string(p_count) + "/virtual", 0, [&]() {
		for (Node *node : as_nodes) {
			static_cast<BenchSceneNode *>(node)->bench_step();
		}
		return as_nodes.size();
	});
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_count);
	memdelete(holder);
	bench_scene_tree()->process(0.016);
}

static void bench_scene_churn(benchmark::State &p_state) {
	SceneTree *tree = bench_scene_tree();
	Node *holder = memnew(Node);
	tree->get_root()->add_child(holder);
	constexpr int count = 1000;
	for (auto _ : p_state) {
		for (int i = 0; i < count; i++) {
			Node *node = memnew(Node);
			holder->add_child(node);
			node->queue_free();
		}
		tree->process(0.016);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
	memdelete(holder);
}

// A tree of 10 x 10 x 10 nodes; the same 1,000 three-name paths are looked up both ways.
static void bench_scene_get_node(benchmark::State &p_state, bool p_hash_map) {
	SceneTree *tree = bench_scene_tree();
	Node *holder = memnew(Node);
	holder->set_name("Holder");
	tree->get_root()->add_child(holder);
	std::vector<NodePath> paths;
	std::vector<std::string> texts;
#ifdef ORVID_BENCH_ABSL
	absl::flat_hash_map<std::string, Node *> map;
#endif
	for (int a = 0; a < 10; a++) {
		Node *na = memnew(Node);
		na->set_name("A" + itos(a));
		holder->add_child(na);
		for (int b = 0; b < 10; b++) {
			Node *nb = memnew(Node);
			nb->set_name("B" + itos(b));
			na->add_child(nb);
			for (int c = 0; c < 10; c++) {
				Node *nc = memnew(Node);
				nc->set_name("C" + itos(c));
				nb->add_child(nc);
				const String text = "A" + itos(a) + "/B" + itos(b) + "/C" + itos(c);
				paths.push_back(NodePath(text));
				texts.push_back(text.utf8().get_data());
#ifdef ORVID_BENCH_ABSL
				map[texts.back()] = nc;
#endif
			}
		}
	}
	std::shuffle(paths.begin(), paths.end(), std::mt19937(3));
	std::shuffle(texts.begin(), texts.end(), std::mt19937(3));
	if (p_hash_map) {
#ifdef ORVID_BENCH_ABSL
		bench_scene_times.run(p_state, "get_node/flat_hash_map", 0, [&]() {
			size_t found = 0;
			for (const std::string &text : texts) {
				found += map.find(text) != map.end();
			}
			return found;
		});
#else
		p_state.SkipWithError("built without absl");
#endif
	} else {
		bench_scene_times.run(p_state, "get_node/depth3", 0, [&]() {
			size_t found = 0;
			for (const NodePath &path : paths) {
				found += holder->get_node_or_null(path) != nullptr;
			}
			return found;
		});
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 1000);
	memdelete(holder);
}

static void bench_scene_call_group(benchmark::State &p_state, bool p_loop) {
	SceneTree *tree = bench_scene_tree();
	Node *holder = memnew(Node);
	tree->get_root()->add_child(holder);
	std::vector<BenchSceneNode *> nodes;
	for (int i = 0; i < 10000; i++) {
		BenchSceneNode *node = memnew(BenchSceneNode);
		holder->add_child(node);
		node->add_to_group("bench");
		nodes.push_back(node);
	}
	if (p_loop) {
		bench_scene_times.run(p_state, "call_group/10000/loop", 0, [&]() {
			for (BenchSceneNode *node : nodes) {
				node->hit();
			}
			return nodes.size();
		});
	} else {
		const StringName group = "bench";
		const StringName method = "hit";
		bench_scene_times.run(p_state, "call_group/10000", 0, [&]() {
			tree->call_group_flagsp(0, group, method, nullptr, 0);
			return nodes.size();
		});
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 10000);
	memdelete(holder);
}

// 100,000 timers of random lengths, stepped until all ran out; the baseline pops deadlines from a
// priority queue as each step passes them.
static void bench_scene_timers(benchmark::State &p_state, bool p_priority_queue) {
	SceneTree *tree = bench_scene_tree();
	constexpr int count = 100000;
	constexpr double step = 0.016;
	std::mt19937 random(5);
	std::uniform_real_distribution<double> length(0.0, 1.0);
	std::vector<double> lengths(count);
	for (double &value : lengths) {
		value = length(random);
	}
	if (p_priority_queue) {
		bench_scene_times.run(p_state, "timers/100000/priority_queue", 0, [&]() {
			std::priority_queue<double, std::vector<double>, std::greater<double>> deadlines;
			for (double value : lengths) {
				deadlines.push(value);
			}
			size_t fired = 0;
			for (double now = step; !deadlines.empty(); now += step) {
				while (!deadlines.empty() && deadlines.top() <= now) {
					deadlines.pop();
					fired++;
				}
			}
			return fired;
		});
	} else {
		bench_scene_times.run(p_state, "timers/100000", 0, [&]() {
			for (double value : lengths) {
				tree->create_timer(value);
			}
			for (int i = 0; i * step <= 1.0 + step; i++) {
				tree->process_timers(step, false);
			}
			return count;
		});
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
}

static const bool bench_scene_registered = [] {
	for (int count : { 10000, 100000 }) {
		benchmark::RegisterBenchmark(("SceneTree/process/" + std::to_string(count) + "/main").c_str(), bench_scene_process, count, 0)->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark(("SceneTree/process/" + std::to_string(count) + "/virtual").c_str(), bench_scene_virtual_loop, count)->Unit(benchmark::kMicrosecond);
		for (int workers : { 2, 8 }) {
			benchmark::RegisterBenchmark(("SceneTree/process/" + std::to_string(count) + "/" + std::to_string(workers) + "_workers").c_str(), bench_scene_process, count, workers)->Unit(benchmark::kMicrosecond);
		}
	}
	benchmark::RegisterBenchmark("SceneTree/add_child_queue_free/1000", bench_scene_churn)->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("SceneTree/get_node/depth3", bench_scene_get_node, false)->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("SceneTree/get_node/flat_hash_map", bench_scene_get_node, true)->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("SceneTree/call_group/10000", bench_scene_call_group, false)->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("SceneTree/call_group/10000/loop", bench_scene_call_group, true)->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("SceneTree/timers/100000", bench_scene_timers, false)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("SceneTree/timers/100000/priority_queue", bench_scene_timers, true)->Unit(benchmark::kMillisecond);
	return true;
}();
