// Interprets the input as a stream of indexed and keyed writes and reads, with random indices and
// values, on a set of values of every indexable type: strings, vectors and matrices, packed arrays,
// plain, typed and read-only arrays, and plain, typed and read-only dictionaries. Before each write
// the target is copied three ways: a deep copy (what it held), a plain copy of the value (which shares
// a packed array's holder and a container's record) and a new holder over the same element buffer.
// After the write it checks that:
// - a write reported out of bounds or invalid changed nothing, and one to a read-only container is
//   never valid;
// - a write never reaches the element buffer of another holder, and reaches every value sharing the
//   holder or record;
// - a read out of bounds leaves the result alone, and reads change nothing;
// - the pointer forms, called within their contract, read what the checked forms read;
// - a valid write of a value of exactly the element type reads back as that value.
//
// Input layout: a stream of steps, each an opcode byte followed by a target byte and its operands
// (an index, a value, a key), each read from the bytes that follow.

#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"
#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/fuzz_quiet.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	// Refused writes are expected; their reports would only slow the search down.
	fuzz_quiet_engine();
	StringName::setup();
	Variant::register_types();
	return 0;
}

#define FUZZ_SETGET_CHECK(m_cond) \
	if (!(m_cond)) {              \
		abort();                  \
	} else                        \
		((void)0)

struct FuzzSetGetReader {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;

	bool at_end() const { return pos >= size; }
	uint8_t byte() { return pos < size ? data[pos++] : 0; }
	uint64_t bytes8() {
		uint64_t value = 0;
		for (int i = 0; i < 8; i++) {
			value = (value << 8) | byte();
		}
		return value;
	}
};

// Indices near the ends of every container, and now and then any 64-bit number.
static int64_t fuzz_setget_index(FuzzSetGetReader &r_reader) {
	const uint8_t selector = r_reader.byte();
	switch (selector % 8) {
		case 0:
			return int64_t(r_reader.bytes8());
		case 1:
			return selector & 8 ? INT64_MIN : INT64_MAX;
		case 2:
			return int64_t(int32_t(r_reader.bytes8()));
		default:
			return int64_t(r_reader.byte() % 16) - 8;
	}
}

