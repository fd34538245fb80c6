// Running a program to its end through the OS layer against posix_spawn and waitpid, the least a
// caller could do by hand: what the argument preparation and the fork cost on top.

#include "drivers/unix/os_unix.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

class BenchUnixOS : public OS_Unix {
public:
	void initialize() override {}
	void initialize_joypads() override {}
	void set_main_loop(MainLoop *p_main_loop) override {}
	void delete_main_loop() override {}
	void finalize() override {}
	bool _check_internal_feature_support(const String &p_feature) override { return false; }
	MainLoop *get_main_loop() const override { return nullptr; }
};

} // namespace

static void BM_OSExecuteTrue(benchmark::State &state) {
	BenchUnixOS os;
	os.initialize_core();
	const List<String> args;
	for (auto _ : state) {
		int exit_code = -1;
		os.execute("/bin/true", args, nullptr, &exit_code);
		benchmark::DoNotOptimize(exit_code);
	}
	os.finalize_core();
}
BENCHMARK(BM_OSExecuteTrue)->Unit(benchmark::kMicrosecond);

static void BM_PosixSpawnTrue(benchmark::State &state) {
	char path[] = "/bin/true";
	char *argv[] = { path, nullptr };
	for (auto _ : state) {
		pid_t pid = 0;
		posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
		int status = 0;
		waitpid(pid, &status, 0);
		benchmark::DoNotOptimize(status);
	}
}
BENCHMARK(BM_PosixSpawnTrue)->Unit(benchmark::kMicrosecond);
