// The byte-code generator: stack slots, temporaries, constants and call tables, value and call
// emission, control flow with patched jumps, and the finalization of the function record.

#include "modules/ovscript/ovscript_byte_codegen.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include <algorithm>

bool OVScriptByteCodeGenerator::has_script_utility(const StringName &p_name) {
	return OVScriptUtilityFunctions::function_exists(p_name);
}

namespace {

bool is_known_builtin(const OVScriptCodeGenerator::Address &p_address) {
	return p_address.type.has_type && p_address.type.kind == OVScriptDataType::KIND_BUILTIN;
}

bool is_exactly_builtin(const OVScriptCodeGenerator::Address &p_address, Variant::Type p_type) {
	return is_known_builtin(p_address) && p_type != Variant::NIL && p_address.type.builtin_type == p_type;
}

bool is_typed_array(const OVScriptDataType &p_type) {
	return p_type.has_type && p_type.kind == OVScriptDataType::KIND_BUILTIN && p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_types();
}

bool is_typed_dictionary(const OVScriptDataType &p_type) {
	return p_type.has_type && p_type.kind == OVScriptDataType::KIND_BUILTIN && p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_types();
}

// Whether every value the type admits fits a slot without a check: untyped, or the Nil type.
bool accepts_anything(const OVScriptDataType &p_type) {
	return !p_type.has_type || (p_type.kind == OVScriptDataType::KIND_BUILTIN && p_type.builtin_type == Variant::NIL);
}

} // namespace

/* Bookkeeping. */

bool OVScriptByteCodeGenerator::may_hold_object(const OVScriptDataType &p_type) {
	if (!p_type.has_type || p_type.kind != OVScriptDataType::KIND_BUILTIN) {
		return true;
	}
	switch (p_type.builtin_type) {
		case Variant::NIL:
		case Variant::OBJECT:
			return true;
		case Variant::ARRAY:
			if (p_type.has_container_element_types()) {
				return may_hold_object(p_type.container_element_types[0]);
			}
			return true;
		case Variant::DICTIONARY:
			if (p_type.has_container_element_types()) {
				return may_hold_object(p_type.element_type_or_any(0)) || may_hold_object(p_type.element_type_or_any(1));
			}
			return true;
		default:
			return false;
	}
}

uint32_t OVScriptByteCodeGenerator::add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) {
	function->argument_count++;
	function->argument_types.push_back(p_type);
	if (p_is_optional) {
		function->default_arg_count++;
	}
	return add_local(p_name, p_type);
}

uint32_t OVScriptByteCodeGenerator::add_local(const StringName &p_name, const OVScriptDataType &p_type) {
	const int stack_pos = current_locals + OVScriptFunction::FIXED_SLOT_COUNT;
	current_locals++;
	if (current_locals > max_locals) {
		max_locals = current_locals;
	}
	visible_locals[p_name] = stack_pos;
	if (record_stack_debug) {
		block_identifiers[p_name] = stack_pos;
		OVScriptFunction::StackDebug record;
		record.line = last_noted_line;
		record.pos = stack_pos;
		record.added = true;
		record.identifier = p_name;
		stack_debug.push_back(record);
	}
	return stack_pos;
}

uint32_t OVScriptByteCodeGenerator::add_local_constant(const StringName &p_name, const Variant &p_constant) {
	return add_or_get_constant(p_constant);
}

uint32_t OVScriptByteCodeGenerator::add_or_get_constant(const Variant &p_constant) {
	return get_constant_pos(p_constant);
}

uint32_t OVScriptByteCodeGenerator::add_or_get_name(const StringName &p_name) {
	return get_name_map_pos(p_name);
}

int OVScriptByteCodeGenerator::get_name_map_pos(const StringName &p_name) {
	RBMap<StringName, int>::Element *found = name_map.find(p_name);
	if (found != nullptr) {
		return found->value();
	}
	const int index = name_map.size();
	name_map.insert(p_name, index);
	return index;
}

int OVScriptByteCodeGenerator::get_constant_pos(const Variant &p_constant) {
	HashMap<Variant, int, VariantHasher, VariantComparator>::Iterator found = constant_map.find(p_constant);
	if (found) {
		return found->value;
	}
	const int index = constant_map.size();
	constant_map.insert(p_constant, index);
	return index;
}

uint32_t OVScriptByteCodeGenerator::add_temporary(const OVScriptDataType &p_type) {
	Variant::Type pool_type = Variant::NIL;
	if (p_type.has_type && p_type.kind == OVScriptDataType::KIND_BUILTIN) {
		const Variant::Type builtin = p_type.builtin_type;
		if (builtin <= Variant::RID || builtin == Variant::CALLABLE || builtin == Variant::SIGNAL) {
			pool_type = builtin;
		}
	}
	RBMap<Variant::Type, List<int>>::Element *pool = temporaries_pool.find(pool_type);
	if (pool == nullptr) {
		pool = temporaries_pool.insert(pool_type, List<int>());
	}
	if (pool->value().is_empty()) {
		TemporaryRecord record;
		record.value_type = pool_type;
		record.may_hold_object = may_hold_object(p_type);
		pool->value().push_back(int(temporaries.size()));
		temporaries.push_back(record);
	}
	const int index = pool->value().front()->get();
	pool->value().erase(pool->value().front());
	used_temporaries.push_back(index);
	return index;
}

void OVScriptByteCodeGenerator::pop_temporary() {
	ERR_FAIL_COND(used_temporaries.is_empty());
	const int index = top(used_temporaries);
	if (temporaries[index].may_hold_object && !temporaries_to_clear.has(index)) {
		temporaries_to_clear.insert(index);
		temporaries_to_clear_order.push_back(index);
	}
	temporaries_pool[temporaries[index].value_type].push_back(index);
	pop(used_temporaries);
}

void OVScriptByteCodeGenerator::clear_temporaries() {
	for (int index : temporaries_to_clear_order) {
		if (temporaries[index].may_hold_object) {
			clear_address(Address(Address::TEMPORARY, index));
		}
	}
	temporaries_to_clear.clear();
	temporaries_to_clear_order.clear();
}

void OVScriptByteCodeGenerator::clear_address(const Address &p_address) {
	if (p_address.type.has_type && p_address.type.kind == OVScriptDataType::KIND_BUILTIN) {
		switch (p_address.type.builtin_type) {
			case Variant::BOOL:
				write_assign_false(p_address);
				break;
			case Variant::NIL:
			case Variant::OBJECT:
				write_assign_null(p_address);
				break;
			case Variant::DICTIONARY:
				if (p_address.type.has_container_element_types()) {
					write_construct_typed_dictionary(p_address, p_address.type.element_type_or_any(0), p_address.type.element_type_or_any(1), Vector<Address>());
				} else {
					write_construct(p_address, Variant::DICTIONARY, Vector<Address>());
				}
				break;
			case Variant::ARRAY:
				if (p_address.type.has_container_element_types()) {
					write_construct_typed_array(p_address, p_address.type.get_container_element_type(0), Vector<Address>());
				} else {
					write_construct(p_address, Variant::ARRAY, Vector<Address>());
				}
				break;
			default:
				write_construct(p_address, p_address.type.builtin_type, Vector<Address>());
				break;
		}
	} else {
		write_assign_null(p_address);
	}
	if (p_address.mode == Address::LOCAL_VARIABLE) {
		dirty_locals.erase(p_address.index);
	}
}

