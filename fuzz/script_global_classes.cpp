// Feeds global script class lists made from fuzz bytes to the script server: each group of bytes is one
// element, with class and base names from a small alphabet (so that replacing a record can close a loop
// of bases), some keys left out and flags set at random. Then every class's path and native base are
// asked for and the list is sorted. Checks: no crash and no endless walk up a loop of bases.

#include "core/object/script_language.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 1024) {
		return 0;
	}
	static const char *const names[] = { "A", "B", "C", "Node", "alpha", "Zeta", "", "A" };
	static const char *const keys[] = { "class", "language", "path", "base", "is_abstract", "is_tool" };
	Array list;
	for (size_t i = 0; i + 2 < p_size; i += 3) {
		const uint8_t shape = p_data[i];
		Dictionary element;
		const Variant values[] = { names[p_data[i + 1] & 7], "OVScript", String("res://") + names[p_data[i + 2] & 7] + ".ovs", names[(p_data[i + 2] >> 3) & 7], (shape & 0x40) != 0, (shape & 0x80) != 0 };
		for (int k = 0; k < 6; k++) {
			// One key in eight is left out, which skips the element.
			if (((shape >> (k % 6)) & 7) != 7 || k != (shape & 7)) {
				element[keys[k]] = values[k];
			}
		}
		list.push_back(element);
	}
	ScriptServer::add_global_class_list(list);
	List<StringName> classes;
	ScriptServer::get_global_class_list(&classes);
	for (const StringName &name : classes) {
		ScriptServer::get_global_class_native_base(name);
		ScriptServer::get_global_class_path(name);
	}
	// The table is process-wide: each input starts from an empty one.
	ScriptServer::finish_languages();
	return 0;
}
