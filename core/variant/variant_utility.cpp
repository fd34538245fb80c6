// The registry of global utility functions: the three call forms of every function, generated from the
// native signature of its body, the registration of all 114 functions in their fixed order, the call by
// name with its argument-count check, and the queries by name (description, signature hash, entry points).
//
// The call forms differ only in how arguments arrive and results leave. The argument-converting form
// converts every value with the value type's conversions, which accept anything; the validated form does
// the same without the count check and reads a value of the declared type in place; the pointer form
// reads and writes native values (64-bit floats and integers, one byte for bool) without any Variant.

#include "core/variant/variant_utility.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_utility_functions.h"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

/* Arguments: the declared type, and the native value from a Variant or from a pointer. */

template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static _FORCE_INLINE_ double from_variant(const Variant &p_value) {
		if (likely(p_value.get_type() == Variant::FLOAT)) {
			return *VariantInternal::get_float(&p_value);
		}
		return p_value.operator double();
	}
	static _FORCE_INLINE_ double from_pointer(const void *p_arg) { return *static_cast<const double *>(p_arg); }
};

// Float arguments carried at 32-bit precision.
template <>
struct UtilityArg<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static _FORCE_INLINE_ float from_variant(const Variant &p_value) { return p_value.operator float(); }
	static _FORCE_INLINE_ float from_pointer(const void *p_arg) { return float(*static_cast<const double *>(p_arg)); }
};

template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ int64_t from_variant(const Variant &p_value) {
		if (likely(p_value.get_type() == Variant::INT)) {
			return *VariantInternal::get_int(&p_value);
		}
		return p_value.operator long long();
	}
	static _FORCE_INLINE_ int64_t from_pointer(const void *p_arg) { return *static_cast<const int64_t *>(p_arg); }
};

template <>
struct UtilityArg<uint64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ uint64_t from_variant(const Variant &p_value) { return p_value.operator unsigned long long(); }
	static _FORCE_INLINE_ uint64_t from_pointer(const void *p_arg) { return uint64_t(*static_cast<const int64_t *>(p_arg)); }
};

template <>
struct UtilityArg<Variant::Type> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ Variant::Type from_variant(const Variant &p_value) { return Variant::Type(p_value.operator long long()); }
	static _FORCE_INLINE_ Variant::Type from_pointer(const void *p_arg) { return Variant::Type(*static_cast<const int64_t *>(p_arg)); }
};

template <>
struct UtilityArg<Error> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ Error from_variant(const Variant &p_value) { return Error(p_value.operator long long()); }
	static _FORCE_INLINE_ Error from_pointer(const void *p_arg) { return Error(*static_cast<const int64_t *>(p_arg)); }
};

template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static _FORCE_INLINE_ String from_variant(const Variant &p_value) { return p_value.operator String(); }
	static _FORCE_INLINE_ const String &from_pointer(const void *p_arg) { return *static_cast<const String *>(p_arg); }
};

template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static _FORCE_INLINE_ PackedByteArray from_variant(const Variant &p_value) { return p_value.operator Vector<uint8_t>(); }
	static _FORCE_INLINE_ const PackedByteArray &from_pointer(const void *p_arg) { return *static_cast<const PackedByteArray *>(p_arg); }
};

template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ const Variant &from_variant(const Variant &p_value) { return p_value; }
	static _FORCE_INLINE_ const Variant &from_pointer(const void *p_arg) { return *static_cast<const Variant *>(p_arg); }
};

template <>
struct UtilityArg<UtilityNilAsFloat> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ UtilityNilAsFloat from_variant(const Variant &p_value) { return { p_value.operator double() }; }
	static _FORCE_INLINE_ UtilityNilAsFloat from_pointer(const void *p_arg) { return { static_cast<const Variant *>(p_arg)->operator double() }; }
};

/* Results: the declared type, and the native value into a Variant slot or through a pointer. */

template <typename T>
struct UtilityResult;

