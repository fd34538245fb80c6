// Declarations (variables, constants, parameters) with their declared or inferred types, typed
// array and dictionary literals, constants converted to the types they meet, the constant values
// of container literals and subscripts, and the downgrade of a declaration that took an unchecked
// value.

#include "modules/ovscript/ovscript_analyzer.h"

#include "modules/ovscript/ovscript_analyzer_environment.h"

/*************************************************************************/
/* Declarations                                                          */
/*************************************************************************/

void OVScriptAnalyzer::resolve_assignable(OVScriptParser::AssignableNode *p_assignable, const char *p_kind) {
	DataType type;
	type.kind = DataType::VARIANT;

	const bool is_constant = p_assignable->type == Node::CONSTANT;
	const StringName name = p_assignable->identifier != nullptr ? p_assignable->identifier->name : StringName();

	DataType specified;
	const bool has_specifier = p_assignable->datatype_specifier != nullptr;
	if (has_specifier) {
		specified = type_from_metatype(resolve_datatype(p_assignable->datatype_specifier));
		type = specified;
	}

	ExpressionNode *initializer = p_assignable->initializer;
	if (initializer != nullptr) {
		reduce_expression(initializer);

		if (has_specifier && specified.has_container_element_types()) {
			update_typed_literal(initializer, specified);
		}

		if (is_constant && !initializer->is_constant) {
			bool is_reduced = false;
			const Variant value = make_expression_reduced_value(initializer, is_reduced);
			if (is_reduced) {
				initializer->is_constant = true;
				initializer->reduced_value = value;
			} else {
				push_error(vformat(R"*(Assigned value for %s "%s" isn't a constant expression.)*", p_kind, name), initializer);
			}
		}

		if (has_specifier && initializer->is_constant) {
			update_const_expression_builtin_type(initializer, specified, "assign");
		}

		const DataType initializer_type = initializer->get_datatype();

		if (p_assignable->infer_datatype) {
			if (!initializer_type.is_set() || !initializer_type.is_hard_type()) {
				push_error(vformat(R"*(Cannot infer the type of "%s" %s because the value doesn't have a set type.)*", name, p_kind), initializer);
			} else if (!is_constant && initializer_type.kind == DataType::BUILTIN && initializer_type.builtin_type == Variant::NIL) {
				push_error(vformat(R"*(Cannot infer the type of "%s" %s because the value is "null".)*", name, p_kind), initializer);
			}
		} else if (!initializer_type.is_set()) {
			push_error(vformat(R"*(Could not resolve type for %s "%s".)*", p_kind, name), initializer);
		}

		if (!has_specifier) {
			type = initializer_type;
			if (!initializer_type.is_set() || (initializer_type.is_hard_type() && initializer_type.kind == DataType::BUILTIN && initializer_type.builtin_type == Variant::NIL && !is_constant)) {
				type.kind = DataType::VARIANT;
			}
			type.type_source = (p_assignable->infer_datatype || is_constant) ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		} else if (!specified.is_variant()) {
			if (initializer_type.is_variant()) {
				p_assignable->use_conversion_assign = true;
			} else if (!initializer_type.is_hard_type()) {
				p_assignable->use_conversion_assign = true;
				if (!check_type_compatibility(specified, initializer_type, true, initializer)) {
					downgrade_node_type_source(initializer);
				}
			} else if (!check_type_compatibility(specified, initializer_type, true, initializer)) {
				if (!is_constant && check_type_compatibility(initializer_type, specified)) {
					p_assignable->use_conversion_assign = true;
				} else {
					push_error(vformat(R"*(Cannot assign a value of type %s to %s "%s" with specified type %s.)*", initializer_type.to_string(), p_kind, name, specified.to_string()), initializer);
				}
			}
		}
	}

	type.is_constant = is_constant;
	type.is_read_only = false;
	set_type(p_assignable, type);
}

/*************************************************************************/
/* Typed literals and constant conversion                                */
/*************************************************************************/

