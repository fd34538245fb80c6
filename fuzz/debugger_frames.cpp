// Feeds arbitrary bytes to the remote debugger's frame reader, the part of the peer's thread that
// turns the connection's bytes into messages, through a memory stream whose reads split the bytes at
// points the input chooses. Lengths beyond the buffer must break the stream rather than be read as
// the next frame, malformed frames must be skipped with a report, and every message must be an array.

#include "core/debugger/remote_debugger_peer.h"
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
	if (p_size > 65536) {
		return 0;
	}
	FuzzByteReader reader{ p_data, p_size };
	Ref<MemoryStreamPeer> peer;
	peer.instantiate();
	for (int i = 0; i < 2; i++) {
		peer->read_sizes.push_back(1 + reader.byte() % 32);
	}
	if (reader.pos < p_size) {
		peer->input.assign((const char *)p_data + reader.pos, p_size - reader.pos);
	}
	peer->closed = true;

	// A small buffer, so that both sides of its limit are reached by short inputs.
	RemoteDebuggerFrameReader frames(1024);
	for (int step = 0; step < 100000; step++) {
		const size_t consumed = peer->read_position;
		Array message;
		const RemoteDebuggerFrameReader::Result result = frames.read(peer.ptr(), message);
		if (result == RemoteDebuggerFrameReader::RESULT_BROKEN) {
			break;
		}
		if (result != RemoteDebuggerFrameReader::RESULT_MESSAGE && peer->read_position == consumed) {
			break;
		}
	}
	if (peer->read_position > peer->input.size()) {
		abort();
	}
	return 0;
}