bool OVScriptByteCodeGenerator::is_local_dirty(const Address &p_address) const {
	ERR_FAIL_COND_V(p_address.mode != Address::LOCAL_VARIABLE, false);
	return dirty_locals.has(p_address.index);
}

void OVScriptByteCodeGenerator::start_parameters() {
	if (function->default_arg_count > 0) {
		append(int(OVScriptFunction::OPCODE_JUMP_TO_DEF_ARGUMENT));
		function->default_arguments.push_back(int(opcodes.size()));
	}
}

void OVScriptByteCodeGenerator::end_parameters() {
	function->default_arguments.reverse();
}

void OVScriptByteCodeGenerator::write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) {
	if (p_use_conversion) {
		write_assign_with_conversion(p_dst, p_src);
	} else {
		write_assign(p_dst, p_src);
	}
	function->default_arguments.push_back(int(opcodes.size()));
}

void OVScriptByteCodeGenerator::start_block() {
	block_start_local_counts.push_back(current_locals);
	visible_locals_stack.push_back(visible_locals);
	if (record_stack_debug) {
		block_identifier_stack.push_back(block_identifiers);
		block_identifiers.clear();
	}
}

void OVScriptByteCodeGenerator::end_block() {
	const int previous = pop(block_start_local_counts);
	visible_locals = pop(visible_locals_stack);
	for (int slot = previous + OVScriptFunction::FIXED_SLOT_COUNT; slot < current_locals + OVScriptFunction::FIXED_SLOT_COUNT; slot++) {
		dirty_locals.insert(slot);
	}
	current_locals = previous;
	if (record_stack_debug) {
		for (const KeyValue<StringName, int> &entry : block_identifiers) {
			OVScriptFunction::StackDebug record;
			record.line = last_noted_line;
			record.pos = entry.value;
			record.added = false;
			record.identifier = entry.key;
			stack_debug.push_back(record);
		}
		block_identifiers = pop(block_identifier_stack);
	}
}

void OVScriptByteCodeGenerator::write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const OVScriptDataType &p_return_type) {
	function = memnew(OVScriptFunction);
	// Local-variable scope records are gathered only when a debugger can ask for them. Their lines are
	// those of the code-position table, as statements carry no line instruction.
	record_stack_debug = EngineDebugger::is_active();
	function->name = p_function_name;
	function->script = p_script;
	function->source = p_script != nullptr ? StringName(p_script->get_script_path()) : StringName();
	function->is_static = p_static;
	function->return_type = p_return_type;
	function->argument_count = 0;
}

void OVScriptByteCodeGenerator::set_initial_line(int p_line) {
	function->initial_line = p_line;
}

void OVScriptByteCodeGenerator::note_source_line(int p_line) {
	if (p_line == last_noted_line) {
		return;
	}
	last_noted_line = p_line;
	const int position = int(opcodes.size());
	// A later note at the same position replaces the earlier one: no code lies between them.
	if (!code_lines.is_empty() && code_lines[code_lines.size() - 2] == position) {
		code_lines[code_lines.size() - 1] = p_line;
		return;
	}
	code_lines.push_back(position);
	code_lines.push_back(p_line);
}

OVScriptFunction *OVScriptByteCodeGenerator::write_end() {
	append_opcode(OVScriptFunction::OPCODE_END);

	for (uint32_t i = 0; i < temporaries.size(); i++) {
		const int slot = max_locals + int(i) + OVScriptFunction::FIXED_SLOT_COUNT;
		for (int position : temporaries[i].use_positions) {
			opcodes[position] = slot;
		}
		if (temporaries[i].value_type != Variant::NIL) {
			function->temporary_slots.push_back(Pair<int, Variant::Type>(slot, temporaries[i].value_type));
		}
	}

	if (constant_map.size() > 0) {
		function->constants.resize(constant_map.size());
		Variant *constants = function->constants.ptrw();
		for (const KeyValue<Variant, int> &entry : constant_map) {
			constants[entry.value] = entry.key;
		}
		function->_constants_ptr = constants;
	}
	if (name_map.size() > 0) {
		function->global_names.resize(name_map.size());
		StringName *names = function->global_names.ptrw();
		for (const KeyValue<StringName, int> &entry : name_map) {
			names[entry.value] = entry.key;
		}
		function->_global_names_ptr = names;
	}

	function->code.resize(opcodes.size());
	memcpy(function->code.ptrw(), opcodes.ptr(), sizeof(int) * opcodes.size());
	function->_code_ptr = function->code.ptrw();

	function->code_lines.resize(code_lines.size());
	if (!code_lines.is_empty()) {
		memcpy(function->code_lines.ptrw(), code_lines.ptr(), sizeof(int) * code_lines.size());
	}

	if (!function->default_arguments.is_empty()) {
		function->default_arg_count = function->default_arguments.size() - 1;
		function->_default_arg_ptr = function->default_arguments.ptr();
	} else {
		function->default_arg_count = 0;
		function->_default_arg_ptr = nullptr;
	}

#define OVS_FILL_TABLE(m_table, m_map, m_pointer)                       \
	if (m_map.size() > 0) {                                             \
		fill_table(function->m_table, m_map);                           \
		function->m_pointer = function->m_table.ptr();                  \
	}
	OVS_FILL_TABLE(operator_funcs, operator_func_map, _operator_funcs_ptr)
	OVS_FILL_TABLE(setters, setters_map, _setters_ptr)
	OVS_FILL_TABLE(getters, getters_map, _getters_ptr)
	OVS_FILL_TABLE(keyed_setters, keyed_setters_map, _keyed_setters_ptr)
	OVS_FILL_TABLE(keyed_getters, keyed_getters_map, _keyed_getters_ptr)
	OVS_FILL_TABLE(indexed_setters, indexed_setters_map, _indexed_setters_ptr)
	OVS_FILL_TABLE(indexed_getters, indexed_getters_map, _indexed_getters_ptr)
	OVS_FILL_TABLE(builtin_methods, builtin_method_map, _builtin_methods_ptr)
	OVS_FILL_TABLE(constructors, constructors_map, _constructors_ptr)
	OVS_FILL_TABLE(utilities, utilities_map, _utilities_ptr)
	OVS_FILL_TABLE(script_utilities, ovscript_utilities_map, _script_utilities_ptr)
	OVS_FILL_TABLE(methods, method_bind_map, _methods_ptr)
	OVS_FILL_TABLE(lambdas, lambdas_map, _lambdas_ptr)
#undef OVS_FILL_TABLE

	if (record_stack_debug) {
		function->stack_debug = stack_debug;
	}
	function->stack_size = OVScriptFunction::FIXED_SLOT_COUNT + max_locals + int(temporaries.size());
	function->instruction_args_size = instr_args_max;
	function->call_caches = memnew_arr(OVScriptFunction::CallCache, call_cache_count);
	function->call_cache_count = call_cache_count;

	finished = true;
	return function;
}

