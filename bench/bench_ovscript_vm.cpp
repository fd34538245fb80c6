// The OVScript virtual machine against Lua 5.4 in the same binary: the same algorithms written in both,
// each script run typed (every variable and parameter declared) and untyped, the results checked
// against each other, and only the run timed (compilation happens once, before the loop). The C++ to
// script call path, await and resume, and compilation itself are measured beside them.

#include "bench/bench_ovscript_support.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "drivers/unix/file_access_unix.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/register_types.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

namespace {

// The classes scripts extend and the language, made once for the whole binary.
void bench_vm_setup() {
	static bool ready = false;
	if (ready) {
		return;
	}
	ready = true;
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
	}
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
	if (OVScriptLanguage::get_singleton() == nullptr) {
		initialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		OVScriptLanguage::get_singleton()->init();
	}
}

// A compiled script and one instance of it, made once per source.
struct BenchScript {
	Ref<OVScript> script;
	Variant instance;
};

BenchScript &bench_script(const char *p_source) {
	static HashMap<String, BenchScript> scripts;
	const String source = String::utf8(p_source);
	if (!scripts.has(source)) {
		bench_vm_setup();
		BenchScript entry;
		entry.script.instantiate();
		entry.script->set_source_code(source);
		const Error error = entry.script->reload();
		CRASH_COND_MSG(error != OK, "A benchmark script does not compile.");
		Callable::CallError call_error;
		entry.instance = entry.script->_new(nullptr, 0, call_error);
		scripts.insert(source, entry);
	}
	return scripts[source];
}

Variant run_script(BenchScript &p_script, const char *p_method, const Variant &p_argument) {
	static StringName names[8];
	static const char *texts[8] = {};
	int slot = 0;
	while (texts[slot] != nullptr && texts[slot] != p_method) {
		slot++;
	}
	if (texts[slot] == nullptr) {
		texts[slot] = p_method;
		names[slot] = StringName(p_method);
	}
	const Variant *args[1] = { &p_argument };
	Callable::CallError error;
	return p_script.instance.get_validated_object()->callp(names[slot], args, 1, error);
}

#ifdef ORVID_BENCH_LUA
lua_State *bench_lua(const char *p_source) {
	static HashMap<String, lua_State *> states;
	const String key = String::utf8(p_source);
	if (!states.has(key)) {
		lua_State *state = luaL_newstate();
		luaL_openlibs(state);
		CRASH_COND_MSG(luaL_loadbuffer(state, p_source, strlen(p_source), "bench") != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK, "A benchmark Lua program does not load.");
		states.insert(key, state);
	}
	return states[key];
}

double run_lua(lua_State *p_state, const char *p_function, double p_argument) {
	lua_getglobal(p_state, p_function);
	lua_pushnumber(p_state, p_argument);
	if (lua_pcall(p_state, 1, 1, 0) != LUA_OK) {
		return NAN;
	}
	const double result = lua_tonumber(p_state, -1);
	lua_pop(p_state, 1);
	return result;
}

lua_Integer run_lua_integer(lua_State *p_state, const char *p_function, lua_Integer p_argument) {
	lua_getglobal(p_state, p_function);
	lua_pushinteger(p_state, p_argument);
	if (lua_pcall(p_state, 1, 1, 0) != LUA_OK) {
		return -1;
	}
	const lua_Integer result = lua_tointeger(p_state, -1);
	lua_pop(p_state, 1);
	return result;
}
#endif

// One algorithm: its typed and untyped script, its Lua program, the argument and the expected result.
struct BenchProgram {
	const char *typed;
	const char *untyped;
	const char *lua;
	int64_t argument;
	double expected;
	// Float results are compared within a margin: the scripts' vectors hold 32-bit components.
	double tolerance;
};

const BenchProgram fib_program = {
	"func run(n: int) -> int:\n\tif n < 2:\n\t\treturn n\n\treturn run(n - 1) + run(n - 2)\n",
	"func run(n):\n\tif n < 2:\n\t\treturn n\n\treturn run(n - 1) + run(n - 2)\n",
	"function run(n) if n < 2 then return n end return run(n - 1) + run(n - 2) end",
	22, 17711, 0
};

