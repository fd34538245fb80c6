#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"

#include "drivers/unix/net_socket_unix.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Every connection here stays on the loopback addresses; loops are bounded.
class LoopbackTCP : public testing::Test {
protected:
	void SetUp() override { NetSocketUnix::make_default(); }

	template <typename F>
	static bool poll_until(F p_done) {
		for (int i = 0; i < 2000 && !p_done(); i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return p_done();
	}

	// A connected client and the server's side of the same connection.
	static void connect_pair(const char *p_host, Ref<TCPServer> &r_server, Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_accepted) {
		r_server.instantiate();
		ASSERT_EQ(r_server->listen(0, IPAddress(p_host)), OK);
		ASSERT_NE(r_server->get_local_port(), 0);
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(IPAddress(p_host), r_server->get_local_port()), OK);
		ASSERT_TRUE(poll_until([&] {
			r_client->poll();
			return r_client->get_status() == StreamPeerTCP::STATUS_CONNECTED && r_server->is_connection_available();
		}));
		r_accepted = r_server->take_connection();
		ASSERT_TRUE(r_accepted.is_valid());
		EXPECT_EQ(r_accepted->get_status(), StreamPeerTCP::STATUS_CONNECTED);
		EXPECT_EQ(r_accepted->get_connected_port(), r_client->get_local_port());
		EXPECT_EQ(String(r_accepted->get_connected_host()), String(IPAddress(p_host)));
	}
};

TEST_F(LoopbackTCP, PeersExchangeTypedDataOverIPv4AndIPv6) {
	for (const char *host : { "127.0.0.1", "::1" }) {
		Ref<TCPServer> server;
		Ref<StreamPeerTCP> client, accepted;
		connect_pair(host, server, client, accepted);
		if (HasFatalFailure()) {
			return;
		}
		client->put_utf8_string(String::utf8("h\xC3\xA9llo"));
		client->put_var(Vector3(1, 2, 3));
		EXPECT_EQ(accepted->get_utf8_string(), String::utf8("h\xC3\xA9llo")) << host;
		EXPECT_EQ(accepted->get_var(), Variant(Vector3(1, 2, 3))) << host;

		uint8_t buf[8];
		int received = -1;
		EXPECT_EQ(client->get_partial_data(buf, 8, received), OK);
		EXPECT_EQ(received, 0) << "nothing waiting reads as zero bytes, not an error";
	}
}

TEST_F(LoopbackTCP, ClosingIsSeenByPollAndByShortReads) {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client, accepted;
	connect_pair("127.0.0.1", server, client, accepted);
	if (HasFatalFailure()) {
		return;
	}
	const uint8_t four[4] = { 1, 2, 3, 4 };
	ASSERT_EQ(client->put_data(four, 4), OK);
	client->disconnect_from_host();

	uint8_t buf[10] = {};
	// The blocking read of 10 gets the 4 bytes sent, then the end of the stream.
	EXPECT_EQ(accepted->get_data(buf, 10), ERR_FILE_EOF);
	EXPECT_EQ(buf[3], 4);
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_NONE);
	ReportCapture capture;
	EXPECT_EQ(accepted->put_data(four, 4), FAILED);
	EXPECT_EQ(capture.count(), 0u);

	// Seen by poll instead: the peer ends as STATUS_NONE.
	connect_pair("127.0.0.1", server, client, accepted);
	if (HasFatalFailure()) {
		return;
	}
	accepted.unref();
	EXPECT_TRUE(poll_until([&] {
		client->poll();
		return client->get_status() == StreamPeerTCP::STATUS_NONE;
	}));
	EXPECT_EQ(client->get_data(buf, 1), FAILED);
}

TEST_F(LoopbackTCP, RefusedArgumentsAndStates) {
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->get_local_port(), 0);
	struct Case {
		const char *host;
		int port;
		Error expected;
		const char *message;
	} cases[] = {
		{ "127.0.0.1", 0, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "127.0.0.1", 65536, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "*", 80, ERR_INVALID_PARAMETER, "" },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(peer->connect_to_host(IPAddress(c.host), c.port), c.expected) << c.host << ":" << c.port;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}

	// A name that does not resolve, with no resolver at all, gives ERR_CANT_RESOLVE quietly.
	Callable::CallError error;
	const Variant name = "no.such.host.invalid";
	const Variant port = 80;
	const Variant *args[] = { &name, &port };
	{
		ReportCapture capture;
		EXPECT_EQ(int(peer->callp("connect_to_host", args, 2, error)), int(ERR_CANT_RESOLVE));
		EXPECT_EQ(capture.count(), 0u);
	}

	// Bound to an ephemeral port first, then connected from it.
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	ASSERT_EQ(peer->bind(0, IPAddress("*")), OK);
	EXPECT_EQ(peer->bind(0, IPAddress("*")), ERR_ALREADY_IN_USE);
	const int local = peer->get_local_port();
	EXPECT_NE(local, 0);
	ASSERT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), OK);
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), ERR_ALREADY_IN_USE);
	ASSERT_TRUE(poll_until([&] { return server->is_connection_available(); }));
	Ref<StreamPeerTCP> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_connected_port(), local);
}

TEST_F(LoopbackTCP, ServerListensOnceAndStops) {
	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_EQ(server->get_local_port(), 0);
	EXPECT_TRUE(server->take_connection().is_null());
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	EXPECT_TRUE(server->take_connection().is_null());
	{
		ReportCapture capture;
		EXPECT_EQ(server->listen(0), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}

	Ref<TCPServer> rival;
	rival.instantiate();
	{
		ReportCapture capture;
		EXPECT_EQ(rival->listen(server->get_local_port(), IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_FALSE(rival->is_listening());
	{
		ReportCapture capture;
		EXPECT_EQ(rival->listen(0, IPAddress("not an address")), ERR_INVALID_PARAMETER);
		EXPECT_GE(capture.count(), 1u);
	}

	server->stop();
	ReportCapture capture;
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace
