#include "drivers/unix/os_unix.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/file_access.h"
#include "drivers/unix/file_access_unix_pipe.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace test_os_unix {

// OS_Unix leaves start-up and the main loop to the platform; the tests need none of them. The
// executable's folder can be moved, so library lookups beside it can be shown.
class UnixOS : public OS_Unix {
public:
	String executable;

	void initialize() override {}
	void initialize_joypads() override {}
	void set_main_loop(MainLoop *p_main_loop) override {}
	void delete_main_loop() override {}
	void finalize() override {}
	bool _check_internal_feature_support(const String &p_feature) override { return false; }
	MainLoop *get_main_loop() const override { return nullptr; }
	String get_executable_path() const override { return executable.is_empty() ? OS_Unix::get_executable_path() : executable; }
};

// Runs p_call with standard output and error sent to files, and hands back what went to standard error.
template <typename F>
std::string capture_stderr(F p_call) {
	fflush(stdout);
	fflush(stderr);
	FILE *out = tmpfile();
	FILE *err = tmpfile();
	const int saved_out = dup(STDOUT_FILENO);
	const int saved_err = dup(STDERR_FILENO);
	dup2(fileno(out), STDOUT_FILENO);
	dup2(fileno(err), STDERR_FILENO);
	p_call();
	fflush(stdout);
	fflush(stderr);
	dup2(saved_out, STDOUT_FILENO);
	dup2(saved_err, STDERR_FILENO);
	close(saved_out);
	close(saved_err);
	std::string text;
	rewind(err);
	char buf[512];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), err)) > 0) {
		text.append(buf, n);
	}
	fclose(out);
	fclose(err);
	return text;
}

