#include "main/main_timer_sync.h"

#include "servers/display_server_headless.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <vector>

struct MainTimerSyncTestAccess {
	static void complete_estimate(MainTimerSync &p_sync, int p_fps) {
		MainTimerSync::DeltaSmoother &s = p_sync.smoother;
		s.estimated_fps = p_fps;
		s.estimate_complete = true;
		s.vsync_delta_usec = 1000000 / p_fps;
	}
	static int64_t leftover(const MainTimerSync &p_sync) { return p_sync.smoother.leftover_usec; }
	static bool estimate_complete(const MainTimerSync &p_sync) { return p_sync.smoother.estimate_complete; }
	static int estimated_fps(const MainTimerSync &p_sync) { return p_sync.smoother.estimated_fps; }
	static void set_typical(MainTimerSync &p_sync, const std::vector<int> &p_sums) {
		for (int i = 0; i < MainTimerSync::CONTROL_STEPS; i++) {
			p_sync.typical_step_sums[i] = p_sums[i];
		}
	}
};

namespace test_main_timer_sync {

using Access = MainTimerSyncTestAccess;

// Feeds frames of a steady length and collects the physics step counts.
std::vector<int> run_frames(MainTimerSync &p_sync, uint64_t &r_clock, uint64_t p_frame_usec, int p_frames, int p_fixed_fps = -1, std::vector<FrameTiming> *r_timings = nullptr) {
	std::vector<int> steps;
	for (int i = 0; i < p_frames; i++) {
		r_clock += p_frame_usec;
		p_sync.set_cpu_ticks_usec(r_clock);
		p_sync.set_fixed_fps(p_fixed_fps);
		const FrameTiming t = p_sync.advance(1.0 / 60, 60);
		steps.push_back(t.physics_steps);
		if (r_timings) {
			r_timings->push_back(t);
		}
	}
	return steps;
}

TEST(MainTimerSync, StepCountsSettleIntoTheFrameRatePattern) {
	struct Case {
		const char *name;
		uint64_t frame_usec;
		std::vector<int> expected_start;
	};
	const Case cases[] = {
		{ "120 fps alternates one and none", 8334, { 1, 0, 1, 0, 1, 0, 1, 0 } },
		{ "30 fps starts with one, then two", 33333, { 1, 2, 2, 2, 2, 2 } },
		{ "60 fps takes one each frame", 16667, { 1, 1, 1, 1, 1, 1 } },
	};
	for (const Case &c : cases) {
		MainTimerSync sync;
		uint64_t clock = 1000000;
		sync.init(clock);
		const std::vector<int> steps = run_frames(sync, clock, c.frame_usec, (int)c.expected_start.size());
		EXPECT_EQ(steps, c.expected_start) << c.name;
	}

	// Over a long steady run the handed-out process time stays with the clock, and the step counts with it.
	MainTimerSync sync;
	uint64_t clock = 0;
	sync.init(clock);
	std::vector<FrameTiming> timings;
	const std::vector<int> steps = run_frames(sync, clock, 8333, 600, -1, &timings);
	double process_total = 0;
	int step_total = 0;
	for (size_t i = 0; i < timings.size(); i++) {
		process_total += timings[i].process_step;
		step_total += steps[i];
		EXPECT_GE(timings[i].interpolation_fraction, 0.0);
		EXPECT_LE(timings[i].interpolation_fraction, 1.0);
	}
	EXPECT_NEAR(process_total, 600 * 0.008333, 1.0 / 60);
	EXPECT_NEAR(step_total, 300, 1);
}

TEST(MainTimerSync, AForcedRateIgnoresTheClock) {
	MainTimerSync sync;
	uint64_t clock = 0;
	sync.init(clock);
	std::vector<FrameTiming> timings;
	// Wildly uneven frames: a forced rate still hands out exactly 1/60 s and one step each.
	const uint64_t lengths[] = { 1000, 250000, 3, 40000, 16000 };
	for (uint64_t length : lengths) {
		run_frames(sync, clock, length, 1, 60, &timings);
	}
	for (const FrameTiming &t : timings) {
		EXPECT_DOUBLE_EQ(t.process_step, 1.0 / 60);
		EXPECT_EQ(t.physics_steps, 1);
	}
}

TEST(MainTimerSync, AverageStepsUseRealDivision) {
	MainTimerSync sync;
	// Two frames took 3 steps: an average of 1.5, which whole-number division would read as 1.
	Access::set_typical(sync, { 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18 });
	double min = 0, max = 0;
	EXPECT_EQ(sync.get_average_physics_steps(min, max), 12);
	EXPECT_DOUBLE_EQ(min, 1.5);
	EXPECT_NEAR(max, 17.0 / 11, 1e-12);
	// A history that cannot be typical ends the window early.
	Access::set_typical(sync, { 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 });
	EXPECT_EQ(sync.get_average_physics_steps(min, max), 1);
}

class DeltaSmoothing : public testing::Test {
protected:
	TestOS os;
	DisplayServerHeadless display; // Answers v-sync enabled.

	void SetUp() override { os.set_delta_smoothing(true); }
};

TEST_F(DeltaSmoothing, CompleteEstimateQuantisesToTheRefreshAndKeepsTheLeftover) {
	MainTimerSync sync;
	Access::complete_estimate(sync, 60);
	struct Step {
		int64_t raw;
		int64_t out;
		int64_t leftover;
	};
	const Step steps[] = { { 16000, 16666, -666 }, { 17300, 16666, -32 }, { 16700, 16666, 2 }, { 33400, 33332, 70 } };
	uint64_t clock = 0;
	sync.init(clock);
	for (const Step &s : steps) {
		clock += s.raw;
		sync.set_cpu_ticks_usec(clock);
		sync.set_fixed_fps(-1);
		sync.advance(1.0 / 60, 60);
		EXPECT_EQ(Access::leftover(sync), s.leftover) << s.raw;
	}

	// Deltas the smoother must leave alone: over a second, and under a millisecond.
	MainTimerSync fresh;
	Access::complete_estimate(fresh, 60);
	uint64_t c = 0;
	fresh.init(c);
	for (int64_t raw : { (int64_t)2000000, (int64_t)500 }) {
		c += raw;
		fresh.set_cpu_ticks_usec(c);
		fresh.set_fixed_fps(-1);
		fresh.advance(1.0 / 60, 60);
		EXPECT_EQ(Access::leftover(fresh), 0) << raw;
	}
}

TEST_F(DeltaSmoothing, TheEstimateCompletesAfterThreeMatchingAverages) {
	MainTimerSync sync;
	uint64_t clock = 0;
	sync.init(clock);
	// 179 frames at 60 Hz: the first two averages have matched, not yet the third.
	run_frames(sync, clock, 16667, 179);
	EXPECT_EQ(Access::estimated_fps(sync), 60);
	EXPECT_FALSE(Access::estimate_complete(sync));
	run_frames(sync, clock, 16667, 1);
	EXPECT_TRUE(Access::estimate_complete(sync));

	// Too slow a rate sets no estimate at all.
	MainTimerSync slow;
	clock = 0;
	slow.init(clock);
	run_frames(slow, clock, 25000, 240);
	EXPECT_EQ(Access::estimated_fps(slow), 0);

	// Without smoothing nothing is estimated.
	os.set_delta_smoothing(false);
	MainTimerSync off;
	clock = 0;
	off.init(clock);
	run_frames(off, clock, 16667, 240);
	EXPECT_EQ(Access::estimated_fps(off), 0);
}

} // namespace test_main_timer_sync
