#include "core/io/stream_peer_gzip.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace {

std::vector<uint8_t> drain(const Ref<StreamPeerGZIP> &p_peer) {
	std::vector<uint8_t> out(p_peer->get_available_bytes());
	if (!out.empty()) {
		EXPECT_EQ(p_peer->get_data(out.data(), int(out.size())), OK);
	}
	return out;
}

// Compresses p_input whole, reading output whenever the peer stops taking input.
std::vector<uint8_t> compress(const std::vector<uint8_t> &p_input, bool p_deflate, int p_buffer_size = 65535) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->start_compression(p_deflate, p_buffer_size), OK);
	std::vector<uint8_t> out;
	size_t at = 0;
	while (at < p_input.size()) {
		int sent = 0;
		EXPECT_EQ(peer->put_partial_data(p_input.data() + at, int(p_input.size() - at), sent), OK);
		at += sent;
		const std::vector<uint8_t> part = drain(peer);
		out.insert(out.end(), part.begin(), part.end());
		if (sent == 0 && part.empty()) {
			ADD_FAILURE() << "no progress";
			break;
		}
	}
	// The end of the stream may not fit the ring at once: read, then finish again.
	Error err;
	int rounds = 0;
	while ((err = peer->finish()) == ERR_OUT_OF_MEMORY && rounds++ < 100) {
		const std::vector<uint8_t> part = drain(peer);
		out.insert(out.end(), part.begin(), part.end());
	}
	EXPECT_EQ(err, OK);
	const std::vector<uint8_t> tail = drain(peer);
	out.insert(out.end(), tail.begin(), tail.end());
	return out;
}

std::vector<uint8_t> decompress(const std::vector<uint8_t> &p_input, bool p_deflate, Error *r_error = nullptr) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->start_decompression(p_deflate), OK);
	std::vector<uint8_t> out;
	size_t at = 0;
	while (at < p_input.size()) {
		int sent = 0;
		const Error err = peer->put_partial_data(p_input.data() + at, int(p_input.size() - at), sent);
		if (r_error) {
			*r_error = err;
		}
		if (err != OK) {
			break;
		}
		at += sent;
		const std::vector<uint8_t> part = drain(peer);
		out.insert(out.end(), part.begin(), part.end());
		if (sent == 0 && part.empty()) {
			break;
		}
	}
	return out;
}

TEST(StreamPeerGZIP, FramingsRoundTrip) {
	const std::vector<uint8_t> hello = { 0x68, 0x65, 0x6C, 0x6C, 0x6F };
	const std::vector<uint8_t> gz = compress(hello, false);
	ASSERT_GE(gz.size(), 18u);
	EXPECT_EQ(std::vector<uint8_t>(gz.begin(), gz.begin() + 3), std::vector<uint8_t>({ 0x1F, 0x8B, 0x08 }));
	const uint32_t crc = (uint32_t)crc32(0, hello.data(), 5);
	const std::vector<uint8_t> trailer = { uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24), 5, 0, 0, 0 };
	EXPECT_EQ(std::vector<uint8_t>(gz.end() - 8, gz.end()), trailer);
	EXPECT_EQ(decompress(gz, false), hello);

	const std::vector<uint8_t> z = compress(hello, true);
	EXPECT_EQ(std::vector<uint8_t>(z.begin(), z.begin() + 2), std::vector<uint8_t>({ 0x78, 0x9C }));
	EXPECT_EQ(decompress(z, true), hello);

	// The wrong framing is refused.
	ReportCapture capture;
	Error err = OK;
	decompress(gz, true, &err);
	EXPECT_EQ(err, FAILED);
	decompress(z, false, &err);
	EXPECT_EQ(err, FAILED);
}

// Input that does not compress well outgrows a small ring: the peer stops taking input until its
// output is read, and finishing runs past one step's room.
TEST(StreamPeerGZIP, LargeIncompressibleInputFlowsThroughASmallRing) {
	std::vector<uint8_t> noise(200000);
	uint32_t state = 12345;
	for (uint8_t &b : noise) {
		state = state * 1103515245u + 12345u;
		b = uint8_t(state >> 24);
	}
	const std::vector<uint8_t> gz = compress(noise, false, 4096);
	EXPECT_EQ(decompress(gz, false), noise);

	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_compression(false, 4096), OK);
	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(noise.data(), int(noise.size()), sent), OK);
	EXPECT_GT(sent, 0);
	EXPECT_LT(sent, int(noise.size()));
	ReportCapture capture;
	EXPECT_EQ(peer->put_data(noise.data(), int(noise.size())), ERR_OUT_OF_MEMORY);
}

TEST(StreamPeerGZIP, StatesAndLimits) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ReportCapture capture;
	const uint8_t byte = 1;
	EXPECT_EQ(peer->put_data(&byte, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->start_compression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Invalid buffer size. It should be a positive integer.");

	// A ring of 1024 bytes never has more than 1024 free: no input is ever taken. 1025 gives 2048.
	ASSERT_EQ(peer->start_compression(false, 1024), OK);
	EXPECT_EQ(peer->put_data(&byte, 1), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(peer->start_compression(), ERR_ALREADY_IN_USE);
	peer->clear();
	ASSERT_EQ(peer->start_compression(false, 1025), OK);
	EXPECT_EQ(peer->put_data(&byte, 1), OK);
	ASSERT_EQ(peer->finish(), OK);
	EXPECT_EQ(peer->start_compression(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(peer->put_data(&byte, 1), FAILED) << "a finished stream takes no more input";

	const int available = peer->get_available_bytes();
	ASSERT_GT(available, 4);
	uint8_t out[64];
	int received = 0;
	EXPECT_EQ(peer->get_partial_data(out, 4, received), OK);
	EXPECT_EQ(received, 4);
	EXPECT_EQ(peer->get_data(out, 64), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_available_bytes(), 0);

	peer->clear();
	ASSERT_EQ(peer->start_decompression(), OK);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
}

// Bytes after the end of a gzip member are not taken.
TEST(StreamPeerGZIP, TrailingBytesAfterTheMemberStayUntaken) {
	const std::vector<uint8_t> hello = { 'h', 'e', 'l', 'l', 'o' };
	std::vector<uint8_t> gz = compress(hello, false);
	const size_t member = gz.size();
	gz.push_back(0xAA);
	gz.push_back(0xBB);
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_decompression(), OK);
	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(gz.data(), int(gz.size()), sent), OK);
	EXPECT_EQ(size_t(sent), member);
	EXPECT_EQ(drain(peer), hello);
}

} // namespace
