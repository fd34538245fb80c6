// The constructor registry and its catalogue: the whole table of counts, argument names and types,
// the queries and their reports, the first-fit choice of `Variant::construct`, the agreement of the
// three call forms on every constructor, and what each family computes or refuses.

#include "core/variant/variant_construct_shared.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_callable.h"
#include "tests/core/variant/variant_native_support.h"
#include "tests/core/variant/variant_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string construct_text(const String &p_text) {
	return p_text.utf8().get_data();
}

// The catalogue as scripts and extensions see it: per type, each constructor's arguments.
struct ConstructCatalogueType {
	const char *name;
	std::vector<const char *> signatures;
};

const ConstructCatalogueType construct_catalogue[Variant::VARIANT_MAX] = {
	{ "Nil", { "()", "(from: Nil)" } },
	{ "bool", { "()", "(from: bool)", "(from: int)", "(from: float)" } },
	{ "int", { "()", "(from: int)", "(from: float)", "(from: bool)", "(from: String)" } },
	{ "float", { "()", "(from: float)", "(from: int)", "(from: bool)", "(from: String)" } },
	{ "String", { "()", "(from: String)", "(from: StringName)", "(from: NodePath)" } },
	{ "Vector2", { "()", "(from: Vector2)", "(from: Vector2i)", "(x: float, y: float)" } },
	{ "Vector2i", { "()", "(from: Vector2i)", "(from: Vector2)", "(x: int, y: int)" } },
	{ "Rect2", { "()", "(from: Rect2)", "(from: Rect2i)", "(position: Vector2, size: Vector2)", "(x: float, y: float, width: float, height: float)" } },
	{ "Rect2i", { "()", "(from: Rect2i)", "(from: Rect2)", "(position: Vector2i, size: Vector2i)", "(x: int, y: int, width: int, height: int)" } },
	{ "Vector3", { "()", "(from: Vector3)", "(from: Vector3i)", "(x: float, y: float, z: float)" } },
	{ "Vector3i", { "()", "(from: Vector3i)", "(from: Vector3)", "(x: int, y: int, z: int)" } },
	{ "Transform2D", { "()", "(from: Transform2D)", "(rotation: float, position: Vector2)", "(rotation: float, scale: Vector2, skew: float, position: Vector2)", "(x_axis: Vector2, y_axis: Vector2, origin: Vector2)" } },
	{ "Vector4", { "()", "(from: Vector4)", "(from: Vector4i)", "(x: float, y: float, z: float, w: float)" } },
	{ "Vector4i", { "()", "(from: Vector4i)", "(from: Vector4)", "(x: int, y: int, z: int, w: int)" } },
	{ "Plane", { "()", "(from: Plane)", "(normal: Vector3)", "(normal: Vector3, d: float)", "(normal: Vector3, point: Vector3)", "(point1: Vector3, point2: Vector3, point3: Vector3)", "(a: float, b: float, c: float, d: float)" } },
	{ "Quaternion", { "()", "(from: Quaternion)", "(from: Basis)", "(axis: Vector3, angle: float)", "(arc_from: Vector3, arc_to: Vector3)", "(x: float, y: float, z: float, w: float)" } },
	{ "AABB", { "()", "(from: AABB)", "(position: Vector3, size: Vector3)" } },
	{ "Basis", { "()", "(from: Basis)", "(from: Quaternion)", "(axis: Vector3, angle: float)", "(x_axis: Vector3, y_axis: Vector3, z_axis: Vector3)" } },
	{ "Transform3D", { "()", "(from: Transform3D)", "(basis: Basis, origin: Vector3)", "(x_axis: Vector3, y_axis: Vector3, z_axis: Vector3, origin: Vector3)", "(from: Projection)" } },
	{ "Projection", { "()", "(from: Projection)", "(from: Transform3D)", "(x_axis: Vector4, y_axis: Vector4, z_axis: Vector4, w_axis: Vector4)" } },
	{ "Color", { "()", "(from: Color)", "(from: Color, alpha: float)", "(r: float, g: float, b: float)", "(r: float, g: float, b: float, a: float)", "(code: String)", "(code: String, alpha: float)" } },
	{ "StringName", { "()", "(from: StringName)", "(from: String)" } },
	{ "NodePath", { "()", "(from: NodePath)", "(from: String)" } },
	{ "RID", { "()", "(from: RID)" } },
	{ "Object", { "()", "(from: Object)", "(from: Nil)" } },
	{ "Callable", { "()", "(from: Callable)", "(object: Object, method: StringName)" } },
	{ "Signal", { "()", "(from: Signal)", "(object: Object, signal: StringName)" } },
	{ "Dictionary", { "()", "(from: Dictionary)", "(base: Dictionary, key_type: int, key_class_name: StringName, key_script: Nil, value_type: int, value_class_name: StringName, value_script: Nil)" } },
	{ "Array", { "()", "(from: Array)", "(base: Array, type: int, class_name: StringName, script: Nil)", "(from: PackedByteArray)", "(from: PackedInt32Array)", "(from: PackedInt64Array)", "(from: PackedFloat32Array)", "(from: PackedFloat64Array)", "(from: PackedStringArray)", "(from: PackedVector2Array)", "(from: PackedVector3Array)", "(from: PackedColorArray)", "(from: PackedVector4Array)" } },
	{ "PackedByteArray", { "()", "(from: PackedByteArray)", "(from: Array)" } },
	{ "PackedInt32Array", { "()", "(from: PackedInt32Array)", "(from: Array)" } },
	{ "PackedInt64Array", { "()", "(from: PackedInt64Array)", "(from: Array)" } },
	{ "PackedFloat32Array", { "()", "(from: PackedFloat32Array)", "(from: Array)" } },
	{ "PackedFloat64Array", { "()", "(from: PackedFloat64Array)", "(from: Array)" } },
	{ "PackedStringArray", { "()", "(from: PackedStringArray)", "(from: Array)" } },
	{ "PackedVector2Array", { "()", "(from: PackedVector2Array)", "(from: Array)" } },
	{ "PackedVector3Array", { "()", "(from: PackedVector3Array)", "(from: Array)" } },
	{ "PackedColorArray", { "()", "(from: PackedColorArray)", "(from: Array)" } },
	{ "PackedVector4Array", { "()", "(from: PackedVector4Array)", "(from: Array)" } },
};

