#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/main_loop.h"
#include "main/main_timer_sync.h"
#include "main/startup_values.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/display_server_headless.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation/navigation_server_2d_dummy.h"
#include "servers/navigation/navigation_server_3d_dummy.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/xr_server.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

struct MainTestAccess {
	static void reset() {
		Main::iterating = 0;
		Main::last_ticks = 0;
		Main::frame = 0;
		Main::frames = 0;
		Main::force_redraw_requested = false;
		Main::hide_print_fps_attempts = 3;
	}
};

namespace test_main_iteration {

// An OS whose clock the test moves, and which counts the frame delays.
class ClockOS : public TestOS {
public:
	uint64_t now = 0;
	int frame_delays = 0;
	MainLoop *loop = nullptr;
	uint64_t get_ticks_usec() const override { return now; }
	void add_frame_delay(bool p_can_draw) override { frame_delays++; }
	MainLoop *get_main_loop() const override { return loop; }
};

class LineCatcher : public Logger {
public:
	std::vector<std::string> lines;
	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[256];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		std::string line = buffer;
		if (!line.empty() && line.back() == '\n') {
			line.pop_back();
		}
		lines.push_back(line);
	}
};

// What the physics servers and the main loop were asked, in order.
std::vector<std::string> events;

class RecordingPhysics3D : public PhysicsServer3DDummy {
public:
	void sync() override { events.push_back("sync 3d"); }
	void flush_queries() override { events.push_back("flush 3d"); }
	void end_sync() override { events.push_back("end_sync 3d"); }
	void step(real_t p_step) override { events.push_back("step 3d " + std::to_string((int)std::lround(p_step * 1000))); }
};

class RecordingPhysics2D : public PhysicsServer2DDummy {
public:
	void sync() override { events.push_back("sync 2d"); }
	void flush_queries() override { events.push_back("flush 2d"); }
	void end_sync() override { events.push_back("end_sync 2d"); }
	void step(real_t p_step) override { events.push_back("step 2d " + std::to_string((int)std::lround(p_step * 1000))); }
};

class RecordingNavigation3D : public NavigationServer3DDummy {
public:
	void sync() override { events.push_back("navigation sync 3d"); }
	void process(real_t p_delta) override { events.push_back("navigation process " + std::to_string((int)std::lround(p_delta * 1000))); }
};

class RecordingNavigation2D : public NavigationServer2DDummy {
public:
	void sync() override { events.push_back("navigation sync 2d"); }
};

class RecordingInterface : public XRInterface {
public:
	StringName get_name() const override { return "recording"; }
	bool is_initialized() const override { return true; }
	void process() override { events.push_back("xr process"); }
};

class CountingLoop : public MainLoop {
public:
	int physics_calls = 0;
	int process_calls = 0;
	int quit_on_physics_call = -1;
	double last_process = 0;
	bool iterating_inside = false;
	bool physics_process(double p_time) override {
		events.push_back("physics_process");
		physics_calls++;
		iterating_inside = Main::is_iterating();
		return physics_calls == quit_on_physics_call;
	}
	bool process(double p_time) override {
		events.push_back("process");
		process_calls++;
		last_process = p_time;
		return false;
	}
};

class MainIterationTest : public testing::Test {
protected:
	ClockOS os;
	Engine engine;
	DisplayServerHeadless display;
	CountingLoop *loop = nullptr;
	LineCatcher *lines = nullptr;

	// A new main loop and a frame loop as it is before the first frame.
	void start_fresh() {
		if (loop) {
			memdelete(loop);
		}
		reset_startup_values();
		MainTestAccess::reset();
		main_timer_sync = MainTimerSync();
		loop = memnew(CountingLoop);
		os.loop = loop;
		os.now = 1000;
		main_timer_sync.init(os.now);
	}

	void SetUp() override {
		lines = memnew(LineCatcher);
		os.add_logger(lines);
		start_fresh();
	}
	void TearDown() override {
		memdelete(loop);
		reset_startup_values();
	}

	bool frame(uint64_t p_usec) {
		os.now += p_usec;
		return Main::iteration();
	}
};

TEST_F(MainIterationTest, AStallDropsStepsBeyondTheLimitAndShortensTheProcessStep) {
	EXPECT_FALSE(frame(16667));
	EXPECT_EQ(loop->physics_calls, 1);
	EXPECT_TRUE(loop->iterating_inside);
	EXPECT_FALSE(Main::is_iterating());

	loop->physics_calls = 0;
	EXPECT_FALSE(frame(1000000));
	EXPECT_EQ(loop->physics_calls, 8);
	// The step was shortened by the dropped steps; the engine keeps the uncorrected step.
	EXPECT_LT(loop->last_process, engine.get_process_step());
	const double dropped_steps = (engine.get_process_step() - loop->last_process) * 60;
	EXPECT_NEAR(dropped_steps, std::round(dropped_steps), 1e-6);
	EXPECT_GE(dropped_steps, 40);
	EXPECT_EQ(os.frame_delays, 2);
	EXPECT_EQ(engine.get_frame_ticks(), os.now);
}

