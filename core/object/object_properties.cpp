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
#include "core/variant/typed_array.h"

#include "core/object/class_db.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"

/* Properties. */

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	// Validity is worked out whether or not the caller asks for it, so that every provider reports
	// through one flag.
	bool valid_local = false;
	bool &valid = r_valid ? *r_valid : valid_local;

	if (script_instance && script_instance->set(p_name, p_value)) {
		valid = true;
		return;
	}

	if (extension_class && extension_class->set) {
		if (extension_class->set(extension_instance, (OVExtensionConstStringNamePtr)&p_name, (OVExtensionConstVariantPtr)&p_value)) {
			valid = true;
			return;
		}
	}

	// The registry answers true when it knows the property; its setter's outcome is the validity.
	if (ClassDB::set_property(this, p_name, p_value, &valid)) {
		return;
	}

	if (p_name == ObjectReservedNames::script()) {
		set_script(p_value);
		valid = true;
		return;
	}

	if (Variant **meta_value = metadata_properties.getptr(p_name)) {
		// An existing entry is overwritten in place: the property list does not change.
		**meta_value = p_value;
		valid = true;
		return;
	}

	const String name_text = p_name;
	if (name_text.begins_with(ObjectReservedNames::metadata_prefix())) {
		// Setting an absent "metadata/<name>" creates the entry, so that duplicating an object
		// through its property list also copies its metadata.
		const StringName meta_name = name_text.replace_first(ObjectReservedNames::metadata_prefix(), "");
		set_meta(meta_name, p_value);
		// A name that set_meta refused was not stored, and the set must not claim otherwise.
		valid = p_value.get_type() == Variant::NIL || metadata.has(meta_name);
		return;
	}

	valid = _setv(p_name, p_value);
}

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

Variant Object::getvar(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING_NAME || p_key.get_type() == Variant::STRING) {
		return get(p_key, r_valid);
	}
	return Variant();
}

void Object::setvar(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING_NAME || p_key.get_type() == Variant::STRING) {
		set(p_key, p_value, r_valid);
	}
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

void Object::notify_property_list_changed() {
	emit_signal(ObjectReservedNames::property_list_changed());
}

void Object::_set_bind(const StringName &p_set, const Variant &p_value) {
	set(p_set, p_value);
}

Variant Object::_get_bind(const StringName &p_name) const {
	return get(p_name);
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> lpi;
	get_property_list(&lpi);
	return convert_property_list(&lpi);
}

/* Metadata. */

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			const String name_text = p_name;
			metadata_properties.erase(ObjectReservedNames::metadata_prefix() + name_text);
			// Names beginning with "_" are private to whoever set them: editors are not told.
			if (!name_text.begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	if (Variant *value = metadata.getptr(p_name)) {
		*value = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + String(p_name) + "'.");

	// The value's address stays valid until the entry is erased, which is what the property map
	// relies on.
	Variant *value = &metadata.insert(p_name, p_value)->value;
	const String name_text = p_name;
	metadata_properties[ObjectReservedNames::metadata_prefix() + name_text] = value;
	if (!name_text.begins_with("_")) {
		notify_property_list_changed();
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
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

void Object::merge_meta_from(const Object *p_src) {
	List<StringName> meta_keys;
	p_src->get_meta_list(&meta_keys);
	for (const StringName &key : meta_keys) {
		set_meta(key, p_src->get_meta(key));
	}
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	TypedArray<StringName> list;
	for (const KeyValue<StringName, Variant> &K : metadata) {
		list.push_back(K.key);
	}
	return list;
}

/* Scripts. */

void Object::set_script(const Variant &p_script) {
	// The field holds nothing, a null object or a script; Nil and a null object both mean none.
	const bool takes_object = p_script.get_type() == Variant::NIL || p_script.get_type() == Variant::OBJECT;
	if (takes_object && script.get_validated_object() == p_script.get_validated_object()) {
		return;
	}

	// Anything but none must be a script.
	Ref<Script> s = p_script;
	const bool detaching = takes_object && p_script.get_validated_object() == nullptr;
	if (!detaching) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), "Cannot set object script. Script '" + s->get_path() + "' should not be abstract.");
	}

	script = p_script;

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}

	if (s.is_valid() && s->can_instantiate()) {
		script_instance = s->instance_create(this);
	}

	notify_property_list_changed();
	emit_signal(ObjectReservedNames::script_changed());
}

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
