// Member and element access of values through the member tables, against plain C++.
// - member get: `x` of 1024 Vector2 values through the record's checked getter, the validated getter
//   and the pointer getter (each fetched once, as compiled scripts and extensions do), and through
//   `get_named` (lookup by name, then the checked getter), against reading `x` of 1024 Vector2 structs.
// - index get / index set: every element of a 1e6-element PackedFloat32Array through the checked,
//   validated and pointer forms, against a std::vector<float> of the same size.
// A table of ratios (ours / plain C++) is printed at exit.
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

static constexpr int BENCH_SETGET_VECTORS = 1024;
static constexpr int BENCH_SETGET_ELEMENTS = 1000000;

enum BenchSetGetCase {
	BENCH_SETGET_MEMBER,
	BENCH_SETGET_INDEX_GET,
	BENCH_SETGET_INDEX_SET,
	BENCH_SETGET_CASE_MAX,
};

enum BenchSetGetForm {
	BENCH_SETGET_PLAIN,
	BENCH_SETGET_CHECKED,
	BENCH_SETGET_VALIDATED,
	BENCH_SETGET_POINTER,
	BENCH_SETGET_BY_NAME,
	BENCH_SETGET_FORM_MAX,
};

struct BenchSetGetResults {
	double ns[BENCH_SETGET_CASE_MAX][BENCH_SETGET_FORM_MAX] = {};

	void keep_best(BenchSetGetCase p_case, BenchSetGetForm p_form, double p_ns) {
		double &best = ns[p_case][p_form];
		if (best == 0 || p_ns < best) {
			best = p_ns;
		}
	}

	~BenchSetGetResults() {
		static const char *const cases[BENCH_SETGET_CASE_MAX] = { "member get v.x", "index get", "index set" };
		static const char *const forms[BENCH_SETGET_FORM_MAX] = { "plain C++", "checked", "validated", "pointer", "get_named" };
		printf("\nMember access ratios (time per access, ours / plain C++; 1 is as fast):\n");
		printf("%-16s %-10s %10s %8s\n", "case", "form", "ns", "ratio");
		for (int c = 0; c < BENCH_SETGET_CASE_MAX; c++) {
			const double plain = ns[c][BENCH_SETGET_PLAIN];
			for (int f = 0; f < BENCH_SETGET_FORM_MAX; f++) {
				if (ns[c][f] > 0) {
					printf("%-16s %-10s %10.3f %8.2f\n", cases[c], forms[f], ns[c][f], plain > 0 ? ns[c][f] / plain : 0.0);
				}
			}
		}
	}
};

static BenchSetGetResults bench_setget_results;

// Times the whole run and records the best time per access of the runs made.
struct BenchSetGetTimer {
	benchmark::State &state;
	BenchSetGetCase which;
	BenchSetGetForm form;
	int64_t per_iteration;
	std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

	BenchSetGetTimer(benchmark::State &p_state, BenchSetGetCase p_case, BenchSetGetForm p_form, int64_t p_per_iteration) :
			state(p_state), which(p_case), form(p_form), per_iteration(p_per_iteration) {}
	~BenchSetGetTimer() {
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		const int64_t accesses = int64_t(state.iterations()) * per_iteration;
		state.SetItemsProcessed(accesses);
		if (accesses) {
			bench_setget_results.keep_best(which, form, seconds * 1e9 / double(accesses));
		}
	}
};

/* Member get. */

static std::vector<Variant> bench_setget_vector_values() {
	std::vector<Variant> values;
	for (int i = 0; i < BENCH_SETGET_VECTORS; i++) {
		values.push_back(Vector2(float(i) * 0.5f, float(i)));
	}
	return values;
}

