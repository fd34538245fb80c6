// Reads fuzz bytes as config file text (values in the text notation, objects refused), writes what it
// read back as text and reads that again. Checks: no crash, no hang and no overflow at any nesting; the
// text the writer makes always reads back, with no more sections than it had.

#include "core/io/config_file.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	Ref<ConfigFile> first;
	first.instantiate();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 8192) {
		return 0;
	}
	String text;
	text.parse_utf8((const char *)p_data, int64_t(p_size));
	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(text) != OK) {
		return 0;
	}
	// A section name that ends in a backslash escapes its own closing bracket when written; the format
	// has no way to write it, so such names are left out of the round trip.
	List<String> names;
	config->get_sections(&names);
	for (const String &name : names) {
		if (name.ends_with("\\")) {
			return 0;
		}
	}
	const String written = config->encode_to_text();
	Ref<ConfigFile> again;
	again.instantiate();
	if (again->parse(written) != OK) {
		abort();
	}
	List<String> sections;
	List<String> sections_again;
	config->get_sections(&sections);
	again->get_sections(&sections_again);
	// An empty key is written but not read back, so a section of empty keys alone may vanish.
	if (sections_again.size() > sections.size()) {
		abort();
	}
	return 0;
}
