#include "core/variant/variant.h"

#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// A reference-counted object that records its destruction.
class VariantTestRef : public RefCounted {
	OVCLASS(VariantTestRef, RefCounted);

public:
	bool *deleted = nullptr;
	~VariantTestRef() {
		if (deleted) {
			*deleted = true;
		}
	}
};

// A custom callable that counts the records alive, so tests can see every record released.
class VariantTestCallable : public CallableCustom {
public:
	static inline int alive = 0;
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "VariantTestCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {}

	VariantTestCallable() { alive++; }
	~VariantTestCallable() { alive--; }
};

// One value of every type, each owning whatever its type owns.
std::vector<Variant> variant_test_values_of_every_type() {
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("b");
	PackedInt32Array ints;
	ints.push_back(3);
	std::vector<Variant> values = {
		Variant(),
		Variant(true),
		Variant(int64_t(-5)),
		Variant(1.5),
		Variant(String("text")),
		Variant(Vector2(1, 2)),
		Variant(Vector2i(1, 2)),
		Variant(Rect2(1, 2, 3, 4)),
		Variant(Rect2i(1, 2, 3, 4)),
		Variant(Vector3(1, 2, 3)),
		Variant(Vector3i(1, 2, 3)),
		Variant(Transform2D(1, 2, 3, 4, 5, 6)),
		Variant(Vector4(1, 2, 3, 4)),
		Variant(Vector4i(1, 2, 3, 4)),
		Variant(Plane(0, 1, 0, 2)),
		Variant(Quaternion(0, 0, 1, 0)),
		Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)),
		Variant(Transform3D(Basis(), Vector3(1, 2, 3))),
		Variant(Projection(Transform3D(Basis(), Vector3(4, 5, 6)))),
		Variant(Color(0.5, 0.25, 0.125, 1)),
		Variant(StringName("name")),
		Variant(NodePath("a/b:c")),
		Variant(RID::from_uint64(42)),
		Variant(memnew(VariantTestRef)),
		Variant(Callable(memnew(VariantTestCallable))),
		Variant(Signal(ObjectID(uint64_t(12)), StringName("changed"))),
		Variant(Dictionary()),
		Variant(Array()),
		Variant(PackedByteArray({ 1, 2 })),
		Variant(ints),
		Variant(PackedInt64Array({ 4 })),
		Variant(PackedFloat32Array({ 1.5f })),
		Variant(PackedFloat64Array({ 2.5 })),
		Variant(strings),
		Variant(PackedVector2Array({ Vector2(1, 1) })),
		Variant(PackedVector3Array({ Vector3(1, 1, 1) })),
		Variant(PackedColorArray({ Color(1, 0, 0) })),
		Variant(PackedVector4Array({ Vector4(1, 1, 1, 1) })),
	};
	return values;
}

} // namespace

