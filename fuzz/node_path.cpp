// Parses arbitrary UTF-8 as a node path and checks what callers rely on: every name and subname is
// a non-empty text free of its separators, the text form parses again to an equal path with the
// same hash and the same text, and the rearranging operations keep their own invariants.

#include "core/string/node_path.h"
#include "fuzz/fuzz_quiet.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	return 0;
}

static void fuzz_node_path_check_names(const Vector<StringName> &p_names, bool p_subnames) {
	for (const StringName &name : p_names) {
		const String text = name;
		if (text.is_empty()) {
			abort();
		}
		for (int64_t i = 0; i < text.length(); i++) {
			if (text[i] == ':' || (!p_subnames && text[i] == '/')) {
				abort();
			}
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	const NodePath path(text);

	fuzz_node_path_check_names(path.get_names(), false);
	fuzz_node_path_check_names(path.get_subnames(), true);
	if (path.is_empty() != (path.get_name_count() == 0 && path.get_subname_count() == 0 && !path.is_absolute())) {
		abort();
	}

	const String back = path;
	const NodePath again(back);
	if (again != path || again.hash() != path.hash() || !(String(again) == back)) {
		abort();
	}
	if (path.slice(0, INT_MAX) != path) {
		abort();
	}

	const NodePath simplified = path.simplified();
	if (simplified.simplified() != simplified || simplified.get_subnames() != path.get_subnames() || simplified.is_absolute() != path.is_absolute()) {
		abort();
	}
	if (!path.is_empty() && path.get_name_count() > 0) {
		const NodePath property = path.get_as_property_path();
		if (property.get_name_count() != 0 || property.get_subname_count() != path.get_subname_count() + 1) {
			abort();
		}
	}
	return 0;
}
