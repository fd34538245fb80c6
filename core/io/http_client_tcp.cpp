#include "core/io/http_client_tcp.h"

#include "core/io/ip.h"
#include "core/os/os.h"
#include "core/version.h"

HTTPClient *(*HTTPClient::_create)(bool p_notify_postinitialize) = HTTPClientTCP::_create_func;

namespace {

// The engine's full version text, as it names itself to servers: numbers, status and build joined by dots.
String full_version_text() {
	String text = itos(EngineVersion::MAJOR) + "." + itos(EngineVersion::MINOR);
	if (EngineVersion::PATCH != 0) {
		text += "." + itos(EngineVersion::PATCH);
	}
	return text + "." + String(EngineVersion::STATUS) + "." + String(EngineVersion::BUILD);
}

bool ends_with_line_break(const Vector<uint8_t> &p_buffer) {
	const int size = p_buffer.size();
	return size >= 2 && p_buffer[size - 2] == '\r' && p_buffer[size - 1] == '\n';
}

int hex_digit_value(uint8_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

// A Content-Length value: decimal digits only, within a signed 64-bit length. -1 for anything else.
int64_t parse_content_length(const String &p_text) {
	if (p_text.is_empty() || p_text.length() > 18) {
		return -1;
	}
	int64_t value = 0;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (c < '0' || c > '9') {
			return -1;
		}
		value = value * 10 + (c - '0');
	}
	return value;
}

} // namespace

HTTPClient *HTTPClientTCP::_create_func(bool p_notify_postinitialize) {
	HTTPClientTCP *client = new ("") HTTPClientTCP;
	client->_initialize();
	if (p_notify_postinitialize) {
		client->_postinitialize();
	}
	return client;
}

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_tls_options) {
	close();

	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_tls_options;
	address_candidates.clear();

	// Only the scheme is taken off; a port or a path left in the host then fails to resolve.
	const String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		tls_options.unref();
	} else if (host_lower.begins_with("https://")) {
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
		conn_host = conn_host.substr(8);
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);
	// The host is written into the Host header: a line break in it would start a header of its own.
	ERR_FAIL_COND_V(conn_host.contains_char('\r') || conn_host.contains_char('\n'), ERR_INVALID_PARAMETER);

	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? DEFAULT_TLS_PORT : DEFAULT_PORT;
	}

	connection = tcp_peer;

	if (tls_options.is_valid() && https_proxy_port != -1) {
		proxy_tunnel_client.instantiate();
		dial_host = https_proxy_host;
		dial_port = https_proxy_port;
	} else if (tls_options.is_null() && http_proxy_port != -1) {
		dial_host = http_proxy_host;
		dial_port = http_proxy_port;
	} else {
		dial_host = conn_host;
		dial_port = conn_port;
	}

	if (dial_host.is_valid_ip_address()) {
		const Error err = tcp_peer->connect_to_host(IPAddress(dial_host), dial_port);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
		status = STATUS_CONNECTING;
		return OK;
	}

	IP *ip = IP::get_singleton();
	resolving = ip ? ip->resolve_hostname_queue_item(dial_host, IP::TYPE_ANY) : IP::RESOLVER_INVALID_ID;
	if (resolving == IP::RESOLVER_INVALID_ID) {
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}
	status = STATUS_RESOLVING;
	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()), "Connection is not a reference to a valid StreamPeerTLS object.");
	}
	if (connection == p_connection) {
		return;
	}
	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

Ref<StreamPeer> HTTPClientTCP::get_connection() const {
	return connection;
}