TEST(Variant, TypeNamesRoundTripAndRefuseUnknownNames) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const String name = Variant::get_type_name(Variant::Type(i));
		EXPECT_FALSE(name.is_empty()) << i;
		EXPECT_EQ(Variant::get_type_by_name(name), Variant::Type(i)) << i;
	}
	EXPECT_EQ(Variant::get_type_name(Variant::Type(39)), String());
	EXPECT_EQ(Variant::get_type_name(Variant::Type(-1)), String());
	EXPECT_EQ(Variant::get_type_name(Variant::PACKED_VECTOR4_ARRAY), String("PackedVector4Array"));
	EXPECT_EQ(Variant::get_type_by_name("Nil"), Variant::NIL);
	EXPECT_EQ(Variant::get_type_by_name("nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
}

TEST(Variant, ConversionPermissionTables) {
	struct Case {
		Variant::Type from;
		Variant::Type to;
		bool loose;
		bool strict;
	};
	const Case cases[] = {
		{ Variant::NIL, Variant::NIL, true, true },
		{ Variant::OBJECT, Variant::NIL, true, true },
		{ Variant::NIL, Variant::OBJECT, true, true },
		{ Variant::NIL, Variant::STRING, false, false },
		{ Variant::OBJECT, Variant::STRING, false, false },
		{ Variant::ARRAY, Variant::STRING, true, false },
		{ Variant::INT, Variant::STRING, true, false },
		{ Variant::STRING, Variant::INT, true, false },
		{ Variant::INT, Variant::FLOAT, true, true },
		{ Variant::STRING_NAME, Variant::STRING, true, true },
		{ Variant::NODE_PATH, Variant::STRING, true, true },
		{ Variant::PLANE, Variant::PLANE, true, true },
		{ Variant::VECTOR4, Variant::PLANE, false, false },
		{ Variant::STRING, Variant::AABB, false, false },
		{ Variant::PROJECTION, Variant::TRANSFORM3D, true, true },
		{ Variant::PROJECTION, Variant::TRANSFORM2D, false, false },
		{ Variant::INT, Variant::COLOR, true, true },
		{ Variant::OBJECT, Variant::RID, true, true },
		{ Variant::PACKED_COLOR_ARRAY, Variant::ARRAY, true, true },
		{ Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, true, true },
		{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, false, false },
		{ Variant::DICTIONARY, Variant::ARRAY, false, false },
		{ Variant::INT, Variant::Type(39), false, false },
		{ Variant::Type(39), Variant::Type(39), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::can_convert(c.from, c.to), c.loose) << c.from << " -> " << c.to;
		EXPECT_EQ(Variant::can_convert_strict(c.from, c.to), c.strict) << c.from << " -> " << c.to;
	}
	// Nothing but itself (and Nil as a target) converts to Plane.
	for (int from = 0; from < Variant::VARIANT_MAX; from++) {
		EXPECT_EQ(Variant::can_convert(Variant::Type(from), Variant::PLANE), from == Variant::PLANE) << from;
	}
}

TEST(Variant, ZeroTestFollowsEachTypesZero) {
	struct Case {
		const char *what;
		Variant value;
		bool zero;
	};
	const Case cases[] = {
		{ "nil", Variant(), true },
		{ "false", Variant(false), true },
		{ "true", Variant(true), false },
		{ "int 0", Variant(0), true },
		{ "int 1", Variant(1), false },
		{ "negative zero", Variant(-0.0), true },
		{ "nan", Variant(NAN), false },
		{ "empty string", Variant(String()), true },
		{ "string", Variant("x"), false },
		{ "default quaternion", Variant(Quaternion()), true },
		{ "zero quaternion", Variant(Quaternion(0, 0, 0, 0)), false },
		{ "opaque black", Variant(Color(0, 0, 0, 1)), true },
		{ "transparent black", Variant(Color(0, 0, 0, 0)), false },
		{ "identity transform 2d", Variant(Transform2D()), true },
		{ "moved transform 2d", Variant(Transform2D(0, Vector2(1, 0))), false },
		{ "identity basis", Variant(Basis()), true },
		{ "identity transform 3d", Variant(Transform3D()), true },
		{ "identity projection", Variant(Projection()), true },
		{ "zero projection", Variant(Projection(Vector4(), Vector4(), Vector4(), Vector4())), false },
		{ "zero box", Variant(AABB()), true },
		{ "zero plane", Variant(Plane()), true },
		{ "plane with distance", Variant(Plane(Vector3(), 1)), false },
		{ "empty name", Variant(StringName()), true },
		{ "empty path", Variant(NodePath()), true },
		{ "rid 0", Variant(RID()), true },
		{ "null object", Variant((Object *)nullptr), true },
		{ "null callable", Variant(Callable()), true },
		{ "null signal", Variant(Signal()), true },
		{ "empty dictionary", Variant(Dictionary()), true },
		{ "empty array", Variant(Array()), true },
		{ "empty packed bytes", Variant(PackedByteArray()), true },
		{ "packed bytes", Variant(PackedByteArray({ 0 })), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.is_zero(), c.zero) << c.what;
		EXPECT_EQ(c.value.booleanize(), !c.zero) << c.what;
		EXPECT_EQ(bool(c.value), !c.zero) << c.what;
	}
}

TEST(Variant, ZeroKeepsTheTypeAndGivesItsDefault) {
	Variant quaternion = Quaternion(1, 0, 0, 0);
	quaternion.zero();
	ASSERT_EQ(quaternion.get_type(), Variant::QUATERNION);
	const Quaternion *q = VariantInternal::get_quaternion(&quaternion);
	EXPECT_EQ(q->x, 0);
	EXPECT_EQ(q->w, 1);

	Variant color = Color(1, 1, 1, 0);
	color.zero();
	EXPECT_EQ(*VariantInternal::get_color(&color), Color(0, 0, 0, 1));

	Variant transform = Transform3D(Basis(), Vector3(1, 2, 3));
	transform.zero();
	ASSERT_EQ(transform.get_type(), Variant::TRANSFORM3D);
	EXPECT_EQ(*VariantInternal::get_transform(&transform), Transform3D());

	Variant text = "abc";
	text.zero();
	ASSERT_EQ(text.get_type(), Variant::STRING);
	EXPECT_TRUE(VariantInternal::get_string(&text)->is_empty());

	Variant bytes = PackedByteArray({ 1, 2, 3 });
	bytes.zero();
	ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_TRUE(VariantInternal::get_packed_array<uint8_t>(&bytes)->is_empty());

	std::vector<Variant> values = variant_test_values_of_every_type();
	for (Variant &value : values) {
		const Variant::Type type = value.get_type();
		value.zero();
		EXPECT_EQ(value.get_type(), type);
		EXPECT_TRUE(value.is_zero()) << Variant::get_type_name(type).utf8().get_data();
	}
}

TEST(Variant, NullIsOnlyAnObjectValueWithAPointer) {
	EXPECT_TRUE(Variant(5).is_null());
	EXPECT_TRUE(Variant().is_null());
	EXPECT_TRUE(Variant((Object *)nullptr).is_null());

	Object *object = memnew(Object);
	Variant value = object;
	EXPECT_FALSE(value.is_null());
	EXPECT_FALSE(value.is_zero());
	EXPECT_EQ(value.get_validated_object(), object);
	memdelete(object);

	// The value still carries the stale pointer; only the database lookup sees that it is gone.
	EXPECT_FALSE(value.is_null());
	EXPECT_TRUE(value.is_zero());
	EXPECT_EQ(value.get_validated_object(), nullptr);
	bool previously_freed = false;
	EXPECT_EQ(value.get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_TRUE(previously_freed);

	Variant null_object = (Object *)nullptr;
	EXPECT_EQ(null_object.get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);
	previously_freed = true;
	EXPECT_EQ(Variant(3).get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);
}

TEST(Variant, SharedTypesAreObjectDictionaryAndArray) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const bool shared = i == Variant::OBJECT || i == Variant::DICTIONARY || i == Variant::ARRAY;
		EXPECT_EQ(Variant::is_type_shared(Variant::Type(i)), shared) << i;
	}
	EXPECT_FALSE(Variant(PackedByteArray()).is_shared());
	EXPECT_TRUE(Variant(Array()).is_shared());
}

