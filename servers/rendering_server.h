#pragma once

// RenderingServer: the server that turns the scene's drawing commands into frames. This build has no
// renderer behind it yet: it runs with the back end that draws nothing, so a frame costs nothing and
// nothing ever changes on screen. The frame loop still makes its calls in their order.

#include "core/object/class_db.h"
#include "core/object/object.h"

class RenderingServer : public Object {
	OVCLASS(RenderingServer, Object);

	static inline RenderingServer *singleton = nullptr;

	bool render_loop_enabled = true;
	uint64_t frames_drawn = 0;
	double total_time = 0.0;

public:
	static RenderingServer *get_singleton() { return singleton; }

	void init() {}
	void finish() {}

	// Waits until the commands queued so far have run; with nothing behind it there is nothing to wait for.
	void sync() {}
	// Draws one frame; p_frame_step is the frame's scaled process step.
	void draw(bool p_present, double p_frame_step);
	// Whether anything changed since the last frame that would need drawing.
	bool has_changed() const { return false; }

	void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }
	bool is_render_loop_enabled() const { return render_loop_enabled; }

	uint64_t get_frames_drawn() const { return frames_drawn; }
	double get_total_time() const { return total_time; }

	RenderingServer();
	~RenderingServer() override;
};
