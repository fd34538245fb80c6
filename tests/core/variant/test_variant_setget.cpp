#include "core/variant/variant_setget.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using container_test::make_array;

const double setget_nan = std::numeric_limits<double>::quiet_NaN();

// 2^62 + 2^38 + 1 lies just above the midpoint of two floats. Converted directly it rounds up; through
// a double it loses the final 1, lands on the midpoint and rounds to even, down.
const int64_t setget_int_past_midpoint = (int64_t(1) << 62) + (int64_t(1) << 38) + 1;
const float setget_float_rounded_up = std::ldexp(1.0f, 62) + std::ldexp(1.0f, 39);

Variant setget_default(Variant::Type p_type) {
	Variant value;
	Callable::CallError error;
	Variant::construct(p_type, value, nullptr, 0, error);
	return value;
}

std::string setget_text(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

// The native value behind a value's payload, as the pointer forms take it.
void *setget_native(Variant &p_value) {
	switch (p_value.get_type()) {
#define SETGET_NATIVE(m_native) \
	case VariantGetInternalPtr<m_native>::type: \
		return VariantGetInternalPtr<m_native>::get_ptr(&p_value);
		SETGET_NATIVE(int64_t)
		SETGET_NATIVE(double)
		SETGET_NATIVE(String)
		SETGET_NATIVE(Vector2)
		SETGET_NATIVE(Vector2i)
		SETGET_NATIVE(Rect2)
		SETGET_NATIVE(Rect2i)
		SETGET_NATIVE(Vector3)
		SETGET_NATIVE(Vector3i)
		SETGET_NATIVE(Transform2D)
		SETGET_NATIVE(Vector4)
		SETGET_NATIVE(Vector4i)
		SETGET_NATIVE(Plane)
		SETGET_NATIVE(Quaternion)
		SETGET_NATIVE(::AABB)
		SETGET_NATIVE(Basis)
		SETGET_NATIVE(Transform3D)
		SETGET_NATIVE(Projection)
		SETGET_NATIVE(Color)
		SETGET_NATIVE(Array)
		SETGET_NATIVE(Dictionary)
		SETGET_NATIVE(Vector<uint8_t>)
		SETGET_NATIVE(Vector<int32_t>)
		SETGET_NATIVE(Vector<int64_t>)
		SETGET_NATIVE(Vector<float>)
		SETGET_NATIVE(Vector<double>)
		SETGET_NATIVE(Vector<String>)
		SETGET_NATIVE(Vector<Vector2>)
		SETGET_NATIVE(Vector<Vector3>)
		SETGET_NATIVE(Vector<Color>)
		SETGET_NATIVE(Vector<Vector4>)
#undef SETGET_NATIVE
		default:
			ADD_FAILURE() << "no native form for " << Variant::get_type_name(p_value.get_type()).utf8().get_data();
			return nullptr;
	}
}

class SetGetTestObject : public Object {
	OVCLASS(SetGetTestObject, Object);

	int speed = 4;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &SetGetTestObject::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &SetGetTestObject::get_speed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}

public:
	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }

	static void register_once() {
		static const bool registered = (ClassDB::register_class<SetGetTestObject>(), true);
		(void)registered;
	}
};

std::string setget_member_list(const Variant &p_value) {
	List<PropertyInfo> list;
	p_value.get_property_list(&list);
	std::string text;
	for (const PropertyInfo &info : list) {
		text += (text.empty() ? "" : " ") + std::string(info.name.utf8().get_data()) + ":" + Variant::get_type_name(info.type).utf8().get_data();
		EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	}
	return text;
}

} // namespace

/* Named members. */

// The whole catalogue: which types have members, in which order, of which type.
TEST(VariantSetGetNamed, CatalogueListsEachTypesMembersInOrder) {
	std::string expected[Variant::VARIANT_MAX];
	expected[Variant::VECTOR2] = "x:float y:float";
	expected[Variant::VECTOR2I] = "x:int y:int";
	expected[Variant::VECTOR3] = "x:float y:float z:float";
	expected[Variant::VECTOR3I] = "x:int y:int z:int";
	expected[Variant::VECTOR4] = "x:float y:float z:float w:float";
	expected[Variant::VECTOR4I] = "x:int y:int z:int w:int";
	expected[Variant::RECT2] = "position:Vector2 size:Vector2 end:Vector2";
	expected[Variant::RECT2I] = "position:Vector2i size:Vector2i end:Vector2i";
	expected[Variant::AABB] = "position:Vector3 size:Vector3 end:Vector3";
	expected[Variant::TRANSFORM2D] = "x:Vector2 y:Vector2 origin:Vector2";
	expected[Variant::PLANE] = "x:float y:float z:float d:float normal:Vector3";
	expected[Variant::QUATERNION] = "x:float y:float z:float w:float";
	expected[Variant::BASIS] = "x:Vector3 y:Vector3 z:Vector3";
	expected[Variant::TRANSFORM3D] = "basis:Basis origin:Vector3";
	expected[Variant::PROJECTION] = "x:Vector4 y:Vector4 z:Vector4 w:Vector4";
	expected[Variant::COLOR] = "r:float g:float b:float a:float r8:int g8:int b8:int a8:int h:float s:float v:float ok_hsl_h:float ok_hsl_s:float ok_hsl_l:float";

	int total = 0;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (i == Variant::OBJECT || i == Variant::DICTIONARY) {
			continue; // They list an object's properties and a dictionary's keys.
		}
		const Variant::Type type = Variant::Type(i);
		EXPECT_EQ(setget_member_list(setget_default(type)), expected[i]) << Variant::get_type_name(type).utf8().get_data();
		total += int(VariantMemberTables::named_member_names[i].size());
	}
	EXPECT_EQ(total, 62);
}

