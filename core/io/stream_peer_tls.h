#pragma once

// StreamPeerTLS: the interface of an encrypted stream over another stream peer. An implementation
// installs its creation function at start-up; none is installed in this build, so creation gives null.

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

class StreamPeerTLS : public StreamPeer {
	OVCLASS(StreamPeerTLS, StreamPeer);

protected:
	static inline StreamPeerTLS *(*_create)(bool p_notify_postinitialize) = nullptr;
	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH
	};

	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;

	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static bool is_available() { return _create != nullptr; }
};

VARIANT_ENUM_CAST(StreamPeerTLS::Status)