std::string construct_signature(const MethodInfo &p_info) {
	std::string signature = "(";
	bool first = true;
	for (const PropertyInfo &argument : p_info.arguments) {
		if (!first) {
			signature += ", ";
		}
		first = false;
		signature += construct_text(argument.name) + ": " + construct_text(Variant::get_type_name(argument.type));
	}
	return signature + ")";
}

const VariantConstructors::ConstructorRecord &construct_record(Variant::Type p_type, int p_index) {
	return VariantConstructors::construct_data[p_type][p_index];
}

// Runs the checked form of one constructor directly, as `Variant::construct` would once it chose it.
Callable::CallError construct_checked(Variant::Type p_type, int p_index, Variant &r_base, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError ce;
	construct_record(p_type, p_index).construct(r_base, pointers.data(), ce);
	return ce;
}

// Construction by run-time argument types, through the first fitting constructor.
Variant construct_by_arguments(Variant::Type p_type, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr, const Variant &p_base = Variant()) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant base = p_base;
	Callable::CallError ce;
	Variant::construct(p_type, base, pointers.data(), int(pointers.size()), ce);
	if (r_error) {
		*r_error = ce;
	}
	return base;
}

class ConstructTestRef : public RefCounted {
	OVCLASS(ConstructTestRef, RefCounted);
};

// One value of each type with nothing default about it, as the argument of a declared type.
Variant construct_sample(Variant::Type p_type, Object *p_object) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return true;
		case Variant::INT:
			return int64_t(-7);
		case Variant::FLOAT:
			return 2.75;
		case Variant::STRING:
			return String("ff8000");
		case Variant::VECTOR2:
			return Vector2(1.5, -2.25);
		case Variant::VECTOR2I:
			return Vector2i(3, -4);
		case Variant::RECT2:
			return Rect2(1, 2, 3.5, 4.5);
		case Variant::RECT2I:
			return Rect2i(-1, 2, 3, 4);
		case Variant::VECTOR3:
			return Vector3(0.5, 1, -2);
		case Variant::VECTOR3I:
			return Vector3i(5, 6, -7);
		case Variant::TRANSFORM2D:
			return Transform2D(0.5, Vector2(2, 3));
		case Variant::VECTOR4:
			return Vector4(1, -1, 0.25, 8);
		case Variant::VECTOR4I:
			return Vector4i(9, -8, 7, 6);
		case Variant::PLANE:
			return Plane(0, 1, 0, 4);
		case Variant::QUATERNION:
			return Quaternion(Vector3(0, 0, 1), 0.5);
		case Variant::AABB:
			return ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::BASIS:
			return Basis(Vector3(1, 0, 0), 0.25);
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(Vector3(0, 1, 0), 0.5), Vector3(1, 2, 3));
		case Variant::PROJECTION:
			return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
		case Variant::COLOR:
			return Color(0.25, 0.5, 0.75, 0.5);
		case Variant::STRING_NAME:
			return StringName("sample_name");
		case Variant::NODE_PATH:
			return NodePath("a/b:c");
		case Variant::RID:
			return ::RID::from_uint64(42);
		case Variant::OBJECT:
			return p_object;
		case Variant::CALLABLE:
			return Callable(p_object, "get_class");
		case Variant::SIGNAL:
			return Signal(p_object, "script_changed");
		case Variant::DICTIONARY: {
			Dictionary dictionary;
			dictionary[1] = "one";
			return dictionary;
		}
		case Variant::ARRAY: {
			Array array;
			array.push_back(1);
			array.push_back(2.5);
			return array;
		}
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray({ 0, 200, 255 });
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array({ -1, 2 });
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array({ INT64_MIN, 3 });
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array({ 0.1f, -2 });
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array({ 0.1, 1e300 });
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray({ "x", "" });
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array({ Vector2(1, 2) });
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array({ Vector3(1, 2, 3) });
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray({ Color(1, 0, 0) });
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array({ Vector4(1, 2, 3, 4) });
		default:
			return Variant();
	}
}

} // namespace

/* The registry and its catalogue. */