std::string utf8(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

class OSUnixTest : public testing::Test {
protected:
	UnixOS os;
	std::string scratch;

	void SetUp() override {
		os.initialize_core();
		char templ[] = "/tmp/orvid_os_unix_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
	}
	void TearDown() override {
		os.finalize_core();
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}
	String native(const std::string &p_name) const { return String::utf8((scratch + "/" + p_name).c_str()); }
};

TEST(UnixTerminalLogger, PrintsTwoLinesPerReportTypeWithoutColourOffATerminal) {
	struct Case {
		int type;
		const char *rationale;
		const char *expected;
	};
	const Case cases[] = {
		{ Logger::ERR_ERROR, "broken", "ERROR: broken\n   at: f (a.cpp:12)\n" },
		{ Logger::ERR_WARNING, "careful", "WARNING: careful\n     at: f (a.cpp:12)\n" },
		{ Logger::ERR_SCRIPT, "bad line", "SCRIPT ERROR: bad line\n          at: f (a.cpp:12)\n" },
		{ Logger::ERR_SHADER, "bad shader", "SHADER ERROR: bad shader\n          at: f (a.cpp:12)\n" },
		// An unknown type shows as an error, and an empty rationale gives way to the code.
		{ 7, "", "ERROR: code text\n   at: f (a.cpp:12)\n" },
		// A rationale that holds a format directive is printed as it is.
		{ Logger::ERR_ERROR, "100%s done", "ERROR: 100%s done\n   at: f (a.cpp:12)\n" },
	};
	UnixTerminalLogger logger;
	for (const Case &c : cases) {
		const std::string printed = capture_stderr([&] { logger.log_error("f", "a.cpp", 12, "code text", c.rationale, false, (Logger::ErrorType)c.type); });
		EXPECT_EQ(printed, c.expected) << c.type;
	}
}

TEST(OSUnixText, TimeZoneOffsetsAndStdinLines) {
	const std::pair<const char *, int> zones[] = { { "+0530", 330 }, { "-0330", -210 }, { "-0800", -480 }, { "+0000", 0 }, { "+1245", 765 } };
	for (const auto &z : zones) {
		EXPECT_EQ(OS_Unix::zone_offset_minutes(z.first), z.second) << z.first;
	}
	const std::pair<const char *, const char *> lines[] = {
		{ "hello\r\n", "hello" },
		{ "two\n\n", "two" },
		{ "a\r\nb\n", "a\nb" },
		{ "", "" },
		{ "\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9" },
	};
	for (const auto &l : lines) {
		EXPECT_EQ(utf8(OS_Unix::stdin_line_to_string(l.first, (int64_t)strlen(l.first))), l.second) << l.first;
	}
}

TEST(ProcessOutputDecoder, GivesTheSameTextWhateverTheReadSizes) {
	// Lines of UTF-8 with multi-byte characters, one line not valid as UTF-8, and one line longer than the
	// line buffer whose cut would fall inside a character.
	std::string stream = "plain line\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 mixed\nlatin \xe9t\xe9\n";
	std::string longline(ProcessOutputDecoder::LINE_MAX_BYTES - 1, 'x');
	longline += "\xe2\x82\xac tail\n";
	stream += longline + "no newline at the end";

	auto decode = [&](const std::vector<int> &p_sizes) {
		String out;
		ProcessOutputDecoder decoder([&](const String &p_line) { out += p_line; });
		size_t at = 0;
		size_t i = 0;
		while (at < stream.size()) {
			const size_t n = std::min(stream.size() - at, (size_t)p_sizes[i++ % p_sizes.size()]);
			decoder.feed((const uint8_t *)stream.data() + at, (int)n);
			at += n;
		}
		decoder.finish();
		return out;
	};
	const String whole = decode({ (int)stream.size() });
	EXPECT_TRUE(whole.begins_with(String::utf8("plain line\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 mixed\nlatin ") + String::chr(0xe9) + "t" + String::chr(0xe9) + "\n"));
	EXPECT_NE(whole.find(String::utf8("x\xe2\x82\xac tail\n")), -1);
	EXPECT_TRUE(whole.ends_with("no newline at the end"));

	std::mt19937 rng(7);
	for (int round = 0; round < 8; round++) {
		std::vector<int> sizes;
		for (int i = 0; i < 16; i++) {
			sizes.push_back(1 + (int)(rng() % (round < 4 ? 5 : 70000)));
		}
		EXPECT_EQ(decode(sizes), whole) << round;
	}
}

TEST_F(OSUnixTest, ClockStartsAtCoreSetUpAndSleepsThroughSignals) {
	UnixOS fresh;
	EXPECT_EQ(fresh.get_ticks_usec(), 0u);
	fresh.initialize_core();
	const uint64_t first = fresh.get_ticks_usec();
	EXPECT_LT(first, 1000000u);
	EXPECT_GE(fresh.get_ticks_usec(), first);
	fresh.finalize_core();

	// A timer signal without restart interrupts the sleep twice; the sleep still lasts its whole time.
	struct sigaction action = {};
	action.sa_handler = [](int) {};
	struct sigaction old_action;
	sigaction(SIGALRM, &action, &old_action);
	struct itimerval timer = { { 0, 10000 }, { 0, 10000 } };
	setitimer(ITIMER_REAL, &timer, nullptr);
	const uint64_t before = os.get_ticks_usec();
	os.delay_usec(60000);
	const uint64_t slept = os.get_ticks_usec() - before;
	struct itimerval off = {};
	setitimer(ITIMER_REAL, &off, nullptr);
	sigaction(SIGALRM, &old_action, nullptr);
	EXPECT_GE(slept, 60000u);
}

TEST_F(OSUnixTest, AnInterruptStepsTheMainThreadWhicheverThreadReceivesIt) {
	struct sigaction old_action;
	sigaction(SIGINT, nullptr, &old_action);
	EngineDebugger::initialize("local://", false, Vector<String>(), nullptr);
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	ASSERT_NE(script, nullptr);
	script->set_lines_left(-1);

	int worker_lines = 0;
	std::thread worker([&]() {
		pthread_kill(pthread_self(), SIGINT);
		worker_lines = script->get_lines_left();
	});
	worker.join();
	for (int i = 0; i < 200 && script->get_lines_left() != 1; i++) {
		os.delay_usec(5000);
	}
	EXPECT_EQ(script->get_lines_left(), 1);
	EXPECT_EQ(script->get_depth(), -1);
	EXPECT_EQ(worker_lines, -1);

	EngineDebugger::deinitialize();
	sigaction(SIGINT, &old_action, nullptr);
}

TEST_F(OSUnixTest, EnvironmentNamesAreCheckedAndValuesKeptWhole) {
	ReportCapture reports;
	os.set_environment("ORVID_TEST_VAR", "a=b");
	EXPECT_EQ(utf8(os.get_environment("ORVID_TEST_VAR")), "a=b");
	EXPECT_TRUE(os.has_environment("ORVID_TEST_VAR"));
	EXPECT_EQ(reports.count(), 0u);

	for (const char *bad : { "", "A=B" }) {
		os.set_environment(bad, "x");
		os.unset_environment(bad);
	}
	ASSERT_EQ(reports.count(), 4u);
	EXPECT_EQ(reports.reports[0].message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_EQ(reports.reports[0].error, "Condition \"p_var.is_empty() || p_var.contains_char('=')\" is true.");
	EXPECT_EQ(getenv("A"), nullptr);

	// A value that is not UTF-8 reads as Latin-1.
	setenv("ORVID_TEST_VAR", "caf\xe9", 1);
	EXPECT_EQ(os.get_environment("ORVID_TEST_VAR"), String("caf") + String::chr(0xe9));
	os.unset_environment("ORVID_TEST_VAR");
	EXPECT_FALSE(os.has_environment("ORVID_TEST_VAR"));
	EXPECT_EQ(os.get_environment("ORVID_TEST_VAR"), String());
}

TEST_F(OSUnixTest, LocaleEntropyAndMemory) {
	const char *saved = getenv("LANG");
	const std::string saved_lang = saved ? saved : "";
	const std::pair<const char *, const char *> langs[] = { { "en_US.UTF-8", "en_US" }, { "de_DE", "de_DE" }, { nullptr, "en" } };
	for (const auto &l : langs) {
		if (l.first) {
			setenv("LANG", l.first, 1);
		} else {
			unsetenv("LANG");
		}
		EXPECT_EQ(utf8(os.get_locale()), l.second);
	}
	if (saved) {
		setenv("LANG", saved_lang.c_str(), 1);
	}

	// More than one chunk of the system call, and a tail that is not a whole chunk.
	std::vector<uint8_t> bytes(1000, 0);
	ASSERT_EQ(os.get_entropy(bytes.data(), (int)bytes.size()), OK);
	int zeros_in_tail = 0;
	for (size_t i = 768; i < bytes.size(); i++) {
		zeros_in_tail += bytes[i] == 0;
	}
	EXPECT_LT(zeros_in_tail, 20);

	const Dictionary info = os.get_memory_info();
	EXPECT_GT((int64_t)info["physical"], 0);
	EXPECT_GT((int64_t)info["free"], 0);
	EXPECT_GE((int64_t)info["available"], (int64_t)info["free"]);
	EXPECT_LE((int64_t)info["free"], (int64_t)info["physical"]);
}

TEST_F(OSUnixTest, StandardStreamTypesFollowTheDescriptor) {
	const int saved = dup(STDIN_FILENO);
	const std::string file = scratch + "/input";
	std::ofstream(file) << "line\n";

	int fd = open(file.c_str(), O_RDONLY);
	dup2(fd, STDIN_FILENO);
	close(fd);
	EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_FILE);

	int p[2];
	ASSERT_EQ(pipe(p), 0);
	dup2(p[0], STDIN_FILENO);
	close(p[0]);
	close(p[1]);
	EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_PIPE);

	close(STDIN_FILENO);
	EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_INVALID);

	dup2(saved, STDIN_FILENO);
	close(saved);
}

