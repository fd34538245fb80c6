// The class glue and the global constant table against what C++ and a hash map offer: the class-tag
// test (has_class_ptr) on a five-deep hierarchy, hits and misses, against dynamic_cast, with the
// name test (is_class) beside it; making an object through the class registry against new plus the
// post-initialize steps; constant lookups by name against
// absl::flat_hash_map; the whole core brought up and taken down in a fresh process against a Lua state
// made with its standard libraries. Ratios (ours / theirs, above 1 is slower) are printed at exit from the best
// pass of each.

#include "bench/bench_best_time.h"

#include "core/core_constants.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#ifdef ORVID_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif
#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

class BenchGlueLevel1 : public Object {
	OVCLASS(BenchGlueLevel1, Object);
};
class BenchGlueLevel2 : public BenchGlueLevel1 {
	OVCLASS(BenchGlueLevel2, BenchGlueLevel1);
};
class BenchGlueLevel3 : public BenchGlueLevel2 {
	OVCLASS(BenchGlueLevel3, BenchGlueLevel2);
};
class BenchGlueLevel4 : public BenchGlueLevel3 {
	OVCLASS(BenchGlueLevel4, BenchGlueLevel3);
};
class BenchGlueLevel5 : public BenchGlueLevel4 {
	OVCLASS(BenchGlueLevel5, BenchGlueLevel4);
};
class BenchGlueOther : public Object {
	OVCLASS(BenchGlueOther, Object);
};

static BenchBestTimes bench_core_registration_times({
		{ "has_class_ptr_hit", "dynamic_cast_hit" },
		{ "has_class_ptr_miss", "dynamic_cast_miss" },
		{ "is_class_hit", "dynamic_cast_hit" },
		{ "classdb_instantiate", "new_and_postinitialize" },
		{ "constant_index_by_name", "absl_flat_hash_map_find" },
		{ "cold_register_unregister", "lua_cold_newstate_openlibs" },
});

#define BENCH_CORE_REGISTRATION_BATCH 1000

namespace {

// The objects are made on first use: the class registry fills in at start-up, not in static
// initializers.
struct BenchGlueObjects {
	Object *deep = nullptr;
	Object *other = nullptr;

	BenchGlueObjects() {
		ClassDB::register_class<BenchGlueLevel5>();
		deep = memnew(BenchGlueLevel5);
		other = memnew(BenchGlueOther);
	}
};

BenchGlueObjects &bench_glue_objects() {
	static BenchGlueObjects objects;
	return objects;
}

void BM_CoreRegistration_HasClassPtrHit(benchmark::State &state) {
	Object *object = bench_glue_objects().deep;
	void *tag = BenchGlueLevel1::get_class_ptr_static();
	bench_core_registration_times.run(state, "has_class_ptr_hit", 0, [&] {
		int found = 0;
		for (int i = 0; i < BENCH_CORE_REGISTRATION_BATCH; i++) {
			benchmark::DoNotOptimize(object);
			found += object->has_class_ptr(tag);
		}
		return found;
	});
}
BENCHMARK(BM_CoreRegistration_HasClassPtrHit);

void BM_CoreRegistration_HasClassPtrMiss(benchmark::State &state) {
	Object *object = bench_glue_objects().deep;
	void *tag = BenchGlueOther::get_class_ptr_static();
	bench_core_registration_times.run(state, "has_class_ptr_miss", 0, [&] {
		int found = 0;
		for (int i = 0; i < BENCH_CORE_REGISTRATION_BATCH; i++) {
			benchmark::DoNotOptimize(object);
			found += object->has_class_ptr(tag);
		}
		return found;
	});
}
BENCHMARK(BM_CoreRegistration_HasClassPtrMiss);

void BM_CoreRegistration_DynamicCastHit(benchmark::State &state) {
	Object *object = bench_glue_objects().deep;
	bench_core_registration_times.run(state, "dynamic_cast_hit", 0, [&] {
		int found = 0;
		for (int i = 0; i < BENCH_CORE_REGISTRATION_BATCH; i++) {
			benchmark::DoNotOptimize(object);
			found += dynamic_cast<BenchGlueLevel1 *>(object) != nullptr;
		}
		return found;
	});
}
BENCHMARK(BM_CoreRegistration_DynamicCastHit);

void BM_CoreRegistration_DynamicCastMiss(benchmark::State &state) {
	Object *object = bench_glue_objects().deep;
	bench_core_registration_times.run(state, "dynamic_cast_miss", 0, [&] {
		int found = 0;
		for (int i = 0; i < BENCH_CORE_REGISTRATION_BATCH; i++) {
			benchmark::DoNotOptimize(object);
			found += dynamic_cast<BenchGlueOther *>(object) != nullptr;
		}
		return found;
	});
}
BENCHMARK(BM_CoreRegistration_DynamicCastMiss);

void BM_CoreRegistration_IsClassHit(benchmark::State &state) {
	Object *object = bench_glue_objects().deep;
	const String name = "BenchGlueLevel1";
	bench_core_registration_times.run(state, "is_class_hit", 0, [&] {
		int found = 0;
		for (int i = 0; i < BENCH_CORE_REGISTRATION_BATCH; i++) {
			benchmark::DoNotOptimize(object);
			found += object->is_class(name);
		}
		return found;
	});
}
BENCHMARK(BM_CoreRegistration_IsClassHit);

void BM_CoreRegistration_ClassDBInstantiate(benchmark::State &state) {
	bench_glue_objects();
	const StringName name("BenchGlueLevel5");
	bench_core_registration_times.run(state, "classdb_instantiate", 0, [&] {
		Object *object = ClassDB::instantiate(name);
		memdelete(object);
		return object;
	});
}
BENCHMARK(BM_CoreRegistration_ClassDBInstantiate);

void BM_CoreRegistration_NewAndPostinitialize(benchmark::State &state) {
	bench_glue_objects();
	bench_core_registration_times.run(state, "new_and_postinitialize", 0, [&] {
		Object *object = memnew(BenchGlueLevel5);
		memdelete(object);
		return object;
	});
}
BENCHMARK(BM_CoreRegistration_NewAndPostinitialize);

// The names of the table, a fixed sample spread over it.
std::vector<StringName> bench_constant_names() {
	if (CoreConstants::get_global_constant_count() == 0) {
		register_global_constants();
	}
	std::vector<StringName> names;
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i += 7) {
		names.push_back(StringName(CoreConstants::get_global_constant_name(i)));
	}
	return names;
}

