#include "main/main_timer_sync.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/display_server.h"

#include <cmath>

// Lower bound first: when the bounds cross, the lower one wins.
static double _clamp_low_first(double p_value, double p_low, double p_high) {
	if (p_value < p_low) {
		return p_low;
	}
	if (p_value > p_high) {
		return p_high;
	}
	return p_value;
}

void MainTimerSync::DeltaSmoother::_start_new_estimate() {
	hits_same = 0;
	hits_above = 0;
	hits_below = 0;
	hits_one_above = 0;
	hits_one_below = 0;
	estimate_complete = false;
}

bool MainTimerSync::DeltaSmoother::fps_allows_smoothing(int64_t p_delta_usec) {
	measure_time_usec += p_delta_usec;
	measure_frame_count++;
	if (measure_frame_count == measure_end_frame) {
		if (estimate_complete) {
			const int64_t average = (measure_time_usec - measure_start_time_usec) / 64;
			if (average != 0) {
				const double measured_rate = 1000000.0 / (double)average;
				const double ratio = measured_rate / (double)estimated_fps;
				smoothing_allowed = ratio > 0.95 && ratio < 1.05;
			}
		}
		measure_start_time_usec = measure_time_usec;
		measure_end_frame = measure_frame_count + 64;
	}
	return smoothing_allowed;
}

void MainTimerSync::DeltaSmoother::update_refresh_rate_estimator(int64_t p_delta_usec) {
	if (estimate_locked) {
		return;
	}
	estimator_delta_sum += p_delta_usec;
	estimator_readings++;
	if (estimator_readings < 60) {
		return;
	}
	const int64_t average = estimator_delta_sum / 60;
	estimator_delta_sum = 0;
	estimator_readings = 0;
	if (average <= 0) {
		// Only deltas of a millisecond or more are summed, so this cannot happen; no rate without time.
		return;
	}
	const int32_t rate = (int32_t)std::lround(1000000.0 / (double)average);

	if (estimated_fps == 0) {
		// Below 50 the frames are probably not paced by the display at all.
		if (rate < 50) {
			return;
		}
		estimated_fps = rate;
	}

	if (rate == estimated_fps) {
		hits_same++;
		if (estimate_complete && hits_same == 20) {
			estimate_locked = true;
			return;
		}
		if (!estimate_complete && hits_same >= 3) {
			estimate_complete = true;
			vsync_delta_usec = 1000000 / estimated_fps;
		}
		return;
	}
	if (rate == estimated_fps + 1) {
		hits_one_above++;
		if (hits_one_above >= 2 && hits_one_above > hits_same) {
			estimated_fps = rate;
			_start_new_estimate();
		}
		return;
	}
	if (rate > estimated_fps + 1) {
		hits_above++;
		if (hits_above >= 2 && hits_above > hits_same) {
			const int32_t change = (rate - estimated_fps) / 2;
			estimated_fps += change < 1 ? 1 : change;
			_start_new_estimate();
		}
		return;
	}
	if (rate == estimated_fps - 1) {
		hits_one_below++;
		if (hits_one_below >= 3 && hits_one_below > hits_same) {
			estimated_fps = rate;
			_start_new_estimate();
		}
		return;
	}
	hits_below++;
	// A complete estimate that matched often is not given up for a run of slow frames.
	if (estimate_complete && hits_same >= 11) {
		return;
	}
	if (hits_below >= 3 && hits_below / 8 > hits_same) {
		estimated_fps -= 1;
		_start_new_estimate();
	}
}

int64_t MainTimerSync::DeltaSmoother::smooth_delta(int64_t p_delta_usec) {
	const OS *os = OS::get_singleton();
	if (!os || !os->is_delta_smoothing_enabled()) {
		return p_delta_usec;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	// A delta of over a second (the machine slept) is not a refresh interval.
	if (p_delta_usec > 1000000 || !ds || ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID) != DisplayServer::VSYNC_ENABLED) {
		return p_delta_usec;
	}
	const bool allowed = fps_allows_smoothing(p_delta_usec);
	if (p_delta_usec < 1000 || !allowed) {
		return p_delta_usec;
	}
	update_refresh_rate_estimator(p_delta_usec);
	if (!estimate_complete) {
		return p_delta_usec;
	}
	const int64_t total = p_delta_usec + leftover_usec;
	int64_t intervals = total / vsync_delta_usec;
	if (intervals < 1) {
		intervals = 1;
	}
	const int64_t out = intervals * vsync_delta_usec;
	leftover_usec = total - out;
	return out;
}

MainTimerSync::MainTimerSync() {
	for (int i = 0; i < CONTROL_STEPS; i++) {
		recent_step_sums[i] = i;
		typical_step_sums[i] = i;
	}
}

int MainTimerSync::get_average_physics_steps(double &r_min, double &r_max) {
	r_min = typical_step_sums[0];
	r_max = r_min + 1;
	for (int i = 1; i < CONTROL_STEPS; i++) {
		const double low = typical_step_sums[i] / double(i + 1);
		if (low > r_max) {
			return i;
		}
		if (low > r_min) {
			r_min = low;
		}
		const double high = (typical_step_sums[i] + 1) / double(i + 1);
		if (r_min > high) {
			return i;
		}
		if (high < r_max) {
			r_max = high;
		}
	}
	return CONTROL_STEPS;
}