TEST(VariantSetGetNamed, QueriesMatchNamesByIdentity) {
	struct Case {
		Variant::Type type;
		const char *name;
		Variant::Type member_type;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "x", Variant::FLOAT },
		{ Variant::VECTOR2, "z", Variant::NIL },
		{ Variant::VECTOR2, "X", Variant::NIL },
		{ Variant::VECTOR4I, "w", Variant::INT },
		{ Variant::COLOR, "r8", Variant::INT },
		{ Variant::COLOR, "x", Variant::NIL },
		{ Variant::RECT2, "end", Variant::VECTOR2 },
		{ Variant::TRANSFORM2D, "position", Variant::NIL },
		{ Variant::TRANSFORM3D, "basis", Variant::BASIS },
		{ Variant::PROJECTION, "w", Variant::VECTOR4 },
		{ Variant::PLANE, "normal", Variant::VECTOR3 },
		{ Variant::STRING, "length", Variant::NIL },
		{ Variant::ARRAY, "x", Variant::NIL },
		{ Variant::OBJECT, "x", Variant::NIL },
	};
	ReportCapture capture;
	for (const Case &c : cases) {
		const bool exists = c.member_type != Variant::NIL;
		EXPECT_EQ(Variant::has_member(c.type, c.name), exists) << c.name;
		EXPECT_EQ(Variant::get_member_type(c.type, c.name), c.member_type) << c.name;
		EXPECT_EQ(Variant::get_member_validated_setter(c.type, c.name) != nullptr, exists) << c.name;
		EXPECT_EQ(Variant::get_member_validated_getter(c.type, c.name) != nullptr, exists) << c.name;
		EXPECT_EQ(Variant::get_member_ptr_setter(c.type, c.name) != nullptr, exists) << c.name;
		EXPECT_EQ(Variant::get_member_ptr_getter(c.type, c.name) != nullptr, exists) << c.name;
	}
	EXPECT_EQ(capture.count(), 0u) << "a missing member is no fault";
}

