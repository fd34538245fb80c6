// Expressions, calls, identifiers and assignments. Every case allocates its result temporary before
// compiling its operands and releases as many temporaries as its operands returned; the generator
// picks validated instructions wherever the static types allow.

#include "modules/ovscript/ovscript_compiler.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript_cache.h"

using Parser = OVScriptParser;

namespace {

bool is_global_script_class(const StringName &p_name) {
	// Global classes are registered with the script server, which is not part of this build yet.
	return false;
}

} // namespace

bool OVScriptCompiler::can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (p_method->is_vararg()) {
		return false;
	}
	if (p_method->get_argument_count() != p_arguments.size()) {
		return false;
	}
	MethodInfo info;
	ClassDB::get_method_info(p_method->get_instance_class(), p_method->get_name(), &info);
	int i = 0;
	for (const PropertyInfo &argument : info.arguments) {
		if (i >= p_arguments.size()) {
			return false;
		}
		const OVScriptDataType &type = p_arguments[i].type;
		i++;
		if (!type.has_type || argument.type == Variant::NIL) {
			return false;
		}
		if (argument.type == Variant::OBJECT) {
			if (type.kind == OVScriptDataType::KIND_BUILTIN) {
				return false;
			}
			StringName class_name;
			if (type.kind == OVScriptDataType::KIND_NATIVE) {
				class_name = type.native_type;
			} else {
				class_name = type.native_type.is_empty() && type.script_type != nullptr ? type.script_type->get_instance_base_type() : type.native_type;
			}
			if (class_name != argument.class_name && !ClassDB::is_parent_class(class_name, argument.class_name)) {
				return false;
			}
		} else if (type.kind != OVScriptDataType::KIND_BUILTIN || type.builtin_type != argument.type) {
			return false;
		}
	}
	return true;
}