OVScriptByteCodeGenerator::~OVScriptByteCodeGenerator() {
	if (!finished && function != nullptr) {
		memdelete(function);
	}
}

/* Emission helpers. */

void OVScriptByteCodeGenerator::append_opcode(OVScriptFunction::Opcode p_code) {
	opcodes.push_back(int(p_code));
}

void OVScriptByteCodeGenerator::append_opcode_and_argcount(OVScriptFunction::Opcode p_code, int p_argument_count) {
	opcodes.push_back(int(p_code));
	opcodes.push_back(p_argument_count);
	instr_args_max = MAX(instr_args_max, p_argument_count);
}

int OVScriptByteCodeGenerator::address_of(const Address &p_address) {
	switch (p_address.mode) {
		case Address::SELF:
			return OVScriptFunction::SLOT_SELF;
		case Address::CLASS:
			return OVScriptFunction::SLOT_CLASS;
		case Address::MEMBER:
			return p_address.index | (OVScriptFunction::ADDRESS_MEMBER << OVScriptFunction::ADDRESS_BITS);
		case Address::CONSTANT:
			return p_address.index | (OVScriptFunction::ADDRESS_CONSTANT << OVScriptFunction::ADDRESS_BITS);
		case Address::LOCAL_VARIABLE:
		case Address::FUNCTION_PARAMETER:
			return p_address.index | (OVScriptFunction::ADDRESS_STACK << OVScriptFunction::ADDRESS_BITS);
		case Address::TEMPORARY:
			temporaries[p_address.index].use_positions.push_back(int(opcodes.size()));
			return -1;
		case Address::NIL:
			return OVScriptFunction::SLOT_NIL;
	}
	return OVScriptFunction::SLOT_NIL;
}

void OVScriptByteCodeGenerator::append(const Address &p_address) {
	opcodes.push_back(address_of(p_address));
}

void OVScriptByteCodeGenerator::append(int p_value) {
	opcodes.push_back(p_value);
}

void OVScriptByteCodeGenerator::append(const StringName &p_name) {
	opcodes.push_back(get_name_map_pos(p_name));
}

void OVScriptByteCodeGenerator::append(MethodBind *p_method) {
	opcodes.push_back(table_index(method_bind_map, p_method));
}

#define OVS_APPEND_TABLE_ENTRY(m_type, m_map)                                     \
	void OVScriptByteCodeGenerator::append(m_type p_entry) {                      \
		opcodes.push_back(table_index(m_map, reinterpret_cast<const void *>(p_entry))); \
	}
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedOperatorEvaluator, operator_func_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedSetter, setters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedGetter, getters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedKeyedSetter, keyed_setters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedKeyedGetter, keyed_getters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedIndexedSetter, indexed_setters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedIndexedGetter, indexed_getters_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedBuiltInMethod, builtin_method_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedConstructor, constructors_map)
OVS_APPEND_TABLE_ENTRY(Variant::ValidatedUtilityFunction, utilities_map)
OVS_APPEND_TABLE_ENTRY(OVScriptUtilityFunctionPtr, ovscript_utilities_map)
OVS_APPEND_TABLE_ENTRY(OVScriptFunction *, lambdas_map)
#undef OVS_APPEND_TABLE_ENTRY

void OVScriptByteCodeGenerator::append_script_word(Script *p_script) {
	opcodes.push_back(get_constant_pos(Variant(static_cast<Object *>(p_script))) | (OVScriptFunction::ADDRESS_CONSTANT << OVScriptFunction::ADDRESS_BITS));
}

void OVScriptByteCodeGenerator::append_native_class_word(const StringName &p_class) {
	Variant native_class;
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr) {
		HashMap<StringName, int>::ConstIterator found = language->get_global_map().find(p_class);
		if (found) {
			native_class = language->get_global_array()[found->value];
		}
	}
	// A class missing from the globals gets a null constant: the instructions that read it then treat
	// the type as unknown rather than reading a wrong class.
	opcodes.push_back(get_constant_pos(native_class) | (OVScriptFunction::ADDRESS_CONSTANT << OVScriptFunction::ADDRESS_BITS));
}

void OVScriptByteCodeGenerator::patch_jump(int p_address) {
	opcodes[p_address] = int(opcodes.size());
}

void OVScriptByteCodeGenerator::write_typed_array_words(const OVScriptDataType &p_element) {
	append(p_element.builtin_type);
	append(p_element.native_type);
}

void OVScriptByteCodeGenerator::write_typed_dictionary_words(const OVScriptDataType &p_key, const OVScriptDataType &p_value) {
	append(p_key.builtin_type);
	append(p_key.native_type);
	append(p_value.builtin_type);
	append(p_value.native_type);
}

OVScriptByteCodeGenerator::CallTarget OVScriptByteCodeGenerator::get_call_target(const Address &p_target, Variant::Type p_type) {
	CallTarget result;
	if (p_target.mode == Address::NIL) {
		const OVScriptDataType type = p_type == Variant::NIL ? OVScriptDataType() : OVScriptDataType::builtin(p_type);
		result.target = Address(Address::TEMPORARY, add_temporary(type), type);
		result.is_fresh = true;
	} else {
		result.target = p_target;
	}
	return result;
}

void OVScriptByteCodeGenerator::adjust_result_type(const Address &p_result, Variant::Type p_type) {
	if (p_type == Variant::NIL || p_result.mode != Address::TEMPORARY) {
		return;
	}
	if (temporaries[p_result.index].value_type != p_type) {
		write_type_adjust(p_result, p_type);
	}
}

OVScriptCodeGenerator::Address OVScriptByteCodeGenerator::generic_result_target(const Address &p_target) {
	if (p_target.mode == Address::NIL || accepts_anything(p_target.type)) {
		return p_target;
	}
	return Address(Address::TEMPORARY, add_temporary(), OVScriptDataType());
}

void OVScriptByteCodeGenerator::finish_generic_result(const Address &p_target, const Address &p_written) {
	if (p_written.mode == p_target.mode && p_written.index == p_target.index) {
		return;
	}
	write_assign_with_conversion(p_target, p_written);
	pop_temporary();
}

/* Values. */

void OVScriptByteCodeGenerator::write_type_adjust(const Address &p_target, Variant::Type p_new_type) {
	if (p_new_type <= Variant::NIL || p_new_type >= Variant::VARIANT_MAX) {
		return;
	}
	append_opcode(OVScriptFunction::Opcode(OVScriptFunction::OPCODE_TYPE_ADJUST_BOOL + (p_new_type - 1)));
	append(p_target);
}

