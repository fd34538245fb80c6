#pragma once

// A two-way stream peer in memory, for tests and fuzz targets of stream readers: what is written
// collects in `output`, reads take from `input`, each read at most the next of `read_sizes` bytes (in
// turn, all when empty), so a reader meets its data split at chosen points. Once `input` is used up a
// read gives zero bytes, or the end of the stream when `closed` is set.

#include "core/io/stream_peer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class MemoryStreamPeer : public StreamPeer {
public:
	std::string output;
	std::string input;
	size_t read_position = 0;
	std::vector<int> read_sizes;
	size_t next_read_size = 0;
	bool closed = false;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		output.append((const char *)p_data, p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		size_t count = std::min<size_t>(p_bytes, input.size() - read_position);
		if (!read_sizes.empty()) {
			count = std::min<size_t>(count, (size_t)read_sizes[next_read_size++ % read_sizes.size()]);
		}
		memcpy(p_buffer, input.data() + read_position, count);
		read_position += count;
		r_received = (int)count;
		return count == 0 && p_bytes > 0 && closed ? ERR_FILE_EOF : OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int received = 0;
		while (received < p_bytes) {
			int got = 0;
			const Error err = get_partial_data(p_buffer + received, p_bytes - received, got);
			received += got;
			if (err != OK || got == 0) {
				return ERR_FILE_EOF;
			}
		}
		return OK;
	}
	int get_available_bytes() const override { return (int)(input.size() - read_position); }
};