TEST_F(OSUnixTest, ExecuteCapturesOutputAndExitCodeWithoutAShell) {
	struct Case {
		const char *script;
		bool read_stderr;
		const char *output;
		int exit_code;
	};
	const Case cases[] = {
		{ "echo out; echo err >&2; exit 3", false, "out\n", 3 },
		{ "echo out; echo err >&2; exit 3", true, "out\nerr\n", 3 },
		{ "kill -TERM $$", false, "", 128 + SIGTERM },
	};
	for (const Case &c : cases) {
		String output;
		int exit_code = -1;
		List<String> args;
		args.push_back("-c");
		args.push_back(c.script);
		ASSERT_EQ(os.execute("/bin/sh", args, &output, &exit_code, c.read_stderr), OK);
		EXPECT_EQ(utf8(output), c.output) << c.script;
		EXPECT_EQ(exit_code, c.exit_code) << c.script;
	}

	// Characters a shell would act on reach the program as they are.
	List<String> args;
	for (const char *arg : { "two words", "it's \"quoted\"", "$HOME", "`id`", "a;b|c", "" }) {
		args.push_back(String::utf8(arg));
	}
	args.push_front("%s|");
	String output;
	int exit_code = -1;
	ASSERT_EQ(os.execute("printf", args, &output, &exit_code), OK);
	EXPECT_EQ(utf8(output), "two words|it's \"quoted\"|$HOME|`id`|a;b|c||");
	EXPECT_EQ(exit_code, 0);

	// A program that cannot start ends with 127, with or without capture; its line goes where the child's
	// standard error goes, which capture without read_stderr discards.
	for (bool capture : { false, true }) {
		exit_code = -1;
		output = String();
		std::string printed = capture_stderr([&] { EXPECT_EQ(os.execute("/nonexistent/orvid-program", List<String>(), capture ? &output : nullptr, &exit_code), OK); });
		EXPECT_EQ(exit_code, 127) << capture;
		EXPECT_EQ(printed.find("Could not create child process: /nonexistent/orvid-program") != std::string::npos, !capture) << capture;
		EXPECT_EQ(utf8(output), "");
	}
}