TEST(VariantConstruct, CatalogueMatchesTheExtensionInterface) {
	int total = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		const ConstructCatalogueType &expected = construct_catalogue[type];
		ASSERT_EQ(construct_text(Variant::get_type_name(Variant::Type(type))), expected.name);
		ASSERT_EQ(Variant::get_constructor_count(Variant::Type(type)), int(expected.signatures.size())) << expected.name;
		total += Variant::get_constructor_count(Variant::Type(type));

		List<MethodInfo> list;
		Variant::get_constructor_list(Variant::Type(type), &list);
		ASSERT_EQ(list.size(), int(expected.signatures.size()));
		int index = 0;
		for (const MethodInfo &info : list) {
			EXPECT_EQ(construct_text(info.name), expected.name);
			EXPECT_EQ(construct_signature(info), expected.signatures[index]) << expected.name << " " << index;
			EXPECT_EQ(info.return_val.type, Variant::Type(type));
			EXPECT_EQ(info.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
			EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL));
			EXPECT_EQ(Variant::get_constructor_argument_count(Variant::Type(type), index), info.arguments.size());
			int argument = 0;
			for (const PropertyInfo &property : info.arguments) {
				EXPECT_EQ(Variant::get_constructor_argument_type(Variant::Type(type), index, argument), property.type);
				EXPECT_EQ(Variant::get_constructor_argument_name(Variant::Type(type), index, argument), property.name);
				argument++;
			}
			EXPECT_NE(Variant::get_validated_constructor(Variant::Type(type), index), nullptr);
			EXPECT_NE(Variant::get_ptr_constructor(Variant::Type(type), index), nullptr);
			index++;
		}
	}
	EXPECT_EQ(total, 159);

	// The list is appended to, never cleared first.
	List<MethodInfo> list;
	Variant::get_constructor_list(Variant::NIL, &list);
	Variant::get_constructor_list(Variant::COLOR, &list);
	EXPECT_EQ(list.size(), 9);
}

TEST(VariantConstruct, QueriesReportBadIndices) {
	ReportCapture capture;
	EXPECT_EQ(Variant::get_constructor_count(Variant::VARIANT_MAX), -1);
	EXPECT_EQ(capture.reports.back().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.reports.back().function, "get_constructor_count");

	for (int bad : { -1, 4 }) {
		capture.clear();
		EXPECT_EQ(Variant::get_validated_constructor(Variant::VECTOR2, bad), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(Variant::VECTOR2, bad), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::VECTOR2, bad), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, bad, 0), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, bad, 0), String());
		ASSERT_EQ(capture.count(), 5u);
		EXPECT_EQ(capture.reports[0].error, "Index p_constructor = " + std::to_string(bad) + " is out of bounds ((int)construct_data[p_type].size() = 4).");
	}

	// An argument index outside the constructor's arguments is reported, not a fatal read of the names.
	capture.clear();
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::RECT2I, 4, 4), String());
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::RECT2I, 4, -1), String());
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::TRANSFORM2D, 2, 2), Variant::VARIANT_MAX);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::RECT2I, 4, 2), String("width"));
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::PLANE, 4, 1), String("point"));
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::ARRAY, 2, 3), Variant::NIL);

	capture.clear();
	List<MethodInfo> list;
	Variant::get_constructor_list(Variant::Type(40), &list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(VariantConstruct, RegistrationRefusesMismatchedNames) {
	const int count = Variant::get_constructor_count(Variant::VECTOR2);
	ReportCapture capture;
	VariantConstructors::add_constructor<VariantConstructor<Vector2, double, double>>({ "x" });
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Argument names size mismatch for 'Vector2'.");
	EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), count);
}

// Every constructor gives one value in its three forms: the checked form from arguments of the
// declared types, the validated form from the same values, the pointer form from their native values.
TEST(VariantConstruct, ThreeFormsAgreeOnEveryConstructor) {
	Object *object = memnew(Object);
	alignas(16) uint8_t storage[sizeof(Projection) + sizeof(Variant)];
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		for (int index = 0; index < Variant::get_constructor_count(Variant::Type(type)); index++) {
			const VariantConstructors::ConstructorRecord &record = construct_record(Variant::Type(type), index);
			std::vector<Variant> args;
			for (int i = 0; i < record.argument_count; i++) {
				args.push_back(construct_sample(record.get_argument_type(i), object));
			}
			std::vector<const Variant *> pointers;
			std::vector<const void *> natives;
			for (int i = 0; i < record.argument_count; i++) {
				pointers.push_back(&args[i]);
				natives.push_back(variant_native_pointer(args[i], record.get_argument_type(i)));
			}
			SCOPED_TRACE(construct_text(Variant::get_type_name(Variant::Type(type))) + " constructor " + std::to_string(index));

			Variant checked = String("previous");
			Callable::CallError ce;
			record.construct(checked, pointers.data(), ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(checked.get_type(), Variant::Type(type));

			Variant validated = Vector3(1, 2, 3);
			Variant::get_validated_constructor(Variant::Type(type), index)(&validated, pointers.data());
			EXPECT_TRUE(validated.hash_compare(checked)) << construct_text(validated.stringify()) << " vs " << construct_text(checked.stringify());

			if (type == Variant::NIL && index == 0) {
				continue; // Nil has no native value; its refusal is tested on its own.
			}
			memset(storage, 0xA5, sizeof(storage));
			Variant::get_ptr_constructor(Variant::Type(type), index)(storage, natives.data());
			const Variant native = variant_native_take(Variant::Type(type), storage);
			EXPECT_TRUE(native.hash_compare(checked)) << construct_text(native.stringify()) << " vs " << construct_text(checked.stringify());
		}
	}
	memdelete(object);
}

/* The first-fit choice. */

