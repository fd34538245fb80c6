// Names and member access: what a bare name means (in a fixed order of scopes), member lookup in a
// given base, lambda captures and static-context checks, and attribute and index access with
// folding of constant bases.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_analyzer_environment.h"
#include "modules/ovscript/ovscript_utility_callable.h"
#include "modules/ovscript/ovscript_utility_functions.h"

namespace Env = OVScriptAnalyzerEnvironment;

/*************************************************************************/
/* Bare names                                                            */
/*************************************************************************/

OVScriptParser::FunctionNode *OVScriptAnalyzer::get_enclosing_named_function() const {
	// A lambda's code belongs to the function it is written in.
	OVScriptParser::FunctionNode *function = parser->enclosing_function;
	while (function != nullptr && function->source_lambda != nullptr) {
		function = function->source_lambda->parent_function;
	}
	return function;
}

void OVScriptAnalyzer::reduce_identifier(IdentifierNode *p_identifier, bool can_be_builtin) {
	const StringName &name = p_identifier->name;

	if (current_enum != nullptr) {
		for (const OVScriptParser::EnumNode::Value &value : current_enum->values) {
			if (value.identifier == nullptr || value.identifier->name != name) {
				continue;
			}
			const bool is_named = current_enum->identifier != nullptr;
			const StringName enum_name = is_named ? current_enum->identifier->name : OVSCRIPT_NAME("<anonymous enum>");
			const ClassNode *enum_class = parser->enclosing_class;
			DataType enum_type = make_enum_type(enum_name, enum_class != nullptr ? enum_class->fqcn : String(), false);
			enum_type.class_type = const_cast<ClassNode *>(enum_class);
			enum_type.script_path = parser->script_path;
			enum_type.enum_type = is_named ? enum_name : StringName();
			set_type(p_identifier, enum_type);
			if (value.resolved) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = value.value;
			} else {
				push_error("Cannot use another enum element before it was declared.", p_identifier);
			}
			return;
		}
	}

	if (reduce_bound_identifier(p_identifier)) {
		check_found_identifier(p_identifier);
		return;
	}

	reduce_identifier_from_base(p_identifier);
	if (p_identifier->source != IdentifierNode::UNDEFINED_SOURCE || type_of(p_identifier).is_set()) {
		check_found_identifier(p_identifier);
		return;
	}

	reduce_global_identifier(p_identifier, can_be_builtin);
}

bool OVScriptAnalyzer::reduce_bound_identifier(IdentifierNode *p_identifier) {
	switch (p_identifier->source) {
		case IdentifierNode::FUNCTION_PARAMETER:
			set_type(p_identifier, type_of(p_identifier->parameter_source));
			return true;
		case IdentifierNode::LOCAL_VARIABLE:
		case IdentifierNode::STATIC_VARIABLE:
			set_type(p_identifier, type_of(p_identifier->variable_source));
			return true;
		case IdentifierNode::LOCAL_ITERATOR:
			set_type(p_identifier, type_of(p_identifier->bind_source));
			return true;
		case IdentifierNode::MEMBER_VARIABLE:
			mark_lambda_use_self();
			p_identifier->variable_source->usages++;
			set_type(p_identifier, type_of(p_identifier->variable_source));
			return true;
		case IdentifierNode::LOCAL_CONSTANT:
		case IdentifierNode::MEMBER_CONSTANT: {
			const OVScriptParser::ConstantNode *constant = p_identifier->constant_source;
			set_type(p_identifier, type_of(constant));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = constant->initializer != nullptr ? constant->initializer->reduced_value : Variant();
			return true;
		}
		case IdentifierNode::LOCAL_BIND: {
			DataType bind_type = p_identifier->bind_source->get_datatype();
			bind_type.is_constant = true;
			set_type(p_identifier, bind_type);
			return true;
		}
		case IdentifierNode::MEMBER_SIGNAL:
			p_identifier->signal_source->usages++;
			mark_lambda_use_self();
			return false;
		case IdentifierNode::INHERITED_VARIABLE:
			mark_lambda_use_self();
			return false;
		case IdentifierNode::UNDEFINED_SOURCE:
		case IdentifierNode::MEMBER_FUNCTION:
		case IdentifierNode::MEMBER_CLASS:
			return false;
	}
	return false;
}

