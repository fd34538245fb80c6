// The script data type: its text form, its property description, reference compatibility of object
// types, element types, and the class names and messages the export annotations use.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_cache.h"

OVScriptParser::DataType OVScriptParser::DataType::get_variant_type() {
	DataType datatype;
	datatype.kind = VARIANT;
	datatype.type_source = INFERRED;
	return datatype;
}

String OVScriptParser::DataType::to_string() const {
	switch (kind) {
		case VARIANT:
			return "Variant";
		case BUILTIN:
			if (builtin_type == Variant::NIL) {
				return "null";
			}
			if (builtin_type == Variant::ARRAY && has_container_element_types()) {
				return vformat("Array[%s]", container_element_types[0].to_string());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				return vformat("Dictionary[%s, %s]", get_container_element_type_or_variant(0).to_string(), get_container_element_type_or_variant(1).to_string());
			}
			return Variant::get_type_name(builtin_type);
		case NATIVE:
			if (is_meta_type) {
				return "OVScriptNativeClass";
			}
			return native_type.operator String();
		case CLASS:
			if (class_type->identifier != nullptr) {
				return class_type->identifier->name.operator String();
			}
			return class_type->fqcn;
		case SCRIPT: {
			if (is_meta_type) {
				return script_type.is_valid() ? script_type->get_class() : "";
			}
			// Resources carry no name of their own yet, so a script is named by its path.
			if (!script_path.is_empty()) {
				return script_path;
			}
			return native_type.operator String();
		}
		case ENUM:
			// Only the enum's own name, without the class that declares it.
			return native_type.operator String().get_file();
		case RESOLVING:
		case UNRESOLVED:
			return "<unresolved type>";
	}

	ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

// The name under which a property hint names an element type.
static String ovscript_element_type_text(const OVScriptParser::DataType &p_type) {
	using DataType = OVScriptParser::DataType;
	switch (p_type.kind) {
		case DataType::BUILTIN:
			return Variant::get_type_name(p_type.builtin_type);
		case DataType::NATIVE:
			return p_type.native_type;
		case DataType::SCRIPT:
			if (p_type.script_type.is_valid() && !p_type.script_type->get_global_name().is_empty()) {
				return p_type.script_type->get_global_name();
			}
			return p_type.native_type;
		case DataType::CLASS:
			if (p_type.class_type != nullptr && p_type.class_type->outer == nullptr && p_type.class_type->identifier != nullptr) {
				return p_type.class_type->identifier->name;
			}
			return p_type.native_type;
		case DataType::ENUM:
			return String(p_type.native_type).replace("::", ".");
		case DataType::VARIANT:
			return "Variant";
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			break;
	}
	return String();
}

PropertyInfo OVScriptParser::DataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	result.usage = PROPERTY_USAGE_NONE;

	if (!is_hard_type()) {
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}

	switch (kind) {
		case BUILTIN:
			result.type = builtin_type;
			if (builtin_type == Variant::ARRAY && has_container_element_types()) {
				const DataType element_type = get_container_element_type(0);
				if (!element_type.is_variant()) {
					result.hint = PROPERTY_HINT_ARRAY_TYPE;
					result.hint_string = ovscript_element_type_text(element_type);
				}
			} else if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const DataType key_type = get_container_element_type_or_variant(0);
				const DataType value_type = get_container_element_type_or_variant(1);
				if ((key_type.kind == VARIANT && value_type.kind == VARIANT) || !key_type.is_set() || !value_type.is_set()) {
					break;
				}
				result.hint = PROPERTY_HINT_DICTIONARY_TYPE;
				result.hint_string = ovscript_element_type_text(key_type) + ";" + ovscript_element_type_text(value_type);
			}
			break;
		case NATIVE:
			result.type = Variant::OBJECT;
			result.class_name = is_meta_type ? StringName("OVScriptNativeClass") : native_type;
			break;
		case SCRIPT:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = script_type.is_valid() ? StringName(script_type->get_class()) : StringName("Script");
			} else if (script_type.is_valid() && !script_type->get_global_name().is_empty()) {
				result.class_name = script_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case CLASS:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "OVScript";
			} else if (class_type != nullptr && class_type->outer == nullptr && class_type->identifier != nullptr) {
				result.class_name = class_type->identifier->name;
			} else {
				result.class_name = native_type;
			}
			break;
		case ENUM:
			if (is_meta_type) {
				result.type = Variant::DICTIONARY;
			} else {
				result.type = Variant::INT;
				result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				result.class_name = String(native_type).replace("::", ".");
			}
			break;
		case VARIANT:
		case RESOLVING:
		case UNRESOLVED:
			result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
	}

	return result;
}