TEST(VariantConstruct, FirstFitFollowsTheCatalogueOrder) {
	// No arguments: constructor 0 of every type.
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		Callable::CallError ce;
		const Variant value = construct_by_arguments(Variant::Type(type), {}, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(value.get_type(), Variant::Type(type));
	}

	// A float and a Vector2 choose Transform2D(rotation, position).
	const Variant transform = construct_by_arguments(Variant::TRANSFORM2D, { 0.0, Vector2(5, 6) });
	EXPECT_EQ(Transform2D(transform), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(5, 6)));
	// The second argument's type tells the plane and quaternion pairs apart.
	EXPECT_EQ(variant_as<Plane>(construct_by_arguments(Variant::PLANE, { Vector3(0, 2, 0), Vector3(0, 3, 0) })), Plane(Vector3(0, 2, 0), 6));
	EXPECT_EQ(variant_as<Plane>(construct_by_arguments(Variant::PLANE, { Vector3(0, 2, 0), 3 })), Plane(Vector3(0, 2, 0), 3));
	// Ints reach float arguments as floats.
	EXPECT_EQ(variant_as<Vector2>(construct_by_arguments(Variant::VECTOR2, { 3, 4 })), Vector2(3, 4));
	// A String is no number, but has constructors of its own in int and float.
	EXPECT_EQ(int64_t(construct_by_arguments(Variant::INT, { String("-42") })), -42);
	EXPECT_EQ(double(construct_by_arguments(Variant::FLOAT, { StringName("1e3") })), 1000.0);
	// A String converts strictly to Color, so the copy constructor reads the code.
	EXPECT_EQ(variant_as<Color>(construct_by_arguments(Variant::COLOR, { String("#ff0000") })), Color(1, 0, 0));
	EXPECT_EQ(variant_as<Color>(construct_by_arguments(Variant::COLOR, { int64_t(0xff0000ff) })), Color(1, 0, 0));

	// No constructor fits: "Method not found", and the destination stays.
	for (const std::vector<Variant> &args : std::vector<std::vector<Variant>>{ { 1, 2, 3 }, { 1 } }) {
		Callable::CallError ce;
		std::vector<const Variant *> pointers;
		for (const Variant &arg : args) {
			pointers.push_back(&arg);
		}
		Variant base = String("kept");
		Variant::construct(args.size() == 1 ? Variant::STRING : Variant::RID, base, pointers.data(), int(pointers.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
		EXPECT_EQ(base, Variant("kept"));
	}
}

// The record is the caller's: a constructor that leaves it alone on success leaves what was there.
TEST(VariantConstruct, CallErrorRecordIsNeverReset) {
	const Variant text = String("12");
	const Variant *args[1] = { &text };
	Variant base;
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	ce.argument = 3;
	Variant::construct(Variant::INT, base, args, 1, ce);
	EXPECT_EQ(int64_t(base), 12);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.argument, 3);
}

/* Conversions and components. */

struct ConstructValueCase {
	const char *name;
	Variant::Type type;
	std::vector<Variant> args;
	Variant expected;
};

TEST(VariantConstruct, ConversionsAndComponents) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const ConstructValueCase cases[] = {
		{ "bool of NaN is true", Variant::BOOL, { nan }, true },
		{ "bool of -0.0 is false", Variant::BOOL, { -0.0 }, false },
		{ "bool of -1 is true", Variant::BOOL, { -1 }, true },
		{ "int truncates 2.9", Variant::INT, { 2.9 }, 2 },
		{ "int truncates -2.9", Variant::INT, { -2.9 }, -2 },
		{ "int of NaN is the minimum", Variant::INT, { nan }, INT64_MIN },
		{ "int of 1e300 is the minimum", Variant::INT, { 1e300 }, INT64_MIN },
		{ "int of -inf is the minimum", Variant::INT, { -std::numeric_limits<double>::infinity() }, INT64_MIN },
		{ "int of text up to the point", Variant::INT, { String("12.7") }, 12 },
		{ "int of text without digits", Variant::INT, { String("abc") }, 0 },
		{ "int of a name's text", Variant::INT, { StringName("-5") }, -5 },
		{ "float of text", Variant::FLOAT, { String("1e3") }, 1000.0 },
		{ "float of text without a number", Variant::FLOAT, { String("abc") }, 0.0 },
		{ "float of a large int rounds", Variant::FLOAT, { int64_t(9007199254740993LL) }, 9007199254740992.0 },
		{ "String of a path", Variant::STRING, { NodePath("a/b") }, String("a/b") },
		{ "Vector2i keeps the low 32 bits", Variant::VECTOR2I, { int64_t(4294967297LL), -1 }, Vector2i(1, -1) },
		{ "Vector2i truncates", Variant::VECTOR2I, { Vector2(1.9, -1.9) }, Vector2i(1, -1) },
		{ "Vector3i of NaN is the minimum", Variant::VECTOR3I, { Vector3(nan, 1e20, -1.5) }, Vector3i(INT32_MIN, INT32_MIN, -1) },
		{ "Rect2i truncates", Variant::RECT2I, { Rect2(0.5, 0.5, 2.7, 2.7) }, Rect2i(0, 0, 2, 2) },
		{ "Rect2 of components", Variant::RECT2, { 1, 2, 3, 4 }, Rect2(1, 2, 3, 4) },
		{ "Plane keeps the normal unnormalised", Variant::PLANE, { Vector3(0, 2, 0), Vector3(0, 3, 0) }, Plane(Vector3(0, 2, 0), 6) },
		{ "Plane through three points", Variant::PLANE, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, Plane(Vector3(0, 0, -1), 0) },
		{ "Plane through equal points", Variant::PLANE, { Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1) }, Plane(0, 0, 0, 0) },
		{ "Basis of columns", Variant::BASIS, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9) },
		{ "Quaternion of an arc of one direction", Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(2, 0, 0) }, Quaternion(0, 0, 0, 1) },
		{ "Transform3D of a Basis", Variant::TRANSFORM3D, { Basis(Vector3(0, 0, 1), 1.0) }, Transform3D(Basis(Vector3(0, 0, 1), 1.0), Vector3()) },
		{ "Transform2D of a Transform3D", Variant::TRANSFORM2D, { Transform3D(Basis(1, 2, 0, 3, 4, 0, 0, 0, 1), Vector3(5, 6, 7)) }, Transform2D(Vector2(1, 3), Vector2(2, 4), Vector2(5, 6)) },
		{ "Color of three channels is opaque", Variant::COLOR, { 0.5, 0.25, 1 }, Color(0.5, 0.25, 1, 1) },
		{ "Color of a colour and alpha", Variant::COLOR, { Color(1, 0, 0), 0.5 }, Color(1, 0, 0, 0.5) },
		{ "Color of a code without #", Variant::COLOR, { String("ff0000") }, Color(1, 0, 0) },
		{ "Color of a name", Variant::COLOR, { String("red") }, Color::named("red") },
		{ "Color of a code and alpha", Variant::COLOR, { String("#00ff00"), 0.25 }, Color(0, 1, 0, 0.25) },
		{ "StringName of text", Variant::STRING_NAME, { String("name") }, StringName("name") },
		{ "NodePath of text", Variant::NODE_PATH, { String("a/b:c") }, NodePath("a/b:c") },
	};
	for (const ConstructValueCase &c : cases) {
		Callable::CallError ce;
		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		Variant value;
		Variant::construct(c.type, value, pointers.data(), int(pointers.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << c.name;
		EXPECT_TRUE(value.hash_compare(c.expected)) << c.name << ": " << construct_text(value.stringify());
	}

	const Variant quarter_turn = construct_by_arguments(Variant::QUATERNION, { Vector3(0, 0, 2), Math_PI });
	EXPECT_TRUE(variant_as<Quaternion>(quarter_turn).is_equal_approx(Quaternion(0, 0, 1, 0))) << "the axis need not be of unit length";
	const Quaternion half_turn = construct_by_arguments(Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(-1, 0, 0) });
	EXPECT_NEAR(half_turn.w, 0, 1e-6);
	EXPECT_NEAR(half_turn.x, 0, 1e-6) << "the half turn's axis is perpendicular to the start";
}

