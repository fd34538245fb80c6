#pragma once

// The compiled form of one OVScript function and the run-time types around it.
//
// `OVScriptDataType` is the static type of a parameter, return value, member, local, temporary or
// container element, with the check of a value against it. `OVScriptFunction` is one compiled
// function: a flat array of 32-bit code words and the tables the words index (constants, names,
// pre-resolved engine entry points, nested lambdas), the frame geometry and the typed signature. The
// byte-code generator fills a record and finalizes it once; from then on the record is only read, by
// any thread, except for the four cache words of each generic operator instruction (written under
// one process-wide lock, published last with release ordering). The virtual machine
// (ovscript_vm.cpp) runs a record with `call`.
//
// An operand word names a value slot: the low 24 bits are the slot, the bits above the space (the
// frame's slots, the constants, the instance's members). Slots 0, 1 and 2 of every frame hold self,
// the script and Nil. `OVScriptFunctionState` is a call suspended at an await, with its saved frame.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <atomic>

class MethodBind;
class OVScript;
class OVScriptInstance;
class OVScriptFunction;

class OVScriptDataType {
public:
	enum Kind : int32_t {
		KIND_UNSET,
		KIND_BUILTIN,
		KIND_NATIVE,
		KIND_SCRIPT,
		KIND_OVSCRIPT,
	};

	Vector<OVScriptDataType> container_element_types;
	Kind kind = KIND_UNSET;
	bool has_type = false;
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;
	Script *script_type = nullptr;
	Ref<Script> script_type_ref;

	bool is_value_of_type(const Variant &p_variant, bool p_allow_implicit_conversion = false) const;

	// A copy of element p_index; an index outside the element list is reported and gives an untyped
	// record.
	OVScriptDataType get_container_element_type(int p_index) const;
	// A copy of element p_index, or an untyped record (which accepts everything) when there is none.
	OVScriptDataType element_type_or_any(int p_index) const {
		if (p_index < 0 || p_index >= container_element_types.size()) {
			return OVScriptDataType();
		}
		return container_element_types[p_index];
	}
	bool has_container_element_types() const { return !container_element_types.is_empty(); }

	// A typed builtin record of the given type.
	static OVScriptDataType builtin(Variant::Type p_type) {
		OVScriptDataType type;
		type.has_type = true;
		type.kind = KIND_BUILTIN;
		type.builtin_type = p_type;
		return type;
	}
};

// A name made on first use and kept for the rest of the process (as a static name), since names exist
// only once the name table is set up.
_FORCE_INLINE_ const StringName &ovscript_static_name(StaticNameCache &r_name, const char *p_text) {
	return r_name.get(p_text);
}

// Turns a Nil slot with a zero payload into the empty value of one type.
typedef void (*OVScriptTypeInitializer)(Variant *p_slot);
extern const OVScriptTypeInitializer type_init_function_table[Variant::VARIANT_MAX];

// The signature of the language's own global functions (range, len, ...).
typedef void (*OVScriptUtilityFunctionPtr)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