static void BM_SetGetMemberPlain(benchmark::State &p_state) {
	std::vector<Vector2> vectors;
	for (int i = 0; i < BENCH_SETGET_VECTORS; i++) {
		vectors.push_back(Vector2(float(i) * 0.5f, float(i)));
	}
	BenchSetGetTimer timer(p_state, BENCH_SETGET_MEMBER, BENCH_SETGET_PLAIN, BENCH_SETGET_VECTORS);
	for (auto _ : p_state) {
		double sum = 0;
		for (const Vector2 &vector : vectors) {
			benchmark::DoNotOptimize(vector);
			sum += double(vector.x);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SetGetMemberPlain);

// The checked getter writes into a result of any type, the validated one into a float already.
static void bench_setget_member_get(benchmark::State &p_state, BenchSetGetForm p_form, Variant::ValidatedGetter p_getter) {
	const std::vector<Variant> values = bench_setget_vector_values();
	Variant result = 0.0;
	BenchSetGetTimer timer(p_state, BENCH_SETGET_MEMBER, p_form, BENCH_SETGET_VECTORS);
	for (auto _ : p_state) {
		double sum = 0;
		for (const Variant &value : values) {
			p_getter(&value, &result);
			sum += *VariantInternal::get_float(&result);
		}
		benchmark::DoNotOptimize(sum);
	}
}

static void BM_SetGetMemberChecked(benchmark::State &p_state) {
	bench_setget_member_get(p_state, BENCH_SETGET_CHECKED, VariantMemberTables::find_named_member(Variant::VECTOR2, "x")->getter);
}
BENCHMARK(BM_SetGetMemberChecked);

static void BM_SetGetMemberValidated(benchmark::State &p_state) {
	bench_setget_member_get(p_state, BENCH_SETGET_VALIDATED, Variant::get_member_validated_getter(Variant::VECTOR2, "x"));
}
BENCHMARK(BM_SetGetMemberValidated);

static void BM_SetGetMemberPointer(benchmark::State &p_state) {
	std::vector<Vector2> vectors;
	for (int i = 0; i < BENCH_SETGET_VECTORS; i++) {
		vectors.push_back(Vector2(float(i) * 0.5f, float(i)));
	}
	const Variant::PTRGetter getter = Variant::get_member_ptr_getter(Variant::VECTOR2, "x");
	BenchSetGetTimer timer(p_state, BENCH_SETGET_MEMBER, BENCH_SETGET_POINTER, BENCH_SETGET_VECTORS);
	for (auto _ : p_state) {
		double sum = 0;
		for (const Vector2 &vector : vectors) {
			double x;
			getter(&vector, &x);
			sum += x;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SetGetMemberPointer);

static void BM_SetGetMemberByName(benchmark::State &p_state) {
	const std::vector<Variant> values = bench_setget_vector_values();
	const StringName x = "x";
	BenchSetGetTimer timer(p_state, BENCH_SETGET_MEMBER, BENCH_SETGET_BY_NAME, BENCH_SETGET_VECTORS);
	for (auto _ : p_state) {
		double sum = 0;
		bool valid = false;
		for (const Variant &value : values) {
			const Variant result = value.get_named(x, valid);
			sum += *VariantInternal::get_float(&result);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SetGetMemberByName);

/* Index get and set. */

static Variant bench_setget_floats() {
	PackedFloat32Array floats;
	floats.resize(BENCH_SETGET_ELEMENTS);
	for (int i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
		floats.set(i, float(i % 1000) * 0.25f);
	}
	return floats;
}

static std::vector<float> bench_setget_std_floats() {
	std::vector<float> floats(BENCH_SETGET_ELEMENTS);
	for (int i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
		floats[i] = float(i % 1000) * 0.25f;
	}
	return floats;
}

static void BM_SetGetIndexGetPlain(benchmark::State &p_state) {
	const std::vector<float> floats = bench_setget_std_floats();
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_GET, BENCH_SETGET_PLAIN, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		double sum = 0;
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			sum += double(floats[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SetGetIndexGetPlain)->Unit(benchmark::kMillisecond);

// The checked and validated getters are one function: both rows time it.
static void bench_setget_index_get(benchmark::State &p_state, BenchSetGetForm p_form, Variant::ValidatedIndexedGetter p_getter) {
	const Variant floats = bench_setget_floats();
	Variant result = 0.0;
	bool oob = false;
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_GET, p_form, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		double sum = 0;
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			p_getter(&floats, i, &result, &oob);
			sum += *VariantInternal::get_float(&result);
		}
		benchmark::DoNotOptimize(sum);
	}
}

static void BM_SetGetIndexGetChecked(benchmark::State &p_state) {
	bench_setget_index_get(p_state, BENCH_SETGET_CHECKED, VariantMemberTables::indexed_access_table[Variant::PACKED_FLOAT32_ARRAY].getter);
}
BENCHMARK(BM_SetGetIndexGetChecked)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexGetValidated(benchmark::State &p_state) {
	bench_setget_index_get(p_state, BENCH_SETGET_VALIDATED, Variant::get_member_validated_indexed_getter(Variant::PACKED_FLOAT32_ARRAY));
}
BENCHMARK(BM_SetGetIndexGetValidated)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexGetPointer(benchmark::State &p_state) {
	const Variant floats = bench_setget_floats();
	const PackedFloat32Array &native = *VariantInternal::get_packed_array<float>(&floats);
	const Variant::PTRIndexedGetter getter = Variant::get_member_ptr_indexed_getter(Variant::PACKED_FLOAT32_ARRAY);
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_GET, BENCH_SETGET_POINTER, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		double sum = 0;
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			double element;
			getter(&native, i, &element);
			sum += element;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SetGetIndexGetPointer)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexSetPlain(benchmark::State &p_state) {
	std::vector<float> floats = bench_setget_std_floats();
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_SET, BENCH_SETGET_PLAIN, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			floats[i] = float(double(i) * 0.5);
		}
		benchmark::DoNotOptimize(floats.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SetGetIndexSetPlain)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexSetChecked(benchmark::State &p_state) {
	Variant floats = bench_setget_floats();
	const IndexedAccessInfo::Setter setter = VariantMemberTables::indexed_access_table[Variant::PACKED_FLOAT32_ARRAY].setter;
	Variant value = 0.0;
	bool valid = false;
	bool oob = false;
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_SET, BENCH_SETGET_CHECKED, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			*VariantInternal::get_float(&value) = double(i) * 0.5;
			setter(&floats, i, &value, &valid, &oob);
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SetGetIndexSetChecked)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexSetValidated(benchmark::State &p_state) {
	Variant floats = bench_setget_floats();
	const Variant::ValidatedIndexedSetter setter = Variant::get_member_validated_indexed_setter(Variant::PACKED_FLOAT32_ARRAY);
	Variant value = 0.0;
	bool oob = false;
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_SET, BENCH_SETGET_VALIDATED, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			*VariantInternal::get_float(&value) = double(i) * 0.5;
			setter(&floats, i, &value, &oob);
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SetGetIndexSetValidated)->Unit(benchmark::kMillisecond);

static void BM_SetGetIndexSetPointer(benchmark::State &p_state) {
	Variant floats = bench_setget_floats();
	PackedFloat32Array &native = *VariantInternal::get_packed_array<float>(&floats);
	const Variant::PTRIndexedSetter setter = Variant::get_member_ptr_indexed_setter(Variant::PACKED_FLOAT32_ARRAY);
	BenchSetGetTimer timer(p_state, BENCH_SETGET_INDEX_SET, BENCH_SETGET_POINTER, BENCH_SETGET_ELEMENTS);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_SETGET_ELEMENTS; i++) {
			const double value = double(i) * 0.5;
			setter(&native, i, &value);
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SetGetIndexSetPointer)->Unit(benchmark::kMillisecond);
