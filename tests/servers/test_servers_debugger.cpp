#include "servers/debugger/servers_debugger.h"

#include "core/io/image.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/thread.h"
#include "tests/core/debugger/debugger_test_support.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace {

// The active debugger, keeping every message sent through it.
class MessageLog : public EngineDebugger {
public:
	std::vector<std::pair<std::string, Array>> sent;

	void send_message(const String &p_msg, const Array &p_data) override { sent.push_back({ p_msg.utf8().get_data(), p_data }); }
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}

	static MessageLog *install() {
		MessageLog *log = memnew(MessageLog);
		singleton = log;
		script_debugger = memnew(ScriptDebugger);
		return log;
	}
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const auto &m : sent) {
			out.push_back(m.first);
		}
		return out;
	}
	Array last(const std::string &p_name) const {
		for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
			if (it->first == p_name) {
				return it->second;
			}
		}
		return Array();
	}
};

class TexturedRenderingServer : public RenderingServer {
public:
	List<TextureInfo> textures;
	bool profiling = false;
	void texture_debug_usage(List<TextureInfo> *r_info) override {
		for (const TextureInfo &info : textures) {
			r_info->push_back(info);
		}
	}
	void set_frame_profiling_enabled(bool p_enable) override { profiling = p_enable; }
};

class ServersDebuggerTest : public testing::Test {
protected:
	TestOS os;
	TexturedRenderingServer rendering;
	MessageLog *log = nullptr;

	void SetUp() override {
		Thread::make_main_thread();
		log = MessageLog::install();
		ServersDebugger::initialize();
		ASSERT_NE(ServersDebugger::get_singleton(), nullptr);
	}
	void TearDown() override {
		ServersDebugger::deinitialize();
		EngineDebugger::deinitialize();
	}
	Error request(const char *p_name, bool &r_captured) { return log->capture_parse("servers", p_name, Array(), r_captured); }
};

TEST(ServersDebuggerLifecycle, NothingIsMadeWithoutAnActiveDebugger) {
	ServersDebugger::initialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
}

TEST_F(ServersDebuggerTest, TheMemoryReportListsTheLargestTexturesFirst) {
	struct Texture {
		uint64_t id;
		int64_t bytes;
		uint32_t depth;
		Image::Format format;
		const char *path;
	};
	for (const Texture &t : { Texture{ 9, 100, 0, Image::FORMAT_RGBA8, "res://small.png" }, Texture{ 7, 300, 6, Image::FORMAT_RGB8, "res://cube.png" }, Texture{ 5, 300, 0, Image::FORMAT_L8, "res://big.png" } }) {
		RenderingServer::TextureInfo info;
		info.texture = RID::from_uint64(t.id);
		info.width = 256;
		info.height = 256;
		info.depth = t.depth;
		info.format = t.format;
		info.bytes = t.bytes;
		info.path = t.path;
		rendering.textures.push_back(info);
	}
	bool captured = false;
	EXPECT_EQ(request("memory", captured), OK);
	EXPECT_TRUE(captured);
	const Array report = log->last("servers:memory_usage");
	ASSERT_EQ(report.size(), 13);
	EXPECT_EQ(int(report[0]), 12);
	EXPECT_EQ(String(report[1]), "res://big.png");
	EXPECT_EQ(String(report[2]), "256x256 Lum8");
	EXPECT_EQ(String(report[3]), "Texture");
	EXPECT_EQ(int(report[4]), 300);
	EXPECT_EQ(String(report[5]), "res://cube.png");
	EXPECT_EQ(String(report[6]), "256x256x6 RGB8");
	EXPECT_EQ(String(report[9]), "res://small.png");
	EXPECT_EQ(String(report[10]), "256x256 RGBA8");

	// Without a change to draw, a draw request is still answered.
	EXPECT_EQ(request("draw", captured), OK);
	EXPECT_EQ(log->names().back(), "servers:drawn");

	EXPECT_EQ(request("unknown", captured), OK);
	EXPECT_FALSE(captured);
}

