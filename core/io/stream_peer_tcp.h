#pragma once

// StreamPeerTCP: a TCP client connection over one non-blocking socket. Connecting never blocks the
// caller; the connection advances only when polled and in the byte operations.

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

class StreamPeerTCP : public StreamPeer {
	OVCLASS(StreamPeerTCP, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	uint64_t timeout = 0;
	Status status = STATUS_NONE;
	IPAddress peer_host;
	uint16_t peer_port = 0;

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);
	static uint64_t _connect_deadline();

	static void _bind_methods();
	Error _connect(const String &p_address, int p_port);

public:
	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	Error poll();
	Status get_status() const { return status; }
	IPAddress get_connected_host() const { return peer_host; }
	uint16_t get_connected_port() const { return peer_port; }
	int get_local_port() const;
	void disconnect_from_host();
	void set_no_delay(bool p_enabled);
	Error wait(NetSocket::PollType p_type, int p_timeout = 0);
	void accept_socket(Ref<NetSocket> p_sock, IPAddress p_host, uint16_t p_port);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerTCP();
	~StreamPeerTCP() override;
};

VARIANT_ENUM_CAST(StreamPeerTCP::Status)
