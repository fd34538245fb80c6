// Throughput of the text notation on a scene-like text of about 10 MB: node tags with fields, and
// assignments of transforms, colours, vectors, packed arrays, string arrays and dictionaries.
// - read, file stream with read-ahead: the tags and assignments through parse_tag_assign_eof over a file
//   in memory, as config files and the project settings are read;
// - read, file stream without read-ahead: the same one byte per refill, as the scene loader reads;
// - read, string stream: the same text as code points;
// - Lua: Lua 5.4 compiling and running "return {...}" holding the same data as nested tables;
// - write: the values read, written back with write_to_string.
// A table of MB/s (of each side's own text) and of the ratio of times for the same data is printed at exit.

#include "core/io/file_access_memory.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#ifdef ORVID_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

static constexpr int BENCH_PARSER_NODES = 24000;

// The scene text and the same data as a Lua table constructor, built once.
struct BenchParserTexts {
	std::string scene;
	std::string lua;
};

static const BenchParserTexts &bench_parser_texts() {
	static const BenchParserTexts texts = [] {
		BenchParserTexts t;
		t.scene.reserve(11 << 20);
		t.lua.reserve(11 << 20);
		t.lua += "return {\n";
		char buffer[2048];
		for (int i = 0; i < BENCH_PARSER_NODES; i++) {
			const double x = i * 0.25;
			const double y = -i * 1.5;
			const double z = i / 7.0;
			snprintf(buffer, sizeof(buffer),
					"[node name=\"Node_%d\" type=\"MeshInstance3D\" parent=\"Root/Branch_%d\"]\n"
					"transform = Transform3D(1, 0, 0, 0, 0.707107, -0.707107, 0, 0.707107, 0.707107, %.6g, %.6g, %.6g)\n"
					"visible = true\n"
					"layers = %d\n"
					"modulate = Color(0.1, 0.5, 0.25, 1)\n"
					"tags = PackedStringArray(\"static\", \"group_%d\")\n"
					"points = PackedVector3Array(0.5, 1.25, -3, %.6g, 2, 0.125, 4, -0.5, %d)\n"
					"metadata/info = {\n\"id\": %d,\n\"name\": \"n%d\",\n\"weight\": 0.75\n}\n\n",
					i, i % 97, x, y, z, i, i % 13, x, i, i, i);
			t.scene += buffer;
			snprintf(buffer, sizeof(buffer),
					"{tag=\"node\", name=\"Node_%d\", type=\"MeshInstance3D\", parent=\"Root/Branch_%d\",\n"
					"transform={1, 0, 0, 0, 0.707107, -0.707107, 0, 0.707107, 0.707107, %.6g, %.6g, %.6g},\n"
					"visible=true,\n"
					"layers=%d,\n"
					"modulate={0.1, 0.5, 0.25, 1},\n"
					"tags={\"static\", \"group_%d\"},\n"
					"points={0.5, 1.25, -3, %.6g, 2, 0.125, 4, -0.5, %d},\n"
					"metadata={id=%d, name=\"n%d\", weight=0.75}},\n\n",
					i, i % 97, x, y, z, i, i % 13, x, i, i, i);
			t.lua += buffer;
		}
		t.lua += "}\n";
		return t;
	}();
	return texts;
}

enum BenchParserForm {
	BENCH_PARSER_READ_AHEAD,
	BENCH_PARSER_ONE_BY_ONE,
	BENCH_PARSER_STRING,
	BENCH_PARSER_LUA,
	BENCH_PARSER_WRITE,
	BENCH_PARSER_FORMS,
};

struct BenchParserResults {
	double seconds[BENCH_PARSER_FORMS] = {};
	double megabytes[BENCH_PARSER_FORMS] = {};

	void keep_best(BenchParserForm p_form, double p_seconds, double p_megabytes) {
		if (seconds[p_form] == 0 || p_seconds < seconds[p_form]) {
			seconds[p_form] = p_seconds;
			megabytes[p_form] = p_megabytes;
		}
	}