void OVScriptAnalyzer::update_typed_literal(ExpressionNode *p_value, const DataType &p_expected) {
	if (p_value->type == Node::ARRAY) {
		if (p_expected.has_container_element_types()) {
			update_array_literal_element_type(static_cast<OVScriptParser::ArrayNode *>(p_value), p_expected.get_container_element_type(0));
		}
	} else if (p_value->type == Node::DICTIONARY) {
		if (p_expected.has_container_element_types()) {
			update_dictionary_literal_element_type(static_cast<OVScriptParser::DictionaryNode *>(p_value), p_expected.get_container_element_type_or_variant(0), p_expected.get_container_element_type_or_variant(1));
		}
	}
}

// Whether an element of a typed literal may stand there; reports the failure with its message.
bool OVScriptAnalyzer::check_literal_element(ExpressionNode *p_element, const DataType &p_element_type) {
	if (p_element->is_constant) {
		update_const_expression_builtin_type(p_element, p_element_type, "include");
	}
	const DataType element_type = p_element->get_datatype();
	if (element_type.has_no_type() || element_type.is_variant() || !element_type.is_hard_type()) {
		return true;
	}
	return check_type_compatibility(p_element_type, element_type, true, p_element) || check_type_compatibility(element_type, p_element_type);
}

void OVScriptAnalyzer::update_array_literal_element_type(OVScriptParser::ArrayNode *p_array, const DataType &p_element_type) {
	// Nested element types are not carried.
	DataType element_type = p_element_type;
	element_type.container_element_types.clear();

	for (ExpressionNode *element : p_array->elements) {
		if (element == nullptr) {
			continue;
		}
		if (!check_literal_element(element, element_type)) {
			push_error(vformat(R"*(Cannot have an element of type "%s" in an array of type "Array[%s]".)*", element->get_datatype().to_string(), element_type.to_string()), element);
			return;
		}
	}

	DataType array_type = p_array->get_datatype();
	array_type.container_element_types.clear();
	array_type.container_element_types.push_back(element_type);
	set_type(p_array, array_type);
}

void OVScriptAnalyzer::update_dictionary_literal_element_type(OVScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type) {
	DataType key_type = p_key_element_type;
	key_type.container_element_types.clear();
	DataType value_type = p_value_element_type;
	value_type.container_element_types.clear();

	for (const OVScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (pair.key != nullptr && !check_literal_element(pair.key, key_type)) {
			push_error(vformat(R"*(Cannot have a key of type "%s" in a dictionary of type "Dictionary[%s, %s]".)*", pair.key->get_datatype().to_string(), key_type.to_string(), value_type.to_string()), pair.key);
			return;
		}
		if (pair.value != nullptr && !check_literal_element(pair.value, value_type)) {
			push_error(vformat(R"*(Cannot have a value of type "%s" in a dictionary of type "Dictionary[%s, %s]".)*", pair.value->get_datatype().to_string(), key_type.to_string(), value_type.to_string()), pair.value);
			return;
		}
	}

	DataType dictionary_type = p_dictionary->get_datatype();
	dictionary_type.container_element_types.clear();
	dictionary_type.container_element_types.push_back(key_type);
	dictionary_type.container_element_types.push_back(value_type);
	set_type(p_dictionary, dictionary_type);
}

