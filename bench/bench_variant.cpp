// Variant copy, assignment and destruction over a mix of types, against std::variant holding the
// same kinds of values. The std side keeps small values inline (transforms included, as std::variant
// stores its largest alternative in place) and shares strings, byte arrays, arrays and objects
// through std::shared_ptr, which is what our values do with their reference-counted records. Each
// case runs on one thread and on eight threads that all copy the same source values, so shared
// counts and the pools' spin locks are contended. A table of ratios (ours / std) is printed at exit.
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

static constexpr size_t BENCH_VARIANT_COUNT = 4096;

struct BenchVariantStdObject {
	int value = 0;
};

struct BenchVariantStdArray;

using BenchStdValue = std::variant<std::monostate, bool, int64_t, double, std::shared_ptr<const std::u32string>, Vector3, Color,
		Transform2D, Transform3D, std::shared_ptr<const std::vector<uint8_t>>, std::shared_ptr<BenchVariantStdObject>,
		std::shared_ptr<BenchVariantStdArray>>;

struct BenchVariantStdArray {
	std::vector<BenchStdValue> values;
};

// The mix: twelve kinds in turn, from plain numbers to shared records and pooled transforms.
struct BenchVariantSources {
	std::vector<Variant> ours;
	std::vector<BenchStdValue> std_values;
	Ref<RefCounted> object;

	BenchVariantSources() {
		object.instantiate();
		const String text = "some shared text";
		const StringName name = "some_name";
		const PackedByteArray bytes = { 1, 2, 3, 4 };
		const Array array;
		auto std_text = std::make_shared<const std::u32string>(U"some shared text");
		auto std_bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{ 1, 2, 3, 4 });
		auto std_object = std::make_shared<BenchVariantStdObject>();
		auto std_array = std::make_shared<BenchVariantStdArray>();

		for (size_t i = 0; i < BENCH_VARIANT_COUNT; i++) {
			switch (i % 12) {
				case 0:
					ours.push_back(int64_t(i));
					std_values.push_back(int64_t(i));
					break;
				case 1:
					ours.push_back(double(i) * 0.5);
					std_values.push_back(double(i) * 0.5);
					break;
				case 2:
					ours.push_back(Variant());
					std_values.push_back(std::monostate());
					break;
				case 3:
					ours.push_back(text);
					std_values.push_back(std_text);
					break;
				case 4:
					ours.push_back(Vector3(1, 2, 3));
					std_values.push_back(Vector3(1, 2, 3));
					break;
				case 5:
					ours.push_back(Color(1, 0.5, 0.25));
					std_values.push_back(Color(1, 0.5, 0.25));
					break;
				case 6:
					// Names are interned records; the closest std form is another shared text.
					ours.push_back(name);
					std_values.push_back(std_text);
					break;
				case 7:
					ours.push_back(Transform3D(Basis(), Vector3(1, 2, 3)));
					std_values.push_back(Transform3D(Basis(), Vector3(1, 2, 3)));
					break;
				case 8:
					ours.push_back(Transform2D(0.5, Vector2(1, 2)));
					std_values.push_back(Transform2D(0.5, Vector2(1, 2)));
					break;
				case 9:
					ours.push_back(bytes);
					std_values.push_back(std_bytes);
					break;
				case 10:
					ours.push_back(object);
					std_values.push_back(std_object);
					break;
				default:
					ours.push_back(array);
					std_values.push_back(std_array);
					break;
			}
		}
	}
};

static const BenchVariantSources &bench_variant_sources() {
	static const BenchVariantSources sources;
	return sources;
}

/* Results, kept for the ratio table printed at exit. */

struct BenchVariantResults {
	std::mutex mutex;
	// Row ("copy/1 thread") -> side -> nanoseconds per value of the best run.
	std::map<std::string, std::map<std::string, double>> rows;

	~BenchVariantResults() {
		if (rows.empty()) {
			return;
		}
		printf("\nVariant ratios (time per value, ours / std::variant; below 1 is faster):\n");
		printf("%-24s %12s %12s %8s\n", "case", "Variant", "std", "ratio");
		for (const auto &[row, times] : rows) {
			auto get = [&](const char *p_name) {
				auto it = times.find(p_name);
				return it == times.end() ? 0.0 : it->second;
			};
			const double ours = get("Variant"), theirs = get("std");
			printf("%-24s %10.2fns %10.2fns %8.2f\n", row.c_str(), ours, theirs, theirs > 0 ? ours / theirs : 0.0);
		}
	}
};

