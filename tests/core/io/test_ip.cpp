#include "core/io/ip.h"

#include "core/os/semaphore.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A resolver whose lookups answer from the host name ("v4-N" gives 10.0.0.N, "fail" nothing) and,
// when gated, wait until the test lets each one go.
class FakeIP : public IP {
public:
	mutable std::atomic<int> lookups = 0;
	mutable std::atomic<int> waiting = 0;
	bool gated = false;
	Semaphore gate;

	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		lookups++;
		if (gated) {
			waiting++;
			gate.wait();
			waiting--;
		}
		if (p_hostname.begins_with("v4-")) {
			r_addresses.push_back(IPAddress(10, 0, 0, (uint32_t)p_hostname.substr(3).to_int()));
		}
	}
	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override {
		for (const char *name : { "lo", "eth0" }) {
			Interface_Info info;
			info.name = name;
			info.name_friendly = name;
			info.index = name[0] == 'l' ? "1" : "2";
			info.ip_addresses.push_back(IPAddress(name[0] == 'l' ? "127.0.0.1" : "10.1.1.1"));
			info.ip_addresses.push_back(IPAddress(name[0] == 'l' ? "::1" : "fe80::1"));
			r_interfaces->insert(name, info);
		}
	}
	~FakeIP() override { _stop_resolver(); }
};

template <typename F>
bool wait_until(F p_done) {
	for (int i = 0; i < 2000 && !p_done(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_done();
}

TEST(IPResolver, QueuedRequestsResolveOnTheThreadAndShareTheCache) {
	FakeIP ip;
	const IP::ResolverID id = ip.resolve_hostname_queue_item("v4-7", IP::TYPE_IPV4);
	EXPECT_EQ(id, 0);
	ASSERT_TRUE(wait_until([&] { return ip.get_resolve_item_status(id) != IP::RESOLVER_STATUS_WAITING; }));
	EXPECT_EQ(ip.get_resolve_item_status(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip.get_resolve_item_address(id)), "10.0.0.7");
	EXPECT_EQ(ip.get_resolve_item_addresses(id).size(), 1);

	// Cached for that type only: a second queue is done at once, another type asks again.
	const IP::ResolverID cached = ip.resolve_hostname_queue_item("v4-7", IP::TYPE_IPV4);
	EXPECT_EQ(cached, 1);
	EXPECT_EQ(ip.get_resolve_item_status(cached), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip.lookups.load(), 1);
	EXPECT_EQ(String(ip.resolve_hostname("v4-7")), "10.0.0.7");
	EXPECT_EQ(ip.lookups.load(), 2);
	ip.clear_cache("v4-7");
	EXPECT_EQ(ip.resolve_hostname_addresses("v4-7", IP::TYPE_IPV4).size(), 1);
	EXPECT_EQ(ip.lookups.load(), 3);

	const IP::ResolverID failed = ip.resolve_hostname_queue_item("fail");
	ASSERT_TRUE(wait_until([&] { return ip.get_resolve_item_status(failed) != IP::RESOLVER_STATUS_WAITING; }));
	EXPECT_EQ(ip.get_resolve_item_status(failed), IP::RESOLVER_STATUS_ERROR);
	ReportCapture capture;
	EXPECT_FALSE(ip.get_resolve_item_address(failed).is_valid());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Resolve of 'fail' didn't complete yet.");
	EXPECT_EQ(ip.resolve_hostname_addresses("fail").size(), 0);
}

TEST(IPResolver, QueueLimitsAndIdChecks) {
	FakeIP ip;
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip.resolve_hostname_queue_item("v4-1"), i);
	}
	ReportCapture capture;
	EXPECT_EQ(ip.resolve_hostname_queue_item("v4-1"), IP::RESOLVER_INVALID_ID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Out of resolver queries");
	ip.erase_resolve_item(17);
	ip.erase_resolve_item(3);
	EXPECT_EQ(ip.resolve_hostname_queue_item("v4-1"), 3);

	capture.clear();
	for (int bad : { -1, 256 }) {
		EXPECT_EQ(ip.get_resolve_item_status(bad), IP::RESOLVER_STATUS_NONE);
		EXPECT_FALSE(ip.get_resolve_item_address(bad).is_valid());
		ip.erase_resolve_item(bad);
	}
	EXPECT_EQ(capture.count(), 6u);
	EXPECT_NE(capture.reports[0].message.find("Too many concurrent DNS resolver queries (-1, but should be 256 at most)"), std::string::npos);
	capture.clear();
	EXPECT_EQ(ip.get_resolve_item_status(17), IP::RESOLVER_STATUS_NONE);
	EXPECT_EQ(capture.count(), 1u) << "a free slot is reported";
}

// A request erased while its name is resolved never gets the late answer, nor does the request
// that reuses its slot meanwhile.
TEST(IPResolver, LateAnswersAreDropped) {
	FakeIP ip;
	ip.gated = true;
	const IP::ResolverID id = ip.resolve_hostname_queue_item("v4-1");
	ASSERT_TRUE(wait_until([&] { return ip.waiting.load() == 1; }));
	ip.erase_resolve_item(id);
	EXPECT_EQ(ip.resolve_hostname_queue_item("fail"), id);
	ip.gate.post(2);
	ASSERT_TRUE(wait_until([&] { return ip.get_resolve_item_status(id) != IP::RESOLVER_STATUS_WAITING; }));
	EXPECT_EQ(ip.get_resolve_item_status(id), IP::RESOLVER_STATUS_ERROR);
	EXPECT_EQ(ip.get_resolve_item_addresses(id).size(), 0);
}

TEST(IPResolver, LocalInterfacesListInReverse) {
	ClassDB::register_abstract_class<IP>();
	FakeIP ip;
	const TypedArray<Dictionary> interfaces = ip.call("get_local_interfaces");
	ASSERT_EQ(interfaces.size(), 2);
	const Dictionary first = interfaces[0];
	EXPECT_EQ(String(first["name"]), "eth0");
	EXPECT_EQ(first.keys().size(), 4);
	EXPECT_EQ(String(first["index"]), "2");
	const Array addresses = first["addresses"];
	ASSERT_EQ(addresses.size(), 2);
	EXPECT_EQ(String(addresses[0]), "fe80:0:0:0:0:0:0:1");
	EXPECT_EQ(String(addresses[1]), "10.1.1.1");

	const PackedStringArray local = ip.call("get_local_addresses");
	ASSERT_EQ(local.size(), 4);
	EXPECT_EQ(local[0], "fe80:0:0:0:0:0:0:1");
	EXPECT_EQ(local[3], "127.0.0.1");
}

} // namespace