void OVScriptAnalyzer::update_const_expression_builtin_type(ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast) {
	const DataType expression_type = p_expression->get_datatype();
	if (expression_type == p_type) {
		return;
	}
	if (p_type.kind != DataType::BUILTIN && p_type.kind != DataType::ENUM) {
		return;
	}
	if (!expression_type.is_set() || !p_type.is_set()) {
		return;
	}

	const bool is_enum_cast = p_is_cast && p_type.kind == DataType::ENUM && !p_type.is_meta_type && expression_type.builtin_type == Variant::INT;
	if (!is_enum_cast && !check_type_compatibility(p_type, expression_type, true, p_expression)) {
		push_error(vformat(R"*(Cannot %s a value of type "%s" as "%s".)*", p_usage, expression_type.to_string(), p_type.to_string()), p_expression);
		return;
	}

	const DataType value_type = type_from_variant(p_expression->reduced_value, p_expression);
	if (expression_type.is_variant() && !is_enum_cast && value_type.is_set() && !check_type_compatibility(p_type, value_type, true, p_expression)) {
		push_error(vformat(R"*(Cannot %s a value of type "%s" as "%s".)*", p_usage, value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}

	if (value_type.builtin_type == p_type.builtin_type) {
		set_type(p_expression, p_type);
		return;
	}

	Variant converted;
	const Variant *args[1] = { &p_expression->reduced_value };
	Callable::CallError ce;
	Variant::construct(p_type.builtin_type, converted, args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		push_error(vformat(R"*(Failed to convert a value of type "%s" to "%s".)*", value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	p_expression->reduced_value = converted;
	set_type(p_expression, p_type);
}

/*************************************************************************/
/* Constant values of container literals and subscripts                  */
/*************************************************************************/

Variant OVScriptAnalyzer::make_expression_reduced_value(ExpressionNode *p_expression, bool &is_reduced) {
	if (p_expression == nullptr) {
		return Variant();
	}
	if (p_expression->is_constant) {
		is_reduced = true;
		return p_expression->reduced_value;
	}
	switch (p_expression->type) {
		case Node::ARRAY:
			return make_array_reduced_value(static_cast<OVScriptParser::ArrayNode *>(p_expression), is_reduced);
		case Node::DICTIONARY:
			return make_dictionary_reduced_value(static_cast<OVScriptParser::DictionaryNode *>(p_expression), is_reduced);
		case Node::SUBSCRIPT:
			return make_subscript_reduced_value(static_cast<OVScriptParser::SubscriptNode *>(p_expression), is_reduced);
		default:
			return Variant();
	}
}

Variant OVScriptAnalyzer::make_array_reduced_value(OVScriptParser::ArrayNode *p_array, bool &is_reduced) {
	const DataType array_type = p_array->get_datatype();
	Array array = array_type.has_container_element_types() ? make_array_from_element_datatype(array_type.get_container_element_type(0)) : Array();

	array.resize(p_array->elements.size());
	for (int i = 0; i < p_array->elements.size(); i++) {
		bool is_element_reduced = false;
		const Variant element = make_expression_reduced_value(p_array->elements[i], is_element_reduced);
		if (!is_element_reduced) {
			return Variant();
		}
		// Straight into the slot: the element was converted to the array's type already.
		array[i] = element;
	}

	array.make_read_only();
	is_reduced = true;
	return array;
}

Variant OVScriptAnalyzer::make_dictionary_reduced_value(OVScriptParser::DictionaryNode *p_dictionary, bool &is_reduced) {
	const DataType dictionary_type = p_dictionary->get_datatype();
	Dictionary dictionary = dictionary_type.has_container_element_types()
			? make_dictionary_from_element_datatype(dictionary_type.get_container_element_type_or_variant(0), dictionary_type.get_container_element_type_or_variant(1))
			: Dictionary();

	for (const OVScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		bool is_key_reduced = false;
		const Variant key = make_expression_reduced_value(pair.key, is_key_reduced);
		if (!is_key_reduced) {
			return Variant();
		}
		bool is_value_reduced = false;
		const Variant value = make_expression_reduced_value(pair.value, is_value_reduced);
		if (!is_value_reduced) {
			return Variant();
		}
		dictionary[key] = value;
	}

	dictionary.make_read_only();
	is_reduced = true;
	return dictionary;
}

Variant OVScriptAnalyzer::make_subscript_reduced_value(OVScriptParser::SubscriptNode *p_subscript, bool &is_reduced) {
	if (p_subscript->base == nullptr || p_subscript->index == nullptr) {
		return Variant();
	}
	bool is_base_reduced = false;
	const Variant base = make_expression_reduced_value(p_subscript->base, is_base_reduced);
	if (!is_base_reduced) {
		return Variant();
	}

	bool valid = false;
	Variant value;
	if (p_subscript->is_attribute) {
		value = base.get_named(p_subscript->attribute->name, valid);
	} else {
		bool is_index_reduced = false;
		const Variant index = make_expression_reduced_value(p_subscript->index, is_index_reduced);
		if (!is_index_reduced) {
			return Variant();
		}
		value = base.get(index, &valid);
	}
	if (!valid) {
		return Variant();
	}
	is_reduced = true;
	return value;
}

bool OVScriptAnalyzer::prepare_container_element_typing(const DataType &p_element_type, const Node *p_source, Variant::Type &r_builtin, StringName &r_class_name, Variant &r_script) {
	r_builtin = p_element_type.builtin_type;
	if (r_builtin != Variant::OBJECT) {
		return true;
	}
	r_class_name = p_element_type.native_type;
	Ref<Script> script = p_element_type.script_type;
	if (p_element_type.kind == DataType::CLASS && script.is_null() && p_element_type.class_type != nullptr) {
		// A class of a script still being analyzed has no script object of its own yet.
		Error err = OK;
		const Ref<Script> file_script = get_depended_shallow_script(p_element_type.script_path, err);
		if (err != OK) {
			push_error(vformat(R"*(Error while getting cache for script "%s".)*", p_element_type.script_path), p_source);
			return false;
		}
		script = OVScriptCache::find_class(file_script, p_element_type.class_type->fqcn);
	}
	if (script.is_valid()) {
		r_script = script;
	}
	return true;
}

Array OVScriptAnalyzer::make_array_from_element_datatype(const DataType &p_element_datatype, const Node *p_source_node) {
	Array array;
	Variant::Type builtin = Variant::NIL;
	StringName class_name;
	Variant script;
	if (prepare_container_element_typing(p_element_datatype, p_source_node, builtin, class_name, script)) {
		array.set_typed(builtin, class_name, script);
	}
	return array;
}

Dictionary OVScriptAnalyzer::make_dictionary_from_element_datatype(const DataType &p_key_element_datatype, const DataType &p_value_element_datatype, const Node *p_source_node) {
	Dictionary dictionary;
	Variant::Type key_builtin = Variant::NIL;
	StringName key_class_name;
	Variant key_script;
	if (!prepare_container_element_typing(p_key_element_datatype, p_source_node, key_builtin, key_class_name, key_script)) {
		return dictionary;
	}
	Variant::Type value_builtin = Variant::NIL;
	StringName value_class_name;
	Variant value_script;
	if (!prepare_container_element_typing(p_value_element_datatype, p_source_node, value_builtin, value_class_name, value_script)) {
		return dictionary;
	}
	dictionary.set_typed(key_builtin, key_class_name, key_script, value_builtin, value_class_name, value_script);
	return dictionary;
}

/*************************************************************************/
/* Downgrades                                                            */
/*************************************************************************/

void OVScriptAnalyzer::downgrade_node_type_source(Node *p_node) {
	IdentifierNode *identifier = nullptr;
	if (p_node->type == Node::IDENTIFIER) {
		identifier = static_cast<IdentifierNode *>(p_node);
	} else if (p_node->type == Node::SUBSCRIPT) {
		OVScriptParser::SubscriptNode *subscript = static_cast<OVScriptParser::SubscriptNode *>(p_node);
		if (subscript->is_attribute) {
			identifier = subscript->attribute;
		}
	}
	if (identifier == nullptr) {
		return;
	}

	Node *source = nullptr;
	switch (identifier->source) {
		case IdentifierNode::FUNCTION_PARAMETER:
			source = identifier->parameter_source;
			break;
		case IdentifierNode::LOCAL_VARIABLE:
		case IdentifierNode::MEMBER_VARIABLE:
			source = identifier->variable_source;
			break;
		case IdentifierNode::LOCAL_ITERATOR:
			source = identifier->bind_source;
			break;
		default:
			break;
	}
	if (source == nullptr) {
		return;
	}
	DataType untyped;
	untyped.kind = DataType::VARIANT;
	set_type(source, untyped);
}