void BM_CoreRegistration_ConstantIndexByName(benchmark::State &state) {
	const std::vector<StringName> names = bench_constant_names();
	bench_core_registration_times.run(state, "constant_index_by_name", 0, [&] {
		int64_t sum = 0;
		for (const StringName &name : names) {
			sum += CoreConstants::get_global_constant_index(name);
		}
		return sum;
	});
}
BENCHMARK(BM_CoreRegistration_ConstantIndexByName);

#ifdef ORVID_BENCH_ABSL
void BM_CoreRegistration_AbslFlatHashMapFind(benchmark::State &state) {
	const std::vector<StringName> names = bench_constant_names();
	absl::flat_hash_map<std::string, int> table;
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		table[CoreConstants::get_global_constant_name(i)] = i;
	}
	std::vector<std::string> keys;
	for (const StringName &name : names) {
		keys.push_back(String(name).utf8().get_data());
	}
	bench_core_registration_times.run(state, "absl_flat_hash_map_find", 0, [&] {
		int64_t sum = 0;
		for (const std::string &key : keys) {
			sum += table.find(key)->second;
		}
		return sum;
	});
}
BENCHMARK(BM_CoreRegistration_AbslFlatHashMapFind);
#endif

// Runs the work once in a child process forked for it and returns the nanoseconds it took there, so
// every pass starts as a program does: nothing registered yet and nothing of it in the caches.
template <typename F>
double bench_in_fresh_process(F p_work) {
	int fds[2];
	if (pipe(fds) != 0) {
		return -1;
	}
	const pid_t child = fork();
	if (child < 0) {
		close(fds[0]);
		close(fds[1]);
		return -1;
	}
	if (child == 0) {
		close(fds[0]);
		const auto start = std::chrono::steady_clock::now();
		p_work();
		const double ns = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
		const bool written = write(fds[1], &ns, sizeof(ns)) == (ssize_t)sizeof(ns);
		_exit(written ? 0 : 1);
	}
	close(fds[1]);
	double ns = -1;
	if (read(fds[0], &ns, sizeof(ns)) != (ssize_t)sizeof(ns)) {
		ns = -1;
	}
	close(fds[0]);
	int status = 0;
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return -1;
	}
	return ns;
}

void BM_CoreRegistration_ColdRegisterUnregister(benchmark::State &state) {
	bench_core_registration_times.run_measured(state, "cold_register_unregister", [] {
		return bench_in_fresh_process([] {
			// The benchmark's own classes are dropped so the child starts from an empty registry.
			ClassDB::cleanup();
			register_core_types();
			unregister_core_types();
		});
	});
}
BENCHMARK(BM_CoreRegistration_ColdRegisterUnregister)->UseManualTime()->Iterations(20);

#ifdef ORVID_BENCH_LUA
void BM_CoreRegistration_LuaColdNewstateOpenlibs(benchmark::State &state) {
	bench_core_registration_times.run_measured(state, "lua_cold_newstate_openlibs", [] {
		return bench_in_fresh_process([] {
			lua_State *lua = luaL_newstate();
			luaL_openlibs(lua);
			lua_close(lua);
		});
	});
}
BENCHMARK(BM_CoreRegistration_LuaColdNewstateOpenlibs)->UseManualTime()->Iterations(20);
#endif

} // namespace
