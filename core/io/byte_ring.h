#pragma once

// ByteRing: a ring of 2^p bytes between a producer and a consumer. One slot always stays free, so a
// ring holds at most 2^p - 1 bytes; writes that do not fit are cut short and say how much went in.

#include "core/math/math_defs.h"
#include "core/templates/vector.h"

#include <cstdint>
#include <cstring>

class ByteRing {
	Vector<uint8_t> data;
	int read_pos = 0;
	int write_pos = 0;
	int size_mask = 0;

	int _free_slots() const {
		const int d = read_pos - write_pos;
		if (d == 0) {
			return size();
		}
		return d > 0 ? d : d + size();
	}

public:
	int size() const { return data.size(); }
	int space_left() const { return _free_slots() - 1; }
	int data_left() const { return size() - _free_slots(); }

	void resize(int p_power) {
		const int old_size = size();
		data.resize((int)(1ULL << p_power));
		const int mask = (int)((1ULL << p_power) - 1);
		if (old_size < size() && write_pos < read_pos) {
			// The unread bytes wrap: move the wrapped head after the old end so they stay in order.
			uint8_t *w = data.ptrw();
			for (int i = 0; i < write_pos; i++) {
				w[(old_size + i) & mask] = w[i];
			}
			write_pos += old_size;
		} else {
			read_pos &= mask;
		}
		write_pos &= mask;
		size_mask = mask;
	}

	int write(const uint8_t *p_src, int p_count) {
		int total = MIN(p_count, space_left());
		uint8_t *w = data.ptrw();
		int done = 0;
		while (done < total) {
			const int end = MIN(write_pos + (total - done), size());
			const int run = end - write_pos;
			memcpy(&w[write_pos], &p_src[done], run);
			done += run;
			write_pos = (write_pos + run) & size_mask;
		}
		return total;
	}

	int read(uint8_t *p_dst, int p_count, bool p_advance = true) {
		const int total = MIN(p_count, data_left());
		const uint8_t *r = data.ptr();
		int pos = read_pos;
		int done = 0;
		while (done < total) {
			const int end = MIN(pos + (total - done), size());
			const int run = end - pos;
			memcpy(&p_dst[done], &r[pos], run);
			done += run;
			pos = (pos + run) & size_mask;
		}
		if (p_advance) {
			read_pos = pos;
		}
		return total;
	}

	// Copies bytes that lie p_offset bytes past the read position; callers ask only for buffered bytes.
	int peek(uint8_t *p_dst, int p_offset, int p_count) const {
		const uint8_t *r = data.ptr();
		for (int i = 0; i < p_count; i++) {
			p_dst[i] = r[(read_pos + p_offset + i) & size_mask];
		}
		return p_count;
	}

	void discard(int p_count) {
		const int n = MIN(p_count, data_left());
		read_pos = (read_pos + n) & size_mask;
	}

	void clear() {
		read_pos = 0;
		write_pos = 0;
	}

	// One slot and no room: the owner sizes the ring.
	ByteRing() { resize(0); }
};