FrameTiming MainTimerSync::advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step) {
	FrameTiming ret;
	ret.process_step = p_process_step;
	physics_time_accumulator += p_process_step;
	ret.physics_steps = (int)std::floor(p_physics_ticks_per_second * physics_time_accumulator);

	int min_typical_steps = typical_step_sums[0];
	int max_typical_steps = min_typical_steps + 1;
	bool update_typical = false;
	for (int i = 1; i < CONTROL_STEPS; i++) {
		// The steps this frame must take for the window of i + 1 frames to stay typical.
		const int steps_left = typical_step_sums[i] - recent_step_sums[i - 1];
		if (steps_left > max_typical_steps || steps_left + 1 < min_typical_steps) {
			update_typical = true;
			break;
		}
		if (steps_left > min_typical_steps) {
			min_typical_steps = steps_left;
		}
		if (steps_left + 1 < max_typical_steps) {
			max_typical_steps = steps_left + 1;
		}
	}

	const double jitter_fix = Engine::get_singleton() ? Engine::get_singleton()->get_physics_jitter_fix() : 0.5;
	if (ret.physics_steps < min_typical_steps) {
		const int max_possible_steps = (int)std::floor(p_physics_ticks_per_second * physics_time_accumulator + jitter_fix);
		if (max_possible_steps < min_typical_steps) {
			ret.physics_steps = max_possible_steps;
			update_typical = true;
		} else {
			ret.physics_steps = min_typical_steps;
		}
	} else if (ret.physics_steps > max_typical_steps) {
		const int min_possible_steps = (int)std::floor(p_physics_ticks_per_second * physics_time_accumulator - jitter_fix);
		if (min_possible_steps > max_typical_steps) {
			ret.physics_steps = min_possible_steps;
			update_typical = true;
		} else {
			ret.physics_steps = max_typical_steps;
		}
	}
	if (ret.physics_steps < 0) {
		ret.physics_steps = 0;
	}

	physics_time_accumulator -= ret.physics_steps * p_physics_step;

	for (int i = CONTROL_STEPS - 1; i > 0; i--) {
		recent_step_sums[i] = recent_step_sums[i - 1] + ret.physics_steps;
	}
	recent_step_sums[0] = ret.physics_steps;

	if (update_typical) {
		for (int i = CONTROL_STEPS - 1; i >= 0; i--) {
			if (typical_step_sums[i] > recent_step_sums[i]) {
				typical_step_sums[i] = recent_step_sums[i];
			} else if (typical_step_sums[i] < recent_step_sums[i] - 1) {
				typical_step_sums[i] = recent_step_sums[i] - 1;
			}
		}
	}
	return ret;
}

FrameTiming MainTimerSync::advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step) {
	// A forced rate ignores the clock. Only a positive rate can be forced: 0 would make every step endless.
	if (fixed_fps > 0) {
		p_process_step = 1.0 / fixed_fps;
	}

	float min_output_step = p_process_step / 8;
	if (!(min_output_step > 0.000001f)) {
		min_output_step = 0.000001f;
	}

	p_process_step += clock_deficit;
	const double requested_step = p_process_step;
	FrameTiming ret = advance_core(p_physics_step, p_physics_ticks_per_second, p_process_step);

	// The process step may hand out game time only between what physics has consumed and one step ahead.
	const double offset = ret.process_step - physics_time_accumulator;

	double min_average_physics_steps;
	double max_average_physics_steps;
	if (get_average_physics_steps(min_average_physics_steps, max_average_physics_steps) >= 4) {
		ret.process_step = _clamp_low_first(ret.process_step, min_average_physics_steps * p_physics_step, max_average_physics_steps * p_physics_step);
	}
	const double jitter_fix = Engine::get_singleton() ? Engine::get_singleton()->get_physics_jitter_fix() : 0.5;
	const double max_clock_deviation = jitter_fix * p_physics_step;
	ret.process_step = _clamp_low_first(ret.process_step, requested_step - max_clock_deviation, requested_step + max_clock_deviation);
	ret.process_step = _clamp_low_first(ret.process_step, offset, offset + p_physics_step);
	if (ret.process_step < min_output_step) {
		ret.process_step = min_output_step;
	}

	physics_time_accumulator = ret.process_step - offset;

	// Only an accumulator strictly over one step gives extra steps; exactly one step stays as a fraction of 1.
	if (physics_time_accumulator > p_physics_step) {
		const int extra_physics_steps = (int)std::floor(physics_time_accumulator * p_physics_ticks_per_second);
		physics_time_accumulator -= extra_physics_steps * p_physics_step;
		ret.physics_steps += extra_physics_steps;
	}

	clock_deficit = requested_step - ret.process_step;
	ret.interpolation_fraction = physics_time_accumulator / p_physics_step;
	return ret;
}

void MainTimerSync::init(uint64_t p_cpu_ticks_usec) {
	previous_cpu_ticks_usec = p_cpu_ticks_usec;
	cpu_ticks_usec = p_cpu_ticks_usec;
}

void MainTimerSync::set_cpu_ticks_usec(uint64_t p_cpu_ticks_usec) {
	cpu_ticks_usec = p_cpu_ticks_usec;
}

void MainTimerSync::set_fixed_fps(int p_fixed_fps) {
	fixed_fps = p_fixed_fps;
}

FrameTiming MainTimerSync::advance(double p_physics_step, int p_physics_ticks_per_second) {
	const uint64_t raw_delta = cpu_ticks_usec - previous_cpu_ticks_usec;
	previous_cpu_ticks_usec = cpu_ticks_usec;
	const int64_t delta = smoother.smooth_delta((int64_t)raw_delta);
	const double process_step = (double)(uint64_t)delta / 1000000.0;
	return advance_checked(p_physics_step, p_physics_ticks_per_second, process_step);
}
