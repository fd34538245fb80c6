#include "core/io/http_client_tcp.h"

#include "core/io/ip.h"
#include "core/io/tcp_server.h"
#include "core/object/class_db.h"
#include "drivers/unix/net_socket_unix.h"
#include "tests/memory_stream_peer.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string USER_AGENT = "User-Agent: OrvidEngine/4.4.stable.custom_build (macOS)\r\n";

std::string to_std(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string to_std(const PackedByteArray &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), p_bytes.size());
}

template <typename F>
bool poll_until(F p_done) {
	for (int i = 0; i < 3000 && !p_done(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_done();
}

Ref<HTTPClientTCP> make_client() {
	HTTPClient *client = HTTPClient::create();
	return Ref<HTTPClientTCP>(static_cast<HTTPClientTCP *>(client));
}

// What one request over a memory stream produced: the request bytes, the response's code, headers
// and body pieces, the client's status afterwards and the reports made.
struct Exchange {
	std::string request;
	int code = 0;
	std::vector<std::string> headers;
	std::vector<std::string> pieces;
	int64_t body_length = 0;
	bool chunked = false;
	HTTPClient::Status status = HTTPClient::STATUS_DISCONNECTED;
	std::vector<std::string> reports;

	std::string body() const {
		std::string all;
		for (const std::string &piece : pieces) {
			all += piece;
		}
		return all;
	}
};

// Sends one request over a memory stream that answers with p_response, read p_read_size bytes at a
// time, and drives the client until the response is read or fails.
Exchange exchange(const std::string &p_response, int p_read_size = 0, bool p_closed = false, HTTPClient::Method p_method = HTTPClient::METHOD_GET) {
	Exchange result;
	ReportCapture capture;
	Ref<HTTPClientTCP> client = make_client();
	Ref<MemoryStreamPeer> peer;
	peer.instantiate();
	peer->input = p_response;
	peer->closed = p_closed;
	if (p_read_size > 0) {
		peer->read_sizes.push_back(p_read_size);
	}
	client->set_connection(peer);
	EXPECT_EQ(client->request(p_method, "/", Vector<String>(), nullptr, 0), OK);
	for (int i = 0; i < 100000; i++) {
		const HTTPClient::Status status = client->get_status();
		const size_t consumed = peer->read_position;
		if (status == HTTPClient::STATUS_REQUESTING) {
			client->poll();
			if (client->get_status() != HTTPClient::STATUS_REQUESTING) {
				// The head is parsed: what it said is taken before the body can fail and close.
				result.code = client->get_response_code();
				result.body_length = client->get_response_body_length();
				result.chunked = client->is_response_chunked();
				List<String> headers;
				client->get_response_headers(&headers);
				for (const String &header : headers) {
					result.headers.push_back(to_std(header));
				}
			}
		} else if (status == HTTPClient::STATUS_BODY) {
			const std::string piece = to_std(client->read_response_body_chunk());
			if (!piece.empty()) {
				result.pieces.push_back(piece);
			}
			if (peer->read_position == consumed && client->get_status() == status) {
				break; // Waiting for bytes that will not come.
			}
		} else {
			break;
		}
	}
	result.status = client->get_status();
	result.request = peer->output;
	for (const ReportCapture::Report &report : capture.reports) {
		result.reports.push_back(report.message.empty() ? report.error : report.message);
	}
	return result;
}

// The bytes a request puts on the wire, with the client pointed at p_host first (a literal, so no
// name is resolved and the connection attempt only starts).
std::string request_text(const String &p_host, int p_port, HTTPClient::Method p_method, const String &p_url, const Vector<String> &p_headers, const std::string &p_body, const String &p_proxy = String()) {
	Ref<HTTPClientTCP> client = make_client();
	if (!p_proxy.is_empty()) {
		client->set_http_proxy(p_proxy, 1);
	}
	client->connect_to_host(p_host, p_port);
	Ref<MemoryStreamPeer> peer;
	peer.instantiate();
	client->set_connection(peer);
	const Error err = client->request(p_method, p_url, p_headers, (const uint8_t *)p_body.data(), (int)p_body.size());
	EXPECT_EQ(err, OK);
	client->poll();
	return peer->output;
}

class HTTPClientTest : public testing::Test {
protected:
	TestOS os;
	void SetUp() override {
		NetSocketUnix::make_default();
		ClassDB::register_custom_instance_class<HTTPClient>();
	}
};

TEST_F(HTTPClientTest, QueryStringsEncodeKeysAndValuesInOrder) {
	struct Case {
		Dictionary fields;
		const char *expected;
	};
	Dictionary plain;
	plain["q"] = "abc";
	plain["r"] = "a b c";
	Dictionary mixed;
	mixed["bare"] = Variant();
	Array two;
	two.push_back(1);
	two.push_back("x&y");
	mixed["list"] = two;
	mixed["none"] = Array();
	mixed["n"] = 42;
	PackedStringArray packed;
	packed.push_back("p");
	mixed["packed"] = packed;
	const Case cases[] = {
		{ plain, "q=abc&r=a%20b%20c" },
		{ mixed, "bare&list=1&list=x%26y&n=42&packed=%5B%22p%22%5D" },
		{ Dictionary(), "" },
	};
	Ref<HTTPClient> client = make_client();
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(client->query_string_from_dict(c.fields)), c.expected);
	}
}

