#pragma once

// The constructor families of the values that refer to something shared or outside the value:
// objects, callables and signals built from an object and a name, typed dictionaries and arrays
// built from a base container, and the element-by-element conversions between Array and the packed
// arrays. Their argument-less and copy constructors are the common families of variant_construct.h.

#include "core/object/object.h"
#include "core/variant/variant_construct.h"

/* Object. */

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

// A native Object argument is the address of an object pointer; a null address is the null object.
_FORCE_INLINE_ Object *variant_construct_native_object(const void *p_arg) {
	return p_arg ? *static_cast<Object *const *>(p_arg) : nullptr;
}

// Object(from: Object): shares the argument's object (a reference-counted one gains a reference); a
// Nil argument gives the null object, any other type is refused and leaves the base Nil.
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
			variant_construct_refuse(r_error, 0, Variant::OBJECT);
		}
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = *p_args[0];
	}
	// The pointer is copied; no reference changes hands.
	static void ptr_construct(void *r_base, const void **p_args) {
		*static_cast<Object **>(r_base) = variant_construct_native_object(p_args[0]);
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
			variant_construct_refuse(r_error, 0, Variant::NIL);
		}
		r_base = (Object *)nullptr;
	}
	static int get_argument_count() { return 1; }
};

/* Callable and Signal from an object and a name. */

// The checked reading of the (object, name) pair: the object's stored id, also of a freed object, or
// 0 for Nil; the name as a StringName, a String interned. False after a refusal.
_FORCE_INLINE_ bool variant_construct_object_and_name(const Variant **p_args, ObjectID &r_object, StringName &r_name, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::NIL:
			r_object = ObjectID();
			break;
		case Variant::OBJECT:
			r_object = VariantInternal::get_object_data(p_args[0]).id;
			break;
		default:
			variant_construct_refuse(r_error, 0, Variant::OBJECT);
			return false;
	}
	switch (p_args[1]->get_type()) {
		case Variant::STRING:
			r_name = StringName(*VariantInternal::get_string(p_args[1]));
			break;
		case Variant::STRING_NAME:
			r_name = *VariantInternal::get_string_name(p_args[1]);
			break;
		default:
			variant_construct_refuse(r_error, 1, Variant::STRING_NAME);
			return false;
	}
	return true;
}

// The second and every later index declare StringName, the first Object.
_FORCE_INLINE_ Variant::Type variant_construct_object_and_name_type(int p_arg) {
	return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME;
}

// Callable(object, method). An empty name is reported by the callable and gives the empty callable;
// the pointer form, given a real object, also reports a null one.
class VariantConstructorCallableArgs {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		ObjectID object;
		StringName method;
		if (!variant_construct_object_and_name(p_args, object, method, r_error)) {
			return;
		}
		VariantConstructResult<Callable>::store(&r_base, Callable(object, method));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<Callable>::store(r_base, Callable(VariantInternal::get_object_data(p_args[0]).id, *VariantInternal::get_string_name(p_args[1])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Callable(variant_construct_native_object(p_args[0]), *static_cast<const StringName *>(p_args[1]));
	}
	static Variant::Type get_argument_type(int p_arg) { return variant_construct_object_and_name_type(p_arg); }
	static int get_argument_count() { return 2; }
	static Variant::Type get_base_type() { return Variant::CALLABLE; }
};

// Signal(object, signal): id and name are taken as they are, an empty name and id 0 included; only
// the pointer form refuses a null object (with a report and the empty signal).
class VariantConstructorSignalArgs {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		ObjectID object;
		StringName signal;
		if (!variant_construct_object_and_name(p_args, object, signal, r_error)) {
			return;
		}
		VariantConstructResult<Signal>::store(&r_base, Signal(object, signal));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<Signal>::store(r_base, Signal(VariantInternal::get_object_data(p_args[0]).id, *VariantInternal::get_string_name(p_args[1])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Signal(variant_construct_native_object(p_args[0]), *static_cast<const StringName *>(p_args[1]));
	}
	static Variant::Type get_argument_type(int p_arg) { return variant_construct_object_and_name_type(p_arg); }
	static int get_argument_count() { return 2; }
	static Variant::Type get_base_type() { return Variant::SIGNAL; }
};

/* Typed containers. */

// Dictionary(base, key_type, key_class_name, key_script, value_type, value_class_name, value_script):
// a new dictionary with that typing holding base's entries, converted where the typing asks. The
// scripts are not checked here; the dictionary reports typing it refuses and stays untyped.
class VariantConstructorTypedDictionary {
	static constexpr Variant::Type argument_types[7] = { Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME, Variant::NIL, Variant::INT, Variant::STRING_NAME, Variant::NIL };