TEST_F(OSUnixTest, ChildrenKeepTheirExitCodes) {
	// A child on pipes: its output is read back, and its exit code shows once it has ended.
	List<String> args;
	args.push_back("-c");
	args.push_back("read line; echo got $line; echo oops >&2; exit 3");
	Dictionary pipes = os.execute_with_pipe("/bin/sh", args);
	ASSERT_EQ(pipes.size(), 3);
	const OS::ProcessID pid = (int64_t)pipes["pid"];
	Ref<FileAccess> io = pipes["stdio"];
	Ref<FileAccess> err = pipes["stderr"];
	EXPECT_EQ(os.get_process_exit_code(pid), -1);
	EXPECT_TRUE(os.is_process_running(pid));
	io->store_string("hello\n");
	EXPECT_EQ(utf8(io->get_line()), "got hello");
	EXPECT_EQ(utf8(err->get_line()), "oops");
	while (os.is_process_running(pid)) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(os.get_process_exit_code(pid), 3);
	EXPECT_EQ(os.get_process_exit_code(pid), 3);

	// A detached child that is killed keeps the status of its kill.
	OS::ProcessID sleeper = 0;
	List<String> sleep_args;
	sleep_args.push_back("10");
	ASSERT_EQ(os.create_process("sleep", sleep_args, &sleeper), OK);
	EXPECT_GT(sleeper, 0);
	EXPECT_TRUE(os.is_process_running(sleeper));
	EXPECT_EQ(os.kill(sleeper), OK);
	EXPECT_FALSE(os.is_process_running(sleeper));
	EXPECT_EQ(os.get_process_exit_code(sleeper), SIGKILL);

	// Ids that are no child of this process, or name process groups, are refused or answered as ended.
	EXPECT_FALSE(os.is_process_running(1));
	EXPECT_EQ(os.get_process_exit_code(1), 0);
	ReportCapture reports;
	for (OS::ProcessID group : { (OS::ProcessID)0, (OS::ProcessID)-1 }) {
		EXPECT_EQ(os.kill(group), ERR_INVALID_PARAMETER);
		EXPECT_FALSE(os.is_process_running(group));
		EXPECT_EQ(os.get_process_exit_code(group), -1);
	}
	EXPECT_EQ(reports.count(), 6u);
}

