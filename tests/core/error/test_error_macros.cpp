#include "core/error/error_macros.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return OK;
}

int fail_index(int64_t p_index, int64_t p_size) {
	ERR_FAIL_INDEX_V(p_index, p_size, -1);
	return 0;
}

void report_once() {
	ERR_PRINT_ONCE("only once");
}

std::vector<std::string> handler_order;

void order_handler(void *p_name, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	handler_order.push_back((const char *)p_name);
}

} // namespace

TEST(ErrorMacros, CheckTextsQuoteTheSource) {
	ReportCapture capture;
	EXPECT_EQ(fail_cond_v(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(fail_index(5, 3), -1);
	EXPECT_EQ(fail_index(-1, 0), -1);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[0].function, "fail_cond_v");
	EXPECT_EQ(capture.reports[1].error, "Index p_index = 5 is out of bounds (p_size = 3).");
	EXPECT_EQ(capture.reports[2].error, "Index p_index = -1 is out of bounds (p_size = 0).");
}

TEST(ErrorMacros, FatalIndexTextStartsWithFatal) {
	ReportCapture capture;
	_err_print_index_error("f", "file", 1, 2, 1, "i", "n", "", false, true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "FATAL: Index i = 2 is out of bounds (n = 1).");
}

TEST(ErrorMacros, OnceSitesReportOnce) {
	ReportCapture capture;
	report_once();
	report_once();
	report_once();
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ErrorMacros, StandardErrorBeforeTheOSExists) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	testing::internal::CaptureStderr();
	_err_print_error("alloc_static", "core/os/memory.cpp", 42, "Parameter \"mem\" is null.");
	_err_print_error("f", "a.cpp", 7, "error text", "author message");
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "ERROR: Parameter \"mem\" is null.\n   at: alloc_static (core/os/memory.cpp:42)\n"
				   "ERROR: author message\n   at: f (a.cpp:7)\n");
}

TEST(ErrorMacros, ReportsGoThroughTheOSLogger) {
	TestOS os;
	testing::internal::CaptureStderr();
	_err_print_error("f", "a.cpp", 7, "code", "", false, ERR_HANDLER_WARNING);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "WARNING: code\n   at: f (a.cpp:7)\n");
}

TEST(ErrorMacros, HandlersRunMostRecentFirstAndAreNeverListedTwice) {
	ErrorHandlerList a{ &order_handler, (void *)"A", nullptr };
	ErrorHandlerList b{ &order_handler, (void *)"B", nullptr };
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&a); // Moves A to the head.
	handler_order.clear();
	testing::internal::CaptureStderr();
	_err_print_error("f", "x", 1, "e");
	testing::internal::GetCapturedStderr();
	remove_error_handler(&a);
	remove_error_handler(&b);
	remove_error_handler(&b); // Not listed: ignored.
	EXPECT_EQ(handler_order, (std::vector<std::string>{ "A", "B" }));
}

TEST(ErrorMacrosDeathTest, FatalChecksStopTheProcess) {
	auto crash = []() {
		int *data = nullptr;
		CRASH_COND(!data);
	};
	EXPECT_DEATH(crash(), "FATAL: Condition \"!data\" is true.");
}