// The script of a data type: its script object, or for a class of a tree, the class's script
// inside the shallow script of its file.
static Ref<Script> ovscript_script_of(const OVScriptParser::DataType &p_type, bool &r_failed) {
	r_failed = false;
	Ref<Script> script = p_type.script_type;
	if (p_type.kind == OVScriptParser::DataType::CLASS && script.is_null()) {
		Error err = OK;
		const Ref<Script> file_script = OVScriptCache::get_shallow_script(p_type.script_path, err);
		if (err != OK) {
			r_failed = true;
			ERR_FAIL_COND_V_MSG(err, Ref<Script>(), vformat(R"(Error while getting cache for script "%s".)", p_type.script_path));
		}
		script = OVScriptCache::find_class(file_script, p_type.class_type->fqcn);
	}
	return script;
}

bool OVScriptParser::DataType::can_reference(const DataType &p_other) const {
	if (p_other.is_meta_type) {
		return false;
	} else if (builtin_type != p_other.builtin_type) {
		return false;
	} else if (builtin_type != Variant::OBJECT) {
		return true;
	}

	if (native_type == StringName()) {
		return true;
	} else if (p_other.native_type == StringName()) {
		return false;
	}

	if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
		return false;
	}

	bool failed = false;
	const Ref<Script> script = ovscript_script_of(*this, failed);
	if (failed) {
		return false;
	}
	const Ref<Script> script_other = ovscript_script_of(p_other, failed);
	if (failed) {
		return false;
	}

	if (script.is_null()) {
		return true;
	} else if (script_other.is_null()) {
		return false;
	} else if (script == script_other || script_other->inherits_script(script)) {
		return true;
	}

	return false;
}

bool OVScriptParser::DataType::is_typed_container_type() const {
	return kind == BUILTIN && builtin_type >= Variant::PACKED_BYTE_ARRAY && builtin_type <= Variant::PACKED_VECTOR4_ARRAY;
}

OVScriptParser::DataType OVScriptParser::DataType::get_typed_container_type() const {
	DataType type;
	type.kind = BUILTIN;
	type.type_source = UNDETECTED;
	switch (builtin_type) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			type.builtin_type = Variant::INT;
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			type.builtin_type = Variant::FLOAT;
			break;
		case Variant::PACKED_STRING_ARRAY:
			type.builtin_type = Variant::STRING;
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			type.builtin_type = Variant::VECTOR2;
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			type.builtin_type = Variant::VECTOR3;
			break;
		case Variant::PACKED_COLOR_ARRAY:
			type.builtin_type = Variant::COLOR;
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			type.builtin_type = Variant::VECTOR4;
			break;
		default:
			type.builtin_type = Variant::NIL;
			break;
	}
	return type;
}

OVScriptParser::DataType OVScriptParser::DataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), DataType());
	return container_element_types[p_index];
}

OVScriptParser::DataType OVScriptParser::DataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= container_element_types.size()) {
		return get_variant_type();
	}
	return container_element_types[p_index];
}

