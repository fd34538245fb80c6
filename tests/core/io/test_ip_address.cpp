#include "core/io/ip_address.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_ip_address {

struct ParseCase {
	const char *text;
	bool valid;
	const char *printed;
	bool ipv4;
	size_t reports;
};

TEST(IPAddressTest, TextsParseAndPrintBack) {
	const ParseCase cases[] = {
		{ "*", false, "*", false, 0 },
		{ "", false, "", false, 1 },
		{ "1.2.3", false, "", false, 1 },
		{ "1.2.3.4.5", false, "", false, 1 },
		{ "1..2.3", true, "1.0.2.3", true, 0 },
		{ "300.1.1.1", true, "44.1.1.1", true, 0 },
		{ "a.b.c.d", false, "", false, 1 },
		{ "::", true, "0:0:0:0:0:0:0:0", false, 0 },
		{ ":", true, "0:0:0:0:0:0:0:0", false, 0 },
		{ "::1", true, "0:0:0:0:0:0:0:1", false, 0 },
		{ "1::", true, "1:0:0:0:0:0:0:0", false, 0 },
		{ "FE80::A", true, "fe80:0:0:0:0:0:0:a", false, 0 },
		{ "2001:db8::ff00:42:8329", true, "2001:db8:0:0:0:ff00:42:8329", false, 0 },
		{ "::ffff:10.0.0.1", true, "10.0.0.1", true, 0 },
		{ "0:0:0:0:0:ffff:10.0.0.1", true, "10.0.0.1", true, 0 },
		{ "::10.0.0.1", true, "0:0:0:0:0:0:a00:1", false, 0 },
		{ "1:2", true, "1:2:0:0:0:0:0:0", false, 0 },
		{ "12345::1", true, "1234:0:0:0:0:0:0:1", false, 0 },
		{ "fe80::zz", false, "", false, 1 },
		{ "::1.x.3.4", false, "", false, 1 },
		{ "-1.2.3.4", true, "255.2.3.4", true, 0 },
		// Texts with more groups or runs than an address holds stay within its sixteen bytes.
		{ "1:2:3:4:5:6:7:8:9:10", true, "1:2:3:4:5:6:7:8", false, 0 },
		{ "1::2::3", true, "1:0:0:0:0:0:2:0", false, 0 },
		{ "1:2:3:4:5:6:7:1.2.3.4", true, "1:2:3:4:5:6:7:0", false, 0 },
	};
	for (const ParseCase &c : cases) {
		ReportCapture capture;
		const IPAddress ip{ String(c.text) };
		EXPECT_EQ(ip.is_valid(), c.valid) << c.text;
		EXPECT_EQ(String(ip), String(c.printed)) << c.text;
		EXPECT_EQ(ip.is_ipv4(), c.ipv4) << c.text;
		EXPECT_EQ(capture.count(), c.reports) << c.text;
	}
}

TEST(IPAddressTest, EqualityNeedsTwoValidAddresses) {
	EXPECT_FALSE(IPAddress("*") == IPAddress("*"));
	EXPECT_FALSE(IPAddress() == IPAddress());
	EXPECT_TRUE(IPAddress("10.0.0.1") == IPAddress(10, 0, 0, 1));
	EXPECT_TRUE(IPAddress("::1") == IPAddress(0, 0, 0, 1, true));
	EXPECT_EQ(String(IPAddress(0, 0, 0, 1, true)), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(String(IPAddress(0x20010db8, 0, 0, 0x10000, true)), "2001:db8:0:0:0:0:1:0");

	// An IPv4-mapped address given as sixteen bytes is an IPv4 address.
	const uint8_t mapped[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 168, 0, 1 };
	IPAddress ip;
	ip.set_ipv6(mapped);
	EXPECT_TRUE(ip.is_ipv4());
	EXPECT_EQ(String(ip), "192.168.0.1");

	ReportCapture capture;
	const IPAddress v6("::1");
	EXPECT_EQ(v6.get_ipv4(), v6.get_ipv6() + 12);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "IPv4 requested, but current IP is IPv6.");
}

} // namespace test_ip_address
