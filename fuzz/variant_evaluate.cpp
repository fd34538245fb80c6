// Evaluates random operators on random pairs of values with extreme payloads (the smallest and largest
// integers, counts of shifts and powers beyond range, NaN, infinities, zero divisors, format texts),
// mostly on pairs that have a slot. Under the sanitizers nothing may trap or overflow; beyond that it
// checks what callers rely on: a valid checked result has the slot's result type and a refusal leaves
// a message, the validated and pointer forms compute what the checked form computes, and the checked
// form gives the same answer when its result is one of its operands.

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/variant/variant_op_test_support.h"
#include "tests/test_os.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sanitizer/lsan_interface.h>

static Object *fuzz_evaluate_object = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	// Refusals and bad operator numbers are expected, and so are their reports.
	fuzz_quiet_engine();
	StringName::setup();
	Variant::register_types();
	static TestOS os;
	// The first object registers the Object class, whose method records the leak check would take for
	// leaks of the first input that allocates: they live until the process ends.
	__lsan_disable();
	fuzz_evaluate_object = memnew(Object);
	__lsan_enable();
	return 0;
}

struct FuzzEvaluateReader : FuzzByteReader {
	// Edges first: most bytes pick one of them, the rest read raw bits.
	int64_t integer() {
		static const int64_t edges[] = { 0, 1, -1, 2, 63, 64, -64, 4294967296, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() };
		const uint8_t pick = byte();
		return pick < 200 ? edges[pick % std::size(edges)] : raw<int64_t>();
	}
	double number() {
		static const double edges[] = { 0.0, -0.0, 1.0, -1.5, 0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300, 9223372036854775808.0, 1e-50 };
		const uint8_t pick = byte();
		return pick < 200 ? edges[pick % std::size(edges)] : raw<double>();
	}
	float component() { return float(number()); }
	int32_t int_component() { return int32_t(integer()); }
	Vector2 vector2() { return Vector2(component(), component()); }
	Vector3 vector3() { return Vector3(component(), component(), component()); }
	Vector4 vector4() { return Vector4(component(), component(), component(), component()); }
	String text() {
		const int length = byte() % 6;
		String s;
		for (int i = 0; i < length; i++) {
			s += char32_t("%sdxc*.5-a"[byte() % 10]);
		}
		return s;
	}
};

// Up to three elements of a packed array.
template <typename E, typename F>
static Variant fuzz_evaluate_packed(FuzzEvaluateReader &r, F p_element) {
	Vector<E> elements;
	const int count = r.byte() % 4;
	for (int i = 0; i < count; i++) {
		elements.push_back(p_element());
	}
	return elements;
}

