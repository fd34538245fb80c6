#pragma once

// The transport of a remote debugger: whole messages (arrays) between the engine and a debugger
// client. The TCP form connects out to the client and frames each message as a 4-byte little-endian
// length followed by the encoded array; a thread of its own moves the bytes, so the engine's threads
// only touch two in-memory queues.

#include "core/io/stream_peer_tcp.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer : public RefCounted {
protected:
	int queue_limit = 4096;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_message() = 0;
	virtual Error put_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	// Whether a blocking break loop may run over this peer.
	virtual bool supports_blocking() const { return true; }

	RemoteDebuggerPeer();
};

// Reassembles the frames of a debugger connection (a 4-byte little-endian length, then an encoded
// array) from a stream whose bytes arrive in any pieces. Its buffer is allocated once at full size, so
// reading a frame never allocates; a malformed frame is reported and skipped.
class RemoteDebuggerFrameReader {
	int in_pending = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;

public:
	enum Result {
		// The stream has no whole frame yet: the bytes taken wait for the rest.
		RESULT_NEEDS_BYTES,
		// A whole frame holding an array was read into r_message.
		RESULT_MESSAGE,
		// The stream failed while a frame's bytes were read.
		RESULT_READ_FAILED,
		// A length beyond the buffer: the bytes that follow cannot be told from the next header, so the
		// stream is out of step and must be closed.
		RESULT_BROKEN,
	};

	Result read(StreamPeer *p_stream, Array &r_message);
	void release() { in_buf.clear(); }

	explicit RemoteDebuggerFrameReader(int p_buffer_size);
};

class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
public:
	static constexpr int OUT_BUFFER_SIZE = 8 << 20;
	static constexpr int IN_BUFFER_SIZE = (8 << 20) + 4;
	// How long one pass of the poll thread lasts at least.
	static constexpr uint64_t POLL_PERIOD_USEC = 6900;

private:
	Ref<StreamPeerTCP> stream;
	// Guards incoming and outgoing; taken after the remote debugger's own lock, never before it.
	BinaryMutex peer_lock;
	Thread poll_thread;
	List<Array> incoming;
	List<Array> outgoing;
	int out_pending = 0;
	int out_sent = 0;
	Vector<uint8_t> out_buf;
	RemoteDebuggerFrameReader reader{ IN_BUFFER_SIZE };
	std::atomic<bool> link_open = false;
	std::atomic<bool> keep_polling = false;

	static void _thread_func(void *p_ud);
	void _poll();
	void _write_out();
	void _read_in();
	void _start_thread();

public:
	static RemoteDebuggerPeer *create(const String &p_uri);
	// The host and port of a "tcp://host[:port]" URI; the port is 6007 unless given.
	static void parse_uri(const String &p_uri, String &r_host, uint16_t &r_port);

	Error connect_to_host(const String &p_host, uint16_t p_port);

	bool is_peer_connected() override { return link_open; }
	int get_max_message_size() const override { return OUT_BUFFER_SIZE; }
	bool has_message() override;
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void close() override;
	void poll() override {}

	RemoteDebuggerPeerTCP(Ref<StreamPeerTCP> p_stream = Ref<StreamPeerTCP>());
	~RemoteDebuggerPeerTCP() override;
};
