#pragma once

// The element-type check of typed containers. An Array holds one ContainerTypeValidate, a Dictionary
// one for its keys and one for its values. Every value that enters a typed container, and every
// value used to search one, passes through `validate` first: values of the declared type pass, an
// int becomes a float, a String a StringName and back, Nil stands for a null object, and objects
// are checked against a required native class. A refusal makes one report here; the
// container then makes its own, so a refused value always yields two reports.
//
// ContainerType is the public description of an element type, used to set and to read the type of
// a container.
//
// With type Object an element type may also require a script: every object must then carry that
// script or one that derives from it. A script is only ever required together with a native class.

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

struct ContainerType {
	Variant::Type builtin_type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
};

struct ContainerTypeValidate {
	// Nil means untyped: every value passes unchanged.
	Variant::Type type = Variant::NIL;
	// Only with type Object: the native class every object must be or derive from; empty for any.
	StringName class_name;
	// Only with a class name: the script every object must carry or derive from; null for none.
	Ref<Script> script;
	// Names the kind of container in reports; not owned.
	const char *where = "container";

	// The public description of this element type.
	_FORCE_INLINE_ ContainerType get_container_type() const {
		ContainerType container_type;
		container_type.builtin_type = type;
		container_type.class_name = class_name;
		container_type.script = script;
		return container_type;
	}

	// Whether every value that p_other accepts is also accepted here, so that a container typed by
	// p_other may share its elements with one typed by this without checking them one by one. Only
	// meaningful when both validators have type Object.
	bool can_reference(const ContainerTypeValidate &p_other) const;

	// `where` takes no part: the same element type is the same, whatever the container.
	_FORCE_INLINE_ bool operator==(const ContainerTypeValidate &p_other) const {
		return type == p_other.type && class_name == p_other.class_name && script == p_other.script;
	}
	_FORCE_INLINE_ bool operator!=(const ContainerTypeValidate &p_other) const { return !(*this == p_other); }

	// Checks r_variant, converting it in place where a conversion is allowed; a refused value is left
	// as it was. Callers pass a copy of their value, so a conversion never reaches the caller's variable.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}

		const Variant::Type value_type = r_variant.get_type();
		if (type != value_type) {
			if (value_type == Variant::NIL && type == Variant::OBJECT) {
				return true; // Nil stands for the absence of an object.
			}
			if (type == Variant::FLOAT && value_type == Variant::INT) {
				// The integer goes through single precision on purpose: 16777217 is stored as
				// 16777216.0. Typed data already saved depends on this rounding, so it stays.
				r_variant = double(float(int64_t(r_variant)));
				return true;
			}
			if (type == Variant::STRING_NAME && value_type == Variant::STRING) {
				r_variant = StringName(r_variant.operator String());
				return true;
			}
			if (type == Variant::STRING && value_type == Variant::STRING_NAME) {
				r_variant = r_variant.operator String();
				return true;
			}
			ERR_FAIL_V_MSG(false, _type_mismatch_message(p_operation, value_type));
		}

		if (type != Variant::OBJECT) {
			return true;
		}
		return validate_object(r_variant, p_operation);
	}

	// Checks an Object value against the required class and script. A null object, and an object
	// that has been freed since the value was made, pass as the absence of an object.
	bool validate_object(const Variant &p_variant, const char *p_operation = "use") const;

	// "Attempted to <operation> a variable of type '<value type>' into a <where> of type '<type>'."
	String _type_mismatch_message(const char *p_operation, Variant::Type p_value_type) const;
	// "Attempted to <operation> an object into a <where>, that does not inherit from '<script class>'."
	String _script_mismatch_message(const char *p_operation) const;
};

// The value a new element of a typed container starts with: what construction of the type without
// arguments gives (0, empty text, identity transforms, opaque black, a new empty container...).
// Untyped and Object-typed containers start new elements as Nil. Dictionaries zero their
// quaternions where arrays start them at the identity; both forms are kept for existing callers.
Variant container_type_default_value(Variant::Type p_type, bool p_identity_quaternion = true);
