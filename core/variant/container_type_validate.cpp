// The object check of the typed-container validator, its refusal message, and the default value of
// a new element of a typed container.

#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

bool ContainerTypeValidate::can_reference(const ContainerTypeValidate &p_other) const {
	if (class_name == StringName()) {
		return true; // Any object will do.
	}
	if (p_other.class_name == StringName()) {
		return false; // The other accepts objects of any class, this one does not.
	}
	if (class_name != p_other.class_name && !ClassDB::is_parent_class(p_other.class_name, class_name)) {
		return false;
	}
	if (script.is_null()) {
		return true;
	}
	if (p_other.script.is_null()) {
		return false; // The other accepts objects without this script.
	}
	if (script != p_other.script && !p_other.script->inherits_script(script)) {
		return false;
	}
	return true;
}

bool ContainerTypeValidate::validate_object(const Variant &p_variant, const char *p_operation) const {
	if (p_variant.get_type() != Variant::OBJECT) {
		return false;
	}
	// The value's object is looked up by id: a freed object is never read, and reads as null.
	Object *object = p_variant.get_validated_object();
	if (object == nullptr) {
		return true;
	}
	if (class_name == StringName()) {
		return true;
	}

	// The object's own class needs no trip to the registry.
	if (object->get_class_name() != class_name) {
		ERR_FAIL_COND_V_MSG(!ClassDB::is_parent_class(object->get_class_name(), class_name), false,
		        "Attempted to " + String(p_operation) + " an object of type '" + String(object->get_class_name()) + "' into a " + where + ", which does not inherit from '" + String(class_name) + "'.");
	}

	if (script.is_null()) {
		return true;
	}
	// The message names the class of the required script object, not a name the script declares.
	const Ref<Script> other_script = object->get_script();
	ERR_FAIL_COND_V_MSG(other_script.is_null(), false, _script_mismatch_message(p_operation));
	ERR_FAIL_COND_V_MSG(!other_script->inherits_script(script), false, _script_mismatch_message(p_operation));
	return true;
}

String ContainerTypeValidate::_script_mismatch_message(const char *p_operation) const {
	return "Attempted to " + String(p_operation) + " an object into a " + where + ", that does not inherit from '" + String(script->get_class()) + "'.";
}

String ContainerTypeValidate::_type_mismatch_message(const char *p_operation, Variant::Type p_value_type) const {
	return "Attempted to " + String(p_operation) + " a variable of type '" + Variant::get_type_name(p_value_type) + "' into a " + where + " of type '" + Variant::get_type_name(type) + "'.";
}

Variant container_type_default_value(Variant::Type p_type, bool p_identity_quaternion) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return false;
		case Variant::INT:
			return int64_t(0);
		case Variant::FLOAT:
			return 0.0;
		case Variant::STRING:
			return String();
		case Variant::VECTOR2:
			return Vector2();
		case Variant::VECTOR2I:
			return Vector2i();
		case Variant::RECT2:
			return Rect2();
		case Variant::RECT2I:
			return Rect2i();
		case Variant::VECTOR3:
			return Vector3();
		case Variant::VECTOR3I:
			return Vector3i();
		case Variant::TRANSFORM2D:
			return Transform2D();
		case Variant::VECTOR4:
			return Vector4();
		case Variant::VECTOR4I:
			return Vector4i();
		case Variant::PLANE:
			return Plane();
		case Variant::QUATERNION:
			return p_identity_quaternion ? Quaternion() : Quaternion(0, 0, 0, 0);
		case Variant::AABB:
			return ::AABB();
		case Variant::BASIS:
			return Basis();
		case Variant::TRANSFORM3D:
			return Transform3D();
		case Variant::PROJECTION:
			return Projection();
		case Variant::COLOR:
			return Color(0, 0, 0, 1);
		case Variant::STRING_NAME:
			return StringName();
		case Variant::NODE_PATH:
			return NodePath();
		case Variant::RID:
			return ::RID();
		case Variant::OBJECT:
			return Variant(static_cast<Object *>(nullptr));
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();
		case Variant::DICTIONARY:
			return Dictionary();
		case Variant::ARRAY:
			return Array();
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray();
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array();
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array();
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array();
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array();
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray();
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array();
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array();
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray();
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array();
		case Variant::VARIANT_MAX:
			break;
	}
	return Variant();
}
