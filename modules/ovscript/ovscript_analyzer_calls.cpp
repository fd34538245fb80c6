// Calls: built-in constructors, the language's and the engine's utility functions, methods found
// through a base type; argument checks against signatures, folding of constant calls, typed
// literals passed to typed parameters, and the rules on static functions, void results and
// coroutines.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/variant/variant_utility.h"
#include "modules/ovscript/ovscript_analyzer_environment.h"
#include "modules/ovscript/ovscript_utility_functions.h"

namespace Env = OVScriptAnalyzerEnvironment;

static MethodInfo info_from_utility_func(const StringName &p_function) {
	ERR_FAIL_COND_V(!Variant::has_utility_function(p_function), MethodInfo());
	MethodInfo info(p_function);
	if (Variant::has_utility_function_return_value(p_function)) {
		info.return_val.type = Variant::get_utility_function_return_type(p_function);
		if (info.return_val.type == Variant::NIL) {
			// Returns any value.
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (Variant::is_utility_function_vararg(p_function)) {
		info.flags |= METHOD_FLAG_VARARG;
	} else {
		for (int i = 0; i < Variant::get_utility_function_argument_count(p_function); i++) {
			info.arguments.push_back(PropertyInfo(Variant::get_utility_function_argument_type(p_function, i), "arg" + itos(i + 1)));
		}
	}
	return info;
}

// The descriptions of the engine's utility functions, each described once and kept: analyses on any
// thread read them, so the table has a lock; the records never move once made.
static Mutex utility_infos_mutex;
static HashMap<StringName, MethodInfo *> *utility_infos = nullptr;

static const MethodInfo &ovscript_utility_info(const StringName &p_function) {
	MutexLock lock(utility_infos_mutex);
	if (utility_infos == nullptr) {
		utility_infos = memnew((HashMap<StringName, MethodInfo *>));
	}
	if (MethodInfo *const *known = utility_infos->getptr(p_function)) {
		return **known;
	}
	MethodInfo *info = memnew(MethodInfo(info_from_utility_func(p_function)));
	utility_infos->insert(p_function, info);
	return *info;
}

void OVScriptAnalyzer::cleanup_utility_infos() {
	MutexLock lock(utility_infos_mutex);
	if (utility_infos == nullptr) {
		return;
	}
	for (KeyValue<StringName, MethodInfo *> &entry : *utility_infos) {
		memdelete(entry.value);
	}
	memdelete(utility_infos);
	utility_infos = nullptr;
}

static String ovscript_call_signature_text(Variant::Type p_type, const OVScriptParser::CallNode *p_call) {
	String signature = Variant::get_type_name(p_type) + "(";
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			signature += ", ";
		}
		signature += p_call->arguments[i]->get_datatype().to_string();
	}
	return signature + ")";
}

/*************************************************************************/
/* Calls                                                                 */
/*************************************************************************/

