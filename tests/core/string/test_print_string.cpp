#include "core/core_globals.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ustring_test_support::PrintCapture;

std::string terminal(const char *p_rich) {
	return print_rich_to_terminal(String::utf8(p_rich)).utf8().get_data();
}

} // namespace

TEST(PrintString, RichTagsBecomeTerminalEscapes) {
	struct Case {
		const char *rich;
		const char *terminal;
	} cases[] = {
		{ "", "\x1b[0m" },
		{ "[b]bold[/b]", "\x1b[1mbold\x1b[22m\x1b[0m" },
		{ "a [b", "a [b\x1b[0m" },
		{ "[]", "[]\x1b[0m" },
		{ "[url=x]y[/url]", "[url=x]y\x1b[0m" },
		{ "[url]y[/url]", "y\x1b[0m" },
		{ "[center]x[/center]", "\n\t\t\tx\x1b[0m" },
		{ "[indent]x[/indent]", "    x\x1b[0m" },
		{ "[color=#ff0000]r[/color]", "\x1b[38;2;255;0;0mr\x1b[39m\x1b[0m" },
		{ "[color=nonsense]", "\x1b[38;2;0;0;0m\x1b[0m" },
		{ "[bgcolor=lime]", "\x1b[102m\x1b[0m" },
		{ "[fgcolor=pink]", "\x1b[38;5;218;48;5;218m\x1b[0m" },
		{ "[bgcolor=orange][/bgcolor]", "\x1b[48;5;208m\x1b[49m\x1b[0m" },
		{ "[fgcolor=red][/fgcolor]", "\x1b[91;101m\x1b[39;49m\x1b[0m" },
		{ "[B]", "[B]\x1b[0m" },
		{ "é[i]ü[/i]", "é\x1b[3mü\x1b[23m\x1b[0m" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(terminal(c.rich), c.terminal) << c.rich;
	}
}

TEST(PrintString, HandlersHearEveryLineMostRecentFirst) {
	TestOS os;
	PrintCapture first;
	PrintCapture second;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line("plain");
	print_line_rich("[b]x[/b]");
	print_error("bad");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(out, "plain\n\x1b[1mx\x1b[22m\x1b[0m\n");
	EXPECT_EQ(err, "bad\n");
	ASSERT_EQ(second.records.size(), 3u);
	EXPECT_EQ(second.records[1].text, "[b]x[/b]"); // Handlers get the tagged text.
	EXPECT_TRUE(second.records[1].rich);
	EXPECT_TRUE(second.records[2].error);
	EXPECT_EQ(first.records.size(), 3u);
}

TEST(PrintString, SwitchesSilenceLoggerAndHandlers) {
	TestOS os;
	PrintCapture capture;
	const bool line_enabled = CoreGlobals::print_line_enabled;
	CoreGlobals::print_line_enabled = false;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line("gone");
	print_line_rich("gone");
	print_error("kept");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	CoreGlobals::print_line_enabled = line_enabled;

	EXPECT_EQ(out, "");
	EXPECT_EQ(err, "kept\n");
	ASSERT_EQ(capture.records.size(), 1u);
	EXPECT_TRUE(capture.records[0].error);
}

TEST(PrintString, RemovingAnUnlistedHandlerReports) {
	ReportCapture reports;
	PrintHandlerList unlisted;
	remove_print_handler(&unlisted);
	EXPECT_TRUE(reports.has_error("Parameter \"l\" is null."));
}

TEST(PrintString, VerboseFollowsTheOS) {
	EXPECT_FALSE(is_print_verbose_enabled());
	TestOS os;
	EXPECT_FALSE(is_print_verbose_enabled());
	os.set_stdout_verbose(true);
	EXPECT_TRUE(is_print_verbose_enabled());
}

TEST(PrintString, AddingAListedHandlerAgainMovesItToTheHead) {
	TestOS os;
	std::vector<std::string> heard;
	struct Named {
		PrintHandlerList handler;
		const char *name;
		std::vector<std::string> *heard;
	};
	PrintHandlerFunc record = [](void *p_self, const String &, bool, bool) {
		Named *self = (Named *)p_self;
		self->heard->push_back(self->name);
	};
	Named a{ { record, nullptr, nullptr }, "a", &heard };
	Named b{ { record, nullptr, nullptr }, "b", &heard };
	a.handler.userdata = &a;
	b.handler.userdata = &b;
	add_print_handler(&a.handler);
	add_print_handler(&b.handler);
	add_print_handler(&a.handler);
	add_print_handler(&a.handler);
	testing::internal::CaptureStdout();
	print_line("x"); // Would never return if a record were its own successor.
	testing::internal::GetCapturedStdout();
	remove_print_handler(&a.handler);
	remove_print_handler(&b.handler);

	EXPECT_EQ(heard, (std::vector<std::string>{ "a", "b" }));
}

TEST(PrintString, ValuesPrintTheirTextForm) {
	TestOS os;
	PrintCapture capture;
	Array array;
	array.push_back(1);
	array.push_back("a");
	struct Case {
		Variant value;
		const char *text;
	} cases[] = {
		{ Variant(), "<null>" },
		{ Variant(5), "5" },
		{ Variant(true), "true" },
		{ Variant(-2.5), "-2.5" },
		{ Variant(String::utf8("é")), "é" },
		{ Variant(array), "[1, \"a\"]" },
	};
	testing::internal::CaptureStdout();
	for (const Case &c : cases) {
		EXPECT_EQ(stringify_variants(c.value).utf8().get_data(), std::string(c.text));
		print_line(c.value);
	}
	const std::string out = testing::internal::GetCapturedStdout();

	ASSERT_EQ(capture.records.size(), std::size(cases));
	std::string expected;
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(capture.records[i].text, cases[i].text);
		EXPECT_FALSE(capture.records[i].error);
		expected += std::string(cases[i].text) + "\n";
	}
	EXPECT_EQ(out, expected);
}
