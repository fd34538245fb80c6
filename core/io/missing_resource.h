#pragma once

// MissingResource: the stand-in for a resource whose class the running program does not have (a class
// of an extension that is not loaded, say). A loader allowed to do so creates one instead of failing,
// tells it the class name from the file and records every property the file sets; a saver writes the
// same class name and properties back, so the file survives a round trip through a program that
// cannot interpret it.

#include "core/io/resource.h"

class MissingResource : public Resource {
	OVCLASS(MissingResource, Resource);

	// In the order the properties were first stored.
	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	String get_save_class() const override { return original_class; }
};
