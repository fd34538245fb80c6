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

// A check site builds its message only when the report reaches someone: error output is on or a
// handler listens. Removing the last handler makes reports silent again.
TEST(ErrorMacros, SilencedReportsAreNotBuilt) {
	int built = 0;
	const auto fail = [&built]() -> int {
		ERR_FAIL_V_MSG(-1, (built++, String("built message")));
	};
	CoreGlobals::print_error_enabled = false;
	testing::internal::CaptureStderr();
	EXPECT_EQ(fail(), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(built, 0);
	{
		ReportCapture capture;
		EXPECT_EQ(fail(), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "built message");
	}
	EXPECT_EQ(built, 1);
	EXPECT_EQ(fail(), -1);
	EXPECT_EQ(built, 1);
	CoreGlobals::print_error_enabled = true;

	testing::internal::CaptureStderr();
	EXPECT_EQ(fail(), -1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("built message"), std::string::npos);
	EXPECT_EQ(built, 2);
}

TEST(ErrorMacrosDeathTest, FatalChecksStopTheProcess) {
	auto crash = []() {
		int *data = nullptr;
		CRASH_COND(!data);
	};
	EXPECT_DEATH(crash(), "FATAL: Condition \"!data\" is true.");
}

namespace {

struct FlaggedReport {
	std::string error;
	std::string message;
	bool editor_notify;
	ErrorHandlerType type;
};

// Records the editor-notify flag and the type as well, which the shared capture leaves out.
struct FlaggedCapture {
	std::vector<FlaggedReport> reports;
	ErrorHandlerList handler{ &_record, this, nullptr };

	static void _record(void *p_self, const char *, const char *, int, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		((FlaggedCapture *)p_self)->reports.push_back({ p_error, p_message ? p_message : "", p_editor_notify, p_type });
	}
	FlaggedCapture() { add_error_handler(&handler); }
	~FlaggedCapture() { remove_error_handler(&handler); }
};

// Each site returns 1 when its check passed and it went on, so a test sees the early return too.
int site_unsigned_index_v_msg(uint32_t p_index, uint32_t p_size) {
	ERR_FAIL_UNSIGNED_INDEX_V_MSG(p_index, p_size, -1, "unsigned");
	return 1;
}
int site_unsigned_index_msg(uint32_t p_index, uint32_t p_size) {
	int went_on = 0;
	[&]() {
		ERR_FAIL_UNSIGNED_INDEX_MSG(p_index, p_size, "unsigned void");
		went_on = 1;
	}();
	return went_on;
}
int site_index_v_edmsg(int64_t p_index, int64_t p_size) {
	ERR_FAIL_INDEX_V_EDMSG(p_index, p_size, -1, "editor index");
	return 1;
}
int site_index_edmsg(int64_t p_index, int64_t p_size) {
	int went_on = 0;
	[&]() {
		ERR_FAIL_INDEX_EDMSG(p_index, p_size, "editor index void");
		went_on = 1;
	}();
	return went_on;
}
int site_null_v_edmsg(const int *p_ptr) {
	ERR_FAIL_NULL_V_EDMSG(p_ptr, -1, "editor null");
	return 1;
}
int site_null_edmsg(const int *p_ptr) {
	int went_on = 0;
	[&]() {
		ERR_FAIL_NULL_EDMSG(p_ptr, "editor null void");
		went_on = 1;
	}();
	return went_on;
}
int site_cond_v_edmsg(int p_size) {
	ERR_FAIL_COND_V_EDMSG(p_size < 0, -1, "editor cond");
	return 1;
}
int site_cond_edmsg(int p_size) {
	int went_on = 0;
	[&]() {
		ERR_FAIL_COND_EDMSG(p_size < 0, "editor cond void");
		went_on = 1;
	}();
	return went_on;
}
int site_fail_v_edmsg(bool p_fail) {
	if (p_fail) {
		ERR_FAIL_V_EDMSG(-1, "editor fail");
	}
	return 1;
}
int site_fail_edmsg(bool p_fail) {
	int went_on = 0;
	[&]() {
		if (p_fail) {
			ERR_FAIL_EDMSG("editor fail void");
		}
		went_on = 1;
	}();
	return went_on;
}
// The loop forms answer how many steps ran to their end.
int site_continue_edmsg(int p_skip) {
	int finished = 0;
	for (int i = 0; i < 3; i++) {
		ERR_CONTINUE_EDMSG(i == p_skip, "editor continue");
		finished++;
	}
	return finished;
}
int site_break_edmsg(int p_stop) {
	int finished = 0;
	for (int i = 0; i < 3; i++) {
		ERR_BREAK_EDMSG(i == p_stop, "editor break");
		finished++;
	}
	return finished;
}

} // namespace

TEST(ErrorMacros, MessageAndEditorFormsKeepTheFormsTexts) {
	struct Case {
		const char *name;
		int (*site)();
		int result;
		const char *error; // nullptr: no report.
		const char *message;
		bool editor_notify;
	} cases[] = {
		{ "unsigned index in range", [] { return site_unsigned_index_v_msg(2, 3); }, 1, nullptr, "", false },
		{ "unsigned index", [] { return site_unsigned_index_v_msg(3, 3); }, -1, "Index p_index = 3 is out of bounds (p_size = 3).", "unsigned", false },
		{ "unsigned index, no result", [] { return site_unsigned_index_msg(7, 3); }, 0, "Index p_index = 7 is out of bounds (p_size = 3).", "unsigned void", false },
		{ "editor index", [] { return site_index_v_edmsg(-1, 4); }, -1, "Index p_index = -1 is out of bounds (p_size = 4).", "editor index", true },
		{ "editor index, no result", [] { return site_index_edmsg(4, 4); }, 0, "Index p_index = 4 is out of bounds (p_size = 4).", "editor index void", true },
		{ "editor index in range", [] { return site_index_edmsg(3, 4); }, 1, nullptr, "", false },
		{ "editor null", [] { return site_null_v_edmsg(nullptr); }, -1, "Parameter \"p_ptr\" is null.", "editor null", true },
		{ "editor null, no result", [] { return site_null_edmsg(nullptr); }, 0, "Parameter \"p_ptr\" is null.", "editor null void", true },
		{ "editor null passes", [] { static const int v = 0; return site_null_edmsg(&v); }, 1, nullptr, "", false },
		{ "editor condition", [] { return site_cond_v_edmsg(-1); }, -1, "Condition \"p_size < 0\" is true. Returning: -1", "editor cond", true },
		{ "editor condition, no result", [] { return site_cond_edmsg(-1); }, 0, "Condition \"p_size < 0\" is true.", "editor cond void", true },
		{ "editor condition passes", [] { return site_cond_edmsg(0); }, 1, nullptr, "", false },
		{ "editor failure", [] { return site_fail_v_edmsg(true); }, -1, "Method/function failed. Returning: -1", "editor fail", true },
		{ "editor failure, no result", [] { return site_fail_edmsg(true); }, 0, "Method/function failed.", "editor fail void", true },
		{ "editor continue", [] { return site_continue_edmsg(1); }, 2, "Condition \"i == p_skip\" is true. Continuing.", "editor continue", true },
		{ "editor break", [] { return site_break_edmsg(1); }, 1, "Condition \"i == p_stop\" is true. Breaking.", "editor break", true },
	};
	for (const Case &c : cases) {
		FlaggedCapture capture;
		EXPECT_EQ(c.site(), c.result) << c.name;
		if (!c.error) {
			EXPECT_TRUE(capture.reports.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(capture.reports.size(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		EXPECT_EQ(capture.reports[0].editor_notify, c.editor_notify) << c.name;
		EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_ERROR) << c.name;
	}
}

namespace {

int site_cond_v_once_msg(int p_size) {
	ERR_FAIL_COND_V_ONCE_MSG(p_size < 0, -1, "once with result");
	return 1;
}
int site_cond_once_msg(int p_size) {
	int went_on = 0;
	[&]() {
		ERR_FAIL_COND_ONCE_MSG(p_size < 0, "once");
		went_on = 1;
	}();
	return went_on;
}
void site_print_once_ed() {
	ERR_PRINT_ONCE_ED("error once");
}
void site_warn_once_ed() {
	WARN_PRINT_ONCE_ED("warning once");
}

} // namespace

TEST(ErrorMacros, OnceFormsWithMessagesReportOnceButActEveryTime) {
	FlaggedCapture capture;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(site_cond_v_once_msg(-1), -1);
		EXPECT_EQ(site_cond_once_msg(-1), 0);
		site_print_once_ed();
		site_warn_once_ed();
	}
	ASSERT_EQ(capture.reports.size(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].message, "once with result");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_size < 0\" is true.");
	EXPECT_EQ(capture.reports[1].message, "once");
	EXPECT_EQ(capture.reports[2].error, "error once");
	EXPECT_TRUE(capture.reports[2].editor_notify);
	EXPECT_EQ(capture.reports[2].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(capture.reports[3].error, "warning once");
	EXPECT_TRUE(capture.reports[3].editor_notify);
	EXPECT_EQ(capture.reports[3].type, ERR_HANDLER_WARNING);
}

TEST(ErrorMacrosDeathTest, FatalUnsignedIndexWithMessageStopsTheProcess) {
	auto crash = [](uint32_t p_index) {
		const uint32_t count = 2;
		CRASH_BAD_UNSIGNED_INDEX_MSG(p_index, count, "fatal message");
	};
	EXPECT_DEATH(crash(5), "fatal message");
}