TEST_F(OSUnixTest, DynamicLibrariesAreFoundBesideTheExecutable) {
	// A real library of the system, copied to the places the lookup tries.
	void *probe = dlopen("libz.so.1", RTLD_NOW);
	ASSERT_NE(probe, nullptr);
	Dl_info info;
	ASSERT_NE(dladdr(dlsym(probe, "zlibVersion"), &info), 0);
	const std::string system_copy = info.dli_fname;
	dlclose(probe);

	std::filesystem::create_directories(scratch + "/app/bin");
	std::filesystem::create_directories(scratch + "/app/lib");
	os.executable = native("app/bin/orvid");

	struct Case {
		const char *placed_at; // Relative to the scratch folder; null: the library is nowhere.
		const char *asked_for;
		const char *resolved; // Relative to the scratch folder.
		Error result;
	};
	const Case cases[] = {
		{ "app/bin/libbeside.so", "libbeside.so", "app/bin/libbeside.so", OK },
		{ "app/lib/liblib.so", "liblib.so", "app/bin/../lib/liblib.so", OK },
		{ "app/lib/libpath.so", "elsewhere/libpath.so", "app/bin/../lib/libpath.so", OK },
		{ nullptr, "libnowhere.so", nullptr, ERR_FILE_NOT_FOUND },
	};
	for (const Case &c : cases) {
		if (c.placed_at) {
			std::filesystem::copy_file(system_copy, scratch + "/" + c.placed_at);
		}
		ReportCapture reports;
		String resolved;
		OS::OVExtensionData data;
		data.resolved_path = &resolved;
		void *handle = nullptr;
		EXPECT_EQ(os.open_dynamic_library(String::utf8(c.asked_for), handle, &data), c.result) << c.asked_for;
		if (c.result != OK) {
			EXPECT_EQ(reports.count(), 1u);
			continue;
		}
		EXPECT_EQ(resolved, native(c.resolved)) << c.asked_for;
		void *symbol = nullptr;
		EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "zlibVersion", symbol), OK);
		EXPECT_NE(symbol, nullptr);
		EXPECT_EQ(os.close_dynamic_library(handle), OK);
		EXPECT_EQ(reports.count(), 0u);
	}

	// An absolute path loads as it is; symbols that are missing report only when they are required.
	ReportCapture reports;
	void *handle = nullptr;
	ASSERT_EQ(os.open_dynamic_library(String::utf8(system_copy.c_str()), handle), OK);
	void *symbol = nullptr;
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_EQ(reports.count(), 0u);
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol), ERR_CANT_RESOLVE);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].message.rfind("Can't resolve symbol no_such_symbol. Error: ", 0), 0u);
	os.close_dynamic_library(handle);

	// A file that is not a library is found but refused by the loader.
	std::ofstream(scratch + "/app/bin/libbroken.so") << "not a library";
	reports.clear();
	EXPECT_EQ(os.open_dynamic_library("libbroken.so", handle), ERR_CANT_OPEN);
	EXPECT_EQ(handle, nullptr);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Parameter \"p_library_handle\" is null.");
	EXPECT_EQ(reports.reports[0].message.rfind("Can't open dynamic library: libbroken.so. Error: ", 0), 0u);
}

} // namespace test_os_unix
