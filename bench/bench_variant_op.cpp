// The operator table's three call forms against a direct C++ expression and against Lua's VM running
// the same arithmetic, for four cases: int + int, float * float, Vector2 + Vector2 and Basis * Vector3.
// - checked: Variant::evaluate on values, the path of untyped script code;
// - validated: the slot's validated entry fetched once and called through its pointer on values that
//   already hold the result type, the path of typed script code;
// - pointer: the slot's pointer entry on raw native values, the path of native extensions;
// - direct: the C++ expression on native arrays;
// - Lua: a Lua 5.4 loop doing the same arithmetic on local numbers (a vector as two or three locals),
//   its body unrolled so that the loop's own instructions do not count.
// Each form runs over the same 1024 operand pairs. A table of times and ratios is printed at exit.
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef ORVID_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

static constexpr int BENCH_OP_PAIRS = 1024;

enum BenchOpCase {
	BENCH_OP_INT_ADD,
	BENCH_OP_FLOAT_MUL,
	BENCH_OP_VECTOR2_ADD,
	BENCH_OP_BASIS_XFORM,
	BENCH_OP_CASES,
};

enum BenchOpForm {
	BENCH_OP_CHECKED,
	BENCH_OP_VALIDATED,
	BENCH_OP_POINTER,
	BENCH_OP_DIRECT,
	BENCH_OP_LUA,
	BENCH_OP_FORMS,
};

struct BenchOpResults {
	double ns[BENCH_OP_CASES][BENCH_OP_FORMS] = {};

	void keep_best(BenchOpCase p_case, BenchOpForm p_form, double p_ns) {
		double &best = ns[p_case][p_form];
		if (best == 0 || p_ns < best) {
			best = p_ns;
		}
	}

	~BenchOpResults() {
		static const char *const case_names[BENCH_OP_CASES] = { "int + int", "float * float", "Vector2 + Vector2", "Basis * Vector3" };
		printf("\nOperator forms (ns per operation; ratios to the direct expression and to Lua):\n");
		printf("%-18s %9s %9s %9s %9s %9s | %8s %8s %8s | %8s %8s %8s\n", "case", "checked", "validated", "pointer", "direct", "Lua",
		        "chk/dir", "val/dir", "ptr/dir", "chk/Lua", "val/Lua", "ptr/Lua");
		for (int c = 0; c < BENCH_OP_CASES; c++) {
			const double *t = ns[c];
			if (t[BENCH_OP_CHECKED] == 0) {
				continue;
			}
			const double lua = t[BENCH_OP_LUA];
			printf("%-18s %9.2f %9.2f %9.2f %9.2f %9.2f | %8.1f %8.1f %8.1f | %8.2f %8.2f %8.2f\n", case_names[c],
			        t[BENCH_OP_CHECKED], t[BENCH_OP_VALIDATED], t[BENCH_OP_POINTER], t[BENCH_OP_DIRECT], lua,
			        t[BENCH_OP_CHECKED] / t[BENCH_OP_DIRECT], t[BENCH_OP_VALIDATED] / t[BENCH_OP_DIRECT], t[BENCH_OP_POINTER] / t[BENCH_OP_DIRECT],
			        lua > 0 ? t[BENCH_OP_CHECKED] / lua : 0, lua > 0 ? t[BENCH_OP_VALIDATED] / lua : 0, lua > 0 ? t[BENCH_OP_POINTER] / lua : 0);
		}
	}
};

static BenchOpResults bench_op_results;

static double bench_op_ns(benchmark::State &p_state, std::chrono::steady_clock::time_point p_start, int64_t p_per_iteration) {
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	const int64_t operations = int64_t(p_state.iterations()) * p_per_iteration;
	p_state.SetItemsProcessed(operations);
	return operations ? seconds * 1e9 / double(operations) : 0;
}

// The operands of each case as native values; the i-th pair differs for every i.
template <typename A, typename B, typename R>
struct BenchOpOperands {
	std::vector<A> left;
	std::vector<B> right;
	std::vector<R> result;
};

