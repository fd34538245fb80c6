// The networking layer against what a program would do without it, on the same bytes:
// - typed stream I/O: a StreamPeerBuffer written and read back value by value (32-bit, 16-bit and
//   double values in turn) against memcpy into and out of a plain byte vector;
// - the gzip stream peer compressing and decompressing 1 MB against zlib's deflate and inflate called
//   directly with the same window bits and level;
// - IPAddress parsing of IPv4 and IPv6 text against inet_pton;
// - TCP throughput over loopback: 64 MB received through StreamPeerTCP against recv on a plain socket,
//   from the same sending thread;
// - an HTTP download of 100 MB from a loopback server through HTTPClient against libcurl (when found)
//   and against a raw socket client that only reads the head and the Content-Length bytes.
// The ratios (ours / theirs) are printed at exit.

#include "core/io/http_client_tcp.h"
#include "core/io/ip_address.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tcp.h"
#include "drivers/unix/net_socket_unix.h"

#include "bench/bench_best_time.h"
#include "tests/test_os.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#ifdef ORVID_BENCH_CURL
#include <curl/curl.h>
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

BenchBestTimes bench_network_times({
        { "stream_typed_io_orvid", "stream_typed_io_memcpy" },
        { "gzip_peer_compress_orvid", "gzip_peer_compress_zlib" },
        { "gzip_peer_decompress_orvid", "gzip_peer_decompress_zlib" },
        { "ip_parse_orvid", "ip_parse_inet_pton" },
        { "tcp_receive_orvid", "tcp_receive_socket" },
        { "http_download_orvid", "http_download_curl" },
        { "http_download_orvid", "http_download_socket" },
});

void bench_network_setup() {
	static TestOS *os = OS::get_singleton() ? nullptr : new TestOS;
	(void)os;
	NetSocketUnix::make_default();
}

// --- Typed stream I/O ---------------------------------------------------------------------------

constexpr int TYPED_VALUES = 30000; // of each of the three kinds

void BM_StreamTypedIO(benchmark::State &state) {
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	bench_network_times.run(state, "stream_typed_io_orvid", TYPED_VALUES * 14, [&] {
		buffer->clear();
		for (int i = 0; i < TYPED_VALUES; i++) {
			buffer->put_32(i);
			buffer->put_u16((uint16_t)i);
			buffer->put_double(i * 0.5);
		}
		buffer->seek(0);
		double sum = 0;
		for (int i = 0; i < TYPED_VALUES; i++) {
			sum += buffer->get_32();
			sum += buffer->get_u16();
			sum += buffer->get_double();
		}
		return sum;
	});
}
BENCHMARK(BM_StreamTypedIO);

void BM_StreamTypedIOMemcpy(benchmark::State &state) {
	std::vector<uint8_t> bytes;
	bench_network_times.run(state, "stream_typed_io_memcpy", TYPED_VALUES * 14, [&] {
		bytes.clear();
		auto put = [&](const auto p_value) {
			const size_t at = bytes.size();
			bytes.resize(at + sizeof(p_value));
			memcpy(bytes.data() + at, &p_value, sizeof(p_value));
		};
		for (int i = 0; i < TYPED_VALUES; i++) {
			put((int32_t)i);
			put((uint16_t)i);
			put(i * 0.5);
		}
		size_t at = 0;
		auto get = [&](auto &r_value) {
			memcpy(&r_value, bytes.data() + at, sizeof(r_value));
			at += sizeof(r_value);
		};
		double sum = 0;
		for (int i = 0; i < TYPED_VALUES; i++) {
			int32_t a;
			uint16_t b;
			double c;
			get(a);
			get(b);
			get(c);
			sum += a + b + c;
		}
		return sum;
	});
}
BENCHMARK(BM_StreamTypedIOMemcpy);

// --- Gzip stream peer ----------------------------------------------------------------------------