// Constructors read an int for a 32-bit float through the 64-bit float: one rounding to double, then
// one to float, which differs from rounding the integer to a float directly.
TEST(VariantConstruct, IntReachesFloatComponentsThroughDouble) {
	const int64_t integer = (int64_t(1) << 60) + (int64_t(1) << 36) + 1;
	const float through_double = float(double(integer));
	ASSERT_NE(through_double, float(integer)) << "the two roundings must differ for this test to show anything";

	EXPECT_EQ(variant_as<Vector2>(construct_by_arguments(Variant::VECTOR2, { integer, 0 })).x, through_double);
	EXPECT_EQ(variant_as<Color>(construct_by_arguments(Variant::COLOR, { integer, 0, 0 })).r, through_double);
	// The rotation is a 32-bit float natively.
	const Transform2D rotated = construct_by_arguments(Variant::TRANSFORM2D, { integer, Vector2() });
	EXPECT_EQ(rotated, Transform2D(through_double, Vector2()));
}

TEST(VariantConstruct, RefusalsLeaveTheResult) {
	ReportCapture capture;
	Callable::CallError ce;
	Variant value = construct_by_arguments(Variant::INT, { NodePath("a") }, &ce, Variant(7));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::STRING));
	EXPECT_EQ(value, Variant(7));

	value = construct_by_arguments(Variant::NIL, { 1 }, &ce, Variant(7));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::NIL));
	EXPECT_EQ(value, Variant(7));

	// A String is not among the types String takes from an int.
	value = construct_by_arguments(Variant::STRING, { 1 }, &ce, Variant(7));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(capture.count(), 0u);

	// An unknown colour name is reported and gives opaque black; an alpha is applied all the same.
	const Color nonsense = construct_by_arguments(Variant::COLOR, { String("nonsense"), 0.5 }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(nonsense, Color(0, 0, 0, 0.5));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid color name: nonsense.");

	// Nil has no native value to build.
	capture.clear();
	uint8_t storage[4] = { 1, 2, 3, 4 };
	Variant::get_ptr_constructor(Variant::NIL, 0)(storage, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot ptrcall nil constructor");
	EXPECT_EQ(storage[0], 1);
}

TEST(VariantConstruct, ResultKeepsStorageOfItsOwnType) {
	// A boxed result of the same type keeps its block, in the checked and the validated form.
	Variant transform = Transform3D();
	const Transform3D *block = VariantInternal::get_transform(&transform);
	const Variant basis = Basis(Vector3(0, 1, 0), 1.0);
	const Variant origin = Vector3(1, 2, 3);
	const Variant *args[2] = { &basis, &origin };
	Callable::CallError ce;
	Variant::construct(Variant::TRANSFORM3D, transform, args, 2, ce);
	EXPECT_EQ(VariantInternal::get_transform(&transform), block);
	EXPECT_EQ(variant_as<Transform3D>(transform), Transform3D(Basis(Vector3(0, 1, 0), 1.0), Vector3(1, 2, 3)));
	Variant::get_validated_constructor(Variant::TRANSFORM3D, 0)(&transform, nullptr);
	EXPECT_EQ(VariantInternal::get_transform(&transform), block);
	EXPECT_EQ(variant_as<Transform3D>(transform), Transform3D());

	// A result of another type is released first.
	Variant text = String("released");
	const Variant x = 1.0;
	const Variant *xy[2] = { &x, &x };
	Variant::get_validated_constructor(Variant::VECTOR2, 3)(&text, xy);
	EXPECT_EQ(text, Variant(Vector2(1, 1)));

	// A packed result gets a holder of its own: values that shared the old one keep their elements.
	Variant packed = PackedInt32Array({ 1, 2 });
	const Variant sharing = packed;
	Variant::get_validated_constructor(Variant::PACKED_INT32_ARRAY, 0)(&packed, nullptr);
	EXPECT_EQ(variant_as<PackedInt32Array>(sharing).size(), 2);
	EXPECT_EQ(variant_as<PackedInt32Array>(packed).size(), 0);
}

TEST(VariantConstruct, ArgumentTypesPastTheLastArgument) {
	typedef VariantConstructor<Transform2D, float, Vector2> RotationAndPosition;
	EXPECT_EQ(RotationAndPosition::get_argument_type(0), Variant::FLOAT);
	EXPECT_EQ(RotationAndPosition::get_argument_type(1), Variant::VECTOR2);
	EXPECT_EQ(RotationAndPosition::get_argument_type(2), Variant::NIL);
	EXPECT_EQ(RotationAndPosition::get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(VariantConstructorFromString<int64_t>::get_argument_type(5), Variant::STRING);
	EXPECT_EQ(VariantConstructorObject::get_argument_type(3), Variant::OBJECT);
	EXPECT_EQ(VariantConstructorCallableArgs::get_argument_type(-1), Variant::STRING_NAME);
	EXPECT_EQ(VariantConstructorTypedArray::get_argument_type(4), Variant::NIL);
	EXPECT_EQ(VariantConstructorTypedDictionary::get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(VariantConstructorToArray<PackedColorArray>::get_argument_type(9), Variant::PACKED_COLOR_ARRAY);
	EXPECT_EQ(VariantConstructorFromArray<PackedColorArray>::get_argument_type(9), Variant::ARRAY);
}

/* Objects, callables and signals. */

TEST(VariantConstruct, ObjectConstructors) {
	Callable::CallError ce;
	Variant value = construct_by_arguments(Variant::OBJECT, { 1 }, &ce, Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::NIL)) << "an int reaches Object(from: Nil)";
	EXPECT_EQ(value.get_type(), Variant::OBJECT);
	EXPECT_TRUE(value.is_null());

	value = Variant(5);
	ce = construct_checked(Variant::OBJECT, 1, value, { 1 });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::OBJECT));
	EXPECT_EQ(value.get_type(), Variant::NIL);

	// The checked form takes a reference of a reference-counted object, the pointer form does not.
	ConstructTestRef *ref = memnew(ConstructTestRef);
	const Variant held = ref;
	value = construct_by_arguments(Variant::OBJECT, { held }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ref->get_reference_count(), 2);
	Object *native = nullptr;
	Object *source = ref;
	const void *native_args[1] = { &source };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&native, native_args);
	EXPECT_EQ(native, ref);
	EXPECT_EQ(ref->get_reference_count(), 2);
	const void *null_args[1] = { nullptr };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&native, null_args);
	EXPECT_EQ(native, nullptr);
}