void OVScriptAnalyzer::check_found_identifier(IdentifierNode *p_identifier) {
	const char *member_word = nullptr;
	switch (p_identifier->source) {
		case IdentifierNode::MEMBER_VARIABLE:
		case IdentifierNode::INHERITED_VARIABLE:
			member_word = "non-static variable";
			break;
		case IdentifierNode::MEMBER_SIGNAL:
			member_word = "signal";
			break;
		case IdentifierNode::MEMBER_FUNCTION:
			if (!p_identifier->function_source_is_static) {
				member_word = "non-static function";
			}
			break;
		default:
			break;
	}

	if (member_word != nullptr && static_context) {
		const OVScriptParser::FunctionNode *function = get_enclosing_named_function();
		if (function != nullptr && function->identifier != nullptr) {
			push_error(vformat(R"*(Cannot access %s "%s" from the static function "%s()".)*", member_word, p_identifier->name, function->identifier->name), p_identifier);
		} else {
			push_error(vformat(R"*(Cannot access %s "%s" from a static variable initializer.)*", member_word, p_identifier->name), p_identifier);
		}
	}

	if (current_lambda == nullptr) {
		return;
	}
	if (member_word != nullptr) {
		// The lambda reaches the member through the instance: no capture.
		mark_lambda_use_self();
		return;
	}
	switch (p_identifier->source) {
		case IdentifierNode::FUNCTION_PARAMETER:
		case IdentifierNode::LOCAL_VARIABLE:
		case IdentifierNode::LOCAL_ITERATOR:
		case IdentifierNode::LOCAL_BIND:
			capture_identifier(p_identifier);
			break;
		default:
			break;
	}
}

void OVScriptAnalyzer::capture_identifier(IdentifierNode *p_identifier) {
	// Every lambda between the name's declaration and its use captures it, once.
	OVScriptParser::FunctionNode *function = current_lambda->function;
	while (function != nullptr && function != p_identifier->source_function && function->source_lambda != nullptr) {
		OVScriptParser::LambdaNode *lambda = function->source_lambda;
		if (lambda->captures_indices.has(p_identifier->name)) {
			break;
		}
		lambda->captures_indices[p_identifier->name] = lambda->captures.size();
		lambda->captures.push_back(p_identifier);
		function = lambda->parent_function;
	}
}

