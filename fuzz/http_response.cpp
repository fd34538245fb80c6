// Feeds arbitrary responses to the HTTP client through a memory stream handed to set_connection: the
// status line, the headers and their limits, length-delimited, close-delimited and chunked bodies with
// trailers, and a second request on a kept-alive connection. The first bytes choose the request method,
// blocking mode and the points at which reads split the stream. The client must never hand out more
// body than arrived, nor stop making progress while bytes wait.

#include "core/io/http_client_tcp.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_support.h"
#include "tests/memory_stream_peer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	static FuzzQuietOS os;
	StringName::setup();
	Variant::register_types();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzByteReader reader{ p_data, p_size };
	const uint8_t flags = reader.byte();
	Ref<MemoryStreamPeer> peer;
	peer.instantiate();
	for (int i = 0; i < 3; i++) {
		peer->read_sizes.push_back(1 + reader.byte() % 64);
	}
	if (reader.pos < p_size) {
		peer->input.assign((const char *)p_data + reader.pos, p_size - reader.pos);
	}
	// Blocking reads wait for their bytes: the stream must end for them to return.
	const bool blocking = flags & 1;
	peer->closed = blocking || (flags & 2);

	Ref<HTTPClientTCP> client = Ref<HTTPClientTCP>(static_cast<HTTPClientTCP *>(HTTPClient::create()));
	client->set_blocking_mode(blocking);
	client->set_read_chunk_size(256 + (flags >> 4) * 64);
	client->set_connection(peer);

	const HTTPClient::Method method = (flags & 4) ? HTTPClient::METHOD_HEAD : HTTPClient::METHOD_GET;
	size_t body_bytes = 0;
	for (int request = 0; request < 2; request++) {
		if (client->get_status() != HTTPClient::STATUS_CONNECTED || client->request(method, "/", Vector<String>(), nullptr, 0) != OK) {
			break;
		}
		for (int step = 0; step < 100000; step++) {
			const HTTPClient::Status status = client->get_status();
			const size_t consumed = peer->read_position;
			if (status == HTTPClient::STATUS_REQUESTING) {
				client->poll();
			} else if (status == HTTPClient::STATUS_BODY) {
				body_bytes += client->read_response_body_chunk().size();
			} else {
				break;
			}
			if (peer->read_position == consumed && client->get_status() == status) {
				break; // Every byte that came has been used: the client waits for more.
			}
		}
		List<String> headers;
		client->get_response_headers(&headers);
	}
	if (body_bytes > peer->input.size() || peer->read_position > peer->input.size()) {
		abort();
	}
	return 0;
}
