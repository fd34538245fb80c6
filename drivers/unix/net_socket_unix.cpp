#include "drivers/unix/net_socket_unix.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

NetSocket *NetSocketUnix::_create_func() {
	return memnew(NetSocketUnix);
}

void NetSocketUnix::make_default() {
	NetSocket::_create = _create_func;
}

// Whether the address suits this socket's family: an IPv4-only socket takes only IPv4 addresses, an
// IPv6-only one none; a dual-stack socket takes both.
bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	}
	if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	if (p_ip.is_wildcard()) {
		return true;
	}
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return !(_ip_type != IP::TYPE_ANY && type != _ip_type);
}

size_t NetSocketUnix::_set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port) const {
	memset(p_addr, 0, sizeof(struct sockaddr_storage));
	if (_ip_type == IP::TYPE_IPV6 || _ip_type == IP::TYPE_ANY) {
		struct sockaddr_in6 *addr6 = (struct sockaddr_in6 *)p_addr;
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(struct sockaddr_in6);
	}
	struct sockaddr_in *addr4 = (struct sockaddr_in *)p_addr;
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(struct sockaddr_in);
}

void NetSocketUnix::_set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
	if (p_addr->ss_family == AF_INET) {
		const struct sockaddr_in *addr4 = (const struct sockaddr_in *)p_addr;
		if (r_ip) {
			r_ip->set_ipv4((const uint8_t *)&addr4->sin_addr.s_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr4->sin_port);
		}
	} else if (p_addr->ss_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = (const struct sockaddr_in6 *)p_addr;
		if (r_ip) {
			r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr6->sin6_port);
		}
	}
}

void NetSocketUnix::_set_socket(int p_sock, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

Error NetSocketUnix::open(Type p_sock_type, IP::Type &ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(ip_type > IP::TYPE_ANY || ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

	const int family = ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	_sock = socket(family, type | SOCK_CLOEXEC, protocol);

	if (_sock == -1 && ip_type == IP::TYPE_ANY) {
		// No IPv6 here: an IPv4 socket serves instead, and the caller learns it.
		ip_type = IP::TYPE_IPV4;
		_sock = socket(AF_INET, type | SOCK_CLOEXEC, protocol);
	}
	ERR_FAIL_COND_V(_sock == -1, FAILED);
	_ip_type = ip_type;
	_is_stream = p_sock_type == TYPE_TCP;

	if (ip_type != IP::TYPE_IPV4) {
		set_ipv6_only_enabled(ip_type != IP::TYPE_ANY);
	}
	if (!_is_stream) {
		const int broadcast = 0;
		setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof(broadcast));
	}
	// Writes to a peer that went away must not raise SIGPIPE: the sends below pass MSG_NOSIGNAL.
	return OK;
}

void NetSocketUnix::close() {
	if (_sock != -1) {
		::close(_sock);
	}
	_sock = -1;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketUnix::bind(IPAddress p_addr, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr, true), ERR_INVALID_PARAMETER);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_addr, p_port);
	if (::bind(_sock, (struct sockaddr *)&addr, addr_size) != 0) {
		print_verbose("Failed to bind socket. Error: " + itos(errno) + ".");
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketUnix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(_sock, p_max_pending) != 0) {
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::connect_to_host(IPAddress p_host, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_host, false), ERR_INVALID_PARAMETER);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_host, p_port);
	if (::connect(_sock, (struct sockaddr *)&addr, addr_size) != 0) {
		switch (errno) {
			case EISCONN:
				return OK;
			case EINPROGRESS:
			case EALREADY:
			case EINTR:
			case EAGAIN:
				return ERR_BUSY;
			default:
				print_verbose("Connection to remote host failed.");
				close();
				return FAILED;
		}
	}
	return OK;
}

Error NetSocketUnix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct pollfd pfd = {};
	pfd.fd = _sock;
	pfd.events = p_type == POLL_TYPE_IN ? POLLIN : (p_type == POLL_TYPE_OUT ? POLLOUT : (POLLIN | POLLOUT));
	int ret;
	do {
		ret = ::poll(&pfd, 1, p_timeout);
	} while (ret == -1 && errno == EINTR);

	if (ret < 0 || pfd.revents & (POLLERR | POLLNVAL)) {
		print_verbose("Error when polling socket.");
		return FAILED;
	}
	return ret == 0 ? ERR_BUSY : OK;
}

