// The script-facing core wrappers against the libraries a game would otherwise reach for: a wrapper
// method through its binder's three paths against a C++ virtual call and Lua's lua_call of a C
// function; the script Mutex, Semaphore and Thread against std::recursive_mutex, sem_t and
// std::thread; Base64 against OpenSSL's EVP_EncodeBlock; the Delaunay triangulation and the convex
// hull against qhull; atlas packing against stb_rect_pack. Ratios (ours / theirs, above 1 is
// slower) are printed at exit from the best pass of each.

#include "bench/bench_best_time.h"

#include "core/core_bind.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/method_bind.h"

#include <benchmark/benchmark.h>

#include <semaphore.h>

#include <mutex>
#include <random>
#include <thread>

#if __has_include(<openssl/evp.h>)
#include <openssl/evp.h>
#define BENCH_CORE_BIND_OPENSSL 1
#endif
#if __has_include(<libqhull_r/libqhull_r.h>)
extern "C" {
#include <libqhull_r/libqhull_r.h>
}
#define BENCH_CORE_BIND_QHULL 1
#endif
#if __has_include(<stb/stb_rect_pack.h>)
#include <stb/stb_rect_pack.h>
#define BENCH_CORE_BIND_STB 1
#endif
#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

static BenchBestTimes bench_core_bind_times({
		{ "wrapper_call", "virtual_call" },
		{ "wrapper_validated_call", "virtual_call" },
		{ "wrapper_ptrcall", "virtual_call" },
		{ "wrapper_call", "lua_call" },
		{ "mutex_lock_unlock", "std_recursive_mutex" },
		{ "semaphore_post_wait", "sem_t_post_wait" },
		{ "thread_start_join", "std_thread_start_join" },
		{ "raw_to_base64", "evp_encode_block" },
		{ "triangulate_delaunay", "qhull_delaunay" },
		{ "convex_hull", "qhull_hull" },
		{ "make_atlas", "stb_rect_pack" },
});

// Calls that take nanoseconds are timed in batches, so that reading the clock does not swamp them.
#define BENCH_CORE_BIND_BATCH 1000

namespace {

// The same work as the wrapper method below, behind a virtual call.
struct BenchCircleTest {
	virtual ~BenchCircleTest() = default;
	virtual bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_center, real_t p_radius) const = 0;
};
struct BenchCircleTestImpl : BenchCircleTest {
	bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_center, real_t p_radius) const override {
		return p_point.distance_squared_to(p_center) <= p_radius * p_radius;
	}
};

core_bind::Geometry2D &bench_geometry_2d() {
	static core_bind::Geometry2D *geometry = [] {
		ClassDB::register_class<core_bind::Geometry2D>();
		return memnew(core_bind::Geometry2D);
	}();
	return *geometry;
}

Vector<Vector2> bench_random_points(int p_count, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
	Vector<Vector2> points;
	for (int i = 0; i < p_count; i++) {
		points.push_back(Vector2(coordinate(rng), coordinate(rng)));
	}
	return points;
}

} // namespace