template <typename T, Variant::Type Type>
struct UtilityInlineResult {
	static constexpr Variant::Type TYPE = Type;
	// A slot that already holds the type takes the new payload in place; any other is released first.
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, T p_value) {
		if (likely(r_ret->get_type() == Type)) {
			if constexpr (Type == Variant::FLOAT) {
				*VariantInternal::get_float(r_ret) = p_value;
			} else if constexpr (Type == Variant::INT) {
				*VariantInternal::get_int(r_ret) = p_value;
			} else {
				*VariantInternal::get_bool(r_ret) = p_value;
			}
			return;
		}
		*r_ret = p_value;
	}
	static _FORCE_INLINE_ void to_pointer(void *r_ret, T p_value) { *static_cast<T *>(r_ret) = p_value; }
};

template <>
struct UtilityResult<double> : UtilityInlineResult<double, Variant::FLOAT> {};
template <>
struct UtilityResult<int64_t> : UtilityInlineResult<int64_t, Variant::INT> {};
template <>
struct UtilityResult<bool> : UtilityInlineResult<bool, Variant::BOOL> {};

// The result is moved into place: a Variant, a text or an array changes hands without a copy.
template <typename T, Variant::Type Type>
struct UtilityValueResult {
	static constexpr Variant::Type TYPE = Type;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, T p_value) { *r_ret = Variant(std::move(p_value)); }
	static _FORCE_INLINE_ void to_pointer(void *r_ret, T p_value) { *static_cast<T *>(r_ret) = std::move(p_value); }
};

template <>
struct UtilityResult<String> : UtilityValueResult<String, Variant::STRING> {};
template <>
struct UtilityResult<Variant> : UtilityValueResult<Variant, Variant::NIL> {};
template <>
struct UtilityResult<::RID> : UtilityValueResult<::RID, Variant::RID> {};
template <>
struct UtilityResult<PackedByteArray> : UtilityValueResult<PackedByteArray, Variant::PACKED_BYTE_ARRAY> {};
template <>
struct UtilityResult<PackedInt64Array> : UtilityValueResult<PackedInt64Array, Variant::PACKED_INT64_ARRAY> {};

template <>
struct UtilityResult<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, Object *p_value) { *r_ret = Variant(p_value); }
	static _FORCE_INLINE_ void to_pointer(void *r_ret, Object *p_value) { *static_cast<Object **>(r_ret) = p_value; }
};

/* The call forms of a function with fixed arguments. */

template <typename... P>
struct UtilityParameters {
	static constexpr bool takes_error() {
		if constexpr (sizeof...(P) == 0) {
			return false;
		} else {
			return std::is_same_v<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>, Callable::CallError &>;
		}
	}
	static constexpr bool TAKES_ERROR = takes_error();
	static constexpr int COUNT = int(sizeof...(P)) - (TAKES_ERROR ? 1 : 0);

	template <size_t I>
	using Arg = UtilityArg<std::remove_cvref_t<std::tuple_element_t<I, std::tuple<P...>>>>;

	template <size_t... I>
	static constexpr std::array<Variant::Type, sizeof...(I)> declared_types(std::index_sequence<I...>) {
		return { Arg<I>::TYPE... };
	}

	static Variant::Type argument_type(int p_arg) {
		if constexpr (COUNT == 0) {
			return Variant::NIL;
		} else {
			static constexpr std::array<Variant::Type, COUNT> types = declared_types(std::make_index_sequence<COUNT>());
			return p_arg >= 0 && p_arg < COUNT ? types[p_arg] : Variant::NIL;
		}
	}
};

template <auto F>
struct UtilityBinder;

template <typename R, typename... P, R (*F)(P...)>
struct UtilityBinder<F> {
	using Parameters = UtilityParameters<P...>;
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;

