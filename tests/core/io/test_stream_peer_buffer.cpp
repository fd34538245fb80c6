#include "core/io/stream_peer_buffer.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_list) {
	Vector<uint8_t> v;
	for (uint8_t b : p_list) {
		v.push_back(b);
	}
	return v;
}

Ref<StreamPeerBuffer> buffer_of(std::initializer_list<uint8_t> p_list) {
	Ref<StreamPeerBuffer> b;
	b.instantiate();
	b->set_data_array(bytes(p_list));
	return b;
}

TEST(StreamPeerBuffer, WritesOverwriteAndExtendAtTheCursor) {
	Ref<StreamPeerBuffer> b;
	b.instantiate();
	b->put_u32(1);
	EXPECT_EQ(b->get_data_array(), bytes({ 1, 0, 0, 0 }));
	EXPECT_EQ(b->get_position(), 4);
	b->seek(0);
	EXPECT_EQ(b->get_u32(), 1u);

	b = buffer_of({ 1, 2, 3 });
	b->seek(1);
	b->put_u8(9);
	EXPECT_EQ(b->get_data_array(), bytes({ 1, 9, 3 }));
	EXPECT_EQ(b->get_position(), 2);

	b = buffer_of({ 1, 2 });
	b->seek(1);
	b->put_u16(0xAABB);
	EXPECT_EQ(b->get_data_array(), bytes({ 1, 0xBB, 0xAA }));

	// A shrink leaves the cursor beyond the end; the next write fills the gap with zeros.
	b = buffer_of({});
	b->put_data(bytes({ 1, 2, 3, 4, 5 }).ptr(), 5);
	b->resize(2);
	EXPECT_EQ(b->get_available_bytes(), -3);
	EXPECT_EQ(b->put_data(nullptr, 0), OK);
	EXPECT_EQ(b->get_size(), 2);
	b->put_u8(7);
	EXPECT_EQ(b->get_data_array(), bytes({ 1, 2, 0, 0, 0, 7 }));
}

TEST(StreamPeerBuffer, ReadsStopAtTheEnd) {
	Ref<StreamPeerBuffer> b = buffer_of({ 1, 2, 3 });
	uint8_t out[10] = {};
	int received = -1;
	EXPECT_EQ(b->get_partial_data(out, 0, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(b->get_position(), 0);
	EXPECT_EQ(b->get_partial_data(out, 10, received), OK);
	EXPECT_EQ(received, 3);

	b->seek(0);
	memset(out, 0xEE, sizeof(out));
	EXPECT_EQ(b->get_data(out, 10), ERR_INVALID_PARAMETER);
	EXPECT_EQ(b->get_position(), 3);
	EXPECT_EQ(out[2], 3);
	EXPECT_EQ(out[3], 0) << "the missing part reads as zero";

	ReportCapture capture;
	b->seek(-1);
	b->seek(4);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(b->get_position(), 3);
	b->seek(3);
	EXPECT_EQ(b->get_available_bytes(), 0);
}

TEST(StreamPeerBuffer, DuplicatesShareNothingVisible) {
	Ref<StreamPeerBuffer> source = buffer_of({ 1, 2, 3, 4 });
	source->set_big_endian(true);
	source->seek(3);
	Ref<StreamPeerBuffer> copy = source->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	copy->put_u8(42);
	EXPECT_EQ(source->get_data_array(), bytes({ 1, 2, 3, 4 }));
	EXPECT_EQ(copy->get_data_array(), bytes({ 42, 2, 3, 4 }));

	const Vector<uint8_t> snapshot = source->get_data_array();
	source->seek(0);
	source->put_u8(0);
	EXPECT_EQ(snapshot, bytes({ 1, 2, 3, 4 }));
	source->clear();
	EXPECT_EQ(source->get_size(), 0);
	EXPECT_TRUE(source->is_big_endian_enabled());
}

} // namespace