void OVScriptByteCodeGenerator::write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) {
	if (is_known_builtin(p_left_operand)) {
		const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_operator, p_left_operand.type.builtin_type, Variant::NIL);
		if (evaluator != nullptr) {
			adjust_result_type(p_target, Variant::get_operator_return_type(p_operator, p_left_operand.type.builtin_type, Variant::NIL));
			append_opcode(OVScriptFunction::OPCODE_OPERATOR_VALIDATED);
			append(p_left_operand);
			append(Address());
			append(p_target);
			append(evaluator);
			return;
		}
	}
	append_opcode(OVScriptFunction::OPCODE_OPERATOR);
	append(p_left_operand);
	append(Address());
	append(p_target);
	append(int(p_operator));
	append(0);
	append(0);
	append(0);
	append(0);
}

void OVScriptByteCodeGenerator::write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) {
	bool valid = is_known_builtin(p_left_operand) && is_known_builtin(p_right_operand);
	if (valid && (p_operator == Variant::OP_DIVIDE || p_operator == Variant::OP_MODULE)) {
		// Integer division and modulo report a zero divisor, which only the generic path does.
		const Variant::Type left = p_left_operand.type.builtin_type;
		const Variant::Type right = p_right_operand.type.builtin_type;
		if (left == Variant::INT && right == Variant::INT) {
			valid = false;
		} else if ((left == Variant::VECTOR2I || left == Variant::VECTOR3I || left == Variant::VECTOR4I) && (right == Variant::INT || right == left)) {
			valid = false;
		}
	}
	Variant::ValidatedOperatorEvaluator evaluator = nullptr;
	if (valid) {
		evaluator = Variant::get_validated_operator_evaluator(p_operator, p_left_operand.type.builtin_type, p_right_operand.type.builtin_type);
	}
	if (evaluator != nullptr) {
		const Variant::Type result_type = Variant::get_operator_return_type(p_operator, p_left_operand.type.builtin_type, p_right_operand.type.builtin_type);
		if (p_target.mode == Address::TEMPORARY) {
			adjust_result_type(p_target, result_type);
		} else if (!is_exactly_builtin(p_target, result_type)) {
			// A validated evaluator writes only the payload of its result type: a target of another
			// type gets the result through a temporary.
			const Address temporary(Address::TEMPORARY, add_temporary(OVScriptDataType::builtin(result_type)), OVScriptDataType::builtin(result_type));
			write_binary_operator(temporary, p_operator, p_left_operand, p_right_operand);
			write_assign(p_target, temporary);
			pop_temporary();
			return;
		}
		append_opcode(OVScriptFunction::OPCODE_OPERATOR_VALIDATED);
		append(p_left_operand);
		append(p_right_operand);
		append(p_target);
		append(evaluator);
		return;
	}
	append_opcode(OVScriptFunction::OPCODE_OPERATOR);
	append(p_left_operand);
	append(p_right_operand);
	append(p_target);
	append(int(p_operator));
	append(0);
	append(0);
	append(0);
	append(0);
}

void OVScriptByteCodeGenerator::write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) {
	switch (p_type.kind) {
		case OVScriptDataType::KIND_BUILTIN: {
			if (is_typed_array(p_type)) {
				const OVScriptDataType element = p_type.get_container_element_type(0);
				append_opcode(OVScriptFunction::OPCODE_TYPE_TEST_ARRAY);
				append(p_target);
				append(p_source);
				append_script_word(element.script_type);
				write_typed_array_words(element);
			} else if (is_typed_dictionary(p_type)) {
				const OVScriptDataType key = p_type.element_type_or_any(0);
				const OVScriptDataType value = p_type.element_type_or_any(1);
				append_opcode(OVScriptFunction::OPCODE_TYPE_TEST_DICTIONARY);
				append(p_target);
				append(p_source);
				append_script_word(key.script_type);
				append_script_word(value.script_type);
				write_typed_dictionary_words(key, value);
			} else {
				append_opcode(OVScriptFunction::OPCODE_TYPE_TEST_BUILTIN);
				append(p_target);
				append(p_source);
				append(p_type.builtin_type);
			}
		} break;
		case OVScriptDataType::KIND_NATIVE: {
			append_opcode(OVScriptFunction::OPCODE_TYPE_TEST_NATIVE);
			append(p_target);
			append(p_source);
			append(p_type.native_type);
		} break;
		case OVScriptDataType::KIND_SCRIPT:
		case OVScriptDataType::KIND_OVSCRIPT: {
			append_opcode(OVScriptFunction::OPCODE_TYPE_TEST_SCRIPT);
			append(p_target);
			append(p_source);
			append_script_word(p_type.script_type);
		} break;
		default: {
			ERR_PRINT("Compiler bug: unresolved type in type test.");
			append_opcode(OVScriptFunction::OPCODE_ASSIGN_FALSE);
			append(p_target);
		}
	}
}

void OVScriptByteCodeGenerator::write_set(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_known_builtin(p_target)) {
		const Variant::Type type = p_target.type.builtin_type;
		const Variant::ValidatedIndexedSetter indexed = Variant::get_member_validated_indexed_setter(type);
		const Variant::Type element_type = Variant::get_indexed_element_type(type);
		// Elements of type Nil take any value (the container checks its own element type); any other
		// element type is read from the source's payload, which must hold exactly that type.
		if (is_exactly_builtin(p_index, Variant::INT) && indexed != nullptr && (element_type == Variant::NIL || is_exactly_builtin(p_source, element_type))) {
			append_opcode(OVScriptFunction::OPCODE_SET_INDEXED_VALIDATED);
			append(p_target);
			append(p_index);
			append(p_source);
			append(indexed);
			return;
		}
		const Variant::ValidatedKeyedSetter keyed = Variant::get_member_validated_keyed_setter(type);
		if (keyed != nullptr) {
			append_opcode(OVScriptFunction::OPCODE_SET_KEYED_VALIDATED);
			append(p_target);
			append(p_index);
			append(p_source);
			append(keyed);
			return;
		}
	}
	append_opcode(OVScriptFunction::OPCODE_SET_KEYED);
	append(p_target);
	append(p_index);
	append(p_source);
}

