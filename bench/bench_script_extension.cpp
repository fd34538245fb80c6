// What reaching a native extension costs. First a script-overridable method of a script language
// answered by an extension's C function (looked up once, then 10M calls through the dispatch), against
// a C++ virtual call of the same operation and a Lua call of a C function. Then the method binds an
// extension registers, in their three call forms (values, values read in place, native values) with 0,
// 3 and 6 integer arguments, against a raw call of the same C function. Also an engine class's
// overridable method on a hot path, A*'s cost, answered by an extension, against the same C++ virtual
// call. A table of ratios (above 1 is slower) is printed at exit, from the best pass of each case.
#include "core/extension/ovextension_method_bind.h"
#include "core/math/a_star.h"
#include "core/object/class_db.h"
#include "core/object/script_language_extension.h"

#include "bench/bench_best_time.h"
#include "tests/core/object/script_test_support.h"

#include <benchmark/benchmark.h>

#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

#include <string>

// ---- The "extension": plain C functions, as a library would hand them over. ----

extern "C" {
__attribute__((noinline)) void bench_ext_stack_level_line(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	*(int64_t *)r_ret = *(const int64_t *)p_args[0] + 1;
}

__attribute__((noinline)) void bench_ext_compute_cost(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	*(double *)r_ret = double(*(const int64_t *)p_args[0] + *(const int64_t *)p_args[1]);
}

static OVExtensionClassCallVirtual bench_ext_astar_lookup(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return *(const StringName *)p_name == StringName("_compute_cost") ? &bench_ext_compute_cost : nullptr;
}

static OVExtensionClassCallVirtual bench_ext_lookup(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return *(const StringName *)p_name == StringName("_debug_get_stack_level_line") ? &bench_ext_stack_level_line : nullptr;
}

__attribute__((noinline)) void bench_ext_sum_ptrcall(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	const int count = int(intptr_t(p_method_userdata));
	int64_t sum = 0;
	for (int i = 0; i < count; i++) {
		sum += *(const int64_t *)p_args[i];
	}
	*(int64_t *)r_ret = sum;
}

static void bench_ext_sum_call(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	int64_t sum = 0;
	for (int i = 0; i < p_argument_count; i++) {
		sum += int64_t(*(const Variant *)p_args[i]);
	}
	*(Variant *)r_return = sum;
	r_error->error = OVEXTENSION_CALL_OK;
}
}

// A language that answers in C++ itself.
class BenchNativeLanguage : public TestScriptLanguage {
public:
	__attribute__((noinline)) int debug_get_stack_level_line(int p_level) const override { return p_level + 1; }
};

struct BenchScriptExtensionState {
	ScriptLanguageExtension *extension_language = nullptr;
	ScriptLanguage *native_language = nullptr;
	MethodBind *binds[3] = {};
	Object *target = nullptr;
	AStar2D *astar = nullptr;
};

// Registers an extension class over p_parent whose overrides p_lookup finds, and makes p_object one.
static void bench_attach_extension(Object *p_object, ObjectOVExtension &r_record, const char *p_class, const char *p_parent, OVExtensionClassGetVirtual2 p_lookup) {
	r_record.class_name = p_class;
	r_record.parent_class_name = p_parent;
	r_record.is_abstract = true;
	r_record.get_virtual2 = p_lookup;
	ClassDB::register_extension_class(&r_record);
	ClassDB::set_object_extension_instance(p_object, p_class, &r_record);
}

static BenchScriptExtensionState &bench_script_extension_state() {
	static BenchScriptExtensionState state = [] {
		BenchScriptExtensionState s;
		ClassDB::register_class<ScriptLanguageExtension>(true);
		s.extension_language = memnew(ScriptLanguageExtension);
		static ObjectOVExtension record;
		bench_attach_extension(s.extension_language, record, "BenchExtensionLanguage", "ScriptLanguageExtension", &bench_ext_lookup);
		s.native_language = memnew(BenchNativeLanguage);

		static StringName names[3] = { StringName("sum0"), StringName("sum3"), StringName("sum6") };
		static StringName empty;
		static String empty_string;
		static OVExtensionPropertyInfo int_info = { OVEXTENSION_VARIANT_TYPE_INT, &empty, &empty, 0, &empty_string, 6 };
		static OVExtensionPropertyInfo args_info[6] = { int_info, int_info, int_info, int_info, int_info, int_info };
		const int counts[3] = { 0, 3, 6 };
		for (int i = 0; i < 3; i++) {
			OVExtensionClassMethodInfo info = {};
			info.name = &names[i];
			info.method_userdata = (void *)intptr_t(counts[i]);
			info.call_func = &bench_ext_sum_call;
			info.ptrcall_func = &bench_ext_sum_ptrcall;
			info.method_flags = OVEXTENSION_METHOD_FLAGS_DEFAULT;
			info.has_return_value = true;
			info.return_value_info = &int_info;
			info.argument_count = uint32_t(counts[i]);
			info.arguments_info = args_info;
			s.binds[i] = memnew(OVExtensionMethodBind(&info));
		}
		s.target = memnew(Object);

		ClassDB::register_class<AStar2D>();
		s.astar = memnew(AStar2D);
		static ObjectOVExtension astar_record;
		bench_attach_extension(s.astar, astar_record, "BenchExtensionAStar2D", "AStar2D", &bench_ext_astar_lookup);
		return s;
	}();
	return state;
}

