#pragma once

// RenderingServer: the server that turns the scene's drawing commands into frames. This build has no
// renderer behind it yet: it runs with the back end that draws nothing, so a frame costs nothing and
// nothing ever changes on screen. The frame loop still makes its calls in their order.

#include "core/io/image.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class RenderingServer : public Object {
	OVCLASS(RenderingServer, Object);

	static inline RenderingServer *singleton = nullptr;

	bool render_loop_enabled = true;
	bool print_gpu_profile = false;
	bool physics_interpolation = false;
	Ref<Image> boot_image;
	Color boot_image_color;
	bool boot_image_scaled = false;
	bool boot_image_filtered = false;
	Color default_clear_color = Color(0.3, 0.3, 0.3);
	uint64_t frames_drawn = 0;
	double total_time = 0.0;

public:
	enum RenderingInfo {
		RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME,
		RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME,
		RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDERING_INFO_TEXTURE_MEM_USED,
		RENDERING_INFO_BUFFER_MEM_USED,
		RENDERING_INFO_VIDEO_MEM_USED,
		RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS,
		RENDERING_INFO_PIPELINE_COMPILATIONS_MESH,
		RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE,
		RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW,
		RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION,
	};

	// One live texture as the debugger's video memory report lists it.
	struct TextureInfo {
		RID texture;
		uint32_t width = 0;
		uint32_t height = 0;
		uint32_t depth = 0; // 0 for 2D textures.
		int format = 0; // The image format number.
		int64_t bytes = 0;
		String path;
	};

	// The timings of one area of a profiled frame, in milliseconds.
	struct FrameProfileArea {
		String name;
		double gpu_msec = 0.0;
		double cpu_msec = 0.0;
	};

	static RenderingServer *get_singleton() { return singleton; }

	// Nothing is drawn: no texture lives and no frame is profiled.
	virtual void texture_debug_usage(List<TextureInfo> *r_info) {}
	virtual void set_frame_profiling_enabled(bool p_enable) {}
	virtual Vector<FrameProfileArea> get_frame_profile() { return Vector<FrameProfileArea>(); }
	virtual uint64_t get_frame_profile_frame() { return 0; }
	virtual String get_video_adapter_name() const { return String(); }

	// Whether the renderer supports a texture-compression family ("rgtc", "bptc", "s3tc", "etc2", "astc");
	// with no renderer behind the server, none.
	virtual bool has_os_feature(const String &p_feature) const { return false; }

	// Nothing is drawn, so every count and every amount of memory is 0.
	virtual uint64_t get_rendering_info(RenderingInfo p_info) const { return 0; }

	void init() {}
	void finish() {}

	// Waits until the commands queued so far have run; with nothing behind it there is nothing to wait for.
	void sync() {}
	// Draws one frame; p_frame_step is the frame's scaled process step.
	void draw(bool p_present, double p_frame_step);
	// Whether anything changed since the last frame that would need drawing.
	bool has_changed() const { return false; }

	void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }
	// Prints each frame's GPU times; with nothing drawn there are none to print.
	void set_print_gpu_profile(bool p_enable) { print_gpu_profile = p_enable; }
	bool is_printing_gpu_profile() const { return print_gpu_profile; }
	bool is_render_loop_enabled() const { return render_loop_enabled; }

	// The picture shown, on p_color, until the first frame is drawn: scaled to the window when
	// p_scale, filtered when p_use_filter. Kept for the renderer that will draw it.
	void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) {
		boot_image = p_image;
		boot_image_color = p_color;
		boot_image_scaled = p_scale;
		boot_image_filtered = p_use_filter;
	}
	Ref<Image> get_boot_image() const { return boot_image; }
	Color get_boot_image_color() const { return boot_image_color; }
	bool is_boot_image_scaled() const { return boot_image_scaled; }
	bool is_boot_image_filtered() const { return boot_image_filtered; }

	// The colour a viewport is cleared to when nothing says otherwise.
	void set_default_clear_color(const Color &p_color) { default_clear_color = p_color; }
	Color get_default_clear_color() const { return default_clear_color; }

	// Physics interpolation: the tree switches it, marks where each physics step begins and asks
	// for the per-frame update before drawing. With nothing drawn there is nothing to interpolate;
	// the switch is kept so that the renderer behind the server starts in the project's mode.
	virtual void set_physics_interpolation_enabled(bool p_enabled) { physics_interpolation = p_enabled; }
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }
	virtual void tick() {}
	virtual void pre_draw(bool p_will_draw) {}

	// The frame of a window as the movie writer reads it back: the viewport drawn into the window, its
	// render target texture and that texture's picture, with the time the viewport took. Nothing is
	// drawn, so no viewport is attached to any window and no texture has a picture.
	virtual RID viewport_find_from_screen_attachment(int p_screen) const { return RID(); }
	virtual RID viewport_get_texture(RID p_viewport) const { return RID(); }
	virtual Ref<Image> texture_2d_get(RID p_texture) const { return Ref<Image>(); }
	virtual bool viewport_is_using_hdr_2d(RID p_viewport) const { return false; }
	virtual void viewport_set_measure_render_time(RID p_viewport, bool p_enable) {}
	// Milliseconds.
	virtual double viewport_get_measured_render_time_cpu(RID p_viewport) const { return 0.0; }
	virtual double viewport_get_measured_render_time_gpu(RID p_viewport) const { return 0.0; }
	virtual double get_frame_setup_time_cpu() const { return 0.0; }

	uint64_t get_frames_drawn() const { return frames_drawn; }
	double get_total_time() const { return total_time; }

	RenderingServer();
	~RenderingServer() override;
};
