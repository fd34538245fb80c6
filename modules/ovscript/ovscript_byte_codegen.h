#pragma once

// The seam between the tree-walking compiler and the code format of the virtual machine.
//
// The compiler drives one `OVScriptCodeGenerator` per function: it opens the function, declares its
// parameters, locals and temporaries, calls one operation per value operation, call and control-flow
// step in source order, and takes the finished `OVScriptFunction`. Operands travel as `Address`
// records: where a value lives and the static type the compiler knows for it. The byte-code generator
// picks a validated instruction (a direct call of a pre-resolved evaluator, setter, getter, method or
// constructor) wherever the types of all operands are known builtin types, and the generic instruction
// otherwise.
//
// Typed slots keep values of their type: a generic instruction whose result lands in a typed slot
// (a call, a property or key read, an await) writes it through a conversion that leaves the type's
// default and reports when the value does not fit, so the validated instructions that read the slot
// never meet another type.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "modules/ovscript/ovscript_function.h"

class OVScriptCodeGenerator {
public:
	struct Address {
		enum AddressMode : int32_t {
			SELF,
			CLASS,
			MEMBER,
			CONSTANT,
			LOCAL_VARIABLE,
			FUNCTION_PARAMETER,
			TEMPORARY,
			NIL,
		};
		AddressMode mode = NIL;
		int32_t index = 0;
		OVScriptDataType type;

		Address() {}
		Address(AddressMode p_mode, int32_t p_index = 0, const OVScriptDataType &p_type = OVScriptDataType()) :
				mode(p_mode), index(p_index), type(p_type) {}
	};

	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) = 0;
	virtual uint32_t add_local(const StringName &p_name, const OVScriptDataType &p_type) = 0;
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_constant) = 0;
	virtual uint32_t add_or_get_constant(const Variant &p_constant) = 0;
	virtual uint32_t add_or_get_name(const StringName &p_name) = 0;
	virtual uint32_t add_temporary(const OVScriptDataType &p_type = OVScriptDataType()) = 0;
	virtual void pop_temporary() = 0;
	virtual void clear_temporaries() = 0;
	virtual void clear_address(const Address &p_address) = 0;
	virtual bool is_local_dirty(const Address &p_address) const = 0;

	virtual void start_parameters() = 0;
	virtual void end_parameters() = 0;

	virtual void start_block() = 0;
	virtual void end_block() = 0;

	virtual void write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const OVScriptDataType &p_return_type) = 0;
	virtual OVScriptFunction *write_end() = 0;
	virtual void set_initial_line(int p_line) = 0;
	// Records the source line of the code that follows, for the error reports of the virtual machine;
	// nothing is emitted.
	virtual void note_source_line(int p_line) = 0;

	virtual void write_type_adjust(const Address &p_target, Variant::Type p_new_type) = 0;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) = 0;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) = 0;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) = 0;

	virtual void write_and_left_operand(const Address &p_left_operand) = 0;
	virtual void write_and_right_operand(const Address &p_right_operand) = 0;
	virtual void write_end_and(const Address &p_target) = 0;
	virtual void write_or_left_operand(const Address &p_left_operand) = 0;
	virtual void write_or_right_operand(const Address &p_right_operand) = 0;
	virtual void write_end_or(const Address &p_target) = 0;
	virtual void write_start_ternary(const Address &p_target) = 0;
	virtual void write_ternary_condition(const Address &p_condition) = 0;
	virtual void write_ternary_true_expr(const Address &p_expr) = 0;
	virtual void write_ternary_false_expr(const Address &p_expr) = 0;
	virtual void write_end_ternary() = 0;

	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_set_member(const Address &p_value, const StringName &p_name) = 0;
	virtual void write_get_member(const Address &p_target, const StringName &p_name) = 0;
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) = 0;
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) = 0;
	virtual void write_assign(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_null(const Address &p_target) = 0;
	virtual void write_assign_true(const Address &p_target) = 0;
	virtual void write_assign_false(const Address &p_target) = 0;
	virtual void write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) = 0;
	virtual void write_store_global(const Address &p_dst, int p_global_index) = 0;
	virtual void write_store_named_global(const Address &p_dst, const StringName &p_global) = 0;
	virtual void write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) = 0;

	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_ovscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) = 0;
	virtual void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_await(const Address &p_target, const Address &p_operand) = 0;

	virtual void write_if(const Address &p_condition) = 0;
	virtual void write_else() = 0;
	virtual void write_endif() = 0;
	virtual void write_jump_if_shared(const Address &p_value) = 0;
	virtual void write_end_jump_if_shared() = 0;
	virtual void start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type) = 0;
	virtual void write_for_assignment(const Address &p_list) = 0;
	virtual void write_for(const Address &p_variable, bool p_use_conversion) = 0;
	virtual void write_endfor() = 0;
	virtual void start_while_condition() = 0;
	virtual void write_while(const Address &p_condition) = 0;
	virtual void write_endwhile() = 0;
	virtual void write_break() = 0;
	virtual void write_continue() = 0;
	virtual void write_breakpoint() = 0;
	virtual void write_newline(int p_line) = 0;
	virtual void write_return(const Address &p_return_value) = 0;
	virtual void write_assert(const Address &p_test, const Address &p_message) = 0;

	virtual ~OVScriptCodeGenerator() {}
};