void OVScriptAnalyzer::reduce_call(OVScriptParser::CallNode *p_call, bool p_is_await, bool p_is_root) {
	// Literals passed to typed parameters are typed after the signature is known.
	HashMap<int, OVScriptParser::ArrayNode *> arrays;
	HashMap<int, OVScriptParser::DictionaryNode *> dictionaries;
	bool all_is_constant = true;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		ExpressionNode *argument = p_call->arguments[i];
		reduce_expression(argument);
		if (argument->type == Node::ARRAY) {
			arrays.insert(i, static_cast<OVScriptParser::ArrayNode *>(argument));
		} else if (argument->type == Node::DICTIONARY) {
			dictionaries.insert(i, static_cast<OVScriptParser::DictionaryNode *>(argument));
		}
		all_is_constant = all_is_constant && argument->is_constant;
	}

	const StringName &function_name = p_call->function_name;
	ExpressionNode *callee = p_call->callee;

	if (!p_call->is_super && callee != nullptr && callee->type == Node::IDENTIFIER) {
		if (function_name == OVSCRIPT_NAME("Object")) {
			push_error(R"*(Invalid constructor "Object()", use "Object.new()" instead.)*", p_call);
			set_type(p_call, DataType());
			return;
		}
		const Variant::Type builtin = OVScriptParser::get_builtin_type(function_name);
		if (builtin < Variant::VARIANT_MAX) {
			reduce_builtin_constructor_call(p_call, builtin, all_is_constant);
			return;
		}
		if (OVScriptUtilityFunctions::function_exists(function_name)) {
			reduce_utility_function_call(p_call, OVScriptUtilityFunctions::get_function_info(function_name), true, all_is_constant, p_is_await, p_is_root);
			return;
		}
		if (Variant::has_utility_function(function_name)) {
			reduce_utility_function_call(p_call, ovscript_utility_info(function_name), false, all_is_constant, p_is_await, p_is_root);
			return;
		}
	}

	DataType call_type;
	call_type.kind = DataType::VARIANT;
	bool is_self = false;
	DataType base;
	OVScriptParser::SubscriptNode *callee_subscript = nullptr;

	if (p_call->is_super) {
		if (parser->enclosing_class != nullptr) {
			base = parser->enclosing_class->base_type;
		}
		base.is_meta_type = false;
		is_self = true;
		if (callee == nullptr && current_lambda != nullptr) {
			push_error("Cannot use `super()` inside a lambda.", p_call);
		}
	} else if (callee != nullptr && callee->type == Node::IDENTIFIER) {
		if (parser->enclosing_class != nullptr) {
			base = parser->enclosing_class->get_datatype();
		}
		base.is_meta_type = false;
		is_self = true;
	} else if (callee != nullptr && callee->type == Node::SUBSCRIPT) {
		callee_subscript = static_cast<OVScriptParser::SubscriptNode *>(callee);
		if (callee_subscript->base == nullptr || !callee_subscript->is_attribute || callee_subscript->attribute == nullptr) {
			set_type(p_call, call_type);
			return;
		}
		const ExpressionNode *subscript_base = callee_subscript->base;
		const Variant::Type builtin = subscript_base->type == Node::IDENTIFIER ? OVScriptParser::get_builtin_type(static_cast<const IdentifierNode *>(subscript_base)->name) : Variant::VARIANT_MAX;
		if (builtin < Variant::VARIANT_MAX) {
			base = make_builtin_meta_type(builtin);
		} else {
			reduce_expression(callee_subscript->base);
			base = callee_subscript->base->get_datatype();
			is_self = callee_subscript->base->type == Node::SELF;
		}
	} else {
		set_type(p_call, call_type);
		return;
	}

	const bool is_constructor = (base.is_meta_type || (callee != nullptr && callee->type == Node::IDENTIFIER)) && function_name == OVSCRIPT_NAME("new");
	if (is_constructor && Env::has_engine_singleton(base.native_type)) {
		push_error(vformat(R"*(Cannot construct native class "%s" because it is an engine singleton.)*", base.native_type), p_call);
		set_type(p_call, call_type);
		return;
	}

	DataType return_type;
	List<DataType> par_types;
	int default_arg_count = 0;
	BitField<MethodFlags> method_flags = 0;
	if (get_function_signature(p_call, is_constructor, base, function_name, return_type, par_types, default_arg_count, method_flags)) {
		p_call->is_static = method_flags.has_flag(METHOD_FLAG_STATIC);
		if (p_call->is_super && method_flags.has_flag(METHOD_FLAG_VIRTUAL)) {
			push_error(vformat(R"*(Cannot call the parent class' virtual function "%s()" because it hasn't been defined.)*", function_name), p_call);
		}

		if (!arrays.is_empty() || !dictionaries.is_empty()) {
			LocalVector<DataType> parameters;
			for (const DataType &parameter : par_types) {
				parameters.push_back(parameter);
			}
			for (const KeyValue<int, OVScriptParser::ArrayNode *> &entry : arrays) {
				if (entry.key < (int)parameters.size() && parameters[entry.key].is_hard_type() && parameters[entry.key].has_container_element_types()) {
					update_array_literal_element_type(entry.value, parameters[entry.key].container_element_types[0]);
				}
			}
			for (const KeyValue<int, OVScriptParser::DictionaryNode *> &entry : dictionaries) {
				if (entry.key < (int)parameters.size() && parameters[entry.key].is_hard_type() && parameters[entry.key].has_container_element_types()) {
					const DataType &parameter = parameters[entry.key];
					update_dictionary_literal_element_type(entry.value, parameter.get_container_element_type_or_variant(0), parameter.get_container_element_type_or_variant(1));
				}
			}
		}

		validate_call_arg(par_types, default_arg_count, method_flags.has_flag(METHOD_FLAG_VARARG), p_call);

		// An enum named as a value behaves like a Dictionary value.
		if (base.kind == DataType::ENUM && base.is_meta_type) {
			base.is_meta_type = false;
		}

		if (!is_self && base.is_meta_type && !p_call->is_static) {
			base.is_meta_type = false;
			push_error(vformat(R"*(Cannot call non-static function "%s()" on the class "%s" directly. Make an instance instead.)*", function_name, base.to_string()), p_call);
		} else if (is_self && static_context && !p_call->is_static) {
			const OVScriptParser::FunctionNode *function = get_enclosing_named_function();
			if (function != nullptr && function->identifier != nullptr) {
				push_error(vformat(R"*(Cannot call non-static function "%s()" from the static function "%s()".)*", function_name, function->identifier->name), p_call);
			} else {
				push_error(vformat(R"*(Cannot call non-static function "%s()" from a static variable initializer.)*", function_name), p_call);
			}
		} else if (is_self && !p_call->is_static) {
			mark_lambda_use_self();
		}

		if (!p_is_root && !p_is_await && return_type.is_hard_type() && return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL) {
			push_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", function_name), p_call);
		}
		call_type = return_type;
	} else {
		report_missing_function(p_call, base, is_self);
	}

	if (call_type.is_coroutine && !p_is_await && !p_is_root) {
		push_error(vformat(R"*(Function "%s()" is a coroutine, so it must be called with "await".)*", function_name), p_call);
	}
	set_type(p_call, call_type);
}

