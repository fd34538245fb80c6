#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String setting = "network/limits/debugger/max_queued_messages";
	if (settings && settings->has_setting(setting)) {
		queue_limit = settings->get_setting_with_override(setting);
	} else {
		queue_limit = 2048;
	}
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(Ref<StreamPeerTCP> p_stream) {
	// Both buffers are allocated once at full size, so no framing step allocates.
	out_buf.resize(OUT_BUFFER_SIZE);
	if (p_stream.is_valid()) {
		stream = p_stream;
		_start_thread();
	} else {
		stream.instantiate();
	}
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
}

void RemoteDebuggerPeerTCP::_start_thread() {
	link_open = true;
	keep_polling = true;
	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_NORMAL;
	poll_thread.start(_thread_func, this, settings);
}

bool RemoteDebuggerPeerTCP::has_message() {
	MutexLock lock(peer_lock);
	return !incoming.is_empty();
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(peer_lock);
	ERR_FAIL_COND_V(incoming.is_empty(), Array());
	Array msg = incoming.front()->get();
	incoming.erase(incoming.front());
	return msg;
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(peer_lock);
	if (outgoing.size() >= queue_limit) {
		return ERR_OUT_OF_MEMORY;
	}
	outgoing.push_back(p_arr);
	return OK;
}

void RemoteDebuggerPeerTCP::close() {
	keep_polling = false;
	if (poll_thread.is_started()) {
		poll_thread.wait_to_finish();
	}
	if (stream.is_valid()) {
		stream->disconnect_from_host();
	}
	link_open = false;
	out_buf.clear();
	reader.release();
}

Error RemoteDebuggerPeerTCP::connect_to_host(const String &p_host, uint16_t p_port) {
	IPAddress ip;
	if (p_host.is_valid_ip_address()) {
		ip = p_host;
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_host);
	}

	stream->connect_to_host(ip, p_port);

	static const int waits[] = { 1, 10, 100, 1000, 1000, 1000 };
	for (const int wait_msec : waits) {
		stream->poll();
		if (stream->get_status() == StreamPeerTCP::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		OS::get_singleton()->delay_usec(wait_msec * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + itos(stream->get_status()) + "', retrying in " + itos(wait_msec) + " msec.");
	}

	if (stream->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", String::num_int64(stream->get_status())));
		return FAILED;
	}
	_start_thread();
	return OK;
}

void RemoteDebuggerPeerTCP::parse_uri(const String &p_uri, String &r_host, uint16_t &r_port) {
	r_host = p_uri.replace("tcp://", "");
	r_port = 6007;
	const int colon = r_host.rfind_char(':');
	if (colon != -1) {
		r_port = (uint16_t)r_host.substr(colon + 1).to_int();
		r_host = r_host.substr(0, colon);
	}
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	String host;
	uint16_t port = 0;
	parse_uri(p_uri, host, port);

	RemoteDebuggerPeerTCP *peer = memnew(RemoteDebuggerPeerTCP);
	if (peer->connect_to_host(host, port) != OK) {
		memdelete(peer);
		return nullptr;
	}
	return peer;
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	const OS *os = OS::get_singleton();
	while (peer->keep_polling && peer->link_open) {
		const uint64_t started = os->get_ticks_usec();
		peer->_poll();
		if (!peer->link_open) {
			break;
		}
		const uint64_t spent = os->get_ticks_usec() - started;
		if (spent < POLL_PERIOD_USEC) {
			os->delay_usec(POLL_PERIOD_USEC - spent);
		}
	}
}

void RemoteDebuggerPeerTCP::_poll() {
	stream->poll();
	if (link_open) {
		_write_out();
		_read_in();
		link_open = stream->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (stream->get_status() == StreamPeerTCP::STATUS_CONNECTED && stream->wait(NetSocket::POLL_TYPE_OUT) == OK) {
		if (out_pending <= 0) {
			Array msg;
			{
				MutexLock lock(peer_lock);
				if (outgoing.is_empty()) {
					return;
				}
				msg = outgoing.front()->get();
				outgoing.erase(outgoing.front());
			}
			int size = 0;
			const Error err = encode_variant(msg, nullptr, size, false);
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			encode_uint32(size, out_buf.ptrw());
			encode_variant(msg, out_buf.ptrw() + 4, size, false);
			out_pending = size + 4;
			out_sent = 0;
		}
		int sent = 0;
		const Error err = stream->put_partial_data(out_buf.ptr() + out_sent, out_pending, sent);
		out_pending -= sent;
		out_sent += sent;
		if (err != OK) {
			return;
		}
	}
}

RemoteDebuggerFrameReader::RemoteDebuggerFrameReader(int p_buffer_size) {
	in_buf.resize(p_buffer_size);
}

RemoteDebuggerFrameReader::Result RemoteDebuggerFrameReader::read(StreamPeer *p_stream, Array &r_message) {
	// One pass per frame: a malformed frame is dropped and the next one read.
	while (true) {
		if (in_pending <= 0) {
			if (p_stream->get_available_bytes() < 4) {
				return RESULT_NEEDS_BYTES;
			}
			uint8_t header[4];
			int read = 0;
			const Error err = p_stream->get_partial_data(header, 4, read);
			const uint32_t size = decode_uint32(header);
			ERR_FAIL_COND_V(read != 4 || err != OK || size > (uint32_t)in_buf.size(), RESULT_BROKEN);
			in_pending = size;
			in_pos = 0;
		}
		if (in_pending > 0) {
			int read = 0;
			const Error err = p_stream->get_partial_data(in_buf.ptrw() + in_pos, in_pending, read);
			in_pending -= read;
			in_pos += read;
			if (err != OK) {
				return RESULT_READ_FAILED;
			}
			if (in_pending > 0) {
				if (read == 0) {
					return RESULT_NEEDS_BYTES;
				}
				continue; // More of the frame may have come meanwhile.
			}
		}
		Variant var;
		int read = 0;
		const Error err = decode_variant(var, in_buf.ptr(), in_pos, &read, false);
		ERR_CONTINUE(read != in_pos || err != OK);
		ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
		r_message = var;
		return RESULT_MESSAGE;
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (stream->get_status() == StreamPeerTCP::STATUS_CONNECTED && stream->wait(NetSocket::POLL_TYPE_IN) == OK) {
		{
			MutexLock lock(peer_lock);
			if (incoming.size() > queue_limit) {
				return;
			}
		}
		Array message;
		switch (reader.read(stream.ptr(), message)) {
			case RemoteDebuggerFrameReader::RESULT_MESSAGE: {
				MutexLock lock(peer_lock);
				incoming.push_back(message);
			} break;
			case RemoteDebuggerFrameReader::RESULT_BROKEN:
				stream->disconnect_from_host();
				link_open = false;
				return;
			case RemoteDebuggerFrameReader::RESULT_NEEDS_BYTES:
			case RemoteDebuggerFrameReader::RESULT_READ_FAILED:
				return;
		}
	}
}
