#include "core/io/udp_server.h"

#include "core/error/error_macros.h"
#include "core/io/ip_address_bind.h"
#include "core/object/class_db.h"

void UDPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &UDPServer::listen, DEFVAL("*"));
	ClassDB::bind_method(D_METHOD("poll"), &UDPServer::poll);
	ClassDB::bind_method(D_METHOD("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(D_METHOD("stop"), &UDPServer::stop);
	ClassDB::bind_method(D_METHOD("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(D_METHOD("get_max_pending_connections"), &UDPServer::get_max_pending_connections);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}
	Error err;
	int read;
	IPAddress ip;
	uint16_t port;
	while (true) {
		err = _sock->recvfrom(recv_buffer, sizeof(recv_buffer), read, ip, port);
		if (err != OK) {
			break;
		}
		Peer *found = nullptr;
		for (Peer &E : peers) {
			if (E.matches(ip, port)) {
				found = &E;
				break;
			}
		}
		if (!found) {
			for (Peer &E : pending) {
				if (E.matches(ip, port)) {
					found = &E;
					break;
				}
			}
		}
		if (found) {
			found->peer->store_packet(ip, port, recv_buffer, read);
			continue;
		}
		if (pending.size() >= max_pending_connections) {
			continue; // Too many waiting: the new sender is dropped.
		}
		Peer p;
		p.owned.instantiate();
		p.peer = p.owned.ptr();
		p.ip = ip;
		p.port = port;
		p.peer->connect_shared_socket(_sock, ip, port, this);
		p.peer->store_packet(ip, port, recv_buffer, read);
		pending.push_back(p);
	}
	return err == ERR_BUSY ? OK : FAILED;
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_ANY;
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	Error err = _sock->open(NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);
	err = _sock->bind(p_bind_address, p_port);
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

int UDPServer::get_local_port() const {
	uint16_t local_port = 0;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->get_socket_address(nullptr, &local_port);
	}
	return local_port;
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return pending.size() > 0;
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (p_max < pending.size()) {
		Peer p = pending.back()->get();
		pending.erase(pending.back());
		p.peer->disconnect_shared_socket();
	}
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}
	Peer peer = pending.front()->get();
	pending.erase(pending.front());
	Ref<PacketPeerUDP> taken = peer.owned;
	peer.owned.unref();
	peers.push_back(peer);
	return taken;
}

void UDPServer::remove_peer(IPAddress p_ip, int p_port) {
	for (List<Peer>::Element *E = peers.front(); E; E = E->next()) {
		if (E->get().matches(p_ip, (uint16_t)p_port)) {
			peers.erase(E);
			return;
		}
	}
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Detaching a peer makes it close itself, which must not reach back into these lists.
	List<Peer> taken = peers;
	List<Peer> waiting = pending;
	peers.clear();
	pending.clear();
	for (Peer &E : taken) {
		E.peer->disconnect_shared_socket();
	}
	for (Peer &E : waiting) {
		E.peer->disconnect_shared_socket();
	}
}

UDPServer::UDPServer() :
		_sock(NetSocket::create()) {
}

UDPServer::~UDPServer() {
	stop();
}