void OVScriptAnalyzer::report_missing_function(OVScriptParser::CallNode *p_call, DataType &p_base, bool p_is_self) {
	const StringName &function_name = p_call->function_name;
	const Node *callee_node = p_call->callee != nullptr ? static_cast<const Node *>(p_call->callee) : p_call;

	if (p_base.kind == DataType::ENUM && p_base.is_meta_type) {
		if (p_base.builtin_type == Variant::DICTIONARY) {
			push_error(vformat(R"*(Enums only have Dictionary built-in methods. Function "%s()" does not exist for enum "%s".)*", function_name, p_base.enum_type), callee_node);
		} else {
			push_error(vformat(R"*(The native enum "%s" does not behave like Dictionary and does not have methods of its own.)*", p_base.enum_type), callee_node);
		}
		return;
	}

	if (!p_call->is_super && p_call->callee != nullptr) {
		IdentifierNode *name_node = nullptr;
		if (p_call->callee->type == Node::IDENTIFIER) {
			name_node = static_cast<IdentifierNode *>(p_call->callee);
		} else if (p_call->callee->type == Node::SUBSCRIPT) {
			name_node = static_cast<OVScriptParser::SubscriptNode *>(p_call->callee)->attribute;
		}
		if (name_node != nullptr) {
			reduce_identifier_from_base(name_node, &p_base);
			const DataType name_type = name_node->get_datatype();
			if (name_type.is_set() && !name_type.is_variant()) {
				// Found, but not as a function.
				if (name_type.builtin_type == Variant::CALLABLE) {
					push_error(vformat(R"*(Name "%s" is a Callable. You can call it with "%s.call()" instead.)*", function_name, function_name), callee_node);
				} else {
					push_error(vformat(R"*(Name "%s" called as a function but is a "%s".)*", function_name, name_type.to_string()), callee_node);
				}
				return;
			}
		}
	}

	if (p_is_self) {
		if (p_call->is_super) {
			push_error(vformat(R"*(Function "%s()" not found in base %s.)*", function_name, p_base.to_string()), p_call);
		} else {
			push_error(vformat(R"*(Function "%s()" not found in base %s.)*", function_name, "self"), callee_node);
		}
	} else if (p_base.is_hard_type() && p_base.kind == DataType::BUILTIN) {
		push_error(vformat(R"*(Function "%s()" not found in base %s.)*", function_name, p_base.to_string()), callee_node);
	} else if (p_base.is_hard_type() && !p_call->is_super && p_base.is_meta_type) {
		push_error(vformat(R"*(Static function "%s()" not found in base "%s".)*", function_name, p_base.to_string()), p_call);
	}
	// An instance of a native or script class, or a value of unknown type: checked at run time.
}