void OVScriptByteCodeGenerator::write_get(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_known_builtin(p_source)) {
		const Variant::Type type = p_source.type.builtin_type;
		const Variant::ValidatedIndexedGetter indexed = Variant::get_member_validated_indexed_getter(type);
		const Variant::Type element_type = Variant::get_indexed_element_type(type);
		// The validated getters write the payload of the element type: the target must hold that
		// type already, which a temporary is made to.
		const bool target_fits = element_type == Variant::NIL || p_target.mode == Address::TEMPORARY || is_exactly_builtin(p_target, element_type);
		if (is_exactly_builtin(p_index, Variant::INT) && indexed != nullptr && target_fits) {
			adjust_result_type(p_target, element_type);
			append_opcode(OVScriptFunction::OPCODE_GET_INDEXED_VALIDATED);
			append(p_source);
			append(p_index);
			append(p_target);
			append(indexed);
			return;
		}
		const Variant::ValidatedKeyedGetter keyed = Variant::get_member_validated_keyed_getter(type);
		if (keyed != nullptr) {
			append_opcode(OVScriptFunction::OPCODE_GET_KEYED_VALIDATED);
			append(p_source);
			append(p_index);
			append(p_target);
			append(keyed);
			return;
		}
	}
	const Address written = generic_result_target(p_target);
	append_opcode(OVScriptFunction::OPCODE_GET_KEYED);
	append(p_source);
	append(p_index);
	append(written);
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_known_builtin(p_target)) {
		const Variant::ValidatedSetter setter = Variant::get_member_validated_setter(p_target.type.builtin_type, p_name);
		if (setter != nullptr && is_exactly_builtin(p_source, Variant::get_member_type(p_target.type.builtin_type, p_name))) {
			append_opcode(OVScriptFunction::OPCODE_SET_NAMED_VALIDATED);
			append(p_target);
			append(p_source);
			append(setter);
			return;
		}
	}
	append_opcode(OVScriptFunction::OPCODE_SET_NAMED);
	append(p_target);
	append(p_source);
	append(p_name);
}

void OVScriptByteCodeGenerator::write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_known_builtin(p_source)) {
		const Variant::ValidatedGetter getter = Variant::get_member_validated_getter(p_source.type.builtin_type, p_name);
		const Variant::Type member_type = Variant::get_member_type(p_source.type.builtin_type, p_name);
		if (getter != nullptr && (p_target.mode == Address::TEMPORARY || is_exactly_builtin(p_target, member_type))) {
			adjust_result_type(p_target, member_type);
			append_opcode(OVScriptFunction::OPCODE_GET_NAMED_VALIDATED);
			append(p_source);
			append(p_target);
			append(getter);
			return;
		}
	}
	const Address written = generic_result_target(p_target);
	append_opcode(OVScriptFunction::OPCODE_GET_NAMED);
	append(p_source);
	append(written);
	append(p_name);
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_set_member(const Address &p_value, const StringName &p_name) {
	append_opcode(OVScriptFunction::OPCODE_SET_MEMBER);
	append(p_value);
	append(p_name);
}

void OVScriptByteCodeGenerator::write_get_member(const Address &p_target, const StringName &p_name) {
	const Address written = generic_result_target(p_target);
	append_opcode(OVScriptFunction::OPCODE_GET_MEMBER);
	append(written);
	append(p_name);
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) {
	append_opcode(OVScriptFunction::OPCODE_SET_STATIC_VARIABLE);
	append(p_value);
	append(p_class);
	append(p_index);
}

void OVScriptByteCodeGenerator::write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) {
	append_opcode(OVScriptFunction::OPCODE_GET_STATIC_VARIABLE);
	append(p_target);
	append(p_class);
	append(p_index);
}

void OVScriptByteCodeGenerator::write_assign(const Address &p_target, const Address &p_source) {
	if (is_typed_array(p_target.type)) {
		const OVScriptDataType element = p_target.type.get_container_element_type(0);
		append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_ARRAY);
		append(p_target);
		append(p_source);
		append_script_word(element.script_type);
		write_typed_array_words(element);
	} else if (is_typed_dictionary(p_target.type)) {
		const OVScriptDataType key = p_target.type.element_type_or_any(0);
		const OVScriptDataType value = p_target.type.element_type_or_any(1);
		append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_DICTIONARY);
		append(p_target);
		append(p_source);
		append_script_word(key.script_type);
		append_script_word(value.script_type);
		write_typed_dictionary_words(key, value);
	} else if (p_target.type.kind == OVScriptDataType::KIND_BUILTIN && p_source.type.kind == OVScriptDataType::KIND_BUILTIN && p_target.type.builtin_type != p_source.type.builtin_type) {
		append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_BUILTIN);
		append(p_target);
		append(p_source);
		append(p_target.type.builtin_type);
	} else if (p_target.type.has_type && !accepts_anything(p_target.type) && !(p_source.type.has_type && p_source.type.kind == p_target.type.kind)) {
		// A typed target fed from a value of unknown type takes it through the checked conversion.
		write_assign_with_conversion(p_target, p_source);
	} else {
		append_opcode(OVScriptFunction::OPCODE_ASSIGN);
		append(p_target);
		append(p_source);
	}
}

void OVScriptByteCodeGenerator::write_assign_with_conversion(const Address &p_target, const Address &p_source) {
	switch (p_target.type.kind) {
		case OVScriptDataType::KIND_BUILTIN: {
			if (is_typed_array(p_target.type) || is_typed_dictionary(p_target.type)) {
				write_assign(p_target, p_source);
				return;
			}
			append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_BUILTIN);
			append(p_target);
			append(p_source);
			append(p_target.type.builtin_type);
		} break;
		case OVScriptDataType::KIND_NATIVE: {
			append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_NATIVE);
			append(p_target);
			append(p_source);
			append_native_class_word(p_target.type.native_type);
		} break;
		case OVScriptDataType::KIND_SCRIPT:
		case OVScriptDataType::KIND_OVSCRIPT: {
			append_opcode(OVScriptFunction::OPCODE_ASSIGN_TYPED_SCRIPT);
			append(p_target);
			append(p_source);
			append_script_word(p_target.type.script_type);
		} break;
		default: {
			if (p_target.type.has_type) {
				ERR_PRINT("Compiler bug: unresolved assign.");
			}
			append_opcode(OVScriptFunction::OPCODE_ASSIGN);
			append(p_target);
			append(p_source);
		}
	}
}

void OVScriptByteCodeGenerator::write_assign_null(const Address &p_target) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_NULL);
	append(p_target);
}

void OVScriptByteCodeGenerator::write_assign_true(const Address &p_target) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_TRUE);
	append(p_target);
}

void OVScriptByteCodeGenerator::write_assign_false(const Address &p_target) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_FALSE);
	append(p_target);
}

void OVScriptByteCodeGenerator::write_store_global(const Address &p_dst, int p_global_index) {
	append_opcode(OVScriptFunction::OPCODE_STORE_GLOBAL);
	append(p_dst);
	append(p_global_index);
}

void OVScriptByteCodeGenerator::write_store_named_global(const Address &p_dst, const StringName &p_global) {
	append_opcode(OVScriptFunction::OPCODE_STORE_NAMED_GLOBAL);
	append(p_dst);
	append(p_global);
}