TEST(VariantSetGetNamed, TypeNumbersOutOfRangeAreReported) {
	ReportCapture capture;
	const Variant::Type bad = Variant::VARIANT_MAX;
	EXPECT_FALSE(Variant::has_member(bad, "x"));
	EXPECT_EQ(Variant::get_member_type(bad, "x"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_validated_setter(bad, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_validated_getter(bad, "x"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_setter(Variant::Type(-1), "x"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_getter(bad, "x"), nullptr);
	ASSERT_EQ(capture.count(), 6u);
	EXPECT_EQ(capture.reports[0].function, "has_member");
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.reports[0].file, "core/variant/variant_setget.cpp");
	EXPECT_EQ(capture.reports[4].error, "Index p_type = 4294967295 is out of bounds (Variant::VARIANT_MAX = 39).") << "compared unsigned";
}

// Every member through its three setters and three getters: they must leave the same base and give
// the same member.
TEST(VariantSetGetNamed, TheThreeFormsOfEveryMemberAgree) {
	auto sample_of = [](Variant::Type p_type) -> Variant {
		switch (p_type) {
			case Variant::FLOAT:
				return 0.75;
			case Variant::INT:
				return 77;
			case Variant::VECTOR2:
				return Vector2(1.5, -2);
			case Variant::VECTOR2I:
				return Vector2i(3, -4);
			case Variant::VECTOR3:
				return Vector3(1, -2, 3.5);
			case Variant::VECTOR4:
				return Vector4(1, -2, 3, 4.5);
			case Variant::BASIS:
				return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
			default:
				ADD_FAILURE() << "no sample";
				return Variant();
		}
	};
	int checked = 0;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		// A colour with distinct channels, so that each colour model has something to keep.
		const Variant start = type == Variant::COLOR ? Variant(Color(0.2, 0.4, 0.6, 0.5)) : setget_default(type);
		const LocalVector<StringName> &names = VariantMemberTables::named_member_names[i];
		for (uint32_t m = 0; m < names.size(); m++) {
			const StringName &name = names[m];
			const std::string what = std::string(Variant::get_type_name(type).utf8().get_data()) + "." + String(name).utf8().get_data();
			const Variant::Type member_type = Variant::get_member_type(type, name);
			Variant sample = sample_of(member_type);

			Variant checked_base = start;
			bool valid = false;
			checked_base.set_named(name, sample, valid);
			EXPECT_TRUE(valid) << what;
			Variant validated_base = start;
			Variant::get_member_validated_setter(type, name)(&validated_base, &sample);
			Variant pointer_base = start;
			Variant::get_member_ptr_setter(type, name)(setget_native(pointer_base), setget_native(sample));
			EXPECT_TRUE(validated_base == checked_base) << what;
			EXPECT_TRUE(pointer_base == checked_base) << what;

			const Variant read = checked_base.get_named(name, valid);
			EXPECT_TRUE(valid) << what;
			ASSERT_EQ(read.get_type(), member_type) << what;
			Variant validated_read = sample_of(member_type);
			Variant::get_member_validated_getter(type, name)(&checked_base, &validated_read);
			Variant pointer_read = sample_of(member_type);
			Variant::get_member_ptr_getter(type, name)(setget_native(checked_base), setget_native(pointer_read));
			EXPECT_TRUE(validated_read == read) << what;
			EXPECT_TRUE(pointer_read == read) << what;

			// A colour model channel goes through the model and comes back close; the rest exactly.
			if (type == Variant::COLOR && member_type == Variant::FLOAT && m >= 8) {
				EXPECT_NEAR(double(read), double(sample), 1e-4) << what;
			} else {
				EXPECT_TRUE(read == sample) << what;
			}
			checked++;
		}
	}
	EXPECT_EQ(checked, 62);
}

TEST(VariantSetGetNamed, NumbersConvertAsTheMemberRequires) {
	struct Case {
		const char *what;
		Variant base;
		const char *member;
		Variant value;
		Variant expected;
	};
	const Case cases[] = {
		{ "an int into a float component", Vector2(), "x", 3, Vector2(3, 0) },
		{ "an int reaches a float directly, not through a double", Vector3(), "z", setget_int_past_midpoint, Vector3(0, 0, setget_float_rounded_up) },
		{ "a double is rounded to a float", Vector2(), "y", 0.1, Vector2(0, 0.1f) },
		{ "a float truncates toward zero", Vector2i(), "x", 2.9, Vector2i(2, 0) },
		{ "negative floats too", Vector2i(), "x", -2.9, Vector2i(-2, 0) },
		{ "an int keeps its low 32 bits", Vector2i(), "y", (int64_t(1) << 32) + 7, Vector2i(0, 7) },
		{ "NaN becomes the shared conversion's minimum", Vector3i(), "x", setget_nan, Vector3i(INT32_MIN, 0, 0) },
		{ "an out-of-range float too", Vector4i(), "w", 1e20, Vector4i(0, 0, 0, INT32_MIN) },
		{ "a plane's d", Plane(), "d", 2, Plane(0, 0, 0, 2) },
		{ "a plane's x is its normal's", Plane(0, 0, 0, 5), "x", 1.5, Plane(1.5, 0, 0, 5) },
		{ "a quaternion's w", Quaternion(), "w", 0.5, Quaternion(0, 0, 0, 0.5) },
		{ "an 8-bit channel divides by 255", Color(0, 0, 0, 1), "r8", 128, Color(128 / 255.0f, 0, 0, 1) },
		{ "and clamps above", Color(0, 0, 0, 1), "g8", 300, Color(0, 1, 0, 1) },
		{ "and below", Color(1, 1, 1, 1), "b8", -5, Color(1, 1, 0, 1) },
		{ "a float channel value truncates first", Color(0, 0, 0, 1), "a8", 127.9, Color(0, 0, 0, 127 / 255.0f) },
		{ "a NaN channel value clamps to 0", Color(1, 1, 1, 1), "r8", setget_nan, Color(0, 1, 1, 1) },
		{ "an int reaches a float channel directly", Color(), "r", setget_int_past_midpoint, Color(setget_float_rounded_up, 0, 0, 1) },
	};
	for (const Case &c : cases) {
		Variant base = c.base;
		bool valid = false;
		base.set_named(c.member, c.value, valid);
		EXPECT_TRUE(valid) << c.what;
		EXPECT_TRUE(base == c.expected) << c.what << ": " << setget_text(base);
	}
}

TEST(VariantSetGetNamed, EightBitChannelsReadRoundedAndClamped) {
	struct Case {
		float channel;
		int64_t expected;
	};
	const Case cases[] = { { 0.5f, 128 }, { 1.5f, 255 }, { -0.2f, 0 }, { 1e30f, 255 }, { -1e30f, 0 }, { float(setget_nan), 0 }, { 1.0f / 255.0f, 1 } };
	for (const Case &c : cases) {
		const Variant color = Color(c.channel, 0, 0, 1);
		bool valid = false;
		EXPECT_EQ(int64_t(color.get_named("r8", valid)), c.expected) << c.channel;
		int64_t native = -1;
		Variant::get_member_ptr_getter(Variant::COLOR, "r8")(VariantInternal::get_color(&color), &native);
		EXPECT_EQ(native, c.expected) << c.channel;
	}
}

TEST(VariantSetGetNamed, ComputedMembers) {
	bool valid = false;
	Variant rect = Rect2(2, 3, 1, 1);
	rect.set_named("end", Vector2(10, 10), valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(*VariantInternal::get_rect2(&rect), Rect2(2, 3, 8, 7)) << "the position stays, the size follows the end";
	rect.set_named("end", Vector2(0, 0), valid);
	EXPECT_EQ(VariantInternal::get_rect2(&rect)->size, Vector2(-2, -3)) << "an end before the position gives a negative size";

	Variant rect_i = Rect2i(1, 1, 2, 2);
	EXPECT_EQ(Vector2i(rect_i.get_named("end", valid)), Vector2i(3, 3));
	rect_i.set_named("end", Vector2i(INT32_MIN, 5), valid);
	EXPECT_EQ(VariantInternal::get_rect2i(&rect_i)->size, Vector2i(INT32_MAX, 4)) << "integer ends wrap, as the vector arithmetic does";

	Variant box = ::AABB(Vector3(1, 1, 1), Vector3(1, 1, 1));
	box.set_named("end", Vector3(4, 5, 6), valid);
	EXPECT_EQ(*VariantInternal::get_aabb(&box), ::AABB(Vector3(1, 1, 1), Vector3(3, 4, 5)));

	Variant basis = Basis();
	EXPECT_EQ(Vector3(basis.get_named("x", valid)), Vector3(1, 0, 0));
	basis.set_named("y", Vector3(1, 2, 3), valid);
	const Basis &b = *VariantInternal::get_basis(&basis);
	EXPECT_EQ(b.rows[0], Vector3(1, 1, 0)) << "y is the second column";
	EXPECT_EQ(b.rows[1], Vector3(0, 2, 0));
	EXPECT_EQ(b.rows[2], Vector3(0, 3, 1));

	Variant plane = Plane(1, 2, 3, 4);
	plane.set_named("normal", Vector3(7, 8, 9), valid);
	EXPECT_EQ(double(plane.get_named("y", valid)), 8.0);
	EXPECT_EQ(double(plane.get_named("d", valid)), 4.0) << "d is apart from the normal";

	// A getter turns a result of another type into the member's type.
	const Variant transform = Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 3));
	Variant result = String("old");
	VariantMemberTables::find_named_member(Variant::TRANSFORM3D, "basis")->getter(&transform, &result);
	ASSERT_EQ(result.get_type(), Variant::BASIS);
	EXPECT_EQ(*VariantInternal::get_basis(&result), Basis(2, 0, 0, 0, 2, 0, 0, 0, 2));
}

TEST(VariantSetGetNamed, ColourModelSettersKeepTheOtherChannels) {
	const Color start(0.2, 0.4, 0.6, 0.5);
	struct Case {
		const char *member;
		float value;
		float (Color::*kept_first)() const;
		float (Color::*kept_second)() const;
		float (Color::*written)() const;
	};
	const Case cases[] = {
		{ "h", 0.9f, &Color::get_s, &Color::get_v, &Color::get_h },
		{ "s", 0.1f, &Color::get_h, &Color::get_v, &Color::get_s },
		{ "v", 0.3f, &Color::get_h, &Color::get_s, &Color::get_v },
		{ "ok_hsl_h", 0.9f, &Color::get_ok_hsl_s, &Color::get_ok_hsl_l, &Color::get_ok_hsl_h },
		{ "ok_hsl_s", 0.2f, &Color::get_ok_hsl_h, &Color::get_ok_hsl_l, &Color::get_ok_hsl_s },
		{ "ok_hsl_l", 0.7f, &Color::get_ok_hsl_h, &Color::get_ok_hsl_s, &Color::get_ok_hsl_l },
	};
	for (const Case &c : cases) {
		Variant color = start;
		bool valid = false;
		color.set_named(c.member, c.value, valid);
		EXPECT_TRUE(valid) << c.member;
		const Color &after = *VariantInternal::get_color(&color);
		EXPECT_NEAR((after.*c.written)(), c.value, 1e-3) << c.member;
		EXPECT_NEAR((after.*c.kept_first)(), (start.*c.kept_first)(), 1e-3) << c.member;
		EXPECT_NEAR((after.*c.kept_second)(), (start.*c.kept_second)(), 1e-3) << c.member;
		EXPECT_EQ(after.a, 0.5f) << c.member;
	}
}

TEST(VariantSetGetNamed, RefusedValuesLeaveTheBase) {
	struct Case {
		Variant base;
		const char *member;
		Variant value;
	};
	const Case cases[] = {
		{ Vector2(1, 2), "x", String("3") },
		{ Vector2i(1, 2), "y", Vector2i() },
		{ Color(0.1, 0.2, 0.3, 0.4), "r8", true },
		{ Transform3D(), "basis", Transform3D() },
		{ Rect2(1, 2, 3, 4), "position", Vector2i(1, 1) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2(1, 1) },
		{ Basis(), "x", Vector3i(1, 1, 1) },
	};
	for (const Case &c : cases) {
		Variant base = c.base;
		bool valid = true;
		base.set_named(c.member, c.value, valid);
		EXPECT_FALSE(valid) << c.member;
		EXPECT_TRUE(base == c.base) << c.member;
	}
}

TEST(VariantSetGetNamed, PropertyListsOfDictionariesAndObjects) {
	Dictionary entries;
	entries[1] = "one";
	entries[String("text")] = 2.5;
	entries[StringName("name")] = Variant();
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::BOOL, "kept"));
	Variant(entries).get_property_list(&list);
	ASSERT_EQ(list.size(), 3);
	auto it = list.begin();
	EXPECT_EQ(it->name, String("kept")) << "entries already in the list stay first";
	++it;
	EXPECT_EQ(it->name, String("text"));
	EXPECT_EQ(it->type, Variant::FLOAT);
	++it;
	EXPECT_EQ(it->name, String("name"));
	EXPECT_EQ(it->type, Variant::NIL);

	ReportCapture capture;
	List<PropertyInfo> none;
	Variant(5).get_property_list(&none);
	EXPECT_EQ(none.size(), 0);
	EXPECT_EQ(capture.count(), 0u);

	SetGetTestObject::register_once();
	SetGetTestObject *object = memnew(SetGetTestObject);
	const Variant value = object;
	List<PropertyInfo> properties;
	value.get_property_list(&properties);
	bool found = false;
	for (const PropertyInfo &info : properties) {
		found = found || info.name == "speed";
	}
	EXPECT_TRUE(found);
	memdelete(object);
	List<PropertyInfo> freed;
	value.get_property_list(&freed);
	EXPECT_EQ(freed.size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
}

