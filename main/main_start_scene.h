#pragma once

// The steps of the main-loop start that fill a scene tree with the project's content: the autoloads
// and the main scene. Main::start calls them in that order once the tree is the main loop and before
// the first frame; both run on the main thread.

#include "core/error/error_list.h"

class SceneTree;
class String;

// Makes every autoload of the project in the project's order and, only once all of them exist, adds
// them as children of the tree's root in that order. An autoload that cannot be made is reported and
// left out; the others go on.
void start_add_autoloads(SceneTree *p_tree);

// Loads the scene at p_local_path (a project path), instantiates it and makes it the tree's current
// scene. ERR_CANT_OPEN, reported as "Failed loading scene: <path>.", when no scene results.
Error start_add_main_scene(SceneTree *p_tree, const String &p_local_path);