// Each pass makes a batch of calls, so that the clock's own cost is spread over many.
static constexpr int BENCH_BATCH = 1000;

static BenchBestTimes bench_script_extension_times({
        { "virtual/extension", "virtual/c++" },
        { "virtual/lua", "virtual/c++" },
        { "astar_cost/extension", "virtual/c++" },
        { "bind0/call", "bind0/raw" },
        { "bind0/validated_call", "bind0/raw" },
        { "bind0/ptrcall", "bind0/raw" },
        { "bind3/call", "bind3/raw" },
        { "bind3/validated_call", "bind3/raw" },
        { "bind3/ptrcall", "bind3/raw" },
        { "bind6/call", "bind6/raw" },
        { "bind6/validated_call", "bind6/raw" },
        { "bind6/ptrcall", "bind6/raw" },
});

template <typename F>
static void bench_script_extension_run(benchmark::State &p_state, const std::string &p_name, F &&p_call) {
	bench_script_extension_times.run(p_state, p_name, 0, [&] {
		for (int i = 0; i < BENCH_BATCH; i++) {
			p_call();
		}
		return 0;
	});
}

static void BM_ScriptExtension_Virtual_Cpp(benchmark::State &p_state) {
	ScriptLanguage *language = bench_script_extension_state().native_language;
	int level = 1;
	bench_script_extension_run(p_state, "virtual/c++", [&] {
		benchmark::DoNotOptimize(language->debug_get_stack_level_line(level));
	});
}

static void BM_ScriptExtension_Virtual_Extension(benchmark::State &p_state) {
	ScriptLanguage *language = bench_script_extension_state().extension_language;
	int level = 1;
	if (language->debug_get_stack_level_line(level) != 2) {
		p_state.SkipWithError("the extension did not answer");
		return;
	}
	bench_script_extension_run(p_state, "virtual/extension", [&] {
		benchmark::DoNotOptimize(language->debug_get_stack_level_line(level));
	});
}

static void BM_ScriptExtension_AStarCost_Extension(benchmark::State &p_state) {
	AStar2D *astar = bench_script_extension_state().astar;
	int64_t from = 1;
	if (astar->_compute_cost(from, 2) != 3) {
		p_state.SkipWithError("the extension did not answer");
		return;
	}
	bench_script_extension_run(p_state, "astar_cost/extension", [&] {
		benchmark::DoNotOptimize(astar->_compute_cost(from, 2));
	});
}

#ifdef ORVID_BENCH_LUA
static int bench_lua_stack_level_line(lua_State *L) {
	lua_pushinteger(L, lua_tointeger(L, 1) + 1);
	return 1;
}

static void BM_ScriptExtension_Virtual_Lua(benchmark::State &p_state) {
	lua_State *L = luaL_newstate();
	bench_script_extension_run(p_state, "virtual/lua", [&] {
		lua_pushcfunction(L, &bench_lua_stack_level_line);
		lua_pushinteger(L, 1);
		lua_call(L, 1, 1);
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		lua_pop(L, 1);
	});
	lua_close(L);
}
BENCHMARK(BM_ScriptExtension_Virtual_Lua)->Iterations(10000);
#endif

static void BM_ScriptExtension_Bind(benchmark::State &p_state) {
	BenchScriptExtensionState &s = bench_script_extension_state();
	const int which = int(p_state.range(0));
	const int form = int(p_state.range(1));
	const int count = which * 3;
	MethodBind *bind = s.binds[which];
	const int64_t natives[6] = { 1, 2, 3, 4, 5, 6 };
	const void *native_args[6] = { &natives[0], &natives[1], &natives[2], &natives[3], &natives[4], &natives[5] };
	const Variant values[6] = { 1, 2, 3, 4, 5, 6 };
	const Variant *value_args[6] = { &values[0], &values[1], &values[2], &values[3], &values[4], &values[5] };
	static const char *const forms[] = { "raw", "call", "validated_call", "ptrcall" };
	const std::string name = "bind" + std::to_string(count) + "/" + forms[form];
	int64_t native_ret = 0;
	Variant ret = int64_t(0);
	Callable::CallError error;
	switch (form) {
		case 0:
			bench_script_extension_run(p_state, name, [&] {
				bench_ext_sum_ptrcall((void *)intptr_t(count), nullptr, native_args, &native_ret);
				benchmark::DoNotOptimize(native_ret);
			});
			break;
		case 1:
			bench_script_extension_run(p_state, name, [&] {
				ret = bind->call(s.target, value_args, count, error);
				benchmark::DoNotOptimize(ret);
			});
			break;
		case 2:
			bench_script_extension_run(p_state, name, [&] {
				bind->validated_call(s.target, value_args, &ret);
				benchmark::DoNotOptimize(ret);
			});
			break;
		default:
			bench_script_extension_run(p_state, name, [&] {
				bind->ptrcall(s.target, native_args, &native_ret);
				benchmark::DoNotOptimize(native_ret);
			});
			break;
	}
}

BENCHMARK(BM_ScriptExtension_Virtual_Cpp)->Iterations(10000);
BENCHMARK(BM_ScriptExtension_Virtual_Extension)->Iterations(10000);
BENCHMARK(BM_ScriptExtension_AStarCost_Extension)->Iterations(10000);
BENCHMARK(BM_ScriptExtension_Bind)->ArgsProduct({ { 0, 1, 2 }, { 0, 1, 2, 3 } });