void OVScriptByteCodeGenerator::write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) {
	switch (p_type.kind) {
		case OVScriptDataType::KIND_BUILTIN: {
			append_opcode(OVScriptFunction::OPCODE_CAST_TO_BUILTIN);
			append(p_source);
			append(p_target);
			append(p_type.builtin_type);
		} break;
		case OVScriptDataType::KIND_NATIVE: {
			append_opcode(OVScriptFunction::OPCODE_CAST_TO_NATIVE);
			append(p_source);
			append(p_target);
			append_native_class_word(p_type.native_type);
		} break;
		case OVScriptDataType::KIND_SCRIPT:
		case OVScriptDataType::KIND_OVSCRIPT: {
			append_opcode(OVScriptFunction::OPCODE_CAST_TO_SCRIPT);
			append(p_source);
			append(p_target);
			append_script_word(p_type.script_type);
		} break;
		default:
			break;
	}
}

/* Calls and constructions. */

void OVScriptByteCodeGenerator::write_call_generic(OVScriptFunction::Opcode p_opcode, const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(p_opcode, 2 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(p_base);
	append(ct.target);
	append(p_arguments.size());
	append(p_function_name);
	append(call_cache_count++);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call_generic(p_target.mode == Address::NIL ? OVScriptFunction::OPCODE_CALL : OVScriptFunction::OPCODE_CALL_RETURN, p_target, p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call(p_target, p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call_generic(OVScriptFunction::OPCODE_CALL_ASYNC, p_target, p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call_async(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_SUPER, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	append(p_function_name);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_ovscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	const OVScriptUtilityFunctionPtr body = OVScriptUtilityFunctions::get_function(p_function);
	ERR_FAIL_NULL_MSG(body, "Compiler bug: unknown script utility function '" + String(p_function) + "'.");
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_OVSCRIPT_UTILITY, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	append(body);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	bool is_validated = !Variant::is_utility_function_vararg(p_function) && p_arguments.size() == Variant::get_utility_function_argument_count(p_function);
	for (int i = 0; is_validated && i < p_arguments.size(); i++) {
		is_validated = is_exactly_builtin(p_arguments[i], Variant::get_utility_function_argument_type(p_function, i));
	}
	if (is_validated) {
		const Variant::Type result_type = Variant::has_utility_function_return_value(p_function) ? Variant::get_utility_function_return_type(p_function) : Variant::NIL;
		if (p_target.mode != Address::NIL && p_target.mode != Address::TEMPORARY && !accepts_anything(p_target.type) && !is_exactly_builtin(p_target, result_type)) {
			is_validated = false;
		} else {
			CallTarget ct = get_call_target(p_target, result_type);
			adjust_result_type(ct.target, result_type);
			append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_UTILITY_VALIDATED, 1 + p_arguments.size());
			for (const Address &argument : p_arguments) {
				append(argument);
			}
			append(ct.target);
			append(p_arguments.size());
			append(Variant::get_validated_utility_function(p_function));
			if (ct.is_fresh) {
				pop_temporary();
			}
			return;
		}
	}
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_UTILITY, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	append(p_function);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, bool p_is_static, const Vector<Address> &p_arguments) {
	bool is_validated = Variant::has_builtin_method(p_type, p_method) && !Variant::is_builtin_method_vararg(p_type, p_method) && p_arguments.size() == Variant::get_builtin_method_argument_count(p_type, p_method);
	for (int i = 0; is_validated && i < p_arguments.size(); i++) {
		is_validated = is_exactly_builtin(p_arguments[i], Variant::get_builtin_method_argument_type(p_type, p_method, i));
	}
	const Variant::Type result_type = is_validated ? Variant::get_builtin_method_return_type(p_type, p_method) : Variant::NIL;
	if (is_validated && p_target.mode != Address::NIL && p_target.mode != Address::TEMPORARY && !accepts_anything(p_target.type) && !is_exactly_builtin(p_target, result_type)) {
		is_validated = false;
	}
	if (is_validated) {
		CallTarget ct = get_call_target(p_target, result_type);
		adjust_result_type(ct.target, result_type);
		append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_BUILTIN_TYPE_VALIDATED, 2 + p_arguments.size());
		for (const Address &argument : p_arguments) {
			append(argument);
		}
		append(p_base);
		append(ct.target);
		append(p_arguments.size());
		append(Variant::get_validated_builtin_method(p_type, p_method));
		if (ct.is_fresh) {
			pop_temporary();
		}
		return;
	}
	if (!p_is_static) {
		write_call(p_target, p_base, p_method, p_arguments);
		return;
	}
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_BUILTIN_STATIC, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_type);
	append(p_method);
	append(p_arguments.size());
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call_builtin_type(p_target, p_base, p_type, p_method, false, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call_builtin_type(p_target, Address(), p_type, p_method, true, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) {
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	ERR_FAIL_NULL_MSG(method, "Compiler bug: no static method '" + String(p_method) + "' in class '" + String(p_class) + "'.");
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CALL_NATIVE_STATIC, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(method);
	append(p_arguments.size());
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const Variant::Type result_type = p_method->has_return() ? p_method->get_return_info().type : Variant::NIL;
	// A result that lands in a typed slot of another type goes through a temporary and a conversion.
	const Address written = (p_target.mode == Address::NIL || p_target.mode == Address::TEMPORARY || accepts_anything(p_target.type) || is_exactly_builtin(p_target, result_type)) ? p_target : Address(Address::TEMPORARY, add_temporary(), OVScriptDataType());
	CallTarget ct = get_call_target(written, result_type);
	if (p_method->has_return()) {
		adjust_result_type(ct.target, result_type);
	}
	append_opcode_and_argcount(p_method->has_return() ? OVScriptFunction::OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN : OVScriptFunction::OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	append(p_method);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const Address written = generic_result_target(p_target);
	CallTarget ct = get_call_target(written);
	append_opcode_and_argcount(p_target.mode == Address::NIL ? OVScriptFunction::OPCODE_CALL_METHOD_BIND : OVScriptFunction::OPCODE_CALL_METHOD_BIND_RETURN, 2 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(p_base);
	append(ct.target);
	append(p_arguments.size());
	append(p_method);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const Variant::Type result_type = p_method->has_return() ? p_method->get_return_info().type : Variant::NIL;
	const Address written = (p_target.mode == Address::NIL || p_target.mode == Address::TEMPORARY || accepts_anything(p_target.type) || is_exactly_builtin(p_target, result_type)) ? p_target : Address(Address::TEMPORARY, add_temporary(), OVScriptDataType());
	CallTarget ct = get_call_target(written, result_type);
	if (p_method->has_return()) {
		adjust_result_type(ct.target, result_type);
	}
	append_opcode_and_argcount(p_method->has_return() ? OVScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN : OVScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN, 2 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(p_base);
	append(ct.target);
	append(p_arguments.size());
	append(p_method);
	if (ct.is_fresh) {
		pop_temporary();
	}
	finish_generic_result(p_target, written);
}

void OVScriptByteCodeGenerator::write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) {
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(p_use_self ? OVScriptFunction::OPCODE_CREATE_SELF_LAMBDA : OVScriptFunction::OPCODE_CREATE_LAMBDA, 1 + p_captures.size());
	for (const Address &capture : p_captures) {
		append(capture);
	}
	append(ct.target);
	append(p_captures.size());
	append(p_function);
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) {
	bool all_known = true;
	for (const Address &argument : p_arguments) {
		if (!is_known_builtin(argument)) {
			all_known = false;
			break;
		}
	}
	if (all_known) {
		const int count = Variant::get_constructor_count(p_type);
		for (int constructor = 0; constructor < count; constructor++) {
			if (Variant::get_constructor_argument_count(p_type, constructor) != p_arguments.size()) {
				continue;
			}
			bool types_match = true;
			for (int j = 0; j < p_arguments.size(); j++) {
				if (Variant::get_constructor_argument_type(p_type, constructor, j) != p_arguments[j].type.builtin_type) {
					types_match = false;
					break;
				}
			}
			if (!types_match) {
				continue;
			}
			CallTarget ct = get_call_target(p_target);
			append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT_VALIDATED, 1 + p_arguments.size());
			for (const Address &argument : p_arguments) {
				append(argument);
			}
			append(ct.target);
			append(p_arguments.size());
			append(Variant::get_validated_constructor(p_type, constructor));
			if (ct.is_fresh) {
				pop_temporary();
			}
			return;
		}
	}
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	append(p_type);
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) {
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT_ARRAY, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size());
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) {
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT_TYPED_ARRAY, 2 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append_script_word(p_element_type.script_type);
	append(p_arguments.size());
	write_typed_array_words(p_element_type);
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) {
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT_DICTIONARY, 1 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append(p_arguments.size() / 2);
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) {
	CallTarget ct = get_call_target(p_target);
	append_opcode_and_argcount(OVScriptFunction::OPCODE_CONSTRUCT_TYPED_DICTIONARY, 3 + p_arguments.size());
	for (const Address &argument : p_arguments) {
		append(argument);
	}
	append(ct.target);
	append_script_word(p_key_type.script_type);
	append_script_word(p_value_type.script_type);
	append(p_arguments.size() / 2);
	write_typed_dictionary_words(p_key_type, p_value_type);
	if (ct.is_fresh) {
		pop_temporary();
	}
}

void OVScriptByteCodeGenerator::write_await(const Address &p_target, const Address &p_operand) {
	const Address written = generic_result_target(p_target);
	append_opcode(OVScriptFunction::OPCODE_AWAIT);
	append(p_operand);
	append_opcode(OVScriptFunction::OPCODE_AWAIT_RESUME);
	append(written);
	finish_generic_result(p_target, written);
}

/* Control flow. */

void OVScriptByteCodeGenerator::write_and_left_operand(const Address &p_left_operand) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_NOT);
	append(p_left_operand);
	logic_op_jump_pos1.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_and_right_operand(const Address &p_right_operand) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_NOT);
	append(p_right_operand);
	logic_op_jump_pos2.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_end_and(const Address &p_target) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_TRUE);
	append(p_target);
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(int(opcodes.size()) + 3);
	patch_jump(top(logic_op_jump_pos1));
	patch_jump(top(logic_op_jump_pos2));
	pop(logic_op_jump_pos1);
	pop(logic_op_jump_pos2);
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_FALSE);
	append(p_target);
}

