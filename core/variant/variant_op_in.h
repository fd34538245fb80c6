#pragma once

// Containment by `in`: the left operand is the value sought, the right one the container. Texts test
// for a substring (an empty needle is never found), dictionaries for a key, arrays for an element as
// Array::find compares them, packed arrays for their element type's value of the left number or
// vector, objects for a readable property of that name.

#include "core/variant/variant_op.h"

// The text of a String or StringName operand.
struct VariantInText {
	_FORCE_INLINE_ static const String &of(const String &p_text) { return p_text; }
	_FORCE_INLINE_ static String of(const StringName &p_name) { return p_name; }
};

struct VariantInString {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool compute(const A &p_needle, const B &p_text) {
		return VariantInText::of(p_text).find(VariantInText::of(p_needle)) != -1;
	}
};

template <typename A, typename B>
using OperatorEvaluatorInStringFind = OperatorEvaluatorNativeTest<VariantInString, A, B>;

// The value sought in a Dictionary or an Array as a value: the left operand itself in the checked and
// validated forms, a value made from the raw native value in the pointer form (of type Object for an
// object pointer, null or not).
template <typename A>
struct VariantInKey {
	_FORCE_INLINE_ static const Variant &of(const Variant *p_left) { return *p_left; }
	_FORCE_INLINE_ static Variant of_raw(const void *p_left) { return Variant(VariantOpRaw<A>::get(p_left)); }
};

template <>
struct VariantInKey<void> {
	_FORCE_INLINE_ static Variant of(const Variant *p_left) { return Variant(); }
	_FORCE_INLINE_ static Variant of_raw(const void *p_left) { return Variant(); }
};

template <>
struct VariantInKey<Object> {
	_FORCE_INLINE_ static const Variant &of(const Variant *p_left) { return *p_left; }
	_FORCE_INLINE_ static Variant of_raw(const void *p_left) { return Variant(VariantObjectOperand::raw(p_left)); }
};

struct VariantInDictionary {
	_FORCE_INLINE_ static bool test(const Variant &p_key, const Dictionary &p_dictionary) { return p_dictionary.has(p_key); }
};

struct VariantInArray {
	_FORCE_INLINE_ static bool test(const Variant &p_value, const Array &p_array) { return p_array.find(p_value) != -1; }
};

// A value sought in a Dictionary or an Array, whatever its type; A is void for Nil.
template <typename Test, typename A, typename C>
class OperatorEvaluatorInContainer {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<bool>::set(r_ret, Test::test(VariantInKey<A>::of(&p_left), *VariantGetInternalPtr<C>::get_ptr(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<bool>::set_validated(r_ret, Test::test(VariantInKey<A>::of(p_left), *VariantGetInternalPtr<C>::get_ptr(p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<bool>::set_ptr(r_ret, Test::test(VariantInKey<A>::of_raw(p_left), *static_cast<const C *>(p_right)));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

template <typename A>
using OperatorEvaluatorInDictionaryHas = OperatorEvaluatorInContainer<VariantInDictionary, A, Dictionary>;
using OperatorEvaluatorInDictionaryHasNil = OperatorEvaluatorInContainer<VariantInDictionary, void, Dictionary>;
using OperatorEvaluatorInDictionaryHasObject = OperatorEvaluatorInContainer<VariantInDictionary, Object, Dictionary>;
using OperatorEvaluatorInArrayFindNil = OperatorEvaluatorInContainer<VariantInArray, void, Array>;
using OperatorEvaluatorInArrayFindObject = OperatorEvaluatorInContainer<VariantInArray, Object, Array>;

// A number, text or vector sought in a packed array, converted to the element type first: ints keep
// their low bits, floats are truncated through the shared helpers (NaN and out-of-range values become
// the smallest value of the 32-bit or 64-bit integer), numbers round to the nearest float.
struct VariantInPackedElement {
	_FORCE_INLINE_ static uint8_t of(int64_t p_value, uint8_t *) { return uint8_t(p_value); }
	_FORCE_INLINE_ static uint8_t of(double p_value, uint8_t *) { return uint8_t(Math::float_to_int32(p_value)); }
	_FORCE_INLINE_ static int32_t of(int64_t p_value, int32_t *) { return int32_t(p_value); }
	_FORCE_INLINE_ static int32_t of(double p_value, int32_t *) { return Math::float_to_int32(p_value); }
	_FORCE_INLINE_ static int64_t of(int64_t p_value, int64_t *) { return p_value; }
	_FORCE_INLINE_ static int64_t of(double p_value, int64_t *) { return Math::float_to_int64(p_value); }
	_FORCE_INLINE_ static float of(int64_t p_value, float *) { return float(p_value); }
	_FORCE_INLINE_ static float of(double p_value, float *) { return float(p_value); }
	_FORCE_INLINE_ static double of(int64_t p_value, double *) { return double(p_value); }
	_FORCE_INLINE_ static double of(double p_value, double *) { return p_value; }
	_FORCE_INLINE_ static String of(const StringName &p_value, String *) { return p_value; }
	template <typename T>
	_FORCE_INLINE_ static const T &of(const T &p_value, T *) { return p_value; }
};

struct VariantInPacked {
	template <typename A, typename E>
	_FORCE_INLINE_ static bool compute(const A &p_value, const Vector<E> &p_array) {
		return p_array.find(VariantInPackedElement::of(p_value, static_cast<E *>(nullptr))) != -1;
	}
};

template <typename A, typename C>
struct VariantInArrayFindFamily {
	typedef OperatorEvaluatorNativeTest<VariantInPacked, A, C> type;
};

template <typename A>
struct VariantInArrayFindFamily<A, Array> {
	typedef OperatorEvaluatorInContainer<VariantInArray, A, Array> type;
};

template <typename A, typename C>
using OperatorEvaluatorInArrayFind = typename VariantInArrayFindFamily<A, C>::type;

// A property name in an object: a real read of the property, whose value is dropped; any answer,
// null included, counts as present. Without a live object the checked form refuses and the validated
// form reports; the pointer form trusts its caller and answers false for a null object.
template <typename A>
class OperatorEvaluatorObjectHasProperty {
	_FORCE_INLINE_ static bool has(Object *p_object, const A &p_name) {
		bool valid = false;
		p_object->get(StringName(p_name), &valid);
		return valid;
	}

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Object *object = VariantObjectOperand::live(&p_right);
		if (unlikely(!object)) {
			*r_ret = String("Invalid base object for 'in'");
			r_valid = false;
			return;
		}
		VariantOpResult<bool>::set(r_ret, has(object, *VariantGetInternalPtr<A>::get_ptr(&p_left)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		Object *object = VariantObjectOperand::live(p_right);
		if (unlikely(!object)) {
			VariantOpResult<bool>::set_validated(r_ret, false);
			ERR_FAIL_MSG("Invalid base object for 'in'.");
		}
		VariantOpResult<bool>::set_validated(r_ret, has(object, *VariantGetInternalPtr<A>::get_ptr(p_left)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		Object *object = VariantObjectOperand::raw(p_right);
		VariantOpResult<bool>::set_ptr(r_ret, object && has(object, *static_cast<const A *>(p_left)));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorObjectHasPropertyString = OperatorEvaluatorObjectHasProperty<String>;
using OperatorEvaluatorObjectHasPropertyStringName = OperatorEvaluatorObjectHasProperty<StringName>;