class OVScriptFunction {
public:
	enum Opcode : int32_t {
		OPCODE_OPERATOR,
		OPCODE_OPERATOR_VALIDATED,
		OPCODE_TYPE_TEST_BUILTIN,
		OPCODE_TYPE_TEST_ARRAY,
		OPCODE_TYPE_TEST_DICTIONARY,
		OPCODE_TYPE_TEST_NATIVE,
		OPCODE_TYPE_TEST_SCRIPT,
		OPCODE_SET_KEYED,
		OPCODE_SET_KEYED_VALIDATED,
		OPCODE_SET_INDEXED_VALIDATED,
		OPCODE_GET_KEYED,
		OPCODE_GET_KEYED_VALIDATED,
		OPCODE_GET_INDEXED_VALIDATED,
		OPCODE_SET_NAMED,
		OPCODE_SET_NAMED_VALIDATED,
		OPCODE_GET_NAMED,
		OPCODE_GET_NAMED_VALIDATED,
		OPCODE_SET_MEMBER,
		OPCODE_GET_MEMBER,
		OPCODE_SET_STATIC_VARIABLE,
		OPCODE_GET_STATIC_VARIABLE,
		OPCODE_ASSIGN,
		OPCODE_ASSIGN_NULL,
		OPCODE_ASSIGN_TRUE,
		OPCODE_ASSIGN_FALSE,
		OPCODE_ASSIGN_TYPED_BUILTIN,
		OPCODE_ASSIGN_TYPED_ARRAY,
		OPCODE_ASSIGN_TYPED_DICTIONARY,
		OPCODE_ASSIGN_TYPED_NATIVE,
		OPCODE_ASSIGN_TYPED_SCRIPT,
		OPCODE_CAST_TO_BUILTIN,
		OPCODE_CAST_TO_NATIVE,
		OPCODE_CAST_TO_SCRIPT,
		OPCODE_CONSTRUCT,
		OPCODE_CONSTRUCT_VALIDATED,
		OPCODE_CONSTRUCT_ARRAY,
		OPCODE_CONSTRUCT_TYPED_ARRAY,
		OPCODE_CONSTRUCT_DICTIONARY,
		OPCODE_CONSTRUCT_TYPED_DICTIONARY,
		OPCODE_CALL,
		OPCODE_CALL_RETURN,
		OPCODE_CALL_ASYNC,
		OPCODE_CALL_UTILITY,
		OPCODE_CALL_UTILITY_VALIDATED,
		OPCODE_CALL_OVSCRIPT_UTILITY,
		OPCODE_CALL_BUILTIN_TYPE_VALIDATED,
		OPCODE_CALL_SUPER,
		OPCODE_CALL_METHOD_BIND,
		OPCODE_CALL_METHOD_BIND_RETURN,
		OPCODE_CALL_BUILTIN_STATIC,
		OPCODE_CALL_NATIVE_STATIC,
		OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN,
		OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN,
		OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN,
		OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN,
		OPCODE_AWAIT,
		OPCODE_AWAIT_RESUME,
		OPCODE_CREATE_LAMBDA,
		OPCODE_CREATE_SELF_LAMBDA,
		OPCODE_JUMP,
		OPCODE_JUMP_IF,
		OPCODE_JUMP_IF_NOT,
		OPCODE_JUMP_TO_DEF_ARGUMENT,
		OPCODE_JUMP_IF_SHARED,
		OPCODE_RETURN,
		OPCODE_RETURN_TYPED_BUILTIN,
		OPCODE_RETURN_TYPED_ARRAY,
		OPCODE_RETURN_TYPED_DICTIONARY,
		OPCODE_RETURN_TYPED_NATIVE,
		OPCODE_RETURN_TYPED_SCRIPT,
		OPCODE_ITERATE_BEGIN,
		OPCODE_ITERATE_BEGIN_INT,
		OPCODE_ITERATE_BEGIN_FLOAT,
		OPCODE_ITERATE_BEGIN_VECTOR2,
		OPCODE_ITERATE_BEGIN_VECTOR2I,
		OPCODE_ITERATE_BEGIN_VECTOR3,
		OPCODE_ITERATE_BEGIN_VECTOR3I,
		OPCODE_ITERATE_BEGIN_STRING,
		OPCODE_ITERATE_BEGIN_DICTIONARY,
		OPCODE_ITERATE_BEGIN_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY,
		OPCODE_ITERATE_BEGIN_OBJECT,
		OPCODE_ITERATE,
		OPCODE_ITERATE_INT,
		OPCODE_ITERATE_FLOAT,
		OPCODE_ITERATE_VECTOR2,
		OPCODE_ITERATE_VECTOR2I,
		OPCODE_ITERATE_VECTOR3,
		OPCODE_ITERATE_VECTOR3I,
		OPCODE_ITERATE_STRING,
		OPCODE_ITERATE_DICTIONARY,
		OPCODE_ITERATE_ARRAY,
		OPCODE_ITERATE_PACKED_BYTE_ARRAY,
		OPCODE_ITERATE_PACKED_INT32_ARRAY,
		OPCODE_ITERATE_PACKED_INT64_ARRAY,
		OPCODE_ITERATE_PACKED_FLOAT32_ARRAY,
		OPCODE_ITERATE_PACKED_FLOAT64_ARRAY,
		OPCODE_ITERATE_PACKED_STRING_ARRAY,
		OPCODE_ITERATE_PACKED_VECTOR2_ARRAY,
		OPCODE_ITERATE_PACKED_VECTOR3_ARRAY,
		OPCODE_ITERATE_PACKED_COLOR_ARRAY,
		OPCODE_ITERATE_PACKED_VECTOR4_ARRAY,
		OPCODE_ITERATE_OBJECT,
		OPCODE_STORE_GLOBAL,
		OPCODE_STORE_NAMED_GLOBAL,
		OPCODE_TYPE_ADJUST_BOOL,
		OPCODE_TYPE_ADJUST_INT,
		OPCODE_TYPE_ADJUST_FLOAT,
		OPCODE_TYPE_ADJUST_STRING,
		OPCODE_TYPE_ADJUST_VECTOR2,
		OPCODE_TYPE_ADJUST_VECTOR2I,
		OPCODE_TYPE_ADJUST_RECT2,
		OPCODE_TYPE_ADJUST_RECT2I,
		OPCODE_TYPE_ADJUST_VECTOR3,
		OPCODE_TYPE_ADJUST_VECTOR3I,
		OPCODE_TYPE_ADJUST_TRANSFORM2D,
		OPCODE_TYPE_ADJUST_VECTOR4,
		OPCODE_TYPE_ADJUST_VECTOR4I,
		OPCODE_TYPE_ADJUST_PLANE,
		OPCODE_TYPE_ADJUST_QUATERNION,
		OPCODE_TYPE_ADJUST_AABB,
		OPCODE_TYPE_ADJUST_BASIS,
		OPCODE_TYPE_ADJUST_TRANSFORM3D,
		OPCODE_TYPE_ADJUST_PROJECTION,
		OPCODE_TYPE_ADJUST_COLOR,
		OPCODE_TYPE_ADJUST_STRING_NAME,
		OPCODE_TYPE_ADJUST_NODE_PATH,
		OPCODE_TYPE_ADJUST_RID,
		OPCODE_TYPE_ADJUST_OBJECT,
		OPCODE_TYPE_ADJUST_CALLABLE,
		OPCODE_TYPE_ADJUST_SIGNAL,
		OPCODE_TYPE_ADJUST_DICTIONARY,
		OPCODE_TYPE_ADJUST_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_BYTE_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_INT32_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_INT64_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_FLOAT32_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_FLOAT64_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_STRING_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_VECTOR2_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_VECTOR3_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_COLOR_ARRAY,
		OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY,
		OPCODE_ASSERT,
		OPCODE_BREAKPOINT,
		OPCODE_LINE,
		OPCODE_END,
		OPCODE_MAX,
	};
	static_assert(OPCODE_MAX == 156, "The instruction set has 156 instructions.");