void OVScriptByteCodeGenerator::write_or_left_operand(const Address &p_left_operand) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF);
	append(p_left_operand);
	logic_op_jump_pos1.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_or_right_operand(const Address &p_right_operand) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF);
	append(p_right_operand);
	logic_op_jump_pos2.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_end_or(const Address &p_target) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_FALSE);
	append(p_target);
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(int(opcodes.size()) + 3);
	patch_jump(top(logic_op_jump_pos1));
	patch_jump(top(logic_op_jump_pos2));
	pop(logic_op_jump_pos1);
	pop(logic_op_jump_pos2);
	append_opcode(OVScriptFunction::OPCODE_ASSIGN_TRUE);
	append(p_target);
}

void OVScriptByteCodeGenerator::write_start_ternary(const Address &p_target) {
	ternary_result.push_back(p_target);
}

void OVScriptByteCodeGenerator::write_ternary_condition(const Address &p_condition) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	ternary_jump_fail_pos.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_ternary_true_expr(const Address &p_expr) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN);
	append(top(ternary_result));
	append(p_expr);
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	ternary_jump_skip_pos.push_back(int(opcodes.size()));
	append(0);
	patch_jump(top(ternary_jump_fail_pos));
	pop(ternary_jump_fail_pos);
}

void OVScriptByteCodeGenerator::write_ternary_false_expr(const Address &p_expr) {
	append_opcode(OVScriptFunction::OPCODE_ASSIGN);
	append(top(ternary_result));
	append(p_expr);
}

void OVScriptByteCodeGenerator::write_end_ternary() {
	patch_jump(top(ternary_jump_skip_pos));
	pop(ternary_jump_skip_pos);
	pop(ternary_result);
}

void OVScriptByteCodeGenerator::write_if(const Address &p_condition) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	if_jmp_addrs.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_else() {
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	const int else_jump = int(opcodes.size());
	append(0);
	patch_jump(top(if_jmp_addrs));
	pop(if_jmp_addrs);
	if_jmp_addrs.push_back(else_jump);
}

void OVScriptByteCodeGenerator::write_endif() {
	patch_jump(top(if_jmp_addrs));
	pop(if_jmp_addrs);
}

void OVScriptByteCodeGenerator::write_jump_if_shared(const Address &p_value) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_SHARED);
	append(p_value);
	if_jmp_addrs.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_end_jump_if_shared() {
	patch_jump(top(if_jmp_addrs));
	pop(if_jmp_addrs);
}

void OVScriptByteCodeGenerator::start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type) {
	const Address counter(Address::LOCAL_VARIABLE, add_local("@counter_pos", p_iterator_type), p_iterator_type);
	const Address container(Address::LOCAL_VARIABLE, add_local("@container_pos", p_list_type), p_list_type);
	for_counter_variables.push_back(counter);
	for_container_variables.push_back(container);
}

void OVScriptByteCodeGenerator::write_for_assignment(const Address &p_list) {
	const Address &container = top(for_container_variables);
	// The container keeps the value the loop runs over whatever its declared type: a plain copy.
	append_opcode(OVScriptFunction::OPCODE_ASSIGN);
	append(container);
	append(p_list);
}

