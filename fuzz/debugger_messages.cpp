// Hands arbitrary messages to the remote debugger as its peer would deliver them: a run of
// length-prefixed encoded values. Malformed messages must be refused with a report, never crash, and
// only the calling thread's queue may be read.

#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

// A connected peer whose incoming queue the target fills.
class MemoryPeer : public RemoteDebuggerPeer {
public:
	List<Array> incoming;
	int sent = 0;

	bool is_peer_connected() override { return true; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_message() override { return !incoming.is_empty(); }
	Error put_message(const Array &p_arr) override {
		sent++;
		return OK;
	}
	Array get_message() override {
		ERR_FAIL_COND_V(incoming.is_empty(), Array());
		const Array msg = incoming.front()->get();
		incoming.erase(incoming.front());
		return msg;
	}
	void close() override {}
	void poll() override {}
};

class FuzzedDebugger : public RemoteDebugger {
public:
	using RemoteDebugger::RemoteDebugger;
	static FuzzedDebugger *install(Ref<RemoteDebuggerPeer> p_peer) {
		FuzzedDebugger *debugger = new FuzzedDebugger(p_peer);
		singleton = debugger;
		script_debugger = new ScriptDebugger;
		return debugger;
	}
};

FuzzQuietOS *messages_fuzz_os = nullptr;
MemoryPeer *peer = nullptr;
FuzzedDebugger *debugger = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	messages_fuzz_os = new FuzzQuietOS;
	Thread::make_main_thread();
	peer = memnew(MemoryPeer);
	debugger = FuzzedDebugger::install(Ref<RemoteDebuggerPeer>(peer));
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	size_t pos = 0;
	while (pos + 4 <= p_size && peer->incoming.size() < 64) {
		const uint32_t len = decode_uint32(p_data + pos);
		pos += 4;
		if (len > p_size - pos) {
			break;
		}
		Variant value;
		if (decode_variant(value, p_data + pos, (int)len, nullptr, false) == OK && value.get_type() == Variant::ARRAY) {
			peer->incoming.push_back(value);
		}
		pos += len;
	}
	// Not idle: script reloads are left for a frame that never comes.
	debugger->poll_events(false);
	if (!peer->incoming.is_empty()) {
		abort();
	}
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	script->clear_breakpoints();
	script->set_skip_breakpoints(false);
	return 0;
}