bool OVScriptParser::DataType::operator==(const DataType &p_other) const {
	// A dynamic type matches anything: only static types are told apart.
	if (type_source == UNDETECTED || type_source == INFERRED || p_other.type_source == UNDETECTED || p_other.type_source == INFERRED) {
		return true;
	}

	if (kind != p_other.kind) {
		return false;
	}

	switch (kind) {
		case VARIANT:
			return true;
		case BUILTIN:
			return builtin_type == p_other.builtin_type;
		case NATIVE:
		case ENUM:
			return native_type == p_other.native_type;
		case SCRIPT:
			return script_type == p_other.script_type;
		case CLASS:
			return class_type == p_other.class_type || class_type->fqcn == p_other.class_type->fqcn;
		case RESOLVING:
		case UNRESOLVED:
			break;
	}

	return false;
}

/*************************************************************************/
/* Class names and messages of the export annotations                    */
/*************************************************************************/

StringName OVScriptParser::_find_narrowest_native_or_global_class(const DataType &p_type) {
	switch (p_type.kind) {
		case DataType::NATIVE: {
			if (p_type.is_meta_type) {
				// The class of native classes as values is not one the engine exposes.
				return "Object";
			}
			return p_type.native_type;
		}
		case DataType::SCRIPT: {
			if (p_type.is_meta_type) {
				return p_type.script_type.is_valid() ? StringName(p_type.script_type->get_class()) : StringName("Script");
			}
			// The nearest script of the chain that declares a global name, else the engine class the
			// chain finally extends (the type's native type). The walk is bounded, since scripts loaded
			// from files may name one another as bases in a cycle.
			Ref<Script> script = p_type.script_type;
			for (int steps = 0; script.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
				if (!script->get_global_name().is_empty()) {
					return script->get_global_name();
				}
				script = script->get_base_script();
			}
			return p_type.native_type;
		}
		case DataType::CLASS: {
			if (p_type.is_meta_type) {
				return "OVScript";
			}
			// A named top-level class, else the nearest such base class; bounded like the script walk.
			const DataType *type = &p_type;
			for (int steps = 0; type->kind == DataType::CLASS && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
				if (type->class_type == nullptr) {
					return type->native_type;
				}
				if (type->class_type->identifier != nullptr && type->class_type->outer == nullptr) {
					return type->class_type->identifier->name;
				}
				type = &type->class_type->base_type;
			}
			if (type->kind == DataType::CLASS) {
				return type->native_type;
			}
			return _find_narrowest_native_or_global_class(*type);
		}
		default: {
			ERR_FAIL_V(StringName());
		}
	}
}

String OVScriptParser::_get_annotation_error_string(const StringName &p_annotation_name, const Vector<Variant::Type> &p_expected_types, const DataType &p_provided_type) {
	Vector<String> types;
	for (int i = 0; i < p_expected_types.size(); i++) {
		const Variant::Type &type = p_expected_types[i];
		types.push_back(Variant::get_type_name(type));
		types.push_back("Array[" + Variant::get_type_name(type) + "]");
		switch (type) {
			case Variant::INT:
				types.push_back("PackedByteArray");
				types.push_back("PackedInt32Array");
				types.push_back("PackedInt64Array");
				break;
			case Variant::FLOAT:
				types.push_back("PackedFloat32Array");
				types.push_back("PackedFloat64Array");
				break;
			case Variant::STRING:
				types.push_back("PackedStringArray");
				break;
			case Variant::VECTOR2:
				types.push_back("PackedVector2Array");
				break;
			case Variant::VECTOR3:
				types.push_back("PackedVector3Array");
				break;
			case Variant::COLOR:
				types.push_back("PackedColorArray");
				break;
			case Variant::VECTOR4:
				types.push_back("PackedVector4Array");
				break;
			default:
				break;
		}
	}

	String string;
	if (types.size() == 1) {
		string = types[0].quote();
	} else if (types.size() == 2) {
		string = types[0].quote() + " or " + types[1].quote();
	} else if (types.size() >= 3) {
		string = types[0].quote();
		for (int i = 1; i < types.size() - 1; i++) {
			string += ", " + types[i].quote();
		}
		string += ", or " + types[types.size() - 1].quote();
	}

	return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation_name, string, p_provided_type.to_string());
}
