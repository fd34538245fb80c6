#pragma once

// Shared by the image codec fuzz targets: the engine types an image needs, set up once and cleaned up
// at exit, with the engine's output switched off.

#include "core/object/class_db.h"
#include "fuzz/fuzz_support.h"

inline void fuzz_image_initialize() {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
}
