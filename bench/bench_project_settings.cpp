// Setting lookups with feature-tag overrides, as every component makes them: a key without overrides,
// a key whose second override tag is the platform's ("macos"), and the plain read without overrides,
// on 1 and 8 threads against one shared store. The comparison is a std::unordered_map of
// std::string to Variant under a std::mutex, resolving the same overrides by hand (look for each
// override key, take the first present whose tag is reported). A table of the best times and their
// ratios is printed at exit.
#include "core/config/project_settings.h"
#include "tests/test_os.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

static constexpr int BENCH_SETTINGS_LOOKUPS = 1000;

// The store and its OS, made on first use (the class registry fills in at start-up).
struct BenchSettingsWorld {
	TestOS os;
	ProjectSettings *settings = nullptr;
	StringName plain_key = "bench/section/plain";
	StringName override_key = "bench/section/overridden";

	std::mutex std_mutex;
	std::unordered_map<std::string, Variant> std_values;
	// Per base key: (tag, override key) in the order they were first set.
	std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> std_overrides;

	BenchSettingsWorld() {
		settings = memnew(ProjectSettings);
		settings->set_setting(plain_key, 1);
		settings->set_setting(override_key, 2);
		settings->set_setting(String(override_key) + ".web.mobile", 3);
		settings->set_setting(String(override_key) + ".pc.macos", 4);

		std_values["bench/section/plain"] = 1;
		std_values["bench/section/overridden"] = 2;
		std_values["bench/section/overridden.web.mobile"] = 3;
		std_values["bench/section/overridden.pc.macos"] = 4;
		std_overrides["bench/section/overridden"] = { { "web", "bench/section/overridden.web.mobile" }, { "mobile", "bench/section/overridden.web.mobile" }, { "pc", "bench/section/overridden.pc.macos" }, { "macos", "bench/section/overridden.pc.macos" } };
	}

	Variant std_get_with_override(const std::string &p_key) {
		std::lock_guard<std::mutex> lock(std_mutex);
		std::string key = p_key;
		const auto overrides = std_overrides.find(p_key);
		if (overrides != std_overrides.end()) {
			for (const auto &[tag, candidate] : overrides->second) {
				if (os.has_feature(String::utf8(tag.c_str())) && std_values.count(candidate)) {
					key = candidate;
					break;
				}
			}
		}
		const auto found = std_values.find(key);
		return found == std_values.end() ? Variant() : found->second;
	}
};

static BenchSettingsWorld &bench_settings_world() {
	static BenchSettingsWorld *world = new BenchSettingsWorld;
	return *world;
}

struct BenchSettingsResults {
	std::mutex mutex;
	std::map<std::string, double> best;

	~BenchSettingsResults() {
		if (best.empty()) {
			return;
		}
		printf("\nSetting lookups (%d per run, ns per lookup; best of the runs):\n", BENCH_SETTINGS_LOOKUPS);
		for (const auto &[name, ns] : best) {
			printf("%-44s %10.1f\n", name.c_str(), ns);
		}
		printf("\nRatios against the std map under a mutex (below 1 is faster):\n");
		const char *cases[] = { "plain key", "key with overrides" };
		for (const char *threads : { "1 thread", "8 threads" }) {
			for (const char *c : cases) {
				const double ours = best[std::string("store: ") + c + ", " + threads];
				const double theirs = best[std::string("std: ") + c + ", " + threads];
				if (ours > 0 && theirs > 0) {
					printf("%-44s %8.3f\n", (std::string(c) + ", " + threads).c_str(), ours / theirs);
				}
			}
		}
	}
};

static BenchSettingsResults bench_settings_results;

template <typename F>
static void bench_settings_run(benchmark::State &p_state, const char *p_name, F &&p_lookup) {
	bench_settings_world();
	int64_t sum = 0;
	double best_ns = 0;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < BENCH_SETTINGS_LOOKUPS; i++) {
			sum += int64_t(p_lookup());
		}
		const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / BENCH_SETTINGS_LOOKUPS;
		if (best_ns == 0 || ns < best_ns) {
			best_ns = ns;
		}
	}
	benchmark::DoNotOptimize(sum);
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_SETTINGS_LOOKUPS);
	const std::string name = std::string(p_name) + ", " + (p_state.threads() == 1 ? "1 thread" : std::to_string(p_state.threads()) + " threads");
	std::lock_guard<std::mutex> lock(bench_settings_results.mutex);
	double &recorded = bench_settings_results.best[name];
	if (recorded == 0 || best_ns < recorded) {
		recorded = best_ns;
	}
}

static void BM_SettingsPlainKey(benchmark::State &p_state) {
	BenchSettingsWorld &world = bench_settings_world();
	bench_settings_run(p_state, "store: plain key", [&] { return world.settings->get_setting_with_override(world.plain_key); });
}
BENCHMARK(BM_SettingsPlainKey)->Threads(1)->Threads(8)->UseRealTime();

static void BM_SettingsOverriddenKey(benchmark::State &p_state) {
	BenchSettingsWorld &world = bench_settings_world();
	bench_settings_run(p_state, "store: key with overrides", [&] { return world.settings->get_setting_with_override(world.override_key); });
}
BENCHMARK(BM_SettingsOverriddenKey)->Threads(1)->Threads(8)->UseRealTime();

static void BM_SettingsGetSetting(benchmark::State &p_state) {
	BenchSettingsWorld &world = bench_settings_world();
	const String key = world.plain_key;
	bench_settings_run(p_state, "store: get_setting without overrides", [&] { return world.settings->get_setting(key); });
}
BENCHMARK(BM_SettingsGetSetting)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StdSettingsPlainKey(benchmark::State &p_state) {
	BenchSettingsWorld &world = bench_settings_world();
	const std::string key = "bench/section/plain";
	bench_settings_run(p_state, "std: plain key", [&] { return world.std_get_with_override(key); });
}
BENCHMARK(BM_StdSettingsPlainKey)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StdSettingsOverriddenKey(benchmark::State &p_state) {
	BenchSettingsWorld &world = bench_settings_world();
	const std::string key = "bench/section/overridden";
	bench_settings_run(p_state, "std: key with overrides", [&] { return world.std_get_with_override(key); });
}
BENCHMARK(BM_StdSettingsOverriddenKey)->Threads(1)->Threads(8)->UseRealTime();