static BenchOpOperands<int64_t, int64_t, int64_t> bench_op_int_operands() {
	BenchOpOperands<int64_t, int64_t, int64_t> operands;
	for (int i = 0; i < BENCH_OP_PAIRS; i++) {
		operands.left.push_back(i * 7919);
		operands.right.push_back(i - 512);
	}
	operands.result.resize(BENCH_OP_PAIRS);
	return operands;
}

static BenchOpOperands<double, double, double> bench_op_float_operands() {
	BenchOpOperands<double, double, double> operands;
	for (int i = 0; i < BENCH_OP_PAIRS; i++) {
		operands.left.push_back(0.5 + i);
		operands.right.push_back(1.0 / (i + 1));
	}
	operands.result.resize(BENCH_OP_PAIRS);
	return operands;
}

static BenchOpOperands<Vector2, Vector2, Vector2> bench_op_vector2_operands() {
	BenchOpOperands<Vector2, Vector2, Vector2> operands;
	for (int i = 0; i < BENCH_OP_PAIRS; i++) {
		operands.left.push_back(Vector2(i, -i));
		operands.right.push_back(Vector2(0.25f * i, 3));
	}
	operands.result.resize(BENCH_OP_PAIRS);
	return operands;
}

static BenchOpOperands<Basis, Vector3, Vector3> bench_op_basis_operands() {
	BenchOpOperands<Basis, Vector3, Vector3> operands;
	for (int i = 0; i < BENCH_OP_PAIRS; i++) {
		operands.left.push_back(Basis(Vector3(0, 1, 0), 0.001f * i));
		operands.right.push_back(Vector3(i, 1, -i));
	}
	operands.result.resize(BENCH_OP_PAIRS);
	return operands;
}

template <typename Operands>
static void bench_op_checked(benchmark::State &p_state, BenchOpCase p_case, Variant::Operator p_op, const Operands &p_operands) {
	std::vector<Variant> left(p_operands.left.begin(), p_operands.left.end());
	std::vector<Variant> right(p_operands.right.begin(), p_operands.right.end());
	Variant result;
	bool valid = false;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_OP_PAIRS; i++) {
			Variant::evaluate(p_op, left[i], right[i], result, valid);
		}
		benchmark::DoNotOptimize(result);
	}
	bench_op_results.keep_best(p_case, BENCH_OP_CHECKED, bench_op_ns(p_state, start, BENCH_OP_PAIRS));
}

template <typename Operands>
static void bench_op_validated(benchmark::State &p_state, BenchOpCase p_case, Variant::Operator p_op, const Operands &p_operands) {
	std::vector<Variant> left(p_operands.left.begin(), p_operands.left.end());
	std::vector<Variant> right(p_operands.right.begin(), p_operands.right.end());
	std::vector<Variant> result(p_operands.result.begin(), p_operands.result.end());
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_op, left[0].get_type(), right[0].get_type());
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_OP_PAIRS; i++) {
			evaluator(&left[i], &right[i], &result[i]);
		}
		benchmark::DoNotOptimize(result.data());
		benchmark::ClobberMemory();
	}
	bench_op_results.keep_best(p_case, BENCH_OP_VALIDATED, bench_op_ns(p_state, start, BENCH_OP_PAIRS));
}

template <typename Operands>
static void bench_op_pointer(benchmark::State &p_state, BenchOpCase p_case, Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Operands p_operands) {
	const Variant::PTROperatorEvaluator evaluator = Variant::get_ptr_operator_evaluator(p_op, p_left, p_right);
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_OP_PAIRS; i++) {
			evaluator(&p_operands.left[i], &p_operands.right[i], &p_operands.result[i]);
		}
		benchmark::DoNotOptimize(p_operands.result.data());
		benchmark::ClobberMemory();
	}
	bench_op_results.keep_best(p_case, BENCH_OP_POINTER, bench_op_ns(p_state, start, BENCH_OP_PAIRS));
}

