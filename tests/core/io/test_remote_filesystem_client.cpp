#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/ip.h"
#include "drivers/unix/net_socket_unix.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <functional>
#include <thread>

namespace test_remote_filesystem_client {

using namespace io_test;

// The server side of one exchange, written with plain sockets: it listens on a loopback port and runs
// its script on the first connection.
class FakeServer {
	int listen_fd = -1;
	std::thread thread;

public:
	uint16_t port = 0;

	explicit FakeServer(std::function<void(int)> p_script) {
		listen_fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listen_fd, (sockaddr *)&addr, sizeof(addr));
		listen(listen_fd, 1);
		socklen_t len = sizeof(addr);
		getsockname(listen_fd, (sockaddr *)&addr, &len);
		port = ntohs(addr.sin_port);
		thread = std::thread([this, p_script]() {
			const int fd = accept(listen_fd, nullptr, nullptr);
			if (fd >= 0) {
				p_script(fd);
				close(fd);
			}
		});
	}
	~FakeServer() {
		thread.join();
		close(listen_fd);
	}
};

static std::string read_exact(int p_fd, size_t p_size) {
	std::string out(p_size, '\0');
	size_t got = 0;
	while (got < p_size) {
		const ssize_t n = recv(p_fd, &out[got], p_size - got, 0);
		if (n <= 0) {
			out.resize(got);
			break;
		}
		got += n;
	}
	return out;
}

static uint32_t read_u32(int p_fd) {
	const std::string b = read_exact(p_fd, 4);
	if (b.size() != 4) {
		return 0;
	}
	return (uint8_t)b[0] | (uint8_t)b[1] << 8 | (uint8_t)b[2] << 16 | (uint32_t)(uint8_t)b[3] << 24;
}

static void send_bytes(int p_fd, const std::string &p_bytes) {
	send(p_fd, p_bytes.data(), p_bytes.size(), MSG_NOSIGNAL);
}

static std::string le(uint64_t p_value, int p_width) {
	std::string out;
	for (int i = 0; i < p_width; i++) {
		out.push_back((char)(p_value >> (8 * i)));
	}
	return out;
}

static std::string entry(const std::string &p_name, uint64_t p_time) {
	return le(p_name.size(), 4) + p_name + le(p_time, 8);
}

static std::string contents(const std::string &p_bytes) {
	return le(p_bytes.size(), 8) + p_bytes;
}

// What the client sends before the server answers.
struct Hello {
	std::string header;
	uint32_t version = 0;
	std::string password;
	std::vector<std::string> tags;
	std::string list;
};

static Hello read_hello(int p_fd) {
	Hello h;
	h.header = read_exact(p_fd, 4);
	h.version = read_u32(p_fd);
	h.password = read_exact(p_fd, 32);
	const uint32_t tag_count = read_u32(p_fd);
	for (uint32_t i = 0; i < tag_count && i < 16; i++) {
		h.tags.push_back(read_exact(p_fd, read_u32(p_fd)));
	}
	const uint32_t list_size = read_u32(p_fd);
	if (list_size > 0) {
		const std::string compressed = read_exact(p_fd, read_u32(p_fd));
		h.list.resize(list_size);
		const int64_t n = Compression::decompress((uint8_t *)h.list.data(), list_size, (const uint8_t *)compressed.data(), compressed.size(), Compression::MODE_ZSTD);
		h.list.resize(n < 0 ? 0 : n);
	}
	return h;
}

class Client : public RemoteFilesystemClient {
public:
	bool has_cache_folder() const { return _has_cache_folder(); }
};

class RemoteFilesystemClientTest : public FileTest {
protected:
	Client client;

	void SetUp() override {
		FileTest::SetUp();
		NetSocketUnix::make_default();
	}

	String cache() const { return path("cache"); }
	std::string mirror(const char *p_name) const { return native("cache/remote_filesystem_files/") + p_name; }
	std::string index() const {
		const std::vector<uint8_t> bytes = read_bytes(native("cache/remote_filesystem.cache"));
		return std::string(bytes.begin(), bytes.end());
	}
	static std::string mtime(const std::string &p_path) {
		struct stat st = {};
		stat(p_path.c_str(), &st);
		return std::to_string(st.st_mtime);
	}
	void put_mirror(const char *p_name, const std::string &p_text) {
		std::filesystem::create_directories(native("cache/remote_filesystem_files"));
		write_bytes(mirror(p_name), bytes_of(p_text));
	}
};

