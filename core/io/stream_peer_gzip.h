#pragma once

// StreamPeerGZIP: bytes put in come out compressed (or decompressed) from its read side, in gzip or
// zlib framing. Output waits in a ring; input is taken only while the ring has room to spare.

#include "core/io/byte_ring.h"
#include "core/io/stream_peer.h"

class StreamPeerGZIP : public StreamPeer {
	OVCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // The zlib stream while one is active.
	bool compressing = true;
	ByteRing rb;
	Vector<uint8_t> buffer;

	Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size);
	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close);
	void _close();

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error finish();
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override { return rb.data_left(); }

	~StreamPeerGZIP() override;
};