class OVScriptByteCodeGenerator : public OVScriptCodeGenerator {
	struct TemporaryRecord {
		Variant::Type value_type = Variant::NIL;
		bool may_hold_object = true;
		LocalVector<int> use_positions;
	};

	struct CallTarget {
		Address target;
		bool is_fresh = false;
	};

	bool finished = false;
	OVScriptFunction *function = nullptr;
	bool record_stack_debug = false;

	LocalVector<int> opcodes;
	LocalVector<int> code_lines;
	int last_noted_line = -1;

	int current_locals = 0;
	LocalVector<int> block_start_local_counts;
	RBMap<StringName, int> visible_locals;
	LocalVector<RBMap<StringName, int>> visible_locals_stack;
	HashSet<int> dirty_locals;

	LocalVector<TemporaryRecord> temporaries;
	LocalVector<int> used_temporaries;
	RBMap<Variant::Type, List<int>> temporaries_pool;
	HashSet<int> temporaries_to_clear;
	LocalVector<int> temporaries_to_clear_order;

	List<OVScriptFunction::StackDebug> stack_debug;
	RBMap<StringName, int> block_identifiers;
	LocalVector<RBMap<StringName, int>> block_identifier_stack;

	int max_locals = 0;
	int instr_args_max = 0;
	// Call instructions written so far, each with its own slot of the function's call caches.
	int call_cache_count = 0;

	HashMap<Variant, int, VariantHasher, VariantComparator> constant_map;
	RBMap<StringName, int> name_map;
	// The call tables, keyed by the entry point (as an address) and numbered in order of first use.
	HashMap<const void *, int> operator_func_map;
	HashMap<const void *, int> setters_map;
	HashMap<const void *, int> getters_map;
	HashMap<const void *, int> keyed_setters_map;
	HashMap<const void *, int> keyed_getters_map;
	HashMap<const void *, int> indexed_setters_map;
	HashMap<const void *, int> indexed_getters_map;
	HashMap<const void *, int> builtin_method_map;
	HashMap<const void *, int> constructors_map;
	HashMap<const void *, int> utilities_map;
	HashMap<const void *, int> ovscript_utilities_map;
	HashMap<const void *, int> method_bind_map;
	HashMap<const void *, int> lambdas_map;

	LocalVector<int> if_jmp_addrs;
	LocalVector<int> for_jmp_addrs;
	LocalVector<Address> for_counter_variables;
	LocalVector<Address> for_container_variables;
	LocalVector<int> while_jmp_addrs;
	LocalVector<int> continue_addrs;
	LocalVector<LocalVector<int>> break_addrs;
	LocalVector<int> logic_op_jump_pos1;
	LocalVector<int> logic_op_jump_pos2;
	LocalVector<Address> ternary_result;
	LocalVector<int> ternary_jump_fail_pos;
	LocalVector<int> ternary_jump_skip_pos;

	int get_name_map_pos(const StringName &p_name);
	int get_constant_pos(const Variant &p_constant);
	static int table_index(HashMap<const void *, int> &p_map, const void *p_key) {
		HashMap<const void *, int>::Iterator found = p_map.find(p_key);
		if (found) {
			return found->value;
		}
		const int index = p_map.size();
		p_map.insert(p_key, index);
		return index;
	}
	// Fills a record table from its map: entry [index] = key.
	template <typename T>
	static void fill_table(Vector<T> &r_table, const HashMap<const void *, int> &p_map) {
		r_table.resize(p_map.size());
		for (const KeyValue<const void *, int> &entry : p_map) {
			r_table.write[entry.value] = reinterpret_cast<T>(const_cast<void *>(entry.key));
		}
	}

	// The stacks of nested constructs.
	template <typename T>
	static T &top(LocalVector<T> &p_stack) { return p_stack[p_stack.size() - 1]; }
	template <typename T>
	static T pop(LocalVector<T> &p_stack) {
		T value = p_stack[p_stack.size() - 1];
		p_stack.resize(p_stack.size() - 1);
		return value;
	}

	CallTarget get_call_target(const Address &p_target, Variant::Type p_type = Variant::NIL);
	// Readies a temporary that a validated instruction writes a payload of p_type into.
	void adjust_result_type(const Address &p_result, Variant::Type p_type);
	// Where a generic instruction whose result may have any type writes: the target itself when it
	// accepts any value, else a fresh untyped temporary that `finish_generic_result` converts into it.
	Address generic_result_target(const Address &p_target);
	void finish_generic_result(const Address &p_target, const Address &p_written);