	~BenchParserResults() {
		static const char *const names[BENCH_PARSER_FORMS] = { "read, file, read-ahead", "read, file, byte by byte", "read, string stream", "Lua load(\"return {...}\")", "write_to_string" };
		printf("\nText notation on a scene of %d nodes (MB/s of each side's own text; time ratio for the same data):\n", BENCH_PARSER_NODES);
		printf("%-28s %10s %10s %12s\n", "form", "MB", "MB/s", "time / Lua");
		for (int f = 0; f < BENCH_PARSER_FORMS; f++) {
			if (seconds[f] == 0) {
				continue;
			}
			const double lua = seconds[BENCH_PARSER_LUA];
			printf("%-28s %10.2f %10.1f %12.2f\n", names[f], megabytes[f], megabytes[f] / seconds[f], lua > 0 ? seconds[f] / lua : 0.0);
		}
	}
};

static BenchParserResults bench_parser_results;

// Reads every tag and assignment; returns the values of the assignments.
static Array bench_parser_read(VariantParser::Stream *p_stream) {
	Array values;
	int line = 1;
	VariantParser::Tag tag;
	String assign;
	String err;
	while (true) {
		Variant value;
		const Error result = VariantParser::parse_tag_assign_eof(p_stream, line, err, tag, assign, value, nullptr, false);
		if (result == ERR_FILE_EOF) {
			return values;
		}
		if (result != OK) {
			fprintf(stderr, "bench: parse error at line %d: %s\n", line, err.utf8().get_data());
			return values;
		}
		if (!assign.is_empty()) {
			values.push_back(value);
		}
	}
}

static void BM_TextNotationRead(benchmark::State &p_state) {
	const BenchParserForm form = BenchParserForm(p_state.range(0));
	const std::string &scene = bench_parser_texts().scene;
	String text;
	if (form == BENCH_PARSER_STRING) {
		text.parse_utf8(scene.data(), int64_t(scene.size()));
	}
	int64_t values = 0;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		Array read;
		if (form == BENCH_PARSER_STRING) {
			VariantParser::StreamString stream;
			stream.text = text;
			read = bench_parser_read(&stream);
		} else {
			Ref<FileAccessMemory> file;
			file.instantiate();
			file->open_custom((const uint8_t *)scene.data(), scene.size());
			VariantParser::StreamFile stream(form == BENCH_PARSER_READ_AHEAD);
			stream.file = file;
			read = bench_parser_read(&stream);
		}
		values = read.size();
		bench_parser_results.keep_best(form, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), scene.size() / 1e6);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(scene.size()));
	p_state.counters["values"] = double(values);
}
BENCHMARK(BM_TextNotationRead)->Arg(BENCH_PARSER_READ_AHEAD)->Arg(BENCH_PARSER_ONE_BY_ONE)->Arg(BENCH_PARSER_STRING)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TextNotationWrite(benchmark::State &p_state) {
	const std::string &scene = bench_parser_texts().scene;
	VariantParser::StreamString stream;
	stream.text.parse_utf8(scene.data(), int64_t(scene.size()));
	const Array values = bench_parser_read(&stream);
	int64_t written = 0;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		written = 0;
		String text;
		for (int64_t i = 0; i < values.size(); i++) {
			VariantWriter::write_to_string(values[i], text);
			written += text.length();
		}
		bench_parser_results.keep_best(BENCH_PARSER_WRITE, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), written / 1e6);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * written);
}
BENCHMARK(BM_TextNotationWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef ORVID_BENCH_LUA
static void BM_TextNotationLua(benchmark::State &p_state) {
	const std::string &lua_text = bench_parser_texts().lua;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		lua_State *L = luaL_newstate();
		if (luaL_loadbuffer(L, lua_text.data(), lua_text.size(), "scene") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
			fprintf(stderr, "bench: Lua failed: %s\n", lua_tostring(L, -1));
		}
		benchmark::DoNotOptimize(lua_rawlen(L, -1));
		// Both sides are timed up to the finished values, without their release.
		bench_parser_results.keep_best(BENCH_PARSER_LUA, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), lua_text.size() / 1e6);
		lua_close(L);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(lua_text.size()));
}
BENCHMARK(BM_TextNotationLua)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