// The direct loop does one operation per pair, as the other forms do: vectorised across pairs it
// would measure a different operation (four or eight additions in one instruction).
#if defined(__clang__)
#define BENCH_OP_SCALAR_FUNCTION
#define BENCH_OP_SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#elif defined(__GNUC__)
#define BENCH_OP_SCALAR_FUNCTION __attribute__((optimize("no-tree-loop-vectorize")))
#define BENCH_OP_SCALAR_LOOP
#else
#define BENCH_OP_SCALAR_FUNCTION
#define BENCH_OP_SCALAR_LOOP
#endif

template <typename Operands, typename Expression>
BENCH_OP_SCALAR_FUNCTION static void bench_op_direct(benchmark::State &p_state, BenchOpCase p_case, Operands p_operands, Expression p_expression) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		BENCH_OP_SCALAR_LOOP
		for (int i = 0; i < BENCH_OP_PAIRS; i++) {
			p_operands.result[i] = p_expression(p_operands.left[i], p_operands.right[i]);
		}
		benchmark::DoNotOptimize(p_operands.result.data());
		benchmark::ClobberMemory();
	}
	bench_op_results.keep_best(p_case, BENCH_OP_DIRECT, bench_op_ns(p_state, start, BENCH_OP_PAIRS));
}

static void BM_OpIntAdd(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_OP_CHECKED:
			bench_op_checked(p_state, BENCH_OP_INT_ADD, Variant::OP_ADD, bench_op_int_operands());
			break;
		case BENCH_OP_VALIDATED:
			bench_op_validated(p_state, BENCH_OP_INT_ADD, Variant::OP_ADD, bench_op_int_operands());
			break;
		case BENCH_OP_POINTER:
			bench_op_pointer(p_state, BENCH_OP_INT_ADD, Variant::OP_ADD, Variant::INT, Variant::INT, bench_op_int_operands());
			break;
		default:
			bench_op_direct(p_state, BENCH_OP_INT_ADD, bench_op_int_operands(), [](int64_t a, int64_t b) { return a + b; });
	}
}
BENCHMARK(BM_OpIntAdd)->ArgName("form")->DenseRange(BENCH_OP_CHECKED, BENCH_OP_DIRECT);

static void BM_OpFloatMul(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_OP_CHECKED:
			bench_op_checked(p_state, BENCH_OP_FLOAT_MUL, Variant::OP_MULTIPLY, bench_op_float_operands());
			break;
		case BENCH_OP_VALIDATED:
			bench_op_validated(p_state, BENCH_OP_FLOAT_MUL, Variant::OP_MULTIPLY, bench_op_float_operands());
			break;
		case BENCH_OP_POINTER:
			bench_op_pointer(p_state, BENCH_OP_FLOAT_MUL, Variant::OP_MULTIPLY, Variant::FLOAT, Variant::FLOAT, bench_op_float_operands());
			break;
		default:
			bench_op_direct(p_state, BENCH_OP_FLOAT_MUL, bench_op_float_operands(), [](double a, double b) { return a * b; });
	}
}
BENCHMARK(BM_OpFloatMul)->ArgName("form")->DenseRange(BENCH_OP_CHECKED, BENCH_OP_DIRECT);

static void BM_OpVector2Add(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_OP_CHECKED:
			bench_op_checked(p_state, BENCH_OP_VECTOR2_ADD, Variant::OP_ADD, bench_op_vector2_operands());
			break;
		case BENCH_OP_VALIDATED:
			bench_op_validated(p_state, BENCH_OP_VECTOR2_ADD, Variant::OP_ADD, bench_op_vector2_operands());
			break;
		case BENCH_OP_POINTER:
			bench_op_pointer(p_state, BENCH_OP_VECTOR2_ADD, Variant::OP_ADD, Variant::VECTOR2, Variant::VECTOR2, bench_op_vector2_operands());
			break;
		default:
			bench_op_direct(p_state, BENCH_OP_VECTOR2_ADD, bench_op_vector2_operands(), [](const Vector2 &a, const Vector2 &b) { return a + b; });
	}
}
BENCHMARK(BM_OpVector2Add)->ArgName("form")->DenseRange(BENCH_OP_CHECKED, BENCH_OP_DIRECT);