	template <size_t... I>
	static _FORCE_INLINE_ R invoke(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		if constexpr (Parameters::TAKES_ERROR) {
			return F(Parameters::template Arg<I>::from_variant(*p_args[I])..., r_error);
		} else {
			return F(Parameters::template Arg<I>::from_variant(*p_args[I])...);
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ R invoke_pointers(const void **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		if constexpr (Parameters::TAKES_ERROR) {
			return F(Parameters::template Arg<I>::from_pointer(p_args[I])..., r_error);
		} else {
			return F(Parameters::template Arg<I>::from_pointer(p_args[I])...);
		}
	}

	using Indices = std::make_index_sequence<size_t(Parameters::COUNT)>;

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (HAS_RETURN) {
			UtilityResult<R>::to_variant(r_ret, invoke(p_args, r_error, Indices()));
		} else {
			invoke(p_args, r_error, Indices());
		}
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError scratch;
		if constexpr (HAS_RETURN) {
			UtilityResult<R>::to_variant(r_ret, invoke(p_args, scratch, Indices()));
		} else {
			invoke(p_args, scratch, Indices());
		}
	}

	static void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
		Callable::CallError scratch;
		if constexpr (HAS_RETURN) {
			UtilityResult<R>::to_pointer(r_ret, invoke_pointers(p_args, scratch, Indices()));
		} else {
			invoke_pointers(p_args, scratch, Indices());
		}
	}

	static UtilityFunctionRecord record(UtilityFunctionCategory p_category) {
		UtilityFunctionRecord bfi;
		bfi.call = &call;
		bfi.validated_call = &validated_call;
		bfi.ptr_call = &ptr_call;
		bfi.vararg = false;
		bfi.has_return = HAS_RETURN;
		bfi.argcount = Parameters::COUNT;
		bfi.arg_type_of = &Parameters::argument_type;
		if constexpr (HAS_RETURN) {
			bfi.return_type = UtilityResult<R>::TYPE;
		}
		bfi.category = p_category;
		return bfi;
	}
};

/* The call forms of a function with any number of arguments. */

template <auto F>
struct UtilityVarargBinder;

template <typename R, R (*F)(const Variant **, int, Callable::CallError &)>
struct UtilityVarargBinder<F> {
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (HAS_RETURN) {
			*r_ret = F(p_args, p_argcount, r_error);
		} else {
			F(p_args, p_argcount, r_error);
		}
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError scratch;
		if constexpr (HAS_RETURN) {
			*r_ret = F(p_args, p_argcount, scratch);
		} else {
			F(p_args, p_argcount, scratch);
		}
	}

	// Every argument pointer addresses a Variant; the body gets pointers to copies of them.
	static void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
		LocalVector<Variant> args;
		LocalVector<const Variant *> argptrs;
		args.resize(p_argcount);
		argptrs.resize(p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			args[i] = *static_cast<const Variant *>(p_args[i]);
			argptrs[i] = &args[i];
		}
		Callable::CallError scratch;
		if constexpr (HAS_RETURN) {
			UtilityResult<R>::to_pointer(r_ret, F(argptrs.ptr(), p_argcount, scratch));
		} else {
			F(argptrs.ptr(), p_argcount, scratch);
		}
	}

	static Variant::Type argument_type(int p_arg) { return Variant::NIL; }

	static UtilityFunctionRecord record(int p_argcount, UtilityFunctionCategory p_category) {
		UtilityFunctionRecord bfi;
		bfi.call = &call;
		bfi.validated_call = &validated_call;
		bfi.ptr_call = &ptr_call;
		bfi.vararg = true;
		bfi.has_return = HAS_RETURN;
		bfi.argcount = p_argcount;
		bfi.arg_type_of = &argument_type;
		if constexpr (HAS_RETURN) {
			bfi.return_type = UtilityResult<R>::TYPE;
		}
		bfi.category = p_category;
		return bfi;
	}
};

/* The registry. */

AHashMap<StringName, UtilityFunctionRecord> VariantUtilityRegistry::utility_function_table;
LocalVector<StringName> VariantUtilityRegistry::utility_function_name_list;

void VariantUtilityRegistry::register_utility_function(const char *p_name, const UtilityFunctionRecord &bfi) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname(name);
	ERR_FAIL_COND(utility_function_table.has(sname));
	if (!bfi.vararg) {
		const Vector<String> &argnames = bfi.argnames;
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", sname));
	}
	utility_function_table.insert(sname, bfi);
	utility_function_name_list.push_back(sname);
}

template <auto F>
static void register_fixed(const char *p_name, std::initializer_list<const char *> p_argnames, UtilityFunctionCategory p_category) {
	UtilityFunctionRecord bfi = UtilityBinder<F>::record(p_category);
	for (const char *argname : p_argnames) {
		bfi.argnames.push_back(argname);
	}
	VariantUtilityRegistry::register_utility_function(p_name, bfi);
}

