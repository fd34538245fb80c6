// Loads the input as a text resource or scene and, when it loads, saves it, loads the saved file and
// saves that again: the two saved files are byte for byte the same.

#include "fuzz/fuzz_text_resource.h"

namespace {

std::vector<uint8_t> file_bytes(const String &p_path) {
	std::vector<uint8_t> bytes;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_valid()) {
		bytes.resize(f->get_length());
		if (!bytes.empty()) {
			f->get_buffer(bytes.data(), bytes.size());
		}
	}
	return bytes;
}

Ref<Resource> load_text(const std::vector<uint8_t> &p_bytes, const String &p_path) {
	ResourceLoaderText loader;
	fuzz_text_resource_name(loader, p_path.utf8().get_data());
	loader.open(fuzz_text_resource_file(p_bytes));
	return loader.load() == OK ? loader.get_resource() : Ref<Resource>();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_text_resource_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > FUZZ_TEXT_RESOURCE_MAX_INPUT) {
		return 0;
	}
	// The first byte picks the form: a scene or a resource.
	const bool scene = size > 4 && data[0] == '[' && data[4] == 's';
	const char *extension = scene ? "oscn" : "ores";
	const String path = fuzz_io_write(extension, nullptr, 0);
	const Ref<Resource> res = load_text(std::vector<uint8_t>(data, data + size), path);
	if (res.is_null() || ResourceFormatSaverText::singleton->save(res, path) != OK) {
		return 0;
	}
	const std::vector<uint8_t> first = file_bytes(path);
	const Ref<Resource> again = load_text(first, path);
	if (again.is_null()) {
		abort();
	}
	if (ResourceFormatSaverText::singleton->save(again, path) != OK || file_bytes(path) != first) {
		abort();
	}
	return 0;
}