TEST_F(ServersDebuggerTest, ServerTimingsTravelInTheFrameRecord) {
	log->profiler_enable("servers", true);
	Array timing;
	timing.push_back("physics_2d");
	timing.push_back("flush_queries");
	timing.push_back(0.0005);
	timing.push_back("step");
	timing.push_back(0.25);
	timing.push_back("unpaired");
	EngineDebugger::profiler_add_frame_data("servers", timing);
	Array only_name;
	only_name.push_back("physics_3d");
	only_name.push_back("flush_queries");
	EngineDebugger::profiler_add_frame_data("servers", only_name);
	log->iteration(20000, 5000, 1000, 0.0166);

	const Array frame = log->last("servers:profile_frame");
	ASSERT_EQ(frame.size(), 16);
	EXPECT_DOUBLE_EQ(double(frame[1]), 0.02);
	EXPECT_DOUBLE_EQ(double(frame[4]), 0.0166);
	EXPECT_EQ(int(frame[6]), 2);
	EXPECT_EQ(String(frame[7]), "physics_2d");
	EXPECT_EQ(int(frame[8]), 4);
	EXPECT_EQ(String(frame[9]), "flush_queries");
	EXPECT_DOUBLE_EQ(double(frame[10]), 0.0005);
	EXPECT_EQ(String(frame[11]), "step");
	EXPECT_EQ(String(frame[13]), "physics_3d");
	EXPECT_EQ(int(frame[14]), 0);
	EXPECT_EQ(int(frame[15]), 0);

	// The next frame keeps the entries but not their timings.
	log->iteration(20000, 5000, 1000, 0.0166);
	const Array next = log->last("servers:profile_frame");
	ASSERT_EQ(next.size(), 12);
	EXPECT_EQ(int(next[8]), 0);
}

TEST_F(ServersDebuggerTest, ForegroundSkipsOneFrameAndSwitchingOffSendsTheTotal) {
	log->profiler_enable("servers", true);
	bool captured = false;
	request("foreground", captured);
	log->iteration(1, 1, 1, 0.0);
	EXPECT_TRUE(log->last("servers:profile_frame").is_empty());
	log->iteration(1, 1, 1, 0.0);
	EXPECT_FALSE(log->last("servers:profile_frame").is_empty());

	request("foreground", captured);
	log->profiler_enable("servers", false);
	const Array total = log->last("servers:profile_total");
	ASSERT_FALSE(total.is_empty());
	EXPECT_EQ(int(total[6]), 0);
}

TEST_F(ServersDebuggerTest, ScriptFunctionsAreCutToTheOptionAndSignaturesSentOncePerRun) {
	BrokenScriptLanguage language;
	ASSERT_EQ(ScriptServer::register_language(&language), OK);
	language.profile.push_back({ StringName("a"), 1, 100, 50, 0 });
	language.profile.push_back({ StringName("b"), 2, 300, 200, 0 });
	language.profile.push_back({ StringName("c"), 3, 200, 100, 0 });

	struct Case {
		Array options;
		int functions;
	};
	Array two;
	two.push_back(2);
	Array negative;
	negative.push_back(-5);
	for (const Case &c : { Case{ two, 2 }, Case{ negative, 0 } }) {
		log->sent.clear();
		log->profiler_enable("servers", true, c.options);
		log->iteration(1, 1, 1, 0.0);
		log->iteration(1, 1, 1, 0.0);
		log->profiler_enable("servers", false);
		const Array frame = log->last("servers:profile_frame");
		ASSERT_EQ(frame.size(), 8 + 5 * c.functions);
		EXPECT_EQ(int(frame[7]), 5 * c.functions);
		int signatures = 0;
		for (const std::string &name : log->names()) {
			signatures += name == "servers:function_signature";
		}
		EXPECT_EQ(signatures, c.functions);
		if (c.functions == 2) {
			// The largest total first, its id given first.
			EXPECT_EQ(String(Array(log->sent[0].second)[0]), "b");
			EXPECT_EQ(int(frame[8]), 0);
			EXPECT_EQ(int(frame[9]), 2);
			EXPECT_DOUBLE_EQ(double(frame[10]), 0.0002);
			EXPECT_DOUBLE_EQ(double(frame[5]), 0.0003);
		}
	}
	ScriptServer::unregister_language(&language);
}

TEST_F(ServersDebuggerTest, TheVisualProfilerSendsHardwareBothWaysAndNoEmptyFrames) {
	log->profiler_enable("visual", true);
	EXPECT_TRUE(rendering.profiling);
	log->iteration(1, 1, 1, 0.0);
	log->profiler_enable("visual", false);
	EXPECT_FALSE(rendering.profiling);
	EXPECT_EQ(log->names(), (std::vector<std::string>{ "visual:hardware_info", "visual:hardware_info" }));
}

} // namespace
