#pragma once

// `%` with a text or a name on the left formats the text with String::sprintf. Only an Array on the
// right supplies several values; any other right operand, a packed array or a dictionary included,
// is one value. The three forms differ only in what a formatting failure leaves: the checked form
// the failure description with the flag false, the validated form the unformatted text and one
// report, the pointer form the failure description and nothing else.

#include "core/variant/variant_op.h"

// The argument list of each shape of right operand, in the checked and validated forms (from the
// operand value) and in the pointer form (from the raw native value). B is void for Nil.
template <typename B>
struct VariantFormatArguments {
	static Array of(const Variant *p_right) {
		Array arguments;
		arguments.push_back(*p_right);
		return arguments;
	}
	static Array of_raw(const void *p_right) {
		Array arguments;
		arguments.push_back(Variant(VariantOpRaw<B>::get(p_right)));
		return arguments;
	}
};

template <>
struct VariantFormatArguments<void> {
	static Array of(const Variant *p_right) {
		Array arguments;
		arguments.push_back(Variant());
		return arguments;
	}
	static Array of_raw(const void *p_right) { return of(nullptr); }
};

// The right array itself is the list, used in place.
template <>
struct VariantFormatArguments<Array> {
	static const Array &of(const Variant *p_right) { return *VariantGetInternalPtr<Array>::get_ptr(p_right); }
	static const Array &of_raw(const void *p_right) { return *static_cast<const Array *>(p_right); }
};

// An object is looked up again, so a freed one formats as no object.
template <>
struct VariantFormatArguments<Object> {
	static Array of(const Variant *p_right) {
		Array arguments;
		arguments.push_back(Variant(VariantObjectOperand::live(p_right)));
		return arguments;
	}
	static Array of_raw(const void *p_right) {
		Array arguments;
		arguments.push_back(Variant(VariantObjectOperand::raw(p_right)));
		return arguments;
	}
};

template <typename A, typename B>
class OperatorEvaluatorStringFormat {
	_FORCE_INLINE_ static const String &text(const String &p_text) { return p_text; }
	_FORCE_INLINE_ static String text(const StringName &p_name) { return p_name; }

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = false;
		String formatted = text(*VariantGetInternalPtr<A>::get_ptr(&p_left)).sprintf(VariantFormatArguments<B>::of(&p_right), &error);
		VariantOpResult<String>::set(r_ret, std::move(formatted));
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = false;
		const String format = text(*VariantGetInternalPtr<A>::get_ptr(p_left));
		String formatted = format.sprintf(VariantFormatArguments<B>::of(p_right), &error);
		if (unlikely(error)) {
			VariantOpResult<String>::set_validated(r_ret, format);
			ERR_FAIL_MSG(vformat("String formatting error: %s.", formatted));
		}
		VariantOpResult<String>::set_validated(r_ret, std::move(formatted));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<String>::set_ptr(r_ret, text(*static_cast<const A *>(p_left)).sprintf(VariantFormatArguments<B>::of_raw(p_right), nullptr));
	}
	static Variant::Type get_return_type() { return Variant::STRING; }
};
