// Written types, the types of values and property descriptions, the type constructors, annotation
// arguments, and the one compatibility predicate every check goes through.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_analyzer_environment.h"

namespace Env = OVScriptAnalyzerEnvironment;

/*************************************************************************/
/* Type constructors                                                     */
/*************************************************************************/

OVScriptParser::DataType OVScriptAnalyzer::make_bad_type() {
	// Analysis goes on with a value of any type.
	DataType type;
	type.kind = DataType::VARIANT;
	type.type_source = DataType::INFERRED;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_builtin_type(Variant::Type p_type, DataType::TypeSource p_source) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = p_source;
	type.builtin_type = p_type;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	DataType type;
	type.kind = DataType::SCRIPT;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.is_constant = true;
	type.is_meta_type = true;
	if (p_script.is_valid()) {
		type.native_type = p_script->get_instance_base_type();
		type.script_type = p_script;
		type.script_path = Env::get_script_path(p_script);
	}
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_native_meta_type(const StringName &p_class_name) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class_name;
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_builtin_meta_type(Variant::Type p_type) {
	DataType type = make_builtin_type(p_type);
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta) {
	DataType type;
	type.kind = DataType::ENUM;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	type.is_meta_type = p_meta;
	type.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	type.enum_type = p_enum_name;
	// The enum's identity: the same name declared by two classes makes two enums.
	type.native_type = p_base_name.is_empty() ? p_enum_name : StringName(p_base_name + "." + String(p_enum_name));
	return type;
}

// Enums of the engine and of the value types, named as types, are not values of their own.
static void ovscript_make_pseudo_enum(OVScriptParser::DataType &r_type, bool p_meta) {
	if (p_meta) {
		r_type.builtin_type = Variant::NIL;
		r_type.is_pseudo_type = true;
	}
}

OVScriptParser::DataType OVScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_base, p_meta);
	ovscript_make_pseudo_enum(type, p_meta);
	Env::get_global_enum_values(type.native_type, *type.enum_values);
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, Variant::get_type_name(p_type), p_meta);
	ovscript_make_pseudo_enum(type, p_meta);
	List<StringName> enumerations;
	Variant::get_enumerations_for_enum(p_type, p_enum_name, &enumerations);
	for (const StringName &enumeration : enumerations) {
		type.enum_values->insert(enumeration, Variant::get_enum_value(p_type, p_enum_name, enumeration));
	}
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	// Named after the class that declares it, whichever subclass it is reached through.
	StringName declaring_class = p_native_class;
	while (declaring_class != StringName() && !ClassDB::has_enum(declaring_class, p_enum_name, true)) {
		declaring_class = ClassDB::get_parent_class_nocheck(declaring_class);
	}
	DataType type = make_enum_type(p_enum_name, declaring_class, p_meta);
	ovscript_make_pseudo_enum(type, p_meta);
	if (declaring_class != StringName()) {
		List<StringName> constants;
		ClassDB::get_enum_constants(declaring_class, p_enum_name, &constants, true);
		for (const StringName &constant : constants) {
			type.enum_values->insert(constant, ClassDB::get_integer_constant(declaring_class, constant));
		}
	}
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_class->fqcn, p_meta);
	type.class_type = const_cast<ClassNode *>(p_class);
	type.script_path = p_script_path;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::make_callable_type(const MethodInfo &p_info) {
	DataType type = make_builtin_type(Variant::CALLABLE);
	type.is_constant = true;
	*type.method_info = p_info;
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::type_from_metatype(const DataType &p_meta_type) {
	DataType type = p_meta_type;
	type.is_meta_type = false;
	type.is_pseudo_type = false;
	if (p_meta_type.kind == DataType::ENUM) {
		type.builtin_type = Variant::INT;
	} else {
		type.is_constant = false;
	}
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::root_class_type_of(const Ref<OVScriptParserRef> &p_state) const {
	const OVScriptParser *other = p_state->get_parser();
	if (other->root_class == nullptr) {
		return DataType();
	}
	return other->root_class->get_datatype();
}

static void ovscript_set_element_type(OVScriptParser::DataType &r_type, int p_index, const OVScriptParser::DataType &p_element) {
	// Missing earlier elements take the default element type.
	while (r_type.container_element_types.size() <= p_index) {
		r_type.container_element_types.push_back(OVScriptParser::DataType::get_variant_type());
	}
	r_type.container_element_types.write[p_index] = p_element;
}

/*************************************************************************/
/* Written types                                                         */
/*************************************************************************/

OVScriptParser::DataType OVScriptAnalyzer::resolve_datatype(OVScriptParser::TypeNode *p_type) {
	if (p_type == nullptr) {
		return make_bad_type();
	}
	const DataType current = p_type->get_datatype();
	if (current.kind == DataType::RESOLVING) {
		push_error("Could not resolve datatype: Cyclic reference.", p_type);
		return make_bad_type();
	}
	if (current.type_source != DataType::UNDETECTED) {
		return current;
	}

	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	set_type(p_type, resolving);

	// Failures are stored too: asking again gives the same answer, not a cycle.
	const DataType result = resolve_written_type(p_type);
	set_type(p_type, result);
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_container_element_type(OVScriptParser::TypeNode *p_element) {
	DataType element = type_from_metatype(resolve_datatype(p_element));
	element.is_constant = false;
	return element;
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_written_type(OVScriptParser::TypeNode *p_type) {
	DataType result;
	result.type_source = DataType::ANNOTATED_EXPLICIT;

	const Vector<IdentifierNode *> &chain = p_type->type_chain;
	if (chain.is_empty()) {
		// void
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::NIL;
		return result;
	}

	IdentifierNode *first = chain[0];
	const StringName &first_name = first->name;

	bool from_local = false;
	if (first->suite != nullptr && first->suite->has_local(first_name)) {
		const OVScriptParser::SuiteNode::Local &local = first->suite->get_local(first_name);
		if (local.type != OVScriptParser::SuiteNode::Local::CONSTANT) {
			push_error(vformat(R"*(Local %s "%s" cannot be used as a type.)*", local.get_name(), first_name), first);
			return make_bad_type();
		}
		const DataType local_type = local.get_datatype();
		if (!local_type.is_set()) {
			// A constant declared further down is not looked at.
			push_error(vformat(R"*(Local constant "%s" is not resolved at this point.)*", first_name), first);
			return make_bad_type();
		}
		if (local_type.is_meta_type) {
			result = local_type;
		} else {
			const ExpressionNode *initializer = local.constant->initializer;
			const Variant value = initializer != nullptr && initializer->is_constant ? initializer->reduced_value : Variant();
			if (Object::cast_to<Script>(value.get_validated_object()) == nullptr) {
				push_error(vformat(R"*(Local constant "%s" is not a valid type.)*", first_name), first);
				return make_bad_type();
			}
			result = resolve_script_constant_type(value, first);
			if (!result.is_set() || result.kind == DataType::VARIANT) {
				return make_bad_type();
			}
		}
		from_local = true;
	}

	if (!from_local) {
		if (first_name == OVSCRIPT_NAME("Variant")) {
			if (chain.size() == 2) {
				const StringName enum_name = chain[1]->name;
				if (Env::is_global_enum(String("Variant.") + String(enum_name))) {
					return make_global_enum_type(enum_name, "Variant", true);
				}
				push_error(vformat(R"*(Name "%s" is not a nested type of "Variant".)*", enum_name), chain[1]);
				return make_bad_type();
			} else if (chain.size() > 2) {
				push_error("Variant only contains enum types, which do not have nested types.", chain[2]);
				return make_bad_type();
			}
			result.kind = DataType::VARIANT;
		} else if (OVScriptParser::get_builtin_type(first_name) < Variant::VARIANT_MAX) {
			const Variant::Type builtin = OVScriptParser::get_builtin_type(first_name);
			if (chain.size() == 2) {
				const StringName enum_name = chain[1]->name;
				if (Variant::has_enum(builtin, enum_name)) {
					return make_builtin_enum_type(enum_name, builtin, true);
				}
				push_error(vformat(R"*(Name "%s" is not a nested type of "%s".)*", enum_name, first_name), chain[1]);
				return make_bad_type();
			} else if (chain.size() > 2) {
				push_error("Built-in types only contain enum types, which do not have nested types.", chain[2]);
				return make_bad_type();
			}
			result.kind = DataType::BUILTIN;
			result.builtin_type = builtin;
			const Vector<OVScriptParser::TypeNode *> &elements = p_type->container_types;
			if (builtin == Variant::DICTIONARY) {
				const DataType key = resolve_container_element_type(elements.size() > 0 ? elements[0] : nullptr);
				if (key.kind != DataType::VARIANT) {
					ovscript_set_element_type(result, 0, key);
				}
				const DataType value = resolve_container_element_type(elements.size() > 1 ? elements[1] : nullptr);
				if (value.kind != DataType::VARIANT) {
					ovscript_set_element_type(result, 1, value);
				}
			} else if (builtin == Variant::ARRAY) {
				const DataType element = resolve_container_element_type(elements.size() > 0 ? elements[0] : nullptr);
				if (element.kind != DataType::VARIANT) {
					ovscript_set_element_type(result, 0, element);
				}
			}
		} else if (ClassDB::class_exists(first_name) && ClassDB::is_class_exposed(first_name)) {
			result.kind = DataType::NATIVE;
			result.builtin_type = Variant::OBJECT;
			result.native_type = first_name;
		} else if (Env::is_global_class(first_name)) {
			const String path = Env::get_global_class_path(first_name);
			if (OVScriptParser::canonicalize_path(path) == OVScriptParser::canonicalize_path(parser->script_path)) {
				result = parser->root_class->get_datatype();
			} else if (path.get_extension() == "ov") {
				const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(path);
				if (state.is_null() || state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK) {
					push_error(vformat(R"*(Could not parse global class "%s" from "%s".)*", first_name, path), p_type);
					return make_bad_type();
				}
				result = root_class_type_of(state);
			} else {
				const Ref<Script> script = ResourceLoader::load(path, "Script");
				if (script.is_null()) {
					push_error(vformat(R"*(Could not parse global class "%s" from "%s".)*", first_name, path), p_type);
					return make_bad_type();
				}
				result = make_script_meta_type(script);
			}
		} else {
			ProjectSettings::AutoloadInfo autoload;
			if (Env::get_autoload(first_name, autoload) && autoload.is_singleton) {
				result = resolve_autoload_type(first_name, autoload, p_type);
				if (!result.is_set() || result.kind == DataType::VARIANT) {
					return make_bad_type();
				}
			} else {
				const StringName current_native = parser->enclosing_class != nullptr ? parser->enclosing_class->get_datatype().native_type : StringName();
				if (current_native != StringName() && ClassDB::has_enum(current_native, first_name)) {
					result = make_native_enum_type(first_name, current_native, true);
				} else if (Env::is_global_enum(first_name)) {
					if (chain.size() > 1) {
						push_error("Enums cannot contain nested types.", chain[1]);
						return make_bad_type();
					}
					result = make_global_enum_type(first_name, StringName(), true);
				} else {
					bool failed = false;
					result = resolve_type_from_scope(p_type, first_name, failed);
					if (failed) {
						return make_bad_type();
					}
				}
			}
		}
	}

	if (!result.is_set()) {
		push_error(vformat(R"*(Could not find type "%s" in the current scope.)*", first_name), p_type);
		return make_bad_type();
	}

	if (chain.size() > 1) {
		if (!resolve_nested_type(p_type, result)) {
			return make_bad_type();
		}
	}

	if (!p_type->container_types.is_empty()) {
		if (result.builtin_type == Variant::DICTIONARY) {
			if (p_type->container_types.size() != 2) {
				push_error("Typed dictionaries require exactly two collection element types.", p_type);
				return make_bad_type();
			}
		} else if (result.builtin_type == Variant::ARRAY) {
			if (p_type->container_types.size() != 1) {
				push_error("Typed arrays require exactly one collection element type.", p_type);
				return make_bad_type();
			}
		} else {
			push_error("Only arrays and dictionaries can specify collection element types.", p_type);
			return make_bad_type();
		}
	}

	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_script_constant_type(const Variant &p_value, const Node *p_source) {
	const Ref<Script> script = Object::cast_to<Script>(p_value.get_validated_object());
	if (!Env::is_ovscript(script.ptr())) {
		return make_script_meta_type(script);
	}
	const String path = Env::get_script_path(script);
	const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(path);
	if (state.is_null() || state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK) {
		push_error(vformat(R"*(Could not parse script from "%s".)*", path), p_source);
		return make_bad_type();
	}
	return root_class_type_of(state);
}

String OVScriptAnalyzer::get_autoload_script_path(const StringName &p_name, const ProjectSettings::AutoloadInfo &p_autoload) {
	const String resource_type = ResourceLoader::get_resource_type(p_autoload.path);
	if (resource_type == "OVScript") {
		return p_autoload.path;
	}
	if (resource_type == "PackedScene" && Env::has_language_global(p_name)) {
		// A scene autoload is typed by the script of its root node.
		const Object *node = Env::get_language_global(p_name).get_validated_object();
		if (node != nullptr && node->is_class("Node")) {
			const Ref<Script> script = node->get_script();
			if (Env::is_ovscript(script.ptr())) {
				return Env::get_script_path(script);
			}
		}
	}
	return String();
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_autoload_type(const StringName &p_name, const ProjectSettings::AutoloadInfo &p_autoload, const Node *p_source) {
	const String script_path = get_autoload_script_path(p_name, p_autoload);
	if (script_path.is_empty()) {
		return make_bad_type();
	}
	const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(script_path);
	if (state.is_null()) {
		push_error(vformat(R"*(The referenced autoload "%s" (from "%s") could not be loaded.)*", p_name, script_path), p_source);
		return make_bad_type();
	}
	if (state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK) {
		push_error(vformat(R"*(Could not parse singleton "%s" from "%s".)*", p_name, script_path), p_source);
		return make_bad_type();
	}
	return root_class_type_of(state);
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_type_from_scope(OVScriptParser::TypeNode *p_type, const StringName &p_name, bool &r_failed) {
	if (parser->enclosing_class == nullptr) {
		return DataType();
	}
	LocalVector<ClassNode *> uncached;
	for (ClassNode *look_class : scope_classes_of(parser->enclosing_class, p_type, uncached)) {
		if (look_class->identifier != nullptr && look_class->identifier->name == p_name) {
			return look_class->get_datatype();
		}
		if (!look_class->has_member(p_name)) {
			continue;
		}
		resolve_class_member(look_class, p_name, p_type);
		const ClassNode::Member member = look_class->get_member(p_name);
		switch (member.type) {
			case ClassNode::Member::CLASS:
			case ClassNode::Member::ENUM:
				return member.get_datatype();
			case ClassNode::Member::CONSTANT: {
				const DataType member_type = member.get_datatype();
				if (member_type.is_meta_type) {
					return member_type;
				}
				const ExpressionNode *initializer = member.constant->initializer;
				if (initializer != nullptr && initializer->is_constant && Object::cast_to<Script>(initializer->reduced_value.get_validated_object()) != nullptr) {
					const DataType script_type = resolve_script_constant_type(initializer->reduced_value, p_type);
					r_failed = !script_type.is_set() || script_type.kind == DataType::VARIANT;
					return script_type;
				}
			} break;
			default:
				break;
		}
		push_error(vformat(R"*("%s" is a %s but does not contain a type.)*", p_name, member.get_type_name()), p_type);
		r_failed = true;
		return DataType();
	}
	return DataType();
}

bool OVScriptAnalyzer::resolve_nested_type(OVScriptParser::TypeNode *p_type, DataType &r_result) {
	const Vector<IdentifierNode *> &chain = p_type->type_chain;
	IdentifierNode *second = chain[1];
	switch (r_result.kind) {
		case DataType::NATIVE:
			if (!ClassDB::has_enum(r_result.native_type, second->name)) {
				push_error(vformat(R"*(Could not find type "%s" in "%s".)*", second->name, chain[0]->name), second);
				return false;
			}
			if (chain.size() > 2) {
				push_error("Enums cannot contain nested types.", chain[2]);
				return false;
			}
			r_result = make_native_enum_type(second->name, r_result.native_type, true);
			return true;
		case DataType::CLASS:
			for (int i = 1; i < chain.size(); i++) {
				DataType base = r_result;
				reduce_identifier_from_base(chain[i], &base);
				const DataType member_type = chain[i]->get_datatype();
				if (!member_type.is_set()) {
					push_error(vformat(R"*(Could not find type "%s" under base "%s".)*", chain[i]->name, base.to_string()), second);
					return false;
				}
				if (!member_type.is_meta_type) {
					push_error(vformat(R"*(Member "%s" under base "%s" is not a valid type.)*", chain[i]->name, base.to_string()), second);
					return false;
				}
				r_result = member_type;
			}
			return true;
		default:
			push_error(vformat(R"*(Could not find nested type "%s" under base "%s".)*", second->name, r_result.to_string()), second);
			return false;
	}
}

/*************************************************************************/
/* Types of values and property descriptions                             */
/*************************************************************************/

// The element type a typed container declares; r_typed false when it declares none.
OVScriptParser::DataType OVScriptAnalyzer::container_element_type_of(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool &r_typed) {
	r_typed = true;
	const Ref<Script> script = Object::cast_to<Script>(p_script.get_validated_object());
	if (script.is_valid()) {
		return type_from_metatype(make_script_meta_type(script));
	}
	if (p_class_name != StringName()) {
		return type_from_metatype(make_native_meta_type(p_class_name));
	}
	if (p_builtin != Variant::NIL) {
		return type_from_metatype(make_builtin_meta_type((Variant::Type)p_builtin));
	}
	r_typed = false;
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::type_from_variant(const Variant &p_value, const Node *p_source) {
	DataType result = make_builtin_type(p_value.get_type());
	result.is_constant = true;

	switch (p_value.get_type()) {
		case Variant::ARRAY: {
			const Array array = p_value;
			bool typed = false;
			const DataType element = container_element_type_of(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), typed);
			if (typed) {
				ovscript_set_element_type(result, 0, element);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			bool key_typed = false;
			bool value_typed = false;
			const DataType key = container_element_type_of(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), key_typed);
			const DataType value = container_element_type_of(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), value_typed);
			if (key_typed) {
				ovscript_set_element_type(result, 0, key);
			}
			if (value_typed) {
				ovscript_set_element_type(result, 1, value);
			}
		} break;
		case Variant::OBJECT: {
			Object *object = p_value.get_validated_object();
			if (object == nullptr) {
				return DataType();
			}
			result.kind = DataType::NATIVE;
			result.native_type = object->get_class_name();

			Ref<Script> script = Object::cast_to<Script>(object);
			if (script.is_valid()) {
				result.is_meta_type = true;
			} else {
				result.is_meta_type = false;
				script = object->get_script();
			}

			if (script.is_null()) {
				if (result.native_type == OVSCRIPT_NAME("OVScriptNativeClass")) {
					result.is_meta_type = true;
				}
				return result;
			}

			if (Env::is_ovscript(script.ptr())) {
				const String path = Env::get_script_path(script);
				const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(path);
				if (state.is_null()) {
					push_error(vformat(R"*(Could not find script "%s".)*", path), p_source);
					DataType error_type;
					error_type.kind = DataType::VARIANT;
					return error_type;
				}
				ClassNode *found = nullptr;
				Error err = state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
				if (err == OK) {
					found = state->get_parser()->find_class(Env::get_script_class_name(script));
					if (found != nullptr) {
						err = resolve_class_inheritance(found, p_source);
					}
				}
				if (err != OK || found == nullptr) {
					push_error(vformat(R"*(Could not resolve script "%s".)*", path), p_source);
					DataType error_type;
					error_type.kind = DataType::VARIANT;
					return error_type;
				}
				result.kind = DataType::CLASS;
				result.native_type = found->get_datatype().native_type;
				result.class_type = found;
				result.script_path = state->get_parser()->script_path;
			} else {
				result.kind = DataType::SCRIPT;
				result.native_type = script->get_instance_base_type();
				result.script_path = Env::get_script_path(script);
			}
			result.script_type = script;
		} break;
		default:
			break;
	}
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::element_type_from_name(const String &p_name, bool &r_found) const {
	DataType element;
	element.type_source = DataType::ANNOTATED_EXPLICIT;
	r_found = true;
	const StringName name = p_name;
	const Variant::Type builtin = OVScriptParser::get_builtin_type(name);
	if (builtin < Variant::VARIANT_MAX) {
		element.kind = DataType::BUILTIN;
		element.builtin_type = builtin;
	} else if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		element.kind = DataType::NATIVE;
		element.builtin_type = Variant::OBJECT;
		element.native_type = name;
	} else if (Env::is_global_class(name)) {
		element.kind = DataType::SCRIPT;
		element.builtin_type = Variant::OBJECT;
		const Ref<Script> script = ResourceLoader::load(Env::get_global_class_path(name));
		if (script.is_valid()) {
			element.script_type = script;
			element.native_type = script->get_instance_base_type();
		} else {
			element.native_type = Env::get_global_class_native_base(name);
		}
	} else {
		r_found = false;
	}
	return element;
}

OVScriptParser::DataType OVScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) const {
	DataType result;
	result.is_read_only = p_is_readonly;
	result.type_source = DataType::ANNOTATED_EXPLICIT;

	if (p_property.type == Variant::NIL) {
		if (p_is_arg || (p_property.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
			result.kind = DataType::VARIANT;
		} else {
			result.kind = DataType::BUILTIN;
			result.builtin_type = Variant::NIL;
		}
		return result;
	}

	result.builtin_type = p_property.type;
	if (p_property.type == Variant::OBJECT) {
		if (Env::is_global_class(p_property.class_name)) {
			result.kind = DataType::SCRIPT;
			result.script_path = Env::get_global_class_path(p_property.class_name);
			result.native_type = Env::get_global_class_native_base(p_property.class_name);
			const Ref<Script> script = ResourceLoader::load(result.script_path);
			if (script.is_valid()) {
				result.script_type = script;
			}
		} else {
			result.kind = DataType::NATIVE;
			result.native_type = p_property.class_name == StringName() ? OVSCRIPT_NAME("Object") : p_property.class_name;
		}
		return result;
	}

	result.kind = DataType::BUILTIN;
	if (p_property.type == Variant::ARRAY && p_property.hint == PROPERTY_HINT_ARRAY_TYPE) {
		bool found = false;
		const DataType element = element_type_from_name(p_property.hint_string, found);
		if (!found) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed array.");
		}
		ovscript_set_element_type(result, 0, element);
	} else if (p_property.type == Variant::DICTIONARY && p_property.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		const String key_name = p_property.hint_string.get_slicec(';', 0);
		const String value_name = p_property.hint_string.get_slicec(';', 1);
		bool found = false;
		const DataType key = element_type_from_name(key_name, found);
		if (!found) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed dictionary.");
		}
		const DataType value = element_type_from_name(value_name, found);
		if (!found) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed dictionary.");
		}
		ovscript_set_element_type(result, 0, key);
		ovscript_set_element_type(result, 1, value);
	} else if (p_property.type == Variant::INT && (p_property.usage & PROPERTY_USAGE_CLASS_IS_ENUM) && p_property.class_name != StringName()) {
		const String class_name = p_property.class_name;
		if (Env::is_global_enum(p_property.class_name)) {
			result = make_global_enum_type(p_property.class_name, StringName(), false);
			result.is_constant = false;
		} else {
			const Vector<String> parts = class_name.split(".");
			if (parts.size() == 2) {
				result = make_enum_type(parts[1], parts[0], false);
				result.is_constant = false;
			}
		}
	}
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::make_global_class_meta_type(const StringName &p_class_name, const Node *p_source) {
	const String path = Env::get_global_class_path(p_class_name);
	if (path.get_extension() == "ov") {
		const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(path);
		DataType error_type;
		error_type.kind = DataType::VARIANT;
		if (state.is_null()) {
			push_error(vformat(R"*(Could not find script for class "%s".)*", p_class_name), p_source);
			return error_type;
		}
		if (state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK) {
			push_error(vformat(R"*(Could not resolve class "%s", because of a parser error.)*", p_class_name), p_source);
			return error_type;
		}
		return root_class_type_of(state);
	}
	return make_script_meta_type(ResourceLoader::load(path, "Script"));
}

/*************************************************************************/
/* Annotation arguments                                                  */
/*************************************************************************/

void OVScriptAnalyzer::resolve_and_apply_annotation(OVScriptParser::AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	resolve_annotation(p_annotation);
	// An argument that failed was reported; the annotation's handler would read arguments that are
	// not there.
	if (p_annotation->resolved_arguments.size() < p_annotation->arguments.size()) {
		return;
	}
	p_annotation->apply(parser, p_target, p_class);
}

void OVScriptAnalyzer::resolve_annotation(OVScriptParser::AnnotationNode *p_annotation) {
	const OVScriptParser::AnnotationInfo *entry = OVScriptParser::valid_annotations.getptr(p_annotation->name);
	ERR_FAIL_COND_MSG(entry == nullptr, vformat(R"*(Annotation "%s" not found to validate.)*", p_annotation->name));
	if (p_annotation->is_resolved) {
		return;
	}
	p_annotation->is_resolved = true;

	// Past the declared arguments, each further one is matched with the last declared.
	const List<PropertyInfo> &declared = entry->info.arguments;
	const List<PropertyInfo>::Element *declared_argument = declared.front();
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		ExpressionNode *argument = p_annotation->arguments[i];
		const PropertyInfo *argument_info = declared_argument != nullptr ? &declared_argument->get() : nullptr;
		if (declared_argument != nullptr && declared_argument->next() != nullptr) {
			declared_argument = declared_argument->next();
		}

		reduce_expression(argument);
		if (!argument->is_constant) {
			push_error(vformat(R"*(Argument %d of annotation "%s" isn't a constant expression.)*", i + 1, p_annotation->name), argument);
			return;
		}

		Variant value = argument->reduced_value;
		if (argument_info != nullptr && value.get_type() != argument_info->type) {
			if (!Variant::can_convert_strict(value.get_type(), argument_info->type)) {
				push_error(vformat(R"*(Invalid argument for annotation "%s": argument %d should be "%s" but is "%s".)*", p_annotation->name, i + 1, Variant::get_type_name(argument_info->type), argument->get_datatype().to_string()), argument);
				return;
			}
			Variant converted;
			const Variant *args[1] = { &value };
			Callable::CallError ce;
			Variant::construct(argument_info->type, converted, args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				push_error(vformat(R"*(Cannot convert argument %d of annotation "%s" from "%s" to "%s".)*", i + 1, p_annotation->name, Variant::get_type_name(value.get_type()), Variant::get_type_name(argument_info->type)), argument);
				return;
			}
			value = converted;
		}
		p_annotation->resolved_arguments.push_back(value);
	}
}

/*************************************************************************/
/* Type compatibility                                                    */
/*************************************************************************/

bool OVScriptAnalyzer::check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion, const Node *p_source_node) const {
	ERR_FAIL_COND_V_MSG(!p_target.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset target type");
	ERR_FAIL_COND_V_MSG(!p_source.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset value type");

	if (p_target.kind == DataType::VARIANT || p_source.kind == DataType::VARIANT) {
		return true;
	}

	if (p_target.kind == DataType::BUILTIN) {
		bool valid = p_source.kind == DataType::BUILTIN && p_target.builtin_type == p_source.builtin_type;
		if (!valid && p_allow_implicit_conversion) {
			valid = Variant::can_convert_strict(p_source.builtin_type, p_target.builtin_type);
		}
		if (!valid && p_target.builtin_type == Variant::INT && p_source.kind == DataType::ENUM) {
			// An enum value is an integer; the enum itself is not.
			return !p_source.is_meta_type;
		}
		if (valid && p_target.builtin_type == Variant::ARRAY && p_source.builtin_type == Variant::ARRAY) {
			if (p_target.has_container_element_types() && p_source.has_container_element_types()) {
				return p_target.container_element_types[0] == p_source.container_element_types[0];
			}
			return true;
		}
		if (valid && p_target.builtin_type == Variant::DICTIONARY && p_source.builtin_type == Variant::DICTIONARY) {
			if (p_target.has_container_element_types() && p_source.has_container_element_types()) {
				valid = p_target.container_element_types[0] == p_source.container_element_types[0];
				if (valid && p_target.container_element_types.size() >= 2 && p_source.container_element_types.size() >= 2) {
					valid = p_target.container_element_types[1] == p_source.container_element_types[1];
				}
			}
		}
		return valid;
	}

	if (p_target.kind == DataType::ENUM) {
		if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::INT) {
			return true;
		}
		return p_source.kind == DataType::ENUM && p_source.native_type == p_target.native_type;
	}

	// From here the target is an object type, which takes null.
	if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::NIL) {
		return true;
	}

	StringName src_native;
	Ref<Script> src_script;
	const ClassNode *src_class = nullptr;
	switch (p_source.kind) {
		case DataType::NATIVE:
			if (p_target.kind != DataType::NATIVE) {
				return false;
			}
			src_native = p_source.is_meta_type ? OVSCRIPT_NAME("OVScriptNativeClass") : p_source.native_type;
			break;
		case DataType::SCRIPT:
			if (p_target.kind == DataType::CLASS || p_source.script_type.is_null()) {
				return false;
			}
			if (p_source.is_meta_type) {
				src_native = p_source.script_type->get_class_name();
			} else {
				src_script = p_source.script_type;
				src_native = src_script->get_instance_base_type();
			}
			break;
		case DataType::CLASS:
			if (p_source.is_meta_type) {
				src_native = OVSCRIPT_NAME("OVScript");
			} else {
				src_class = p_source.class_type;
				const ClassNode *base = src_class;
				for (int steps = 0; base != nullptr && base->base_type.kind == DataType::CLASS && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
					base = base->base_type.class_type;
				}
				if (base != nullptr) {
					src_native = base->base_type.native_type;
					src_script = base->base_type.script_type;
				}
			}
			break;
		default:
			break;
	}

	switch (p_target.kind) {
		case DataType::NATIVE:
			if (src_native == StringName()) {
				return false;
			}
			if (p_target.is_meta_type) {
				return ClassDB::is_parent_class(src_native, OVSCRIPT_NAME("OVScriptNativeClass"));
			}
			return ClassDB::is_parent_class(src_native, p_target.native_type);
		case DataType::SCRIPT:
			if (p_target.is_meta_type) {
				return p_target.script_type.is_valid() && src_native != StringName() && ClassDB::is_parent_class(src_native, p_target.script_type->get_class_name());
			}
			return src_script.is_valid() && src_script->inherits_script(p_target.script_type);
		case DataType::CLASS: {
			if (p_target.is_meta_type) {
				return src_native != StringName() && ClassDB::is_parent_class(src_native, OVSCRIPT_NAME("OVScript"));
			}
			const ClassNode *look = src_class;
			for (int steps = 0; look != nullptr && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
				if (look == p_target.class_type || (p_target.class_type != nullptr && look->fqcn == p_target.class_type->fqcn)) {
					return true;
				}
				look = look->base_type.class_type;
			}
			return false;
		}
		default:
			return false;
	}
}