const BenchProgram loops_program = {
	"func run(n: int) -> int:\n\tvar s: int = 0\n\tfor i in n:\n\t\tfor j in 100:\n\t\t\ts += (i * j) & 1023\n\treturn s\n",
	"func run(n):\n\tvar s = 0\n\tfor i in n:\n\t\tfor j in 100:\n\t\t\ts += (i * j) & 1023\n\treturn s\n",
	"function run(n) local s = 0 for i = 0, n - 1 do for j = 0, 99 do s = s + ((i * j) & 1023) end end return s end",
	2000, 100639504, 0
};

// Five bodies under gravity, from the same start on every run.
const BenchProgram nbody_program = {
	"func run(steps: int) -> float:\n"
	"\tvar pos: Array[Vector3] = [Vector3(0, 0, 0), Vector3(4.84, -1.16, -0.10), Vector3(8.34, 4.12, -0.40), Vector3(12.89, -15.11, -0.22), Vector3(15.37, -25.91, 0.17)]\n"
	"\tvar vel: Array[Vector3] = [Vector3(0, 0, 0), Vector3(0.60, 2.81, -0.02), Vector3(-1.01, 1.82, 0.008), Vector3(1.08, 0.86, -0.01), Vector3(0.97, 0.59, -0.03)]\n"
	"\tvar mass: Array[float] = [39.47, 0.037, 0.011, 0.0017, 0.002]\n"
	"\tvar dt: float = 0.01\n"
	"\tfor s in steps:\n"
	"\t\tfor i in 5:\n"
	"\t\t\tfor j in range(i + 1, 5):\n"
	"\t\t\t\tvar d: Vector3 = pos[i] - pos[j]\n"
	"\t\t\t\tvar d2: float = d.length_squared()\n"
	"\t\t\t\tvar mag: float = dt / (d2 * sqrt(d2))\n"
	"\t\t\t\tvel[i] -= d * (mass[j] * mag)\n"
	"\t\t\t\tvel[j] += d * (mass[i] * mag)\n"
	"\t\tfor i in 5:\n"
	"\t\t\tpos[i] += vel[i] * dt\n"
	"\tvar e: float = 0.0\n"
	"\tfor i in 5:\n"
	"\t\te += mass[i] * vel[i].length_squared()\n"
	"\treturn e\n",
	"func run(steps):\n"
	"\tvar pos = [Vector3(0, 0, 0), Vector3(4.84, -1.16, -0.10), Vector3(8.34, 4.12, -0.40), Vector3(12.89, -15.11, -0.22), Vector3(15.37, -25.91, 0.17)]\n"
	"\tvar vel = [Vector3(0, 0, 0), Vector3(0.60, 2.81, -0.02), Vector3(-1.01, 1.82, 0.008), Vector3(1.08, 0.86, -0.01), Vector3(0.97, 0.59, -0.03)]\n"
	"\tvar mass = [39.47, 0.037, 0.011, 0.0017, 0.002]\n"
	"\tvar dt = 0.01\n"
	"\tfor s in steps:\n"
	"\t\tfor i in 5:\n"
	"\t\t\tfor j in range(i + 1, 5):\n"
	"\t\t\t\tvar d = pos[i] - pos[j]\n"
	"\t\t\t\tvar d2 = d.length_squared()\n"
	"\t\t\t\tvar mag = dt / (d2 * sqrt(d2))\n"
	"\t\t\t\tvel[i] -= d * (mass[j] * mag)\n"
	"\t\t\t\tvel[j] += d * (mass[i] * mag)\n"
	"\t\tfor i in 5:\n"
	"\t\t\tpos[i] += vel[i] * dt\n"
	"\tvar e = 0.0\n"
	"\tfor i in 5:\n"
	"\t\te += mass[i] * vel[i].length_squared()\n"
	"\treturn e\n",
	"local function v(x, y, z) return { x = x, y = y, z = z } end\n"
	"function run(steps)\n"
	"  local pos = { v(0, 0, 0), v(4.84, -1.16, -0.10), v(8.34, 4.12, -0.40), v(12.89, -15.11, -0.22), v(15.37, -25.91, 0.17) }\n"
	"  local vel = { v(0, 0, 0), v(0.60, 2.81, -0.02), v(-1.01, 1.82, 0.008), v(1.08, 0.86, -0.01), v(0.97, 0.59, -0.03) }\n"
	"  local mass = { 39.47, 0.037, 0.011, 0.0017, 0.002 }\n"
	"  local dt = 0.01\n"
	"  for s = 1, steps do\n"
	"    for i = 1, 5 do\n"
	"      for j = i + 1, 5 do\n"
	"        local a, b = pos[i], pos[j]\n"
	"        local d = v(a.x - b.x, a.y - b.y, a.z - b.z)\n"
	"        local d2 = d.x * d.x + d.y * d.y + d.z * d.z\n"
	"        local mag = dt / (d2 * math.sqrt(d2))\n"
	"        local vi, vj, mi, mj = vel[i], vel[j], mass[j] * mag, mass[i] * mag\n"
	"        vel[i] = v(vi.x - d.x * mi, vi.y - d.y * mi, vi.z - d.z * mi)\n"
	"        vel[j] = v(vj.x + d.x * mj, vj.y + d.y * mj, vj.z + d.z * mj)\n"
	"      end\n"
	"    end\n"
	"    for i = 1, 5 do\n"
	"      local p, q = pos[i], vel[i]\n"
	"      pos[i] = v(p.x + q.x * dt, p.y + q.y * dt, p.z + q.z * dt)\n"
	"    end\n"
	"  end\n"
	"  local e = 0.0\n"
	"  for i = 1, 5 do local q = vel[i] e = e + mass[i] * (q.x * q.x + q.y * q.y + q.z * q.z) end\n"
	"  return e\n"
	"end\n",
	1000, 0.336234644, 0.005
};

