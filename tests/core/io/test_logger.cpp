#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/os/memory.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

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
