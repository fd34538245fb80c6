#pragma once

// UDPServer: one bound UDP socket that turns each new sender into a PacketPeerUDP served through the
// same socket. Peers wait as pending until taken; a limit bounds how many may wait.

#include "core/io/net_socket.h"
#include "core/io/packet_peer_udp.h"
#include "core/templates/list.h"

class UDPServer : public RefCounted {
	OVCLASS(UDPServer, RefCounted);

	enum {
		PACKET_BUFFER_SIZE = 65536,
	};

	struct Peer {
		PacketPeerUDP *peer = nullptr;
		Ref<PacketPeerUDP> owned; // Held while pending; the taker owns it afterwards.
		IPAddress ip;
		uint16_t port = 0;

		bool matches(const IPAddress &p_ip, uint16_t p_port) const { return ip == p_ip && port == p_port; }
	};

	uint8_t recv_buffer[PACKET_BUFFER_SIZE];
	List<Peer> peers;
	List<Peer> pending;
	int max_pending_connections = 16;
	Ref<NetSocket> _sock;

protected:
	static void _bind_methods();

public:
	void remove_peer(IPAddress p_ip, int p_port);
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	Error poll();
	int get_local_port() const;
	bool is_listening() const;
	bool is_connection_available() const;
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const { return max_pending_connections; }
	Ref<PacketPeerUDP> take_connection();
	void stop();

	UDPServer();
	~UDPServer() override;
};