const BenchProgram methods_program = {
	"class Counter:\n\tvar total: int = 0\n\tfunc add(x: int) -> void:\n\t\ttotal += x\nfunc run(n: int) -> int:\n\tvar c: Counter = Counter.new()\n\tfor i in n:\n\t\tc.add(i)\n\treturn c.total\n",
	"class Counter:\n\tvar total = 0\n\tfunc add(x):\n\t\ttotal += x\nfunc run(n):\n\tvar c = Counter.new()\n\tfor i in n:\n\t\tc.add(i)\n\treturn c.total\n",
	"Counter = {} Counter.__index = Counter\n"
	"function Counter.new() return setmetatable({ total = 0 }, Counter) end\n"
	"function Counter:add(x) self.total = self.total + x end\n"
	"function run(n) local c = Counter.new() for i = 0, n - 1 do c:add(i) end return c.total end",
	100000, 4999950000.0, 0
};

const BenchProgram trees_program = {
	"func make(d: int) -> Array:\n\tif d == 0:\n\t\treturn [null, null]\n\treturn [make(d - 1), make(d - 1)]\n"
	"func check(t: Array) -> int:\n\tif t[0] == null:\n\t\treturn 1\n\treturn 1 + check(t[0]) + check(t[1])\n"
	"func run(depth: int) -> int:\n\treturn check(make(depth))\n",
	"func make(d):\n\tif d == 0:\n\t\treturn [null, null]\n\treturn [make(d - 1), make(d - 1)]\n"
	"func check(t):\n\tif t[0] == null:\n\t\treturn 1\n\treturn 1 + check(t[0]) + check(t[1])\n"
	"func run(depth):\n\treturn check(make(depth))\n",
	"local function make(d) if d == 0 then return { false, false } end return { make(d - 1), make(d - 1) } end\n"
	"local function check(t) if not t[1] then return 1 end return 1 + check(t[1]) + check(t[2]) end\n"
	"function run(depth) return check(make(depth)) end",
	14, 32767, 0
};

const BenchProgram strings_program = {
	"func run(n: int) -> int:\n\tvar s: String = \"\"\n\tfor i in n:\n\t\ts += str(i)\n\t\ts += \",\"\n\treturn s.length()\n",
	"func run(n):\n\tvar s = \"\"\n\tfor i in n:\n\t\ts += str(i)\n\t\ts += \",\"\n\treturn s.length()\n",
	"function run(n) local s = \"\" for i = 0, n - 1 do s = s .. tostring(i) s = s .. \",\" end return #s end",
	2000, 8890, 0
};

