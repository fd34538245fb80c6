#pragma once

// The values the start-up phases hand to each other. The command line and the first set-up phase
// fill them, its failure path empties the driver names, and the second phase and the frame loop read
// them. They hold their initial values from process start; nothing re-initialises them, so a test
// that runs set-up twice resets what it changed (reset_startup_values).
//
// Main thread only: they are written before any other engine thread exists and read afterwards.

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <cstdint>

class Engine;
class InputMap;
class MessageQueue;
class MovieWriter;
class PackedData;
class Performance;
class ProjectSettings;
class TranslationServer;

// The objects the first phase creates. The clean-up at exit deletes them (and empties the pointers);
// a failing first phase deletes them itself.
inline Engine *engine = nullptr;
inline InputMap *input_map = nullptr;
inline ProjectSettings *globals = nullptr;
inline TranslationServer *translation_server = nullptr;
inline PackedData *packed_data = nullptr;
inline MessageQueue *message_queue = nullptr;
inline Performance *performance = nullptr;

// Command line.
inline bool help_requested = false;
inline String cmdline_locale;
inline String log_file_path;
inline int64_t quit_after = 0; // Process frames before quitting; 0 never.
inline int64_t editor_pid = 0;
inline int64_t parent_window_id = 0;
inline bool profiling_enabled = false;
inline bool render_loop_disabled = false;
inline bool print_fps_enabled = false;
inline bool profile_gpu = false;
inline int max_fps_override = -1; // -1: the project's "application/run/max_fps" holds.
inline int fixed_fps = -1;        // -1: real-time pacing.
// The registered writer recording the run, chosen by the second phase from "--write-movie"; not owned.
inline MovieWriter *movie_writer = nullptr;

// Drivers. The rendering pair is validated and lower-cased by set-up; the others are read by setup2.
inline String display_driver;
inline String text_driver;
inline String tablet_driver;
inline String rendering_method;
inline String rendering_driver;
inline int audio_driver_index = -1;
inline int audio_latency_override = 0; // Milliseconds; 0 or less keeps the project's latency.
inline int frame_delay_msec = 0;

// The main window. window_mode and vsync_mode hold DisplayServer enumeration values; bit n of
// window_flags is window flag n.
inline Vector2i window_size = Vector2i(1152, 648);
inline bool window_size_forced = false;
inline int window_mode = 0;
inline uint32_t window_flags = 0;
inline Vector2 start_position;
inline bool start_position_given = false;
inline int start_screen = -2; // The primary screen.
inline bool start_screen_given = false;
inline bool start_fullscreen = false;
inline bool start_maximized = false;
inline bool start_windowed = false;
inline bool start_always_on_top = false;
inline bool single_window = false;
inline int vsync_mode = 1; // Enabled.
inline bool vsync_disabled = false;
inline int handheld_orientation = 0;
inline Color boot_splash_bg_color = Color(0.14, 0.14, 0.14);

// Puts every value above back to its initial value.
void reset_startup_values();

// Deletes the object a start-up pointer holds, if any, and empties the pointer.
template <typename T>
void delete_startup_object(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}