// Every pair of types is copied, assigned over and moved; under the address sanitizer any leaked
// or doubly released payload fails the test.
TEST(Variant, EveryOwningTypeSurvivesCopyAssignAndMove) {
	const int callables_before = VariantTestCallable::alive;
	{
		const std::vector<Variant> sources = variant_test_values_of_every_type();
		ASSERT_EQ(sources.size(), size_t(Variant::VARIANT_MAX));
		for (int i = 0; i < Variant::VARIANT_MAX; i++) {
			EXPECT_EQ(sources[i].get_type(), Variant::Type(i));
		}

		for (const Variant &from : sources) {
			for (const Variant &to : sources) {
				Variant target = to;
				target = from;
				EXPECT_EQ(target.get_type(), from.get_type());
				Variant copy(target);
				Variant moved(std::move(copy));
				EXPECT_EQ(copy.get_type(), Variant::NIL);
				EXPECT_EQ(moved.get_type(), from.get_type());
				Variant move_assigned = to;
				move_assigned = std::move(moved);
				EXPECT_EQ(move_assigned.get_type(), from.get_type());
				move_assigned = move_assigned; // Self-assignment keeps the value.
				EXPECT_EQ(move_assigned.get_type(), from.get_type());
			}
		}
		EXPECT_EQ(VariantTestCallable::alive, callables_before + 1);
	}
	EXPECT_EQ(VariantTestCallable::alive, callables_before);
}

