// Builds values through the constructor table from fuzz bytes: arguments of every type with extreme
// payloads (NaN, infinities, the integer limits, floats beyond 32 and 64 bits, long digit runs, colour
// codes and names, packed arrays and arrays of mixed elements, typed-container descriptions) go to
// `Variant::construct`, and arguments of exactly the declared types go to one constructor's checked,
// validated and pointer forms. Checks: a successful construction gives a value of the asked type; a
// construction that finds no constructor leaves the destination as it was; the three forms of one
// constructor give equal values wherever the checked form succeeds.
//
// Input layout: byte 0 chooses the mode (by arguments, or one constructor by index), byte 1 the type,
// byte 2 the constructor or the argument count; the rest feeds the values.

#include "core/os/os.h"
#include "core/variant/variant.h"
#include "core/variant/variant_construct.h"
#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/variant/variant_native_support.h"
#include "tests/test_os.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Colour names that are not names, numbers that do not fit and typing refused by containers are all
// reported; those reports are expected here.
class FuzzConstructOS : public TestOS {
public:
	String get_name() const override { return "fuzz"; }
	uint64_t get_ticks_usec() const override { return 0; }
	void delay_usec(uint32_t p_usec) const override {}
};

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	static FuzzConstructOS os;
	Variant::register_types();
	return 0;
}

/* Input. */

struct FuzzConstructReader : FuzzByteReader {
	int64_t integer() {
		static const int64_t extremes[] = { 0, 1, -1, INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX, int64_t(1) << 32, (int64_t(1) << 32) + 1, 255, 256, -129, (int64_t(1) << 60) + (int64_t(1) << 36) + 1 };
		const uint8_t choice = byte();
		if (choice < 128) {
			return extremes[choice % (sizeof(extremes) / sizeof(extremes[0]))];
		}
		return raw<int64_t>();
	}
	double real() {
		static const double extremes[] = { 0.0, -0.0, 0.5, -2.9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300, -1e300, 9223372036854775808.0, -9223372036854775808.0, 2147483648.0, -2147483649.0, std::numeric_limits<double>::denorm_min(), 3.5e38 };
		const uint8_t choice = byte();
		if (choice < 128) {
			return extremes[choice % (sizeof(extremes) / sizeof(extremes[0]))];
		}
		return raw<double>();
	}
	float component() { return (byte() & 1) ? float(real()) : raw<float>(); }
	int32_t int_component() { return int32_t(integer()); }

	// Text that numbers, colour codes, colour names and node paths are read from, or any code points.
	String text() {
		static const char *const words[] = { "", "red", "#ff0000", "ff0000", "#f0f", "#ff00ff80", "nonsense", "12.7", "-42", "1e3", "1e400", "abc", "99999999999999999999999", "-0x10", ".5", "a/b:c", "/root/..", "inf", "nan" };
		const uint8_t choice = byte();
		if (choice < 96) {
			return String(words[choice % (sizeof(words) / sizeof(words[0]))]);
		}
		String text;
		const int length = byte() % 40;
		for (int i = 0; i < length; i++) {
			const uint8_t c = byte();
			if (c < 200) {
				text += char32_t("0123456789abcdefABCDEF#.-+e xXpP:/@%"[c % 36]);
			} else {
				text += char32_t(raw<uint32_t>() % 0x110000);
			}
		}
		return text;
	}
};

/* Values. */

static Variant fuzz_construct_value(FuzzConstructReader &r, Variant::Type p_type, int p_depth);

// A value of any type; the type byte also chooses Nil now and then.
static Variant fuzz_construct_any(FuzzConstructReader &r, int p_depth) {
	return fuzz_construct_value(r, Variant::Type(r.byte() % Variant::VARIANT_MAX), p_depth);
}

template <typename T, typename F>
static Variant fuzz_construct_packed(FuzzConstructReader &r, F p_element) {
	Vector<T> packed;
	const int count = r.byte() % 6;
	for (int i = 0; i < count; i++) {
		packed.push_back(p_element());
	}
	return packed;
}