const std::vector<uint8_t> &bench_gzip_source() {
	static const std::vector<uint8_t> data = [] {
		std::vector<uint8_t> out(1 << 20);
		uint32_t x = 7;
		for (size_t i = 0; i < out.size(); i++) {
			x = x * 1103515245u + 12345u;
			out[i] = (i / 512) % 3 ? (uint8_t)("a stream of packets and words "[i % 30]) : (uint8_t)(x >> 16);
		}
		return out;
	}();
	return data;
}

// Runs bytes through a started peer, taking output whenever the input stalls, then finishes a
// compression.
std::vector<uint8_t> bench_gzip_pass(const Ref<StreamPeerGZIP> &p_peer, const uint8_t *p_data, int p_size, bool p_compressing) {
	std::vector<uint8_t> out;
	uint8_t chunk[65536];
	auto drain = [&] {
		int received = 0;
		do {
			p_peer->get_partial_data(chunk, sizeof(chunk), received);
			out.insert(out.end(), chunk, chunk + received);
		} while (received > 0);
	};
	int offset = 0;
	while (offset < p_size) {
		int sent = 0;
		if (p_peer->put_partial_data(p_data + offset, p_size - offset, sent) != OK) {
			break;
		}
		offset += sent;
		drain();
	}
	if (p_compressing) {
		p_peer->finish();
		drain();
	}
	return out;
}

std::vector<uint8_t> bench_zlib_deflate(const std::vector<uint8_t> &p_source) {
	z_stream stream = {};
	deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
	std::vector<uint8_t> out(deflateBound(&stream, p_source.size()));
	stream.next_in = (Bytef *)p_source.data();
	stream.avail_in = p_source.size();
	stream.next_out = out.data();
	stream.avail_out = out.size();
	deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	deflateEnd(&stream);
	return out;
}

void BM_GzipPeerCompress(benchmark::State &state) {
	const std::vector<uint8_t> &source = bench_gzip_source();
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	bench_network_times.run(state, "gzip_peer_compress_orvid", source.size(), [&] {
		peer->clear();
		peer->start_compression(false);
		return bench_gzip_pass(peer, source.data(), source.size(), true).size();
	});
}
BENCHMARK(BM_GzipPeerCompress);

void BM_GzipPeerCompressZlib(benchmark::State &state) {
	const std::vector<uint8_t> &source = bench_gzip_source();
	bench_network_times.run(state, "gzip_peer_compress_zlib", source.size(), [&] { return bench_zlib_deflate(source).size(); });
}
BENCHMARK(BM_GzipPeerCompressZlib);

void BM_GzipPeerDecompress(benchmark::State &state) {
	const std::vector<uint8_t> &source = bench_gzip_source();
	const std::vector<uint8_t> compressed = bench_zlib_deflate(source);
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	bench_network_times.run(state, "gzip_peer_decompress_orvid", source.size(), [&] {
		peer->clear();
		peer->start_decompression(false);
		const std::vector<uint8_t> out = bench_gzip_pass(peer, compressed.data(), compressed.size(), false);
		if (out.size() != source.size()) {
			state.SkipWithError("the gzip peer did not give the source back");
		}
		return out.size();
	});
}
BENCHMARK(BM_GzipPeerDecompress);

void BM_GzipPeerDecompressZlib(benchmark::State &state) {
	const std::vector<uint8_t> &source = bench_gzip_source();
	const std::vector<uint8_t> compressed = bench_zlib_deflate(source);
	std::vector<uint8_t> out(source.size());
	bench_network_times.run(state, "gzip_peer_decompress_zlib", source.size(), [&] {
		z_stream stream = {};
		inflateInit2(&stream, 31);
		stream.next_in = (Bytef *)compressed.data();
		stream.avail_in = compressed.size();
		stream.next_out = out.data();
		stream.avail_out = out.size();
		inflate(&stream, Z_FINISH);
		inflateEnd(&stream);
		return stream.total_out;
	});
}
BENCHMARK(BM_GzipPeerDecompressZlib);

// --- IP address parsing --------------------------------------------------------------------------

