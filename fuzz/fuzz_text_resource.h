#pragma once

// What the text scene and resource fuzz targets share: the scene classes with the text loader and
// saver, a small resource class with the kinds of properties files set, and readers of the input as
// a text file held in memory. Loads ignore the resource cache, so no input leaves state behind.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/file_access_memory.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "fuzz/fuzz_io_support.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/resource_format_text.h"

#include <sanitizer/lsan_interface.h>

#include <vector>

// Inputs beyond this only repeat what smaller ones show and slow the run.
static constexpr size_t FUZZ_TEXT_RESOURCE_MAX_INPUT = 1 << 13;

class FuzzTextResource : public Resource {
	OVCLASS(FuzzTextResource, Resource);

	int64_t value = 0;
	Ref<Resource> child;
	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &FuzzTextResource::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &FuzzTextResource::get_value);
		ClassDB::bind_method(D_METHOD("set_child", "child"), &FuzzTextResource::set_child);
		ClassDB::bind_method(D_METHOD("get_child"), &FuzzTextResource::get_child);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &FuzzTextResource::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &FuzzTextResource::get_items);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "child", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_child", "get_child");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items", PROPERTY_HINT_TYPE_STRING, "2:"), "set_items", "get_items");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	// A child that would make a cycle is refused, as no file can describe one.
	void set_child(const Ref<Resource> &p_child) { child = p_child.ptr() == this ? Ref<Resource>() : p_child; }
	Ref<Resource> get_child() const { return child; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }

	FuzzTextResource() { items.set_typed(Variant::INT, StringName(), Variant()); }
};

inline void fuzz_text_resource_setup() {
	fuzz_io_setup();
	Variant::register_types();
	Thread::make_main_thread();
	// The engine's long-lived records are made once, not counted as the first input's leaks.
	__lsan_disable();
	memnew(Engine);
	memnew(ProjectSettings);
	memnew(MessageQueue);
	register_scene_types();
	ClassDB::register_class<FuzzTextResource>();
	__lsan_enable();
}

inline Ref<FileAccess> fuzz_text_resource_file(const std::vector<uint8_t> &p_bytes) {
	static const uint8_t nothing = 0;
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_bytes.empty() ? &nothing : p_bytes.data(), p_bytes.size());
	return f;
}

inline void fuzz_text_resource_name(ResourceLoaderText &r_loader, const char *p_path) {
	r_loader.set_local_path(p_path);
	r_loader.set_res_path(p_path);
	r_loader.set_cache_modes(ResourceFormatLoader::CACHE_MODE_IGNORE);
}