const BenchProgram int_keys_program = {
	"func run(n: int) -> int:\n\tvar d: Dictionary = {}\n\tfor i in n:\n\t\td[i] = i * 2\n\tvar s: int = 0\n\tfor i in n:\n\t\ts += d[i]\n\treturn s\n",
	"func run(n):\n\tvar d = {}\n\tfor i in n:\n\t\td[i] = i * 2\n\tvar s = 0\n\tfor i in n:\n\t\ts += d[i]\n\treturn s\n",
	"function run(n) local d = {} for i = 0, n - 1 do d[i] = i * 2 end local s = 0 for i = 0, n - 1 do s = s + d[i] end return s end",
	20000, 399980000, 0
};

const BenchProgram string_keys_program = {
	"func run(n: int) -> int:\n\tvar d: Dictionary = {}\n\tfor i in n:\n\t\td[\"k\" + str(i)] = i\n\tvar s: int = 0\n\tfor i in n:\n\t\ts += d[\"k\" + str(i)]\n\treturn s\n",
	"func run(n):\n\tvar d = {}\n\tfor i in n:\n\t\td[\"k\" + str(i)] = i\n\tvar s = 0\n\tfor i in n:\n\t\ts += d[\"k\" + str(i)]\n\treturn s\n",
	"function run(n) local d = {} for i = 0, n - 1 do d[\"k\" .. tostring(i)] = i end local s = 0 for i = 0, n - 1 do s = s + d[\"k\" .. tostring(i)] end return s end",
	10000, 49995000, 0
};

void check_result(benchmark::State &p_state, double p_value, const BenchProgram &p_program) {
	if (std::abs(p_value - p_program.expected) > p_program.tolerance) {
		p_state.SkipWithError("wrong result");
	}
}

void bench_script_program(benchmark::State &p_state, const BenchProgram &p_program, bool p_typed) {
	BenchScript &script = bench_script(p_typed ? p_program.typed : p_program.untyped);
	const Variant argument = p_program.argument;
	Variant result;
	for (auto _ : p_state) {
		result = run_script(script, "run", argument);
	}
	check_result(p_state, double(result), p_program);
}

#ifdef ORVID_BENCH_LUA
void bench_lua_program(benchmark::State &p_state, const BenchProgram &p_program) {
	lua_State *state = bench_lua(p_program.lua);
	double result = 0;
	for (auto _ : p_state) {
		result = run_lua(state, "run", double(p_program.argument));
	}
	check_result(p_state, result, p_program);
}
#endif

