#include "scene/main/timer.h"

#include "core/object/callable_method_pointer.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts timeouts and records what the timer looked like when each one came.
struct TimerTestListener : public Object {
	Timer *timer = nullptr;
	std::vector<double> time_left_seen;
	std::vector<bool> stopped_seen;

	void on_timeout() {
		time_left_seen.push_back(timer->get_time_left());
		stopped_seen.push_back(timer->is_stopped());
	}
};

class TimerTest : public testing::Test {
protected:
	SceneTestEnvironment env;
	TimerTestListener listener;

	Timer *make_timer(bool p_in_tree = true) {
		Timer *timer = memnew(Timer);
		if (p_in_tree) {
			env.root()->add_child(timer);
		}
		listener.timer = timer;
		timer->connect("timeout", callable_mp(&listener, &TimerTestListener::on_timeout));
		return timer;
	}
};

TEST_F(TimerTest, DefaultsAndStartOutsideTheTree) {
	Timer *timer = make_timer(false);
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.0);
	EXPECT_EQ(timer->get_wait_time(), 1.0);
	EXPECT_EQ(timer->get_timer_process_callback(), Timer::TIMER_PROCESS_IDLE);

	ReportCapture capture;
	timer->start(3.0);
	EXPECT_EQ(timer->get_wait_time(), 1.0);
	EXPECT_TRUE(timer->is_stopped());
	timer->set_wait_time(0);
	EXPECT_EQ(timer->get_wait_time(), 1.0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Timer was not added to the SceneTree. Either add it or set autostart to true.");
	EXPECT_EQ(capture.reports[1].message, "Time should be greater than zero.");
	memdelete(timer);
}

TEST_F(TimerTest, StartKeepsOrSetsTheWaitTime) {
	Timer *timer = make_timer();
	for (double given : { 0.0, -3.0 }) {
		timer->start(given);
		EXPECT_EQ(timer->get_wait_time(), 1.0);
		EXPECT_EQ(timer->get_time_left(), 1.0);
	}
	timer->start(2.5);
	EXPECT_EQ(timer->get_wait_time(), 2.5);
	EXPECT_EQ(timer->get_time_left(), 2.5);
}

// Repeating timers carry the overshoot; a period shorter than the steps times out once per step
// and owes at most one further period.
TEST_F(TimerTest, RepeatingTimersCarryTheOvershoot) {
	struct Case {
		const char *what;
		double wait;
		double step;
		int steps;
		std::vector<double> time_left_at_timeouts;
		double final_time_left;
	};
	const Case cases[] = {
		{ "steps of 0.4", 1.0, 0.375, 3, { 0.875 }, 0.875 },
		{ "reaching exactly zero is no timeout", 1.0, 0.5, 3, { 0.5 }, 0.5 },
		{ "a short period times out every step", 0.125, 0.5, 4, { 0.0, 0.0, 0.0, 0.0 }, 0.0 },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.what);
		Timer *timer = make_timer();
		listener.time_left_seen.clear();
		timer->set_wait_time(test.wait);
		timer->start();
		for (int i = 0; i < test.steps; i++) {
			env.tree->process(test.step);
		}
		EXPECT_EQ(listener.time_left_seen, test.time_left_at_timeouts);
		EXPECT_DOUBLE_EQ(timer->get_time_left(), test.final_time_left);
		memdelete(timer);
	}
}

// The deficit of a timer shorter than the steps stays within one period.
TEST_F(TimerTest, ShortPeriodDeficitIsBounded) {
	Timer *timer = make_timer();
	timer->set_wait_time(0.125);
	timer->start();
	for (int i = 0; i < 100; i++) {
		env.tree->process(0.5);
	}
	EXPECT_EQ(listener.time_left_seen.size(), 100u);
	// Nothing is owed from the long steps: with steps of half a period it times out every other step.
	const size_t expected[] = { 101, 101, 102, 102 };
	for (size_t count : expected) {
		env.tree->process(0.0625);
		EXPECT_EQ(listener.time_left_seen.size(), count);
	}
}

TEST_F(TimerTest, OneShotStopsBeforeItEmits) {
	Timer *timer = make_timer();
	timer->set_one_shot(true);
	timer->set_autostart(true);
	timer->start(0.25);
	env.tree->process(0.5);
	EXPECT_EQ(listener.stopped_seen, (std::vector<bool> { true }));
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.0);
	EXPECT_FALSE(timer->has_autostart());
	env.tree->process(0.5);
	EXPECT_EQ(listener.stopped_seen.size(), 1u);
}

TEST_F(TimerTest, PausingFreezesTheRemainingTime) {
	Timer *timer = make_timer();
	timer->start();
	env.tree->process(0.25);
	timer->set_paused(true);
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.75);
	EXPECT_FALSE(timer->is_stopped());
	timer->set_paused(false);
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.5);

	// Started while paused: the full period, counted only once unpaused.
	timer->set_paused(true);
	timer->start();
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 1.0);
}

// Switching the kind of frame moves a running timer at once.
TEST_F(TimerTest, ProcessCallbackSwitchMovesCounting) {
	Timer *timer = make_timer();
	timer->start();
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	EXPECT_TRUE(timer->is_physics_processing_internal());
	EXPECT_FALSE(timer->is_processing_internal());
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 1.0);
	env.tree->physics_process(0.25);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.75);
}

// Ignoring the time scale counts the unscaled step: the frame's in process frames, one tick in
// physics frames.
TEST_F(TimerTest, IgnoringTimeScaleCountsUnscaledSteps) {
	EngineTestAccess::set_process_step(env.engine, 0.5);
	Timer *idle = make_timer();
	idle->set_ignore_time_scale(true);
	idle->start(2.0);
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(idle->get_time_left(), 1.5);

	Timer *physics = make_timer();
	physics->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	physics->set_ignore_time_scale(true);
	physics->start(2.0);
	env.tree->physics_process(0.25);
	env.tree->physics_process(0.25);
	EXPECT_NEAR(physics->get_time_left(), 2.0 - 2.0 / env.engine.get_physics_ticks_per_second(), 1e-12);
}

TEST_F(TimerTest, AutostartStartsOnFirstReadyOnly) {
	Timer *timer = make_timer(false);
	timer->set_autostart(true);
	env.root()->add_child(timer);
	EXPECT_FALSE(timer->is_stopped());
	EXPECT_FALSE(timer->has_autostart());
	timer->stop();
	env.root()->remove_child(timer);
	env.root()->add_child(timer);
	EXPECT_TRUE(timer->is_stopped());
}

TEST_F(TimerTest, LowWaitTimeWarns) {
	Timer *timer = make_timer();
	timer->set_wait_time(0.04);
	EXPECT_EQ(timer->get_configuration_warnings().size(), 1);
	timer->set_wait_time(0.05);
	EXPECT_EQ(timer->get_configuration_warnings().size(), 0);
}

} // namespace
