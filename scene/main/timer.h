#pragma once

// Timer: a node that counts a wait time down in process or physics frames and emits "timeout" when
// it runs out, once (one-shot) or period after period, carrying the overshoot into the next period.
// It counts through the node's internal processing only, so a script's own "_process" stays free.

#include "scene/main/node.h"

class Timer : public Node {
	OVCLASS(Timer, Node);

public:
	enum TimerProcessCallback {
		TIMER_PROCESS_PHYSICS,
		TIMER_PROCESS_IDLE,
	};

private:
	double wait_time = 1.0;
	bool one_shot = false;
	bool autostart = false;
	bool processing = false;
	bool paused = false;
	bool ignore_time_scale = false;
	double time_left = -1.0;
	TimerProcessCallback timer_process_callback = TIMER_PROCESS_IDLE;

	void _set_process(bool p_process);
	// Subtracts one step and, when the time ran out, starts the next period or stops, then emits.
	void _count_down(double p_step);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void set_wait_time(double p_time);
	double get_wait_time() const { return wait_time; }
	void set_one_shot(bool p_one_shot) { one_shot = p_one_shot; }
	bool is_one_shot() const { return one_shot; }
	void set_autostart(bool p_start) { autostart = p_start; }
	bool has_autostart() const { return autostart; }

	void start(double p_time = -1);
	void stop();
	void set_paused(bool p_paused);
	bool is_paused() const { return paused; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() { return ignore_time_scale; }

	bool is_stopped() const { return get_time_left() <= 0; }
	double get_time_left() const { return time_left > 0 ? time_left : 0; }

	void set_timer_process_callback(TimerProcessCallback p_callback);
	TimerProcessCallback get_timer_process_callback() const { return timer_process_callback; }

	virtual PackedStringArray get_configuration_warnings() const override;
};

VARIANT_ENUM_CAST(Timer::TimerProcessCallback);
