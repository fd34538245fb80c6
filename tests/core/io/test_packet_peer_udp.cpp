#include "core/io/packet_peer_udp.h"
#include "core/io/udp_server.h"

#include "drivers/unix/net_socket_unix.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Datagrams go to the loopback addresses only; every wait is bounded.
class LoopbackUDP : public testing::Test {
protected:
	void SetUp() override { NetSocketUnix::make_default(); }

	template <typename F>
	static bool poll_until(F p_done) {
		for (int i = 0; i < 2000 && !p_done(); i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return p_done();
	}

	static Error send_text(const Ref<PacketPeerUDP> &p_peer, const char *p_text) {
		return p_peer->put_packet((const uint8_t *)p_text, int(strlen(p_text)));
	}

	static std::string take_text(const Ref<PacketPeerUDP> &p_peer) {
		const uint8_t *data = nullptr;
		int size = 0;
		if (p_peer->get_packet(&data, size) != OK) {
			return "<none>";
		}
		return std::string((const char *)data, size);
	}
};

TEST_F(LoopbackUDP, PeersExchangeDatagramsAndRepliesReachEphemeralPorts) {
	Ref<PacketPeerUDP> receiver, sender;
	receiver.instantiate();
	sender.instantiate();
	EXPECT_EQ(sender->get_available_packet_count(), -1);
	EXPECT_EQ(sender->get_local_port(), 0);
	{
		ReportCapture capture;
		EXPECT_EQ(send_text(sender, "x"), ERR_UNCONFIGURED);
	}
	EXPECT_EQ(sender->get_max_packet_size(), 512);

	ASSERT_EQ(receiver->bind(0, IPAddress("127.0.0.1")), OK);
	Callable::CallError error;
	const Variant host = "127.0.0.1", port = receiver->get_local_port();
	const Variant *args[] = { &host, &port };
	ASSERT_EQ(int(sender->callp("set_dest_address", args, 2, error)), int(OK));
	ASSERT_EQ(send_text(sender, "one"), OK);
	ASSERT_EQ(send_text(sender, "two"), OK);
	ASSERT_TRUE(poll_until([&] { return receiver->get_available_packet_count() == 2; }));
	EXPECT_EQ(take_text(receiver), "one");
	EXPECT_EQ(String(receiver->get_packet_address()), "127.0.0.1");
	EXPECT_EQ(receiver->get_packet_port(), sender->get_local_port());
	EXPECT_EQ(take_text(receiver), "two");

	// The reply goes back to the port the sender's first datagram opened.
	const Variant back = sender->get_local_port();
	const Variant *reply_args[] = { &host, &back };
	ASSERT_EQ(int(receiver->callp("set_dest_address", reply_args, 2, error)), int(OK));
	ASSERT_EQ(send_text(receiver, "reply"), OK);
	ASSERT_TRUE(poll_until([&] { return sender->get_available_packet_count() == 1; }));
	EXPECT_EQ(take_text(sender), "reply");

	// Connected: earlier datagrams are forgotten and the destination is fixed.
	ASSERT_EQ(send_text(receiver, "stale"), OK);
	ASSERT_TRUE(poll_until([&] { return sender->get_available_packet_count() == 1; }));
	ASSERT_EQ(sender->connect_to_host(IPAddress("127.0.0.1"), receiver->get_local_port()), OK);
	EXPECT_EQ(sender->get_available_packet_count(), 0);
	ReportCapture capture;
	EXPECT_EQ(int(sender->callp("set_dest_address", args, 2, error)), int(ERR_ALREADY_IN_USE));
	EXPECT_EQ(capture.count(), 1u);
	sender->close();
	EXPECT_EQ(sender->get_available_packet_count(), -1);
}

TEST_F(LoopbackUDP, BindChecksAndQueueSizes) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	struct Case {
		int port;
		const char *address;
		int queue;
	} refused[] = { { -1, "127.0.0.1", 100 }, { 65536, "127.0.0.1", 100 }, { 0, "bad", 100 }, { 0, "127.0.0.1", 1 << 30 } };
	for (const Case &c : refused) {
		ReportCapture capture;
		EXPECT_EQ(peer->bind(c.port, IPAddress(c.address), c.queue), ERR_INVALID_PARAMETER) << c.port << " " << c.address;
		EXPECT_FALSE(peer->is_bound());
	}
	{
		ReportCapture capture;
		EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 0), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "The remote port number must be between 1 and 65535 (inclusive).");
	}

	// A queue of 0 stores nothing; one of 1000 holds 1023 of its 1024 bytes, so a 990-byte datagram
	// and its 24-byte record fit once, not twice.
	Ref<PacketPeerUDP> deaf, small, sender;
	deaf.instantiate();
	small.instantiate();
	sender.instantiate();
	ASSERT_EQ(deaf->bind(0, IPAddress("::1"), 0), OK);
	ASSERT_EQ(small->bind(0, IPAddress("127.0.0.1"), 1000), OK);
	const std::vector<uint8_t> big(1000, 7);
	ASSERT_EQ(sender->connect_to_host(IPAddress("127.0.0.1"), small->get_local_port()), OK);
	ASSERT_EQ(sender->put_packet(big.data(), 990), OK);
	ASSERT_EQ(sender->put_packet(big.data(), 990), OK);
	Ref<PacketPeerUDP> sender6;
	sender6.instantiate();
	ASSERT_EQ(sender6->connect_to_host(IPAddress("::1"), deaf->get_local_port()), OK);
	ASSERT_EQ(sender6->put_packet(big.data(), 10), OK);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(small->get_available_packet_count(), 1);
	EXPECT_EQ(deaf->get_available_packet_count(), 0);
}