OVScriptCodeGenerator::Address OVScriptCompiler::_parse_identifier(CodeGen &codegen, Error &r_error, const Parser::IdentifierNode *p_identifier, bool p_initializer) {
	OVScriptCodeGenerator *gen = codegen.generator;
	const StringName &name = p_identifier->name;

	switch (p_identifier->source) {
		case Parser::IdentifierNode::FUNCTION_PARAMETER:
		case Parser::IdentifierNode::LOCAL_VARIABLE:
		case Parser::IdentifierNode::LOCAL_CONSTANT:
		case Parser::IdentifierNode::LOCAL_ITERATOR:
		case Parser::IdentifierNode::LOCAL_BIND: {
			if (codegen.parameters.has(name)) {
				return codegen.parameters[name];
			}
			if (!p_initializer && codegen.locals.has(name)) {
				return codegen.locals[name];
			}
		} break;

		case Parser::IdentifierNode::MEMBER_VARIABLE:
		case Parser::IdentifierNode::MEMBER_FUNCTION:
		case Parser::IdentifierNode::MEMBER_SIGNAL:
		case Parser::IdentifierNode::INHERITED_VARIABLE: {
			if (_is_class_member_property(codegen, name)) {
				const Address result = codegen.add_temporary(_ovtype_from_datatype(p_identifier->get_datatype(), codegen.script));
				gen->write_get_member(result, name);
				return result;
			}
			const bool is_static = codegen.function_node != nullptr && codegen.function_node->is_static;
			if (!is_static && codegen.script->member_indices.has(name)) {
				const OVScript::MemberInfo &member = codegen.script->member_indices[name];
				if (!member.getter.is_empty() && member.getter != codegen.function_name) {
					const Address result = codegen.add_temporary(member.data_type);
					gen->write_call_self(result, member.getter, Vector<Address>());
					return result;
				}
				return Address(Address::MEMBER, member.index, member.data_type);
			}
			for (const Parser::ClassNode *current = codegen.class_node; current != nullptr; current = current->base_type.class_type) {
				if (!current->has_member(name)) {
					continue;
				}
				const Parser::ClassNode::Member member = current->get_member(name);
				if (member.type == Parser::ClassNode::Member::FUNCTION || member.type == Parser::ClassNode::Member::SIGNAL) {
					const Address result = codegen.add_temporary();
					const bool is_static_function = member.type == Parser::ClassNode::Member::FUNCTION && member.function->is_static;
					gen->write_get_named(result, name, Address(is_static_function ? Address::CLASS : Address::SELF));
					return result;
				}
				if (current->base_type.kind != Parser::DataType::CLASS) {
					break;
				}
			}
			OVScriptNativeClass *native_class = nullptr;
			for (OVScript *current = codegen.script; current != nullptr; current = current->base_ptr) {
				if (current->native.is_valid()) {
					native_class = current->native.ptr();
				}
			}
			static StaticNameCache free_name;
			if (native_class != nullptr && (name == ovscript_static_name(free_name, "free") || ClassDB::has_signal(native_class->get_name(), name) || ClassDB::has_method(native_class->get_name(), name))) {
				const Address result = codegen.add_temporary();
				gen->write_get_named(result, name, Address(Address::SELF));
				return result;
			}
		} break;

		case Parser::IdentifierNode::MEMBER_CONSTANT:
		case Parser::IdentifierNode::MEMBER_CLASS: {
			for (OVScript *outer = codegen.script; outer != nullptr; outer = outer->outer) {
				OVScriptNativeClass *native_class = nullptr;
				for (OVScript *current = outer; current != nullptr; current = current->base_ptr) {
					HashMap<StringName, Variant>::ConstIterator constant = current->constants.find(name);
					if (constant) {
						return codegen.add_constant(constant->value);
					}
					if (current->native.is_valid()) {
						native_class = current->native.ptr();
					}
				}
				if (native_class != nullptr) {
					bool found = false;
					const int64_t value = ClassDB::get_integer_constant(native_class->get_name(), name, &found);
					if (found) {
						return codegen.add_constant(value);
					}
				}
			}
		} break;

		case Parser::IdentifierNode::STATIC_VARIABLE: {
			for (OVScript *current = codegen.script; current != nullptr; current = current->base_ptr) {
				HashMap<StringName, OVScript::MemberInfo>::ConstIterator found = current->static_variables_indices.find(name);
				if (!found) {
					continue;
				}
				const OVScript::MemberInfo &member = found->value;
				const Address result = codegen.add_temporary(member.data_type);
				if (!member.getter.is_empty() && member.getter != codegen.function_name) {
					gen->write_call(result, Address(Address::CLASS), member.getter, Vector<Address>());
				} else {
					const Address class_address = codegen.add_constant(current);
					gen->write_get_static_variable(result, class_address, member.index);
				}
				return result;
			}
		} break;

		case Parser::IdentifierNode::UNDEFINED_SOURCE: {
			OVScriptLanguage *language = OVScriptLanguage::get_singleton();
			HashMap<StringName, int>::ConstIterator global = language->get_global_map().find(name);
			if (global) {
				bool is_autoload_singleton = false;
				if (ProjectSettings::get_singleton() != nullptr) {
					HashMap<StringName, ProjectSettings::AutoloadInfo> autoloads = ProjectSettings::get_singleton()->get_autoload_list();
					HashMap<StringName, ProjectSettings::AutoloadInfo>::ConstIterator autoload = autoloads.find(name);
					is_autoload_singleton = autoload && autoload->value.is_singleton;
				}
				if (is_autoload_singleton) {
					const Address result = codegen.add_temporary(_ovtype_from_datatype(p_identifier->get_datatype(), codegen.script));
					gen->write_store_global(result, global->value);
					return result;
				}
				return codegen.add_constant(language->get_global_array()[global->value]);
			}
			if (is_global_script_class(name)) {
				// Reached only once global classes are registered.
				break;
			}
		} break;
	}

	_set_error("Identifier not found: " + String(name), p_identifier);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}

