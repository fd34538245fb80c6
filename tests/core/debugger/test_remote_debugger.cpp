#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/input/input.h"
#include "core/io/marshalls.h"
#include "drivers/unix/net_socket_unix.h"

#include "tests/core/debugger/debugger_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The client's end of the debugger connection, on loopback, with plain sockets.
class Client {
	int listener = -1;

public:
	int fd = -1;
	int port = 0;

	Client() {
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listener, (sockaddr *)&addr, sizeof(addr));
		listen(listener, 1);
		socklen_t len = sizeof(addr);
		getsockname(listener, (sockaddr *)&addr, &len);
		port = ntohs(addr.sin_port);
	}
	~Client() {
		close_connection();
		::close(listener);
	}

	bool accept_engine() {
		pollfd p = { listener, POLLIN, 0 };
		if (::poll(&p, 1, 5000) != 1) {
			return false;
		}
		fd = accept(listener, nullptr, nullptr);
		return fd >= 0;
	}
	void close_connection() {
		if (fd >= 0) {
			::close(fd);
			fd = -1;
		}
	}

	void send_bytes(const std::vector<uint8_t> &p_bytes) { ASSERT_EQ(::send(fd, p_bytes.data(), p_bytes.size(), MSG_NOSIGNAL), (ssize_t)p_bytes.size()); }
	void send_value(const Variant &p_value) {
		int len = 0;
		encode_variant(p_value, nullptr, len);
		std::vector<uint8_t> frame(len + 4);
		encode_uint32(len, frame.data());
		encode_variant(p_value, frame.data() + 4, len);
		send_bytes(frame);
	}
	void send(const char *p_name, uint64_t p_thread, const Array &p_data) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(p_thread);
		msg.push_back(p_data);
		send_value(msg);
	}

	bool read_exact(uint8_t *r_buf, size_t p_len) {
		size_t got = 0;
		while (got < p_len) {
			pollfd p = { fd, POLLIN, 0 };
			if (::poll(&p, 1, 5000) != 1) {
				return false;
			}
			const ssize_t n = recv(fd, r_buf + got, p_len - got, 0);
			if (n <= 0) {
				return false;
			}
			got += n;
		}
		return true;
	}
	// The next message, [name, thread, data]; empty when none comes within a few seconds.
	Array receive() {
		uint8_t header[4];
		if (!read_exact(header, 4)) {
			return Array();
		}
		std::vector<uint8_t> body(decode_uint32(header));
		if (!read_exact(body.data(), body.size())) {
			return Array();
		}
		Variant value;
		decode_variant(value, body.data(), body.size());
		return value;
	}
	// Skips messages until one with that name arrives.
	Array receive(const String &p_name) {
		for (int i = 0; i < 1000; i++) {
			const Array msg = receive();
			if (msg.is_empty() || String(msg[0]) == p_name) {
				return msg;
			}
		}
		return Array();
	}
};

class Breaker : public RemoteDebugger {
public:
	using RemoteDebugger::RemoteDebugger;
};

class RemoteDebuggerTest : public testing::Test {
protected:
	TestOS os;
	Client client;
	RemoteDebugger *debugger = nullptr;

	void SetUp() override {
		Thread::make_main_thread();
		NetSocketUnix::make_default();
		EngineDebugger::initialize("tcp://127.0.0.1:" + itos(client.port), false, Vector<String>(), nullptr);
		ASSERT_TRUE(EngineDebugger::is_active());
		ASSERT_TRUE(client.accept_engine());
		debugger = static_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
		const Array pid = client.receive();
		ASSERT_EQ(pid.size(), 3);
		EXPECT_EQ(String(pid[0]), "set_pid");
		EXPECT_EQ(int64_t(pid[1]), 1);
	}
	void TearDown() override { EngineDebugger::deinitialize(); }

	// Polls until the predicate holds or a few seconds pass.
	template <typename F>
	bool poll_until(F p_done) {
		for (int i = 0; i < 500 && !p_done(); i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
			debugger->poll_events(false);
		}
		return p_done();
	}
};

std::vector<std::string> strings(const Variant &p_array) {
	std::vector<std::string> out;
	const PackedStringArray arr = p_array;
	for (const String &s : arr) {
		out.push_back(s.utf8().get_data());
	}
	return out;
}