// The basis is boxed in a value, so the checked and validated forms also follow one pointer per
// operand.
static void BM_OpBasisXform(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_OP_CHECKED:
			bench_op_checked(p_state, BENCH_OP_BASIS_XFORM, Variant::OP_MULTIPLY, bench_op_basis_operands());
			break;
		case BENCH_OP_VALIDATED:
			bench_op_validated(p_state, BENCH_OP_BASIS_XFORM, Variant::OP_MULTIPLY, bench_op_basis_operands());
			break;
		case BENCH_OP_POINTER:
			bench_op_pointer(p_state, BENCH_OP_BASIS_XFORM, Variant::OP_MULTIPLY, Variant::BASIS, Variant::VECTOR3, bench_op_basis_operands());
			break;
		default:
			bench_op_direct(p_state, BENCH_OP_BASIS_XFORM, bench_op_basis_operands(), [](const Basis &a, const Vector3 &b) { return a.xform(b); });
	}
}
BENCHMARK(BM_OpBasisXform)->ArgName("form")->DenseRange(BENCH_OP_CHECKED, BENCH_OP_DIRECT);

#ifdef ORVID_BENCH_LUA

// Each chunk takes the operation count and does that many operations of its case on locals, which
// Lua keeps in VM registers. The body is written BENCH_OP_LUA_UNROLL times per pass of the loop, so the
// loop's own instructions are spread over that many operations: the figure is the interpreter's cost
// per arithmetic instruction, as a script doing arithmetic pays it.
static constexpr int BENCH_OP_LUA_UNROLL = 16;
static_assert(BENCH_OP_PAIRS % BENCH_OP_LUA_UNROLL == 0);

struct BenchOpLuaCase {
	const char *locals;
	const char *body;
	const char *result;
};

static const BenchOpLuaCase bench_op_lua_cases[BENCH_OP_CASES] = {
	{ "local r, b = 0, 3", "r = r + b", "r" },
	{ "local r, b = 1.5, 1.0000001", "r = r * b", "r" },
	{ "local x, y, bx, by = 0.5, 1.5, 0.25, -0.25", "x = x + bx y = y + by", "x + y" },
	{ "local m00, m01, m02, m10, m11, m12, m20, m21, m22 = 0.8, 0, 0.6, 0, 1, 0, -0.6, 0, 0.8 local x, y, z = 1, 2, 3",
			"x, y, z = m00 * x + m01 * y + m02 * z, m10 * x + m11 * y + m12 * z, m20 * x + m21 * y + m22 * z", "x + y + z" },
};

static std::string bench_op_lua_chunk(BenchOpCase p_case) {
	const BenchOpLuaCase &c = bench_op_lua_cases[p_case];
	std::string chunk = std::string("local n = ... ") + c.locals + " for i = 1, n // " + std::to_string(BENCH_OP_LUA_UNROLL) + " do";
	for (int i = 0; i < BENCH_OP_LUA_UNROLL; i++) {
		chunk += std::string(" ") + c.body;
	}
	return chunk + " end return " + c.result;
}

static void BM_OpLua(benchmark::State &p_state) {
	const BenchOpCase c = BenchOpCase(p_state.range(0));
	lua_State *L = luaL_newstate();
	if (luaL_loadstring(L, bench_op_lua_chunk(c).c_str()) != LUA_OK) {
		p_state.SkipWithError("the Lua chunk does not load");
		lua_close(L);
		return;
	}
	double sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		lua_pushvalue(L, 1);
		lua_pushinteger(L, BENCH_OP_PAIRS);
		lua_call(L, 1, 1);
		sum += lua_tonumber(L, -1);
		lua_pop(L, 1);
	}
	benchmark::DoNotOptimize(sum);
	bench_op_results.keep_best(c, BENCH_OP_LUA, bench_op_ns(p_state, start, BENCH_OP_PAIRS));
	lua_close(L);
}
BENCHMARK(BM_OpLua)->ArgName("case")->DenseRange(BENCH_OP_INT_ADD, BENCH_OP_BASIS_XFORM);

#endif
