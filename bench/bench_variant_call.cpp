// Built-in methods of values.
// - lookup: finding a method's validated entry point by type and name (`get_validated_builtin_method`,
//   interned names hashed by their stored hash and compared by identity), against a
//   std::unordered_map per type keyed by std::string and one keyed by the interned name itself (its
//   stored hash, compared by identity, as the registry does), over every registered method in turn.
// - call forms: Vector2 "dot" through callp (lookup by name, conversion, boxed result), through the
//   validated entry point (arguments read in place), through the pointer entry point (raw values),
//   and as a direct C++ call of the same member.
// A table of ratios is printed at exit, from the last (longest) run of each case.
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct BenchVariantCallResults {
	std::map<std::string, double> last;

	~BenchVariantCallResults() {
		if (last.empty()) {
			return;
		}
		printf("\nBuilt-in methods, ns per operation and ratio (above 1 is slower):\n");
		const double std_lookup = last["lookup/std::unordered_map"];
		for (const char *lookup : { "lookup/registry", "lookup/std::unordered_map", "lookup/std::unordered_map interned" }) {
			printf("  %-36s %8.2f ns  x%.2f of std::unordered_map\n", lookup, last[lookup], std_lookup > 0.0 ? last[lookup] / std_lookup : 0.0);
		}
		const double direct = last["dot/direct"];
		for (const char *path : { "dot/direct", "dot/callp", "dot/validated", "dot/pointer" }) {
			printf("  %-36s %8.2f ns  x%.2f of the direct call\n", path, last[path], direct > 0.0 ? last[path] / direct : 0.0);
		}
	}
};
static BenchVariantCallResults bench_variant_call_results;

template <typename F>
static void bench_variant_call_run(benchmark::State &p_state, const char *p_name, int64_t p_per_iteration, F &&p_body) {
	int64_t count = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		p_body();
		count += p_per_iteration;
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(count ? count : 1);
	// Each run is longer than the one before; the last is the measurement.
	bench_variant_call_results.last[p_name] = ns;
	p_state.SetItemsProcessed(count);
}

/* Lookup by name. */

struct BenchVariantCallMethod {
	Variant::Type type;
	StringName name;
	std::string text;
};

// Every registered method of every type, in a fixed interleaved order, and the same names in
// std::unordered_maps of their own.
struct BenchVariantCallInternedHash {
	size_t operator()(const StringName &p_name) const { return p_name.hash(); }
};

struct BenchVariantCallLookupState {
	std::vector<BenchVariantCallMethod> methods;
	std::vector<std::unordered_map<std::string, Variant::ValidatedBuiltInMethod>> std_maps;
	std::vector<std::unordered_map<StringName, Variant::ValidatedBuiltInMethod, BenchVariantCallInternedHash>> interned_maps;
};

static BenchVariantCallLookupState &bench_variant_call_lookup_state() {
	static BenchVariantCallLookupState state = [] {
		BenchVariantCallLookupState s;
		s.std_maps.resize(Variant::VARIANT_MAX);
		s.interned_maps.resize(Variant::VARIANT_MAX);
		for (int type = 0; type < Variant::VARIANT_MAX; type++) {
			for (const StringName &name : _VariantCall::builtin_method_names[type]) {
				const std::string text = String(name).utf8().get_data();
				s.methods.push_back({ Variant::Type(type), name, text });
				s.std_maps[type][text] = Variant::get_validated_builtin_method(Variant::Type(type), name);
				s.interned_maps[type][name] = s.std_maps[type][text];
			}
		}
		// Interleave the types, so consecutive lookups do not share a map.
		std::vector<BenchVariantCallMethod> mixed;
		for (size_t i = 0; i < s.methods.size(); i++) {
			mixed.push_back(s.methods[(i * 7919) % s.methods.size()]);
		}
		s.methods = mixed;
		return s;
	}();
	return state;
}

static void BM_VariantCall_LookupRegistry(benchmark::State &p_state) {
	BenchVariantCallLookupState &s = bench_variant_call_lookup_state();
	bench_variant_call_run(p_state, "lookup/registry", int64_t(s.methods.size()), [&] {
		for (const BenchVariantCallMethod &method : s.methods) {
			benchmark::DoNotOptimize(Variant::get_validated_builtin_method(method.type, method.name));
		}
	});
}

static void BM_VariantCall_LookupStdUnorderedMap(benchmark::State &p_state) {
	BenchVariantCallLookupState &s = bench_variant_call_lookup_state();
	bench_variant_call_run(p_state, "lookup/std::unordered_map", int64_t(s.methods.size()), [&] {
		for (const BenchVariantCallMethod &method : s.methods) {
			const auto &map = s.std_maps[method.type];
			const auto found = map.find(method.text);
			benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
		}
	});
}

static void BM_VariantCall_LookupStdUnorderedMapInterned(benchmark::State &p_state) {
	BenchVariantCallLookupState &s = bench_variant_call_lookup_state();
	bench_variant_call_run(p_state, "lookup/std::unordered_map interned", int64_t(s.methods.size()), [&] {
		for (const BenchVariantCallMethod &method : s.methods) {
			const auto &map = s.interned_maps[method.type];
			const auto found = map.find(method.name);
			benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
		}
	});
}

/* Call forms of one method. */

static void BM_VariantCall_DotDirect(benchmark::State &p_state) {
	Vector2 a(3, 4);
	Vector2 b(1, 2);
	bench_variant_call_run(p_state, "dot/direct", 1, [&] {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		benchmark::DoNotOptimize(a.dot(b));
	});
}

static void BM_VariantCall_DotCallp(benchmark::State &p_state) {
	Variant base = Vector2(3, 4);
	const Variant other = Vector2(1, 2);
	const Variant *args[1] = { &other };
	const StringName dot = "dot";
	Variant ret;
	Callable::CallError error;
	bench_variant_call_run(p_state, "dot/callp", 1, [&] {
		base.callp(dot, args, 1, ret, error);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_VariantCall_DotValidated(benchmark::State &p_state) {
	Variant base = Vector2(3, 4);
	const Variant other = Vector2(1, 2);
	const Variant *args[1] = { &other };
	Variant ret = 0.0;
	const Variant::ValidatedBuiltInMethod dot = Variant::get_validated_builtin_method(Variant::VECTOR2, "dot");
	bench_variant_call_run(p_state, "dot/validated", 1, [&] {
		dot(&base, args, 1, &ret);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_VariantCall_DotPointer(benchmark::State &p_state) {
	Vector2 base(3, 4);
	const Vector2 other(1, 2);
	const void *args[1] = { &other };
	double ret = 0;
	const Variant::PTRBuiltInMethod dot = Variant::get_ptr_builtin_method(Variant::VECTOR2, "dot");
	bench_variant_call_run(p_state, "dot/pointer", 1, [&] {
		dot(&base, args, &ret, 1);
		benchmark::DoNotOptimize(ret);
	});
}

BENCHMARK(BM_VariantCall_LookupRegistry);
BENCHMARK(BM_VariantCall_LookupStdUnorderedMap);
BENCHMARK(BM_VariantCall_LookupStdUnorderedMapInterned);
BENCHMARK(BM_VariantCall_DotDirect);
BENCHMARK(BM_VariantCall_DotCallp);
BENCHMARK(BM_VariantCall_DotValidated);
BENCHMARK(BM_VariantCall_DotPointer);