TEST_F(MainIterationTest, AForcedRateDropsNothingAndNeverDelays) {
	// Four frames a second owe 15 steps each, past the limit of 8; none is dropped, whatever the clock.
	fixed_fps = 4;
	int most_steps = 0;
	for (int i = 0; i < 6; i++) {
		loop->physics_calls = 0;
		EXPECT_FALSE(frame(i % 2 ? 1000 : 3000000));
		most_steps = MAX(most_steps, loop->physics_calls);
	}
	EXPECT_EQ(most_steps, 15);
	EXPECT_EQ(os.frame_delays, 0);
}

TEST_F(MainIterationTest, QuitRequestsEndTheFrameAfterItFinishes) {
	struct Case {
		int64_t quit_after;
		int quit_on_physics_call;
		int quitting_frame;
	};
	const Case cases[] = {
		{ 1, -1, 1 }, // "--quit"
		{ 5, -1, 5 }, // "--quit-after 5"
		{ 0, 3, 3 }, // The third physics step asks to quit.
	};
	for (const Case &c : cases) {
		start_fresh();
		Engine fresh; // Process frames count from 0 again.
		quit_after = c.quit_after;
		loop->quit_on_physics_call = c.quit_on_physics_call;
		int quitting = 0;
		for (int i = 1; i <= 8 && !quitting; i++) {
			if (frame(16667)) {
				quitting = i;
			}
		}
		EXPECT_EQ(quitting, c.quitting_frame) << c.quit_after;
		// Even a physics quit finishes the frame: the process step ran and the frame counted.
		EXPECT_EQ(loop->process_calls, quitting);
		EXPECT_EQ(fresh.get_process_frames(), (uint64_t)quitting);
	}
}

TEST_F(MainIterationTest, FrameRateLinesStartWithTheFourthSecond) {
	print_fps_enabled = true;
	// Frames of 15625 µs: with the time before the first frame, every 64th frame passes a second.
	for (int i = 0; i < 5 * 64; i++) {
		frame(15625);
	}
	std::vector<std::string> fps;
	for (const std::string &line : lines->lines) {
		if (line.rfind("Project FPS:", 0) == 0) {
			fps.push_back(line);
		}
	}
	ASSERT_EQ(fps.size(), 2u);
	// 1000 / 64 is 15.625: cut, not rounded.
	EXPECT_EQ(fps[0], "Project FPS: 64 (15.62 mspf)");
	EXPECT_EQ(fps[1], fps[0]);
	EXPECT_DOUBLE_EQ(engine.get_frames_per_second(), 64.0);
}

TEST_F(MainIterationTest, EachFrameAndPhysicsStepHandOverToTheServersInOrder) {
	RecordingPhysics3D physics_3d;
	RecordingPhysics2D physics_2d;
	RecordingNavigation3D navigation_3d;
	RecordingNavigation2D navigation_2d;
	XRServer xr;
	Ref<RecordingInterface> interface;
	interface.instantiate();
	xr.add_interface(interface);
	engine.set_time_scale(2.0);
	events.clear();
	EXPECT_FALSE(frame(16667));
	// One step of 1/60 s at double speed: 33 ms of simulated time.
	const std::vector<std::string> stepped = {
		"xr process", "navigation sync 2d", "navigation sync 3d",
		"sync 3d", "flush 3d", "sync 2d", "flush 2d", "physics_process", "navigation process 33",
		"end_sync 3d", "step 3d 33", "end_sync 2d", "step 2d 33", "process",
	};
	EXPECT_EQ(events, stepped);

	// A quit from the physics process closes both windows without stepping; the frame goes on.
	loop->quit_on_physics_call = loop->physics_calls + 1;
	events.clear();
	EXPECT_TRUE(frame(16667));
	const std::vector<std::string> quitting = {
		"xr process", "navigation sync 2d", "navigation sync 3d",
		"sync 3d", "flush 3d", "sync 2d", "flush 2d", "physics_process",
		"end_sync 3d", "end_sync 2d", "process",
	};
	EXPECT_EQ(events, quitting);
}

// A writer that notes each frame it is given and whether the frame loop still counted as iterating.
class RecordingWriter : public MovieWriter {
public:
	uint32_t get_audio_mix_rate() const override { return 48000; }
	AudioDriver::SpeakerMode get_audio_speaker_mode() const override { return AudioDriver::SPEAKER_MODE_STEREO; }
	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override { return OK; }
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override {
		events.push_back(Main::is_iterating() ? "movie frame while iterating" : "movie frame");
		return OK;
	}
	void write_end() override {}
	bool handles_file(const String &p_path) const override { return true; }
	void get_supported_extensions(List<String> *r_extensions) const override {}
};

TEST_F(MainIterationTest, AMovieGetsEachFrameWhenTheFrameIsDoneAndNoDelay) {
	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_singleton();
	dummy->set_use_threads(false);
	dummy->init();
	dummy->start();
	RecordingWriter writer;
	// What "--write-movie" sets up: a forced rate and the writer.
	fixed_fps = 60;
	movie_writer = &writer;
	writer.begin(Size2i(64, 32), 60, "clip.png");
	for (int i = 0; i < 2; i++) {
		events.clear();
		// However long the frame really took, one physics step and one movie frame.
		EXPECT_FALSE(frame(i == 0 ? 2000000 : 1000));
		EXPECT_EQ(events, (std::vector<std::string> { "physics_process", "process", "movie frame" }));
	}
	EXPECT_EQ(os.frame_delays, 0);
	dummy->finish();
}

} // namespace test_main_iteration
