// A whole run of the engine, from exec to exit, on a project of one empty scene with "--headless
// --quit" (set-up, one frame, clean-up), beside the start-up of two script interpreters that do
// nothing: what a command-line or CI run of a game costs before its first line. "--version" shows
// the share of the first set-up phase.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

// Runs the program to its end with standard output and error discarded; false when it cannot start
// or fails.
bool run_quietly(const std::vector<std::string> &p_argv) {
	std::vector<char *> argv;
	for (const std::string &arg : p_argv) {
		argv.push_back(const_cast<char *>(arg.c_str()));
	}
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		return false;
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A project folder holding one scene of one node, made once.
const std::string &empty_project() {
	static std::string folder;
	if (folder.empty()) {
		char path[] = "/tmp/orvid_bench_startup_XXXXXX";
		folder = mkdtemp(path);
		std::ofstream(folder + "/project.orvid") << "config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.oscn\"\n";
		std::ofstream(folder + "/main.oscn") << "[ov_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n";
	}
	return folder;
}

void run_benchmark(benchmark::State &state, const std::vector<std::string> &p_argv) {
	if (!run_quietly(p_argv)) {
		state.SkipWithError(("cannot run " + p_argv[0]).c_str());
		return;
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(run_quietly(p_argv));
	}
}

} // namespace

static void BM_OrvidHeadlessQuit(benchmark::State &state) {
	run_benchmark(state, { ORVID_BENCH_EXECUTABLE, "--headless", "--quit", "--path", empty_project() });
}
BENCHMARK(BM_OrvidHeadlessQuit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Set-up's first phase alone: the command line is read, the version printed, and everything undone.
static void BM_OrvidVersion(benchmark::State &state) {
	run_benchmark(state, { ORVID_BENCH_EXECUTABLE, "--version" });
}
BENCHMARK(BM_OrvidVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LuaEmptyScript(benchmark::State &state) {
	run_benchmark(state, { "lua5.4", "-e", "" });
}
BENCHMARK(BM_LuaEmptyScript)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PythonNoSiteEmptyScript(benchmark::State &state) {
	// Debian's interpreter itself, not a version manager's wrapper that may stand first on the path.
	run_benchmark(state, { "/usr/bin/python3", "-S", "-c", "" });
}
BENCHMARK(BM_PythonNoSiteEmptyScript)->Unit(benchmark::kMillisecond)->UseRealTime();
