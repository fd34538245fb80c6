#pragma once

// Viewport: a node that the nodes below it are drawn into and receive input through.
//
// This is the part the scene tree and start-up rely on: a viewport is its own nodes' viewport (the
// tree finds it by type on entry), its instance id names the input groups of the nodes that want
// input, it tells whether the event being dispatched has been handled, and it keeps the rendering
// settings that the tree and start-up apply to the root. Drawing, worlds, audio listeners and input
// routing build on these.

#include "scene/main/node.h"

class Viewport : public Node {
	OVCLASS(Viewport, Node);

	bool input_handled = false;

	int msaa_2d = 0;
	int msaa_3d = 0;
	bool transparent_background = false;
	bool use_hdr_2d = false;
	int screen_space_aa = 0;
	bool use_taa = false;
	bool use_debanding = false;
	bool use_occlusion_culling = false;
	float mesh_lod_threshold = 1.0;
	bool snap_2d_transforms_to_pixel = false;
	bool snap_2d_vertices_to_pixel = false;
	int vrs_mode = 0;
	int positional_shadow_atlas_size = 2048;
	bool positional_shadow_atlas_16_bits = true;
	int positional_shadow_atlas_quadrant_subdiv[4] = { 0, 0, 0, 0 };
	int sdf_oversize = 0;
	int sdf_scale = 0;
	bool physics_object_picking = false;
	bool audio_listener_2d = false;
	bool audio_listener_3d = false;
	bool embedding_subwindows = false;
	bool snap_controls_to_pixels = true;
	int default_canvas_item_texture_filter = 0;
	int default_canvas_item_texture_repeat = 0;

public:
	// The input event being dispatched was consumed; further nodes do not receive it.
	void set_input_as_handled() { input_handled = true; }
	bool is_input_handled() const { return input_handled; }
	// Starts the dispatch of a new event.
	void clear_input_handled() { input_handled = false; }

	// The window that displays this viewport: the nearest window among it and its ancestors.
	Window *get_base_window() const;

	void set_msaa_2d(int p_msaa) { msaa_2d = p_msaa; }
	int get_msaa_2d() const { return msaa_2d; }
	void set_msaa_3d(int p_msaa) { msaa_3d = p_msaa; }
	int get_msaa_3d() const { return msaa_3d; }
	void set_transparent_background(bool p_enable) { transparent_background = p_enable; }
	bool has_transparent_background() const { return transparent_background; }
	void set_use_hdr_2d(bool p_enable) { use_hdr_2d = p_enable; }
	bool is_using_hdr_2d() const { return use_hdr_2d; }
	void set_screen_space_aa(int p_screen_space_aa) { screen_space_aa = p_screen_space_aa; }
	int get_screen_space_aa() const { return screen_space_aa; }
	void set_use_taa(bool p_use_taa) { use_taa = p_use_taa; }
	bool is_using_taa() const { return use_taa; }
	void set_use_debanding(bool p_use_debanding) { use_debanding = p_use_debanding; }
	bool is_using_debanding() const { return use_debanding; }
	void set_use_occlusion_culling(bool p_enable) { use_occlusion_culling = p_enable; }
	bool is_using_occlusion_culling() const { return use_occlusion_culling; }
	void set_mesh_lod_threshold(float p_pixels) { mesh_lod_threshold = p_pixels; }
	float get_mesh_lod_threshold() const { return mesh_lod_threshold; }
	void set_snap_2d_transforms_to_pixel(bool p_enable) { snap_2d_transforms_to_pixel = p_enable; }
	bool is_snap_2d_transforms_to_pixel_enabled() const { return snap_2d_transforms_to_pixel; }
	void set_snap_2d_vertices_to_pixel(bool p_enable) { snap_2d_vertices_to_pixel = p_enable; }
	bool is_snap_2d_vertices_to_pixel_enabled() const { return snap_2d_vertices_to_pixel; }
	void set_vrs_mode(int p_vrs_mode) { vrs_mode = p_vrs_mode; }
	int get_vrs_mode() const { return vrs_mode; }
	void set_positional_shadow_atlas_size(int p_size) { positional_shadow_atlas_size = p_size; }
	int get_positional_shadow_atlas_size() const { return positional_shadow_atlas_size; }
	void set_positional_shadow_atlas_16_bits(bool p_16_bits) { positional_shadow_atlas_16_bits = p_16_bits; }
	bool get_positional_shadow_atlas_16_bits() const { return positional_shadow_atlas_16_bits; }
	void set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, int p_subdiv);
	int get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const;
	void set_sdf_oversize(int p_sdf_oversize) { sdf_oversize = p_sdf_oversize; }
	int get_sdf_oversize() const { return sdf_oversize; }
	void set_sdf_scale(int p_sdf_scale) { sdf_scale = p_sdf_scale; }
	int get_sdf_scale() const { return sdf_scale; }
	void set_physics_object_picking(bool p_enable) { physics_object_picking = p_enable; }
	bool get_physics_object_picking() const { return physics_object_picking; }
	void set_as_audio_listener_2d(bool p_enable) { audio_listener_2d = p_enable; }
	bool is_audio_listener_2d() const { return audio_listener_2d; }
	void set_as_audio_listener_3d(bool p_enable) { audio_listener_3d = p_enable; }
	bool is_audio_listener_3d() const { return audio_listener_3d; }
	void set_embedding_subwindows(bool p_embed) { embedding_subwindows = p_embed; }
	bool is_embedding_subwindows() const { return embedding_subwindows; }
	void set_snap_controls_to_pixels(bool p_enable) { snap_controls_to_pixels = p_enable; }
	bool is_snap_controls_to_pixels_enabled() const { return snap_controls_to_pixels; }
	void set_default_canvas_item_texture_filter(int p_filter) { default_canvas_item_texture_filter = p_filter; }
	int get_default_canvas_item_texture_filter() const { return default_canvas_item_texture_filter; }
	void set_default_canvas_item_texture_repeat(int p_repeat) { default_canvas_item_texture_repeat = p_repeat; }
	int get_default_canvas_item_texture_repeat() const { return default_canvas_item_texture_repeat; }
};