// Shut-down empties only the named members; indexed and keyed access keep working.
TEST(VariantSetGetNamed, UnregisteringEmptiesOnlyTheNamedMembers) {
	Variant::_unregister_variant_setters_getters();
	const bool had_member = Variant::has_member(Variant::VECTOR2, "x");
	const std::string color_members = setget_member_list(Color());
	bool valid = false;
	bool oob = false;
	const Variant component = Variant(Vector2(1, 2)).get_indexed(1, valid, oob);
	Dictionary entries;
	entries["k"] = 1;
	const Variant entry = Variant(entries).get_keyed("k", valid);
	VariantMemberTables::register_named_setters_getters();

	EXPECT_FALSE(had_member);
	EXPECT_EQ(color_members, "");
	EXPECT_EQ(double(component), 2.0);
	EXPECT_EQ(int64_t(entry), 1);
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, "x"));
}

/* Indexed access. */

TEST(VariantSetGetIndexed, ElementTypesOfEveryType) {
	const Variant::Type expected[Variant::VARIANT_MAX] = {
		Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL, // Nil, bool, int, float
		Variant::STRING, // String
		Variant::FLOAT, Variant::INT, Variant::NIL, Variant::NIL, // Vector2, Vector2i, Rect2, Rect2i
		Variant::FLOAT, Variant::INT, Variant::VECTOR2, // Vector3, Vector3i, Transform2D
		Variant::FLOAT, Variant::INT, Variant::NIL, Variant::FLOAT, // Vector4, Vector4i, Plane, Quaternion
		Variant::NIL, Variant::VECTOR3, Variant::NIL, Variant::VECTOR4, // AABB, Basis, Transform3D, Projection
		Variant::FLOAT, Variant::NIL, Variant::NIL, Variant::NIL, // Color, StringName, NodePath, RID
		Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL, // Object, Callable, Signal, Dictionary, Array
		Variant::INT, Variant::INT, Variant::INT, Variant::FLOAT, Variant::FLOAT, // byte, int32, int64, float32, float64
		Variant::STRING, Variant::VECTOR2, Variant::VECTOR3, Variant::COLOR, Variant::VECTOR4, // the other packed arrays
	};
	int registered = 0;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		EXPECT_EQ(Variant::get_indexed_element_type(type), expected[i]) << i;
		const bool has = VariantMemberTables::indexed_access_table[i].registered;
		registered += has;
		EXPECT_EQ(Variant::get_member_validated_indexed_setter(type) != nullptr, has) << i;
		EXPECT_EQ(Variant::get_member_validated_indexed_getter(type) != nullptr, has) << i;
		EXPECT_EQ(Variant::get_member_ptr_indexed_setter(type) != nullptr, has) << i;
		EXPECT_EQ(Variant::get_member_ptr_indexed_getter(type) != nullptr, has) << i;
		EXPECT_EQ(VariantMemberTables::indexed_access_table[i].element_usage, i == Variant::ARRAY ? 131072u : 6u) << i;
	}
	EXPECT_EQ(registered, 24);

	ReportCapture capture;
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::Type(40)), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(Variant::Type(40)), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "get_indexed_element_type");
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST(VariantSetGetIndexed, SizeOfEveryIndexableType) {
	Dictionary entries;
	entries[1] = 1;
	entries[2] = 2;
	struct Case {
		Variant value;
		uint64_t size;
	};
	const Case cases[] = {
		{ String("abcd"), 4 },
		{ Vector2(), 2 },
		{ Vector2i(), 2 },
		{ Vector3(), 3 },
		{ Vector3i(), 3 },
		{ Vector4(), 4 },
		{ Vector4i(), 4 },
		{ Quaternion(), 4 },
		{ Color(), 4 },
		{ Transform2D(), 3 },
		{ Basis(), 3 },
		{ Projection(), 4 },
		{ PackedByteArray({ 1, 2, 3, 4, 5 }), 5 },
		{ PackedInt32Array({ 1 }), 1 },
		{ PackedInt64Array(), 0 },
		{ PackedFloat32Array({ 1, 2 }), 2 },
		{ PackedFloat64Array({ 1, 2, 3 }), 3 },
		{ PackedStringArray({ "a" }), 1 },
		{ PackedVector2Array({ Vector2(), Vector2() }), 2 },
		{ PackedVector3Array({ Vector3() }), 1 },
		{ PackedColorArray({ Color(), Color(), Color() }), 3 },
		{ PackedVector4Array({ Vector4() }), 1 },
		{ make_array({ 1, 2, 3 }), 3 },
		{ entries, 2 },
	};
	for (const Case &c : cases) {
		const IndexedAccessInfo &info = VariantMemberTables::indexed_access_table[c.value.get_type()];
		ASSERT_TRUE(info.registered) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
		EXPECT_EQ(info.size_getter(&c.value), c.size) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}
}