template <auto F>
static void register_vararg(const char *p_name, int p_argcount, UtilityFunctionCategory p_category) {
	VariantUtilityRegistry::register_utility_function(p_name, UtilityVarargBinder<F>::record(p_argcount, p_category));
}

void Variant::_register_variant_utility_functions() {
	typedef VariantUtilityFunctions U;
	const UtilityFunctionCategory MATH = UTILITY_CATEGORY_MATH;
	const UtilityFunctionCategory RANDOM = UTILITY_CATEGORY_RANDOM;
	const UtilityFunctionCategory GENERAL = UTILITY_CATEGORY_GENERAL;

	register_fixed<&U::sin>("sin", { "angle_rad" }, MATH);
	register_fixed<&U::cos>("cos", { "angle_rad" }, MATH);
	register_fixed<&U::tan>("tan", { "angle_rad" }, MATH);
	register_fixed<&U::sinh>("sinh", { "x" }, MATH);
	register_fixed<&U::cosh>("cosh", { "x" }, MATH);
	register_fixed<&U::tanh>("tanh", { "x" }, MATH);
	register_fixed<&U::asin>("asin", { "x" }, MATH);
	register_fixed<&U::acos>("acos", { "x" }, MATH);
	register_fixed<&U::atan>("atan", { "x" }, MATH);
	register_fixed<&U::atan2>("atan2", { "y", "x" }, MATH);
	register_fixed<&U::asinh>("asinh", { "x" }, MATH);
	register_fixed<&U::acosh>("acosh", { "x" }, MATH);
	register_fixed<&U::atanh>("atanh", { "x" }, MATH);
	register_fixed<&U::sqrt>("sqrt", { "x" }, MATH);
	register_fixed<&U::fmod>("fmod", { "x", "y" }, MATH);
	register_fixed<&U::fposmod>("fposmod", { "x", "y" }, MATH);
	register_fixed<&U::posmod>("posmod", { "x", "y" }, MATH);
	register_fixed<&U::floor>("floor", { "x" }, MATH);
	register_fixed<&U::floorf>("floorf", { "x" }, MATH);
	register_fixed<&U::floori>("floori", { "x" }, MATH);
	register_fixed<&U::ceil>("ceil", { "x" }, MATH);
	register_fixed<&U::ceilf>("ceilf", { "x" }, MATH);
	register_fixed<&U::ceili>("ceili", { "x" }, MATH);
	register_fixed<&U::round>("round", { "x" }, MATH);
	register_fixed<&U::roundf>("roundf", { "x" }, MATH);
	register_fixed<&U::roundi>("roundi", { "x" }, MATH);
	register_fixed<&U::abs>("abs", { "x" }, MATH);
	register_fixed<&U::absf>("absf", { "x" }, MATH);
	register_fixed<&U::absi>("absi", { "x" }, MATH);
	register_fixed<&U::sign>("sign", { "x" }, MATH);
	register_fixed<&U::signf>("signf", { "x" }, MATH);
	register_fixed<&U::signi>("signi", { "x" }, MATH);
	register_fixed<&U::snapped>("snapped", { "x", "step" }, MATH);
	register_fixed<&U::snappedf>("snappedf", { "x", "step" }, MATH);
	register_fixed<&U::snappedi>("snappedi", { "x", "step" }, MATH);
	register_fixed<&U::pow>("pow", { "base", "exp" }, MATH);
	register_fixed<&U::log>("log", { "x" }, MATH);
	register_fixed<&U::exp>("exp", { "x" }, MATH);
	register_fixed<&U::is_nan>("is_nan", { "x" }, MATH);
	register_fixed<&U::is_inf>("is_inf", { "x" }, MATH);
	register_fixed<&U::is_equal_approx>("is_equal_approx", { "a", "b" }, MATH);
	register_fixed<&U::is_zero_approx>("is_zero_approx", { "x" }, MATH);
	register_fixed<&U::is_finite>("is_finite", { "x" }, MATH);
	register_fixed<&U::ease>("ease", { "x", "curve" }, MATH);
	register_fixed<&U::step_decimals>("step_decimals", { "x" }, MATH);
	register_fixed<&U::lerp>("lerp", { "from", "to", "weight" }, MATH);
	register_fixed<&U::lerpf>("lerpf", { "from", "to", "weight" }, MATH);
	register_fixed<&U::cubic_interpolate>("cubic_interpolate", { "from", "to", "pre", "post", "weight" }, MATH);
	register_fixed<&U::cubic_interpolate_angle>("cubic_interpolate_angle", { "from", "to", "pre", "post", "weight" }, MATH);
	register_fixed<&U::cubic_interpolate_in_time>("cubic_interpolate_in_time", { "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t" }, MATH);
	register_fixed<&U::cubic_interpolate_angle_in_time>("cubic_interpolate_angle_in_time", { "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t" }, MATH);
	register_fixed<&U::bezier_interpolate>("bezier_interpolate", { "start", "control_1", "control_2", "end", "t" }, MATH);
	register_fixed<&U::bezier_derivative>("bezier_derivative", { "start", "control_1", "control_2", "end", "t" }, MATH);
	register_fixed<&U::angle_difference>("angle_difference", { "from", "to" }, MATH);
	register_fixed<&U::lerp_angle>("lerp_angle", { "from", "to", "weight" }, MATH);
	register_fixed<&U::inverse_lerp>("inverse_lerp", { "from", "to", "weight" }, MATH);
	register_fixed<&U::remap>("remap", { "value", "istart", "istop", "ostart", "ostop" }, MATH);
	register_fixed<&U::smoothstep>("smoothstep", { "from", "to", "x" }, MATH);
	register_fixed<&U::move_toward>("move_toward", { "from", "to", "delta" }, MATH);
	register_fixed<&U::rotate_toward>("rotate_toward", { "from", "to", "delta" }, MATH);
	register_fixed<&U::deg_to_rad>("deg_to_rad", { "deg" }, MATH);
	register_fixed<&U::rad_to_deg>("rad_to_deg", { "rad" }, MATH);
	register_fixed<&U::linear_to_db>("linear_to_db", { "lin" }, MATH);
	register_fixed<&U::db_to_linear>("db_to_linear", { "db" }, MATH);
	register_fixed<&U::wrap>("wrap", { "value", "min", "max" }, MATH);
	register_fixed<&U::wrapi>("wrapi", { "value", "min", "max" }, MATH);
	register_fixed<&U::wrapf>("wrapf", { "value", "min", "max" }, MATH);
	register_vararg<&U::max>("max", 2, MATH);
	register_fixed<&U::maxi>("maxi", { "a", "b" }, MATH);
	register_fixed<&U::maxf>("maxf", { "a", "b" }, MATH);
	register_vararg<&U::min>("min", 2, MATH);
	register_fixed<&U::mini>("mini", { "a", "b" }, MATH);
	register_fixed<&U::minf>("minf", { "a", "b" }, MATH);
	register_fixed<&U::clamp>("clamp", { "value", "min", "max" }, MATH);
	register_fixed<&U::clampi>("clampi", { "value", "min", "max" }, MATH);
	register_fixed<&U::clampf>("clampf", { "value", "min", "max" }, MATH);
	register_fixed<&U::nearest_po2>("nearest_po2", { "value" }, MATH);
	register_fixed<&U::pingpong>("pingpong", { "value", "length" }, MATH);

	register_fixed<&U::randomize>("randomize", {}, RANDOM);
	register_fixed<&U::randi>("randi", {}, RANDOM);
	register_fixed<&U::randf>("randf", {}, RANDOM);
	register_fixed<&U::randi_range>("randi_range", { "from", "to" }, RANDOM);
	register_fixed<&U::randf_range>("randf_range", { "from", "to" }, RANDOM);
	register_fixed<&U::randfn>("randfn", { "mean", "deviation" }, RANDOM);
	register_fixed<&U::seed>("seed", { "base" }, RANDOM);
	register_fixed<&U::rand_from_seed>("rand_from_seed", { "seed" }, RANDOM);

	register_fixed<&U::weakref>("weakref", { "obj" }, GENERAL);
	register_fixed<&U::_typeof>("_typeof", { "variable" }, GENERAL);
	register_fixed<&U::type_convert>("type_convert", { "variant", "type" }, GENERAL);
	register_vararg<&U::str>("str", 1, GENERAL);
	register_fixed<&U::error_string>("error_string", { "error" }, GENERAL);
	register_fixed<&U::type_string>("type_string", { "type" }, GENERAL);
	register_vararg<&U::print>("print", 1, GENERAL);
	register_vararg<&U::print_rich>("print_rich", 1, GENERAL);
	register_vararg<&U::printerr>("printerr", 1, GENERAL);
	register_vararg<&U::printt>("printt", 1, GENERAL);
	register_vararg<&U::prints>("prints", 1, GENERAL);
	register_vararg<&U::printraw>("printraw", 1, GENERAL);
	register_vararg<&U::_print_verbose>("print_verbose", 1, GENERAL);
	register_vararg<&U::push_error>("push_error", 1, GENERAL);
	register_vararg<&U::push_warning>("push_warning", 1, GENERAL);
	register_fixed<&U::var_to_str>("var_to_str", { "variable" }, GENERAL);
	register_fixed<&U::str_to_var>("str_to_var", { "string" }, GENERAL);
	register_fixed<&U::var_to_bytes>("var_to_bytes", { "variable" }, GENERAL);
	register_fixed<&U::bytes_to_var>("bytes_to_var", { "bytes" }, GENERAL);
	register_fixed<&U::var_to_bytes_with_objects>("var_to_bytes_with_objects", { "variable" }, GENERAL);
	register_fixed<&U::bytes_to_var_with_objects>("bytes_to_var_with_objects", { "bytes" }, GENERAL);
	register_fixed<&U::hash>("hash", { "variable" }, GENERAL);
	register_fixed<&U::instance_from_id>("instance_from_id", { "instance_id" }, GENERAL);
	register_fixed<&U::is_instance_id_valid>("is_instance_id_valid", { "id" }, GENERAL);
	register_fixed<&U::is_instance_valid>("is_instance_valid", { "instance" }, GENERAL);
	register_fixed<&U::rid_allocate_id>("rid_allocate_id", {}, GENERAL);
	register_fixed<&U::rid_from_int64>("rid_from_int64", { "base" }, GENERAL);
	register_fixed<&U::is_same>("is_same", { "a", "b" }, GENERAL);
}