TEST(VariantConstruct, CallableAndSignalFromObjectAndName) {
	ReportCapture capture;
	Callable::CallError ce;
	const Callable unbound = construct_by_arguments(Variant::CALLABLE, { Variant(), String("queue_free") }, &ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(unbound.get_object_id().is_null());
	EXPECT_EQ(unbound.get_method(), StringName("queue_free"));
	EXPECT_EQ(capture.count(), 0u);

	Object *object = memnew(Object);
	const Callable empty = construct_by_arguments(Variant::CALLABLE, { object, String() }, &ce);
	EXPECT_TRUE(empty.is_null());
	EXPECT_EQ(capture.count(), 1u) << "the empty name is reported by the callable";
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// Refused arguments leave the result, for callables and signals alike.
	for (Variant::Type type : { Variant::CALLABLE, Variant::SIGNAL }) {
		Variant value = 5;
		ce = construct_checked(type, 2, value, { 1, String("m") });
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, int(Variant::OBJECT));
		ce = construct_checked(type, 2, value, { object, 1 });
		EXPECT_EQ(ce.argument, 1);
		EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));
		EXPECT_EQ(value, Variant(5));
	}

	// A signal takes id 0 and an empty name as they are.
	capture.clear();
	const Signal signal = construct_by_arguments(Variant::SIGNAL, { Variant(), String() }, &ce);
	EXPECT_TRUE(signal.is_null());
	EXPECT_EQ(capture.count(), 0u);

	// The pointer forms refuse a null object with a report.
	const StringName name = "method";
	const void *args[2] = { nullptr, &name };
	alignas(Callable) uint8_t callable_storage[sizeof(Callable)];
	Variant::get_ptr_constructor(Variant::CALLABLE, 2)(callable_storage, args);
	EXPECT_TRUE(reinterpret_cast<Callable *>(callable_storage)->is_null());
	Variant::get_ptr_destructor(Variant::CALLABLE)(callable_storage);
	alignas(Signal) uint8_t signal_storage[sizeof(Signal)];
	Variant::get_ptr_constructor(Variant::SIGNAL, 2)(signal_storage, args);
	EXPECT_TRUE(reinterpret_cast<Signal *>(signal_storage)->is_null());
	Variant::get_ptr_destructor(Variant::SIGNAL)(signal_storage);
	EXPECT_EQ(capture.count(), 2u);
	memdelete(object);
}

/* Typed containers. */

