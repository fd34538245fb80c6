#pragma once

// The driver layer's registration points: the core one installs the PNG loader and saver right after the
// core types, so PNG is the first image format loader; the scene-level pair has nothing to do yet.

void register_core_driver_types();
void unregister_core_driver_types();

void register_driver_types();
void unregister_driver_types();
