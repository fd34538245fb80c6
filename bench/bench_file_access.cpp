// Reading the same 8 MB of data from a plain file, from a pack file, from a stored and a deflated zip
// entry (all through FileAccess, in 64 KiB reads), and reading the lines of a 4 MB text with
// FileAccess::get_line against the C library's fgets. At exit the ratio of each pair's best time per
// pass is printed (above 1 means the first of the pair is slower).

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/pck_packer.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

static constexpr size_t BENCH_FILE_SIZE = 8 << 20;
static constexpr size_t BENCH_TEXT_SIZE = 4 << 20;

// The files every benchmark reads, made on first use in a scratch folder removed at exit.
struct BenchFiles {
	std::string dir;
	PackedData *packed = nullptr;

	BenchFiles() {
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

		char templ[] = "/tmp/orvid_bench_XXXXXX";
		dir = mkdtemp(templ);

		std::vector<uint8_t> data(BENCH_FILE_SIZE);
		uint32_t x = 1;
		for (size_t i = 0; i < data.size(); i++) {
			x = x * 1103515245u + 12345u;
			data[i] = (i / 512) % 4 ? (uint8_t)(i / 64) : (uint8_t)(x >> 16);
		}
		write(path("plain.bin"), data.data(), data.size());

		std::string text;
		x = 7;
		while (text.size() < BENCH_TEXT_SIZE) {
			x = x * 1103515245u + 12345u;
			text += std::string(20 + (x >> 16) % 100, (char)('a' + (x >> 8) % 26)) + "\n";
		}
		write(path("lines.txt"), text.data(), text.size());

		Ref<PCKPacker> packer;
		packer.instantiate();
		packer->pck_start(String::utf8(path("game.pck").c_str()));
		packer->add_file("res://packed.bin", String::utf8(path("plain.bin").c_str()));
		packer->flush();

		for (int method : { 0, Z_DEFLATED }) {
			zipFile zf = zipOpen(path(method ? "deflated.zip" : "stored.zip").c_str(), APPEND_STATUS_CREATE);
			zip_fileinfo info = {};
			zipOpenNewFileInZip(zf, method ? "deflated.bin" : "stored.bin", &info, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION);
			zipWriteInFileInZip(zf, data.data(), data.size());
			zipCloseFileInZip(zf);
			zipClose(zf, nullptr);
		}

		packed = memnew(PackedData);
		packed->add_pack_source(memnew(ZipArchive));
		packed->add_pack(String::utf8(path("game.pck").c_str()), false, 0);
		packed->add_pack(String::utf8(path("stored.zip").c_str()), false, 0);
		packed->add_pack(String::utf8(path("deflated.zip").c_str()), false, 0);
	}

	~BenchFiles() {
		memdelete(packed);
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}

	std::string path(const char *p_name) const { return dir + "/" + p_name; }

	static void write(const std::string &p_path, const void *p_data, size_t p_size) {
		FILE *f = fopen(p_path.c_str(), "wb");
		fwrite(p_data, 1, p_size, f);
		fclose(f);
	}
};

static BenchFiles &bench_files() {
	static BenchFiles files;
	return files;
}

static BenchBestTimes bench_file_times({
		{ "pack_read", "plain_read" },
		{ "zip_stored_read", "plain_read" },
		{ "zip_deflated_read", "plain_read" },
		{ "zip_stored_read", "zip_library_read" },
		{ "get_line", "fgets" },
});

template <typename F>
static void bench_file_run(benchmark::State &state, const char *p_name, int64_t p_bytes, F p_pass) {
	bench_files();
	bench_file_times.run(state, p_name, p_bytes, p_pass);
}

// Opens a path and reads it whole in 64 KiB steps; the sum of the bytes keeps the reads honest.
static uint64_t bench_read_whole(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	static uint8_t buf[65536];
	uint64_t sum = 0;
	while (true) {
		const int64_t got = f->get_buffer(buf, sizeof(buf));
		if (got <= 0) {
			break;
		}
		sum += buf[0] + buf[got - 1];
	}
	return sum;
}

static void BM_FileRead_Plain(benchmark::State &state) {
	const String path = String::utf8(bench_files().path("plain.bin").c_str());
	bench_file_run(state, "plain_read", BENCH_FILE_SIZE, [&] { return bench_read_whole(path); });
}
BENCHMARK(BM_FileRead_Plain)->Unit(benchmark::kMillisecond);

static void BM_FileRead_Pack(benchmark::State &state) {
	bench_file_run(state, "pack_read", BENCH_FILE_SIZE, [] { return bench_read_whole("res://packed.bin"); });
}
BENCHMARK(BM_FileRead_Pack)->Unit(benchmark::kMillisecond);

static void BM_FileRead_ZipStored(benchmark::State &state) {
	bench_file_run(state, "zip_stored_read", BENCH_FILE_SIZE, [] { return bench_read_whole("res://stored.bin"); });
}
BENCHMARK(BM_FileRead_ZipStored)->Unit(benchmark::kMillisecond);

static void BM_FileRead_ZipDeflated(benchmark::State &state) {
	bench_file_run(state, "zip_deflated_read", BENCH_FILE_SIZE, [] { return bench_read_whole("res://deflated.bin"); });
}
BENCHMARK(BM_FileRead_ZipDeflated)->Unit(benchmark::kMillisecond);

// The same stored entry read by the zip library through its own stdio functions: what reading a
// zip entry costs apart from the engine's files (mostly the checksum of every byte).
static void BM_FileRead_ZipLibrary(benchmark::State &state) {
	const std::string path = bench_files().path("stored.zip");
	bench_file_run(state, "zip_library_read", BENCH_FILE_SIZE, [&] {
		unzFile uf = unzOpen(path.c_str());
		unzLocateFile(uf, "stored.bin", 1);
		unzOpenCurrentFile(uf);
		static uint8_t buf[65536];
		uint64_t sum = 0;
		while (true) {
			const int got = unzReadCurrentFile(uf, buf, sizeof(buf));
			if (got <= 0) {
				break;
			}
			sum += buf[0] + buf[got - 1];
		}
		unzCloseCurrentFile(uf);
		unzClose(uf);
		return sum;
	});
}
BENCHMARK(BM_FileRead_ZipLibrary)->Unit(benchmark::kMillisecond);

static void BM_Lines_GetLine(benchmark::State &state) {
	const String path = String::utf8(bench_files().path("lines.txt").c_str());
	bench_file_run(state, "get_line", BENCH_TEXT_SIZE, [&] {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		int64_t total = 0;
		while (!f->eof_reached()) {
			total += f->get_line().length();
		}
		return total;
	});
}
BENCHMARK(BM_Lines_GetLine)->Unit(benchmark::kMillisecond);

// fgets and a decode of each line into a String, which is what get_line hands back.
static void BM_Lines_Fgets(benchmark::State &state) {
	const std::string path = bench_files().path("lines.txt");
	bench_file_run(state, "fgets", BENCH_TEXT_SIZE, [&] {
		FILE *f = fopen(path.c_str(), "rb");
		char line[4096];
		int64_t total = 0;
		while (fgets(line, sizeof(line), f)) {
			size_t len = strlen(line);
			while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) {
				len--;
			}
			total += String::utf8(line, len).length();
		}
		fclose(f);
		return total;
	});
}
BENCHMARK(BM_Lines_Fgets)->Unit(benchmark::kMillisecond);