TEST(Variant, BoxedValuesKeepTheirBlockWhenAssignedTheSameType) {
	Variant value = Transform3D(Basis(), Vector3(1, 2, 3));
	Transform3D *block = VariantInternal::get_transform(&value);

	const Variant other = Transform3D(Basis(), Vector3(4, 5, 6));
	value = other;
	EXPECT_EQ(VariantInternal::get_transform(&value), block);
	EXPECT_EQ(VariantInternal::get_transform(&value)->origin, Vector3(4, 5, 6));
	EXPECT_NE(VariantInternal::get_transform(&other), block);

	// Assigning another type gives the block back: the pool hands out the slot freed last first.
	value = 7;
	Variant reused = Basis();
	EXPECT_EQ(static_cast<void *>(VariantInternal::get_basis(&reused)), static_cast<void *>(block));
}

TEST(Variant, CopiesOfAPackedArrayShareOneHolder) {
	Variant first = PackedInt32Array({ 1, 2, 3 });
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_array_holder(&first);
	EXPECT_EQ(holder->refcount.get(), 1u);

	Variant second = first;
	EXPECT_EQ(VariantInternal::get_packed_array_holder(&second), holder);
	EXPECT_EQ(holder->refcount.get(), 2u);

	// A write through one copy is seen through the other.
	VariantInternal::get_packed_array<int32_t>(&second)->set(0, 10);
	EXPECT_EQ((*VariantInternal::get_packed_array<int32_t>(&first))[0], 10);

	// Assigning another holder of the same type swaps holders and releases the old one.
	Variant third = PackedInt32Array({ 9 });
	second = third;
	EXPECT_EQ(holder->refcount.get(), 1u);
	EXPECT_EQ(VariantInternal::get_packed_array_holder(&second), VariantInternal::get_packed_array_holder(&third));
}

TEST(Variant, MovingLeavesTheSourceNilWithoutTouchingTheRecord) {
	String text = "shared text";
	Variant source = text;
	const String *stored = VariantInternal::get_string(&source);
	const char32_t *buffer = stored->ptr();

	Variant target = std::move(source);
	EXPECT_EQ(source.get_type(), Variant::NIL);
	ASSERT_EQ(target.get_type(), Variant::STRING);
	EXPECT_EQ(VariantInternal::get_string(&target)->ptr(), buffer);
	EXPECT_EQ(*VariantInternal::get_string(&target), text);
}

TEST(Variant, ConstructorsStoreTheirValues) {
	// A C string is read as Latin-1: each byte is one code point.
	Variant latin1 = "\xC3\xA9";
	ASSERT_EQ(latin1.get_type(), Variant::STRING);
	const String *text = VariantInternal::get_string(&latin1);
	ASSERT_EQ(text->length(), 2);
	EXPECT_EQ((*text)[0], U'\u00C3');
	EXPECT_EQ((*text)[1], U'\u00A9');
	const Variant from_null = (const char *)nullptr;
	EXPECT_TRUE(VariantInternal::get_string(&from_null)->is_empty());

	struct IntCase {
		Variant value;
		int64_t stored;
	};
	const IntCase int_cases[] = {
		{ Variant((unsigned long long)18446744073709551615ull), -1 },
		{ Variant((unsigned int)4294967295u), 4294967295 },
		{ Variant((signed char)-3), -3 },
		{ Variant((unsigned char)200), 200 },
		{ Variant((short)-300), -300 },
		{ Variant(ObjectID(uint64_t(1) << 63)), INT64_MIN },
	};
	for (const IntCase &c : int_cases) {
		ASSERT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ(*VariantInternal::get_int(&c.value), c.stored);
	}
	const Variant single = 0.1f;
	EXPECT_EQ(*VariantInternal::get_float(&single), double(0.1f));
	EXPECT_EQ(Variant(int64_t(3)).get_type(), Variant::INT);
	EXPECT_EQ(Variant(uint64_t(3)).get_type(), Variant::INT);
}