const char *const BENCH_ADDRESSES[] = { "127.0.0.1", "192.168.100.254", "10.0.0.1", "::1", "fe80::1ff:fe23:4567:890a",
	"2001:db8:85a3:0:0:8a2e:370:7334", "::ffff:192.0.2.128", "2001:db8::" };

void BM_IPParse(benchmark::State &state) {
	std::vector<String> texts;
	for (const char *text : BENCH_ADDRESSES) {
		texts.push_back(text);
	}
	bench_network_times.run(state, "ip_parse_orvid", 0, [&] {
		int valid = 0;
		for (int repeat = 0; repeat < 100; repeat++) {
			for (const String &text : texts) {
				valid += IPAddress(text).is_valid();
			}
		}
		return valid;
	});
}
BENCHMARK(BM_IPParse);

void BM_IPParseInetPton(benchmark::State &state) {
	// The same text, and the same step from the engine's string to bytes that IPAddress takes.
	std::vector<String> texts;
	for (const char *text : BENCH_ADDRESSES) {
		texts.push_back(text);
	}
	bench_network_times.run(state, "ip_parse_inet_pton", 0, [&] {
		int valid = 0;
		for (int repeat = 0; repeat < 100; repeat++) {
			for (const String &text : texts) {
				const CharString ascii = text.ascii();
				uint8_t address[16];
				valid += inet_pton(strchr(ascii.get_data(), ':') ? AF_INET6 : AF_INET, ascii.get_data(), address) == 1;
			}
		}
		return valid;
	});
}
BENCHMARK(BM_IPParseInetPton);

// --- Loopback sender -----------------------------------------------------------------------------

// A server on 127.0.0.1 that, for each connection, optionally reads an HTTP request head and answers
// with a head, then sends the given number of bytes and closes.
class BenchLoopbackSender {
	int listener = -1;
	std::thread thread;
	std::atomic<bool> stop = false;

public:
	int port = 0;

	BenchLoopbackSender(int64_t p_bytes, bool p_http) {
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listener, (sockaddr *)&address, sizeof(address));
		listen(listener, 4);
		socklen_t length = sizeof(address);
		getsockname(listener, (sockaddr *)&address, &length);
		port = ntohs(address.sin_port);
		thread = std::thread([this, p_bytes, p_http] {
			std::vector<char> block(1 << 20, 'x');
			while (!stop) {
				const int connection = accept(listener, nullptr, nullptr);
				if (connection < 0) {
					break;
				}
				if (p_http) {
					std::string head;
					char c;
					while (head.size() < 8192 && recv(connection, &c, 1, 0) == 1) {
						head += c;
						if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) {
							break;
						}
					}
					const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(p_bytes) + "\r\nConnection: close\r\n\r\n";
					send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
				}
				int64_t left = p_bytes;
				while (left > 0) {
					const ssize_t sent = send(connection, block.data(), std::min<int64_t>(left, block.size()), MSG_NOSIGNAL);
					if (sent <= 0) {
						break;
					}
					left -= sent;
				}
				close(connection);
			}
		});
	}

	~BenchLoopbackSender() {
		stop = true;
		shutdown(listener, SHUT_RDWR);
		close(listener);
		thread.join();
	}
};

int bench_connect_socket(int p_port) {
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_port = htons(p_port);
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	connect(fd, (sockaddr *)&address, sizeof(address));
	return fd;
}

// --- TCP throughput ------------------------------------------------------------------------------

constexpr int64_t TCP_BYTES = 64 << 20;