static Error _net_socket_unix_error() {
	if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
		return ERR_BUSY;
	}
	if (errno == ENOBUFS) {
		return ERR_OUT_OF_MEMORY;
	}
	return FAILED;
}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t read = ::recv(_sock, p_buffer, p_len, 0);
	if (read < 0) {
		r_read = 0;
		return _net_socket_unix_error();
	}
	r_read = (int)read;
	return OK;
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	struct sockaddr_storage from;
	socklen_t len = sizeof(struct sockaddr_storage);
	memset(&from, 0, len);
	const ssize_t read = ::recvfrom(_sock, p_buffer, p_len, p_peek ? MSG_PEEK : 0, (struct sockaddr *)&from, &len);
	if (read < 0) {
		r_read = 0;
		return _net_socket_unix_error();
	}
	r_read = (int)read;
	if (from.ss_family != AF_INET && from.ss_family != AF_INET6) {
		ERR_FAIL_V(FAILED);
	}
	_set_ip_port(&from, &r_ip, &r_port);
	return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// A peer that went away must not stop the process with SIGPIPE.
	const ssize_t sent = ::send(_sock, p_buffer, p_len, MSG_NOSIGNAL);
	if (sent < 0) {
		r_sent = 0;
		return _net_socket_unix_error();
	}
	r_sent = (int)sent;
	return OK;
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port);
	const ssize_t sent = ::sendto(_sock, p_buffer, p_len, MSG_NOSIGNAL, (struct sockaddr *)&addr, addr_size);
	if (sent < 0) {
		r_sent = 0;
		return _net_socket_unix_error();
	}
	r_sent = (int)sent;
	return OK;
}

Ref<NetSocket> NetSocketUnix::accept(IPAddress &r_ip, uint16_t &r_port) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	struct sockaddr_storage their_addr;
	socklen_t size = sizeof(their_addr);
	const int fd = ::accept(_sock, (struct sockaddr *)&their_addr, &size);
	if (fd == -1) {
		print_verbose("Error when accepting socket connection.");
		return out;
	}
	fcntl(fd, F_SETFD, FD_CLOEXEC);
	_set_ip_port(&their_addr, &r_ip, &r_port);

	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, _ip_type, _is_stream);
	ns->set_blocking_enabled(false);
	out = Ref<NetSocket>(ns);
	return out;
}

int NetSocketUnix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	int len = 0;
	if (ioctl(_sock, FIONREAD, &len) != 0) {
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return len;
}

Error NetSocketUnix::get_socket_address(IPAddress *r_ip, uint16_t *r_port) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);
	struct sockaddr_storage saddr;
	socklen_t len = sizeof(saddr);
	if (getsockname(_sock, (struct sockaddr *)&saddr, &len) != 0) {
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	_set_ip_port(&saddr, r_ip, r_port);
	return OK;
}

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}
	const int value = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) != 0) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	int flags = fcntl(_sock, F_GETFL, 0);
	if (flags != -1) {
		flags = fcntl(_sock, F_SETFL, p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
	}
	if (flags == -1) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	const int value = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &value, sizeof(value)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	const int value = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) != 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int value = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) != 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

Error NetSocketUnix::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	// An IPv4 group is joined on the interface's first IPv4 address, an IPv6 group by its index.
	IPAddress if_ip;
	uint32_t if_v6id = 0;
	HashMap<String, IP::Interface_Info> if_info;
	if (IP::get_singleton()) {
		IP::get_singleton()->get_local_interfaces(&if_info);
	}
	for (const KeyValue<String, IP::Interface_Info> &E : if_info) {
		const IP::Interface_Info &c = E.value;
		if (c.name != p_if_name) {
			continue;
		}
		if_v6id = (uint32_t)c.index.to_int();
		if (!p_ip.is_ipv4()) {
			break;
		}
		for (const IPAddress &F : c.ip_addresses) {
			if (F.is_ipv4()) {
				if_ip = F;
				break;
			}
		}
		break;
	}

	int level;
	int sock_opt;
	void *addr_ptr;
	socklen_t addr_size;
	struct ip_mreq greq;
	struct ipv6_mreq greq6;
	if (p_ip.is_ipv4()) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		level = IPPROTO_IP;
		sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		addr_ptr = &greq;
		addr_size = sizeof(greq);
	} else {
		level = IPPROTO_IPV6;
		sock_opt = p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
		memcpy(&greq6.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
		greq6.ipv6mr_interface = if_v6id;
		addr_ptr = &greq6;
		addr_size = sizeof(greq6);
	}
	ERR_FAIL_COND_V(setsockopt(_sock, level, sock_opt, addr_ptr, addr_size) != 0, FAILED);
	return OK;
}

Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
