#include "core/variant/type_info.h"

StringName enum_name_to_dotted_class_name(const String &p_qualified_name) {
	const Vector<String> parts = p_qualified_name.split("::", false);
	const int count = parts.size();
	// A nested enumeration keeps only its class and its own name: "A::B::C" is "B.C".
	if (count > 2) {
		return StringName(parts[count - 2] + "." + parts[count - 1]);
	}
	String dotted;
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			dotted += ".";
		}
		dotted += parts[i];
	}
	return StringName(dotted);
}