bool HTTPClientTCP::_check_request_url(Method p_method, const String &p_url) {
	// A line break in the target would end the request line early and start headers of its own.
	if (p_url.contains_char('\r') || p_url.contains_char('\n')) {
		return false;
	}
	switch (p_method) {
		case METHOD_CONNECT: {
			// Only the authority form: a host and a port around the first colon.
			const int pos = p_url.find_char(':');
			return pos > 0 && pos < p_url.length() - 1;
		}
		case METHOD_OPTIONS: {
			if (p_url == "*") {
				return true;
			}
			[[fallthrough]];
		}
		default:
			return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
	}
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

	const Error err = verify_headers(p_headers);
	if (err) {
		return err;
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1) {
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	String request = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	bool add_host = true;
	bool add_content_length = p_body_size > 0;
	bool add_user_agent = true;
	bool add_accept = true;
	for (const String &header : p_headers) {
		request += header + "\r\n";
		// Only a header that names the field at its very first character replaces the automatic one.
		const String lower = header.to_lower();
		add_host = add_host && !lower.begins_with("host:");
		add_content_length = add_content_length && !lower.begins_with("content-length:");
		add_user_agent = add_user_agent && !lower.begins_with("user-agent:");
		add_accept = add_accept && !lower.begins_with("accept:");
	}
	if (add_host) {
		const bool default_port = (tls_options.is_null() && conn_port == DEFAULT_PORT) || (tls_options.is_valid() && conn_port == DEFAULT_TLS_PORT);
		request += "Host: " + conn_host + (default_port ? String() : ":" + itos(conn_port)) + "\r\n";
	}
	if (add_content_length) {
		request += "Content-Length: " + itos(p_body_size) + "\r\n";
	}
	if (add_user_agent) {
		const OS *os = OS::get_singleton();
		request += "User-Agent: OrvidEngine/" + full_version_text() + " (" + (os ? os->get_name() : String()) + ")\r\n";
	}
	if (add_accept) {
		request += "Accept: */*\r\n";
	}
	request += "\r\n";

	const CharString request_utf8 = request.utf8();
	request_buffer->clear();
	request_buffer->put_data((const uint8_t *)request_utf8.get_data(), request_utf8.length());
	if (p_body_size > 0) {
		request_buffer->put_data(p_body, p_body_size);
	}
	request_buffer->seek(0);

	status = STATUS_REQUESTING;
	head_request = p_method == METHOD_HEAD;
	return OK;
}

bool HTTPClientTCP::has_response() const {
	return !response_headers.is_empty();
}

bool HTTPClientTCP::is_response_chunked() const {
	return response_chunked;
}

int HTTPClientTCP::get_response_code() const {
	return response_code;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (response_headers.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	for (const String &header : response_headers) {
		r_response->push_back(header);
	}
	response_headers.clear();
	return OK;
}

void HTTPClientTCP::close() {
	if (tcp_peer->get_status() != StreamPeerTCP::STATUS_NONE) {
		tcp_peer->disconnect_from_host();
	}

	connection.unref();
	proxy_tunnel_client.unref();
	status = STATUS_DISCONNECTED;
	head_request = false;
	if (resolving != IP::RESOLVER_INVALID_ID) {
		if (IP *ip = IP::get_singleton()) {
			ip->erase_resolve_item(resolving);
		}
		resolving = IP::RESOLVER_INVALID_ID;
	}

	address_candidates.clear();
	response_headers.clear();
	response_head.clear();
	chunk_buffer.clear();
	request_buffer->clear();

	response_body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_chunk_trailer = false;
	read_until_close = false;
	response_code = 0;
	tls_handshaking = false;
}

Error HTTPClientTCP::_connect_next_candidate(Error &r_last_error) {
	while (!address_candidates.is_empty()) {
		const IPAddress address = String(address_candidates.pop_front());
		r_last_error = tcp_peer->connect_to_host(address, dial_port);
		if (r_last_error == OK) {
			return OK;
		}
	}
	return FAILED;
}

Error HTTPClientTCP::_poll_resolving() {
	ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
	IP *ip = IP::get_singleton();
	ERR_FAIL_NULL_V(ip, ERR_BUG);

	const IP::ResolverStatus resolver_status = ip->get_resolve_item_status(resolving);
	switch (resolver_status) {
		case IP::RESOLVER_STATUS_WAITING:
			return OK;
		case IP::RESOLVER_STATUS_DONE: {
			address_candidates = ip->get_resolve_item_addresses(resolving);
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			if (address_candidates.is_empty()) {
				status = STATUS_CANT_CONNECT;
				return ERR_BUG;
			}
			Error err = ERR_BUG;
			if (_connect_next_candidate(err) == OK) {
				status = STATUS_CONNECTING;
				return OK;
			}
			status = STATUS_CANT_CONNECT;
			return err;
		}
		case IP::RESOLVER_STATUS_NONE:
		case IP::RESOLVER_STATUS_ERROR: {
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			close();
			status = STATUS_CANT_RESOLVE;
			return ERR_CANT_RESOLVE;
		}
	}
	return OK;
}

Error HTTPClientTCP::_poll_connecting() {
	switch (tcp_peer->get_status()) {
		case StreamPeerTCP::STATUS_CONNECTING:
			return OK;
		case StreamPeerTCP::STATUS_NONE:
		case StreamPeerTCP::STATUS_ERROR: {
			// This address failed: the next one in line is tried.
			Error err = ERR_CANT_CONNECT;
			tcp_peer->disconnect_from_host();
			if (_connect_next_candidate(err) == OK) {
				return OK;
			}
			close();
			status = STATUS_CANT_CONNECT;
			return err;
		}
		case StreamPeerTCP::STATUS_CONNECTED:
			break;
	}

	if (tls_options.is_null()) {
		address_candidates.clear();
		status = STATUS_CONNECTED;
		return OK;
	}
	if (proxy_tunnel_client.is_valid()) {
		return _poll_tunnel();
	}
	return _poll_tls_handshake();
}

Error HTTPClientTCP::_poll_tunnel() {
	Error err = proxy_tunnel_client->poll();
	if (err == ERR_UNCONFIGURED) {
		// First step: the tunnel client speaks over our connection to the proxy.
		proxy_tunnel_client->set_connection(tcp_peer);
		const String target = vformat("%s:%d", conn_host, conn_port);
		Vector<String> headers;
		headers.push_back("Host: " + target);
		err = proxy_tunnel_client->request(METHOD_CONNECT, target, headers, nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}

	switch (proxy_tunnel_client->get_status()) {
		case STATUS_REQUESTING:
			return OK;
		case STATUS_BODY:
			proxy_tunnel_client->read_response_body_chunk();
			return OK;
		case STATUS_CONNECTED:
			if (proxy_tunnel_client->get_response_code() == RESPONSE_OK) {
				// The tunnel is open; the TLS handshake starts at the next poll.
				proxy_tunnel_client.unref();
				return OK;
			}
			[[fallthrough]];
		case STATUS_CANT_RESOLVE:
		case STATUS_CANT_CONNECT:
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR:
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
		case STATUS_DISCONNECTED:
		case STATUS_RESOLVING:
		case STATUS_CONNECTING:
			status = STATUS_CANT_CONNECT;
			ERR_FAIL_V(ERR_BUG);
	}
	return OK;
}

Error HTTPClientTCP::_poll_tls_handshake() {
	Ref<StreamPeerTLS> tls;
	if (!tls_handshaking) {
		tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		// The certificate must name the target host, never the proxy.
		if (tls.is_null() || tls->connect_to_stream(tcp_peer, conn_host, tls_options) != OK) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		connection = tls;
		tls_handshaking = true;
	} else {
		tls = connection;
		if (tls.is_null()) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		tls->poll();
	}

	switch (tls->get_status()) {
		case StreamPeerTLS::STATUS_CONNECTED:
			tls_handshaking = false;
			address_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		case StreamPeerTLS::STATUS_HANDSHAKING:
			return OK;
		default:
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
	}
}

bool HTTPClientTCP::_connection_alive() {
	if (tls_options.is_valid()) {
		Ref<StreamPeerTLS> tls = connection;
		if (tls.is_null()) {
			return false;
		}
		tls->poll();
		return tls->get_status() == StreamPeerTLS::STATUS_CONNECTED;
	}
	if (connection.ptr() == tcp_peer.ptr()) {
		return tcp_peer->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}
	// A stream given to set_connection is judged by its own state: our TCP peer is not in use then.
	if (StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(connection.ptr())) {
		tcp->poll();
		return tcp->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}
	return connection.is_valid();
}

Error HTTPClientTCP::_response_error() {
	close();
	status = STATUS_CONNECTION_ERROR;
	return ERR_CONNECTION_ERROR;
}

Error HTTPClientTCP::_poll_requesting() {
	const int pending = request_buffer->get_available_bytes();
	if (pending > 0) {
		const int position = request_buffer->get_position();
		const Vector<uint8_t> data = request_buffer->get_data_array();
		int sent = 0;
		Error err;
		if (blocking_mode) {
			err = connection->put_data(data.ptr() + position, pending);
			sent = pending;
		} else {
			err = connection->put_partial_data(data.ptr() + position, pending, sent);
		}
		if (err != OK) {
			return _response_error();
		}
		request_buffer->seek(position + sent);
		if (sent < pending) {
			return OK;
		}
		request_buffer->clear();
	}

	// The head is read a byte at a time so that nothing past it is taken from the stream.
	while (true) {
		uint8_t byte = 0;
		int received = 0;
		const Error err = _get_http_data(&byte, 1, received);
		if (err != OK) {
			return _response_error();
		}
		if (received == 0) {
			return OK;
		}
		response_head.push_back(byte);
		const int size = response_head.size();
		if (size > MAX_RESPONSE_HEAD_SIZE) {
			ERR_PRINT(vformat("HTTP response head is larger than %d bytes.", MAX_RESPONSE_HEAD_SIZE));
			return _response_error();
		}
		const uint8_t *head = response_head.ptr();
		if ((size >= 2 && head[size - 2] == '\n' && head[size - 1] == '\n') ||
				(size >= 4 && head[size - 4] == '\r' && head[size - 3] == '\n' && head[size - 2] == '\r' && head[size - 1] == '\n')) {
			return _parse_response_head();
		}
	}
}

Error HTTPClientTCP::_parse_response_head() {
	// Decoded up to its first zero byte, as text.
	response_head.push_back(0);
	String response;
	response.parse_utf8((const char *)response_head.ptr());
	const Vector<String> lines = response.split("\n");

	response_body_length = -1;
	response_chunked = false;
	body_remaining = 0;
	chunk_remaining = 0;
	in_chunk_trailer = false;
	read_until_close = false;
	response_head.clear();
	response_headers.clear();
	response_code = RESPONSE_OK;
	bool keep_alive = true;

	for (int i = 0; i < lines.size(); i++) {
		const String header = lines[i].strip_edges();
		const String lower = header.to_lower();
		if (lower.is_empty()) {
			continue;
		}
		if (lower.begins_with("content-length:")) {
			const String text = lower.substr(lower.find_char(':') + 1).strip_edges();
			const int64_t length = parse_content_length(text);
			if (length < 0) {
				ERR_PRINT(vformat("HTTP Invalid Content-Length: '%s'.", text.c_escape()));
				return _response_error();
			}
			response_body_length = length;
			body_remaining = length;
		} else if (lower.begins_with("transfer-encoding:")) {
			const String encoding = header.substr(header.find_char(':') + 1).strip_edges();
			// Coding names are case-insensitive, so "Chunked" frames the body just as "chunked" does.
			response_chunked = encoding.to_lower() == "chunked";
		} else if (lower.begins_with("connection: close")) {
			keep_alive = false;
		}

		if (i == 0 && lines[i].begins_with("HTTP")) {
			response_code = lines[i].get_slicec(' ', 1).to_int();
		} else {
			response_headers.push_back(header);
		}
	}

	if (head_request) {
		// A HEAD response has no body, whatever framing its headers announce.
		response_body_length = 0;
		body_remaining = 0;
		response_chunked = false;
		status = STATUS_BODY;
	} else if (response_body_length == -1) {
		if (response_chunked) {
			status = STATUS_BODY;
		} else if (keep_alive) {
			status = STATUS_CONNECTED;
		} else {
			read_until_close = true;
			status = STATUS_BODY;
		}
	} else {
		status = STATUS_BODY;
	}
	return OK;
}

Error HTTPClientTCP::poll() {
	if (tcp_peer.is_valid()) {
		tcp_peer->poll();
	}

	switch (status) {
		case STATUS_DISCONNECTED:
			return ERR_UNCONFIGURED;
		case STATUS_RESOLVING:
			return _poll_resolving();
		case STATUS_CANT_RESOLVE:
			return ERR_CANT_RESOLVE;
		case STATUS_CONNECTING:
			return _poll_connecting();
		case STATUS_CANT_CONNECT:
			return ERR_CANT_CONNECT;
		case STATUS_CONNECTED:
		case STATUS_BODY:
			if (!_connection_alive()) {
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		case STATUS_REQUESTING:
			return _poll_requesting();
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR:
			return ERR_CONNECTION_ERROR;
	}
	return ERR_UNCONFIGURED;
}

int64_t HTTPClientTCP::get_response_body_length() const {
	return response_body_length;
}

bool HTTPClientTCP::_read_chunk_line_byte(Error &r_read_error) {
	// Size and trailer lines are read a byte at a time, so nothing past a line is taken.
	uint8_t byte = 0;
	int received = 0;
	r_read_error = _get_http_data(&byte, 1, received);
	if (received == 0) {
		return false;
	}
	chunk_buffer.push_back(byte);
	return true;
}

void HTTPClientTCP::_read_chunked_body(PackedByteArray &r_result, Error &r_read_error) {
	while (true) {
		if (in_chunk_trailer) {
			if (!_read_chunk_line_byte(r_read_error)) {
				return;
			}
			if (ends_with_line_break(chunk_buffer)) {
				if (chunk_buffer.size() == 2) {
					// The empty line ends the body.
					in_chunk_trailer = false;
					status = STATUS_CONNECTED;
					chunk_buffer.clear();
					return;
				}
				chunk_buffer.clear(); // A trailer field: dropped.
			} else if (chunk_buffer.size() > MAX_RESPONSE_HEAD_SIZE) {
				ERR_PRINT(vformat("HTTP chunk trailer line is longer than %d bytes.", MAX_RESPONSE_HEAD_SIZE));
				status = STATUS_CONNECTION_ERROR;
				return;
			}
		} else if (chunk_remaining == 0) {
			if (!_read_chunk_line_byte(r_read_error)) {
				return;
			}
			if (chunk_buffer.size() > MAX_CHUNK_SIZE_LINE) {
				ERR_PRINT("HTTP Invalid chunk hex len");
				status = STATUS_CONNECTION_ERROR;
				return;
			}
			if (chunk_buffer.size() < 3 || !ends_with_line_break(chunk_buffer)) {
				if (r_read_error != OK) {
					return;
				}
				continue;
			}
			int length = 0;
			for (int i = 0; i < chunk_buffer.size() - 2; i++) {
				const int digit = hex_digit_value(chunk_buffer[i]);
				if (digit < 0) {
					ERR_PRINT("HTTP Chunk len not in hex!!");
					status = STATUS_CONNECTION_ERROR;
					return;
				}
				length = length * 16 + digit;
				if (length > MAX_CHUNK_SIZE) {
					ERR_PRINT("HTTP Chunk too big!! >16mb");
					status = STATUS_CONNECTION_ERROR;
					return;
				}
			}
			chunk_buffer.clear();
			if (length == 0) {
				in_chunk_trailer = true;
				return;
			}
			// The chunk's data and its closing line break.
			chunk_remaining = length + 2;
		} else {
			// The buffer grows as the chunk's bytes arrive: a declared size alone allocates nothing.
			const int held = chunk_buffer.size();
			const int step = MIN(chunk_remaining, MAX(held, 65536));
			chunk_buffer.resize(held + step);
			int received = 0;
			r_read_error = _get_http_data(chunk_buffer.ptrw() + held, step, received);
			chunk_buffer.resize(held + received);
			if (received == 0) {
				return;
			}
			chunk_remaining -= received;
			if (chunk_remaining > 0) {
				if (received < step || r_read_error != OK) {
					return; // The rest of the chunk comes with a later call.
				}
				continue;
			}
			if (!ends_with_line_break(chunk_buffer)) {
				ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
				status = STATUS_CONNECTION_ERROR;
				return;
			}
			chunk_buffer.resize(chunk_buffer.size() - 2);
			r_result = chunk_buffer;
			chunk_buffer.clear();
			return;
		}
		if (r_read_error != OK) {
			return;
		}
	}
}

void HTTPClientTCP::_read_plain_body(PackedByteArray &r_result, Error &r_read_error) {
	int to_read = read_until_close ? read_chunk_size : (int)MIN(body_remaining, (int64_t)read_chunk_size);
	r_result.resize(to_read);
	int offset = 0;
	while (to_read > 0) {
		int received = 0;
		r_read_error = _get_http_data(r_result.ptrw() + offset, to_read, received);
		if (received <= 0) {
			break;
		}
		if (!read_until_close) {
			body_remaining -= received;
		}
		to_read -= received;
		offset += received;
		if (r_read_error != OK) {
			break;
		}
	}
	r_result.resize(offset);
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

	PackedByteArray result;
	Error read_error = OK;
	if (response_chunked) {
		_read_chunked_body(result, read_error);
	} else {
		_read_plain_body(result, read_error);
	}

	if (read_error != OK) {
		// The server closing the connection ends only a body that runs until it closes; a length or
		// a chunk cut short by it is a broken response, not a finished one.
		const bool finished = read_error == ERR_FILE_EOF && read_until_close;
		close();
		status = finished ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	} else if (body_remaining == 0 && !response_chunked && !read_until_close) {
		status = STATUS_CONNECTED;
	}
	return result;
}

HTTPClientTCP::Status HTTPClientTCP::get_status() const {
	return status;
}

void HTTPClientTCP::set_blocking_mode(bool p_enable) {
	blocking_mode = p_enable;
}

bool HTTPClientTCP::is_blocking_mode_enabled() const {
	return blocking_mode;
}

Error HTTPClientTCP::_get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (!blocking_mode) {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}

	r_received = 0;
	if (p_bytes <= 0) {
		return ERR_FILE_EOF;
	}
	StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(connection.ptr());
	while (r_received < p_bytes) {
		int read = 0;
		const Error err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, read);
		r_received += read;
		if (err != OK) {
			return err;
		}
		if (read == 0 && tcp) {
			// Sleep in the socket until bytes arrive rather than spin on empty reads.
			tcp->wait(NetSocket::POLL_TYPE_IN, 100);
		}
	}
	return OK;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_size;
}

int HTTPClientTCP::get_read_chunk_size() const {
	return read_chunk_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		http_proxy_host = "";
		http_proxy_port = -1;
	} else {
		http_proxy_host = p_host;
		http_proxy_port = p_port;
	}
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		https_proxy_host = "";
		https_proxy_port = -1;
	} else {
		https_proxy_host = p_host;
		https_proxy_port = p_port;
	}
}

HTTPClientTCP::HTTPClientTCP() {
	tcp_peer.instantiate();
	request_buffer.instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {
	// close() also gives back a resolver slot still held by a pending lookup.
	close();
}