// A value of the type with payloads read from the input. Containers hold a few small leaves and no NaN
// floats, whose elements never compare equal.
static Variant fuzz_evaluate_value(FuzzEvaluateReader &r, Variant::Type p_type) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return bool(r.byte() & 1);
		case Variant::INT:
			return r.integer();
		case Variant::FLOAT:
			return r.number();
		case Variant::STRING:
			return r.text();
		case Variant::VECTOR2:
			return r.vector2();
		case Variant::VECTOR2I:
			return Vector2i(r.int_component(), r.int_component());
		case Variant::RECT2:
			return Rect2(r.vector2(), r.vector2());
		case Variant::RECT2I:
			return Rect2i(r.int_component(), r.int_component(), r.int_component(), r.int_component());
		case Variant::VECTOR3:
			return r.vector3();
		case Variant::VECTOR3I:
			return Vector3i(r.int_component(), r.int_component(), r.int_component());
		case Variant::TRANSFORM2D:
			return Transform2D(r.vector2(), r.vector2(), r.vector2());
		case Variant::VECTOR4:
			return r.vector4();
		case Variant::VECTOR4I:
			return Vector4i(r.int_component(), r.int_component(), r.int_component(), r.int_component());
		case Variant::PLANE:
			return Plane(r.vector3(), r.component());
		case Variant::QUATERNION:
			return Quaternion(r.component(), r.component(), r.component(), r.component());
		case Variant::AABB:
			return ::AABB(r.vector3(), r.vector3());
		case Variant::BASIS:
			return Basis(r.vector3(), r.vector3(), r.vector3());
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(r.vector3(), r.vector3(), r.vector3()), r.vector3());
		case Variant::PROJECTION:
			return Projection(r.vector4(), r.vector4(), r.vector4(), r.vector4());
		case Variant::COLOR:
			return Color(r.component(), r.component(), r.component(), r.component());
		case Variant::STRING_NAME:
			return StringName(r.text());
		case Variant::NODE_PATH:
			return NodePath(r.text());
		case Variant::RID:
			return RID::from_uint64(r.byte());
		case Variant::OBJECT:
			return (r.byte() & 1) ? Variant(fuzz_evaluate_object) : Variant((Object *)nullptr);
		case Variant::CALLABLE:
			return (r.byte() & 1) ? Callable(fuzz_evaluate_object, "free") : Callable();
		case Variant::SIGNAL:
			return (r.byte() & 1) ? Signal(fuzz_evaluate_object, "changed") : Signal();
		case Variant::DICTIONARY: {
			Dictionary dictionary;
			const int count = r.byte() % 3;
			for (int i = 0; i < count; i++) {
				dictionary[r.integer()] = r.text();
			}
			return dictionary;
		}
		case Variant::ARRAY: {
			Array array;
			if (r.byte() & 1) {
				array.set_typed(Variant::INT, StringName(), Variant());
			}
			const int count = r.byte() % 4;
			for (int i = 0; i < count; i++) {
				array.push_back(r.integer());
			}
			return array;
		}
		default:
			break;
	}
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
			return fuzz_evaluate_packed<uint8_t>(r, [&]() { return uint8_t(r.integer()); });
		case Variant::PACKED_INT32_ARRAY:
			return fuzz_evaluate_packed<int32_t>(r, [&]() { return r.int_component(); });
		case Variant::PACKED_INT64_ARRAY:
			return fuzz_evaluate_packed<int64_t>(r, [&]() { return r.integer(); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return fuzz_evaluate_packed<float>(r, [&]() { return r.component(); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return fuzz_evaluate_packed<double>(r, [&]() { return r.number(); });
		case Variant::PACKED_STRING_ARRAY:
			return fuzz_evaluate_packed<String>(r, [&]() { return r.text(); });
		case Variant::PACKED_VECTOR2_ARRAY:
			return fuzz_evaluate_packed<Vector2>(r, [&]() { return r.vector2(); });
		case Variant::PACKED_VECTOR3_ARRAY:
			return fuzz_evaluate_packed<Vector3>(r, [&]() { return r.vector3(); });
		case Variant::PACKED_COLOR_ARRAY:
			return fuzz_evaluate_packed<Color>(r, [&]() { return Color(r.component(), r.component(), r.component(), r.component()); });
		default:
			return fuzz_evaluate_packed<Vector4>(r, [&]() { return r.vector4(); });
	}
}

static void fuzz_evaluate_require(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzEvaluateReader r = { { p_data, p_size } };
	// One past the last operator tests the bad-number path.
	const Variant::Operator op = Variant::Operator(r.byte() % (Variant::OP_MAX + 1));
	const Variant::Type left_type = Variant::Type(r.byte() % Variant::VARIANT_MAX);
	Variant::Type right_type = Variant::Type(r.byte() % Variant::VARIANT_MAX);

	// Most inputs take a right type that has a slot with the left one, which random pairs rarely do.
	if (op < Variant::OP_MAX && (r.byte() & 3) != 0) {
		Variant::Type filled[Variant::VARIANT_MAX];
		int filled_count = 0;
		for (int t = 0; t < Variant::VARIANT_MAX; t++) {
			if (Variant::get_operator_return_type(op, left_type, Variant::Type(t)) != Variant::NIL) {
				filled[filled_count++] = Variant::Type(t);
			}
		}
		if (filled_count > 0) {
			right_type = filled[right_type % filled_count];
		}
	}

	const Variant left = fuzz_evaluate_value(r, left_type);
	const Variant right = fuzz_evaluate_value(r, right_type);

	Variant checked;
	bool valid = false;
	Variant::evaluate(op, left, right, checked, valid);
	if (op >= Variant::OP_MAX) {
		return 0;
	}
	const Variant::Type result_type = Variant::get_operator_return_type(op, left_type, right_type);
	if (result_type == Variant::NIL) {
		fuzz_evaluate_require(!valid && checked.get_type() == Variant::NIL);
		return 0;
	}
	fuzz_evaluate_require(checked.get_type() == (valid ? result_type : Variant::STRING));

	// The other two forms run on every input, refusals included: they must not trap either.
	const VariantOpForms forms = variant_op_run_forms(op, left, right);
	if (!valid) {
		return 0;
	}
	fuzz_evaluate_require(checked.hash_compare(forms.validated));
	fuzz_evaluate_require(checked.hash_compare(forms.pointer));

	Variant aliased = left;
	Variant::evaluate(op, aliased, right, aliased, valid);
	fuzz_evaluate_require(valid && checked.hash_compare(aliased));
	return 0;
}
