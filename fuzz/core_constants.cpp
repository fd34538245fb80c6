// Turns arbitrary text into an enumeration's dotted class name and asks the global constant table
// about it. The dotted form never holds "::", converting it again changes nothing, and a text without
// "::" stays as it is. A name the table knows resolves to an index whose record carries that name;
// an enumeration it knows lists only constants filed under it; anything else leaves the caller's map
// as it was. An index taken from the input never stops the process.

#include "core/core_constants.h"
#include "core/variant/type_info.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	register_global_constants();
	return 0;
}

static void fuzz_core_constants_check_dotted(const String &p_text) {
	const String dotted = enum_name_to_dotted_class_name(p_text);
	if (dotted.contains("::") || String(enum_name_to_dotted_class_name(dotted)) != dotted) {
		abort();
	}
	if (!p_text.contains("::") && dotted != p_text) {
		abort();
	}
}

static void fuzz_core_constants_check_queries(const StringName &p_name) {
	if (CoreConstants::is_global_constant(p_name)) {
		const int index = CoreConstants::get_global_constant_index(p_name);
		if (index < 0 || index >= CoreConstants::get_global_constant_count() || StringName(CoreConstants::get_global_constant_name(index)) != p_name) {
			abort();
		}
	} else if (CoreConstants::get_global_constant_index(p_name) != -1) {
		abort();
	}

	const StringName kept("\x01kept");
	HashMap<StringName, int64_t> values;
	values[kept] = 7;
	CoreConstants::get_enum_values(p_name, &values);
	if (!CoreConstants::is_global_enum(p_name)) {
		if (values.size() != 1) {
			abort();
		}
		return;
	}
	for (const KeyValue<StringName, int64_t> &entry : values) {
		if (entry.key == kept) {
			continue;
		}
		const int index = CoreConstants::get_global_constant_index(entry.key);
		if (index < 0 || CoreConstants::get_global_constant_enum(index) != p_name || CoreConstants::get_global_constant_value(index) != entry.value) {
			abort();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	fuzz_core_constants_check_dotted(text);
	fuzz_core_constants_check_queries(StringName(text));
	fuzz_core_constants_check_queries(enum_name_to_dotted_class_name(text));

	if (p_size >= sizeof(int32_t)) {
		int32_t index;
		memcpy(&index, p_data, sizeof(index));
		const int64_t value = CoreConstants::get_global_constant_value(index);
		const char *name = CoreConstants::get_global_constant_name(index);
		// Outside the table the answers are empty; inside, every name is non-empty.
		const bool inside = index >= 0 && index < CoreConstants::get_global_constant_count();
		if (name == nullptr || (inside && name[0] == '\0') || (!inside && (name[0] != '\0' || value != 0))) {
			abort();
		}
	}
	return 0;
}