TEST(VariantConstruct, TypedContainerArgumentsAreCheckedInOrder) {
	const Dictionary base;
	struct Case {
		std::vector<Variant> args;
		int argument;
		Variant::Type expected;
	};
	const Case dictionary_cases[] = {
		{ { Array(), 1, StringName(), Variant(), 1, StringName(), Variant() }, 0, Variant::DICTIONARY },
		{ { base, 1.0, String(), Variant(), 1.0, String(), Variant() }, 1, Variant::INT },
		{ { base, 1, String(), Variant(), 1.0, String(), Variant() }, 2, Variant::STRING_NAME },
		{ { base, 1, StringName(), Variant(), 1.0, String(), Variant() }, 4, Variant::INT },
		{ { base, 1, StringName(), Variant(), 1, String(), Variant() }, 5, Variant::STRING_NAME },
	};
	for (const Case &c : dictionary_cases) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		Variant value = 5;
		Callable::CallError ce;
		construct_record(Variant::DICTIONARY, 2).construct(value, pointers.data(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, int(c.expected));
		EXPECT_EQ(value, Variant(5));
	}

	const Case array_cases[] = {
		{ { Dictionary(), 1, StringName(), Variant() }, 0, Variant::ARRAY },
		{ { Array(), 1.0, StringName(), Variant() }, 1, Variant::INT },
		{ { Array(), 1, NodePath(), Variant() }, 2, Variant::STRING_NAME },
	};
	for (const Case &c : array_cases) {
		Variant value = 5;
		Callable::CallError ce = construct_checked(Variant::ARRAY, 2, value, { c.args[0], c.args[1], c.args[2], c.args[3] });
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, int(c.expected));
		EXPECT_EQ(value, Variant(5));
	}
}