	enum Address : int32_t {
		ADDRESS_BITS = 24,
		ADDRESS_MASK = (1 << ADDRESS_BITS) - 1,
		ADDRESS_STACK = 0,
		ADDRESS_CONSTANT = 1,
		ADDRESS_MEMBER = 2,
	};

	enum FixedSlot : int32_t {
		SLOT_SELF,
		SLOT_CLASS,
		SLOT_NIL,
		FIXED_SLOT_COUNT,
	};

	// One scope event of a named local, gathered while a debugger is attached.
	struct StackDebug {
		int line = 0;
		int pos = 0;
		bool added = false;
		StringName identifier;
	};

	// The saved frame of a suspended call.
	struct CallState {
		OVScript *script = nullptr;
		OVScriptInstance *instance = nullptr;
		Vector<uint8_t> stack;
		int stack_size = 0;
		int frame_byte_size = 0;
		int ip = 0;
		int current_line = 0;
		int omitted_arguments = 0;
		Variant result;
	};

	StringName name;
	StringName source;
	bool is_static = false;
	Vector<OVScriptDataType> argument_types;
	OVScriptDataType return_type;
	MethodInfo method_info;
	OVScript *script = nullptr;
	int initial_line = 0;
	int argument_count = 0;
	int stack_size = 0;
	int instruction_args_size = 0;
	// The typed temporaries and the type each starts with, in the order they were created.
	Vector<Pair<int, Variant::Type>> temporary_slots;
	List<StackDebug> stack_debug;
	Vector<int> code;
	Vector<int> default_arguments;
	Vector<Variant> constants;
	Vector<StringName> global_names;
	Vector<Variant::ValidatedOperatorEvaluator> operator_funcs;
	Vector<Variant::ValidatedSetter> setters;
	Vector<Variant::ValidatedGetter> getters;
	Vector<Variant::ValidatedKeyedSetter> keyed_setters;
	Vector<Variant::ValidatedKeyedGetter> keyed_getters;
	Vector<Variant::ValidatedIndexedSetter> indexed_setters;
	Vector<Variant::ValidatedIndexedGetter> indexed_getters;
	Vector<Variant::ValidatedBuiltInMethod> builtin_methods;
	Vector<Variant::ValidatedConstructor> constructors;
	Vector<Variant::ValidatedUtilityFunction> utilities;
	Vector<OVScriptUtilityFunctionPtr> script_utilities;
	Vector<MethodBind *> methods;
	Vector<OVScriptFunction *> lambdas;
	// The script function each call instruction reached last on a script instance, keyed by the
	// instance's script and valid while no script's function table has changed since (see
	// `find_call_target`). Indexed by the instruction's last word; written by any thread that runs the
	// call, under a sequence count.
	struct CallCache {
		std::atomic<uint32_t> sequence = 0;
		std::atomic<const OVScript *> script = nullptr;
		std::atomic<OVScriptFunction *> function = nullptr;
		std::atomic<uint64_t> generation = 0;
	};
	CallCache *call_caches = nullptr;
	int call_cache_count = 0;
	int default_arg_count = 0;
	// Pairs (code position, source line), sorted by position: the line of any instruction, for run-time
	// error reports, without an instruction on the hot path.
	Vector<int> code_lines;

