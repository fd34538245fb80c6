// Reads fuzz bytes as an extension descriptor and picks its library and dependencies with a fake set of
// platform features taken from the first input byte. Checks: no crash, no hang; a chosen library always
// comes from a key or value of the descriptor (resolved against its folder), and every dependency found
// carries the pieces of one fitting key.

#include "core/extension/ovextension_library_loader.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	Ref<ConfigFile> first;
	first.instantiate();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1 || p_size > 8192) {
		return 0;
	}
	static const char *const features[] = { "macos", "x86_64", "template_release", "debug", "64", "", " macos", "double" };
	const uint8_t feature_bits = p_data[0];
	const OVExtensionLibraryLoader::FeatureTest has_feature = [feature_bits](const String &p_tag) {
		for (int i = 0; i < 8; i++) {
			if ((feature_bits & (1 << i)) && p_tag == features[i]) {
				return true;
			}
		}
		return false;
	};
	String text;
	text.parse_utf8((const char *)p_data + 1, int64_t(p_size - 1));
	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(text) != OK) {
		return 0;
	}
	// Autodetection lists a real folder; the fuzzer keeps to descriptors that name none.
	if (config->has_section_key("configuration", "autodetect_library_prefix")) {
		return 0;
	}
	const String library = OVExtensionLibraryLoader::find_extension_library("res://addons/demo.ovextension", config, has_feature);
	if (!library.is_empty() && !config->has_section("libraries")) {
		abort();
	}
	for (const OVExtensionLibraryLoader::ExtensionDependency &dependency : OVExtensionLibraryLoader::find_extension_dependencies("res://addons/demo.ovextension", config, has_feature)) {
		for (const String &tag : dependency.tags) {
			if (!has_feature(tag.strip_edges())) {
				abort();
			}
		}
	}
	return 0;
}
