#pragma once

// The built-in method registry of values. Per type (39 entries, indexed by `Variant::Type`): an
// `OpenHashMap` from method name to `BuiltinMethodInfo`, the method names in registration order
// (the order the method list reports), the named constants and the enumerations. The tables are
// created and filled once at start-up by `Variant::_register_variant_methods`, only read from then
// on (from any thread, without a lock), and freed by `Variant::_unregister_variant_methods`.
//
// How the method tables are laid out, so that each group of types can be filled on its own:
// - One file and one registration function per group, each a static member of `_VariantCall`:
//     variant_call_string.cpp      register_string_methods        String, StringName
//     variant_call_vector2.cpp     register_vector2_methods       Vector2, Vector2i, Rect2, Rect2i
//     variant_call_vector3.cpp     register_vector3_methods       Vector3, Vector3i, Vector4, Vector4i
//     variant_call_color.cpp       register_color_methods         Plane, Quaternion, Color
//     variant_call_callable.cpp    register_callable_methods      RID, NodePath, Callable, Signal
//     variant_call_transform.cpp   register_transform_methods     Transform2D, Basis, AABB, Transform3D, Projection
//     variant_call_dictionary.cpp  register_dictionary_methods    Dictionary
//     variant_call_array.cpp       register_array_methods         Array
//     variant_call_packed.cpp      register_packed_array_methods  the ten packed arrays
//     variant_call_constants.cpp   register_builtin_constants     constants and enumerations of every type
//   `Variant::_register_variant_methods` (variant_call.cpp) creates the tables and calls them in
//   this order. Within a type, methods are registered in the order its method list must show.
// - A table registers each method through the binder templates of variant_call_binder.h:
//     bind_builtin_method<&Vector2::dot>("dot");                         a member of the base type
//     bind_builtin_method<&Vector2::limit_length>("limit_length", { 1.0 });  defaults fill the last arguments
//     bind_builtin_method<&func_String_length>("length");               a function taking the base first
//                                                                        (`const T *` or `const T &` when const)
//     bind_builtin_method<&String::find, BuiltinBaseStringNameText>("find", { 0 });  a String method on a StringName
//     bind_builtin_static_method<&Vector2::from_angle>(Variant::VECTOR2, "from_angle");
//   Overloaded members are picked with a static_cast to the wanted member pointer. Helper functions
//   of a table stay private to its file and carry their type in their name (func_String_length):
//   unity builds compile several of these files as one unit. Vararg methods fill a
//   `BuiltinMethodInfo` by hand and pass it to `_VariantCall::register_builtin_method`.
// - Each binder gives the three call forms separately: the converting form (defaults, conversions,
//   too few arguments refused with kind 4), the validated form (arguments read in place, only the
//   result's payload written) and the pointer form (raw values). None goes through another.

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/open_hash_map.h"
#include "core/variant/variant.h"

// One built-in method of one value type. Filled at registration and never changed afterwards.
struct BuiltinMethodInfo {
	// Converting form: arguments of any type are converted to the declared ones, missing trailing
	// arguments taken from `default_arguments`.
	typedef void (*MethodCallFn)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error);
	typedef Variant::ValidatedBuiltInMethod ValidatedMethodFn;
	typedef Variant::PTRBuiltInMethod PtrMethodFn;
	// The declared type of argument i; Nil for a parameter that takes any value and for every index
	// outside the parameters.
	typedef Variant::Type (*ArgumentTypeFn)(int p_arg);

	MethodCallFn call = nullptr;
	ValidatedMethodFn validated_call = nullptr;
	PtrMethodFn ptr_call = nullptr;
	// The defaults of the last arguments, in argument order.
	Vector<Variant> default_arguments;
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	// Nil both for a method without a result and, with `has_return_type` set, for one whose result
	// may be of any type.
	Variant::Type return_type = Variant::NIL;
	// The fixed arguments; a vararg method takes more after them.
	int argument_count = 0;
	ArgumentTypeFn get_argument_type = nullptr;
};

struct _VariantCall {
	struct TypeConstants {
		HashMap<StringName, int64_t> int_constants;
		HashMap<StringName, Variant> variant_constants;
	};

	struct TypeEnums {
		// Enum name to its enumerations, each in the order it was added.
		HashMap<StringName, HashMap<StringName, int32_t>> enums;
		// Enumeration name to the enum that holds it.
		HashMap<StringName, StringName> enum_of_value;
	};

	typedef OpenHashMap<StringName, BuiltinMethodInfo> MethodMap;

	// Arrays of one entry per type, present from registration to unregistration.
	static MethodMap *builtin_method_info;
	static List<StringName> *builtin_method_names;
	static TypeConstants *constant_data;
	static TypeEnums *enum_data;

	// Registers one method. A second method of the same name on the same type is reported and
	// skipped: the first record stays and the name is listed once.
	static void register_builtin_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info);

	static void add_variant_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value);
	static void register_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, int32_t p_value);

	// The record of a method, or null when the type has none of that name. The type must be valid.
	static _FORCE_INLINE_ const BuiltinMethodInfo *get_method(Variant::Type p_type, const StringName &p_name) {
		return builtin_method_info[p_type].getptr(p_name);
	}

	// The registration steps, one per group of types; see the layout above.
	static void register_string_methods();
	static void register_vector2_methods();
	static void register_vector3_methods();
	static void register_color_methods();
	static void register_callable_methods();
	static void register_transform_methods();
	static void register_dictionary_methods();
	static void register_array_methods();
	static void register_packed_array_methods();
	static void register_builtin_constants();
};
