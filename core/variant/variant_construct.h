#pragma once

// The constructor registry of values: per type, an ordered list of constructors, each in three call
// forms with its argument count, argument types and argument names. A constructor's position in its
// type's list is its index, which native extensions and the first-fit choice of `Variant::construct`
// rely on, so entries are only ever appended in catalogue order (variant_construct_catalogue.cpp).
//
// Each constructor is a family of static functions:
// - `construct`, the checked form, takes values of any type that `Variant::construct` let through,
//   converts them, and reports refusals through the call-error record;
// - `validated_construct` takes values of exactly the declared types, reads their payloads and writes
//   the result's payload, testing nothing (compiled scripts call it);
// - `ptr_construct` reads native values and builds the native result in place, in storage taken as
//   uninitialised (native extensions call it).
// This header holds the registry and the families of the plain value types: the default values, the
// conversions and the constructors from components. The object, callable, signal, container and
// packed-array families are in variant_construct_shared.h.

#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <new>
#include <tuple>
#include <utility>

class VariantConstructors {
public:
	typedef void (*ConstructFunc)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeFunc)(int p_arg);

	struct ConstructorRecord {
		ConstructFunc construct = nullptr;
		Variant::ValidatedConstructor validated_construct = nullptr;
		Variant::PTRConstructor ptr_construct = nullptr;
		ArgumentTypeFunc get_argument_type = nullptr;
		int argument_count = 0;
		Vector<String> arg_names;
	};

	// Filled once at start-up and never torn down: values are still built during shut-down.
	static LocalVector<ConstructorRecord> construct_data[Variant::VARIANT_MAX];

	// Appends a constructor of family T to the list of T's base type. The names must match the
	// family's argument count, otherwise nothing is added.
	template <typename T>
	static void add_constructor(const Vector<String> &arg_names) {
		ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), "Argument names size mismatch for '" + Variant::get_type_name(T::get_base_type()) + "'.");
		ConstructorRecord record;
		record.construct = T::construct;
		record.validated_construct = T::validated_construct;
		record.ptr_construct = T::ptr_construct;
		record.get_argument_type = T::get_argument_type;
		record.argument_count = T::get_argument_count();
		record.arg_names = arg_names;
		construct_data[T::get_base_type()].push_back(record);
	}
};

// Writes an invalid-argument record: the argument at p_index should have been of p_expected.
_FORCE_INLINE_ void variant_construct_refuse(Callable::CallError &r_error, int p_index, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = p_index;
	r_error.expected = p_expected;
}

/* Arguments. */

// How a constructor reads an argument of native type P in each call form: `type` is the declared
// type; the checked form converts any value with the value type's own conversion, which admits
// every type that converts strictly; the validated form reads the payload; the pointer form reads
// the native value.
template <typename P>
struct VariantConstructArgument {
	static constexpr Variant::Type type = VariantGetInternalPtr<P>::type;
	_FORCE_INLINE_ static P from_variant(const Variant &p_value) { return p_value.operator P(); }
	_FORCE_INLINE_ static const P &from_payload(const Variant *p_value) { return *VariantGetInternalPtr<P>::get_ptr(p_value); }
	_FORCE_INLINE_ static const P &from_native(const void *p_value) { return *static_cast<const P *>(p_value); }
};