void BM_TCPReceive(benchmark::State &state) {
	bench_network_setup();
	BenchLoopbackSender sender(TCP_BYTES, false);
	std::vector<uint8_t> buffer(65536);
	bench_network_times.run(state, "tcp_receive_orvid", TCP_BYTES, [&] {
		Ref<StreamPeerTCP> peer;
		peer.instantiate();
		peer->connect_to_host(IPAddress("127.0.0.1"), sender.port);
		while (peer->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
			peer->poll();
		}
		int64_t received = 0;
		while (received < TCP_BYTES) {
			int got = 0;
			if (peer->get_partial_data(buffer.data(), buffer.size(), got) != OK) {
				break;
			}
			received += got;
		}
		return received;
	});
}
BENCHMARK(BM_TCPReceive)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_TCPReceiveSocket(benchmark::State &state) {
	BenchLoopbackSender sender(TCP_BYTES, false);
	std::vector<uint8_t> buffer(65536);
	bench_network_times.run(state, "tcp_receive_socket", TCP_BYTES, [&] {
		const int fd = bench_connect_socket(sender.port);
		int64_t received = 0;
		while (received < TCP_BYTES) {
			const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
			if (got <= 0) {
				break;
			}
			received += got;
		}
		close(fd);
		return received;
	});
}
BENCHMARK(BM_TCPReceiveSocket)->Unit(benchmark::kMillisecond)->Iterations(8);

// --- HTTP download -------------------------------------------------------------------------------

constexpr int64_t HTTP_BYTES = 100 << 20;

void BM_HTTPDownload(benchmark::State &state) {
	bench_network_setup();
	BenchLoopbackSender sender(HTTP_BYTES, true);
	bench_network_times.run(state, "http_download_orvid", HTTP_BYTES, [&] {
		Ref<HTTPClient> client(HTTPClient::create());
		client->connect_to_host("127.0.0.1", sender.port);
		while (client->get_status() == HTTPClient::STATUS_CONNECTING || client->get_status() == HTTPClient::STATUS_RESOLVING) {
			client->poll();
		}
		client->request(HTTPClient::METHOD_GET, "/big", Vector<String>(), nullptr, 0);
		while (client->get_status() == HTTPClient::STATUS_REQUESTING) {
			client->poll();
		}
		int64_t received = 0;
		while (client->get_status() == HTTPClient::STATUS_BODY) {
			received += client->read_response_body_chunk().size();
		}
		if (received != HTTP_BYTES) {
			state.SkipWithError("the HTTP client did not read the whole body");
		}
		return received;
	});
}
BENCHMARK(BM_HTTPDownload)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef ORVID_BENCH_CURL
size_t bench_curl_write(char *p_data, size_t p_size, size_t p_count, void *p_user) {
	*(int64_t *)p_user += p_size * p_count;
	return p_size * p_count;
}

void BM_HTTPDownloadCurl(benchmark::State &state) {
	BenchLoopbackSender sender(HTTP_BYTES, true);
	const std::string url = "http://127.0.0.1:" + std::to_string(sender.port) + "/big";
	bench_network_times.run(state, "http_download_curl", HTTP_BYTES, [&] {
		CURL *curl = curl_easy_init();
		int64_t received = 0;
		curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
		curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, bench_curl_write);
		curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
		curl_easy_perform(curl);
		curl_easy_cleanup(curl);
		return received;
	});
}
BENCHMARK(BM_HTTPDownloadCurl)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

void BM_HTTPDownloadSocket(benchmark::State &state) {
	BenchLoopbackSender sender(HTTP_BYTES, true);
	std::vector<char> buffer(65536);
	bench_network_times.run(state, "http_download_socket", HTTP_BYTES, [&] {
		const int fd = bench_connect_socket(sender.port);
		const std::string request = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
		send(fd, request.data(), request.size(), MSG_NOSIGNAL);
		std::string head;
		int64_t received = 0;
		int64_t length = -1;
		while (length < 0 || received < length) {
			const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
			if (got <= 0) {
				break;
			}
			if (length >= 0) {
				received += got;
				continue;
			}
			head.append(buffer.data(), got);
			const size_t end = head.find("\r\n\r\n");
			if (end != std::string::npos) {
				length = std::stoll(head.substr(head.find("Content-Length: ") + 16));
				received = head.size() - end - 4;
			}
		}
		close(fd);
		return received;
	});
}
BENCHMARK(BM_HTTPDownloadSocket)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
