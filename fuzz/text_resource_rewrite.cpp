// Rewrites the input, written as a text scene, in place: its dependencies renamed, then its UID
// replaced. Whatever the input, the file is never lost: a failed rewrite leaves it byte for byte as
// it was, and a UID written is the UID read back.

#include "fuzz/fuzz_text_resource.h"

namespace {

std::vector<uint8_t> read_back(const String &p_path) {
	std::vector<uint8_t> bytes;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		abort();
	}
	bytes.resize(f->get_length());
	if (!bytes.empty()) {
		f->get_buffer(bytes.data(), bytes.size());
	}
	return bytes;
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
	const String path = fuzz_io_write("oscn", data, size);
	const std::vector<uint8_t> before(data, data + size);

	HashMap<String, String> map;
	map["res://a.png"] = "res://renamed/a.png";
	map[path.get_base_dir().path_join("near.oscn")] = path.get_base_dir().path_join("sub/near.oscn");
	if (ResourceFormatLoaderText::singleton->rename_dependencies(path, map) != OK && read_back(path) != before) {
		abort();
	}

	const std::vector<uint8_t> renamed = read_back(path);
	const int64_t uid = int64_t(size) * 7919 + 1;
	if (ResourceFormatSaverText::singleton->set_uid(path, uid) == OK) {
		if (ResourceFormatLoaderText::singleton->get_resource_uid(path) != uid) {
			abort();
		}
	} else if (read_back(path) != renamed) {
		abort();
	}
	return 0;
}