TEST(RemoteDebuggerPeer, UrisSplitAtTheirLastColon) {
	struct Case {
		const char *uri;
		const char *host;
		int port;
	};
	const Case cases[] = {
		{ "tcp://127.0.0.1", "127.0.0.1", 6007 },
		{ "tcp://localhost:6010", "localhost", 6010 },
		{ "tcp://::1", ":", 1 },
		{ "tcp://host:70000", "host", 70000 - 65536 },
	};
	for (const Case &c : cases) {
		String host;
		uint16_t port = 0;
		RemoteDebuggerPeerTCP::parse_uri(c.uri, host, port);
		EXPECT_EQ(host, c.host) << c.uri;
		EXPECT_EQ(port, c.port) << c.uri;
	}
}

TEST(RemoteDebuggerPeer, AUriWithoutTcpIsRefused) {
	TestOS os;
	NetSocketUnix::make_default();
	ReportCapture reports;
	EXPECT_EQ(RemoteDebuggerPeerTCP::create("udp://127.0.0.1"), nullptr);
	EXPECT_EQ(reports.count(), 1u);
}

TEST_F(RemoteDebuggerTest, OutputIsBatchedIntoRunsOfLogLines) {
	print_line("a");
	print_line("b");
	print_error("c");
	print_line("d");
	print_line_rich("e");
	print_line("f");
	debugger->poll_events(false);
	const Array out = client.receive("output");
	ASSERT_EQ(out.size(), 3);
	const Array data = out[2];
	EXPECT_EQ(strings(data[0]), (std::vector<std::string>{ "a\nb", "c", "d", "e", "f" }));
	const PackedInt32Array kinds = data[1];
	EXPECT_EQ(kinds, PackedInt32Array({ 0, 1, 0, 2, 0 }));
}

TEST_F(RemoteDebuggerTest, OutputOverTheBudgetIsCutAndNoticedOnce) {
	print_line(String("x").repeat(40000));
	print_line("dropped");
	debugger->poll_events(false);
	const Array out = client.receive("output");
	ASSERT_EQ(out.size(), 3);
	const Array data = out[2];
	const std::vector<std::string> texts = strings(data[0]);
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0], std::string(32768, 'x') + "[...]");
	EXPECT_EQ(texts[1], "[output overflow, print less text!]");
}

TEST_F(RemoteDebuggerTest, ErrorsBeyondTheBudgetLeaveOneNotice) {
	{
		ReportCapture quiet;
		for (int i = 0; i < 402; i++) {
			ERR_PRINT("e");
		}
		WARN_PRINT("w");
	}
	debugger->poll_events(false);
	int errors = 0;
	int notices = 0;
	int warnings = 0;
	for (int i = 0; i < 402; i++) {
		const Array msg = client.receive("error");
		ASSERT_EQ(msg.size(), 3);
		const Array record = msg[2];
		ASSERT_EQ(record.size(), 11);
		const String text = record[7];
		if (text == "TOO_MANY_ERRORS") {
			notices++;
			EXPECT_FALSE(bool(record[9]));
			EXPECT_EQ(int(record[6]), -1);
		} else if (bool(record[9])) {
			warnings++;
		} else {
			errors++;
		}
	}
	EXPECT_EQ(errors, 400);
	EXPECT_EQ(notices, 1);
	EXPECT_EQ(warnings, 1);
}

TEST_F(RemoteDebuggerTest, MessagesReachTheirCapturesAndMalformedOnesAreReported) {
	struct Seen {
		std::vector<std::string> messages;
		static Error capture(void *p_self, const String &p_msg, const Array &p_data, bool &r_captured) {
			((Seen *)p_self)->messages.push_back(p_msg.utf8().get_data());
			r_captured = true;
			return OK;
		}
	} seen;
	EngineDebugger::register_message_capture("game", EngineDebugger::Capture(&seen, &Seen::capture));

	ReportCapture reports;
	Array bp;
	bp.push_back("res://a.ov");
	bp.push_back(12);
	client.send("breakpoint", 1, bp);
	bp.push_back(true);
	client.send("breakpoint", 1, bp);
	client.send("game:hello", 1, Array());
	client.send("game:for_thread_7", 7, Array());
	client.send("nobody:here", 1, Array());
	Array enable;
	enable.push_back(true);
	client.send("profiler:missing", 1, enable);
	client.send_value(Dictionary());
	client.send_bytes({ 0, 0, 0, 0 });
	client.send("game:last", 1, Array());

	ASSERT_TRUE(poll_until([&]() { return seen.messages.size() == 2; }));
	EXPECT_EQ(seen.messages, (std::vector<std::string>{ "hello", "last" }));
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_breakpoint(12, "res://a.ov"));

	std::vector<std::string> errors;
	for (const ReportCapture::Report &r : reports.reports) {
		errors.push_back(r.error + (r.message.empty() ? "" : " | " + r.message));
	}
	const std::vector<std::string> expected = {
		"Condition \"p_data.size() < 3\" is true. Returning: ERR_INVALID_DATA",
		"Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"var.get_type() != Variant::ARRAY\" is true. Continuing. | Malformed packet received, not an Array.",
		// A frame of length 0 is refused by the decoder and then by the peer.
		"Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA",
		"Condition \"read != in_pos || err != OK\" is true. Continuing.",
	};
	// The peer's thread and the polling thread report in their own time: compare as sets.
	std::sort(errors.begin(), errors.end());
	std::vector<std::string> sorted = expected;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(errors, sorted);
}

