// Calls every registered built-in method from fuzz bytes. Values of any type are built through the
// constructor table from numbers and texts with extreme payloads; each call takes a random base of
// the method's type and a random number of arguments of random types through `Variant::callp`.
// Checks: a call with fewer arguments than the parameters without defaults is refused with kind 4
// and the parameter count; a successful call leaves a result of the declared type (Nil for a
// method with fixed arguments and without one; one with any number of arguments and no result
// leaves the result as it was); and where every argument has its declared type, the validated and
// pointer forms of a const or static method give the converting form's result.
//
// Input layout: byte 0 the type, byte 1 the method, byte 2 the argument count; the rest feeds the
// values.

#include "core/variant/variant_call.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/variant/variant_native_support.h"

#include <cmath>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	return 0;
}

// Numbers, and texts read as numbers, are either small or so large that no conversion can turn them
// into a size: a count in the billions (a text repeated, an array resized) would only measure the
// machine's memory. A large number also has its low 32 bits clear, as a 32-bit count keeps only those.
static constexpr double FUZZ_CALL_SMALL = 65536.0;
static constexpr double FUZZ_CALL_HUGE = 4611686018427387904.0; // 2^62.
static constexpr double FUZZ_CALL_LOW_BITS = 4294967296.0;      // 2^32.

static bool fuzz_call_harmless(double p_number) {
	const double magnitude = std::fabs(p_number);
	if (!(magnitude > FUZZ_CALL_SMALL)) {
		return true; // Small, or NaN.
	}
	return magnitude >= FUZZ_CALL_HUGE && (std::isinf(magnitude) || std::fmod(magnitude, FUZZ_CALL_LOW_BITS) == 0.0);
}

static bool fuzz_call_harmless(int64_t p_number) {
	return (p_number >= -int64_t(FUZZ_CALL_SMALL) && p_number <= int64_t(FUZZ_CALL_SMALL)) || (uint32_t(p_number) == 0 && fuzz_call_harmless(double(p_number)));
}

struct FuzzCallReader : FuzzByteReader {
	int64_t integer() {
		static const int64_t extremes[] = { INT64_MIN, INT64_MAX, INT32_MIN, -1, 0, 1, 2, 3 };
		const uint8_t choice = byte();
		if (choice < 32) {
			return extremes[choice % (sizeof(extremes) / sizeof(extremes[0]))];
		}
		return int64_t(int8_t(byte())) / 2;
	}
	double real() {
		static const double extremes[] = { 0.0, -0.0, 0.5, -2.5, 1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300, 3.5e38, std::numeric_limits<double>::denorm_min(), 9223372036854775808.0 };
		const uint8_t choice = byte();
		if (choice < 64) {
			return extremes[choice % (sizeof(extremes) / sizeof(extremes[0]))];
		}
		const double value = raw<double>();
		return fuzz_call_harmless(value) ? value : std::fmod(value, FUZZ_CALL_SMALL);
	}
	String text() {
		static const char *const words[] = { "", "a", "abc", "ABC", "a.b/c:d", "12.5", "-7", "0x1F", "%s %d", "{_}", "a\tb\nc", "  padded  ", "res://x.png", "\u00e9\u00df" };
		const uint8_t choice = byte();
		if (choice < 128) {
			return String::utf8(words[choice % (sizeof(words) / sizeof(words[0]))]);
		}
		String text;
		const int length = byte() % 24;
		for (int i = 0; i < length; i++) {
			const uint8_t c = byte();
			text += c < 200 ? char32_t(32 + c % 95) : char32_t(raw<uint32_t>() % 0x110000);
		}
		if (!fuzz_call_harmless(text.to_int()) || !fuzz_call_harmless(text.to_float())) {
			return String("many digits");
		}
		return text;
	}
};

static constexpr int FUZZ_CALL_MAX_DEPTH = 2;

static Variant fuzz_call_value(FuzzCallReader &r, Variant::Type p_type, int p_depth);

static Variant fuzz_call_any(FuzzCallReader &r, int p_depth) {
	return fuzz_call_value(r, Variant::Type(r.byte() % Variant::VARIANT_MAX), p_depth);
}

