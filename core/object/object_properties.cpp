// Object's properties by name, its metadata and its script.
//
// Reading or writing a property asks a fixed sequence of providers and stops at the first that
// answers: the script instance, the native extension class, the class registry, the reserved name
// "script", the metadata (also reachable as "metadata/<name>") and finally the class chain's own
// handlers (_set, _get). The property list is assembled in the matching order.
//
// Metadata lives in an insertion-ordered map whose values keep their address until erased; a second
// map from "metadata/<name>" to those addresses makes every entry an ordinary property too. The two
// maps always hold the same names.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"

/* Properties. */

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	bool valid_local = false;
	bool &valid = r_valid ? *r_valid : valid_local;
	Variant ret;
	valid = true;

	if (script_instance && script_instance->get(p_name, ret)) {
		return ret;
	}

	if (extension_class && extension_class->get) {
		if (extension_class->get(extension_instance, (OVExtensionConstStringNamePtr)&p_name, (OVExtensionVariantPtr)&ret)) {
			return ret;
		}
	}

	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		return ret;
	}

	if (p_name == ObjectReservedNames::script()) {
		return script;
	}

	if (Variant *const *meta_value = metadata_properties.getptr(p_name)) {
		return **meta_value;
	}

	// An absent "metadata/<name>" is not created by reading it.
	if (_getv(p_name, ret)) {
		return ret;
	}

	valid = false;
	return Variant();
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (script_instance && p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const ObjectOVExtension *current = extension_class; current; current = current->parent) {
		const String class_text = current->class_name;
		p_list->push_back(PropertyInfo(Variant::NIL, class_text, PROPERTY_HINT_NONE, class_text, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(current->class_name, p_list, true, this);

		if (current->get_property_list) {
			uint32_t pcount = 0;
			const OVExtensionPropertyInfo *pinfo = current->get_property_list(extension_instance, &pcount);
			for (uint32_t i = 0; i < pcount; i++) {
				PropertyInfo info;
				info.type = Variant::Type(pinfo[i].type);
				info.name = *reinterpret_cast<const StringName *>(pinfo[i].name);
				info.class_name = *reinterpret_cast<const StringName *>(pinfo[i].class_name);
				info.hint = PropertyHint(pinfo[i].hint);
				info.hint_string = *reinterpret_cast<const String *>(pinfo[i].hint_string);
				info.usage = pinfo[i].usage;
				p_list->push_back(info);
			}
			// The list belongs to the extension, which releases it in the form it offers.
			if (current->free_property_list2) {
				current->free_property_list2(extension_instance, pinfo, pcount);
			} else if (current->free_property_list) {
				current->free_property_list(extension_instance, pinfo);
			}
		}
	}

	_get_property_listv(p_list, p_reversed);

	// A script has no script of its own.
	if (!is_class("Script")) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, ObjectReservedNames::script(), PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}

	if (script_instance && !p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &K : metadata) {
		PropertyInfo pi = PropertyInfo(K.value.get_type(), ObjectReservedNames::metadata_prefix() + K.key.operator String());
		if (K.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			Object *obj = K.value;
			if (Object::cast_to<Script>(obj)) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (extension_class && extension_class->property_can_revert) {
		if (extension_class->property_can_revert(extension_instance, (OVExtensionConstStringNamePtr)&p_name)) {
			return true;
		}
	}
	return _property_can_revertv(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (extension_class && extension_class->property_get_revert) {
		if (extension_class->property_get_revert(extension_instance, (OVExtensionConstStringNamePtr)&p_name, (OVExtensionVariantPtr)&ret)) {
			return ret;
		}
	}
	if (_property_get_revertv(p_name, ret)) {
		return ret;
	}
	return Variant();
}

Variant Object::_get_bind(const StringName &p_name) const {
	return get(p_name);
}

/* Metadata. */

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + String(p_name) + "'.");
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &K : metadata) {
		p_list->push_back(K.key);
	}
}

/* Scripts. */

Variant Object::get_script() const {
	return script;
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}

	if (script_instance) {
		memdelete(script_instance);
	}

	script_instance = p_instance;

	if (p_instance) {
		script = p_instance->get_script();
	} else {
		script = Variant();
	}
}

/* Switches. */

void Object::set_message_translation(bool p_enable) {
	message_translation = p_enable;
}

bool Object::can_translate_messages() const {
	return message_translation;
}

void Object::set_block_signals(bool p_block) {
	block_signals = p_block;
}

bool Object::is_blocking_signals() const {
	return block_signals;
}
