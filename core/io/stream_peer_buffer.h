#pragma once

// StreamPeerBuffer: a stream peer over a byte array in memory, with one cursor for reading and
// writing. Writing past the end extends the array; reading stops at its end.

#include "core/io/stream_peer.h"

class StreamPeerBuffer : public StreamPeer {
	OVCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	void seek(int p_pos);
	int get_size() const { return data.size(); }
	int get_position() const { return pointer; }
	void resize(int p_size);
	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const { return data; }
	void clear();
	Ref<StreamPeerBuffer> duplicate() const;
};