void OVScriptByteCodeGenerator::write_for(const Address &p_variable, bool p_use_conversion) {
	const Address counter = top(for_counter_variables);
	const Address container = top(for_container_variables);

	break_addrs.push_back(LocalVector<int>());

	OVScriptFunction::Opcode begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN;
	OVScriptFunction::Opcode iterate_opcode = OVScriptFunction::OPCODE_ITERATE;
	if (container.type.has_type) {
		if (container.type.kind == OVScriptDataType::KIND_BUILTIN) {
			switch (container.type.builtin_type) {
				case Variant::INT:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_INT;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_INT;
					break;
				case Variant::FLOAT:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_FLOAT;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_FLOAT;
					break;
				case Variant::STRING:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_STRING;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_STRING;
					break;
				case Variant::VECTOR2:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR2;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_VECTOR2;
					break;
				case Variant::VECTOR2I:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR2I;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_VECTOR2I;
					break;
				case Variant::VECTOR3:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR3;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_VECTOR3;
					break;
				case Variant::VECTOR3I:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR3I;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_VECTOR3I;
					break;
				case Variant::DICTIONARY:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_DICTIONARY;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_DICTIONARY;
					break;
				case Variant::ARRAY:
					begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_ARRAY;
					iterate_opcode = OVScriptFunction::OPCODE_ITERATE_ARRAY;
					break;
				default:
					if (container.type.builtin_type >= Variant::PACKED_BYTE_ARRAY && container.type.builtin_type <= Variant::PACKED_VECTOR4_ARRAY) {
						begin_opcode = OVScriptFunction::Opcode(OVScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY + (container.type.builtin_type - Variant::PACKED_BYTE_ARRAY));
						iterate_opcode = OVScriptFunction::Opcode(OVScriptFunction::OPCODE_ITERATE_PACKED_BYTE_ARRAY + (container.type.builtin_type - Variant::PACKED_BYTE_ARRAY));
					}
					break;
			}
		} else {
			begin_opcode = OVScriptFunction::OPCODE_ITERATE_BEGIN_OBJECT;
			iterate_opcode = OVScriptFunction::OPCODE_ITERATE_OBJECT;
		}
	}

	Address temporary;
	if (p_use_conversion) {
		temporary = Address(Address::LOCAL_VARIABLE, add_local("@iterator_temp", OVScriptDataType()));
	}
	const Address iteration = p_use_conversion ? temporary : p_variable;

	append_opcode(begin_opcode);
	append(counter);
	append(container);
	append(iteration);
	for_jmp_addrs.push_back(int(opcodes.size()));
	append(0);

	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(int(opcodes.size()) + 6);

	continue_addrs.push_back(int(opcodes.size()));

	append_opcode(iterate_opcode);
	append(counter);
	append(container);
	append(iteration);
	for_jmp_addrs.push_back(int(opcodes.size()));
	append(0);

	if (p_use_conversion) {
		write_assign_with_conversion(p_variable, temporary);
		if (may_hold_object(p_variable.type)) {
			clear_address(temporary);
		}
	}
}

void OVScriptByteCodeGenerator::write_endfor() {
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(top(continue_addrs));
	pop(continue_addrs);

	patch_jump(top(for_jmp_addrs));
	pop(for_jmp_addrs);
	patch_jump(top(for_jmp_addrs));
	pop(for_jmp_addrs);

	for (int position : top(break_addrs)) {
		patch_jump(position);
	}
	pop(break_addrs);

	pop(for_counter_variables);
	pop(for_container_variables);
}

void OVScriptByteCodeGenerator::start_while_condition() {
	break_addrs.push_back(LocalVector<int>());
	continue_addrs.push_back(int(opcodes.size()));
}

void OVScriptByteCodeGenerator::write_while(const Address &p_condition) {
	append_opcode(OVScriptFunction::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	while_jmp_addrs.push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_endwhile() {
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(top(continue_addrs));
	pop(continue_addrs);
	patch_jump(top(while_jmp_addrs));
	pop(while_jmp_addrs);
	for (int position : top(break_addrs)) {
		patch_jump(position);
	}
	pop(break_addrs);
}

void OVScriptByteCodeGenerator::write_break() {
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	top(break_addrs).push_back(int(opcodes.size()));
	append(0);
}

void OVScriptByteCodeGenerator::write_continue() {
	append_opcode(OVScriptFunction::OPCODE_JUMP);
	append(top(continue_addrs));
}

void OVScriptByteCodeGenerator::write_breakpoint() {
	append_opcode(OVScriptFunction::OPCODE_BREAKPOINT);
}

void OVScriptByteCodeGenerator::write_newline(int p_line) {
	// The instruction itself belongs to its line: a stop there shows that line.
	note_source_line(p_line);
	append_opcode(OVScriptFunction::OPCODE_LINE);
	append(p_line);
}

void OVScriptByteCodeGenerator::write_return(const Address &p_return_value) {
	const OVScriptDataType &return_type = function->return_type;
	if (!return_type.has_type) {
		append_opcode(OVScriptFunction::OPCODE_RETURN);
		append(p_return_value);
		return;
	}
	if (return_type.kind == OVScriptDataType::KIND_BUILTIN) {
		if (is_typed_array(return_type)) {
			const OVScriptDataType element = return_type.get_container_element_type(0);
			append_opcode(OVScriptFunction::OPCODE_RETURN_TYPED_ARRAY);
			append(p_return_value);
			append_script_word(element.script_type);
			append(element.builtin_type);
			append(element.native_type);
			return;
		}
		if (is_typed_dictionary(return_type)) {
			const OVScriptDataType key = return_type.element_type_or_any(0);
			const OVScriptDataType value = return_type.element_type_or_any(1);
			append_opcode(OVScriptFunction::OPCODE_RETURN_TYPED_DICTIONARY);
			append(p_return_value);
			append_script_word(key.script_type);
			append_script_word(value.script_type);
			write_typed_dictionary_words(key, value);
			return;
		}
		if (p_return_value.type.has_type && p_return_value.type.kind == OVScriptDataType::KIND_BUILTIN && p_return_value.type.builtin_type == return_type.builtin_type) {
			append_opcode(OVScriptFunction::OPCODE_RETURN);
			append(p_return_value);
			return;
		}
		append_opcode(OVScriptFunction::OPCODE_RETURN_TYPED_BUILTIN);
		append(p_return_value);
		append(return_type.builtin_type);
		return;
	}
	if (p_return_value.type.has_type) {
		append_opcode(OVScriptFunction::OPCODE_RETURN);
		append(p_return_value);
		return;
	}
	switch (return_type.kind) {
		case OVScriptDataType::KIND_NATIVE: {
			append_opcode(OVScriptFunction::OPCODE_RETURN_TYPED_NATIVE);
			append(p_return_value);
			append_native_class_word(return_type.native_type);
		} break;
		case OVScriptDataType::KIND_SCRIPT:
		case OVScriptDataType::KIND_OVSCRIPT: {
			append_opcode(OVScriptFunction::OPCODE_RETURN_TYPED_SCRIPT);
			append(p_return_value);
			append_script_word(return_type.script_type);
		} break;
		default: {
			ERR_PRINT("Compiler bug: unresolved return.");
			append_opcode(OVScriptFunction::OPCODE_RETURN);
			append(p_return_value);
		}
	}
}

void OVScriptByteCodeGenerator::write_assert(const Address &p_test, const Address &p_message) {
	append_opcode(OVScriptFunction::OPCODE_ASSERT);
	append(p_test);
	append(p_message);
}