void OVScriptAnalyzer::reduce_global_identifier(IdentifierNode *p_identifier, bool can_be_builtin) {
	const StringName &name = p_identifier->name;
	p_identifier->source = IdentifierNode::UNDEFINED_SOURCE;

	const Variant::Type builtin = OVScriptParser::get_builtin_type(name);
	if (builtin < Variant::VARIANT_MAX) {
		if (can_be_builtin) {
			set_type(p_identifier, make_builtin_meta_type(builtin));
			return;
		}
		push_error("Builtin type cannot be used as a name on its own.", p_identifier);
	}

	if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		set_type(p_identifier, make_native_meta_type(name));
		return;
	}

	if (Env::is_global_class(name)) {
		set_type(p_identifier, make_global_class_meta_type(name, p_identifier));
		return;
	}

	ProjectSettings::AutoloadInfo autoload;
	if (Env::get_autoload(name, autoload) && autoload.is_singleton) {
		DataType autoload_type;
		autoload_type.kind = DataType::NATIVE;
		autoload_type.type_source = DataType::ANNOTATED_EXPLICIT;
		autoload_type.builtin_type = Variant::OBJECT;
		autoload_type.native_type = OVSCRIPT_NAME("Node");
		const String script_path = get_autoload_script_path(name, autoload);
		if (!script_path.is_empty()) {
			const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(script_path);
			if (state.is_valid() && state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) == OK) {
				autoload_type = type_from_metatype(root_class_type_of(state));
			}
		}
		autoload_type.is_constant = true;
		set_type(p_identifier, autoload_type);
		return;
	}

	if (Env::is_global_constant(name)) {
		const StringName enum_name = Env::get_global_constant_enum(name);
		const int64_t value = Env::get_global_constant_value(name);
		set_type(p_identifier, enum_name != StringName() ? make_global_enum_type(enum_name, StringName(), false) : type_from_variant(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}

	if (Env::has_language_global(name)) {
		const Variant value = Env::get_language_global(name);
		set_type(p_identifier, type_from_variant(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}

	if (Env::is_global_enum(name)) {
		set_type(p_identifier, make_global_enum_type(name, StringName(), true));
		if (!can_be_builtin) {
			push_error(vformat(R"*(Global enum "%s" cannot be used on its own.)*", name), p_identifier);
		}
		return;
	}

	const bool is_script_function = OVScriptUtilityFunctions::function_exists(name);
	if (is_script_function || Variant::has_utility_function(name)) {
		p_identifier->is_constant = true;
		p_identifier->reduced_value = Callable(memnew(OVScriptUtilityCallable(name)));
		set_type(p_identifier, make_callable_type(is_script_function ? OVScriptUtilityFunctions::get_function_info(name) : Variant::get_utility_function_info(name)));
		return;
	}

	if (can_be_builtin && name == OVSCRIPT_NAME("Variant")) {
		// Only a prefix of global enums such as Variant.Type.
		DataType variant_type;
		variant_type.kind = DataType::VARIANT;
		variant_type.type_source = DataType::ANNOTATED_EXPLICIT;
		variant_type.is_meta_type = true;
		variant_type.is_pseudo_type = true;
		set_type(p_identifier, variant_type);
		return;
	}

	push_error(vformat(R"*(Identifier "%s" not declared in the current scope.)*", name), p_identifier);
	DataType any;
	any.kind = DataType::VARIANT;
	set_type(p_identifier, any);
}

/*************************************************************************/
/* Member lookup                                                         */
/*************************************************************************/

void OVScriptAnalyzer::reduce_identifier_from_base(IdentifierNode *p_identifier, const DataType *p_base) {
	if (type_of(p_identifier).type_source != DataType::UNDETECTED) {
		return;
	}

	DataType own_base;
	if (p_base == nullptr) {
		if (parser->enclosing_class == nullptr) {
			return;
		}
		own_base = type_from_metatype(type_of(parser->enclosing_class));
	}
	const DataType &base = p_base != nullptr ? *p_base : own_base;
	const StringName &name = p_identifier->name;

	if (base.kind == DataType::ENUM) {
		if (!base.is_meta_type) {
			push_error("Cannot get property from enum value.", p_identifier);
			return;
		}
		// An unknown name is left to the caller.
		if (const int64_t *value = base.enum_values->getptr(name)) {
			set_type(p_identifier, type_from_metatype(base));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = *value;
		}
		return;
	}

	if (base.kind == DataType::BUILTIN) {
		reduce_identifier_from_builtin_base(p_identifier, base);
		return;
	}

	if (base.class_type != nullptr) {
		if (reduce_identifier_from_script_classes(p_identifier, base, p_base != nullptr)) {
			return;
		}
	} else if (base.script_type.is_valid()) {
		if (reduce_identifier_from_other_script(p_identifier, base)) {
			return;
		}
	}
	reduce_identifier_from_native_class(p_identifier, base);
}

bool OVScriptAnalyzer::reduce_identifier_from_builtin_base(IdentifierNode *p_identifier, const DataType &p_base) {
	const StringName &name = p_identifier->name;
	const Variant::Type type = p_base.builtin_type;

	if (p_base.is_meta_type) {
		if (Variant::has_constant(type, name)) {
			const Variant value = Variant::get_constant_value(type, name);
			set_type(p_identifier, type_from_variant(value, p_identifier));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = value;
			return true;
		}
		const StringName enum_name = Variant::get_enum_for_enumeration(type, name);
		if (enum_name != StringName()) {
			set_type(p_identifier, make_builtin_enum_type(enum_name, type, false));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = (int64_t)Variant::get_enum_value(type, enum_name, name);
			return true;
		}
		if (Variant::has_enum(type, name)) {
			set_type(p_identifier, make_builtin_enum_type(name, type, true));
			return true;
		}
	} else if (type == Variant::NIL) {
		if (p_base.is_hard_type()) {
			push_error(vformat(R"*(Cannot get property "%s" on a null object.)*", name), p_identifier);
		}
		return false;
	} else if (type == Variant::DICTIONARY) {
		// Any name may be a key.
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_identifier, any);
		return true;
	} else {
		PropertyInfo property;
		if (Env::get_builtin_member(type, name, property)) {
			set_type(p_identifier, type_from_property(property));
			return true;
		}
		if (Variant::has_builtin_method(type, name)) {
			set_type(p_identifier, make_callable_type(Variant::get_builtin_method_info(type, name)));
			return true;
		}
	}

	if (p_base.is_hard_type()) {
		push_error(vformat(R"*(Cannot find member "%s" in base "%s".)*", name, p_base.to_string()), p_identifier);
	}
	return false;
}

bool OVScriptAnalyzer::reduce_identifier_from_script_classes(IdentifierNode *p_identifier, const DataType &p_base, bool p_has_base) {
	const StringName &name = p_identifier->name;
	const bool is_constructor = p_base.is_meta_type && name == OVSCRIPT_NAME("new");
	const StringName lookup_name = is_constructor ? OVSCRIPT_NAME("_init") : name;

	LocalVector<ClassNode *> uncached;
	const LocalVector<ClassNode *> &scope_classes = scope_classes_of(p_base.class_type, p_identifier, uncached);

	// True for the base's own class and its script bases, false from the first outer class on.
	bool in_base_chain = true;
	for (ClassNode *scope_class : scope_classes) {
		if (!p_has_base && scope_class->identifier != nullptr && scope_class->identifier->name == name) {
			reduce_identifier_from_base_set_class(p_identifier, scope_class->get_datatype());
			if (scope_class->outer != nullptr) {
				p_identifier->source = IdentifierNode::MEMBER_CLASS;
			}
			return true;
		}

		if (scope_class->has_member(lookup_name)) {
			resolve_class_member(scope_class, lookup_name, p_identifier);
			const ClassNode::Member member = scope_class->get_member(lookup_name);
			switch (member.type) {
				case ClassNode::Member::CONSTANT:
					set_type(p_identifier, member.get_datatype());
					p_identifier->is_constant = true;
					p_identifier->reduced_value = member.constant->initializer != nullptr ? member.constant->initializer->reduced_value : Variant();
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					p_identifier->constant_source = member.constant;
					return true;
				case ClassNode::Member::ENUM_VALUE:
					set_type(p_identifier, member.get_datatype());
					p_identifier->is_constant = true;
					p_identifier->reduced_value = member.enum_value.value;
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					return true;
				case ClassNode::Member::ENUM:
					set_type(p_identifier, member.get_datatype());
					p_identifier->is_constant = true;
					p_identifier->reduced_value = member.m_enum->dictionary;
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					return true;
				case ClassNode::Member::VARIABLE:
					if (in_base_chain && (!p_base.is_meta_type || member.variable->is_static)) {
						set_type(p_identifier, member.get_datatype());
						p_identifier->source = member.variable->is_static ? IdentifierNode::STATIC_VARIABLE : IdentifierNode::MEMBER_VARIABLE;
						p_identifier->variable_source = member.variable;
						member.variable->usages++;
						return true;
					}
					break;
				case ClassNode::Member::SIGNAL:
					if (in_base_chain && !p_base.is_meta_type) {
						set_type(p_identifier, member.get_datatype());
						p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
						p_identifier->signal_source = member.signal;
						member.signal->usages++;
						return true;
					}
					break;
				case ClassNode::Member::FUNCTION:
					if (in_base_chain && (!p_base.is_meta_type || member.function->is_static || is_constructor)) {
						set_type(p_identifier, make_callable_type(member.function->info));
						p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
						p_identifier->function_source = member.function;
						p_identifier->function_source_is_static = member.function->is_static;
						return true;
					}
					break;
				case ClassNode::Member::CLASS:
					reduce_identifier_from_base_set_class(p_identifier, member.get_datatype());
					p_identifier->source = IdentifierNode::MEMBER_CLASS;
					return true;
				default:
					break;
			}
		}

		if (in_base_chain) {
			in_base_chain = scope_class->base_type.class_type != nullptr;
			// Outer classes are searched only for bare names.
			if (!in_base_chain && p_has_base) {
				break;
			}
		}
	}
	return false;
}

bool OVScriptAnalyzer::reduce_identifier_from_other_script(IdentifierNode *p_identifier, const DataType &p_base) {
	const StringName &name = p_identifier->name;
	const Ref<Script> &script = p_base.script_type;

	PropertyInfo property;
	if (Env::script_get_property(script, name, property)) {
		set_type(p_identifier, type_from_property(property));
		p_identifier->source = IdentifierNode::MEMBER_VARIABLE;
		return true;
	}
	MethodInfo method;
	if (Env::script_get_method(script, name, method) && method.name == name) {
		set_type(p_identifier, make_callable_type(method));
		p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
		p_identifier->function_source_is_static = (method.flags & METHOD_FLAG_STATIC) != 0;
		return true;
	}
	if (Env::script_get_signal(script, name, method)) {
		DataType signal_type = make_builtin_type(Variant::SIGNAL);
		signal_type.is_constant = true;
		*signal_type.method_info = method;
		set_type(p_identifier, signal_type);
		p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
		return true;
	}
	Variant constant;
	if (Env::script_get_constant(script, name, constant)) {
		set_type(p_identifier, make_builtin_meta_type(constant.get_type()));
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		return true;
	}
	return false;
}

bool OVScriptAnalyzer::reduce_identifier_from_native_class(IdentifierNode *p_identifier, const DataType &p_base) {
	const StringName native = p_base.native_type;
	if (native == StringName() || !ClassDB::class_exists(native) || !ClassDB::is_class_exposed(native)) {
		return false;
	}
	const StringName name = (p_base.is_meta_type && p_identifier->name == OVSCRIPT_NAME("new")) ? OVSCRIPT_NAME("_init") : p_identifier->name;

	if (ClassDB::has_property(native, name)) {
		// A property ends the search even without a getter.
		const StringName getter_name = ClassDB::get_property_getter(native, name);
		MethodInfo getter;
		if (ClassDB::get_method(native, getter_name) != nullptr && ClassDB::get_method_info(native, getter_name, &getter)) {
			const bool read_only = ClassDB::get_property_setter(native, name) == StringName();
			set_type(p_identifier, type_from_property(getter.return_val, false, read_only));
			p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		}
		return true;
	}
	MethodInfo info;
	if (ClassDB::get_method_info(native, name, &info)) {
		set_type(p_identifier, make_callable_type(info));
		p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		return true;
	}
	if (ClassDB::get_signal(native, name, &info)) {
		DataType signal_type = make_builtin_type(Variant::SIGNAL);
		signal_type.is_constant = true;
		*signal_type.method_info = info;
		set_type(p_identifier, signal_type);
		p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
		return true;
	}
	if (ClassDB::has_enum(native, name)) {
		set_type(p_identifier, make_native_enum_type(name, native, true));
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		return true;
	}
	bool is_constant = false;
	const int64_t value = ClassDB::get_integer_constant(native, name, &is_constant);
	if (is_constant) {
		const StringName enum_name = ClassDB::get_integer_constant_enum(native, name);
		set_type(p_identifier, enum_name != StringName() ? make_native_enum_type(enum_name, native, false) : type_from_variant(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
		return true;
	}
	return false;
}

void OVScriptAnalyzer::reduce_identifier_from_base_set_class(IdentifierNode *p_identifier, DataType p_identifier_datatype) {
	ERR_FAIL_NULL(p_identifier);
	set_type(p_identifier, p_identifier_datatype);
	Error err = OK;
	const Ref<Script> script = get_depended_shallow_script(p_identifier_datatype.script_path, err);
	if (err != OK) {
		push_error(vformat(R"*(Error while getting cache for script "%s".)*", p_identifier_datatype.script_path), p_identifier);
		return;
	}
	// An inner class named through its outer class is a value too.
	p_identifier->is_constant = true;
	p_identifier->reduced_value = p_identifier_datatype.class_type != nullptr ? OVScriptCache::find_class(script, p_identifier_datatype.class_type->fqcn) : script;
}

/*************************************************************************/
/* Attribute and index access                                            */
/*************************************************************************/

void OVScriptAnalyzer::reduce_subscript_base(ExpressionNode *p_base) {
	if (p_base->type != Node::IDENTIFIER && p_base->type != Node::SUBSCRIPT) {
		reduce_expression(p_base);
		return;
	}
	if (p_base->reduced) {
		return;
	}
	p_base->reduced = true;
	if (!enter_reduction(p_base)) {
		return;
	}
	// A name before a dot may be a built-in type or a global enum; a pseudo type may stand in the
	// middle of a chain.
	if (p_base->type == Node::IDENTIFIER) {
		reduce_identifier(static_cast<IdentifierNode *>(p_base), true);
	} else {
		reduce_subscript(static_cast<OVScriptParser::SubscriptNode *>(p_base), true);
	}
	reduction_depth--;
	if (!type_of(p_base).is_set()) {
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_base, any);
	}
}

void OVScriptAnalyzer::reduce_subscript(OVScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type) {
	if (p_subscript->base == nullptr) {
		return;
	}
	reduce_subscript_base(p_subscript->base);
	if (p_subscript->is_attribute) {
		reduce_attribute(p_subscript, p_can_be_pseudo_type);
	} else {
		reduce_index(p_subscript);
	}
}

void OVScriptAnalyzer::reduce_attribute(OVScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type) {
	IdentifierNode *attribute = p_subscript->attribute;
	if (attribute == nullptr) {
		return;
	}
	ExpressionNode *base = p_subscript->base;
	DataType base_type = base->get_datatype();
	DataType result;
	bool valid = false;

	if (base->is_constant && !base_type.is_meta_type) {
		const Script *script = Object::cast_to<Script>(base->reduced_value.get_validated_object());
		if (Env::is_ovscript(script)) {
			// A constant holding one of this language's scripts gives the members of its class.
			DataType script_class = type_from_variant(base->reduced_value, p_subscript);
			if (script_class.is_set()) {
				reduce_identifier_from_base(attribute, &script_class);
				const DataType attribute_type = attribute->get_datatype();
				if (attribute_type.is_set()) {
					valid = !attribute_type.is_pseudo_type || p_can_be_pseudo_type;
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				}
			}
			if (!valid) {
				// The ordinary lookup below runs on the name again.
				set_type(attribute, DataType());
			}
		} else {
			bool is_valid = false;
			const Variant value = base->reduced_value.get_named(attribute->name, is_valid);
			if (is_valid) {
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = type_from_variant(value, p_subscript);
				valid = true;
			}
		}
	}

	if (!valid) {
		if (base_type.is_variant() || !base_type.is_hard_type()) {
			valid = !base_type.is_pseudo_type || p_can_be_pseudo_type;
			result.kind = DataType::VARIANT;
			if (base_type.is_variant() && base_type.is_hard_type() && base_type.is_meta_type && base_type.is_pseudo_type) {
				// "Variant" as a base only prefixes the global enums held under it.
				const String enum_name = base->type == Node::IDENTIFIER ? String(static_cast<IdentifierNode *>(base)->name) + "." + String(attribute->name) : String();
				if (!enum_name.is_empty() && Env::is_global_enum(enum_name)) {
					result = make_global_enum_type(attribute->name, static_cast<IdentifierNode *>(base)->name, true);
				} else {
					valid = false;
				}
			}
		} else {
			reduce_identifier_from_base(attribute, &base_type);
			const DataType attribute_type = attribute->get_datatype();
			if (attribute_type.is_set()) {
				if (base_type.kind == DataType::BUILTIN && base_type.builtin_type == Variant::DICTIONARY && base_type.has_container_element_types()) {
					const Variant::Type key_type = base_type.get_container_element_type_or_variant(0).builtin_type;
					valid = key_type == Variant::NIL || key_type == Variant::STRING || key_type == Variant::STRING_NAME;
					if (base_type.container_element_types.size() > 1) {
						result = base_type.container_element_types[1];
						result.type_source = base_type.type_source;
					} else {
						result.kind = DataType::VARIANT;
					}
				} else {
					valid = !attribute_type.is_pseudo_type || p_can_be_pseudo_type;
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				}
			} else if (!base_type.is_meta_type || !base_type.is_constant) {
				valid = base_type.kind != DataType::BUILTIN;
				result.kind = DataType::VARIANT;
			}
		}
	}

	if (!valid) {
		const String base_text = type_from_metatype(base_type).to_string();
		if (!p_can_be_pseudo_type && (attribute->get_datatype().is_pseudo_type || result.is_pseudo_type)) {
			push_error(vformat(R"*(Type "%s" in base "%s" cannot be used on its own.)*", attribute->name, base_text), attribute);
		} else {
			push_error(vformat(R"*(Cannot find member "%s" in base "%s".)*", attribute->name, base_text), attribute);
		}
		result.kind = DataType::VARIANT;
	}
	set_type(p_subscript, result);
}

// Whether an index of type p_index may index a built-in base of type p_base.
static bool ovscript_index_accepted(const OVScriptParser::DataType &p_base, const OVScriptParser::DataType &p_index) {
	using DataType = OVScriptParser::DataType;
	const Variant::Type index = p_index.builtin_type;
	switch (p_base.builtin_type) {
		case Variant::STRING:
		case Variant::ARRAY:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return index == Variant::INT || index == Variant::FLOAT;
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
			return index == Variant::INT || index == Variant::FLOAT || index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::OBJECT:
			return index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::COLOR:
			return index == Variant::INT || index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::DICTIONARY: {
			if (!p_base.has_container_element_types()) {
				return true;
			}
			const DataType &key = p_base.container_element_types[0];
			// An untyped key takes any index.
			if (key.kind == DataType::VARIANT) {
				return true;
			}
			switch (index) {
				case Variant::NIL:
					return key.builtin_type == Variant::OBJECT;
				case Variant::INT:
					return key.builtin_type == Variant::INT || key.builtin_type == Variant::FLOAT;
				case Variant::STRING:
				case Variant::STRING_NAME:
					return key.builtin_type == Variant::STRING || key.builtin_type == Variant::STRING_NAME;
				case Variant::OBJECT:
					return (key.builtin_type == Variant::OBJECT && key.can_reference(p_index)) || key.builtin_type == Variant::NIL;
				default:
					return key.builtin_type == index;
			}
		}
		default:
			// The rest are refused by the result rules, with their own message.
			return true;
	}
}

void OVScriptAnalyzer::reduce_index(OVScriptParser::SubscriptNode *p_subscript) {
	ExpressionNode *index = p_subscript->index;
	if (index == nullptr) {
		return;
	}
	ExpressionNode *base = p_subscript->base;
	reduce_expression(index);

	DataType result;
	if (base->is_constant && index->is_constant) {
		bool valid = false;
		const Variant value = base->reduced_value.get(index->reduced_value, &valid);
		if (valid) {
			p_subscript->is_constant = true;
			p_subscript->reduced_value = value;
			result = type_from_variant(value, p_subscript);
		} else {
			push_error(vformat(R"*(Cannot get index "%s" from "%s".)*", index->reduced_value, base->reduced_value), index);
			result.kind = DataType::VARIANT;
		}
		set_type(p_subscript, result);
		return;
	}

	const DataType &base_type = type_of(base);
	const DataType &index_type = type_of(index);
	if (base_type.is_variant()) {
		result.kind = DataType::VARIANT;
		set_type(p_subscript, result);
		return;
	}

	if (!index_type.is_variant()) {
		if (base_type.kind == DataType::BUILTIN) {
			if ((index_type.kind == DataType::BUILTIN || base_type.builtin_type == Variant::DICTIONARY) && !ovscript_index_accepted(base_type, index_type)) {
				push_error(vformat(R"*(Invalid index type "%s" for a base of type "%s".)*", index_type.to_string(), base_type.to_string()), index);
			}
		} else if (index_type.builtin_type != Variant::STRING && index_type.builtin_type != Variant::STRING_NAME) {
			push_error(vformat(R"*(Only "String" or "StringName" can be used as index for type "%s", but received "%s".)*", base_type.to_string(), index_type.to_string()), index);
		}
	}

	result = make_builtin_type(Variant::NIL, base_type.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED);
	const Variant::Type indexed = base_type.kind == DataType::BUILTIN ? base_type.builtin_type : Variant::OBJECT;
	switch (indexed) {
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
			push_error(vformat(R"*(Cannot use subscript operator on a base of type "%s".)*", base_type.to_string()), base);
			result.kind = DataType::VARIANT;
			break;
		case Variant::STRING:
		case Variant::PACKED_STRING_ARRAY:
			result.builtin_type = Variant::STRING;
			break;
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			result.builtin_type = Variant::FLOAT;
			break;
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			result.builtin_type = Variant::INT;
			break;
		case Variant::RECT2:
		case Variant::TRANSFORM2D:
		case Variant::PACKED_VECTOR2_ARRAY:
			result.builtin_type = Variant::VECTOR2;
			break;
		case Variant::RECT2I:
			result.builtin_type = Variant::VECTOR2I;
			break;
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::PACKED_VECTOR3_ARRAY:
			result.builtin_type = Variant::VECTOR3;
			break;
		case Variant::PACKED_COLOR_ARRAY:
			result.builtin_type = Variant::COLOR;
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			result.builtin_type = Variant::VECTOR4;
			break;
		case Variant::ARRAY:
			if (base_type.has_container_element_types()) {
				result = base_type.container_element_types[0];
				result.type_source = base_type.type_source;
			} else {
				result = DataType();
				result.kind = DataType::VARIANT;
			}
			break;
		case Variant::DICTIONARY:
			if (base_type.container_element_types.size() > 1) {
				result = base_type.container_element_types[1];
				result.type_source = base_type.type_source;
			} else {
				result = DataType();
				result.kind = DataType::VARIANT;
			}
			break;
		default:
			// The result depends on the index.
			result = DataType();
			result.kind = DataType::VARIANT;
			break;
	}
	set_type(p_subscript, result);
}
