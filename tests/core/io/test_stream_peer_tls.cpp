#include "core/io/packet_peer_dtls.h"
#include "core/io/stream_peer_tls.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace {

// No TLS implementation is installed: every way of making one gives null, quietly.
TEST(TLSInterfaces, NothingIsInstalled) {
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();

	ReportCapture capture;
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(StreamPeerTLS::create(true), nullptr);
	EXPECT_EQ(PacketPeerDTLS::create(true), nullptr);
	EXPECT_EQ(DTLSServer::create(true), nullptr);
	for (const char *name : { "StreamPeerTLS", "PacketPeerDTLS", "DTLSServer" }) {
		EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
	}
	EXPECT_EQ(capture.count(), 0u);

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("StreamPeerTLS", "STATUS_HANDSHAKING", &found), 1);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("PacketPeerDTLS", "STATUS_ERROR_HOSTNAME_MISMATCH", &found), 4);
	EXPECT_TRUE(found);
}

} // namespace
