#pragma once

// Registers the scene classes with the class registry, so that scripts and scene files find them by
// name, and starts the counter of automatic node names.
void register_scene_types();
void unregister_scene_types();