static Variant fuzz_construct_value(FuzzConstructReader &r, Variant::Type p_type, int p_depth) {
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
		case Variant::VECTOR2:
			return Vector2(r.component(), r.component());
		case Variant::VECTOR2I:
			return Vector2i(r.int_component(), r.int_component());
		case Variant::RECT2:
			return Rect2(r.component(), r.component(), r.component(), r.component());
		case Variant::RECT2I:
			return Rect2i(r.int_component(), r.int_component(), r.int_component(), r.int_component());
		case Variant::VECTOR3:
			return Vector3(r.component(), r.component(), r.component());
		case Variant::VECTOR3I:
			return Vector3i(r.int_component(), r.int_component(), r.int_component());
		case Variant::TRANSFORM2D:
			return Transform2D(r.component(), r.component(), r.component(), r.component(), r.component(), r.component());
		case Variant::VECTOR4:
			return Vector4(r.component(), r.component(), r.component(), r.component());
		case Variant::VECTOR4I:
			return Vector4i(r.int_component(), r.int_component(), r.int_component(), r.int_component());
		case Variant::PLANE:
			return Plane(r.component(), r.component(), r.component(), r.component());
		case Variant::QUATERNION:
			return Quaternion(r.component(), r.component(), r.component(), r.component());
		case Variant::AABB:
			return ::AABB(Vector3(r.component(), r.component(), r.component()), Vector3(r.component(), r.component(), r.component()));
		case Variant::BASIS:
			return Basis(r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component());
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component(), r.component()), Vector3(r.component(), r.component(), r.component()));
		case Variant::PROJECTION:
			return Projection(Vector4(r.component(), r.component(), r.component(), r.component()), Vector4(r.component(), r.component(), r.component(), r.component()), Vector4(r.component(), r.component(), r.component(), r.component()), Vector4(r.component(), r.component(), r.component(), r.component()));
		case Variant::COLOR:
			return Color(r.component(), r.component(), r.component(), r.component());
		case Variant::STRING_NAME:
			return StringName(r.text());
		case Variant::NODE_PATH:
			return NodePath(r.text());
		case Variant::RID:
			return ::RID::from_uint64(uint64_t(r.integer()));
		// Objects would register their classes for good, which the leak check counts against every run;
		// callables and signals refer to objects by id alone.
		case Variant::OBJECT:
			return (Object *)nullptr;
		case Variant::CALLABLE:
			return Callable(ObjectID(uint64_t(r.integer())), StringName(r.text()));
		case Variant::SIGNAL:
			return Signal(ObjectID(uint64_t(r.integer())), StringName(r.text()));
		case Variant::DICTIONARY: {
			Dictionary dictionary;
			const int count = p_depth > 0 ? 0 : r.byte() % 4;
			for (int i = 0; i < count; i++) {
				dictionary[fuzz_construct_any(r, p_depth + 1)] = fuzz_construct_any(r, p_depth + 1);
			}
			if (r.byte() & 1) {
				dictionary.make_read_only();
			}
			return dictionary;
		}
		case Variant::ARRAY: {
			Array array;
			const int count = p_depth > 0 ? 0 : r.byte() % 6;
			for (int i = 0; i < count; i++) {
				array.push_back(fuzz_construct_any(r, p_depth + 1));
			}
			if (r.byte() & 1) {
				array.make_read_only();
			}
			return array;
		}
		case Variant::PACKED_BYTE_ARRAY:
			return fuzz_construct_packed<uint8_t>(r, [&] { return r.byte(); });
		case Variant::PACKED_INT32_ARRAY:
			return fuzz_construct_packed<int32_t>(r, [&] { return r.int_component(); });
		case Variant::PACKED_INT64_ARRAY:
			return fuzz_construct_packed<int64_t>(r, [&] { return r.integer(); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return fuzz_construct_packed<float>(r, [&] { return r.component(); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return fuzz_construct_packed<double>(r, [&] { return r.real(); });
		case Variant::PACKED_STRING_ARRAY:
			return fuzz_construct_packed<String>(r, [&] { return r.text(); });
		case Variant::PACKED_VECTOR2_ARRAY:
			return fuzz_construct_packed<Vector2>(r, [&] { return Vector2(r.component(), r.component()); });
		case Variant::PACKED_VECTOR3_ARRAY:
			return fuzz_construct_packed<Vector3>(r, [&] { return Vector3(r.component(), r.component(), r.component()); });
		case Variant::PACKED_COLOR_ARRAY:
			return fuzz_construct_packed<Color>(r, [&] { return Color(r.component(), r.component(), r.component(), r.component()); });
		case Variant::PACKED_VECTOR4_ARRAY:
			return fuzz_construct_packed<Vector4>(r, [&] { return Vector4(r.component(), r.component(), r.component(), r.component()); });
		default:
			return Variant();
	}
}

// The typed-container constructors read their int arguments as type numbers: mostly real ones.
static Variant fuzz_construct_argument(FuzzConstructReader &r, Variant::Type p_result, Variant::Type p_declared) {
	if (p_declared == Variant::INT && (p_result == Variant::ARRAY || p_result == Variant::DICTIONARY) && (r.byte() & 3) != 0) {
		return int64_t(r.byte() % (Variant::VARIANT_MAX + 2));
	}
	if (p_declared == Variant::STRING_NAME && (p_result == Variant::ARRAY || p_result == Variant::DICTIONARY) && (r.byte() & 1)) {
		static const char *const classes[] = { "", "Object", "RefCounted", "Node" };
		return StringName(classes[r.byte() % 4]);
	}
	if (p_declared == Variant::NIL) {
		return fuzz_construct_any(r, 0);
	}
	return fuzz_construct_value(r, p_declared, 0);
}

/* Runs. */

// Equal values; floats inside containers compare without the NaN rule, so NaN elements are matched by text.
static bool fuzz_construct_same(const Variant &p_a, const Variant &p_b) {
	return p_a.hash_compare(p_b) || (p_a.get_type() == p_b.get_type() && p_a.stringify() == p_b.stringify());
}

static constexpr int FUZZ_CONSTRUCT_MAX_ARGUMENTS = 7;

// Any arguments through the first-fit choice.
static void fuzz_construct_by_arguments(FuzzConstructReader &r, Variant::Type p_type, int p_count) {
	Variant args[FUZZ_CONSTRUCT_MAX_ARGUMENTS];
	const Variant *pointers[FUZZ_CONSTRUCT_MAX_ARGUMENTS];
	for (int i = 0; i < p_count; i++) {
		args[i] = fuzz_construct_any(r, 0);
		pointers[i] = &args[i];
	}
	Variant base = fuzz_construct_any(r, 0);
	const Variant before = base;
	Callable::CallError ce;
	Variant::construct(p_type, base, pointers, p_count, ce);
	if (ce.error == Callable::CallError::CALL_OK && base.get_type() != p_type) {
		abort();
	}
	if (ce.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND && !base.identity_compare(before)) {
		abort();
	}
}

// One constructor by index, with arguments of its declared types, in its three forms.
static void fuzz_construct_by_index(FuzzConstructReader &r, Variant::Type p_type, int p_index) {
	const VariantConstructors::ConstructorRecord &record = VariantConstructors::construct_data[p_type][p_index];
	Variant args[FUZZ_CONSTRUCT_MAX_ARGUMENTS];
	const Variant *pointers[FUZZ_CONSTRUCT_MAX_ARGUMENTS];
	const void *natives[FUZZ_CONSTRUCT_MAX_ARGUMENTS];
	bool null_object = false;
	for (int i = 0; i < record.argument_count; i++) {
		const Variant::Type declared = record.get_argument_type(i);
		args[i] = fuzz_construct_argument(r, p_type, declared);
		pointers[i] = &args[i];
		natives[i] = variant_native_pointer(args[i], declared);
		null_object = null_object || (declared == Variant::OBJECT && args[i].is_null());
	}

	Variant checked = fuzz_construct_any(r, 0);
	Callable::CallError ce;
	record.construct(checked, pointers, ce);
	Variant validated = fuzz_construct_any(r, 0);
	record.validated_construct(&validated, pointers);
	if (ce.error != Callable::CallError::CALL_OK) {
		return; // The checked form refused what the other forms take on trust.
	}
	if (checked.get_type() != p_type || !fuzz_construct_same(validated, checked)) {
		abort();
	}

	// Nil has no native value; a callable or signal over a null object pointer is refused natively.
	if (p_type == Variant::NIL && p_index == 0) {
		return;
	}
	alignas(16) uint8_t storage[sizeof(Projection) + sizeof(Variant)];
	memset(storage, r.byte(), sizeof(storage));
	record.ptr_construct(storage, natives);
	const Variant native = variant_native_take(p_type, storage);
	if (!fuzz_construct_same(native, checked) && !(null_object && (p_type == Variant::CALLABLE || p_type == Variant::SIGNAL))) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzConstructReader r = { { p_data, p_size } };
	const uint8_t mode = r.byte();
	const Variant::Type type = Variant::Type(r.byte() % Variant::VARIANT_MAX);
	const uint8_t selector = r.byte();
	if (mode & 1) {
		fuzz_construct_by_index(r, type, selector % Variant::get_constructor_count(type));
	} else {
		fuzz_construct_by_arguments(r, type, selector % (FUZZ_CONSTRUCT_MAX_ARGUMENTS + 1));
	}
	return 0;
}
