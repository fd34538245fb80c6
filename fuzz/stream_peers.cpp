// Feeds arbitrary bytes to the stream readers that take their lengths from the peer: packet framing
// over a stream, the typed string and value reads, and the gzip and zlib decompressors. The first
// byte chooses the reader. Nothing may be handed out beyond what arrived, and what decompresses must
// compress and decompress back to itself.

#include "core/io/packet_peer.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	Variant::register_types();
	return 0;
}

static Ref<StreamPeerBuffer> fuzz_stream_of(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> bytes;
	bytes.resize((int)p_size);
	if (p_size) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	Ref<StreamPeerBuffer> stream;
	stream.instantiate();
	stream->set_data_array(bytes);
	return stream;
}

static void fuzz_framing(const uint8_t *p_data, size_t p_size) {
	Ref<PacketPeerStream> peer;
	peer.instantiate();
	peer->set_input_buffer_max_size(4096);
	peer->set_stream_peer(fuzz_stream_of(p_data, p_size));
	const int count = peer->get_available_packet_count();
	size_t taken = 0;
	for (int i = 0; i < count; i++) {
		const uint8_t *packet = nullptr;
		int size = 0;
		if (peer->get_packet(&packet, size) != OK || size < 0) {
			abort();
		}
		taken += 4 + (size_t)size;
	}
	if (taken > p_size) {
		abort();
	}
}

static void fuzz_typed_reads(const uint8_t *p_data, size_t p_size) {
	Ref<StreamPeerBuffer> stream = fuzz_stream_of(p_data, p_size);
	for (int i = 0; i < 8 && stream->get_available_bytes() > 0; i++) {
		const int before = stream->get_available_bytes();
		switch (i % 3) {
			case 0:
				stream->get_string();
				break;
			case 1:
				stream->get_utf8_string();
				break;
			default:
				stream->get_var();
				break;
		}
		if (stream->get_available_bytes() > before || stream->get_available_bytes() < 0) {
			abort();
		}
	}
}

static std::vector<uint8_t> fuzz_transform(const uint8_t *p_data, size_t p_size, bool p_compress, bool p_deflate, bool *r_ok) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	std::vector<uint8_t> out;
	*r_ok = (p_compress ? peer->start_compression(p_deflate) : peer->start_decompression(p_deflate)) == OK;
	size_t at = 0;
	while (*r_ok && at < p_size) {
		int sent = 0;
		*r_ok = peer->put_partial_data(p_data + at, (int)(p_size - at), sent) == OK;
		at += sent;
		const int available = peer->get_available_bytes();
		if (available > 0) {
			const size_t old = out.size();
			out.resize(old + available);
			peer->get_data(out.data() + old, available);
		}
		if (sent == 0 && available == 0) {
			break;
		}
		if (out.size() > (1 << 20)) {
			*r_ok = false; // A bomb: enough has been checked.
		}
	}
	if (*r_ok && p_compress) {
		Error err;
		while ((err = peer->finish()) == ERR_OUT_OF_MEMORY) {
			const int available = peer->get_available_bytes();
			const size_t old = out.size();
			out.resize(old + available);
			peer->get_data(out.data() + old, available);
		}
		const int available = peer->get_available_bytes();
		const size_t old = out.size();
		out.resize(old + available);
		if (available > 0) {
			peer->get_data(out.data() + old, available);
		}
		*r_ok = err == OK;
	}
	return out;
}

static void fuzz_decompress(const uint8_t *p_data, size_t p_size, bool p_deflate) {
	bool ok = false;
	const std::vector<uint8_t> plain = fuzz_transform(p_data, p_size, false, p_deflate, &ok);
	if (!ok || plain.empty()) {
		return;
	}
	const std::vector<uint8_t> packed = fuzz_transform(plain.data(), plain.size(), true, p_deflate, &ok);
	if (!ok) {
		abort();
	}
	const std::vector<uint8_t> again = fuzz_transform(packed.data(), packed.size(), false, p_deflate, &ok);
	if (!ok || again != plain) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1 || p_size > 8192) {
		return 0;
	}
	const uint8_t mode = p_data[0] % 4;
	p_data++;
	p_size--;
	switch (mode) {
		case 0:
			fuzz_framing(p_data, p_size);
			break;
		case 1:
			fuzz_typed_reads(p_data, p_size);
			break;
		default:
			fuzz_decompress(p_data, p_size, mode == 3);
			break;
	}
	return 0;
}