// Every indexable type through its three setters and its getters: the same element, the same base.
TEST(VariantSetGetIndexed, TheThreeFormsOfEveryTypeAgree) {
	Dictionary entries;
	entries[1] = "one";
	struct Case {
		Variant base;
		int64_t index;
		Variant element;
	};
	const Case cases[] = {
		{ String("abc"), -1, String("z") },
		{ Vector2(1, 2), 1, 0.5 },
		{ Vector2i(1, 2), 0, 9 },
		{ Vector3(1, 2, 3), 2, 0.25 },
		{ Vector3i(1, 2, 3), 1, -9 },
		{ Vector4(1, 2, 3, 4), 3, 1.5 },
		{ Vector4i(1, 2, 3, 4), 3, 12 },
		{ Quaternion(), 2, 0.75 },
		{ Color(0.1, 0.2, 0.3, 0.4), 3, 0.5 },
		{ Transform2D(), 2, Vector2(5, 6) },
		{ Basis(), 0, Vector3(4, 5, 6) },
		{ Projection(), 1, Vector4(1, 2, 3, 4) },
		{ PackedByteArray({ 1, 2 }), -2, 200 },
		{ PackedInt32Array({ 1, 2 }), 1, -7 },
		{ PackedInt64Array({ 1, 2 }), -1, int64_t(1) << 40 },
		{ PackedFloat32Array({ 1, 2 }), 0, 0.5 },
		{ PackedFloat64Array({ 1, 2 }), -1, 0.1 },
		{ PackedStringArray({ "a", "b" }), -1, String("c") },
		{ PackedVector2Array({ Vector2() }), 0, Vector2(1, 2) },
		{ PackedVector3Array({ Vector3() }), -1, Vector3(1, 2, 3) },
		{ PackedColorArray({ Color(), Color() }), 1, Color(0.5, 0.5, 0.5, 1) },
		{ PackedVector4Array({ Vector4() }), 0, Vector4(4, 3, 2, 1) },
		{ make_array({ 1, 2, 3 }), -2, String("two") },
		{ entries, 1, 11 },
	};
	for (const Case &c : cases) {
		const Variant::Type type = c.base.get_type();
		const std::string what = Variant::get_type_name(type).utf8().get_data();
		// Containers share their record between copies: each form writes into a copy of its own.
		Variant checked_base = c.base.duplicate(true);
		bool valid = false;
		bool oob = true;
		checked_base.set_indexed(c.index, c.element, valid, oob);
		EXPECT_TRUE(valid) << what;
		EXPECT_FALSE(oob) << what;

		Variant validated_base = c.base.duplicate(true);
		oob = true;
		Variant::get_member_validated_indexed_setter(type)(&validated_base, c.index, &c.element, &oob);
		EXPECT_FALSE(oob) << what;

		// Arrays and dictionaries take their elements as values; the rest as natives.
		const bool holds_values = type == Variant::ARRAY || type == Variant::DICTIONARY;
		Variant pointer_base = c.base.duplicate(true);
		Variant element = c.element;
		Variant::get_member_ptr_indexed_setter(type)(setget_native(pointer_base), c.index, holds_values ? &element : setget_native(element));
		EXPECT_TRUE(validated_base == checked_base) << what;
		EXPECT_TRUE(pointer_base == checked_base) << what;
		EXPECT_FALSE(checked_base == c.base) << what << ": the write happened";

		const Variant read = checked_base.get_indexed(c.index, valid, oob);
		EXPECT_TRUE(valid) << what;
		EXPECT_TRUE(read == c.element) << what << ": " << setget_text(read);
		Variant pointer_read = c.element;
		Variant::get_member_ptr_indexed_getter(type)(setget_native(checked_base), c.index, holds_values ? &pointer_read : setget_native(pointer_read));
		EXPECT_TRUE(pointer_read == read) << what;
		Variant validated_read;
		Variant::get_member_validated_indexed_getter(type)(&checked_base, c.index, &validated_read, &oob);
		EXPECT_TRUE(validated_read == read) << what;
	}
}