// A value of the type: the scalars and texts directly, objects as null, arrays element by element,
// and every other type through one of its constructors with arguments built the same way.
static Variant fuzz_call_value(FuzzCallReader &r, Variant::Type p_type, int p_depth) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return bool(r.byte() & 1);
		case Variant::INT:
			return r.integer();
		case Variant::FLOAT:
			return r.real();
		case Variant::STRING:
			return r.text();
		case Variant::STRING_NAME:
			return StringName(r.text());
		// Objects would register their classes for good, which the leak check counts against every run.
		case Variant::OBJECT:
			return (Object *)nullptr;
		case Variant::ARRAY: {
			Array array;
			const int count = p_depth < FUZZ_CALL_MAX_DEPTH ? r.byte() % 5 : 0;
			for (int i = 0; i < count; i++) {
				array.push_back(fuzz_call_any(r, p_depth + 1));
			}
			return array;
		}
		default:
			break;
	}
	Variant value;
	Callable::CallError ce;
	const int constructor = p_depth < FUZZ_CALL_MAX_DEPTH ? r.byte() % Variant::get_constructor_count(p_type) : 0;
	const int count = Variant::get_constructor_argument_count(p_type, constructor);
	Variant args[8];
	const Variant *pointers[8];
	for (int i = 0; i < count && i < 8; i++) {
		args[i] = fuzz_call_value(r, Variant::get_constructor_argument_type(p_type, constructor, i), p_depth + 1);
		pointers[i] = &args[i];
	}
	Variant::construct(p_type, value, pointers, count, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		Variant::construct(p_type, value, nullptr, 0, ce);
	}
	return value;
}

// Equal results; NaN components match NaN, and values that differ only there match by text.
static bool fuzz_call_same(const Variant &p_a, const Variant &p_b) {
	return p_a.hash_compare(p_b) || (p_a.get_type() == p_b.get_type() && p_a.stringify() == p_b.stringify());
}

// Results that change from call to call, whatever the arguments.
static bool fuzz_call_is_random(const StringName &p_method) {
	return p_method == StringName("pick_random");
}

static constexpr int FUZZ_CALL_MAX_ARGUMENTS = 12;

// The validated and pointer forms of a const or static method, given the converting form's
// arguments of exactly the declared types.
static void fuzz_call_compare_forms(Variant::Type p_type, const StringName &p_method, const BuiltinMethodInfo &p_info, const Variant &p_base, const Variant **p_args, const Variant &p_expected) {
	Variant validated_base = p_base;
	Variant validated;
	Callable::CallError ce;
	Variant::construct(p_info.return_type, validated, nullptr, 0, ce);
	p_info.validated_call(&validated_base, p_args, p_info.argument_count, &validated);

	Variant pointer_base = p_base;
	Variant pointer;
	Variant::construct(p_info.return_type, pointer, nullptr, 0, ce);
	const void *natives[FUZZ_CALL_MAX_ARGUMENTS];
	for (int i = 0; i < p_info.argument_count; i++) {
		natives[i] = variant_native_pointer(*p_args[i], p_info.get_argument_type(i));
	}
	p_info.ptr_call(const_cast<void *>(variant_native_pointer(pointer_base, p_type)), natives, const_cast<void *>(variant_native_pointer(pointer, p_info.return_type)), p_info.argument_count);

	if (!p_info.has_return_type || fuzz_call_is_random(p_method)) {
		return;
	}
	if (!fuzz_call_same(validated, p_expected) || !fuzz_call_same(pointer, p_expected)) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzCallReader r;
	r.data = p_data;
	r.size = p_size;
	const Variant::Type type = Variant::Type(r.byte() % Variant::VARIANT_MAX);
	const List<StringName> &names = _VariantCall::builtin_method_names[type];
	if (names.is_empty()) {
		return 0;
	}
	const StringName &method = names.get(r.byte() % names.size());
	const BuiltinMethodInfo &info = *_VariantCall::get_method(type, method);

	// Arguments of the declared types when the selector byte says so, else of any type.
	const uint8_t selector = r.byte();
	const bool declared_types = (selector & 1) && !info.is_vararg;
	const int count = declared_types ? info.argument_count : (selector >> 1) % (info.argument_count + 3);
	Variant args[FUZZ_CALL_MAX_ARGUMENTS];
	const Variant *pointers[FUZZ_CALL_MAX_ARGUMENTS];
	for (int i = 0; i < count && i < FUZZ_CALL_MAX_ARGUMENTS; i++) {
		const Variant::Type declared = info.get_argument_type(i);
		args[i] = declared_types && declared != Variant::NIL ? fuzz_call_value(r, declared, 0) : fuzz_call_any(r, 0);
		pointers[i] = &args[i];
	}

	const Variant base = fuzz_call_value(r, type, 0);
	Variant called = base;
	Variant result = "stale";
	Callable::CallError ce;
	called.callp(method, pointers, count, result, ce);

	if (!info.is_vararg && count < info.argument_count - info.default_arguments.size()) {
		if (ce.error != Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS || ce.expected != info.argument_count) {
			abort();
		}
		return 0;
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		return 0;
	}
	if (!info.has_return_type ? !info.is_vararg && result.get_type() != Variant::NIL : (info.return_type != Variant::NIL && result.get_type() != info.return_type)) {
		abort();
	}
	if (declared_types && (info.is_const || info.is_static)) {
		fuzz_call_compare_forms(type, method, info, base, pointers, result);
	}
	return 0;
}
