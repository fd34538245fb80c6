#pragma once

// Small in-memory format loaders and savers for the resource tests: a loader serves the resources
// of a table by path, a saver records what it was asked to write, and a fixture leaves the loader
// and saver lists as it found them.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "tests/core/io/io_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace resource_test {

class MemoryResource : public Resource {
	OVCLASS(MemoryResource, Resource);

public:
	int value = 0;
};

// Serves "<path>" from its table for the extensions it lists; a path in the table with a null entry
// is recognized and fails with `fail_error`.
class MemoryLoader : public ResourceFormatLoader {
	OVCLASS(MemoryLoader, ResourceFormatLoader);

public:
	Vector<String> extensions;
	HashMap<String, int> values;
	Error fail_error = ERR_FILE_CORRUPT;
	std::atomic<int> load_count = 0;
	// Runs inside load, before the resource is made (to block, to load nested paths, ...).
	std::function<void(const String &)> on_load;
	// Written to the load's progress before on_load runs, when not negative.
	float report_progress = -1.0f;
	// A path in `values` that loads as nothing while leaving the error untouched.
	String silent_failure;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		load_count++;
		if (r_progress && report_progress >= 0.0f) {
			*r_progress = report_progress;
		}
		if (p_path == silent_failure) {
			return Ref<Resource>();
		}
		if (on_load) {
			on_load(p_path);
		}
		const int *value = values.getptr(p_path);
		if (value == nullptr || *value < 0) {
			if (r_error) {
				*r_error = fail_error;
			}
			return Ref<Resource>();
		}
		Ref<MemoryResource> res;
		res.instantiate();
		res->value = *value;
		res->set_name(itos(*value));
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
	bool handles_type(const String &p_type) const override { return p_type == "MemoryResource" || p_type == "Resource"; }
	String get_resource_type(const String &p_path) const override { return values.has(p_path) ? "MemoryResource" : ""; }

	MemoryLoader() {}
	MemoryLoader(std::initializer_list<const char *> p_extensions) {
		for (const char *extension : p_extensions) {
			extensions.push_back(extension);
		}
	}
};

// Leaves the loader and saver lists empty after each test, whatever the test registered, with the
// file drivers in place for the side-file lookups of every load.
class ResourceListsTest : public testing::Test {
protected:
	void SetUp() override { io_test::register_unix_drivers(); }

	Vector<Ref<ResourceFormatLoader>> added_loaders;
	Vector<Ref<ResourceFormatSaver>> added_savers;

	Ref<MemoryLoader> add_loader(std::initializer_list<const char *> p_extensions, bool p_at_front = false) {
		Ref<MemoryLoader> loader = memnew(MemoryLoader(p_extensions));
		ResourceLoader::add_resource_format_loader(loader, p_at_front);
		added_loaders.push_back(loader);
		return loader;
	}
	void add_saver(const Ref<ResourceFormatSaver> &p_saver, bool p_at_front = false) {
		ResourceSaver::add_resource_format_saver(p_saver, p_at_front);
		added_savers.push_back(p_saver);
	}

	void TearDown() override {
		while (ResourceLoader::get_loader_count() > 0) {
			ResourceLoader::remove_resource_format_loader(ResourceLoader::get_loader(0));
		}
		while (ResourceSaver::get_saver_count() > 0) {
			ResourceSaver::remove_resource_format_saver(ResourceSaver::get_saver(0));
		}
	}
};

} // namespace resource_test