	void append_opcode(OVScriptFunction::Opcode p_code);
	void append_opcode_and_argcount(OVScriptFunction::Opcode p_code, int p_argument_count);
	void append(const Address &p_address);
	void append(int p_value);
	void append(Variant::Type p_type) { append(int(p_type)); }
	void append(const StringName &p_name);
	void append(MethodBind *p_method);
	void append(Variant::ValidatedOperatorEvaluator p_operation);
	void append(Variant::ValidatedSetter p_setter);
	void append(Variant::ValidatedGetter p_getter);
	void append(Variant::ValidatedKeyedSetter p_keyed_setter);
	void append(Variant::ValidatedKeyedGetter p_keyed_getter);
	void append(Variant::ValidatedIndexedSetter p_indexed_setter);
	void append(Variant::ValidatedIndexedGetter p_indexed_getter);
	void append(Variant::ValidatedBuiltInMethod p_method);
	void append(Variant::ValidatedConstructor p_constructor);
	void append(Variant::ValidatedUtilityFunction p_utility);
	void append(OVScriptUtilityFunctionPtr p_function);
	void append(OVScriptFunction *p_lambda);
	void append_script_word(Script *p_script);
	void append_native_class_word(const StringName &p_class);
	void patch_jump(int p_address);

	int address_of(const Address &p_address);
	void write_call_generic(OVScriptFunction::Opcode p_opcode, const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments);
	void write_typed_array_words(const OVScriptDataType &p_element);
	void write_typed_dictionary_words(const OVScriptDataType &p_key, const OVScriptDataType &p_value);

public:
	// The `may_hold_object` rule: whether a value of the type can reference an object (so that a slot
	// holding one must be cleared for the object to go).
	static bool may_hold_object(const OVScriptDataType &p_type);
	// Whether the name is one of the language's own global functions.
	static bool has_script_utility(const StringName &p_name);

	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) override;
	virtual uint32_t add_local(const StringName &p_name, const OVScriptDataType &p_type) override;
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_constant) override;
	virtual uint32_t add_or_get_constant(const Variant &p_constant) override;
	virtual uint32_t add_or_get_name(const StringName &p_name) override;
	virtual uint32_t add_temporary(const OVScriptDataType &p_type = OVScriptDataType()) override;
	virtual void pop_temporary() override;
	virtual void clear_temporaries() override;
	virtual void clear_address(const Address &p_address) override;
	virtual bool is_local_dirty(const Address &p_address) const override;

	virtual void start_parameters() override;
	virtual void end_parameters() override;

	virtual void start_block() override;
	virtual void end_block() override;

	virtual void write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const OVScriptDataType &p_return_type) override;
	virtual OVScriptFunction *write_end() override;
	virtual void set_initial_line(int p_line) override;
	virtual void note_source_line(int p_line) override;

	virtual void write_type_adjust(const Address &p_target, Variant::Type p_new_type) override;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) override;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) override;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override;

	virtual void write_and_left_operand(const Address &p_left_operand) override;
	virtual void write_and_right_operand(const Address &p_right_operand) override;
	virtual void write_end_and(const Address &p_target) override;
	virtual void write_or_left_operand(const Address &p_left_operand) override;
	virtual void write_or_right_operand(const Address &p_right_operand) override;
	virtual void write_end_or(const Address &p_target) override;
	virtual void write_start_ternary(const Address &p_target) override;
	virtual void write_ternary_condition(const Address &p_condition) override;
	virtual void write_ternary_true_expr(const Address &p_expr) override;
	virtual void write_ternary_false_expr(const Address &p_expr) override;
	virtual void write_end_ternary() override;

	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_set_member(const Address &p_value, const StringName &p_name) override;
	virtual void write_get_member(const Address &p_target, const StringName &p_name) override;
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) override;
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) override;
	virtual void write_assign(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_null(const Address &p_target) override;
	virtual void write_assign_true(const Address &p_target) override;
	virtual void write_assign_false(const Address &p_target) override;
	virtual void write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) override;
	virtual void write_store_global(const Address &p_dst, int p_global_index) override;
	virtual void write_store_named_global(const Address &p_dst, const StringName &p_global) override;
	virtual void write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override;

	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	virtual void write_call_ovscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, bool p_is_static, const Vector<Address> &p_arguments);
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) override;
	virtual void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) override;
	virtual void write_await(const Address &p_target, const Address &p_operand) override;

	virtual void write_if(const Address &p_condition) override;
	virtual void write_else() override;
	virtual void write_endif() override;
	virtual void write_jump_if_shared(const Address &p_value) override;
	virtual void write_end_jump_if_shared() override;
	virtual void start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type) override;
	virtual void write_for_assignment(const Address &p_list) override;
	virtual void write_for(const Address &p_variable, bool p_use_conversion) override;
	virtual void write_endfor() override;
	virtual void start_while_condition() override;
	virtual void write_while(const Address &p_condition) override;
	virtual void write_endwhile() override;
	virtual void write_break() override;
	virtual void write_continue() override;
	virtual void write_breakpoint() override;
	virtual void write_newline(int p_line) override;
	virtual void write_return(const Address &p_return_value) override;
	virtual void write_assert(const Address &p_test, const Address &p_message) override;

	// The emitted words so far (tests read them before the function is finished).
	const LocalVector<int> &get_code() const { return opcodes; }

	virtual ~OVScriptByteCodeGenerator() override;
};
