#pragma once

// MissingNode: a node that stands in for one a scene describes but that cannot be built (its class
// is not registered, or the scene it instances cannot be loaded). While recording, every property
// nothing else takes is kept, so that packing the scene again writes the node as it was; the
// packer writes it under `original_class`.

#include "scene/main/node.h"

class MissingNode : public Node {
	OVCLASS(MissingNode, Node);

	HashMap<StringName, Variant> properties;
	String original_class;
	String original_scene;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_original_scene(const String &p_scene) { original_scene = p_scene; }
	String get_original_scene() const { return original_scene; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	virtual PackedStringArray get_configuration_warnings() const override;
};