TEST_F(RemoteFilesystemClientTest, FirstRunSendsItsHelloDownloadsRemovesAndIndexes) {
	put_mirror("gone.txt", "old");
	Hello hello;
	FakeServer server([&](int fd) {
		hello = read_hello(fd);
		send_bytes(fd, le(3, 4) + entry("a.txt", 5) + entry("sub/b.bin", 7) + entry("gone.txt", 0));
		send_bytes(fd, contents("hello") + contents(""));
	});

	// Characters past 255 give their low byte; the password is cut to 32 characters.
	const String password = String::utf8("\xC5\x81x") + "0123456789012345678901234567890123456789";
	String project = cache();
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port, password, project), OK);
	EXPECT_FALSE(client.has_cache_folder());

	EXPECT_EQ(hello.header, "ORFS");
	EXPECT_EQ(hello.version, 1u);
	EXPECT_EQ(hello.password, "Ax012345678901234567890123456789");
	EXPECT_EQ(hello.tags, (std::vector<std::string>{ "macos", "bptc", "s3tc" }));
	EXPECT_EQ(hello.list, "");

	EXPECT_EQ(project, cache() + "/remote_filesystem_files");
	EXPECT_EQ(read_bytes(mirror("a.txt")), bytes_of("hello"));
	EXPECT_TRUE(std::filesystem::exists(mirror("sub/b.bin")));
	EXPECT_EQ(std::filesystem::file_size(mirror("sub/b.bin")), 0u);
	EXPECT_FALSE(std::filesystem::exists(mirror("gone.txt")));
	EXPECT_EQ(index(), "1\na.txt::5::" + mtime(mirror("a.txt")) + "\nsub/b.bin::7::" + mtime(mirror("sub/b.bin")) + "\n");
}

TEST_F(RemoteFilesystemClientTest, AMissingProjectFolderIsMadeRatherThanMirroringIntoTheWorkingFolder) {
	FakeServer server([&](int fd) {
		read_hello(fd);
		send_bytes(fd, le(1, 4) + entry("a.txt", 5) + contents("new"));
	});
	String project = path("new/project");
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port, "", project), OK);
	EXPECT_EQ(project, path("new/project/remote_filesystem_files"));
	EXPECT_EQ(read_bytes(native("new/project/remote_filesystem_files/a.txt")), bytes_of("new"));

	// A project path that cannot be a folder ends the exchange before any connection.
	write_bytes(native("plain"), bytes_of("x"));
	ReportCapture capture;
	String blocked = path("plain/project");
	EXPECT_EQ(client.synchronize_with_server("127.0.0.1", 1, "", blocked), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(blocked, path("plain/project"));
	EXPECT_FALSE(client.has_cache_folder());
}

TEST_F(RemoteFilesystemClientTest, TheIndexNamesUpToDateCopiesAndDropsEditedOnes) {
	put_mirror("a.txt", "a");
	put_mirror("b.txt", "b");
	put_mirror("c.txt", "c");
	// The index ends at its first line that is not three fields: c.txt is not listed any more.
	write_bytes(native("cache/remote_filesystem.cache"), bytes_of("1\na.txt::5::" + mtime(mirror("a.txt")) + "\nb.txt::6::12\nbad::line\nc.txt::7::" + mtime(mirror("c.txt")) + "\n"));

	Hello hello;
	FakeServer server([&](int fd) {
		hello = read_hello(fd);
		send_bytes(fd, le(0, 4));
	});
	String project = cache();
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port, "", project), OK);

	EXPECT_EQ(hello.password, std::string(32, '\0'));
	EXPECT_EQ(hello.list, "a.txt::5\n");
	// A copy changed since its download is deleted so that the server sends it again.
	EXPECT_FALSE(std::filesystem::exists(mirror("b.txt")));
	EXPECT_TRUE(std::filesystem::exists(mirror("c.txt")));
	EXPECT_EQ(index(), "1\na.txt::5::" + mtime(mirror("a.txt")) + "\n");
}

TEST_F(RemoteFilesystemClientTest, AFailedDownloadRemovesTheRestAndStillSucceeds) {
	put_mirror("f4", "old");
	put_mirror("f5", "old");
	FakeServer server([&](int fd) {
		read_hello(fd);
		send_bytes(fd, le(5, 4) + entry("f1", 1) + entry("f2", 2) + entry("f3", 3) + entry("f4", 4) + entry("f5", 5));
		send_bytes(fd, contents("one") + contents("two") + le(10, 8) + "thr");
	});
	ReportCapture capture;
	String project = cache();
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port, "", project), OK);

	EXPECT_EQ(read_bytes(mirror("f1")), bytes_of("one"));
	EXPECT_EQ(read_bytes(mirror("f2")), bytes_of("two"));
	for (const char *name : { "f3", "f4", "f5" }) {
		EXPECT_FALSE(std::filesystem::exists(mirror(name))) << name;
	}
	EXPECT_EQ(index(), "1\nf1::1::" + mtime(mirror("f1")) + "\nf2::2::" + mtime(mirror("f2")) + "\n");
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports[0].error, "Error retrieving file from remote filesystem: 'f3'.");
}