// A bool argument goes through the truth test; a native bool is one byte, any non-zero byte true.
template <>
struct VariantConstructArgument<bool> {
	static constexpr Variant::Type type = Variant::BOOL;
	_FORCE_INLINE_ static bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	_FORCE_INLINE_ static bool from_payload(const Variant *p_value) { return *VariantInternal::get_bool(p_value); }
	_FORCE_INLINE_ static bool from_native(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
};

// A 32-bit float argument is a float value of 64 bits in every form, narrowed once read. An int
// reaches it through the 64-bit float as well, as every other float argument of a constructor does.
template <>
struct VariantConstructArgument<float> {
	static constexpr Variant::Type type = Variant::FLOAT;
	_FORCE_INLINE_ static float from_variant(const Variant &p_value) { return float(p_value.operator double()); }
	_FORCE_INLINE_ static float from_payload(const Variant *p_value) { return float(*VariantInternal::get_float(p_value)); }
	_FORCE_INLINE_ static float from_native(const void *p_value) { return float(*static_cast<const double *>(p_value)); }
};

/* Results. */

// Stores a constructed value into a result. Types whose payload is their own keep a result of the
// same type (and its pool block); records, callables and signals are assigned into a result of the
// same type; a packed array always gets a holder of its own, since the result's holder may be
// shared with other values.
template <typename T>
struct VariantConstructResult {
	_FORCE_INLINE_ static void store(Variant *r_base, const T &p_value) {
		*VariantTypeChanger<T>::change(r_base) = p_value;
	}
};

template <typename T>
struct VariantConstructSharedResult {
	_FORCE_INLINE_ static void store(Variant *r_base, const T &p_value) {
		if (r_base->get_type() == VariantGetInternalPtr<T>::type) {
			*VariantGetInternalPtr<T>::get_ptr(r_base) = p_value;
		} else {
			*r_base = Variant(p_value);
		}
	}
};

template <>
struct VariantConstructResult<Callable> : VariantConstructSharedResult<Callable> {};
template <>
struct VariantConstructResult<Signal> : VariantConstructSharedResult<Signal> {};
template <>
struct VariantConstructResult<Dictionary> : VariantConstructSharedResult<Dictionary> {};
template <>
struct VariantConstructResult<Array> : VariantConstructSharedResult<Array> {};

template <typename E>
struct VariantConstructResult<Vector<E>> {
	_FORCE_INLINE_ static void store(Variant *r_base, const Vector<E> &p_value) {
		*r_base = Variant(p_value);
	}
};

/* Values. */

// What a constructor of T from arguments of native types P computes, the same in the three forms:
// T's own constructor, except where the conversion needs a rule of its own.
template <typename T, typename... P>
struct VariantConstructValue {
	_FORCE_INLINE_ static T make(const P &...p_args) { return T(p_args...); }
};

// Truncation toward zero; NaN, infinities and values outside 64 bits give the shared helper's answer.
template <>
struct VariantConstructValue<int64_t, double> {
	_FORCE_INLINE_ static int64_t make(double p_value) { return Math::float_to_int64(p_value); }
};

// A valid hexadecimal code is read as such; any other text is looked up as a colour name, which
// reports an unknown name and gives opaque black.
template <>
struct VariantConstructValue<Color, String> {
	static Color make(const String &p_code) {
		if (Color::html_is_valid(p_code)) {
			return Color::html(p_code);
		}
		return Color::named(p_code);
	}
};

template <>
struct VariantConstructValue<Color, String, double> {
	static Color make(const String &p_code, double p_alpha) {
		Color color = VariantConstructValue<Color, String>::make(p_code);
		color.a = float(p_alpha);
		return color;
	}
};

/* The families of the plain types. */

// The argument-less constructor of every type but Nil and Object: the type's default value (empty
// text and containers, zero vectors, identity transforms, opaque black).
template <typename T>
class VariantConstructNoArgs {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		VariantConstructResult<T>::store(&r_base, T());
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<T>::store(r_base, T());
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) T();
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

// T from arguments of the native types P. The checked form converts each argument, first to last,
// with the value type's conversion to P; `Variant::construct` has already made sure that each
// argument's type converts strictly. The value is computed before the result is touched, so no
// form reads an argument that the result has overwritten.
template <typename T, typename... P>
class VariantConstructor {
	static constexpr int ARGUMENT_COUNT = int(sizeof...(P));
	static constexpr Variant::Type argument_types[ARGUMENT_COUNT] = { VariantConstructArgument<P>::type... };

	template <size_t... I>
	static T make_checked(const Variant **p_args, std::index_sequence<I...>) {
		// A braced list converts in order; a conversion may report (a colour name, an overlong number).
		const std::tuple<P...> arguments{ VariantConstructArgument<P>::from_variant(*p_args[I])... };
		return VariantConstructValue<T, P...>::make(std::get<I>(arguments)...);
	}
	template <size_t... I>
	_FORCE_INLINE_ static T make_validated(const Variant **p_args, std::index_sequence<I...>) {
		return VariantConstructValue<T, P...>::make(VariantConstructArgument<P>::from_payload(p_args[I])...);
	}
	template <size_t... I>
	_FORCE_INLINE_ static T make_native(const void **p_args, std::index_sequence<I...>) {
		return VariantConstructValue<T, P...>::make(VariantConstructArgument<P>::from_native(p_args[I])...);
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		VariantConstructResult<T>::store(&r_base, make_checked(p_args, std::index_sequence_for<P...>()));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<T>::store(r_base, make_validated(p_args, std::index_sequence_for<P...>()));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) T(make_native(p_args, std::index_sequence_for<P...>()));
	}
	static Variant::Type get_argument_type(int p_arg) {
		return p_arg >= 0 && p_arg < ARGUMENT_COUNT ? argument_types[p_arg] : Variant::NIL;
	}
	static int get_argument_count() { return ARGUMENT_COUNT; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

// int or float from the text of a String (or StringName): `String::to_int` reads up to the first
// "." and skips what is not a digit, `String::to_float` reads a leading number; text without a number
// gives 0. A NodePath passes the strict check of String and is refused here.
template <typename T>
class VariantConstructorFromString {
	_FORCE_INLINE_ static T parse(const String &p_text) {
		if constexpr (std::is_same_v<T, int64_t>) {
			return p_text.to_int();
		} else {
			return p_text.to_float();
		}
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			variant_construct_refuse(r_error, 0, Variant::STRING);
			return;
		}
		// The record is left as the caller passed it on success.
		VariantConstructResult<T>::store(&r_base, parse(p_args[0]->operator String()));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<T>::store(r_base, parse(*VariantInternal::get_string(p_args[0])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		*static_cast<T *>(r_base) = parse(*static_cast<const String *>(p_args[0]));
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::STRING; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

/* Nil. */

// Nil(): releases the base's old value. Nil has no native value for the pointer form.
class VariantConstructNoArgsNil {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_base = Variant();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = Variant();
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// Nil(from: Nil). The declared Nil argument lets every type through the first-fit choice, so the
// checked form refuses any value that is not Nil itself.
class VariantConstructorNil {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct_refuse(r_error, 0, Variant::NIL);
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_base = Variant();
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = Variant();
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Variant();
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};
