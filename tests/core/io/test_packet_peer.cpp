#include "core/io/packet_peer.h"
#include "core/io/stream_peer_buffer.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stream that hands over what was written to it, at most `chunk` bytes per partial read.
class ChunkedStream : public StreamPeerBuffer {
public:
	int chunk = 1 << 30;
	int read_at = 0;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const Vector<uint8_t> all = get_data_array();
		r_received = MIN(MIN(p_bytes, chunk), all.size() - read_at);
		if (r_received > 0) {
			memcpy(p_buffer, all.ptr() + read_at, r_received);
		}
		read_at += r_received;
		return OK;
	}
};

std::vector<uint8_t> packet(int p_size, uint8_t p_fill) {
	return std::vector<uint8_t>(p_size, p_fill);
}

TEST(PacketPeerStream, FramesArriveWholeAndInOrder) {
	Ref<ChunkedStream> stream;
	stream.instantiate();
	Ref<PacketPeerStream> sender;
	sender.instantiate();
	sender->set_stream_peer(stream);
	EXPECT_EQ(sender->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(sender->get_output_buffer_max_size(), 65532);
	EXPECT_EQ(sender->get_max_packet_size(), 65536);

	const std::vector<uint8_t> a = packet(10, 0xA), b = packet(300, 0xB);
	ASSERT_EQ(sender->put_packet(a.data(), 10), OK);
	ASSERT_EQ(sender->put_packet(b.data(), 300), OK);
	EXPECT_EQ(sender->put_packet(nullptr, 0), OK);
	EXPECT_EQ(stream->get_size(), 318);
	{
		ReportCapture capture;
		const std::vector<uint8_t> too_big = packet(65533, 1);
		EXPECT_EQ(sender->put_packet(too_big.data(), 65533), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 1u);
	}

	// The receiver sees bytes trickle in 7 at a time: a frame counts only once it is complete. (The
	// sender's own polls read the stream too; the receiver starts again from its first byte.)
	Ref<PacketPeerStream> receiver;
	receiver.instantiate();
	stream->read_at = 0;
	stream->chunk = 7;
	receiver->set_stream_peer(stream);
	EXPECT_EQ(receiver->get_available_packet_count(), 0);
	EXPECT_EQ(receiver->get_available_packet_count(), 1);
	const uint8_t *data = nullptr;
	int size = 0;
	ASSERT_EQ(receiver->get_packet(&data, size), OK);
	EXPECT_EQ(std::vector<uint8_t>(data, data + size), a);
	for (int i = 0; i < 60 && receiver->get_available_packet_count() == 0; i++) {
	}
	ASSERT_EQ(receiver->get_packet(&data, size), OK);
	EXPECT_EQ(std::vector<uint8_t>(data, data + size), b);

	ReportCapture capture;
	EXPECT_EQ(receiver->get_packet(&data, size), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE");
}

TEST(PacketPeerStream, HostileLengthsAndBufferLimits) {
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
	} cases[] = {
		{ "length 2^31", { 0, 0, 0, 0x80, 1, 2, 3 } },
		{ "length 2^32-1", { 0xFF, 0xFF, 0xFF, 0xFF, 1 } },
		{ "length past what arrived", { 9, 0, 0, 0, 1, 2 } },
	};
	for (const Case &c : cases) {
		Ref<ChunkedStream> stream;
		stream.instantiate();
		stream->put_data(c.bytes.data(), int(c.bytes.size()));
		Ref<PacketPeerStream> peer;
		peer.instantiate();
		peer->set_stream_peer(stream);
		EXPECT_EQ(peer->get_available_packet_count(), 0) << c.name;
		const uint8_t *data = nullptr;
		int size = 0;
		ReportCapture capture;
		EXPECT_EQ(peer->get_packet(&data, size), ERR_UNAVAILABLE) << c.name;
		EXPECT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(peer->get_packet(&data, size), ERR_UNAVAILABLE) << c.name << ": nothing was consumed";
	}

	Ref<PacketPeerStream> peer;
	peer.instantiate();
	peer->set_input_buffer_max_size(1000);
	EXPECT_EQ(peer->get_input_buffer_max_size(), 1020);
	peer->set_output_buffer_max_size(0);
	EXPECT_EQ(peer->get_output_buffer_max_size(), 0);
	Ref<ChunkedStream> stream;
	stream.instantiate();
	const uint8_t half_frame[6] = { 9, 0, 0, 0, 1, 2 };
	stream->put_data(half_frame, 6);
	peer->set_stream_peer(stream);
	peer->get_available_packet_count();
	ReportCapture capture;
	peer->set_input_buffer_max_size(5000);
	EXPECT_EQ(peer->get_input_buffer_max_size(), 1020);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Buffer in use, resizing would cause loss of data.");
	const uint8_t one = 1;
	EXPECT_EQ(peer->put_packet(&one, 1), ERR_INVALID_PARAMETER);

	// Another stream drops the half frame.
	Ref<ChunkedStream> fresh;
	fresh.instantiate();
	const uint8_t frame[5] = { 1, 0, 0, 0, 42 };
	fresh->put_data(frame, 5);
	peer->set_stream_peer(fresh);
	EXPECT_EQ(peer->get_available_packet_count(), 1);
}

// Values travel one per packet, bounded by the encode buffer's maximum.
TEST(PacketPeer, ValuesAndEncodeLimits) {
	Ref<ChunkedStream> stream;
	stream.instantiate();
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	peer->set_stream_peer(stream);

	ReportCapture capture;
	peer->set_encode_buffer_max_size(1023);
	peer->set_encode_buffer_max_size(268435457);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 8 * 1024 * 1024);
	peer->set_encode_buffer_max_size(100000);
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 131072);
	peer->set_encode_buffer_max_size(1024);

	// A byte array encodes as 8 bytes of header plus its bytes.
	PackedByteArray fits, too_big;
	fits.resize(1024 - 8);
	too_big.resize(1025 - 8);
	capture.clear();
	EXPECT_EQ(peer->put_var(too_big), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(stream->get_size(), 0);
	EXPECT_EQ(peer->put_var(fits), OK);
	EXPECT_EQ(stream->get_size(), 1028);

	Variant got;
	ASSERT_EQ(peer->get_var(got), OK);
	EXPECT_EQ(got, Variant(fits));

	Callable::CallError error;
	capture.clear();
	EXPECT_EQ(peer->callp("get_var", nullptr, 0, error).get_type(), Variant::NIL);
	EXPECT_GE(capture.count(), 1u);
	EXPECT_EQ(PackedByteArray(peer->callp("get_packet", nullptr, 0, error)).size(), 0);
	EXPECT_EQ(int(peer->callp("get_packet_error", nullptr, 0, error)), int(ERR_UNAVAILABLE));
}

TEST(PacketPeerExtension, MissingOverridesAreToldOnce) {
	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	ReportCapture capture;
	for (int i = 0; i < 3; i++) {
		const uint8_t byte = 0;
		EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
		EXPECT_EQ(peer->get_available_packet_count(), 0);
	}
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "PacketPeerExtension::_put_packet_native is unimplemented!");
	EXPECT_EQ(capture.reports[1].error, "Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.");
}

} // namespace
