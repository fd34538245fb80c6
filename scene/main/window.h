#pragma once

// Window: a viewport shown in a window of the display server. The scene tree's root is one.
//
// This is the part the scene tree and start-up rely on: the three requests the tree listens to
// ("close_requested", "go_back_requested", "focus_entered"), the title and minimum size, the
// content-scale settings start-up applies to the root, and the exclusive child window that
// Node::get_last_exclusive_window follows. Showing windows, sizing and embedding build on these.

#include "core/math/vector2i.h"
#include "scene/main/viewport.h"

class Window : public Viewport {
	OVCLASS(Window, Viewport);

public:
	enum ContentScaleMode {
		CONTENT_SCALE_MODE_DISABLED,
		CONTENT_SCALE_MODE_CANVAS_ITEMS,
		CONTENT_SCALE_MODE_VIEWPORT,
	};

	enum ContentScaleAspect {
		CONTENT_SCALE_ASPECT_IGNORE,
		CONTENT_SCALE_ASPECT_KEEP,
		CONTENT_SCALE_ASPECT_KEEP_WIDTH,
		CONTENT_SCALE_ASPECT_KEEP_HEIGHT,
		CONTENT_SCALE_ASPECT_EXPAND,
	};

	enum ContentScaleStretch {
		CONTENT_SCALE_STRETCH_FRACTIONAL,
		CONTENT_SCALE_STRETCH_INTEGER,
	};

private:
	String title;
	Size2i min_size;
	Window *exclusive_child = nullptr;
	ContentScaleMode content_scale_mode = CONTENT_SCALE_MODE_DISABLED;
	ContentScaleAspect content_scale_aspect = CONTENT_SCALE_ASPECT_IGNORE;
	ContentScaleStretch content_scale_stretch = CONTENT_SCALE_STRETCH_FRACTIONAL;
	Size2i content_scale_size;
	float content_scale_factor = 1.0;
	bool use_font_oversampling = true;

protected:
	static void _bind_methods();

public:
	void set_title(const String &p_title) { title = p_title; }
	String get_title() const { return title; }
	void set_min_size(const Size2i &p_min_size) { min_size = p_min_size; }
	Size2i get_min_size() const { return min_size; }

	// The child window that takes all input while shown, or null.
	Window *get_exclusive_child() const { return exclusive_child; }
	void set_exclusive_child(Window *p_child) { exclusive_child = p_child; }

	// Refreshes the shape of the mouse cursor over the window; nothing is shown yet.
	void update_mouse_cursor_state() {}

	void set_content_scale_mode(ContentScaleMode p_mode) { content_scale_mode = p_mode; }
	ContentScaleMode get_content_scale_mode() const { return content_scale_mode; }
	void set_content_scale_aspect(ContentScaleAspect p_aspect) { content_scale_aspect = p_aspect; }
	ContentScaleAspect get_content_scale_aspect() const { return content_scale_aspect; }
	void set_content_scale_stretch(ContentScaleStretch p_stretch) { content_scale_stretch = p_stretch; }
	ContentScaleStretch get_content_scale_stretch() const { return content_scale_stretch; }
	void set_content_scale_size(const Size2i &p_size) { content_scale_size = p_size; }
	Size2i get_content_scale_size() const { return content_scale_size; }
	void set_content_scale_factor(float p_factor) { content_scale_factor = p_factor; }
	float get_content_scale_factor() const { return content_scale_factor; }
	void set_use_font_oversampling(bool p_oversampling) { use_font_oversampling = p_oversampling; }
	bool is_using_font_oversampling() const { return use_font_oversampling; }
};

VARIANT_ENUM_CAST(Window::ContentScaleMode);
VARIANT_ENUM_CAST(Window::ContentScaleAspect);
VARIANT_ENUM_CAST(Window::ContentScaleStretch);
