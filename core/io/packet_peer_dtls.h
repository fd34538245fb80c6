#pragma once

// PacketPeerDTLS and DTLSServer: the interfaces of encrypted datagrams over a UDP peer. An
// implementation installs their creation functions at start-up; none is installed in this build, so
// creation gives null.

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"

class PacketPeerDTLS : public PacketPeer {
	OVCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static inline PacketPeerDTLS *(*_create)(bool p_notify_postinitialize) = nullptr;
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
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static bool is_available() { return _create != nullptr; }
};

class DTLSServer : public RefCounted {
	OVCLASS(DTLSServer, RefCounted);

protected:
	static inline DTLSServer *(*_create)(bool p_notify_postinitialize) = nullptr;
	static void _bind_methods();

public:
	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	virtual void stop() = 0;
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

	static DTLSServer *create(bool p_notify_postinitialize = true);
	static bool is_available() { return _create != nullptr; }
};

VARIANT_ENUM_CAST(PacketPeerDTLS::Status)
