// One frame of the program: its timing, the fixed physics steps it owes, the process step, drawing,
// the per-frame calls, the frame counters and the once-a-second statistics, and the frame delay.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "main/main_timer_sync.h"
#include "main/performance.h"
#include "main/startup_values.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_server_2d.h"
#include "servers/navigation_server_3d.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"
#include "servers/xr_server.h"

MainTimerSync main_timer_sync;

// The longest times since the last once-a-second update, for the monitors.
static uint64_t longest_process_usec = 0;
static uint64_t longest_physics_usec = 0;
static uint64_t longest_navigation_usec = 0;

static void _flush_message_queue() {
	if (CallQueue *queue = MessageQueue::get_main_singleton()) {
		queue->flush();
	}
}

bool Main::is_iterating() {
	return iterating > 0;
}

void Main::force_redraw() {
	force_redraw_requested = true;
}

bool Main::iteration() {
	iterating++;

	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	const uint64_t ticks = os->get_ticks_usec();
	engine->frame_ticks = ticks;
	main_timer_sync.set_cpu_ticks_usec(ticks);
	main_timer_sync.set_fixed_fps(fixed_fps);

	const uint32_t ticks_elapsed = (uint32_t)(ticks - last_ticks);

	const int physics_ticks_per_second = engine->get_physics_ticks_per_second();
	const double physics_step = 1.0 / physics_ticks_per_second;
	const double time_scale = engine->get_time_scale();

	const FrameTiming advance = main_timer_sync.advance(physics_step, physics_ticks_per_second);
	double process_step = advance.process_step;
	const double scaled_step = process_step * time_scale;
	engine->process_step = process_step;
	engine->physics_interpolation_fraction = advance.interpolation_fraction;

	frame += ticks_elapsed;
	last_ticks = ticks;

	// A stalled frame owes many steps; beyond the limit they are dropped, and the process step with
	// them. With a forced rate every step runs.
	int physics_steps = advance.physics_steps;
	const int max_physics_steps = engine->get_max_physics_steps_per_frame();
	if (fixed_fps == -1 && physics_steps > max_physics_steps) {
		process_step -= (physics_steps - max_physics_steps) * physics_step;
		physics_steps = max_physics_steps;
	}

	if (XRServer *xr = XRServer::get_singleton()) {
		xr->_process();
	}
	NavigationServer3D *navigation_3d = NavigationServer3D::get_singleton();
	if (NavigationServer2D *navigation_2d = NavigationServer2D::get_singleton()) {
		navigation_2d->sync();
	}
	if (navigation_3d) {
		navigation_3d->sync();
	}

	bool exit = false;
	uint64_t physics_process_ticks = 0;
	MainLoop *main_loop = os->get_main_loop();

	Input *input_singleton = Input::get_singleton();
	PhysicsServer3D *physics_3d = PhysicsServer3D::get_singleton();
	PhysicsServer2D *physics_2d = PhysicsServer2D::get_singleton();
	const double physics_delta = physics_step * time_scale;
	for (int iters = 0; iters < physics_steps; ++iters) {
		if (input_singleton && input_singleton->is_agile_input_event_flushing()) {
			input_singleton->flush_buffered_events();
		}
		engine->in_physics_frame = true;
		engine->physics_frames++;

		const uint64_t physics_begin = os->get_ticks_usec();
		if (main_loop) {
			main_loop->iteration_prepare();
		}

		// The game reads states and runs queries between sync and end_sync, while no space steps.
		if (physics_3d) {
			physics_3d->sync();
			physics_3d->flush_queries();
		}
		if (physics_2d) {
			physics_2d->sync();
			physics_2d->flush_queries();
		}

		if (main_loop && main_loop->physics_process(physics_delta)) {
			// The remaining steps are skipped; the frame goes on.
			if (physics_3d) {
				physics_3d->end_sync();
			}
			if (physics_2d) {
				physics_2d->end_sync();
			}
			engine->in_physics_frame = false;
			exit = true;
			break;
		}

		if (navigation_3d) {
			const uint64_t navigation_begin = os->get_ticks_usec();
			navigation_3d->process((real_t)physics_delta);
			longest_navigation_usec = MAX(longest_navigation_usec, os->get_ticks_usec() - navigation_begin);
		}

		// Deferred calls of the physics step run before the step ends.
		_flush_message_queue();

		if (physics_3d) {
			physics_3d->end_sync();
			physics_3d->step((real_t)physics_delta);
		}
		if (physics_2d) {
			physics_2d->end_sync();
			physics_2d->step((real_t)physics_delta);
		}

		// What the step itself deferred runs before the step ends.
		_flush_message_queue();

		if (main_loop) {
			main_loop->iteration_end();
		}

		const uint64_t physics_elapsed = os->get_ticks_usec() - physics_begin;
		physics_process_ticks = MAX(physics_process_ticks, physics_elapsed);
		longest_physics_usec = MAX(longest_physics_usec, physics_elapsed);
		engine->in_physics_frame = false;
	}

	if (input_singleton && input_singleton->is_agile_input_event_flushing()) {
		input_singleton->flush_buffered_events();
	}

	const uint64_t process_begin = os->get_ticks_usec();
	if (main_loop && main_loop->process(process_step * time_scale)) {
		exit = true;
	}
	_flush_message_queue();

	RenderingServer *rs = RenderingServer::get_singleton();
	DisplayServer *ds = DisplayServer::get_singleton();
	if (rs) {
		rs->sync();
		const bool wants_present = ds && (ds->can_any_window_draw() || ds->has_additional_outputs()) && rs->is_render_loop_enabled();
		if (wants_present) {
			const bool present = wants_present || force_redraw_requested;
			if (!force_redraw_requested && os->is_in_low_processor_usage_mode()) {
				if (rs->has_changed()) {
					rs->draw(present, scaled_step);
					engine->frames_drawn++;
				}
			} else {
				rs->draw(present, scaled_step);
				engine->frames_drawn++;
				force_redraw_requested = false;
			}
		}
	}

	const uint64_t process_ticks = os->get_ticks_usec() - process_begin;
	longest_process_usec = MAX(longest_process_usec, process_ticks);
	const uint64_t frame_end = os->get_ticks_usec();

	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->frame();
	}
	if (AudioServer::get_singleton()) {
		AudioServer::get_singleton()->update();
	}

	if (EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->iteration(frame_end - ticks, process_ticks, physics_process_ticks, physics_step);
	}

	frames++;
	engine->process_frames++;

	if (frame > 1000000) {
		if (hide_print_fps_attempts == 0) {
			const ProjectSettings *settings = ProjectSettings::get_singleton();
			const bool print_setting = settings && settings->has_setting("debug/settings/stdout/print_fps") && bool(settings->get_setting_with_override("debug/settings/stdout/print_fps"));
			if (print_fps_enabled || print_setting) {
				__print_line(vformat("Project FPS: %d (%s mspf)", frames, rtos(1000.0 / frames).pad_decimals(2)));
			}
		} else {
			hide_print_fps_attempts--;
		}

		engine->frames_per_second = frames;
		if (Performance *performance = Performance::get_singleton()) {
			performance->set_process_time(longest_process_usec / 1000000.0);
			performance->set_physics_process_time(longest_physics_usec / 1000000.0);
			performance->set_navigation_process_time(longest_navigation_usec / 1000000.0);
		}
		longest_process_usec = 0;
		longest_physics_usec = 0;
		longest_navigation_usec = 0;

		frame %= 1000000;
		frames = 0;
	}

	iterating--;

	if (movie_writer) {
		movie_writer->add_frame();
	}

	if (quit_after > 0 && engine->get_process_frames() >= (uint64_t)quit_after) {
		exit = true;
	}

	if (fixed_fps == -1) {
		os->add_frame_delay(ds ? ds->window_can_draw() : false);
	}
	return exit;
}
