#pragma once

// MainTimerSync: turns the wall-clock time since the previous frame into this frame's number of fixed
// physics steps and the length of its variable process step.
//
// Physics and process time are kept consistent: the process step is clamped so that the game time it
// hands out stays within one physics step of what physics consumed, jitter is damped so that the
// number of physics steps per frame stays regular (a steady 120 fps at 60 ticks alternates 1 and 0),
// and clock_deficit carries whatever a clamp took away into the next frame, so the sum of process
// steps never drifts from the real clock. The nested DeltaSmoother first snaps measured frame times
// to whole refresh intervals while v-sync is on and its estimate of the refresh rate holds.
//
// One instance for the program; the frame iteration drives it on the main thread. No allocation.

#include <cstdint>

struct FrameTiming {
	double process_step = 0.0;
	int physics_steps = 0;
	double interpolation_fraction = 0.0;
};

class MainTimerSync {
public:
	// The number of past frames the step-count decision looks back on.
	static constexpr int CONTROL_STEPS = 12;

	class DeltaSmoother {
		friend struct MainTimerSyncTestAccess;

		int64_t vsync_delta_usec = 16666;
		int64_t leftover_usec = 0;

		int64_t measure_time_usec = 0;
		int64_t measure_frame_count = 0;
		int64_t measure_end_frame = 64;
		int64_t measure_start_time_usec = 0;
		bool smoothing_allowed = true;

		int32_t estimated_fps = 0;
		int32_t hits_same = 0;
		int32_t hits_above = 0;
		int32_t hits_below = 0;
		int32_t hits_one_above = 0;
		int32_t hits_one_below = 0;
		bool estimate_complete = false;
		bool estimate_locked = false;

		int64_t estimator_delta_sum = 0;
		int32_t estimator_readings = 0;

		void _start_new_estimate();
		bool fps_allows_smoothing(int64_t p_delta_usec);
		void update_refresh_rate_estimator(int64_t p_delta_usec);

	public:
		int64_t smooth_delta(int64_t p_delta_usec);
	};

private:
	friend struct MainTimerSyncTestAccess;

	DeltaSmoother smoother;

	uint64_t previous_cpu_ticks_usec = 0;
	uint64_t cpu_ticks_usec = 0;

	double physics_time_accumulator = 0.0;
	double clock_deficit = 0.0;

	int recent_step_sums[CONTROL_STEPS];
	int typical_step_sums[CONTROL_STEPS];

	int fixed_fps = 0;

	FrameTiming advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step);
	FrameTiming advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step);

public:
	// The band of average physics steps per frame that the typical history allows, and over how many
	// frames (1 to 12) the history is consistent.
	int get_average_physics_steps(double &r_min, double &r_max);

	// Measures the first frame from this clock reading.
	void init(uint64_t p_cpu_ticks_usec);
	void set_cpu_ticks_usec(uint64_t p_cpu_ticks_usec);
	// -1: not forced.
	void set_fixed_fps(int p_fixed_fps);

	// p_physics_step is 1 / p_physics_ticks_per_second seconds.
	FrameTiming advance(double p_physics_step, int p_physics_ticks_per_second);

	MainTimerSync();
};

// The one timer of the program, used by the main-loop start and the frame iteration.
extern MainTimerSync main_timer_sync;
