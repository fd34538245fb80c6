#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/os/memory.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>
#include <thread>
#include <map>

#include <algorithm>
#include <string>

namespace {

// Collects what a logger writes instead of sending it to a stream.
class RecordingLogger : public Logger {
public:
	std::string out;
	std::string err;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		if (!should_log(p_err)) {
			return;
		}
		char buffer[1024];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		(p_err ? err : out) += buffer;
	}
};

struct PrintSwitchGuard {
	bool line = CoreGlobals::print_line_enabled;
	bool error = CoreGlobals::print_error_enabled;
	~PrintSwitchGuard() {
		CoreGlobals::print_line_enabled = line;
		CoreGlobals::print_error_enabled = error;
	}
};

} // namespace

TEST(Logger, ErrorReportsAreTwoLinesNamedByType) {
	struct Case {
		int type;
		const char *rationale;
		const char *expected;
	} cases[] = {
		{ Logger::ERR_ERROR, "", "ERROR: code\n   at: f (a:12)\n" },
		{ Logger::ERR_ERROR, nullptr, "ERROR: code\n   at: f (a:12)\n" },
		{ Logger::ERR_WARNING, "why", "WARNING: why\n   at: f (a:12)\n" },
		{ Logger::ERR_SCRIPT, "", "SCRIPT ERROR: code\n   at: f (a:12)\n" },
		{ Logger::ERR_SHADER, "", "SHADER ERROR: code\n   at: f (a:12)\n" },
	};
	for (const Case &c : cases) {
		RecordingLogger logger;
		logger.log_error("f", "a", 12, "code", c.rationale, false, (Logger::ErrorType)c.type);
		EXPECT_EQ(logger.err, c.expected);
		EXPECT_EQ(logger.out, "");
	}
}

TEST(Logger, UnknownTypeIsReportedAndPrintedAsError) {
	ReportCapture capture;
	RecordingLogger logger;
	logger.log_error("f", "a", 1, "code", "", false, (Logger::ErrorType)7);
	EXPECT_TRUE(capture.has_error("Unknown error type"));
	EXPECT_EQ(logger.err, "ERROR: code\n   at: f (a:1)\n");
}

TEST(Logger, SwitchesSilenceEachKind) {
	PrintSwitchGuard guard;
	RecordingLogger logger;
	CoreGlobals::print_error_enabled = false;
	logger.log_error("f", "a", 1, "code", "");
	logger.logf_error("%s", "x");
	EXPECT_EQ(logger.err, "");

	CoreGlobals::print_error_enabled = true;
	CoreGlobals::print_line_enabled = false;
	logger.logf_error("%s", "err");
	EXPECT_EQ(logger.err, "err");
}

TEST(CompositeLogger, ForwardsToEveryLoggerAndOwnsThem) {
	RecordingLogger *a = memnew(RecordingLogger);
	RecordingLogger *b = memnew(RecordingLogger);
	Vector<Logger *> list;
	list.push_back(a);
	CompositeLogger composite(list);
	composite.add_logger(b);
	composite.logf_error("%d-%s", 5, "x");
	composite.log_error("f", "a", 3, "code", "msg", false, Logger::ERR_WARNING);
	EXPECT_EQ(a->err, "5-xWARNING: msg\n   at: f (a:3)\n");
	EXPECT_EQ(b->err, a->err);
	// The composite deletes both; AddressSanitizer reports a leak if it did not.
}

namespace test_rotated_file_logger {

using namespace io_test;

class RotatedFileLoggerTest : public FileTest {
protected:
	std::vector<std::string> listing(const char *p_dir) const {
		std::vector<std::string> names;
		for (const auto &entry : std::filesystem::directory_iterator(native(p_dir))) {
			names.push_back(entry.path().filename().string());
		}
		std::sort(names.begin(), names.end());
		return names;
	}

