#include "core/io/stream_peer_gzip.h"

#include "core/error/error_macros.h"
#include "core/io/zip_io.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <zlib.h>

// Input is taken only while the ring keeps more than this much room, so one step's output always fits.
static constexpr int GZIP_RING_MARGIN = 1024;

Error StreamPeerGZIP::start_compression(bool p_is_deflate, int p_buffer_size) {
	return _start(true, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_is_deflate, int p_buffer_size) {
	return _start(false, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_is_deflate, int buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	clear();
	compressing = p_compress;
	rb.resize((int)nearest_shift((uint32_t)(buffer_size - 1)));
	buffer.resize(GZIP_RING_MARGIN);

	z_stream &strm = *memnew(z_stream);
	ctx = &strm;
	strm.next_in = Z_NULL;
	strm.avail_in = 0;
	strm.zalloc = zipio_alloc;
	strm.zfree = zipio_free;
	strm.opaque = Z_NULL;
	const int window_bits = p_is_deflate ? 15 : (15 + 16);
	int err;
	if (p_compress) {
		err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(&strm, window_bits);
	}
	ERR_FAIL_COND_V(err != Z_OK, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *(z_stream *)ctx;
	strm.avail_in = p_src_size;
	strm.avail_out = p_dst_size;
	strm.next_in = (Bytef *)p_src;
	strm.next_out = (Bytef *)p_dst;
	const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		const int err = deflate(&strm, flush);
		// Finishing may need several steps when the rest does not fit one output room.
		const bool finishing_step = p_close && (err == Z_OK || err == Z_BUF_ERROR);
		ERR_FAIL_COND_V(err != (p_close ? Z_STREAM_END : Z_OK) && !finishing_step, FAILED);
	} else {
		const int err = inflate(&strm, flush);
		ERR_FAIL_COND_V(err != Z_OK && err != Z_STREAM_END, FAILED);
	}
	r_out = p_dst_size - strm.avail_out;
	r_consumed = p_src_size - strm.avail_in;
	return OK;
}

void StreamPeerGZIP::_close() {
	if (ctx) {
		z_stream *strm = (z_stream *)ctx;
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		memdelete(strm);
		ctx = nullptr;
	}
}

void StreamPeerGZIP::clear() {
	_close();
	rb.clear();
	buffer.clear();
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	if (buffer.size() < p_bytes) {
		buffer.resize(p_bytes);
	}
	r_sent = 0;
	while (r_sent < p_bytes && rb.space_left() > GZIP_RING_MARGIN) {
		int sent = 0;
		int to_write = 0;
		const Error err = _process(buffer.ptrw(), MIN(buffer.size(), rb.space_left()), p_data + r_sent, p_bytes - r_sent, sent, to_write, false);
		if (err != OK) {
			return err;
		}
		r_sent += sent;
		if (sent == 0 && to_write == 0) {
			return OK;
		}
		if (to_write) {
			const int wrote = rb.write(buffer.ptr(), to_write);
			ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
		}
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = MIN(p_bytes, rb.data_left());
	if (r_received == 0) {
		return OK;
	}
	const int received = rb.read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	if (buffer.size() < GZIP_RING_MARGIN) {
		buffer.resize(GZIP_RING_MARGIN);
	}
	// The rest of the stream may be longer than one step's room: finishing goes on until zlib says the
	// stream ended, or until the ring is full, when the caller reads the output and finishes again.
	z_stream &strm = *(z_stream *)ctx;
	while (true) {
		const int room = MIN(buffer.size(), rb.space_left());
		ERR_FAIL_COND_V(room <= 0, ERR_OUT_OF_MEMORY);
		int consumed = 0;
		int to_write = 0;
		const Error err = _process(buffer.ptrw(), room, nullptr, 0, consumed, to_write, true);
		if (err != OK) {
			return err;
		}
		const int wrote = rb.write(buffer.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
		if (strm.avail_out != 0 || to_write == 0) {
			// Room was left over, so zlib wrote all it had: the stream has ended.
			return OK;
		}
	}
}

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_compression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("start_decompression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerGZIP::clear);
}

StreamPeerGZIP::~StreamPeerGZIP() {
	_close();
}