void Variant::_unregister_variant_utility_functions() {
	VariantUtilityRegistry::utility_function_table.clear();
	VariantUtilityRegistry::utility_function_name_list.clear();
}

/* Calls and queries by name. */

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	if (!function) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (unlikely(!function->vararg && p_argcount != function->argcount)) {
		r_error.error = p_argcount < function->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = function->argcount;
		return;
	}
	function->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return VariantUtilityRegistry::get(p_name) != nullptr;
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->ptr_call : nullptr;
}

UtilityFunctionCategory Variant::get_utility_function_type(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->category : UTILITY_CATEGORY_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionRecord *bfi = VariantUtilityRegistry::get(p_name);
	if (!bfi) {
		return info;
	}
	info.name = p_name;
	if (bfi->has_return && bfi->return_type == Variant::NIL) {
		info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	info.return_val.type = bfi->return_type;
	if (bfi->vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		PropertyInfo argument;
		argument.type = bfi->arg_type_of(i);
		argument.name = bfi->argnames[i];
		info.arguments.push_back(argument);
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->arg_type_of(p_arg) : Variant::NIL;
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->has_return : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->vararg : false;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = VariantUtilityRegistry::get(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	// The signature without the names: native extensions compare it to find out whether the function
	// they were built against still takes and returns the same types.
	uint32_t hash = hash_murmur3_one_32(bfi->vararg);
	hash = hash_murmur3_one_32(bfi->has_return, hash);
	if (bfi->has_return) {
		hash = hash_murmur3_one_32(bfi->return_type, hash);
	}
	hash = hash_murmur3_one_32(bfi->argcount, hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32(bfi->arg_type_of(i), hash);
	}
	return hash_fmix32(hash);
}