// Writes by index through Variant::set_indexed: what each family accepts, how it converts, when an
// index is out of bounds and when a write is refused as such.
TEST(VariantSetGetIndexed, WritesAcceptConvertOrRefuse) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(1);
	Array read_only = make_array({ 1, 2 });
	read_only.make_read_only();
	Dictionary read_only_entries;
	read_only_entries[0] = 0;
	read_only_entries.make_read_only();
	Dictionary typed_entries(Dictionary(), Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());

	struct Case {
		const char *what;
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
		Variant expected; // The base after the write; Nil when it stays as it was.
	};
	const Case cases[] = {
		{ "a fixed-size type counts no index from the end", Vector2(1, 2), -1, 5, false, true, Variant() },
		{ "past the end", Vector2(1, 2), 2, 5, false, true, Variant() },
		{ "the index is tested before the value", Vector2(1, 2), 9, String("x"), false, true, Variant() },
		{ "a value that is no number", Vector2(1, 2), 0, String("x"), false, false, Variant() },
		{ "an int reaches a float component directly", Vector2(), 0, setget_int_past_midpoint, true, false, Vector2(setget_float_rounded_up, 0) },
		{ "a float truncates into an integer vector", Vector2i(), 0, 2.7, true, false, Vector2i(2, 0) },
		{ "negative floats too", Vector2i(), 1, -2.7, true, false, Vector2i(0, -2) },
		{ "an int keeps its low 32 bits", Vector3i(), 2, (int64_t(1) << 32) + 5, true, false, Vector3i(0, 0, 5) },
		{ "NaN through the shared conversion", Vector4i(), 0, setget_nan, true, false, Vector4i(INT32_MIN, 0, 0, 0) },
		{ "colour components are not clamped", Color(), 0, 2, true, false, Color(2, 0, 0, 1) },
		{ "a matrix tests the value first", Transform2D(), 7, String("x"), false, false, Variant() },
		{ "a matrix takes only its vector type", Transform2D(), 0, Vector2i(), false, false, Variant() },
		{ "a matrix index out of range", Transform2D(), 3, Vector2(), false, true, Variant() },
		{ "a basis element is a column", Basis(), 1, Vector3(7, 8, 9), true, false, Basis(1, 7, 0, 0, 8, 0, 0, 9, 1) },
		{ "a projection element is a stored vector", Projection(), 3, Vector4(1, 2, 3, 4), true, false, Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 4)) },
		{ "a byte keeps the low 8 bits", PackedByteArray({ 0 }), 0, 300, true, false, PackedByteArray({ 44 }) },
		{ "a float byte truncates to 32 bits first", PackedByteArray({ 0 }), -1, -1.5, true, false, PackedByteArray({ 255 }) },
		{ "a NaN byte", PackedByteArray({ 7 }), 0, setget_nan, true, false, PackedByteArray({ 0 }) },
		{ "a huge float into 64-bit integers", PackedInt64Array({ 0 }), 0, 1e300, true, false, PackedInt64Array({ INT64_MIN }) },
		{ "an int reaches a 32-bit float directly", PackedFloat32Array({ 0 }), 0, setget_int_past_midpoint, true, false, PackedFloat32Array({ setget_float_rounded_up }) },
		{ "an int into 64-bit floats", PackedFloat64Array({ 0 }), 0, 3, true, false, PackedFloat64Array({ 3.0 }) },
		{ "an empty numeric array has no index 0", PackedInt32Array(), 0, 1, false, true, Variant() },
		{ "a numeric array tests the index before the value", PackedInt32Array({ 1 }), 4, String("x"), false, true, Variant() },
		{ "another packed array tests the value first", PackedVector2Array({ Vector2() }), 7, Vector3(), false, false, Variant() },
		{ "and then the index", PackedVector2Array({ Vector2() }), -2, Vector2(), false, true, Variant() },
		{ "an array counts from the end", make_array({ 1, 2, 3 }), -3, 9, true, false, make_array({ 9, 2, 3 }) },
		{ "an array index out of range", make_array({ 1, 2, 3 }), 3, 9, false, true, Variant() },
		{ "a typed array refusing the value is invalid, not valid", typed_ints, 0, String("x"), false, false, Variant() },
		{ "a read-only array is refused, not out of bounds", read_only, 0, 5, false, false, Variant() },
		{ "a dictionary adds the integer key", Dictionary(), 7, 1, true, false, Variant() },
		{ "a read-only dictionary is refused, not out of bounds", read_only_entries, 0, 5, false, false, Variant() },
		{ "a typed dictionary refusing the value", typed_entries, 0, String("x"), false, false, Variant() },
		{ "a type without indexed access", 5, 0, 1, false, false, Variant() },
		{ "a rectangle has no indexed access", Rect2(), 0, 1, false, false, Variant() },
	};
	for (const Case &c : cases) {
		Variant base = c.base.duplicate(true);
		if (c.base.get_type() == Variant::ARRAY && VariantInternal::get_array(&c.base)->is_read_only()) {
			base = c.base; // A duplicate would be writable.
		}
		if (c.base.get_type() == Variant::DICTIONARY && VariantInternal::get_dictionary(&c.base)->is_read_only()) {
			base = c.base;
		}
		const Variant before = base.duplicate(true);
		bool valid = !c.valid;
		bool oob = !c.oob;
		base.set_indexed(c.index, c.value, valid, oob);
		EXPECT_EQ(valid, c.valid) << c.what;
		EXPECT_EQ(oob, c.oob) << c.what;
		if (c.expected.get_type() != Variant::NIL) {
			EXPECT_TRUE(base == c.expected) << c.what << ": " << setget_text(base);
		} else if (!c.valid) {
			EXPECT_TRUE(base == before) << c.what << ": " << setget_text(base);
		}
	}
}

