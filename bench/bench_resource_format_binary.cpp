// Loading binary resource files, in MB/s of file read, for two shapes of data saved once by the saver:
// - arrays: one resource holding large packed arrays (positions, normals, indices, colours), as meshes;
// - many: a resource with 2,000 built-in sub-resources of a few small properties each, as scenes.
// Each is read, plain and compressed, three ways:
// - from memory: the file's bytes already in memory, loaded into memory the previous pass gave back,
//   so the figure is the format's own cost with the heap warm and the destination in the cache (for
//   arrays, mostly a copy into reused blocks);
// - from memory into fresh memory: the same, after every page the heap kept free was given back to
//   the system outside the timing, so each pass faults its destination in as a first load does;
// - from a file on disk through the loader.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct BenchBinaryFiles {
	std::string dir;
	// Plain and compressed, per shape.
	String paths[2][2];
	std::vector<uint8_t> bytes[2][2];
};

Ref<Resource> bench_binary_arrays() {
	PackedVector3Array positions;
	PackedVector3Array normals;
	PackedInt32Array indices;
	PackedColorArray colors;
	for (int i = 0; i < 200000; i++) {
		positions.push_back(Vector3(i * 0.5f, -i * 0.25f, i % 97));
		normals.push_back(Vector3(0, 1, 0));
		indices.push_back(i * 3 % 200000);
		colors.push_back(Color(1, i % 256 / 255.0f, 0.5, 1));
	}
	Ref<Resource> res;
	res.instantiate();
	res->set_meta("positions", positions);
	res->set_meta("normals", normals);
	res->set_meta("indices", indices);
	res->set_meta("colors", colors);
	return res;
}

Ref<Resource> bench_binary_many() {
	Ref<Resource> main;
	main.instantiate();
	Array children;
	for (int i = 0; i < 2000; i++) {
		Ref<Resource> child;
		child.instantiate();
		child->set_meta("name", vformat("child_%d", i));
		child->set_meta("transform", Transform3D(Basis(), Vector3(i, 0, -i)));
		child->set_meta("weight", i * 0.125);
		child->set_meta("tags", PackedStringArray({ "a", "b" }));
		children.push_back(child);
	}
	main->set_meta("children", children);
	return main;
}

const BenchBinaryFiles &bench_binary_files() {
	static const BenchBinaryFiles files = [] {
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		ClassDB::register_class<Resource>();
		BenchBinaryFiles f;
		char templ[] = "/tmp/orvid_bench_res_XXXXXX";
		f.dir = mkdtemp(templ);
		Ref<ResourceFormatSaverBinary> saver;
		saver.instantiate();
		const Ref<Resource> shapes[2] = { bench_binary_arrays(), bench_binary_many() };
		for (int shape = 0; shape < 2; shape++) {
			for (int compressed = 0; compressed < 2; compressed++) {
				const std::string name = f.dir + "/shape" + std::to_string(shape) + (compressed ? "c" : "") + ".res";
				f.paths[shape][compressed] = String::utf8(name.c_str());
				saver->save(shapes[shape], f.paths[shape][compressed], compressed ? ResourceSaver::FLAG_COMPRESS : 0);
				const Vector<uint8_t> data = FileAccess::get_file_as_bytes(f.paths[shape][compressed]);
				f.bytes[shape][compressed].assign(data.ptr(), data.ptr() + data.size());
			}
		}
		return f;
	}();
	return files;
}

enum BenchBinarySource {
	BENCH_BINARY_MEMORY,
	BENCH_BINARY_MEMORY_FRESH,
	BENCH_BINARY_FILE,
};

// Arguments: the shape (0 arrays, 1 many), compressed (0 or 1), the source (a BenchBinarySource).
void BM_ResourceBinaryLoad(benchmark::State &state) {
	const int shape = int(state.range(0));
	const int compressed = int(state.range(1));
	const BenchBinarySource source = BenchBinarySource(state.range(2));
	const bool from_disk = source == BENCH_BINARY_FILE;
#ifndef __GLIBC__
	if (source == BENCH_BINARY_MEMORY_FRESH) {
		state.SkipWithError("giving the heap's free pages back needs the GNU C library");
		return;
	}
#endif
	const BenchBinaryFiles &files = bench_binary_files();
	const std::vector<uint8_t> &bytes = files.bytes[shape][compressed];
	Ref<ResourceFormatLoaderBinary> loader;
	loader.instantiate();
	for (auto _ : state) {
#ifdef __GLIBC__
		if (source == BENCH_BINARY_MEMORY_FRESH) {
			state.PauseTiming();
			malloc_trim(0);
			state.ResumeTiming();
		}
#endif
		Ref<Resource> res;
		if (from_disk) {
			res = loader->load(files.paths[shape][compressed], "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		} else {
			Ref<FileAccessMemory> f;
			f.instantiate();
			f->open_custom(bytes.data(), bytes.size());
			ResourceLoaderBinary reader;
			reader.set_local_path("res://bench.res");
			reader.set_res_path("res://bench.res");
			reader.set_cache_modes(ResourceFormatLoader::CACHE_MODE_IGNORE);
			reader.open(f);
			reader.load();
			res = reader.get_resource();
		}
		if (res.is_null()) {
			state.SkipWithError("the file did not load");
			break;
		}
		benchmark::DoNotOptimize(res.ptr());
		if (source == BENCH_BINARY_MEMORY_FRESH) {
			// The resource is freed untimed too, so the pass measures the load alone.
			state.PauseTiming();
			res.unref();
			state.ResumeTiming();
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
	state.counters["file_bytes"] = double(bytes.size());
}

} // namespace

BENCHMARK(BM_ResourceBinaryLoad)->ArgsProduct({ { 0, 1 }, { 0, 1 }, { BENCH_BINARY_MEMORY, BENCH_BINARY_MEMORY_FRESH, BENCH_BINARY_FILE } })->Unit(benchmark::kMillisecond);