TEST(VariantConstruct, TypedContainersCopyAndConvert) {
	Array base;
	base.push_back(1.5);
	base.push_back(String("7"));
	base.make_read_only();

	// A class name given as a String is interned; the copy is new, writable and typed.
	Variant value;
	Callable::CallError ce = construct_checked(Variant::ARRAY, 2, value, { base, Variant::OBJECT, String("Object"), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) << "floats are no objects";

	Array floats;
	floats.push_back(1);
	floats.push_back(true);
	floats.make_read_only();
	ce = construct_checked(Variant::ARRAY, 2, value, { floats, Variant::FLOAT, String(), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Array typed = value;
	EXPECT_FALSE(typed.is_same_instance(floats));
	EXPECT_FALSE(typed.is_read_only());
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(typed[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(typed[1]), 1.0);

	// A class name for a built-in type is reported by the array, which stays untyped with the elements.
	ReportCapture capture;
	ce = Callable::CallError();
	ce = construct_checked(Variant::ARRAY, 2, value, { floats, Variant::INT, String("Node"), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_GE(capture.count(), 1u);
	EXPECT_FALSE(Array(value).is_typed());
	EXPECT_EQ(Array(value).size(), 2);
}

// Contents that cannot take the typing are a refused base, not an empty container built successfully.
TEST(VariantConstruct, TypedContainerWithUnconvertibleContentsFails) {
	ReportCapture capture;
	Array base;
	base.push_back(Vector2(1, 2));
	Variant value = String("kept");
	Callable::CallError ce = construct_checked(Variant::ARRAY, 2, value, { base, Variant::INT, StringName(), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::ARRAY));
	EXPECT_EQ(value, Variant("kept"));

	Dictionary entries;
	entries[Vector2(1, 2)] = 1;
	ce = Callable::CallError();
	ce = construct_checked(Variant::DICTIONARY, 2, value, { entries, Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::DICTIONARY));
	EXPECT_EQ(value, Variant("kept"));
	EXPECT_GE(capture.count(), 2u) << "the containers still say what could not be converted";

	// An empty base is no failure.
	ce = construct_checked(Variant::ARRAY, 2, value, { Array(), Variant::INT, StringName(), Variant() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Array(value).get_typed_builtin(), uint32_t(Variant::INT));
}

/* Packed arrays. */

TEST(VariantConstruct, PackedFromArrayConvertsEveryElement) {
	ReportCapture capture;
	const Variant::Type packed_types[] = { Variant::PACKED_INT32_ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_FLOAT32_ARRAY };
	const std::vector<std::vector<Variant>> sources = {
		{ 1.9, -1.9, String("12"), true, Variant() },
		{ 256, -1, 300.7 },
		{ StringName("n"), 7, Vector2(1, 2) },
		{ Vector2i(1, 2), Vector3(3, 4, 5), String("x") },
		{ int64_t(0xff0000ff), String("#ff0000"), StringName("red") },
		{ 16777217, true, String("0.5") },
	};
	const std::vector<Variant> expected = {
		PackedInt32Array({ 1, -1, 12, 1, 0 }),
		PackedByteArray({ 0, 255, 44 }),
		PackedStringArray({ "n", "7", "(1.0, 2.0)" }),
		PackedVector2Array({ Vector2(1, 2), Vector2(3, 4), Vector2() }),
		PackedColorArray({ Color(1, 0, 0), Color(1, 0, 0), Color(0, 0, 0, 1) }),
		PackedFloat32Array({ 16777216.0f, 1.0f, 0.5f }),
	};
	for (size_t i = 0; i < sources.size(); i++) {
		Array array;
		for (const Variant &element : sources[i]) {
			array.push_back(element);
		}
		array.make_read_only();
		const Variant arg = array;
		const Variant *args[1] = { &arg };
		// The conversion constructor, and the copy constructor that `Variant::construct` reaches first.
		for (int index : { 2, 1 }) {
			Variant value;
			Callable::CallError ce;
			construct_record(packed_types[i], index).construct(value, args, ce);
			EXPECT_TRUE(value.hash_compare(expected[i])) << i << " " << index << ": " << construct_text(value.stringify());
		}
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantConstruct, ArrayFromPackedAndBack) {
	// Bytes become ints of an untyped array; 32-bit floats are widened as they are.
	const Array bytes = construct_by_arguments(Variant::ARRAY, { PackedByteArray({ 0, 255 }) });
	EXPECT_FALSE(bytes.is_typed());
	EXPECT_EQ(bytes[1], Variant(255));
	Variant value;
	construct_checked(Variant::ARRAY, 6, value, { PackedFloat32Array({ 0.1f }) });
	EXPECT_EQ(double(Array(value)[0]), 0.10000000149011612);

	// The round trip through an Array gives the packed array back, bit for bit, for every packed type.
	Object *object = memnew(Object);
	for (int type = Variant::PACKED_BYTE_ARRAY; type <= Variant::PACKED_VECTOR4_ARRAY; type++) {
		const Variant packed = construct_sample(Variant::Type(type), object);
		Variant array;
		EXPECT_EQ(construct_checked(Variant::ARRAY, 3 + type - Variant::PACKED_BYTE_ARRAY, array, { packed }).error, Callable::CallError::CALL_OK);
		Variant back;
		construct_checked(Variant::Type(type), 2, back, { array });
		EXPECT_TRUE(back.hash_compare(packed, 0, false)) << type;
	}
	memdelete(object);

	// Only the exact packed type, or an Array, is taken by the conversions.
	value = 5;
	Callable::CallError ce = construct_checked(Variant::ARRAY, 3, value, { PackedInt32Array() });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::PACKED_BYTE_ARRAY));
	ce = construct_checked(Variant::ARRAY, 3, value, { Array() });
	EXPECT_EQ(ce.expected, int(Variant::PACKED_BYTE_ARRAY));
	ce = construct_checked(Variant::PACKED_BYTE_ARRAY, 2, value, { PackedByteArray() });
	EXPECT_EQ(ce.expected, int(Variant::ARRAY));
	EXPECT_EQ(value, Variant(5));
}

TEST(VariantConstruct, PackedCopySharesTheBufferUntilWritten) {
	const Variant source = PackedInt32Array({ 1, 2, 3 });
	Variant copy = construct_by_arguments(Variant::PACKED_INT32_ARRAY, { source });
	EXPECT_EQ(VariantInternal::get_packed_array<int32_t>(&copy)->ptr(), VariantInternal::get_packed_array<int32_t>(&source)->ptr());
	VariantInternal::get_packed_array<int32_t>(&copy)->set(0, 9);
	EXPECT_EQ(variant_as<PackedInt32Array>(source)[0], 1);
	EXPECT_NE(VariantInternal::get_packed_array_holder(&copy), VariantInternal::get_packed_array_holder(&source));
}

/* Destructors. */

TEST(VariantConstruct, DestructorTableOutlivesUnregistration) {
	Variant::PTRDestructor before[Variant::VARIANT_MAX];
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		before[type] = Variant::get_ptr_destructor(Variant::Type(type));
		const bool owns = type == Variant::STRING || (type >= Variant::STRING_NAME && type <= Variant::NODE_PATH) || type >= Variant::CALLABLE;
		EXPECT_EQ(before[type] != nullptr, owns) << type;
	}
	Variant::_unregister_variant_destructors();
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(type)), before[type]);
	}

	// A packed string array releases its strings with its last reference only.
	PackedStringArray kept({ String("a"), String("b") });
	alignas(PackedStringArray) uint8_t storage[sizeof(PackedStringArray)];
	new (storage) PackedStringArray(kept);
	Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY)(storage);
	EXPECT_EQ(kept[1], String("b"));
}

/* The callable over a built-in method. */

TEST(VariantConstruct, BuiltinMethodCallablesOrderByUnsignedHash) {
	std::vector<Callable> callables;
	for (int i = 0; i < 16; i++) {
		callables.push_back(Callable(memnew(VariantCallable(Vector2(float(i), 1), "length"))));
	}
	callables.push_back(Callable(memnew(VariantCallable(Vector2(3, 1), "length"))));
	for (const Callable &a : callables) {
		for (const Callable &b : callables) {
			EXPECT_EQ(a < b, a.hash() < b.hash());
			EXPECT_EQ(a == b, a.hash() == b.hash());
		}
	}
	EXPECT_EQ(callables[3], callables[16]); // Equal values, the same method.
}

// Two callables over different values whose hashes collide are not equal: a signal disconnects and
// finds only the callable it was given. The colliding pair is made by hand: a Vector2i hashes its two
// components with murmur3 steps, and the second step is solved for the y that brings a second x to the
// same running hash.
TEST(VariantConstruct, BuiltinMethodCallablesWithCollidingHashesDiffer) {
	constexpr uint32_t C1 = 0xCC9E2D51;
	constexpr uint32_t C2 = 0x1B873593;
	const auto inverse = [](uint32_t p_odd) {
		uint32_t x = p_odd;
		for (int i = 0; i < 5; i++) {
			x *= 2 - p_odd * x;
		}
		return x;
	};
	const auto mix = [](uint32_t p_k) { return std::rotl(p_k * C1, 15) * C2; };
	const auto unmix = [&](uint32_t p_m) { return std::rotr(p_m * inverse(C2), 15) * inverse(C1); };
	const Vector2i first(1, 2);
	const int32_t second_x = 3;
	const uint32_t first_running = hash_murmur3_one_32(uint32_t(first.x), HASH_MURMUR3_SEED);
	const uint32_t second_running = hash_murmur3_one_32(uint32_t(second_x), HASH_MURMUR3_SEED);
	const Vector2i second(second_x, int32_t(unmix(first_running ^ second_running ^ mix(uint32_t(first.y)))));
	ASSERT_EQ(Variant(first).hash(), Variant(second).hash());
	ASSERT_NE(first, second);

	const Callable a(memnew(VariantCallable(first, "length")));
	const Callable b(memnew(VariantCallable(second, "length")));
	ASSERT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	EXPECT_NE(a < b, b < a);
	EXPECT_EQ(a, Callable(memnew(VariantCallable(first, "length"))));
}
