#pragma once

// The names every object reserves for itself: the "script" property, the "free" pseudo-method, the
// two signals that the object model emits, and the prefix under which metadata also shows as
// properties. Each is made on first use (names exist only after start-up) and kept for the rest of
// the process; they are static names, so the exit report does not count them as leaked.

#include "core/string/string_name.h"
#include "core/string/ustring.h"

struct ObjectReservedNames {
	static const StringName &script() {
		static const StringName name("script", true);
		return name;
	}
	static const StringName &free() {
		static const StringName name("free", true);
		return name;
	}
	static const StringName &property_list_changed() {
		static const StringName name("property_list_changed", true);
		return name;
	}
	static const StringName &script_changed() {
		static const StringName name("script_changed", true);
		return name;
	}
	static const String &metadata_prefix() {
		static const String prefix("metadata/");
		return prefix;
	}
};