	// Caches of the vectors' data, set once by the generator's finalization; null for an empty table.
	int *_code_ptr = nullptr;
	const int *_default_arg_ptr = nullptr;
	Variant *_constants_ptr = nullptr;
	const StringName *_global_names_ptr = nullptr;
	const Variant::ValidatedOperatorEvaluator *_operator_funcs_ptr = nullptr;
	const Variant::ValidatedSetter *_setters_ptr = nullptr;
	const Variant::ValidatedGetter *_getters_ptr = nullptr;
	const Variant::ValidatedKeyedSetter *_keyed_setters_ptr = nullptr;
	const Variant::ValidatedKeyedGetter *_keyed_getters_ptr = nullptr;
	const Variant::ValidatedIndexedSetter *_indexed_setters_ptr = nullptr;
	const Variant::ValidatedIndexedGetter *_indexed_getters_ptr = nullptr;
	const Variant::ValidatedBuiltInMethod *_builtin_methods_ptr = nullptr;
	const Variant::ValidatedConstructor *_constructors_ptr = nullptr;
	const Variant::ValidatedUtilityFunction *_utilities_ptr = nullptr;
	const OVScriptUtilityFunctionPtr *_script_utilities_ptr = nullptr;
	MethodBind *const *_methods_ptr = nullptr;
	OVScriptFunction *const *_lambdas_ptr = nullptr;

	static Variant _get_default_variant_for_data_type(const OVScriptDataType &p_data_type);

	// Runs the function for p_instance (null for a call without instance). With a state the call
	// resumes that suspended frame and the arguments are ignored.
	Variant call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state = nullptr);
	// The same, for a call made by a frame that already holds the instance's owner.
	Variant _call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state, bool p_owner_held);

	// The locals visible just before p_line, each with its stack slot, in the order of first appearance.
	void debug_get_stack_member_state(int p_line, List<Pair<StringName, int>> *r_stackvars) const;

	// The source line of the instruction at p_ip (the function's first line when none is recorded).
	int get_line_at(int p_ip) const;

	// The per-thread count of active calls and its limit.
	static constexpr int MAX_CALL_DEPTH = 2048;
	// How many more instructions the calling thread may run before its functions stop with an error
	// (negative: no limit). Only fuzz builds count instructions; elsewhere this has no effect.
	static void set_instruction_budget(int64_t p_budget);
	// Whether this build counts instructions (the fuzz build).
	static bool counts_instructions();
	static int get_call_depth();
	// Tells the calling thread's running frames that an instance is being destroyed (its owner was
	// freed, possibly by the function itself).
	static void _instance_destroyed(const OVScriptInstance *p_instance);

	// One running call of the calling thread, as the debugger sees it: level 0 is the innermost.
	struct DebugLevel {
		const OVScriptFunction *function = nullptr;
		// The frame's value slots, indexed as the function's stack debug records index them.
		const Variant *stack = nullptr;
		// Null for a call without instance, and once the instance's owner was freed.
		OVScriptInstance *instance = nullptr;
		int line = 0;
	};
	static int debug_get_level_count();

	// The function a call of p_method on an instance of p_script runs: the first valid script of the
	// chain from p_script up that has one, or null. p_cache remembers the answer for the next call.
	static OVScriptFunction *find_call_target(const OVScript *p_script, const StringName &p_method, CallCache &p_cache);
	// Tells the call caches that function records were made, freed or moved between scripts, or that a
	// script's chain or validity changed: every cached answer is looked up again.
	static void _function_tables_changed() { function_tables_generation.fetch_add(1, std::memory_order_acq_rel); }
	static inline std::atomic<uint64_t> function_tables_generation = 1;
	static bool debug_get_level(int p_level, DebugLevel &r_level);

	OVScriptFunction();
	~OVScriptFunction();
};

// A call suspended by `await`. The awaited signal resumes it through `_signal_callback`; a chain of
// suspensions of one call reports "completed" once, from its first state.
class OVScriptFunctionState : public RefCounted {
	OVCLASS(OVScriptFunctionState, RefCounted);

	friend class OVScriptFunction;
	friend class OVScriptInstance;
	friend class OVScript;

	OVScriptFunction *function = nullptr;
	OVScriptFunction::CallState state;
	Ref<OVScriptFunctionState> first_state;

	SelfList<OVScriptFunctionState> scripts_list;
	SelfList<OVScriptFunctionState> instances_list;

	Variant _signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Takes the state off its script's and instance's lists; the caller holds the language's lock.
	void _unlink();

protected:
	static void _bind_methods();

public:
	bool is_valid(bool p_extended_check = false) const;
	Variant resume(const Variant &p_arg = Variant());

	// Destroys the saved values; the dying script or instance calls it.
	void _clear_stack();
	// Disconnects every signal connected to this state.
	void _clear_connections();

	OVScriptFunctionState();
	~OVScriptFunctionState();
};