TEST(VariantSetGetIndexed, ReadsByIndex) {
	Dictionary entries;
	entries[5] = "five";
	entries[0] = "zero";
	struct Case {
		const char *what;
		Variant base;
		int64_t index;
		Variant expected; // Nil when out of bounds.
	};
	const Case cases[] = {
		{ "the last character", String("abc"), -1, String("c") },
		{ "past the end", String("abc"), 3, Variant() },
		{ "before the start", String("abc"), -4, Variant() },
		{ "a component", Vector2(1, 2), 1, 2.0 },
		{ "no negative index on vectors", Vector2(1, 2), -1, Variant() },
		{ "a float32 widened exactly", PackedFloat32Array({ 0.1f }), 0, double(0.1f) },
		{ "a 32-bit element sign-extended", PackedInt32Array({ -5 }), 0, -5 },
		{ "a byte zero-extended", PackedByteArray({ 255 }), 0, 255 },
		{ "a basis column", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 2, Vector3(3, 6, 9) },
		{ "a dictionary reads the key, not the position", entries, 0, String("zero") },
		{ "a missing key", entries, 1, Variant() },
	};
	for (const Case &c : cases) {
		bool valid = false;
		bool oob = false;
		const Variant read = c.base.get_indexed(c.index, valid, oob);
		const bool inside = c.expected.get_type() != Variant::NIL;
		EXPECT_EQ(valid, inside) << c.what;
		EXPECT_EQ(oob, !inside) << c.what;
		EXPECT_EQ(read.get_type(), c.expected.get_type()) << c.what;
		EXPECT_TRUE(read == c.expected) << c.what;
	}
	bool valid = true;
	bool oob = true;
	const Variant read = Variant(5).get_indexed(0, valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
	EXPECT_EQ(read.get_type(), Variant::NIL);

	// A result of another type takes the element's type; one out of bounds is left alone.
	Variant result = String("old");
	const Variant bytes = PackedByteArray({ 9 });
	VariantMemberTables::indexed_access_table[Variant::PACKED_BYTE_ARRAY].getter(&bytes, 0, &result, &oob);
	EXPECT_EQ(result.get_type(), Variant::INT);
	VariantMemberTables::indexed_access_table[Variant::PACKED_BYTE_ARRAY].getter(&bytes, 1, &result, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(int64_t(result), 9);
}

// Every form writes a private buffer: strings and vectors that shared it keep their contents.
TEST(VariantSetGetIndexed, SharedBuffersAreDetachedBeforeWriting) {
	const PackedFloat32Array floats({ 1, 2, 3 });
	Variant value = floats;
	bool oob = false;
	const Variant half = 0.5;
	Variant::get_member_validated_indexed_setter(Variant::PACKED_FLOAT32_ARRAY)(&value, 0, &half, &oob);
	bool valid = false;
	value.set_indexed(1, 0.5, valid, oob);
	PackedFloat32Array native = floats;
	const double quarter = 0.25;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_FLOAT32_ARRAY)(&native, -1, &quarter);
	EXPECT_EQ(floats, PackedFloat32Array({ 1, 2, 3 }));
	EXPECT_EQ(*VariantInternal::get_packed_array<float>(&value), PackedFloat32Array({ 0.5, 0.5, 3 }));
	EXPECT_EQ(native, PackedFloat32Array({ 1, 2, 0.25 })) << "the pointer form counts -1 from the end";

	const String text = "abc";
	Variant text_value = text;
	const Variant letter = String("x");
	Variant::get_member_validated_indexed_setter(Variant::STRING)(&text_value, 1, &letter, &oob);
	const Variant nothing = String();
	Variant::get_member_validated_indexed_setter(Variant::STRING)(&text_value, 0, &nothing, &oob);
	EXPECT_EQ(text, String("abc"));
	EXPECT_EQ(*VariantInternal::get_string(&text_value), String("xc")) << "an empty value removes the character";
}

// The validated setter has no validity flag: a write the array refuses is reported by the array and
// changes nothing, and it is not out of bounds.
TEST(VariantSetGetIndexed, ValidatedWritesIntoRefusingArrays) {
	Array read_only = make_array({ 1, 2 });
	read_only.make_read_only();
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	const Variant::ValidatedIndexedSetter setter = Variant::get_member_validated_indexed_setter(Variant::ARRAY);
	const Variant text = String("x");

	ReportCapture capture;
	Variant value = read_only;
	bool oob = true;
	setter(&value, 0, &text, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(int64_t(read_only[0]), 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Array is in read-only state.");

	value = typed;
	setter(&value, 0, &text, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(int64_t(typed[0]), 1);
	const size_t reports = capture.count();
	EXPECT_GT(reports, 1u);

	setter(&value, 1, &text, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(capture.count(), reports) << "an index out of range is told by the flag alone";

	// Reading a read-only array still works.
	bool valid = false;
	EXPECT_EQ(int64_t(Variant(read_only).get_indexed(-1, valid, oob)), 2);
}

/* Keyed access. */

TEST(VariantSetGetKeyed, DictionariesByKey) {
	Dictionary entries;
	entries["a"] = 1;
	Variant value = entries;
	bool valid = true;
	const Variant missing = value.get_keyed("b", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);
	valid = false;
	EXPECT_FALSE(value.has_key("b", valid));
	EXPECT_TRUE(valid) << "a missing key is an answer, not a failure";
	value.set_keyed(Vector2(1, 2), "vector", valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(value.has_key(Vector2(1, 2), valid));
	EXPECT_EQ(setget_text(value.get_keyed(Vector2(1, 2), valid)), "vector");

	entries.make_read_only();
	ReportCapture capture;
	value.set_keyed("a", 2, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(int64_t(entries["a"]), 1);

	const Variant key = "a";
	Variant result;
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&entries, &key, &result);
	EXPECT_EQ(int64_t(result), 1);
	EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&entries, &key));
	EXPECT_EQ(Variant::get_member_validated_keyed_getter(Variant::DICTIONARY), VariantMemberTables::keyed_access_table[Variant::DICTIONARY].getter);
}

TEST(VariantSetGetKeyed, ObjectsByPropertyName) {
	SetGetTestObject::register_once();
	SetGetTestObject *object = memnew(SetGetTestObject);
	Variant value = object;
	bool valid = false;
	EXPECT_TRUE(value.has_key("speed", valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(value.has_key(5, valid)) << "only names name properties";
	EXPECT_TRUE(valid);
	value.set_keyed(StringName("speed"), 9, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_speed(), 9);

	Object *slot = object;
	const Variant key = "speed";
	EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&slot, &key));
	const Variant eleven = 11;
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&slot, &key, &eleven);
	Variant result;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&slot, &key, &result);
	EXPECT_EQ(int64_t(result), 11);

	memdelete(object);
	value.set_keyed("speed", 1, valid);
	EXPECT_FALSE(valid);
	Variant read = value.get_keyed("speed", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(read.get_type(), Variant::NIL);
	valid = true;
	EXPECT_FALSE(value.has_key("speed", valid));
	EXPECT_FALSE(valid);

	ReportCapture capture;
	Object *null_slot = nullptr;
	EXPECT_FALSE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&null_slot, &key));
	EXPECT_FALSE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(nullptr, &key));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.reports[0].function, "ptr_has");
}

