#pragma once

// The constructor registry of values: per type, an ordered list of constructors, each in three call
// forms (checked, validated, pointer) with its argument count, argument types and argument names.
// A constructor's position in its type's list is its index, which native extensions and the first-fit
// choice of `Variant::construct` rely on, so entries are only ever appended in catalogue order.
//
// This header holds the record, the registry and the families every type needs: the argument-less
// constructors and the one-argument conversions from a type's own value (which also take every type
// that converts strictly to it), and the particular constructors of Nil and Object.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <new>

class VariantConstructors {
public:
	typedef void (*ConstructFunc)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	typedef void (*ValidatedConstructFunc)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructFunc)(void *r_base, const void **p_args);
	typedef Variant::Type (*ArgumentTypeFunc)(int p_arg);

	struct ConstructorRecord {
		ConstructFunc construct = nullptr;
		ValidatedConstructFunc validated_construct = nullptr;
		PTRConstructFunc ptr_construct = nullptr;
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

// Reading a native argument of the pointer form. A raw bool may hold any non-zero byte.
template <typename T>
struct VariantConstructPtrArg {
	_FORCE_INLINE_ static const T &get(const void *p_arg) { return *static_cast<const T *>(p_arg); }
};

template <>
struct VariantConstructPtrArg<bool> {
	_FORCE_INLINE_ static bool get(const void *p_arg) { return *static_cast<const uint8_t *>(p_arg) != 0; }
};

// The argument-less constructor of every type but Nil and Object: the type's default value (empty
// text and containers, zero vectors, identity transforms, opaque black).
template <typename T>
class VariantConstructNoArgs {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_base = T();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = T();
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) T();
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

// The one-argument conversion of a value into type T from a parameter of native type P. The checked
// form reads the argument through the value's conversion to P, so every type that converts strictly
// to P (which `Variant::construct` has checked) gives its converted value.
template <typename T, typename P>
class VariantConstructor {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		const T value = T(static_cast<P>(*p_args[0]));
		r_base = value;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		const T value = T(*VariantGetInternalPtr<P>::get_ptr(p_args[0]));
		*r_base = value;
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) T(VariantConstructPtrArg<P>::get(p_args[0]));
	}
	static Variant::Type get_argument_type(int p_arg) {
		return p_arg == 0 ? VariantGetInternalPtr<P>::type : Variant::NIL;
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
};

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
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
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

// Object(): the null object.
class VariantConstructNoArgsObject {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_base = (Object *)nullptr;
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = (Object *)nullptr;
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		*static_cast<Object **>(r_base) = nullptr;
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Object(from: Object): shares the argument's object (a reference-counted one gains a reference); a
// Nil argument gives the null object, any other type is refused.
class VariantConstructorObject {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &from = *p_args[0];
		if (from.get_type() == Variant::OBJECT) {
			r_base = from;
			r_error.error = Callable::CallError::CALL_OK;
		} else if (from.get_type() == Variant::NIL) {
			r_base = (Object *)nullptr;
			r_error.error = Callable::CallError::CALL_OK;
		} else {
			r_base = Variant();
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::OBJECT;
		}
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = *p_args[0];
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		*static_cast<Object **>(r_base) = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::OBJECT; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Object(from: Nil): reached by every argument that is not an object, so anything but Nil is refused;
// the base is the null object either way.
class VariantConstructorNilObject : public VariantConstructNoArgsObject {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
		}
		r_base = (Object *)nullptr;
	}
	static int get_argument_count() { return 1; }
};
