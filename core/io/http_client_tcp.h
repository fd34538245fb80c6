#pragma once

// HTTPClientTCP: the HTTP/1.1 client behind HTTPClient. It resolves the host through the resolver
// queue, tries each address in turn, optionally goes through an HTTP proxy (absolute request targets)
// or an HTTPS proxy (a CONNECT tunnel negotiated by an inner client), writes one request at a time and
// hands the body out piece by piece, decoding chunked bodies itself. Nothing happens between calls:
// every step is taken in poll() or read_response_body_chunk(), on the caller's thread. The class keeps
// HTTPClient's class glue, so scripts see an "HTTPClient".

#include "core/io/http_client.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"

class HTTPClientTCP : public HTTPClient {
public:
	static constexpr int HOST_MIN_LEN = 4;
	static constexpr int DEFAULT_PORT = 80;
	static constexpr int DEFAULT_TLS_PORT = 443;
	static constexpr int MAX_CHUNK_SIZE = 1 << 24;
	static constexpr int MAX_CHUNK_SIZE_LINE = 32;
	// The response head is read one byte at a time into memory; a peer that never ends it must not be
	// able to grow it without bound.
	static constexpr int MAX_RESPONSE_HEAD_SIZE = 256 * 1024;

private:
	Status status = STATUS_DISCONNECTED;
	int resolving = -1;
	Array address_candidates;
	int conn_port = -1;
	String conn_host;
	int dial_port = -1;
	String dial_host;
	int http_proxy_port = -1;
	String http_proxy_host;
	int https_proxy_port = -1;
	String https_proxy_host;
	bool blocking_mode = false;
	bool tls_handshaking = false;
	bool head_request = false;
	Ref<TLSOptions> tls_options;

	Vector<uint8_t> response_head;
	bool response_chunked = false;
	Vector<uint8_t> chunk_buffer;
	int chunk_remaining = 0;
	bool in_chunk_trailer = false;
	int64_t response_body_length = -1;
	int64_t body_remaining = 0;
	bool read_until_close = false;

	Ref<StreamPeerBuffer> request_buffer;
	Ref<StreamPeerTCP> tcp_peer;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> proxy_tunnel_client;

	int response_code = 0;
	Vector<String> response_headers;
	int read_chunk_size = 65536;

	Error _get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received);
	Error _poll_resolving();
	Error _poll_connecting();
	Error _poll_tunnel();
	Error _poll_tls_handshake();
	Error _poll_requesting();
	Error _parse_response_head();
	bool _connection_alive();
	Error _connect_next_candidate(Error &r_last_error);
	Error _response_error();
	bool _read_chunk_line_byte(Error &r_read_error);
	void _read_chunked_body(PackedByteArray &r_result, Error &r_read_error);
	void _read_plain_body(PackedByteArray &r_result, Error &r_read_error);

public:
	static HTTPClient *_create_func(bool p_notify_postinitialize);
	static bool _check_request_url(Method p_method, const String &p_url);

	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;
	Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;
	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override;
	void close() override;
	Status get_status() const override;
	bool has_response() const override;
	bool is_response_chunked() const override;
	int get_response_code() const override;
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override;
	PackedByteArray read_response_body_chunk() override;
	void set_blocking_mode(bool p_enable) override;
	bool is_blocking_mode_enabled() const override;
	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override;
	Error poll() override;
	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	HTTPClientTCP();
	~HTTPClientTCP() override;
};