TEST_F(HTTPClientTest, HeadersAreVerifiedOneByOneWithTheirIndex) {
	struct Case {
		std::vector<const char *> headers;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ { "A: 1", "B:" }, OK, "" },
		{ { "A: 1", "   " }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 1: empty." },
		{ { " :x" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: String must contain header-value pair, delimited by ':', but was: ' :x'." },
		{ { "no colon" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: String must contain header-value pair, delimited by ':', but was: 'no colon'." },
		{ { "A: 1\r\nInjected: 2" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: String must not contain a line break, but was: 'A: 1\\r\\nInjected: 2'." },
	};
	Ref<HTTPClient> client = make_client();
	for (const Case &c : cases) {
		Vector<String> headers;
		for (const char *header : c.headers) {
			headers.push_back(header);
		}
		ReportCapture capture;
		EXPECT_EQ(client->verify_headers(headers), c.expected) << c.message;
		if (c.expected == OK) {
			EXPECT_EQ(capture.count(), 0u);
		} else {
			ASSERT_EQ(capture.count(), 1u) << c.message;
			EXPECT_EQ(capture.reports[0].message, c.message);
		}
	}
}

TEST_F(HTTPClientTest, MadeByNameItIsTheTCPClientUnderTheInterfaceName) {
	Object *object = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(object, nullptr);
	Ref<HTTPClient> client(Object::cast_to<HTTPClient>(object));
	ASSERT_TRUE(client.is_valid());
	EXPECT_EQ(to_std(client->get_class()), "HTTPClient");
	EXPECT_TRUE(client->is_class("RefCounted"));
	EXPECT_EQ(client->get_read_chunk_size(), 65536);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", "RESPONSE_NETWORK_AUTH_REQUIRED"), 511);
	EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("HTTPClient", "STATUS_TLS_HANDSHAKE_ERROR")), "Status");
	// The script form of the header list hands a response's headers out once.
	EXPECT_EQ(client->call("get_response_headers_as_dictionary"), Variant(Dictionary()));
}

TEST_F(HTTPClientTest, RequestsCarryTheAutomaticHeadersUnlessTheCallerGaveThem) {
	struct Case {
		const char *what;
		int port;
		HTTPClient::Method method;
		std::vector<const char *> headers;
		std::string body;
		std::string expected;
	};
	const Case cases[] = {
		{ "default port", -1, HTTPClient::METHOD_GET, {}, "",
				"GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + USER_AGENT + "Accept: */*\r\n\r\n" },
		{ "TLS port on a plain connection", 443, HTTPClient::METHOD_GET, {}, "",
				"GET /a HTTP/1.1\r\nHost: 127.0.0.1:443\r\n" + USER_AGENT + "Accept: */*\r\n\r\n" },
		{ "user headers, compared without case at their first character", 80, HTTPClient::METHOD_GET, { "hOsT: other", " Accept: text/plain", "USER-AGENT: me" }, "",
				"GET /a HTTP/1.1\r\nhOsT: other\r\n Accept: text/plain\r\nUSER-AGENT: me\r\nAccept: */*\r\n\r\n" },
		{ "a post without a body has no length", 80, HTTPClient::METHOD_POST, {}, "",
				"POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + USER_AGENT + "Accept: */*\r\n\r\n" },
		{ "a body and its length", 8080, HTTPClient::METHOD_PUT, {}, "xyz",
				"PUT /a HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: 3\r\n" + USER_AGENT + "Accept: */*\r\n\r\nxyz" },
		{ "the caller's own length", 80, HTTPClient::METHOD_PATCH, { "content-length: 3" }, "xyz",
				"PATCH /a HTTP/1.1\r\ncontent-length: 3\r\nHost: 127.0.0.1\r\n" + USER_AGENT + "Accept: */*\r\n\r\nxyz" },
	};
	for (const Case &c : cases) {
		Vector<String> headers;
		for (const char *header : c.headers) {
			headers.push_back(header);
		}
		EXPECT_EQ(request_text("127.0.0.1", c.port, c.method, "/a", headers, c.body), c.expected) << c.what;
	}
	// Through an HTTP proxy the target is absolute with its port always written, while Host names the
	// target host.
	EXPECT_EQ(request_text("HTTP://example.org", -1, HTTPClient::METHOD_GET, "/x?y", Vector<String>(), "", "127.0.0.1"),
			"GET http://example.org:80/x?y HTTP/1.1\r\nHost: example.org\r\n" + USER_AGENT + "Accept: */*\r\n\r\n");
}

TEST_F(HTTPClientTest, RequestTargetsAndArgumentsAreChecked) {
	struct Case {
		HTTPClient::Method method;
		const char *url;
		bool accepted;
	};
	const Case cases[] = {
		{ HTTPClient::METHOD_OPTIONS, "*", true },
		{ HTTPClient::METHOD_GET, "*", false },
		{ HTTPClient::METHOD_GET, "http://a/b", true },
		{ HTTPClient::METHOD_GET, "HTTPS://a/b", false },
		{ HTTPClient::METHOD_CONNECT, "a:1", true },
		{ HTTPClient::METHOD_CONNECT, ":1", false },
		{ HTTPClient::METHOD_CONNECT, "a:", false },
		{ HTTPClient::METHOD_CONNECT, "/", false },
		{ HTTPClient::METHOD_GET, "/a HTTP/1.1\r\nInjected: 1\r\n\r\nGET /b", false },
		{ HTTPClient::METHOD_GET, "/a\n", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(HTTPClientTCP::_check_request_url(c.method, c.url), c.accepted) << c.url;
	}

	ReportCapture capture;
	Ref<HTTPClientTCP> client = make_client();
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.has_error("Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_INVALID_PARAMETER"));
	EXPECT_EQ(client->request(HTTPClient::METHOD_MAX, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	struct HostCase {
		const char *host;
		Error expected;
	};
	const HostCase hosts[] = {
		{ "abc", ERR_INVALID_PARAMETER },
		{ "http://abc", ERR_INVALID_PARAMETER },
		{ "https://example.org", ERR_UNAVAILABLE },
		{ "1.2.3.4\r\nX: y", ERR_INVALID_PARAMETER },
	};
	for (const HostCase &c : hosts) {
		EXPECT_EQ(client->connect_to_host(c.host, 80), c.expected) << c.host;
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED) << c.host;
	}
	EXPECT_TRUE(capture.has_error("Condition \"tls_options.is_valid() && !StreamPeerTLS::is_available()\" is true. Returning: ERR_UNAVAILABLE"));

	client->set_read_chunk_size(255);
	client->set_read_chunk_size(16777217);
	EXPECT_EQ(client->get_read_chunk_size(), 65536);
	client->set_read_chunk_size(16777216);
	EXPECT_EQ(client->get_read_chunk_size(), 16777216);
	client->set_read_chunk_size(256);
	EXPECT_EQ(client->get_read_chunk_size(), 256);
}

TEST_F(HTTPClientTest, ResponsesParseWhereverTheirBytesAreSplit) {
	const std::string chunk26 = "abcdefghijklmnopqrstuvwxyz";
	struct Case {
		const char *what;
		std::string response;
		bool closed;
		HTTPClient::Method method;
		int code;
		std::vector<std::string> headers;
		std::vector<std::string> pieces;
		HTTPClient::Status status;
	};
	const Case cases[] = {
		{ "length-delimited", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  1 \r\n\r\nhello", false, HTTPClient::METHOD_GET, 200, { "Content-Length: 5", "X-A:  1" }, { "hello" }, HTTPClient::STATUS_CONNECTED },
		{ "a head ending in LF LF", "HTTP/1.0 404 Not Found\nContent-Length: 2\n\nab", false, HTTPClient::METHOD_GET, 404, { "Content-Length: 2" }, { "ab" }, HTTPClient::STATUS_CONNECTED },
		{ "a status line alone", "HTTP/1.1 204 No Content\r\n\r\n", false, HTTPClient::METHOD_GET, 204, {}, {}, HTTPClient::STATUS_CONNECTED },
		{ "no status line", "X-A: 1\r\n\r\n", false, HTTPClient::METHOD_GET, 200, { "X-A: 1" }, {}, HTTPClient::STATUS_CONNECTED },
		{ "chunked in any case, one chunk per read, trailer dropped",
				"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n1A\r\n" + chunk26 + "\r\n1a\r\n" + chunk26 + "\r\n3\r\nxyz\r\n0\r\nT: 1\r\n\r\n",
				false, HTTPClient::METHOD_GET, 200, { "Transfer-Encoding: Chunked" }, { chunk26, chunk26, "xyz" }, HTTPClient::STATUS_CONNECTED },
		{ "until the server closes", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", true, HTTPClient::METHOD_GET, 200, { "Connection: close" }, { "abc" }, HTTPClient::STATUS_DISCONNECTED },
		{ "a length cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, HTTPClient::METHOD_GET, 200, { "Content-Length: 10" }, { "abc" }, HTTPClient::STATUS_CONNECTION_ERROR },
		{ "a chunk cut short by the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, HTTPClient::METHOD_GET, 200, { "Transfer-Encoding: chunked" }, {}, HTTPClient::STATUS_CONNECTION_ERROR },
		{ "a HEAD response has no body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n", false, HTTPClient::METHOD_HEAD, 200, { "Content-Length: 100", "Transfer-Encoding: chunked" }, {}, HTTPClient::STATUS_CONNECTED },
		{ "an empty length-delimited body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, HTTPClient::METHOD_GET, 200, { "Content-Length: 0" }, {}, HTTPClient::STATUS_CONNECTED },
	};
	for (const Case &c : cases) {
		for (const int read_size : { 0, 1, 7 }) {
			const Exchange result = exchange(c.response, read_size, c.closed, c.method);
			EXPECT_EQ(result.code, c.code) << c.what << " / " << read_size;
			EXPECT_EQ(result.headers, c.headers) << c.what << " / " << read_size;
			EXPECT_EQ(result.pieces, c.pieces) << c.what << " / " << read_size;
			EXPECT_EQ(result.status, c.status) << c.what << " / " << read_size;
		}
	}
	EXPECT_EQ(exchange("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n").body_length, 0);
	EXPECT_EQ(exchange("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", 0, false, HTTPClient::METHOD_HEAD).body_length, 0);
	EXPECT_TRUE(exchange("HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n0\r\n\r\n").chunked);
	EXPECT_FALSE(exchange("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n").chunked);
}

TEST_F(HTTPClientTest, MalformedResponsesFailTheConnectionWithAReport) {
	const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
	struct Case {
		std::string response;
		const char *report;
	};
	const Case cases[] = {
		{ "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "HTTP Invalid Content-Length: '-1'." },
		{ "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", "HTTP Invalid Content-Length: '12abc'." },
		{ "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", "HTTP Invalid Content-Length: '99999999999999999999'." },
		{ chunked + "1000001\r\n", "HTTP Chunk too big!! >16mb" },
		{ chunked + std::string(31, '0') + "1\r\n", "HTTP Invalid chunk hex len" },
		{ chunked + "5;name=value\r\n", "HTTP Chunk len not in hex!!" },
		{ chunked + "3\r\nabcXY", "HTTP Invalid chunk terminator (not \\r\\n)" },
		{ "HTTP/1.1 200 OK\r\n" + std::string(HTTPClientTCP::MAX_RESPONSE_HEAD_SIZE, 'a'), "HTTP response head is larger than 262144 bytes." },
	};
	for (const Case &c : cases) {
		const Exchange result = exchange(c.response);
		EXPECT_EQ(result.status, HTTPClient::STATUS_CONNECTION_ERROR) << c.report;
		EXPECT_EQ(result.reports, std::vector<std::string>{ c.report });
		EXPECT_TRUE(result.pieces.empty()) << c.report;
	}
	// The largest chunk allowed, 16 MiB, is accepted: its first bytes are read without a report.
	const Exchange largest = exchange(chunked + "1000000\r\n" + std::string(1000, 'z'));
	EXPECT_TRUE(largest.reports.empty());
	EXPECT_EQ(largest.status, HTTPClient::STATUS_BODY);
}

TEST_F(HTTPClientTest, HeadersAreHandedOutOnce) {
	Ref<HTTPClientTCP> client = make_client();
	Ref<MemoryStreamPeer> peer;
	peer.instantiate();
	peer->input = "HTTP/1.1 200 OK\r\nA: 1\r\na: 2\r\nA: 3\r\nnocolon\r\n\r\n";
	client->set_connection(peer);
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(client->poll(), OK) << "a stream given to set_connection stays usable";
	ASSERT_TRUE(client->has_response());
	const Dictionary headers = client->call("get_response_headers_as_dictionary");
	EXPECT_EQ(headers.size(), 2);
	EXPECT_EQ(headers["A"], Variant("3"));
	EXPECT_EQ(headers["a"], Variant("2"));
	EXPECT_FALSE(client->has_response());
	List<String> again;
	EXPECT_EQ(client->get_response_headers(&again), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(again.is_empty());
}

// A loopback server the test drives by hand between the client's polls.
struct LoopbackServer {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> peer;

	int listen(const char *p_host = "127.0.0.1") {
		server.instantiate();
		EXPECT_EQ(server->listen(0, IPAddress(p_host)), OK);
		return server->get_local_port();
	}
	bool accept() {
		if (!poll_until([&] { return server->is_connection_available(); })) {
			return false;
		}
		peer = server->take_connection();
		return peer.is_valid();
	}
	// Reads one request head (the requests of these tests carry no body).
	std::string read_request() {
		std::string text;
		poll_until([&] {
			uint8_t buffer[256];
			int received = 0;
			peer->get_partial_data(buffer, sizeof(buffer), received);
			text.append((const char *)buffer, received);
			return text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0;
		});
		return text;
	}
	void send(const std::string &p_bytes) { EXPECT_EQ(peer->put_data((const uint8_t *)p_bytes.data(), (int)p_bytes.size()), OK); }
};

bool poll_client_until(const Ref<HTTPClient> &p_client, HTTPClient::Status p_status) {
	return poll_until([&] {
		p_client->poll();
		return p_client->get_status() == p_status;
	});
}

// Scripts reach the client only through its bound methods: a client made by name is driven through
// them alone, over loopback, and the method list and enumerations are the ones scripts rely on.
TEST_F(HTTPClientTest, MadeByNameItWorksThroughItsBoundMethods) {
	Object *object = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(object, nullptr);
	Ref<HTTPClient> client(Object::cast_to<HTTPClient>(object));
	ASSERT_TRUE(client.is_valid());
	EXPECT_NE(dynamic_cast<HTTPClientTCP *>(client.ptr()), nullptr);

	const char *methods[] = { "connect_to_host", "set_connection", "get_connection", "request_raw", "request", "close", "has_response",
		"is_response_chunked", "get_response_code", "get_response_headers", "get_response_headers_as_dictionary",
		"get_response_body_length", "read_response_body_chunk", "set_read_chunk_size", "get_read_chunk_size", "set_blocking_mode",
		"is_blocking_mode_enabled", "get_status", "poll", "set_http_proxy", "set_https_proxy", "query_string_from_dict" };
	List<MethodInfo> listed;
	ClassDB::get_method_list("HTTPClient", &listed, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : listed) {
		names.push_back(to_std(method.name));
	}
	EXPECT_EQ(names, std::vector<std::string>(std::begin(methods), std::end(methods)));
	const struct {
		const char *name;
		int count;
		const char *first;
		const char *last;
	} enums[] = {
		{ "Method", 10, "METHOD_GET", "METHOD_MAX" },
		{ "Status", 10, "STATUS_DISCONNECTED", "STATUS_TLS_HANDSHAKE_ERROR" },
		{ "ResponseCode", 61, "RESPONSE_CONTINUE", "RESPONSE_NETWORK_AUTH_REQUIRED" },
	};
	for (const auto &e : enums) {
		List<StringName> constants;
		ClassDB::get_enum_constants("HTTPClient", e.name, &constants, true);
		ASSERT_EQ(constants.size(), e.count) << e.name;
		EXPECT_EQ(to_std(constants.front()->get()), e.first) << e.name;
		EXPECT_EQ(to_std(constants.back()->get()), e.last) << e.name;
	}

	LoopbackServer server;
	const int port = server.listen();
	ASSERT_EQ(client->call("connect_to_host", "127.0.0.1", port), Variant(OK));
	ASSERT_TRUE(poll_until([&] {
		client->call("poll");
		return client->call("get_status") == Variant(HTTPClient::STATUS_CONNECTED);
	}));
	ASSERT_TRUE(server.accept());
	// The body argument is left to its default.
	ASSERT_EQ(client->call("request", HTTPClient::METHOD_GET, "/by-name", PackedStringArray()), Variant(OK));
	client->call("poll");
	const std::string request = server.read_request();
	EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /by-name HTTP/1.1");
	server.send("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nX-Test: yes\r\n\r\nnope!");
	ASSERT_TRUE(poll_until([&] {
		client->call("poll");
		return client->call("get_status") == Variant(HTTPClient::STATUS_BODY);
	}));
	EXPECT_EQ(client->call("get_response_code"), Variant(404));
	EXPECT_EQ(client->call("get_response_body_length"), Variant(5));
	const PackedStringArray headers = client->call("get_response_headers");
	ASSERT_EQ(headers.size(), 2);
	EXPECT_EQ(to_std(headers[1]), "X-Test: yes");
	std::string body;
	ASSERT_TRUE(poll_until([&] {
		client->call("poll");
		body += to_std(PackedByteArray(client->call("read_response_body_chunk")));
		return client->call("get_status") != Variant(HTTPClient::STATUS_BODY);
	}));
	EXPECT_EQ(body, "nope!");
	EXPECT_EQ(client->call("get_status"), Variant(HTTPClient::STATUS_CONNECTED));
	client->call("close");
	EXPECT_EQ(client->call("get_status"), Variant(HTTPClient::STATUS_DISCONNECTED));
}

TEST_F(HTTPClientTest, KeptAliveConnectionOverLoopbackCarriesTwoRequests) {
	LoopbackServer server;
	const int port = server.listen();
	Ref<HTTPClientTCP> client = make_client();
	ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTING);
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CONNECTED));
	ASSERT_TRUE(server.accept());

	for (const char *path : { "/one", "/two" }) {
		ASSERT_EQ(client->request(HTTPClient::METHOD_GET, path, Vector<String>(), nullptr, 0), OK);
		client->poll();
		const std::string request = server.read_request();
		EXPECT_EQ(request.substr(0, request.find("\r\n")), std::string("GET ") + path + " HTTP/1.1");
		EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n"), std::string::npos);
		server.send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + std::string(path).substr(1, 3) + "!");
		ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_BODY));
		std::string body;
		ASSERT_TRUE(poll_until([&] {
			client->poll();
			if (client->get_status() == HTTPClient::STATUS_BODY) {
				body += to_std(client->read_response_body_chunk());
			}
			return client->get_status() != HTTPClient::STATUS_BODY;
		}));
		EXPECT_EQ(body, std::string(path).substr(1, 3) + "!");
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	}

	// The server going away is seen by the next poll.
	server.peer->disconnect_from_host();
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CONNECTION_ERROR));
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
}

TEST_F(HTTPClientTest, BlockingModeReadsWholePiecesOverLoopback) {
	LoopbackServer server;
	const int port = server.listen();
	Ref<HTTPClientTCP> client = make_client();
	client->set_blocking_mode(true);
	ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CONNECTED));
	ASSERT_TRUE(server.accept());
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	server.send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
	std::thread late([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		server.send("abc");
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		server.send("def");
	});
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	// One read waits for the whole body, sent in two parts.
	EXPECT_EQ(to_std(client->read_response_body_chunk()), "abcdef");
	late.join();
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

// Answers every name with the addresses the test gives it.
class LoopbackIP : public IP {
public:
	Vector<IPAddress> answer;
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		if (p_hostname == "loopback.test") {
			for (const IPAddress &address : answer) {
				r_addresses.push_back(address);
			}
		}
	}
	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override {}
	~LoopbackIP() override { _stop_resolver(); }
};

TEST_F(HTTPClientTest, EveryResolvedAddressIsTriedInTurn) {
	// Nothing listens on the first address: the client goes on to the second.
	LoopbackServer server;
	const int port = server.listen();

	LoopbackIP ip;
	ip.answer.push_back(IPAddress("127.0.0.2"));
	ip.answer.push_back(IPAddress("127.0.0.1"));
	Ref<HTTPClientTCP> client = make_client();
	ASSERT_EQ(client->connect_to_host("loopback.test", port), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_RESOLVING);
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CONNECTED));
	EXPECT_TRUE(server.accept());

	ASSERT_EQ(client->connect_to_host("unknown.test", port), OK);
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CANT_RESOLVE));
	EXPECT_EQ(client->poll(), ERR_CANT_RESOLVE);

	ip.answer.clear();
	ip.clear_cache();
	ASSERT_EQ(client->connect_to_host("loopback.test", port), OK);
	ASSERT_TRUE(poll_client_until(client, HTTPClient::STATUS_CANT_RESOLVE)) << "a name with no address does not resolve";
}

} // namespace