OVScriptCodeGenerator::Address OVScriptCompiler::_parse_call(CodeGen &codegen, Error &r_error, const Parser::CallNode *call, bool p_root) {
	OVScriptCodeGenerator *gen = codegen.generator;
	const bool is_awaited = call == awaited_node;
	const OVScriptDataType type = _ovtype_from_datatype(call->get_datatype(), codegen.script);
	const Address result = p_root ? Address() : codegen.add_temporary(type);

	gen->note_source_line(call->start_line);
	Vector<Address> arguments;
	for (int i = 0; i < call->arguments.size(); i++) {
		const Address argument = _parse_expression(codegen, r_error, call->arguments[i]);
		if (r_error) {
			return Address();
		}
		arguments.push_back(argument);
	}

	const bool callee_is_identifier = call->callee != nullptr && call->callee->type == Parser::Node::IDENTIFIER;
	if (!call->is_super && callee_is_identifier && Parser::get_builtin_type(call->function_name) < Variant::VARIANT_MAX) {
		gen->write_construct(result, Parser::get_builtin_type(call->function_name), arguments);
	} else if (!call->is_super && callee_is_identifier && Variant::has_utility_function(call->function_name)) {
		gen->write_call_utility(result, call->function_name, arguments);
	} else if (!call->is_super && callee_is_identifier && OVScriptByteCodeGenerator::has_script_utility(call->function_name)) {
		gen->write_call_ovscript_utility(result, call->function_name, arguments);
	} else if (call->is_super) {
		gen->write_super_call(result, call->function_name, arguments);
	} else if (callee_is_identifier) {
		MethodBind *method = codegen.script->native.is_valid() && ClassDB::has_method(codegen.script->native->get_name(), call->function_name) ? ClassDB::get_method(codegen.script->native->get_name(), call->function_name) : nullptr;
		static StaticNameCache new_name;
		if (method != nullptr) {
			if (can_use_validated_call(method, arguments)) {
				gen->write_call_method_bind_validated(result, Address(Address::SELF), method, arguments);
			} else {
				gen->write_call_method_bind(result, Address(Address::SELF), method, arguments);
			}
		} else if (call->is_static || codegen.is_static || (codegen.function_node != nullptr && codegen.function_node->is_static) || call->function_name == ovscript_static_name(new_name, "new")) {
			if (is_awaited) {
				gen->write_call_async(result, Address(Address::CLASS), call->function_name, arguments);
			} else {
				gen->write_call(result, Address(Address::CLASS), call->function_name, arguments);
			}
		} else if (is_awaited) {
			gen->write_call_self_async(result, call->function_name, arguments);
		} else {
			gen->write_call_self(result, call->function_name, arguments);
		}
	} else if (call->callee != nullptr && call->callee->type == Parser::Node::SUBSCRIPT) {
		const Parser::SubscriptNode *subscript = static_cast<const Parser::SubscriptNode *>(call->callee);
		if (!subscript->is_attribute) {
			_set_error("Cannot call something that isn't a function.", call->callee);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
		const StringName attribute = subscript->attribute->name;
		const bool base_is_identifier = subscript->base->type == Parser::Node::IDENTIFIER;
		const StringName base_name = base_is_identifier ? static_cast<const Parser::IdentifierNode *>(subscript->base)->name : StringName();
		static StaticNameCache new_name;
		if (base_is_identifier && Parser::get_builtin_type(base_name) < Variant::VARIANT_MAX) {
			gen->write_call_builtin_type_static(result, Parser::get_builtin_type(base_name), attribute, arguments);
		} else if (base_is_identifier && call->function_name != ovscript_static_name(new_name, "new") && ClassDB::class_exists(base_name) && !(Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_name))) {
			MethodBind *method = ClassDB::get_method(base_name, attribute);
			if (method != nullptr && can_use_validated_call(method, arguments)) {
				gen->write_call_native_static_validated(result, method, arguments);
			} else {
				gen->write_call_native_static(result, base_name, attribute, arguments);
			}
		} else {
			const Address base = _parse_expression(codegen, r_error, subscript->base);
			if (r_error) {
				return Address();
			}
			if (is_awaited) {
				gen->write_call_async(result, base, call->function_name, arguments);
			} else if (base.type.has_type && base.type.kind != OVScriptDataType::KIND_BUILTIN) {
				StringName class_name;
				if (base.type.kind == OVScriptDataType::KIND_NATIVE) {
					class_name = base.type.native_type;
				} else {
					class_name = base.type.native_type.is_empty() && base.type.script_type != nullptr ? base.type.script_type->get_instance_base_type() : base.type.native_type;
				}
				if (ClassDB::class_exists(class_name) && ClassDB::has_method(class_name, call->function_name)) {
					MethodBind *method = ClassDB::get_method(class_name, call->function_name);
					if (can_use_validated_call(method, arguments)) {
						gen->write_call_method_bind_validated(result, base, method, arguments);
					} else {
						gen->write_call_method_bind(result, base, method, arguments);
					}
				} else {
					gen->write_call(result, base, call->function_name, arguments);
				}
			} else if (base.type.has_type && base.type.kind == OVScriptDataType::KIND_BUILTIN) {
				gen->write_call_builtin_type(result, base, base.type.builtin_type, call->function_name, arguments);
			} else {
				gen->write_call(result, base, call->function_name, arguments);
			}
			if (base.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
		}
	} else {
		_set_error("Compiler bug (please report): incorrect callee type in call node.", call->callee);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	for (int i = 0; i < arguments.size(); i++) {
		if (arguments[i].mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
	}
	return result;
}

OVScriptCodeGenerator::Address OVScriptCompiler::_parse_expression(CodeGen &codegen, Error &r_error, const Parser::ExpressionNode *p_expression, bool p_root, bool p_initializer) {
	OVScriptCodeGenerator *gen = codegen.generator;

	if (p_expression->is_constant && !(p_expression->get_datatype().is_meta_type && p_expression->get_datatype().kind == Parser::DataType::CLASS)) {
		return codegen.add_constant(p_expression->reduced_value);
	}

	switch (p_expression->type) {
		case Parser::Node::IDENTIFIER:
			return _parse_identifier(codegen, r_error, static_cast<const Parser::IdentifierNode *>(p_expression), p_initializer);
		case Parser::Node::LITERAL:
			return codegen.add_constant(static_cast<const Parser::LiteralNode *>(p_expression)->value);
		case Parser::Node::SELF: {
			if (codegen.function_node != nullptr && codegen.function_node->is_static) {
				_set_error("'self' not present in static function.", p_expression);
				r_error = ERR_COMPILATION_FAILED;
				return Address();
			}
			return Address(Address::SELF);
		}
		case Parser::Node::ARRAY: {
			const Parser::ArrayNode *array = static_cast<const Parser::ArrayNode *>(p_expression);
			const OVScriptDataType type = _ovtype_from_datatype(array->get_datatype(), codegen.script);
			const Address result = codegen.add_temporary(type);
			Vector<Address> values;
			for (int i = 0; i < array->elements.size(); i++) {
				const Address value = _parse_expression(codegen, r_error, array->elements[i]);
				if (r_error) {
					return Address();
				}
				values.push_back(value);
			}
			if (type.has_container_element_types()) {
				gen->write_construct_typed_array(result, type.get_container_element_type(0), values);
			} else {
				gen->write_construct_array(result, values);
			}
			for (int i = 0; i < values.size(); i++) {
				if (values[i].mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			}
			return result;
		}
		case Parser::Node::DICTIONARY: {
			const Parser::DictionaryNode *dictionary = static_cast<const Parser::DictionaryNode *>(p_expression);
			const OVScriptDataType type = _ovtype_from_datatype(dictionary->get_datatype(), codegen.script);
			const Address result = codegen.add_temporary(type);
			Vector<Address> elements;
			for (int i = 0; i < dictionary->elements.size(); i++) {
				Address key;
				if (dictionary->style == Parser::DictionaryNode::LUA_STYLE) {
					key = codegen.add_constant(StringName(dictionary->elements[i].key->reduced_value));
				} else {
					key = _parse_expression(codegen, r_error, dictionary->elements[i].key);
					if (r_error) {
						return Address();
					}
				}
				elements.push_back(key);
				const Address value = _parse_expression(codegen, r_error, dictionary->elements[i].value);
				if (r_error) {
					return Address();
				}
				elements.push_back(value);
			}
			if (type.has_container_element_types()) {
				gen->write_construct_typed_dictionary(result, type.element_type_or_any(0), type.element_type_or_any(1), elements);
			} else {
				gen->write_construct_dictionary(result, elements);
			}
			for (int i = 0; i < elements.size(); i++) {
				if (elements[i].mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			}
			return result;
		}
		case Parser::Node::CAST: {
			const Parser::CastNode *cast = static_cast<const Parser::CastNode *>(p_expression);
			const OVScriptDataType cast_type = _ovtype_from_datatype(cast->get_datatype(), codegen.script, false);
			if (cast_type.has_type) {
				const Address result = codegen.add_temporary(cast_type);
				const Address source = _parse_expression(codegen, r_error, cast->operand);
				gen->write_cast(result, source, cast_type);
				if (source.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
				return result;
			}
			return _parse_expression(codegen, r_error, cast->operand);
		}
		case Parser::Node::CALL:
			return _parse_call(codegen, r_error, static_cast<const Parser::CallNode *>(p_expression), p_root);
		case Parser::Node::GET_NODE: {
			const Parser::GetNodeNode *get_node = static_cast<const Parser::GetNodeNode *>(p_expression);
			Vector<Address> args;
			args.push_back(codegen.add_constant(NodePath(get_node->full_path)));
			const Address result = codegen.add_temporary(_ovtype_from_datatype(get_node->get_datatype(), codegen.script));
			MethodBind *get_node_method = ClassDB::get_method("Node", "get_node");
			if (get_node_method == nullptr) {
				_set_error("Compiler bug (please report): the engine class \"Node\" has no \"get_node\" method.", p_expression);
				r_error = ERR_COMPILATION_FAILED;
				return Address();
			}
			gen->write_call_method_bind_validated(result, Address(Address::SELF), get_node_method, args);
			return result;
		}
		case Parser::Node::PRELOAD: {
			const Parser::PreloadNode *preload = static_cast<const Parser::PreloadNode *>(p_expression);
			return codegen.add_constant(preload->resource);
		}
		case Parser::Node::AWAIT: {
			const Parser::AwaitNode *await = static_cast<const Parser::AwaitNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(p_expression->get_datatype(), codegen.script));
			const Parser::ExpressionNode *previous = awaited_node;
			awaited_node = await->to_await;
			const Address argument = _parse_expression(codegen, r_error, await->to_await);
			awaited_node = previous;
			if (r_error) {
				return Address();
			}
			gen->write_await(result, argument);
			if (argument.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			return result;
		}
		case Parser::Node::SUBSCRIPT: {
			const Parser::SubscriptNode *subscript = static_cast<const Parser::SubscriptNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(subscript->get_datatype(), codegen.script));
			const Address base = _parse_expression(codegen, r_error, subscript->base);
			if (r_error) {
				return Address();
			}
			bool named = subscript->is_attribute;
			StringName name;
			Address index;
			if (subscript->is_attribute) {
				if (subscript->base->type == Parser::Node::SELF && codegen.script != nullptr) {
					HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = codegen.script->member_indices.find(subscript->attribute->name);
					if (member && member->value.getter.is_empty()) {
						// The result temporary was taken first; no other temporary was taken since.
						gen->pop_temporary();
						return Address(Address::MEMBER, member->value.index, _ovtype_from_datatype(subscript->get_datatype(), codegen.script));
					}
				}
				name = subscript->attribute->name;
			} else if (subscript->index->is_constant && subscript->index->reduced_value.get_type() == Variant::STRING_NAME) {
				named = true;
				name = subscript->index->reduced_value;
			} else {
				index = _parse_expression(codegen, r_error, subscript->index);
				if (r_error) {
					return Address();
				}
			}
			if (named) {
				gen->write_get_named(result, name, base);
			} else {
				gen->write_get(result, index, base);
				if (index.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			}
			if (base.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			return result;
		}
		case Parser::Node::UNARY_OPERATOR: {
			const Parser::UnaryOpNode *unary = static_cast<const Parser::UnaryOpNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(unary->get_datatype(), codegen.script));
			const Address operand = _parse_expression(codegen, r_error, unary->operand);
			if (r_error) {
				return Address();
			}
			gen->write_unary_operator(result, unary->variant_op, operand);
			if (operand.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			return result;
		}
		case Parser::Node::BINARY_OPERATOR: {
			const Parser::BinaryOpNode *binary = static_cast<const Parser::BinaryOpNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(binary->get_datatype(), codegen.script));
			switch (binary->operation) {
				case Parser::BinaryOpNode::OP_LOGIC_AND: {
					const Address left = _parse_expression(codegen, r_error, binary->left_operand);
					gen->write_and_left_operand(left);
					const Address right = _parse_expression(codegen, r_error, binary->right_operand);
					gen->write_and_right_operand(right);
					gen->write_end_and(result);
					if (right.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
					if (left.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				} break;
				case Parser::BinaryOpNode::OP_LOGIC_OR: {
					const Address left = _parse_expression(codegen, r_error, binary->left_operand);
					gen->write_or_left_operand(left);
					const Address right = _parse_expression(codegen, r_error, binary->right_operand);
					gen->write_or_right_operand(right);
					gen->write_end_or(result);
					if (right.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
					if (left.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				} break;
				default: {
					const Address left = _parse_expression(codegen, r_error, binary->left_operand);
					const Address right = _parse_expression(codegen, r_error, binary->right_operand);
					gen->write_binary_operator(result, binary->variant_op, left, right);
					if (right.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
					if (left.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				}
			}
			return result;
		}
		case Parser::Node::TERNARY_OPERATOR: {
			const Parser::TernaryOpNode *ternary = static_cast<const Parser::TernaryOpNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(ternary->get_datatype(), codegen.script));
			gen->write_start_ternary(result);
			const Address condition = _parse_expression(codegen, r_error, ternary->condition);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_condition(condition);
			if (condition.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			const Address true_value = _parse_expression(codegen, r_error, ternary->true_expr);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_true_expr(true_value);
			if (true_value.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			const Address false_value = _parse_expression(codegen, r_error, ternary->false_expr);
			if (r_error) {
				return Address();
			}
			gen->write_ternary_false_expr(false_value);
			if (false_value.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			gen->write_end_ternary();
			return result;
		}
		case Parser::Node::TYPE_TEST: {
			const Parser::TypeTestNode *type_test = static_cast<const Parser::TypeTestNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(type_test->get_datatype(), codegen.script));
			const Address operand = _parse_expression(codegen, r_error, type_test->operand);
			const OVScriptDataType tested = _ovtype_from_datatype(type_test->test_datatype, codegen.script, false);
			if (r_error) {
				return Address();
			}
			if (tested.has_type) {
				gen->write_type_test(result, operand, tested);
			} else {
				gen->write_assign_true(result);
			}
			if (operand.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			return result;
		}
		case Parser::Node::ASSIGNMENT:
			return _parse_assignment(codegen, r_error, static_cast<const Parser::AssignmentNode *>(p_expression));
		case Parser::Node::LAMBDA: {
			const Parser::LambdaNode *lambda = static_cast<const Parser::LambdaNode *>(p_expression);
			const Address result = codegen.add_temporary(_ovtype_from_datatype(lambda->get_datatype(), codegen.script));
			Vector<Address> captures;
			captures.resize(lambda->captures.size());
			for (int i = 0; i < lambda->captures.size(); i++) {
				captures.write[i] = _parse_expression(codegen, r_error, lambda->captures[i]);
				if (r_error) {
					return Address();
				}
			}
			OVScriptFunction *function = _parse_function(r_error, codegen.script, codegen.class_node, lambda->function, false, true);
			if (r_error) {
				return Address();
			}
			OVScript::LambdaInfo info;
			info.capture_count = lambda->captures.size();
			info.uses_self = lambda->use_self;
			codegen.script->lambda_info.insert(function, info);
			gen->write_lambda(result, function, captures, lambda->use_self);
			for (int i = 0; i < captures.size(); i++) {
				if (captures[i].mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			}
			return result;
		}
		default: {
			_set_error("Compiler bug (please report): Unexpected node in parse tree while parsing expression.", p_expression);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
	}
}

/* Assignments. */

OVScriptCodeGenerator::Address OVScriptCompiler::_parse_assignment(CodeGen &codegen, Error &r_error, const Parser::AssignmentNode *assignment) {
	OVScriptCodeGenerator *gen = codegen.generator;
	const bool has_operation = assignment->operation != Parser::AssignmentNode::OP_NONE;

	if (assignment->assignee->type == Parser::Node::IDENTIFIER && _is_class_member_property(codegen, static_cast<const Parser::IdentifierNode *>(assignment->assignee)->name)) {
		// A property of the engine class the script extends.
		const StringName name = static_cast<const Parser::IdentifierNode *>(assignment->assignee)->name;
		const Address value = _parse_expression(codegen, r_error, assignment->assigned_value);
		if (r_error) {
			return Address();
		}
		Address to_assign = value;
		if (has_operation) {
			const Address op_result = codegen.add_temporary(_ovtype_from_datatype(assignment->get_datatype(), codegen.script));
			const Address current = codegen.add_temporary(_ovtype_from_datatype(assignment->assignee->get_datatype(), codegen.script));
			gen->write_get_member(current, name);
			gen->write_binary_operator(op_result, assignment->variant_op, current, value);
			gen->pop_temporary();
			to_assign = op_result;
		}
		gen->write_set_member(to_assign, name);
		if (to_assign.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		if (has_operation && value.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		return Address();
	}

	if (assignment->assignee->type == Parser::Node::SUBSCRIPT) {
		// A chain such as a.b[c].d = v: the innermost set first, then each modified value is written
		// back into its owner up to the root.
		const Parser::SubscriptNode *subscript = static_cast<const Parser::SubscriptNode *>(assignment->assignee);
		LocalVector<const Parser::SubscriptNode *> chain;
		chain.push_back(subscript);
		while (chain[chain.size() - 1]->base->type == Parser::Node::SUBSCRIPT) {
			chain.push_back(static_cast<const Parser::SubscriptNode *>(chain[chain.size() - 1]->base));
		}
		const Parser::ExpressionNode *root = chain[chain.size() - 1]->base;

		bool is_member_property = false;
		bool is_static_variable = false;
		bool has_setter = false;
		bool is_in_setter = false;
		StringName setter_name;
		StringName root_name;
		Address target_member;
		Address static_class;
		OVScriptDataType static_type;
		int static_index = 0;
		if (root->type == Parser::Node::IDENTIFIER) {
			root_name = static_cast<const Parser::IdentifierNode *>(root)->name;
			if (_is_class_member_property(codegen, root_name)) {
				is_member_property = true;
			} else if (!_is_local_or_parameter(codegen, root_name)) {
				if (codegen.script->member_indices.has(root_name)) {
					const OVScript::MemberInfo &member = codegen.script->member_indices[root_name];
					setter_name = member.setter;
					has_setter = !setter_name.is_empty();
					is_in_setter = has_setter && setter_name == codegen.function_name;
					target_member = Address(Address::MEMBER, member.index, member.data_type);
				} else {
					for (OVScript *current = codegen.script; current != nullptr; current = current->base_ptr) {
						HashMap<StringName, OVScript::MemberInfo>::ConstIterator found = current->static_variables_indices.find(root_name);
						if (found) {
							is_static_variable = true;
							setter_name = found->value.setter;
							has_setter = !setter_name.is_empty();
							is_in_setter = has_setter && setter_name == codegen.function_name;
							static_class = codegen.add_constant(current);
							static_type = found->value.data_type;
							static_index = found->value.index;
							break;
						}
					}
				}
			}
		}

		Address base = _parse_expression(codegen, r_error, root);
		if (r_error) {
			return Address();
		}
		Address prev = base;
		bool base_copied = false;
		if ((!base.type.has_type || !Variant::is_type_shared(base.type.builtin_type)) && base.mode == Address::MEMBER && has_setter && !is_in_setter) {
			// A member with a setter is written only through its setter: the chain works on a copy.
			const Address copy = codegen.add_temporary(base.type);
			gen->write_assign(copy, base);
			prev = copy;
			base_copied = true;
		}

		struct ChainEntry {
			bool named = false;
			Address container;
			Address key;
			StringName name;
		};
		List<ChainEntry> write_back;
		for (int i = int(chain.size()) - 1; i > 0; i--) {
			const Parser::SubscriptNode *step = chain[i];
			const Address value = codegen.add_temporary(_ovtype_from_datatype(step->get_datatype(), codegen.script));
			ChainEntry entry;
			entry.container = prev;
			if (step->is_attribute) {
				entry.named = true;
				entry.name = step->attribute->name;
				gen->write_get_named(value, entry.name, prev);
			} else {
				entry.key = _parse_expression(codegen, r_error, step->index);
				if (r_error) {
					return Address();
				}
				gen->write_get(value, entry.key, prev);
			}
			write_back.push_front(entry);
			prev = value;
		}

		Address assigned = _parse_expression(codegen, r_error, assignment->assigned_value);
		if (r_error) {
			return Address();
		}
		Address key;
		StringName name;
		if (subscript->is_attribute) {
			name = subscript->attribute->name;
		} else {
			key = _parse_expression(codegen, r_error, subscript->index);
			if (r_error) {
				return Address();
			}
		}

		if (has_operation) {
			const Address op_result = codegen.add_temporary(_ovtype_from_datatype(assignment->get_datatype(), codegen.script));
			const Address current = codegen.add_temporary(_ovtype_from_datatype(assignment->assignee->get_datatype(), codegen.script));
			if (subscript->is_attribute) {
				gen->write_get_named(current, name, prev);
			} else {
				gen->write_get(current, key, prev);
			}
			gen->write_binary_operator(op_result, assignment->variant_op, current, assigned);
			gen->pop_temporary();
			if (assigned.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			assigned = op_result;
		}

		if (subscript->is_attribute) {
			gen->write_set_named(prev, name, assigned);
		} else {
			gen->write_set(prev, key, assigned);
		}
		if (key.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		if (assigned.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		assigned = prev;

		for (const ChainEntry &entry : write_back) {
			const bool unknown = !assigned.type.has_type;
			if (unknown || !Variant::is_type_shared(assigned.type.builtin_type)) {
				if (unknown) {
					gen->write_jump_if_shared(assigned);
				}
				if (entry.named) {
					gen->write_set_named(entry.container, entry.name, assigned);
				} else {
					gen->write_set(entry.container, entry.key, assigned);
				}
				if (unknown) {
					gen->write_end_jump_if_shared();
				}
			}
			if (!entry.named && entry.key.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			if (assigned.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			assigned = entry.container;
		}

		const bool unknown = !assigned.type.has_type;
		if (unknown || !Variant::is_type_shared(assigned.type.builtin_type)) {
			const bool stores_root = is_member_property || ((target_member.mode == Address::MEMBER || is_static_variable));
			if (stores_root && unknown) {
				gen->write_jump_if_shared(assigned);
			}
			if (is_member_property) {
				gen->write_set_member(assigned, root_name);
			} else if (has_setter && !is_in_setter) {
				Vector<Address> args;
				args.push_back(assigned);
				gen->write_call(Address(), Address(is_static_variable ? Address::CLASS : Address::SELF), setter_name, args);
			} else if (is_static_variable) {
				const Address temporary = codegen.add_temporary(static_type);
				gen->write_assign(temporary, assigned);
				gen->write_set_static_variable(temporary, static_class, static_index);
				gen->pop_temporary();
			} else if (target_member.mode == Address::MEMBER) {
				gen->write_assign(target_member, assigned);
			}
			if (stores_root && unknown) {
				gen->write_end_jump_if_shared();
			}
		}
		if (assigned.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		(void)base_copied;
		return Address();
	}

	if (assignment->assignee->type == Parser::Node::IDENTIFIER) {
		const StringName name = static_cast<const Parser::IdentifierNode *>(assignment->assignee)->name;
		bool is_member = false;
		bool is_static_variable = false;
		bool has_setter = false;
		bool is_in_setter = false;
		StringName setter_name;
		Address static_class;
		OVScriptDataType static_type;
		int static_index = 0;
		Address target;
		if (!_is_local_or_parameter(codegen, name)) {
			if (codegen.script->member_indices.has(name)) {
				const OVScript::MemberInfo &member = codegen.script->member_indices[name];
				is_member = true;
				setter_name = member.setter;
				has_setter = !setter_name.is_empty();
				is_in_setter = has_setter && setter_name == codegen.function_name;
				target = Address(Address::MEMBER, member.index, member.data_type);
			} else {
				for (OVScript *current = codegen.script; current != nullptr; current = current->base_ptr) {
					HashMap<StringName, OVScript::MemberInfo>::ConstIterator found = current->static_variables_indices.find(name);
					if (found) {
						is_static_variable = true;
						setter_name = found->value.setter;
						has_setter = !setter_name.is_empty();
						is_in_setter = has_setter && setter_name == codegen.function_name;
						static_class = codegen.add_constant(current);
						static_type = found->value.data_type;
						static_index = found->value.index;
						break;
					}
				}
			}
		}
		if (!is_member && !is_static_variable) {
			target = _parse_expression(codegen, r_error, assignment->assignee);
			if (r_error) {
				return Address();
			}
		}

		const Address value = _parse_expression(codegen, r_error, assignment->assigned_value);
		if (r_error) {
			return Address();
		}
		Address to_assign = value;
		if (has_operation) {
			const Address op_result = codegen.add_temporary(_ovtype_from_datatype(assignment->get_datatype(), codegen.script));
			const Address current = _parse_expression(codegen, r_error, assignment->assignee);
			if (r_error) {
				return Address();
			}
			gen->write_binary_operator(op_result, assignment->variant_op, current, value);
			if (current.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			to_assign = op_result;
		}

		if (has_setter && !is_in_setter) {
			Vector<Address> args;
			args.push_back(to_assign);
			gen->write_call(Address(), Address(is_static_variable ? Address::CLASS : Address::SELF), setter_name, args);
		} else if (is_static_variable) {
			const Address temporary = codegen.add_temporary(static_type);
			if (assignment->use_conversion_assign) {
				gen->write_assign_with_conversion(temporary, to_assign);
			} else {
				gen->write_assign(temporary, to_assign);
			}
			gen->write_set_static_variable(temporary, static_class, static_index);
			gen->pop_temporary();
		} else if (assignment->use_conversion_assign) {
			gen->write_assign_with_conversion(target, to_assign);
		} else {
			gen->write_assign(target, to_assign);
		}

		if (to_assign.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		if (has_operation && value.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		if (target.mode == Address::TEMPORARY) {
			gen->pop_temporary();
		}
		return Address();
	}

	_set_error("Compiler bug (please report): Expected the assignee to be an identifier here.", assignment->assignee);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}