TEST_F(RemoteDebuggerTest, AFrameSplitAcrossSegmentsIsReassembled) {
	Array bp;
	bp.push_back("res://split.ov");
	bp.push_back(3);
	bp.push_back(true);
	Array msg;
	msg.push_back("breakpoint");
	msg.push_back(1);
	msg.push_back(bp);
	int len = 0;
	encode_variant(msg, nullptr, len);
	std::vector<uint8_t> frame(len + 4);
	encode_uint32(len, frame.data());
	encode_variant(msg, frame.data() + 4, len);
	// The header alone, then the body in two pieces, each after the peer's thread had a pass.
	const size_t cuts[] = { 0, 2, 4, 4 + (size_t)len / 2, frame.size() };
	for (int i = 0; i + 1 < 5; i++) {
		client.send_bytes(std::vector<uint8_t>(frame.begin() + cuts[i], frame.begin() + cuts[i + 1]));
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	ASSERT_TRUE(poll_until([]() { return EngineDebugger::get_script_debugger()->is_breakpoint(3, "res://split.ov"); }));
}

TEST_F(RemoteDebuggerTest, AnOversizedFrameLengthEndsTheConnection) {
	ReportCapture reports;
	client.send_bytes({ 0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4 });
	for (int i = 0; i < 500 && EngineDebugger::get_singleton() && reports.count() == 0; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_EQ(reports.count(), 1u);
	// With the link down, output is neither queued nor sent and nothing else breaks.
	print_line("after");
	debugger->poll_events(false);
	EXPECT_TRUE(client.receive().is_empty());
}

TEST_F(RemoteDebuggerTest, AReportMadeWhileMessagesArePolledDoesNotBlockOtherThreads) {
	// A malformed message is reported while another thread needs the debugger's lock to send.
	ReportQueryFromAnotherThread query([&]() { debugger->send_message("from_other_thread", Array()); });
	Array short_message;
	short_message.push_back("only_a_name");
	client.send_value(short_message);
	ASSERT_TRUE(poll_until([&]() { return query.reports > 0; }));
	EXPECT_EQ(query.answered, query.reports);
}

TEST_F(RemoteDebuggerTest, AWorkerThreadBreaksWithItsOwnQueue) {
	BrokenScriptLanguage language;
	std::atomic<uint64_t> worker_id = 0;
	std::thread worker([&]() {
		worker_id = Thread::get_caller_id();
		EngineDebugger::get_script_debugger()->debug(&language, true, false);
		// A malformed request ends the second break, which still says goodbye.
		EngineDebugger::get_script_debugger()->debug(&language, false, false);
	});

	Array enter = client.receive("debug_enter");
	ASSERT_EQ(enter.size(), 3);
	const uint64_t id = worker_id;
	EXPECT_EQ(uint64_t(int64_t(enter[1])), id);
	const Array enter_data = enter[2];
	ASSERT_EQ(enter_data.size(), 4);
	EXPECT_TRUE(bool(enter_data[0]));
	EXPECT_EQ(String(enter_data[1]), "Breakpoint");
	EXPECT_TRUE(bool(enter_data[2]));
	EXPECT_EQ(String(enter_data[3]), itos(id));

	client.send("get_stack_dump", id, Array());
	const Array dump = client.receive("stack_dump");
	ASSERT_EQ(dump.size(), 3);
	EXPECT_EQ(Array(dump[2]).size(), 7);

	Array level;
	level.push_back(0);
	client.send("get_stack_frame_vars", id, level);
	const Array count = client.receive("stack_frame_vars");
	ASSERT_EQ(count.size(), 3);
	EXPECT_EQ(int(Array(count[2])[0]), 3);
	std::vector<std::string> names;
	for (int i = 0; i < 3; i++) {
		const Array var = client.receive("stack_frame_var");
		ASSERT_EQ(var.size(), 3);
		names.push_back(String(Array(var[2])[0]).utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "a", "m", "G" }));

	// The main thread's queue does not take the worker's commands.
	client.send("continue", 1, Array());
	client.send("next", id, Array());
	const Array exit = client.receive("debug_exit");
	ASSERT_EQ(exit.size(), 3);
	EXPECT_EQ(uint64_t(int64_t(exit[1])), id);

	client.receive("debug_enter");
	{
		ReportCapture reports;
		client.send("get_stack_frame_vars", id, Array());
		EXPECT_FALSE(client.receive("debug_exit").is_empty());
		worker.join();
		EXPECT_EQ(reports.count(), 1u);
	}
}

TEST_F(RemoteDebuggerTest, TheBreakLoopAnswersRefusesAndAlwaysSaysGoodbye) {
	BrokenScriptLanguage language;
	ASSERT_EQ(ScriptServer::register_language(&language), OK);
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	std::atomic<uint64_t> worker_id = 0;
	std::atomic<int> sessions = 0;
	std::thread worker([&]() {
		worker_id = Thread::get_caller_id();
		for (int i = 0; i < 3; i++) {
			script->debug(&language);
			sessions++;
		}
		// Skipped breakpoints hold only error breaks.
		script->set_skip_breakpoints(true);
		script->debug(&language);
		script->debug(&language, true, true);
		sessions++;
	});
	auto enter = [&]() {
		const Array msg = client.receive("debug_enter");
		return msg.size() == 3 ? uint64_t(int64_t(msg[1])) : 0;
	};
	auto exited = [&]() { return !client.receive("debug_exit").is_empty(); };

	ReportCapture reports;
	uint64_t id = enter();
	ASSERT_NE(id, 0u);
	client.send("frobnicate", id, Array());
	client.send("nobody:here", id, Array());
	client.send("reload_all_scripts", id, Array());
	client.send("break", id, Array());
	ASSERT_TRUE(exited());

	// Too few elements for "evaluate" end the break with a report instead of reading past the end.
	ASSERT_EQ(enter(), id);
	Array expression_only;
	expression_only.push_back("a");
	client.send("evaluate", id, expression_only);
	ASSERT_TRUE(exited());

	// A frame without an instance has nothing to evaluate against: the script resumes.
	ASSERT_EQ(enter(), id);
	expression_only.push_back(0);
	client.send("evaluate", id, expression_only);
	ASSERT_TRUE(exited());

	ASSERT_EQ(enter(), id);
	client.send("continue", id, Array());
	ASSERT_TRUE(exited());
	worker.join();
	EXPECT_EQ(sessions, 4);

	std::vector<std::string> seen;
	for (const ReportCapture::Report &r : reports.reports) {
		seen.push_back(r.message.empty() ? r.error : r.message);
	}
	const std::vector<std::string> expected = {
		"Unknown message received from debugger: frobnicate.",
		"Condition \"_try_capture(command, data, captured) != OK\" is true. Continuing.",
		"Got break when already broke!",
		"Condition \"data.size() < 2\" is true. Breaking.",
	};
	EXPECT_EQ(seen, expected);

	// The reload asked for inside the break happens at the next idle poll, on the main thread.
	EXPECT_EQ(language.reload_alls, 0);
	debugger->poll_events(true);
	EXPECT_EQ(language.reload_alls, 1);
	ScriptServer::unregister_language(&language);
}

Input::MouseMode recorded_mouse_mode = Input::MOUSE_MODE_CAPTURED;
int window_passes = 0;

TEST_F(RemoteDebuggerTest, AMainThreadBreakShowsTheMouseAndKeepsTheWindowsAlive) {
	Input input;
	Input::get_mouse_mode_func = []() { return recorded_mouse_mode; };
	Input::set_mouse_mode_func = [](Input::MouseMode p_mode) { recorded_mouse_mode = p_mode; };
	RemoteDebugger::force_process_and_drop_events_fn = []() { window_passes++; };
	BrokenScriptLanguage language;

	std::atomic<int> mode_during_break = -1;
	std::thread client_side([&]() {
		const Array enter = client.receive("debug_enter");
		ASSERT_EQ(enter.size(), 3);
		EXPECT_EQ(String(Array(enter[2])[3]), "Main Thread");
		// Let a few idle passes go by before resuming.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		mode_during_break = recorded_mouse_mode;
		client.send("continue", 1, Array());
	});
	EngineDebugger::get_script_debugger()->debug(&language);
	client_side.join();

	EXPECT_EQ(mode_during_break, Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(recorded_mouse_mode, Input::MOUSE_MODE_CAPTURED);
	EXPECT_GT(window_passes, 0);
	EXPECT_FALSE(client.receive("debug_exit").is_empty());

	Input::get_mouse_mode_func = nullptr;
	Input::set_mouse_mode_func = nullptr;
	RemoteDebugger::force_process_and_drop_events_fn = nullptr;
}

} // namespace