	static Dictionary make(const Dictionary &p_base, int64_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, int64_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
		return Dictionary(p_base, uint32_t(p_key_type), p_key_class_name, p_key_script, uint32_t(p_value_type), p_value_class_name, p_value_script);
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		// Checked in argument order; the first refusal names its argument.
		static constexpr int checked[5] = { 0, 1, 2, 4, 5 };
		for (int index : checked) {
			if (p_args[index]->get_type() != argument_types[index]) {
				variant_construct_refuse(r_error, index, argument_types[index]);
				return;
			}
		}
		const Dictionary &base = *VariantInternal::get_dictionary(p_args[0]);
		const Dictionary typed = make(base, *VariantInternal::get_int(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3], *VariantInternal::get_int(p_args[4]), *VariantInternal::get_string_name(p_args[5]), *p_args[6]);
		// Entries that cannot take the typing leave the new dictionary empty after the dictionary's
		// own report; that is a refused base, not a constructed value.
		if (typed.is_empty() && !base.is_empty()) {
			variant_construct_refuse(r_error, 0, Variant::DICTIONARY);
			return;
		}
		VariantConstructResult<Dictionary>::store(&r_base, typed);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<Dictionary>::store(r_base, make(*VariantInternal::get_dictionary(p_args[0]), *VariantInternal::get_int(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3], *VariantInternal::get_int(p_args[4]), *VariantInternal::get_string_name(p_args[5]), *p_args[6]));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Dictionary(make(*static_cast<const Dictionary *>(p_args[0]), *static_cast<const int64_t *>(p_args[1]), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]), *static_cast<const int64_t *>(p_args[4]), *static_cast<const StringName *>(p_args[5]), *static_cast<const Variant *>(p_args[6])));
	}
	static Variant::Type get_argument_type(int p_arg) { return p_arg >= 0 && p_arg < 7 ? argument_types[p_arg] : Variant::NIL; }
	static int get_argument_count() { return 7; }
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

// Array(base, type, class_name, script): a new array with that element typing holding base's
// elements, converted where the typing asks. The class name may be given as a String.
class VariantConstructorTypedArray {
	static constexpr Variant::Type argument_types[4] = { Variant::ARRAY, Variant::INT, Variant::STRING_NAME, Variant::NIL };

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			variant_construct_refuse(r_error, 0, Variant::ARRAY);
			return;
		}
		if (p_args[1]->get_type() != Variant::INT) {
			variant_construct_refuse(r_error, 1, Variant::INT);
			return;
		}
		StringName class_name;
		switch (p_args[2]->get_type()) {
			case Variant::STRING:
				class_name = StringName(*VariantInternal::get_string(p_args[2]));
				break;
			case Variant::STRING_NAME:
				class_name = *VariantInternal::get_string_name(p_args[2]);
				break;
			default:
				variant_construct_refuse(r_error, 2, Variant::STRING_NAME);
				return;
		}
		const Array &base = *VariantInternal::get_array(p_args[0]);
		const Array typed(base, uint32_t(*VariantInternal::get_int(p_args[1])), class_name, *p_args[3]);
		// Elements that cannot take the typing leave the new array empty after the array's own
		// report; that is a refused base, not a constructed value.
		if (typed.is_empty() && !base.is_empty()) {
			variant_construct_refuse(r_error, 0, Variant::ARRAY);
			return;
		}
		VariantConstructResult<Array>::store(&r_base, typed);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<Array>::store(r_base, Array(*VariantInternal::get_array(p_args[0]), uint32_t(*VariantInternal::get_int(p_args[1])), *VariantInternal::get_string_name(p_args[2]), *p_args[3]));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Array(*static_cast<const Array *>(p_args[0]), uint32_t(*static_cast<const int64_t *>(p_args[1])), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]));
	}
	static Variant::Type get_argument_type(int p_arg) { return p_arg >= 0 && p_arg < 4 ? argument_types[p_arg] : Variant::NIL; }
	static int get_argument_count() { return 4; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

/* Packed arrays and Array. */

// Array(from: packed array): a new untyped array with one value per element (an int per byte, a
// float per 32-bit float). Only the exact packed type is taken.
template <typename T>
class VariantConstructorToArray {
	static constexpr Variant::Type packed_type = VariantGetInternalPtr<T>::type;

	static Array make(const T &p_packed) {
		Array array;
		const int size = int(p_packed.size());
		array.resize(size);
		Variant *elements = array.begin().operator->();
		const auto *source = p_packed.ptr();
		for (int i = 0; i < size; i++) {
			elements[i] = source[i];
		}
		return array;
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != packed_type) {
			variant_construct_refuse(r_error, 0, packed_type);
			return;
		}
		VariantConstructResult<Array>::store(&r_base, make(*VariantGetInternalPtr<T>::get_ptr(p_args[0])));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<Array>::store(r_base, make(*VariantGetInternalPtr<T>::get_ptr(p_args[0])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) Array(make(*static_cast<const T *>(p_args[0])));
	}
	static Variant::Type get_argument_type(int p_arg) { return packed_type; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// Packed array from an Array: every element converted by the value type's conversion to the element
// type, which never fails: integers keep their low bits, other types give the element's zero, so the
// count never changes. The result carries no typing.
template <typename T>
class VariantConstructorFromArray {
	static constexpr Variant::Type packed_type = VariantGetInternalPtr<T>::type;

	static T make(const Array &p_array) {
		typedef std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<T>().ptr())>> Element;
		T packed;
		const int size = p_array.size();
		packed.resize(size);
		Element *elements = packed.ptrw();
		int i = 0;
		for (const Variant &element : p_array) {
			elements[i++] = element.operator Element();
		}
		return packed;
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			variant_construct_refuse(r_error, 0, Variant::ARRAY);
			return;
		}
		VariantConstructResult<T>::store(&r_base, make(*VariantInternal::get_array(p_args[0])));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		VariantConstructResult<T>::store(r_base, make(*VariantInternal::get_array(p_args[0])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		new (r_base) T(make(*static_cast<const Array *>(p_args[0])));
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::ARRAY; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return packed_type; }
};