TEST(VariantSetGetKeyed, OnlyDictionariesAndObjectsHaveKeys) {
	const Variant values[] = { make_array({ 1 }), 5, String("abc"), Vector2() };
	for (const Variant &base : values) {
		bool valid = true;
		const Variant read = base.get_keyed(0, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(read.get_type(), Variant::NIL);
		Variant copy = base;
		valid = true;
		copy.set_keyed(0, 1, valid);
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(base.has_key(0, valid));
		EXPECT_FALSE(valid);
	}
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::ARRAY), nullptr);
	EXPECT_EQ(Variant::get_member_validated_keyed_setter(Variant::STRING), nullptr);

	ReportCapture capture;
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::VARIANT_MAX), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_member_ptr_keyed_checker");
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (VARIANT_MAX = 39).");
}

/* Duplication. */

TEST(VariantSetGetDuplicate, PackedArraysContainersAndObjects) {
	const Variant source = PackedInt32Array({ 1, 2 });
	Variant copy = source.duplicate(false);
	bool valid = false;
	bool oob = false;
	copy.set_indexed(0, 9, valid, oob);
	EXPECT_EQ(int64_t(source.get_indexed(0, valid, oob)), 1) << "a shallow duplicate of a packed array has its own holder";

	const Array inner = make_array({ 1 });
	const Variant outer = make_array({ inner });
	const Array shallow = outer.duplicate(false);
	const Array deep = outer.duplicate(true);
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));
	EXPECT_FALSE(Array(deep[0]).is_same_instance(inner));
	EXPECT_EQ(Array(deep[0]), inner);

	SetGetTestObject::register_once();
	SetGetTestObject *object = memnew(SetGetTestObject);
	const Variant object_value = object;
	EXPECT_EQ(object_value.duplicate(true).get_validated_object(), object);
	memdelete(object);
}

// 101 levels are copied (depths 0 to 100); the container at depth 101 is empty, with one report.
TEST(VariantSetGetDuplicate, DeepNestingStopsOnceWithAReport) {
	Array self;
	self.push_back(self);
	ReportCapture capture;
	const Variant copy = Variant(self).duplicate(true);
	EXPECT_EQ(capture.count(), 1u);
	ASSERT_GT(capture.count(), 0u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	Array level = copy;
	int depth = 0;
	while (level.size() == 1) {
		level = level[0];
		depth++;
	}
	EXPECT_EQ(depth, 101);
	EXPECT_TRUE(level.is_empty());
	self.clear(); // Breaks the cycle so the record is freed.
}