#define BENCH_VM_PROGRAM(m_name, m_program)                                                                   \
	void BM_OVScriptVM_##m_name##_Typed(benchmark::State &p_state) { bench_script_program(p_state, m_program, true); } \
	BENCHMARK(BM_OVScriptVM_##m_name##_Typed)->Unit(benchmark::kMicrosecond);                                     \
	void BM_OVScriptVM_##m_name##_Untyped(benchmark::State &p_state) { bench_script_program(p_state, m_program, false); } \
	BENCHMARK(BM_OVScriptVM_##m_name##_Untyped)->Unit(benchmark::kMicrosecond);

BENCH_VM_PROGRAM(Fib, fib_program)
BENCH_VM_PROGRAM(Loops, loops_program)
BENCH_VM_PROGRAM(NBody, nbody_program)
BENCH_VM_PROGRAM(MethodCalls, methods_program)
BENCH_VM_PROGRAM(BinaryTrees, trees_program)
BENCH_VM_PROGRAM(StringBuilding, strings_program)
BENCH_VM_PROGRAM(DictionaryIntKeys, int_keys_program)
BENCH_VM_PROGRAM(DictionaryStringKeys, string_keys_program)

#ifdef ORVID_BENCH_LUA
#define BENCH_LUA_PROGRAM(m_name, m_program)                                                        \
	void BM_LuaVM_##m_name(benchmark::State &p_state) { bench_lua_program(p_state, m_program); } \
	BENCHMARK(BM_LuaVM_##m_name)->Unit(benchmark::kMicrosecond);

BENCH_LUA_PROGRAM(Fib, fib_program)
BENCH_LUA_PROGRAM(Loops, loops_program)
BENCH_LUA_PROGRAM(NBody, nbody_program)
BENCH_LUA_PROGRAM(MethodCalls, methods_program)
BENCH_LUA_PROGRAM(BinaryTrees, trees_program)
BENCH_LUA_PROGRAM(StringBuilding, strings_program)
BENCH_LUA_PROGRAM(DictionaryIntKeys, int_keys_program)
BENCH_LUA_PROGRAM(DictionaryStringKeys, string_keys_program)
#endif

// The engine calling a script method through its object, as a node's "_process" is called each frame.
void BM_OVScriptVM_CallFromEngine(benchmark::State &p_state) {
	BenchScript &script = bench_script("var t: float = 0.0\nfunc _process(delta: float) -> void:\n\tt += delta\n");
	Object *object = script.instance.get_validated_object();
	const StringName process("_process");
	const Variant delta = 0.016;
	const Variant *args[1] = { &delta };
	for (auto _ : p_state) {
		Callable::CallError error;
		object->callp(process, args, 1, error);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_OVScriptVM_CallFromEngine);

#ifdef ORVID_BENCH_LUA
void BM_LuaVM_CallFromEngine(benchmark::State &p_state) {
	lua_State *state = bench_lua("t = 0.0\nfunction process(delta) t = t + delta end");
	for (auto _ : p_state) {
		lua_getglobal(state, "process");
		lua_pushnumber(state, 0.016);
		lua_pcall(state, 1, 0, 0);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_LuaVM_CallFromEngine);
#endif

// A function that awaits its object's signal in a loop, resumed once per emission.
void BM_OVScriptVM_AwaitResume(benchmark::State &p_state) {
	BenchScript &script = bench_script("signal ping\nvar count: int = 0\nfunc wait_forever() -> void:\n\twhile true:\n\t\tawait ping\n\t\tcount += 1\n");
	Object *object = script.instance.get_validated_object();
	Callable::CallError error;
	object->callp("wait_forever", nullptr, 0, error);
	const StringName ping("ping");
	for (auto _ : p_state) {
		object->emit_signalp(ping, nullptr, 0);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_OVScriptVM_AwaitResume);

#ifdef ORVID_BENCH_LUA
void BM_LuaVM_CoroutineResume(benchmark::State &p_state) {
	lua_State *state = bench_lua("count = 0\nco = coroutine.wrap(function() while true do coroutine.yield() count = count + 1 end end)\n");
	for (auto _ : p_state) {
		lua_getglobal(state, "co");
		lua_pcall(state, 0, 0, 0);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_LuaVM_CoroutineResume);
#endif

// Programs of typed functions of a dozen lines each, compiled whole.
const BenchOVScriptProgram &bench_compile_program(int64_t p_lines, bool p_lua) {
	static BenchOVScriptProgram programs[2];
	BenchOVScriptProgram &program = programs[p_lua ? 1 : 0];
	if (program.lines == 0) {
		bench_ovscript_fill(program, p_lines, [&](int p_index) {
			const std::string n = std::to_string(p_index);
			if (p_lua) {
				return "function compute_" + n + "(a, b)\n\tlocal value = a + b * 2 - (a % 3)\n\tif value > 10 and a ~= b then\n\t\tvalue = value - 1\n\telse\n\t\tvalue = value + 1\n\tend\n\tfor i = 0, 9 do\n\t\tvalue = value + i * 2\n\tend\n\treturn value\nend\n";
			}
			return "func compute_" + n + "(a: int, b: int) -> int:\n\tvar value: int = a + b * 2 - (a % 3)\n\tif value > 10 and a != b:\n\t\tvalue = value - 1\n\telse:\n\t\tvalue = value + 1\n\tfor i in 10:\n\t\tvalue = value + i * 2\n\treturn value\n\n";
		});
	}
	return program;
}

void BM_OVScriptVM_Compile(benchmark::State &p_state) {
	bench_vm_setup();
	const BenchOVScriptProgram &program = bench_compile_program(20000, false);
	for (auto _ : p_state) {
		Ref<OVScript> script;
		script.instantiate();
		script->set_source_code(program.text);
		if (script->reload() != OK) {
			p_state.SkipWithError("the program does not compile");
			break;
		}
	}
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_OVScriptVM_Compile)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_LUA
void BM_LuaVM_Compile(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_compile_program(20000, true);
	lua_State *state = luaL_newstate();
	for (auto _ : p_state) {
		if (luaL_loadbuffer(state, program.utf8.c_str(), program.utf8.size(), "bench") != LUA_OK) {
			p_state.SkipWithError("the program does not compile");
			break;
		}
		lua_pop(state, 1);
	}
	lua_close(state);
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_LuaVM_Compile)->Unit(benchmark::kMillisecond);
#endif

} // namespace
