#pragma once

// What the binary resource fuzz targets share: a few classes to create and one run of the reader and
// its queries over bytes in memory (files on disk would spend the time opening files). Loads ignore
// the resource cache, so that no input leaves state behind for the next.

#include "core/io/file_access_memory.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "fuzz/fuzz_io_support.h"

#include <vector>

// Inputs beyond this only repeat what smaller ones show and slow the run.
static constexpr size_t FUZZ_RESOURCE_BINARY_MAX_INPUT = 1 << 16;

inline void fuzz_resource_binary_setup() {
	fuzz_io_setup();
	Variant::register_types();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>();
	// A class that is not a resource, for the check that files never create one.
	ClassDB::register_class<RefCounted>();
}

inline Ref<FileAccess> fuzz_resource_binary_file(const std::vector<uint8_t> &p_bytes) {
	static const uint8_t nothing = 0;
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_bytes.empty() ? &nothing : p_bytes.data(), p_bytes.size());
	return f;
}

inline ResourceLoaderBinary fuzz_resource_binary_reader() {
	ResourceLoaderBinary reader;
	reader.set_local_path("res://fuzz.res");
	reader.set_res_path("res://fuzz.res");
	reader.set_cache_modes(ResourceFormatLoader::CACHE_MODE_IGNORE);
	return reader;
}

// p_queries adds the header-only queries, each of which reads the file again.
inline void fuzz_resource_binary_run(const std::vector<uint8_t> &p_bytes, bool p_queries = true) {
	// Unknown classes become placeholders on every other run, so both paths are explored.
	static bool placeholders = false;
	placeholders = !placeholders;
	ResourceLoader::set_create_missing_resources_if_class_unavailable(placeholders);
	{
		ResourceLoaderBinary reader = fuzz_resource_binary_reader();
		reader.open(fuzz_resource_binary_file(p_bytes));
		const Error err = reader.load();
		if (reader.get_resource().is_null() != (err != OK)) {
			abort();
		}
	}
	if (!p_queries) {
		return;
	}
	fuzz_resource_binary_reader().recognize(fuzz_resource_binary_file(p_bytes));
	fuzz_resource_binary_reader().recognize_script_class(fuzz_resource_binary_file(p_bytes));
	List<String> dependencies;
	fuzz_resource_binary_reader().get_dependencies(fuzz_resource_binary_file(p_bytes), &dependencies, true);
	HashSet<StringName> classes;
	fuzz_resource_binary_reader().get_classes_used(fuzz_resource_binary_file(p_bytes), &classes);
}
