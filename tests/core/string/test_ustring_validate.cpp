#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_validate {

using ustring_test_support::expect_texts;
using ustring_test_support::text;

struct BoolCase {
	const char32_t *input;
	bool expected;
};

template <typename F>
void expect_bools(const char *p_operation, const std::vector<BoolCase> &p_cases, F p_test) {
	for (const BoolCase &c : p_cases) {
		EXPECT_EQ(p_test(text(c.input)), c.expected) << p_operation << " of \"" << String(c.input).utf8().get_data() << "\"";
	}
}

TEST(StringValidate, Identifiers) {
	expect_bools("is_valid_ascii_identifier",
	        {
	                { U"_a1", true },
	                { U"Abc_9", true },
	                { U"1a", false },
	                { U"a-b", false },
	                { U"\u00E9", false },
	                { U"", false },
	        },
	        [](const String &s) { return s.is_valid_ascii_identifier() && s.is_valid_identifier(); });
	EXPECT_FALSE(text(U"a b").is_valid_identifier());
	expect_bools("is_valid_unicode_identifier",
	        {
	                { U"\u00E9", true },
	                { U"_", true },
	                { U"a\u00B7b", true },
	                { U"\u00B7a", false },
	                { U"1a", false },
	                { U"\u4E2D\u6587", true },
	                { U"a\U000E0100", true },
	                { U"a b", false },
	                { U"", false },
	        },
	        [](const String &s) { return s.is_valid_unicode_identifier(); });
	expect_texts("validate_unicode_identifier",
	        {
	                { U"", U"_" },
	                { U"1abc", U"_1abc" },
	                { U"a b", U"a_b" },
	                { U"-x", U"__x" },
	                { U"\u00E9t\u00E9", U"\u00E9t\u00E9" },
	                { U"a.b-c", U"a_b_c" },
	        },
	        [](const String &s) { return s.validate_unicode_identifier(); });
}

TEST(StringValidate, HexNumbers) {
	struct HexCase {
		const char32_t *input;
		bool with_prefix;
		bool expected;
	};
	const HexCase cases[] = {
		{ U"ff", false, true },
		{ U"-FF", false, true },
		{ U"0x1f", true, true },
		{ U"0X1f", true, false },
		{ U"+0x", true, true },
		{ U"0x1f", false, false },
		{ U"g", false, false },
		{ U"f", false, true },
		{ U"f", true, false },
		{ U"+", false, false },
		{ U"0x", true, false },
		{ U"-0x1G", true, false },
		{ U"", false, false },
	};
	for (const HexCase &c : cases) {
		EXPECT_EQ(text(c.input).is_valid_hex_number(c.with_prefix), c.expected) << String(c.input).utf8().get_data() << " prefix " << c.with_prefix;
	}
}

TEST(StringValidate, Floats) {
	expect_bools("is_valid_float",
	        {
	                { U"1.5", true },
	                { U"-.5", true },
	                { U"1e10", true },
	                { U"1e", true },
	                { U"1e+", true },
	                { U"1e+5", true },
	                { U"1.", true },
	                { U"1e5.0", false },
	                { U"1.2.3", false },
	                { U"e5", false },
	                { U".", false },
	                { U"+", false },
	                { U"1e+-5", false },
	                { U"1e5+", false },
	                { U" 1", false },
	                { U"", false },
	        },
	        [](const String &s) { return s.is_valid_float(); });
}

TEST(StringValidate, FileAndNodeNames) {
	expect_bools("is_valid_filename",
	        {
	                { U"a.txt", true },
	                { U" a.txt", false },
	                { U"a.txt\n", false },
	                { U"a:b", false },
	                { U"a%b", false },
	                { U"a<b>", false },
	                { U"", false },
	                { U"\u00E9 x", true },
	        },
	        [](const String &s) { return s.is_valid_filename(); });
	expect_texts("validate_filename",
	        {
	                { U" a:b/c ", U"a_b_c" },
	                { U"?*\"|%<>\\", U"________" },
	                { U"   ", U"" },
	                { U"fine.txt", U"fine.txt" },
	        },
	        [](const String &s) { return s.validate_filename(); });
	expect_texts("validate_node_name",
	        {
	                { U"a.b:c", U"a_b_c" },
	                { U"abc", U"abc" },
	                { U"@/\"%", U"____" },
	                { U" x ", U" x " },
	        },
	        [](const String &s) { return s.validate_node_name(); });
	const String unchanged = text(U"Node2D");
	EXPECT_EQ(unchanged.validate_node_name().ptr(), unchanged.ptr());
	EXPECT_EQ(unchanged.validate_filename().ptr(), unchanged.ptr());
}

TEST(StringValidate, IpAddresses) {
	ReportCapture capture;
	expect_bools("is_valid_ip_address",
	        {
	                { U"127.0.0.1", true },
	                { U"255.255.255.255", true },
	                { U"256.0.0.1", false },
	                { U"1.2.3", false },
	                { U"1.2.3.4.5", false },
	                { U"1.2.3.x", false },
	                { U"1..3.4", false },
	                { U"-1.2.3.4", false },
	                // Octets are checked on their full value: 2^32 + 1 must not pass as 1.
	                { U"4294967297.0.0.1", false },
	                { U"99999999999999999999999.0.0.1", false },
	                { U"::1", true },
	                { U"::", true },
	                { U"fe80::1", true },
	                { U"::ffff:192.168.0.1", true },
	                { U"1:2:3:4:5:6:7:8", true },
	                { U"1:2:3:4:5:6:7::", true },
	                { U"::2:3:4:5:6:7:8", true },
	                { U"1:2:3:4:5:6:1.2.3.4", true },
	                { U"12345::", false },
	                { U"::ffff:256.0.0.1", false },
	                // The group count is bounded: eight, or fewer with one "::".
	                { U"1:2:3:4:5:6:7:8:9", false },
	                { U"1:2:3:4:5:6:7:8::", false },
	                { U"1:2", false },
	                { U":::::::::::::::::", false },
	                { U"1::2::3", false },
	                { U":1::", false },
	                { U"1::2:", false },
	                { U"-1::", false },
	                { U"1.2.3.4::", false },
	                { U"", false },
	        },
	        [](const String &s) { return s.is_valid_ip_address(); });
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringValidate, HtmlColors) {
	expect_bools("is_valid_html_color",
	        {
	                { U"#fff", true },
	                { U"ffffff", true },
	                { U"#ffff", true },
	                { U"#ff00ff80", true },
	                { U"#fffff", false },
	                { U"#ggg", false },
	                { U"", false },
	        },
	        [](const String &s) { return s.is_valid_html_color(); });
}

} // namespace test_ustring_validate
