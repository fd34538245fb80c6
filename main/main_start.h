#pragma once

// What the main-loop start reads from the command line, and the state the start-up phases share with
// it that the first phase does not own: whether the second phase completed.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

// Set at the very end of the second set-up phase; the main-loop start and the clean-up refuse to run
// without it.
inline bool _start_success = false;

struct StartArguments {
	String script; // After "-s" or "--script".
	String main_loop_type; // After "--main-loop".
	String game_path; // The first positional argument when it names a scene or resource file.
	String positional_arg; // The first argument that is not an option.
	bool check_only = false; // "--check-only".
	bool missing_export_preset = false; // The last argument begins with "--export-".
};

// Walks the arguments once, in order.
StartArguments parse_start_arguments(const List<String> &p_args);

class SceneTree;

// Fills a scene tree that is the main loop: autoloads, the root window's stretch, title and canvas
// defaults, the main scene as the current scene and the project's icon (r_has_icon tells whether one
// was set). 0, or 1 when the main scene does not load.
int start_scene_tree(SceneTree *p_tree, const StartArguments &p_args, bool &r_has_icon);

// The project path of a scene given on the command line: "\" becomes "/", an absolute path stays,
// a relative one is taken from the data pack or the current folder, then localised. Fails only when
// no file-system folder access can be made.
Error localize_game_path(const String &p_path, String &r_local_path);