bool OVScriptAnalyzer::reduce_builtin_constructor_call(OVScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_is_constant) {
	DataType call_type = make_builtin_type(p_type);
	const int count = p_call->arguments.size();
	// Values held by reference are never shared with a constant.
	const bool is_reference_type = p_type == Variant::OBJECT || p_type == Variant::DICTIONARY || p_type == Variant::ARRAY || (p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY);

	if (p_all_is_constant && !is_reference_type) {
		LocalVector<const Variant *> args;
		for (const ExpressionNode *argument : p_call->arguments) {
			args.push_back(&argument->reduced_value);
		}
		Variant value;
		Callable::CallError err;
		Variant::construct(p_type, value, args.ptr(), count, err);
		switch (err.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
				// The record names an argument of this call; one outside it is not trusted.
				if (err.argument >= 0 && err.argument < count) {
					push_error(vformat(R"*(Invalid argument for "%s()" constructor: argument %d should be "%s" but is "%s".)*", Variant::get_type_name(p_type), err.argument + 1, Variant::get_type_name((Variant::Type)err.expected), p_call->arguments[err.argument]->get_datatype().to_string()), p_call->arguments[err.argument]);
					break;
				}
				[[fallthrough]];
			case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
				push_error(vformat(R"*(No constructor of "%s" matches the signature "%s".)*", Variant::get_type_name(p_type), ovscript_call_signature_text(p_type, p_call)), p_call->callee);
				break;
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
				push_error(vformat(R"*(Too many arguments for "%s()" constructor. Received %d but expected %d.)*", Variant::get_type_name(p_type), count, err.expected), p_call);
				break;
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				push_error(vformat(R"*(Too few arguments for "%s()" constructor. Received %d but expected %d.)*", Variant::get_type_name(p_type), count, err.expected), p_call);
				break;
			default:
				break;
		}
		set_type(p_call, call_type);
		return true;
	}

	if (count == 1) {
		const DataType argument_type = p_call->arguments[0]->get_datatype();
		if (!argument_type.is_hard_type() || argument_type.is_variant() || (argument_type.kind == DataType::BUILTIN && argument_type.builtin_type == p_type)) {
			set_type(p_call, call_type);
			return true;
		}
	}

	bool matched = false;
	for (const MethodInfo &constructor : Env::get_builtin_constructors(p_type)) {
		const int parameter_count = constructor.arguments.size();
		if (count < parameter_count - constructor.default_arguments.size() || count > parameter_count) {
			continue;
		}
		bool accepted = true;
		int i = 0;
		for (const PropertyInfo &parameter : constructor.arguments) {
			if (i >= count) {
				break;
			}
			const DataType argument_type = p_call->arguments[i]->get_datatype();
			if (!argument_type.is_set() || !check_type_compatibility(type_from_property(parameter, true), argument_type, true, p_call->arguments[i])) {
				accepted = false;
				break;
			}
			i++;
		}
		if (!accepted) {
			continue;
		}
		i = 0;
		for (const PropertyInfo &parameter : constructor.arguments) {
			if (i >= count) {
				break;
			}
			if (p_call->arguments[i]->is_constant) {
				update_const_expression_builtin_type(p_call->arguments[i], type_from_property(parameter, true), "pass");
			}
			i++;
		}
		call_type = type_from_property(constructor.return_val);
		matched = true;
		break;
	}
	if (!matched) {
		push_error(vformat(R"*(No constructor of "%s" matches the signature "%s".)*", Variant::get_type_name(p_type), ovscript_call_signature_text(p_type, p_call)), p_call);
	}
	set_type(p_call, call_type);
	return true;
}