static void BM_CoreBind_WrapperCall(benchmark::State &state) {
	core_bind::Geometry2D &geometry = bench_geometry_2d();
	MethodBind *bind = ClassDB::get_method("Geometry2D", "is_point_in_circle");
	const Variant point = Vector2(1, 2), center = Vector2(0, 0), radius = 3.0;
	const Variant *args[3] = { &point, &center, &radius };
	Callable::CallError error;
	bench_core_bind_times.run(state, "wrapper_call", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			sum += int64_t(bind->call(&geometry, args, 3, error));
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_WrapperCall);

static void BM_CoreBind_WrapperValidatedCall(benchmark::State &state) {
	core_bind::Geometry2D &geometry = bench_geometry_2d();
	MethodBind *bind = ClassDB::get_method("Geometry2D", "is_point_in_circle");
	const Variant point = Vector2(1, 2), center = Vector2(0, 0), radius = 3.0;
	const Variant *args[3] = { &point, &center, &radius };
	Variant ret = false;
	bench_core_bind_times.run(state, "wrapper_validated_call", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			bind->validated_call(&geometry, args, &ret);
			sum += int64_t(bool(ret));
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_WrapperValidatedCall);

static void BM_CoreBind_WrapperPtrcall(benchmark::State &state) {
	core_bind::Geometry2D &geometry = bench_geometry_2d();
	MethodBind *bind = ClassDB::get_method("Geometry2D", "is_point_in_circle");
	const Vector2 point(1, 2), center(0, 0);
	const double radius = 3.0;
	const void *args[3] = { &point, &center, &radius };
	bool ret = false;
	bench_core_bind_times.run(state, "wrapper_ptrcall", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			bind->ptrcall(&geometry, args, &ret);
			sum += int64_t(ret);
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_WrapperPtrcall);

static void BM_CoreBind_VirtualCall(benchmark::State &state) {
	BenchCircleTestImpl impl;
	BenchCircleTest *test = &impl;
	benchmark::DoNotOptimize(test);
	const Vector2 point(1, 2), center(0, 0);
	bench_core_bind_times.run(state, "virtual_call", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			sum += int64_t(test->is_point_in_circle(point, center, 3.0f));
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_VirtualCall);

#ifdef ORVID_BENCH_LUA
static int bench_lua_is_point_in_circle(lua_State *L) {
	const double dx = lua_tonumber(L, 1) - lua_tonumber(L, 3);
	const double dy = lua_tonumber(L, 2) - lua_tonumber(L, 4);
	const double r = lua_tonumber(L, 5);
	lua_pushboolean(L, dx * dx + dy * dy <= r * r);
	return 1;
}

static void BM_CoreBind_LuaCall(benchmark::State &state) {
	lua_State *L = luaL_newstate();
	lua_pushcfunction(L, bench_lua_is_point_in_circle);
	lua_setglobal(L, "is_point_in_circle");
	bench_core_bind_times.run(state, "lua_call", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			lua_getglobal(L, "is_point_in_circle");
			lua_pushnumber(L, 1);
			lua_pushnumber(L, 2);
			lua_pushnumber(L, 0);
			lua_pushnumber(L, 0);
			lua_pushnumber(L, 3);
			lua_call(L, 5, 1);
			const bool inside = lua_toboolean(L, -1);
			lua_pop(L, 1);
			sum += int64_t(inside);
		}
		return sum;
	});
	lua_close(L);
}
BENCHMARK(BM_CoreBind_LuaCall);
#endif

static void BM_CoreBind_MutexLockUnlock(benchmark::State &state) {
	Ref<core_bind::Mutex> mutex;
	mutex.instantiate();
	bench_core_bind_times.run(state, "mutex_lock_unlock", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			mutex->lock();
			mutex->unlock();
			sum += int64_t(0);
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_MutexLockUnlock);

static void BM_CoreBind_StdRecursiveMutex(benchmark::State &state) {
	std::recursive_mutex mutex;
	bench_core_bind_times.run(state, "std_recursive_mutex", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			mutex.lock();
			mutex.unlock();
			sum += int64_t(0);
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_StdRecursiveMutex);

static void BM_CoreBind_SemaphorePostWait(benchmark::State &state) {
	Ref<core_bind::Semaphore> semaphore;
	semaphore.instantiate();
	bench_core_bind_times.run(state, "semaphore_post_wait", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			semaphore->post(1);
			semaphore->wait();
			sum += int64_t(0);
		}
		return sum;
	});
}
BENCHMARK(BM_CoreBind_SemaphorePostWait);

static void BM_CoreBind_SemTPostWait(benchmark::State &state) {
	sem_t semaphore;
	sem_init(&semaphore, 0, 0);
	bench_core_bind_times.run(state, "sem_t_post_wait", 0, [&] {
		int64_t sum = 0;
		for (int i = 0; i < BENCH_CORE_BIND_BATCH; i++) {
			sem_post(&semaphore);
			sem_wait(&semaphore);
			sum += int64_t(0);
		}
		return sum;
	});
	sem_destroy(&semaphore);
}
BENCHMARK(BM_CoreBind_SemTPostWait);

namespace {
class BenchThreadTarget : public Object {
public:
	int work() { return 1; }
};
} // namespace

static void BM_CoreBind_ThreadStartJoin(benchmark::State &state) {
	ClassDB::register_class<core_bind::Thread>();
	BenchThreadTarget target;
	const Callable callable = callable_mp(&target, &BenchThreadTarget::work);
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	bench_core_bind_times.run(state, "thread_start_join", 0, [&] {
		thread->start(callable);
		return int(thread->wait_to_finish());
	});
}
BENCHMARK(BM_CoreBind_ThreadStartJoin);

static void BM_CoreBind_StdThreadStartJoin(benchmark::State &state) {
	bench_core_bind_times.run(state, "std_thread_start_join", 0, [&] {
		int result = 0;
		std::thread thread([&result] { result = 1; });
		thread.join();
		return result;
	});
}
BENCHMARK(BM_CoreBind_StdThreadStartJoin);

static Vector<uint8_t> bench_base64_input() {
	Vector<uint8_t> bytes;
	bytes.resize(1 << 16);
	for (int i = 0; i < bytes.size(); i++) {
		bytes.write[i] = uint8_t(i * 131 + 7);
	}
	return bytes;
}

static void BM_CoreBind_RawToBase64(benchmark::State &state) {
	static core_bind::Marshalls marshalls;
	const Vector<uint8_t> bytes = bench_base64_input();
	bench_core_bind_times.run(state, "raw_to_base64", bytes.size(), [&] {
		return marshalls.raw_to_base64(bytes).length();
	});
}
BENCHMARK(BM_CoreBind_RawToBase64);

#ifdef BENCH_CORE_BIND_OPENSSL
static void BM_CoreBind_EvpEncodeBlock(benchmark::State &state) {
	const Vector<uint8_t> bytes = bench_base64_input();
	std::vector<unsigned char> out(bytes.size() / 3 * 4 + 8);
	bench_core_bind_times.run(state, "evp_encode_block", bytes.size(), [&] {
		return EVP_EncodeBlock(out.data(), bytes.ptr(), bytes.size());
	});
}
BENCHMARK(BM_CoreBind_EvpEncodeBlock);
#endif

static void BM_CoreBind_TriangulateDelaunay(benchmark::State &state) {
	const Vector<Vector2> points = bench_random_points(int(state.range(0)), 7);
	bench_core_bind_times.run(state, "triangulate_delaunay", 0, [&] {
		return bench_geometry_2d().triangulate_delaunay(points).size();
	});
}
BENCHMARK(BM_CoreBind_TriangulateDelaunay)->Arg(300);

static void BM_CoreBind_ConvexHull(benchmark::State &state) {
	const Vector<Vector2> points = bench_random_points(int(state.range(0)), 11);
	bench_core_bind_times.run(state, "convex_hull", 0, [&] {
		return bench_geometry_2d().convex_hull(points).size();
	});
}
BENCHMARK(BM_CoreBind_ConvexHull)->Arg(10000);

#ifdef BENCH_CORE_BIND_QHULL
// Runs qhull on 2D points with the given options; answers the number of facets.
static int bench_qhull(const Vector<Vector2> &p_points, const char *p_options) {
	std::vector<coordT> coordinates;
	for (const Vector2 &point : p_points) {
		coordinates.push_back(point.x);
		coordinates.push_back(point.y);
	}
	qhT qh_storage;
	qhT *qh = &qh_storage;
	QHULL_LIB_CHECK
	qh_zero(qh, nullptr);
	char options[64];
	snprintf(options, sizeof(options), "%s", p_options);
	int facets = 0;
	if (qh_new_qhull(qh, 2, int(p_points.size()), coordinates.data(), False, options, nullptr, nullptr) == 0) {
		facets = qh->num_facets;
	}
	qh_freeqhull(qh, !qh_ALL);
	int curlong, totlong;
	qh_memfreeshort(qh, &curlong, &totlong);
	return facets;
}

static void BM_CoreBind_QhullDelaunay(benchmark::State &state) {
	const Vector<Vector2> points = bench_random_points(int(state.range(0)), 7);
	bench_core_bind_times.run(state, "qhull_delaunay", 0, [&] {
		return bench_qhull(points, "qhull d Qbb Qt Qz");
	});
}
BENCHMARK(BM_CoreBind_QhullDelaunay)->Arg(300);

static void BM_CoreBind_QhullHull(benchmark::State &state) {
	const Vector<Vector2> points = bench_random_points(int(state.range(0)), 11);
	bench_core_bind_times.run(state, "qhull_hull", 0, [&] {
		return bench_qhull(points, "qhull");
	});
}
BENCHMARK(BM_CoreBind_QhullHull)->Arg(10000);
#endif

static Vector<Vector2> bench_atlas_sizes() {
	std::mt19937 rng(3);
	std::uniform_int_distribution<int> side(4, 64);
	Vector<Vector2> sizes;
	for (int i = 0; i < 500; i++) {
		sizes.push_back(Vector2(side(rng), side(rng)));
	}
	return sizes;
}

static void BM_CoreBind_MakeAtlas(benchmark::State &state) {
	const Vector<Vector2> sizes = bench_atlas_sizes();
	bench_core_bind_times.run(state, "make_atlas", 0, [&] {
		return bench_geometry_2d().make_atlas(sizes).size();
	});
}
BENCHMARK(BM_CoreBind_MakeAtlas);

#ifdef BENCH_CORE_BIND_STB
static void BM_CoreBind_StbRectPack(benchmark::State &state) {
	const Vector<Vector2> sizes = bench_atlas_sizes();
	std::vector<stbrp_rect> rects(sizes.size());
	std::vector<stbrp_node> nodes(4096);
	bench_core_bind_times.run(state, "stb_rect_pack", 0, [&] {
		for (int i = 0; i < sizes.size(); i++) {
			rects[i] = stbrp_rect{};
			rects[i].id = i;
			rects[i].w = int(sizes[i].x);
			rects[i].h = int(sizes[i].y);
		}
		stbrp_context context;
		stbrp_init_target(&context, 4096, 4096, nodes.data(), int(nodes.size()));
		return stbrp_pack_rects(&context, rects.data(), int(rects.size()));
	});
}
BENCHMARK(BM_CoreBind_StbRectPack);
#endif
