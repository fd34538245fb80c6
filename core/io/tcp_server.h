#pragma once

// TCPServer: the listening side of TCP. It never blocks: it says whether a connection waits and turns
// each accepted one into a connected StreamPeerTCP.

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer_tcp.h"

class TCPServer : public RefCounted {
	OVCLASS(TCPServer, RefCounted);

	static constexpr int MAX_PENDING_CONNECTIONS = 8;

	Ref<NetSocket> _sock;

protected:
	static void _bind_methods();

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	int get_local_port() const;
	bool is_listening() const;
	bool is_connection_available() const;
	Ref<StreamPeerTCP> take_connection();
	void stop();

	TCPServer();
	~TCPServer() override;
};
