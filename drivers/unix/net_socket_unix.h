#pragma once

// NetSocketUnix: NetSocket over POSIX sockets. IPv6 sockets of the family TYPE_ANY are dual-stack, so
// IPv4 peers reach them in the IPv4-mapped form.

#include "core/io/net_socket.h"

struct sockaddr_storage;

class NetSocketUnix : public NetSocket {
	OVCLASS(NetSocketUnix, NetSocket);

	int _sock = -1;
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;

	static NetSocket *_create_func();
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port) const;
	static void _set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port);
	void _set_socket(int p_sock, IP::Type p_ip_type, bool p_is_stream);
	Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);

public:
	static void make_default();
	static void cleanup() {}

	Error open(Type p_sock_type, IP::Type &ip_type) override;
	void close() override;
	Error bind(IPAddress p_addr, uint16_t p_port) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(IPAddress p_addr, uint16_t p_port) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(IPAddress &r_ip, uint16_t &r_port) override;
	bool is_open() const override { return _sock != -1; }
	int get_available_bytes() const override;
	Error get_socket_address(IPAddress *r_ip, uint16_t *r_port) const override;
	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketUnix() {}
	~NetSocketUnix() override { close(); }
};