TEST_F(LoopbackUDP, ServerMakesOnePeerPerSender) {
	Ref<UDPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	const int port = server->get_local_port();

	Ref<PacketPeerUDP> clients[5];
	for (Ref<PacketPeerUDP> &c : clients) {
		c.instantiate();
		ASSERT_EQ(c->connect_to_host(IPAddress("127.0.0.1"), port), OK);
		ASSERT_EQ(send_text(c, "hello"), OK);
	}
	ASSERT_EQ(send_text(clients[0], "again"), OK);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	ASSERT_EQ(server->poll(), OK);

	Ref<PacketPeerUDP> first = server->take_connection();
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_packet_port(), clients[0]->get_local_port());
	EXPECT_EQ(first->get_available_packet_count(), 2) << "a second datagram goes to the same peer";
	EXPECT_EQ(take_text(first), "hello");
	EXPECT_EQ(take_text(first), "again");

	// Served peers answer through the server's socket.
	ASSERT_EQ(send_text(first, "back"), OK);
	ASSERT_TRUE(poll_until([&] { return clients[0]->get_available_packet_count() == 1; }));
	EXPECT_EQ(take_text(clients[0]), "back");

	// Four wait; lowering the limit to 2 drops the two newest.
	server->set_max_pending_connections(2);
	EXPECT_TRUE(server->take_connection().is_valid());
	EXPECT_TRUE(server->take_connection().is_valid());
	EXPECT_TRUE(server->take_connection().is_null());

	// A closed peer leaves the server: its next datagram makes a new pending peer.
	first->close();
	ASSERT_EQ(send_text(clients[0], "new"), OK);
	ASSERT_TRUE(poll_until([&] {
		server->poll();
		return server->is_connection_available();
	}));

	server->set_max_pending_connections(0);
	EXPECT_FALSE(server->is_connection_available());
	ReportCapture capture;
	server->set_max_pending_connections(-1);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(server->get_max_pending_connections(), 0);

	Ref<PacketPeerUDP> kept = clients[1];
	server->stop();
	EXPECT_FALSE(server->is_listening());
}

TEST_F(LoopbackUDP, StoppedServerLeavesTakenPeersUnbound) {
	Ref<UDPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress("*")), OK);
	Ref<PacketPeerUDP> client;
	client.instantiate();
	ASSERT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), OK);
	ASSERT_EQ(send_text(client, "hi"), OK);
	ASSERT_TRUE(poll_until([&] {
		server->poll();
		return server->is_connection_available();
	}));
	Ref<PacketPeerUDP> taken = server->take_connection();
	EXPECT_EQ(String(taken->get_packet_address()), "127.0.0.1") << "IPv4 senders on a dual-stack socket print dotted";
	server->stop();
	EXPECT_FALSE(taken->is_bound());
	EXPECT_EQ(taken->get_available_packet_count(), -1);
}

} // namespace
