#pragma once

// The script language's own global functions (beside the engine's utility functions): their
// registry, `OVScriptUtilityFunctions`, and their bodies, `OVScriptUtilityFunctionsDefinitions`.
//
// The registry is filled once when the module initializes and emptied when it uninitializes; in
// between it is only read, from any thread, without a lock. Every body has one signature: the
// result, the argument pointers, their count and a call-error record, which a body fills on a bad
// argument (with a message in the result where it has one) and leaves alone otherwise. A body
// refuses fewer arguments than it declares (and more, unless it takes any number) before reading
// them, so that no caller can make it read past the argument list.
//
// The analyzer checks calls against each function's description and evaluates calls of constant
// functions whose arguments are all constants; the compiler stores a body's pointer and the virtual
// machine calls it directly.

#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class OVScriptUtilityFunctions {
public:
	typedef void (*FunctionPtr)(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);

	static void register_functions();
	static void unregister_functions();

	// Null for a name that is not registered (reported), and for a function whose body is not in
	// the engine yet.
	static FunctionPtr get_function(const StringName &p_function);
	static int get_function_argument_count(const StringName &p_function);
	static bool is_function_constant(const StringName &p_function);
	static bool function_exists(const StringName &p_function);
	static void get_function_list(List<StringName> *r_functions);
	static MethodInfo get_function_info(const StringName &p_function);
};

struct OVScriptUtilityFunctionsDefinitions {
	static void convert(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void type_exists(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void _char(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void len(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void load(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void inst_to_dict(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void dict_to_inst(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void print_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void get_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void is_instance_of(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
};