	void log(Logger &p_logger, bool p_err, const char *p_format, ...) __attribute__((format(printf, 4, 5))) {
		va_list list;
		va_start(list, p_format);
		p_logger.logv(p_format, list, p_err);
		va_end(list);
	}
};

TEST_F(RotatedFileLoggerTest, StartKeepsAtMostMaxFilesAndPrunesOnlyItsOwnBackups) {
	std::filesystem::create_directories(native("user/logs"));
	write_bytes(native("user/logs/orvid.log"), bytes_of(std::string("previous run")));
	const char *older[] = {
		"orvid2020-01-01T10.00.00.log",
		"orvid2020-01-02T10.00.00.log",
		"orvid2020-01-03T10.00.00.log",
		"orvid2021-05-05T10.00.00.log",
		"orvid2022-05-05T10.00.00.log",
		"orvid2023-05-05T10.00.00.log",
	};
	for (const char *name : older) {
		write_bytes(native((std::string("user/logs/") + name).c_str()), { 1 });
	}
	// Files beside the log that merely begin like it are not the logger's to remove.
	write_bytes(native("user/logs/orvid_notes.log"), { 1 });
	write_bytes(native("user/logs/orvid.log.txt"), { 1 });

	RotatedFileLogger logger("user://logs/./orvid.log", 5);

	const std::vector<std::string> names = listing("user/logs");
	// The new backup (dated by the OS), three of the six older ones and the untouched files stay;
	// the three oldest went.
	const std::vector<std::string> expected = {
		"orvid.log",
		"orvid.log.txt",
		"orvid2021-05-05T10.00.00.log",
		"orvid2022-05-05T10.00.00.log",
		"orvid2023-05-05T10.00.00.log",
		"orvid2024-06-01T12.34.56.log",
		"orvid_notes.log",
	};
	EXPECT_EQ(names, expected);
	EXPECT_EQ(read_bytes(native("user/logs/orvid2024-06-01T12.34.56.log")), bytes_of(std::string("previous run")));
	EXPECT_TRUE(read_bytes(native("user/logs/orvid.log")).empty());
}

TEST_F(RotatedFileLoggerTest, OneFileMeansNoBackupAndTheFolderIsMade) {
	for (int max_files : { 1, 0, -3 }) {
		std::filesystem::remove_all(native("user/l"));
		{
			RotatedFileLogger first("user://l/a.log", max_files);
			log(first, false, "%s", "x");
		}
		RotatedFileLogger logger("user://l/a.log", max_files);
		EXPECT_EQ(listing("user/l"), std::vector<std::string>{ "a.log" }) << max_files;
	}
}

TEST_F(RotatedFileLoggerTest, WritesLongTextsWholeAndFlushesErrors) {
	RotatedFileLogger logger("user://out.log", 2);
	const std::string long_text(600, 'L');
	log(logger, false, "%s|", long_text.c_str());
	log(logger, true, "err %d\n", 42);
	// An error is flushed at once, so the file holds everything so far.
	EXPECT_EQ(read_bytes(native("user/out.log")), bytes_of(long_text + "|err 42\n"));

	PrintSwitchGuard guard;
	CoreGlobals::print_error_enabled = false;
	log(logger, true, "%s", "hidden");
	logger.log_error("f", "file", 1, "code", "", false, Logger::ERR_ERROR);
	EXPECT_EQ(read_bytes(native("user/out.log")), bytes_of(long_text + "|err 42\n"));
}

// Lines logged from several threads at once reach the file whole, each once.
TEST_F(RotatedFileLoggerTest, LinesFromThreadsDoNotInterleave) {
	constexpr int THREADS = 4;
	constexpr int LINES = 200;
	{
		RotatedFileLogger logger("user://threads.log", 1);
		std::vector<std::thread> threads;
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([this, &logger, t]() {
				const std::string text(300, char('a' + t));
				for (int i = 0; i < LINES; i++) {
					log(logger, false, "%s\n", text.c_str());
				}
			});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
	const std::vector<uint8_t> bytes = read_bytes(native("user/threads.log"));
	std::map<std::string, int> counts;
	std::string line;
	for (uint8_t byte : bytes) {
		if (byte == '\n') {
			counts[line]++;
			line.clear();
		} else {
			line += char(byte);
		}
	}
	std::map<std::string, int> expected;
	for (int t = 0; t < THREADS; t++) {
		expected[std::string(300, char('a' + t))] = LINES;
	}
	EXPECT_TRUE(counts == expected);
	EXPECT_TRUE(line.empty());
}

} // namespace test_rotated_file_logger