TEST(Variant, ReferenceCountedObjectsLiveAsLongAsTheirValues) {
	bool deleted = false;
	VariantTestRef *object = memnew(VariantTestRef);
	object->deleted = &deleted;

	{
		Variant first = object;
		EXPECT_TRUE(first.is_ref_counted());
		EXPECT_EQ(object->get_reference_count(), 1);
		Variant second = first;
		EXPECT_EQ(object->get_reference_count(), 2);
		Variant third;
		third = second;
		EXPECT_EQ(object->get_reference_count(), 3);
		third = 5;
		EXPECT_EQ(object->get_reference_count(), 2);
		EXPECT_FALSE(deleted);
	}
	EXPECT_TRUE(deleted);
}

TEST(Variant, PlainObjectValuesHoldNoClaim) {
	Object *object = memnew(Object);
	Variant value = object;
	EXPECT_FALSE(value.is_ref_counted());
	Variant copy = value;
	memdelete(object); // Allowed while values still name it.
	EXPECT_EQ(copy.get_validated_object(), nullptr);
}

TEST(Variant, ValuesOfOneRecordMayBeDroppedOnManyThreads) {
	bool deleted = false;
	VariantTestRef *object = memnew(VariantTestRef);
	object->deleted = &deleted;
	std::vector<Variant> shared = { Variant(object), Variant(PackedStringArray({ "a" })), Variant(StringName("threaded")), Variant(Transform2D()) };

	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([shared]() {
			for (int i = 0; i < 2000; i++) {
				std::vector<Variant> copies = shared;
				Variant moved = std::move(copies[i % copies.size()]);
				copies[0] = moved;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_EQ(VariantInternal::get_packed_array_holder(&shared[1])->refcount.get(), 1u);
	shared.clear();
	EXPECT_TRUE(deleted);
}

namespace {

// A custom callable that keeps a value of its own.
class VariantTestHoldingCallable : public VariantTestCallable {
public:
	Variant kept;
};

} // namespace

// Assigning a value that lives inside what the target releases: the source is copied first, so
// the assignment never reads a released record.
TEST(Variant, AssigningAValueKeptByTheTargetsOwnRecord) {
	VariantTestHoldingCallable *record = memnew(VariantTestHoldingCallable);
	record->kept = String("kept text");
	Variant value = Callable(record); // The value holds the only reference to the record.
	const int alive = VariantTestCallable::alive;

	value = record->kept;
	ASSERT_EQ(value.get_type(), Variant::STRING);
	EXPECT_EQ(*VariantInternal::get_string(&value), String("kept text"));
	EXPECT_EQ(VariantTestCallable::alive, alive - 1);
}

TEST(Variant, ContainersAndCallablesShareTheirRecords) {
	Array array;
	Variant array_value = array;
	EXPECT_EQ(VariantInternal::get_array(&array_value)->id(), array.id());
	Variant array_copy = array_value;
	EXPECT_EQ(VariantInternal::get_array(&array_copy)->id(), array.id());
	EXPECT_NE(Array().id(), array.id());

	Dictionary dictionary;
	Variant dictionary_value = dictionary;
	Dictionary shared = *VariantInternal::get_dictionary(&dictionary_value);
	EXPECT_EQ(shared.id(), dictionary.id());
	EXPECT_NE(Dictionary().id(), dictionary.id());

	const int alive = VariantTestCallable::alive;
	VariantTestCallable *record = memnew(VariantTestCallable);
	{
		Callable callable(record);
		EXPECT_EQ(record->get_reference_count(), 1u); // The creation reference became the callable's.
		{
			ReportCapture capture;
			Callable again(record); // A record is wrapped once; further holders copy the callable.
			EXPECT_TRUE(again.is_null());
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, "Callable custom is already referenced.");
		}
		Variant value = callable;
		Variant copy = value;
		EXPECT_EQ(record->get_reference_count(), 3u);
		EXPECT_EQ(*VariantInternal::get_callable(&copy), callable);
		copy = Callable(ObjectID(uint64_t(5)), StringName("method"));
		EXPECT_EQ(record->get_reference_count(), 2u);
	}
	EXPECT_EQ(VariantTestCallable::alive, alive);
}