static BenchVariantResults bench_variant_results;

template <typename T>
static void bench_variant_copy_destroy(benchmark::State &p_state, const std::vector<T> &p_sources) {
	// Copies are made into raw storage and destroyed, so only construction and release are timed.
	std::vector<std::aligned_storage_t<sizeof(T), alignof(T)>> storage(p_sources.size());
	T *slots = reinterpret_cast<T *>(storage.data());
	for (auto _ : p_state) {
		for (size_t i = 0; i < p_sources.size(); i++) {
			new (&slots[i]) T(p_sources[i]);
		}
		for (size_t i = 0; i < p_sources.size(); i++) {
			slots[i].~T();
		}
		benchmark::ClobberMemory();
	}
}

template <typename T>
static void bench_variant_assign(benchmark::State &p_state, const std::vector<T> &p_sources) {
	// Every assignment changes the kind of value, from each kind to each other in turn.
	std::vector<T> targets = p_sources;
	size_t shift = 1;
	for (auto _ : p_state) {
		const size_t count = p_sources.size();
		for (size_t i = 0; i < count; i++) {
			targets[i] = p_sources[(i + shift) % count];
		}
		shift = shift % 11 + 1;
		benchmark::ClobberMemory();
	}
}

template <typename T>
static void bench_variant_assign_same(benchmark::State &p_state, const std::vector<T> &p_sources) {
	// Assignments between values of the same kind: records are re-pointed, boxes reused.
	std::vector<T> targets = p_sources;
	for (auto _ : p_state) {
		const size_t count = p_sources.size();
		for (size_t i = 0; i < count; i++) {
			targets[i] = p_sources[(i + 12) % count];
		}
		benchmark::ClobberMemory();
	}
}

// Runs one case and keeps the best time per value of each thread count.
template <typename T>
static void bench_variant_run(benchmark::State &p_state, std::string p_case, const char *p_side, void (*p_body)(benchmark::State &, const std::vector<T> &), const std::vector<T> &(*p_sources)()) {
	// The sources hold objects, so they are built on first run, after start-up has set up the class registry.
	const std::vector<T> &sources = p_sources();
	const auto start = std::chrono::steady_clock::now();
	p_body(p_state, sources);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const size_t values = size_t(p_state.iterations()) * sources.size();
	p_state.SetItemsProcessed(int64_t(values));
	if (p_state.thread_index() != 0 || values == 0) {
		return;
	}
	const double ns = seconds * 1e9 / double(values);
	const std::string row = p_case + "/" + std::to_string(p_state.threads()) + (p_state.threads() == 1 ? " thread" : " threads");
	std::lock_guard<std::mutex> lock(bench_variant_results.mutex);
	double &best = bench_variant_results.rows[row][p_side];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

static const std::vector<Variant> &bench_variant_ours() { return bench_variant_sources().ours; }
static const std::vector<BenchStdValue> &bench_variant_theirs() { return bench_variant_sources().std_values; }

static const bool bench_variant_registered = [] {
	struct Case {
		const char *name;
		void (*ours)(benchmark::State &, const std::vector<Variant> &);
		void (*theirs)(benchmark::State &, const std::vector<BenchStdValue> &);
	};
	const Case cases[] = {
		{ "copy+destroy", &bench_variant_copy_destroy<Variant>, &bench_variant_copy_destroy<BenchStdValue> },
		{ "assign/mixed", &bench_variant_assign<Variant>, &bench_variant_assign<BenchStdValue> },
		{ "assign/same kind", &bench_variant_assign_same<Variant>, &bench_variant_assign_same<BenchStdValue> },
	};
	for (const Case &c : cases) {
		for (int threads : { 1, 8 }) {
			benchmark::RegisterBenchmark((std::string("Variant/") + c.name + "/Variant").c_str(), bench_variant_run<Variant>, std::string(c.name), "Variant", c.ours, &bench_variant_ours)->Threads(threads);
			benchmark::RegisterBenchmark((std::string("Variant/") + c.name + "/std").c_str(), bench_variant_run<BenchStdValue>, std::string(c.name), "std", c.theirs, &bench_variant_theirs)->Threads(threads);
		}
	}
	return true;
}();