// A file longer than one receiving step arrives whole; a size the stream does not back is a failed
// download, received step by step rather than allocated from the claim.
TEST_F(RemoteFilesystemClientTest, DownloadsArriveInStepsWhateverSizeIsClaimed) {
	std::string big(1536 * 1024, 'x');
	for (size_t i = 0; i < big.size(); i += 4099) {
		big[i] = (char)('a' + i % 26);
	}
	FakeServer server([&](int fd) {
		read_hello(fd);
		send_bytes(fd, le(2, 4) + entry("big", 1) + entry("liar", 2));
		send_bytes(fd, contents(big) + le(0x7FFFFFF0, 8) + "abc");
	});
	ReportCapture capture;
	String project = cache();
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port, "", project), OK);
	EXPECT_EQ(read_bytes(mirror("big")), bytes_of(big));
	EXPECT_FALSE(std::filesystem::exists(mirror("liar")));
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports[0].error, "Error retrieving file from remote filesystem: 'liar'.");
}

TEST_F(RemoteFilesystemClientTest, NamesOutsideTheMirrorAndLostServersEndTheExchange) {
	struct Case {
		const char *what;
		std::string reply; // Empty: the server closes after the hello.
		const char *message;
	};
	const Case cases[] = {
		{ "parent folder", le(1, 4) + entry("../evil.txt", 1) + contents("x"), "Invalid file name received from remote filesystem." },
		{ "backslashes", le(1, 4) + entry("sub\\..\\..\\evil.txt", 1) + contents("x"), "Invalid file name received from remote filesystem." },
		{ "empty name", le(1, 4) + entry("", 1), "Invalid file name received from remote filesystem." },
		{ "closed", "", nullptr },
	};
	for (const Case &c : cases) {
		FakeServer server([&](int fd) {
			read_hello(fd);
			send_bytes(fd, c.reply);
		});
		ReportCapture capture;
		String project = cache();
		EXPECT_EQ(client.synchronize_with_server("127.0.0.1", server.port, "", project), ERR_CONNECTION_ERROR) << c.what;
		EXPECT_EQ(project, cache()) << c.what;
		EXPECT_FALSE(client.has_cache_folder()) << c.what;
		EXPECT_FALSE(std::filesystem::exists(native("cache/evil.txt"))) << c.what;
		EXPECT_FALSE(std::filesystem::exists(native("cache/remote_filesystem.cache"))) << c.what;
		ASSERT_FALSE(capture.reports.empty()) << c.what;
		if (c.message) {
			EXPECT_EQ(capture.reports.back().message, c.message) << c.what;
		}
	}
}

TEST_F(RemoteFilesystemClientTest, UnreachableServersAreReported) {
	// A port that nothing listens on: take one from the system, then close it.
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(fd, (sockaddr *)&addr, sizeof(addr));
	socklen_t len = sizeof(addr);
	getsockname(fd, (sockaddr *)&addr, &len);
	close(fd);

	ReportCapture capture;
	String project = cache();
	// The refusal comes with the first attempt or with a later poll, depending on the system.
	const Error refused = client.synchronize_with_server("127.0.0.1", ntohs(addr.sin_port), "", project);
	EXPECT_TRUE(refused == ERR_CANT_CONNECT || refused == FAILED) << refused;
	EXPECT_NE(capture.reports.back().message.find("remote file server (127.0.0.1, port " + std::to_string(ntohs(addr.sin_port)) + ") failed."), std::string::npos);

	// Without a resolver a host name cannot be turned into an address.
	ASSERT_EQ(IP::get_singleton(), nullptr);
	EXPECT_EQ(client.synchronize_with_server("files.example", 6010, "", project), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Unable to resolve remote filesystem server hostname: 'files.example'.");
	EXPECT_EQ(client.synchronize_with_server("127.0.0.1", 0, "", project), ERR_INVALID_PARAMETER);
	EXPECT_EQ(project, cache());
	EXPECT_FALSE(client.has_cache_folder());
}

} // namespace test_remote_filesystem_client
