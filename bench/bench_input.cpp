// Input event parsing and action queries. Input keeps 50 actions of 4 key events each (and, in the
// larger case, the 78 built-in actions plus 200 user actions); one pass parses 200 key events,
// buffered and flushed, then asks every action whether it is pressed. The baseline is what a game
// would write by hand without an action map: an absl::flat_hash_map from key code to the actions
// bound to it, a per-action pressed flag, and queries by action name through a second flat hash map.
// The ratio Input / baseline is printed at exit.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"

#include "bench/bench_best_time.h"
#include "tests/test_os.h"

#include <benchmark/benchmark.h>

#ifdef ORVID_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include <string>
#include <vector>

namespace {

constexpr int BENCH_INPUT_EVENTS = 200;

BenchBestTimes bench_input_times({ { "input_parse_50x4", "baseline_parse_50x4" }, { "input_parse_278", "baseline_parse_278" } });

struct BenchInputWorld {
	TestOS os;
	Engine engine;
	InputMap *map = nullptr;
	Input *input = nullptr;
	ProjectSettings *settings = nullptr;
	std::vector<StringName> actions;
	std::vector<Ref<InputEventKey>> events;

	// p_user_actions actions of 4 keys each, after the built-in ones when asked for.
	BenchInputWorld(int p_user_actions, bool p_builtins) {
		map = memnew(InputMap);
		if (p_builtins) {
			settings = memnew(ProjectSettings);
			map->load_from_project_settings();
		}
		input = memnew(Input);
		for (int i = 0; i < p_user_actions; i++) {
			const StringName name = String("action_") + itos(i);
			map->add_action(name);
			for (int k = 0; k < 4; k++) {
				Ref<InputEventKey> ev;
				ev.instantiate();
				ev->set_keycode(Key(int(Key::A) + (i * 4 + k) % 26 + ((i * 4 + k) / 26) * 0x100));
				map->action_add_event(name, ev);
			}
			actions.push_back(name);
		}
		for (int e = 0; e < BENCH_INPUT_EVENTS; e++) {
			const int i = e % p_user_actions;
			Ref<InputEventKey> ev;
			ev.instantiate();
			ev->set_keycode(Key(int(Key::A) + (i * 4) % 26 + ((i * 4) / 26) * 0x100));
			ev->set_pressed(e % 2 == 0);
			events.push_back(ev);
		}
	}
	~BenchInputWorld() {
		memdelete(input);
		memdelete(map);
		if (settings) {
			memdelete(settings);
		}
	}
};

void run_input(benchmark::State &state, const char *p_name, int p_user_actions, bool p_builtins) {
	BenchInputWorld world(p_user_actions, p_builtins);
	bench_input_times.run(state, p_name, 0, [&]() {
		for (const Ref<InputEventKey> &ev : world.events) {
			world.input->parse_input_event(ev);
		}
		world.input->flush_buffered_events();
		int pressed = 0;
		for (const StringName &action : world.actions) {
			pressed += world.input->is_action_pressed(action) ? 1 : 0;
		}
		return pressed;
	});
}

void BM_InputParse50x4(benchmark::State &state) {
	run_input(state, "input_parse_50x4", 50, false);
}
BENCHMARK(BM_InputParse50x4);

void BM_InputParse278(benchmark::State &state) {
	run_input(state, "input_parse_278", 200, true);
}
BENCHMARK(BM_InputParse278);

#ifdef ORVID_BENCH_ABSL
void run_baseline(benchmark::State &state, const char *p_name, int p_actions) {
	absl::flat_hash_map<uint32_t, std::vector<int>> by_key;
	absl::flat_hash_map<std::string, int> by_name;
	std::vector<std::string> names;
	for (int i = 0; i < p_actions; i++) {
		for (int k = 0; k < 4; k++) {
			by_key[uint32_t(int(Key::A) + (i * 4 + k) % 26 + ((i * 4 + k) / 26) * 0x100)].push_back(i);
		}
		names.push_back("action_" + std::to_string(i));
		by_name[names.back()] = i;
	}
	std::vector<std::pair<uint32_t, bool>> events;
	for (int e = 0; e < BENCH_INPUT_EVENTS; e++) {
		const int i = e % p_actions;
		events.emplace_back(uint32_t(int(Key::A) + (i * 4) % 26 + ((i * 4) / 26) * 0x100), e % 2 == 0);
	}
	std::vector<char> pressed_state(p_actions, 0);
	bench_input_times.run(state, p_name, 0, [&]() {
		for (const auto &ev : events) {
			auto found = by_key.find(ev.first);
			if (found != by_key.end()) {
				for (int action : found->second) {
					pressed_state[action] = ev.second;
				}
			}
		}
		int pressed = 0;
		for (const std::string &name : names) {
			pressed += pressed_state[by_name.find(name)->second];
		}
		return pressed;
	});
}

void BM_BaselineParse50x4(benchmark::State &state) {
	run_baseline(state, "baseline_parse_50x4", 50);
}
BENCHMARK(BM_BaselineParse50x4);

void BM_BaselineParse278(benchmark::State &state) {
	run_baseline(state, "baseline_parse_278", 278);
}
BENCHMARK(BM_BaselineParse278);
#endif

} // namespace
