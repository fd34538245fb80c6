// Reads the input as a text scene or resource: the load (instantiating a scene it gives), the class
// scan and the header queries. Damaged tags, values and references give errors with nothing created
// of classes that are not resources or nodes; a load answers a resource exactly when it succeeds.

#include "fuzz/fuzz_text_resource.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_text_resource_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > FUZZ_TEXT_RESOURCE_MAX_INPUT) {
		return 0;
	}
	// A copy of exactly the input's size, so that the sanitizer sees any read beyond it.
	const std::vector<uint8_t> bytes(data, data + size);
	{
		ResourceLoaderText loader;
		fuzz_text_resource_name(loader, "res://fuzz.oscn");
		loader.open(fuzz_text_resource_file(bytes));
		const Error err = loader.load();
		const Ref<Resource> res = loader.get_resource();
		if (res.is_null() != (err != OK)) {
			abort();
		}
		const Ref<PackedScene> scene = res;
		if (scene.is_valid()) {
			Node *root = scene->instantiate();
			if (root) {
				memdelete(root);
			}
			// A loaded state holds only records that index inside their tables.
			if (!scene->get_state()->is_valid()) {
				abort();
			}
		}
	}
	{
		ResourceLoaderText loader;
		fuzz_text_resource_name(loader, "res://fuzz.ores");
		loader.open(fuzz_text_resource_file(bytes));
		HashSet<StringName> classes;
		loader.get_classes_used(&classes);
	}
	ResourceLoaderText recognizer;
	fuzz_text_resource_name(recognizer, "res://fuzz.ores");
	recognizer.recognize(fuzz_text_resource_file(bytes));
	recognizer.recognize_script_class(fuzz_text_resource_file(bytes));
	recognizer.get_uid(fuzz_text_resource_file(bytes));
	ResourceLoaderText dependencies;
	fuzz_text_resource_name(dependencies, "res://dir/fuzz.oscn");
	List<String> list;
	dependencies.get_dependencies(fuzz_text_resource_file(bytes), &list, size & 1);
	return 0;
}