static Variant fuzz_setget_value(FuzzSetGetReader &r_reader) {
	static const double floats[] = { 0.5, -1.5, 2.7, 1e300, -1e300, 3e9, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
	static const char *const texts[] = { "", "x", "yz", "\u00e9t\u00e9" };
	const uint8_t selector = r_reader.byte();
	const uint8_t detail = r_reader.byte();
	switch (selector % 14) {
		case 0:
			return Variant();
		case 1:
			return int64_t(detail % 7) - 3;
		case 2:
			return int64_t(r_reader.bytes8());
		case 3:
			return floats[detail % 8];
		case 4: {
			const uint64_t bits = r_reader.bytes8();
			double value;
			memcpy(&value, &bits, sizeof(value));
			return value;
		}
		case 5:
			return String::utf8(texts[detail % 4]);
		case 6:
			return StringName(texts[detail % 4]);
		case 7:
			return Vector2(detail, -1);
		case 8:
			return Vector2i(detail, -1);
		case 9:
			return Vector3(detail, 1, 2);
		case 10:
			return Vector4(detail, 1, 2, 3);
		case 11:
			return Color(detail / 255.0f, 0.5, 0.25, 1);
		case 12:
			return true;
		default: {
			Array array;
			array.push_back(int64_t(detail));
			return array;
		}
	}
}

// The values written to, one per family and container state.
static Variant fuzz_setget_target(int p_which) {
	switch (p_which) {
		case 0:
			return String("abc");
		case 1:
			return Vector2(1, 2);
		case 2:
			return Vector2i(1, 2);
		case 3:
			return Vector3(1, 2, 3);
		case 4:
			return Vector3i(1, 2, 3);
		case 5:
			return Vector4(1, 2, 3, 4);
		case 6:
			return Vector4i(1, 2, 3, 4);
		case 7:
			return Quaternion();
		case 8:
			return Color(0.1, 0.2, 0.3, 0.4);
		case 9:
			return Transform2D();
		case 10:
			return Basis();
		case 11:
			return Projection();
		case 12:
			return PackedByteArray({ 1, 2, 3 });
		case 13:
			return PackedInt32Array({ 1, 2 });
		case 14:
			return PackedInt64Array({ 1 });
		case 15:
			return PackedFloat32Array({ 1, 2, 3 });
		case 16:
			return PackedFloat64Array({ 1, 2 });
		case 17:
			return PackedStringArray({ "a", "b" });
		case 18:
			return PackedVector2Array({ Vector2() });
		case 19:
			return PackedVector3Array({ Vector3(), Vector3() });
		case 20:
			return PackedColorArray({ Color() });
		case 21:
			return PackedVector4Array({ Vector4(), Vector4() });
		case 22: {
			Array array;
			array.push_back(1);
			array.push_back("two");
			return array;
		}
		case 23: {
			Array array;
			array.set_typed(Variant::INT, StringName(), Variant());
			array.push_back(1);
			array.push_back(2);
			return array;
		}
		case 24: {
			Array array;
			array.push_back(1);
			array.make_read_only();
			return array;
		}
		case 25: {
			Dictionary dictionary;
			dictionary[0] = "zero";
			dictionary["k"] = 1;
			return dictionary;
		}
		case 26: {
			Dictionary dictionary(Dictionary(), Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
			dictionary[1] = 1;
			return dictionary;
		}
		default: {
			Dictionary dictionary;
			dictionary[1] = 2;
			dictionary.make_read_only();
			return dictionary;
		}
	}
}
static constexpr int FUZZ_SETGET_TARGETS = 28;

static bool fuzz_setget_read_only(const Variant &p_value) {
	if (p_value.get_type() == Variant::ARRAY) {
		return VariantInternal::get_array(&p_value)->is_read_only();
	}
	if (p_value.get_type() == Variant::DICTIONARY) {
		return VariantInternal::get_dictionary(&p_value)->is_read_only();
	}
	return false;
}

// Strings and packed arrays keep their elements in a copy-on-write buffer; arrays, dictionaries and
// packed arrays are shared between copies of the value.
static bool fuzz_setget_has_buffer(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type >= Variant::PACKED_BYTE_ARRAY;
}

static bool fuzz_setget_shared(Variant::Type p_type) {
	return p_type == Variant::ARRAY || p_type == Variant::DICTIONARY || p_type >= Variant::PACKED_BYTE_ARRAY;
}

// Containers compare their elements plainly, where NaN differs from itself; their texts tell NaN
// from every other number.
static bool fuzz_setget_same(const Variant &p_a, const Variant &p_b) {
	return p_a.hash_compare(p_b) || (p_a.get_type() == p_b.get_type() && String(p_a) == String(p_b));
}

// The native value behind a payload, as the pointer forms take it; Arrays and Dictionaries take their
// elements as whole values.
static void *fuzz_setget_native(Variant &p_value, bool p_element_of_container) {
	if (p_element_of_container) {
		return &p_value;
	}
	switch (p_value.get_type()) {
#define FUZZ_SETGET_NATIVE(m_native)                \
	case VariantGetInternalPtr<m_native>::type: \
		return VariantGetInternalPtr<m_native>::get_ptr(&p_value);
		FUZZ_SETGET_NATIVE(int64_t)
		FUZZ_SETGET_NATIVE(double)
		FUZZ_SETGET_NATIVE(String)
		FUZZ_SETGET_NATIVE(Vector2)
		FUZZ_SETGET_NATIVE(Vector2i)
		FUZZ_SETGET_NATIVE(Vector3)
		FUZZ_SETGET_NATIVE(Vector3i)
		FUZZ_SETGET_NATIVE(Transform2D)
		FUZZ_SETGET_NATIVE(Vector4)
		FUZZ_SETGET_NATIVE(Vector4i)
		FUZZ_SETGET_NATIVE(Quaternion)
		FUZZ_SETGET_NATIVE(Basis)
		FUZZ_SETGET_NATIVE(Projection)
		FUZZ_SETGET_NATIVE(Color)
		FUZZ_SETGET_NATIVE(Array)
		FUZZ_SETGET_NATIVE(Dictionary)
		FUZZ_SETGET_NATIVE(Vector<uint8_t>)
		FUZZ_SETGET_NATIVE(Vector<int32_t>)
		FUZZ_SETGET_NATIVE(Vector<int64_t>)
		FUZZ_SETGET_NATIVE(Vector<float>)
		FUZZ_SETGET_NATIVE(Vector<double>)
		FUZZ_SETGET_NATIVE(Vector<String>)
		FUZZ_SETGET_NATIVE(Vector<Vector2>)
		FUZZ_SETGET_NATIVE(Vector<Vector3>)
		FUZZ_SETGET_NATIVE(Vector<Color>)
		FUZZ_SETGET_NATIVE(Vector<Vector4>)
#undef FUZZ_SETGET_NATIVE
		default:
			return nullptr;
	}
}

// The index a pointer form may be given: inside the range, as its caller guarantees. Fixed-size types
// take it as it is; counted types may count it from the end.
static bool fuzz_setget_pointer_index(const Variant &p_base, int64_t p_index) {
	const Variant::Type type = p_base.get_type();
	const IndexedAccessInfo &info = VariantMemberTables::indexed_access_table[type];
	if (type == Variant::DICTIONARY) {
		return true;
	}
	const int64_t count = int64_t(info.size_getter(&p_base));
	const bool counted = type == Variant::STRING || type == Variant::ARRAY || type >= Variant::PACKED_BYTE_ARRAY;
	if (counted && p_index < 0 && p_index >= -count) {
		return true;
	}
	return p_index >= 0 && p_index < count;
}

// The copies taken before a write, and the checks made after it.
struct FuzzSetGetWitness {
	Variant before; // What the target held.
	Variant sharing; // A copy of the value: shares a holder or record.
	Variant buffer; // A new holder over the same element buffer.

	explicit FuzzSetGetWitness(const Variant &p_target) :
			before(p_target.duplicate(true)), sharing(p_target) {
		if (fuzz_setget_has_buffer(p_target.get_type())) {
			buffer = p_target.get_type() == Variant::STRING ? p_target : p_target.duplicate(false);
		}
	}

	void check(const Variant &p_target, bool p_written) const {
		if (!p_written) {
			FUZZ_SETGET_CHECK(fuzz_setget_same(p_target, before));
		}
		if (fuzz_setget_has_buffer(p_target.get_type())) {
			FUZZ_SETGET_CHECK(fuzz_setget_same(buffer, before));
		}
		if (fuzz_setget_shared(p_target.get_type())) {
			FUZZ_SETGET_CHECK(fuzz_setget_same(sharing, p_target));
		} else {
			FUZZ_SETGET_CHECK(fuzz_setget_same(sharing, before));
		}
	}
};

static void fuzz_setget_checked_set(Variant &r_target, int64_t p_index, const Variant &p_value) {
	const FuzzSetGetWitness witness(r_target);
	bool valid = false;
	bool oob = false;
	r_target.set_indexed(p_index, p_value, valid, oob);
	FUZZ_SETGET_CHECK(!(valid && oob));
	if (fuzz_setget_read_only(r_target)) {
		FUZZ_SETGET_CHECK(!valid);
	}
	witness.check(r_target, valid);
	const Variant::Type element_type = Variant::get_indexed_element_type(r_target.get_type());
	// Numbers convert on the way in; other elements are stored as they are.
	const bool numeric = element_type == Variant::INT || element_type == Variant::FLOAT;
	const bool exact = !numeric && (p_value.get_type() == element_type || element_type == Variant::NIL);
	if (valid && exact && r_target.get_type() != Variant::STRING && r_target.get_type() != Variant::DICTIONARY) {
		bool read_valid = false;
		bool read_oob = false;
		const Variant read = r_target.get_indexed(p_index, read_valid, read_oob);
		FUZZ_SETGET_CHECK(read_valid && fuzz_setget_same(read, p_value));
	}
}

// The validated form, given what its caller guarantees: a value of the element type.
static void fuzz_setget_validated_set(Variant &r_target, int64_t p_index, const Variant &p_value) {
	const Variant::Type element_type = Variant::get_indexed_element_type(r_target.get_type());
	if (element_type != Variant::NIL && p_value.get_type() != element_type) {
		return;
	}
	const FuzzSetGetWitness witness(r_target);
	bool oob = false;
	Variant::get_member_validated_indexed_setter(r_target.get_type())(&r_target, p_index, &p_value, &oob);
	witness.check(r_target, !oob && !fuzz_setget_read_only(r_target));
}

static void fuzz_setget_get(const Variant &p_target, int64_t p_index) {
	const Variant before = p_target.duplicate(true);
	Variant result = "untouched";
	bool oob = false;
	Variant::get_member_validated_indexed_getter(p_target.get_type())(&p_target, p_index, &result, &oob);
	if (oob) {
		FUZZ_SETGET_CHECK(result.get_type() == Variant::STRING && String(result) == "untouched");
	} else {
		const Variant::Type element_type = Variant::get_indexed_element_type(p_target.get_type());
		FUZZ_SETGET_CHECK(element_type == Variant::NIL || result.get_type() == element_type);
	}
	FUZZ_SETGET_CHECK(fuzz_setget_same(p_target, before));

	// The pointer getter, within its contract, reads what the checked one read.
	if (!oob && fuzz_setget_pointer_index(p_target, p_index)) {
		const bool holds_values = p_target.get_type() == Variant::ARRAY || p_target.get_type() == Variant::DICTIONARY;
		Variant pointer_read = result.duplicate(true);
		Variant base = p_target;
		Variant::get_member_ptr_indexed_getter(p_target.get_type())(fuzz_setget_native(base, false), p_index, fuzz_setget_native(pointer_read, holds_values));
		FUZZ_SETGET_CHECK(fuzz_setget_same(pointer_read, result));
	}
}

// The pointer form, given what its caller guarantees: an index inside the range and a native value
// of the element's form (a 64-bit int or float for numbers).
static void fuzz_setget_pointer_set(Variant &r_target, int64_t p_index, Variant p_value) {
	const Variant::Type element_type = Variant::get_indexed_element_type(r_target.get_type());
	if ((element_type != Variant::NIL && p_value.get_type() != element_type) || !fuzz_setget_pointer_index(r_target, p_index)) {
		return;
	}
	const FuzzSetGetWitness witness(r_target);
	const bool holds_values = element_type == Variant::NIL;
	Variant::get_member_ptr_indexed_setter(r_target.get_type())(fuzz_setget_native(r_target, false), p_index, fuzz_setget_native(p_value, holds_values));
	witness.check(r_target, true);
}

static void fuzz_setget_keyed(Variant &r_target, const Variant &p_key, const Variant &p_value) {
	const FuzzSetGetWitness witness(r_target);
	bool valid = false;
	r_target.set_keyed(p_key, p_value, valid);
	const bool keyed = r_target.get_type() == Variant::DICTIONARY;
	if (!keyed || fuzz_setget_read_only(r_target)) {
		FUZZ_SETGET_CHECK(!valid);
	}
	witness.check(r_target, valid);
	bool has_valid = false;
	const bool has = r_target.has_key(p_key, has_valid);
	FUZZ_SETGET_CHECK(has_valid == keyed);
	if (valid) {
		FUZZ_SETGET_CHECK(has);
	}
	bool get_valid = false;
	const Variant read = r_target.get_keyed(p_key, get_valid);
	FUZZ_SETGET_CHECK(get_valid == has);
	if (!get_valid) {
		FUZZ_SETGET_CHECK(read.get_type() == Variant::NIL);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzSetGetReader reader{ p_data, p_size };
	Variant targets[FUZZ_SETGET_TARGETS];
	for (int i = 0; i < FUZZ_SETGET_TARGETS; i++) {
		targets[i] = fuzz_setget_target(i);
	}
	// Copies that live across steps, so that later writes find shared holders and buffers.
	Variant kept[4];
	int steps = 0;
	while (!reader.at_end() && steps++ < 256) {
		const uint8_t op = reader.byte();
		Variant &target = targets[reader.byte() % FUZZ_SETGET_TARGETS];
		switch (op % 6) {
			case 0: {
				const int64_t index = fuzz_setget_index(reader);
				fuzz_setget_checked_set(target, index, fuzz_setget_value(reader));
			} break;
			case 1: {
				const int64_t index = fuzz_setget_index(reader);
				fuzz_setget_validated_set(target, index, fuzz_setget_value(reader));
			} break;
			case 2:
				fuzz_setget_get(target, fuzz_setget_index(reader));
				break;
			case 3: {
				const int64_t index = fuzz_setget_index(reader);
				fuzz_setget_pointer_set(target, index, fuzz_setget_value(reader));
			} break;
			case 4: {
				const Variant key = fuzz_setget_value(reader);
				fuzz_setget_keyed(target, key, fuzz_setget_value(reader));
			} break;
			default:
				kept[op % 4] = op & 8 ? target.duplicate(false) : target;
				break;
		}
	}
	return 0;
}