void OVScriptAnalyzer::reduce_utility_function_call(OVScriptParser::CallNode *p_call, const MethodInfo &p_info, bool p_is_script_function, bool p_all_is_constant, bool p_is_await, bool p_is_root) {
	const StringName &function_name = p_call->function_name;
	if (!p_is_root && !p_is_await && p_info.return_val.type == Variant::NIL && !(p_info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
		push_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", function_name), p_call);
	}

	bool fold = p_all_is_constant;
	OVScriptUtilityFunctions::FunctionPtr script_function = nullptr;
	if (fold && p_is_script_function) {
		script_function = OVScriptUtilityFunctions::is_function_constant(function_name) ? OVScriptUtilityFunctions::get_function(function_name) : nullptr;
		fold = script_function != nullptr;
	} else if (fold) {
		fold = Variant::get_utility_function_type(function_name) == UTILITY_CATEGORY_MATH;
	}

	if (fold) {
		LocalVector<const Variant *> args;
		for (const ExpressionNode *argument : p_call->arguments) {
			args.push_back(&argument->reduced_value);
		}
		Variant value;
		Callable::CallError err;
		if (p_is_script_function) {
			script_function(&value, args.ptr(), args.size(), err);
		} else {
			Variant::call_utility_function(function_name, &value, args.ptr(), args.size(), err);
		}
		report_constant_call_error(p_call, err, value);
	} else {
		validate_call_arg(p_info, p_call);
	}
	set_type(p_call, type_from_property(p_info.return_val));
}

void OVScriptAnalyzer::report_constant_call_error(OVScriptParser::CallNode *p_call, const Callable::CallError &p_error, const Variant &p_result) {
	const StringName &function_name = p_call->function_name;
	const int count = p_call->arguments.size();
	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			p_call->is_constant = true;
			p_call->reduced_value = p_result;
			break;
		case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
			// The record names an argument of this call; one outside it is not trusted.
			if (p_error.argument >= 0 && p_error.argument < count) {
				ExpressionNode *argument = p_call->arguments[p_error.argument];
				if (p_result.get_type() == Variant::STRING && !String(p_result).is_empty()) {
					push_error(vformat(R"*(Invalid argument for "%s()" function: %s)*", function_name, p_result), argument);
				} else {
					push_error(vformat(R"*(Invalid argument for "%s()" function: argument %d should be "%s" but is "%s".)*", function_name, p_error.argument + 1, Variant::get_type_name((Variant::Type)p_error.expected), argument->get_datatype().to_string()), argument);
				}
				break;
			}
			[[fallthrough]];
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			push_error(vformat(R"*(Invalid call for function "%s".)*", function_name), p_call);
			break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			push_error(vformat(R"*(Too many arguments for "%s()" call. Expected at most %d but received %d.)*", function_name, p_error.expected, count), p_call);
			break;
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			push_error(vformat(R"*(Too few arguments for "%s()" call. Expected at least %d but received %d.)*", function_name, p_error.expected, count), p_call);
			break;
		default:
			break;
	}
}

/*************************************************************************/
/* Signatures                                                            */
/*************************************************************************/

bool OVScriptAnalyzer::get_function_signature(const Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
	r_method_flags = METHOD_FLAG_NORMAL;
	r_default_arg_count = 0;
	StringName function_name = p_function;

	bool was_enum = false;
	if (p_base_type.kind == DataType::ENUM) {
		if (!p_base_type.is_meta_type) {
			push_error("Cannot call function on enum value.", p_source);
			return false;
		}
		// An enum named as a value is its Dictionary.
		was_enum = true;
		p_base_type.kind = DataType::BUILTIN;
		p_base_type.is_meta_type = false;
	}

	if (p_base_type.kind == DataType::BUILTIN) {
		const MethodInfo *info = Env::get_builtin_method(p_base_type.builtin_type, function_name);
		if (info == nullptr) {
			return false;
		}
		function_signature_from_info(*info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		if (was_enum && !(info->flags & (METHOD_FLAG_STATIC | METHOD_FLAG_CONST))) {
			push_error(vformat(R"*(Cannot call non-const Dictionary function "%s()" on enum "%s".)*", p_function, p_base_type.enum_type), p_source);
		}
		return true;
	}

	const StringName native = p_base_type.native_type;
	if (native != StringName()) {
		if (!ClassDB::class_exists(native) || !ClassDB::is_class_exposed(native)) {
			push_error(vformat("Native class %s used in script doesn't exist or isn't exposed.", native), p_source);
			return false;
		}
		if (p_is_constructor && ClassDB::is_abstract(native)) {
			if (p_base_type.kind == DataType::SCRIPT) {
				push_error(vformat(R"*(Script "%s" cannot be constructed as it is based on abstract native class "%s".)*", p_base_type.script_path.get_file(), native), p_source);
			} else if (p_base_type.kind == DataType::CLASS) {
				push_error(vformat(R"*(Class "%s" cannot be constructed as it is based on abstract native class "%s".)*", p_base_type.class_type != nullptr ? p_base_type.class_type->fqcn.get_file() : String(), native), p_source);
			} else {
				push_error(vformat(R"*(Native class "%s" cannot be constructed as it is abstract.)*", native), p_source);
			}
			return false;
		}
	}

	if (p_is_constructor) {
		function_name = OVSCRIPT_NAME("_init");
		r_method_flags.set_flag(METHOD_FLAG_STATIC);
	}

	OVScriptParser::FunctionNode *found_function = nullptr;
	ClassNode *base_class = p_base_type.class_type;
	for (int steps = 0; found_function == nullptr && base_class != nullptr && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (base_class->has_member(function_name)) {
			if (base_class->get_member(function_name).type != ClassNode::Member::FUNCTION) {
				push_error(vformat(R"*(Member "%s" is not a function.)*", function_name), p_source);
				return false;
			}
			resolve_class_member(base_class, function_name, p_source);
			found_function = base_class->get_member(function_name).function;
		}
		resolve_class_inheritance(base_class, p_source);
		base_class = base_class->base_type.class_type;
	}

	if (found_function != nullptr) {
		if (p_is_constructor || found_function->is_static) {
			r_method_flags.set_flag(METHOD_FLAG_STATIC);
		}
		for (const OVScriptParser::ParameterNode *parameter : found_function->parameters) {
			r_par_types.push_back(parameter->get_datatype());
			if (parameter->initializer != nullptr) {
				r_default_arg_count++;
			}
		}
		r_return_type = p_is_constructor ? p_base_type : found_function->get_datatype();
		r_return_type.is_meta_type = false;
		r_return_type.is_coroutine = found_function->is_coroutine;
		return true;
	}

	for (Ref<Script> script = p_base_type.script_type; script.is_valid(); script = script->get_base_script()) {
		MethodInfo info;
		if (!Env::script_get_method(script, function_name, info)) {
			break;
		}
		if (!info.name.is_empty() || info.id != 0) {
			return function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
	}

	if (p_base_type.is_meta_type && (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::CLASS) && !p_is_constructor) {
		// A method of the script resource itself.
		const StringName script_class = p_base_type.kind == DataType::SCRIPT && p_base_type.script_type.is_valid() ? p_base_type.script_type->get_class_name() : OVSCRIPT_NAME("OVScript");
		MethodInfo info;
		if (ClassDB::get_method_info(script_class, function_name, &info)) {
			return function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
	}

	if (p_is_constructor) {
		// No constructor of its own: the default one.
		r_return_type = p_base_type;
		r_return_type.type_source = DataType::ANNOTATED_EXPLICIT;
		r_return_type.is_meta_type = false;
		return true;
	}

	MethodInfo info;
	if (native != StringName() && ClassDB::get_method_info(native, function_name, &info)) {
		function_signature_from_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		if (Env::has_engine_singleton(native)) {
			r_method_flags.set_flag(METHOD_FLAG_STATIC);
		}
		return true;
	}
	return false;
}

bool OVScriptAnalyzer::function_signature_from_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
	r_return_type = type_from_property(p_info.return_val);
	r_default_arg_count = p_info.default_arguments.size();
	r_method_flags = p_info.flags;
	for (const PropertyInfo &argument : p_info.arguments) {
		r_par_types.push_back(type_from_property(argument, true));
	}
	return true;
}

void OVScriptAnalyzer::validate_call_arg(const MethodInfo &p_method, const OVScriptParser::CallNode *p_call) {
	List<DataType> par_types;
	for (const PropertyInfo &argument : p_method.arguments) {
		par_types.push_back(type_from_property(argument, true));
	}
	validate_call_arg(par_types, p_method.default_arguments.size(), (p_method.flags & METHOD_FLAG_VARARG) != 0, p_call);
}

void OVScriptAnalyzer::validate_call_arg(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, const OVScriptParser::CallNode *p_call) {
	const int argument_count = p_call->arguments.size();
	const int parameter_count = p_par_types.size();
	if (argument_count < parameter_count - p_default_args_count) {
		push_error(vformat(R"*(Too few arguments for "%s()" call. Expected at least %d but received %d.)*", p_call->function_name, parameter_count - p_default_args_count, argument_count), p_call);
	}
	if (!p_is_vararg && argument_count > parameter_count) {
		push_error(vformat(R"*(Too many arguments for "%s()" call. Expected at most %d but received %d.)*", p_call->function_name, parameter_count, argument_count), p_call->arguments[parameter_count]);
	}

	int i = 0;
	for (const DataType &parameter : p_par_types) {
		if (i >= argument_count) {
			break;
		}
		ExpressionNode *argument = p_call->arguments[i];
		if (parameter.is_hard_type() && argument->is_constant) {
			update_const_expression_builtin_type(argument, parameter, "pass");
		}
		const DataType &argument_type = type_of(argument);
		// A supertype of the parameter passes and is checked at run time.
		if (argument_type.is_hard_type() && !argument_type.is_variant() && parameter.is_hard_type() && parameter.is_set() && !check_type_compatibility(parameter, argument_type, true, argument) && !check_type_compatibility(argument_type, parameter)) {
			push_error(vformat(R"*(Invalid argument for "%s()" function: argument %d should be "%s" but is "%s".)*", p_call->function_name, i + 1, parameter.to_string(), argument_type.to_string()), argument);
		}
		i++;
	}
}
