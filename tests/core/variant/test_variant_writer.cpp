// The writer of the text notation: the text of every type, escapes, key order, objects and resources, the
// recursion guard, and write-then-read round trips of every number.

#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>

namespace test_variant_writer {

static std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

static std::string text_of(const Variant &p_value, bool p_compat = true) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, text, nullptr, nullptr, p_compat), OK);
	return u8(text);
}

static Variant read_back(const String &p_text) {
	VariantParser::StreamString stream;
	stream.text = p_text;
	Variant value;
	String err;
	int line = 0;
	EXPECT_EQ(VariantParser::parse(&stream, value, err, line, nullptr, true), OK) << u8(err) << " in " << u8(p_text);
	return value;
}

class WriterTestObject : public RefCounted {
	OVCLASS(WriterTestObject, RefCounted);

	int64_t speed = 0;
	String label;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &WriterTestObject::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &WriterTestObject::get_speed);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &WriterTestObject::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &WriterTestObject::get_label);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		// Shown in the editor but not stored: not written.
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_label", "get_label");
	}

public:
	void set_speed(int64_t p_speed) { speed = p_speed; }
	int64_t get_speed() const { return speed; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

class VariantWriterTest : public testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<WriterTestObject>(); }
};

TEST_F(VariantWriterTest, TextOfEveryType) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);

	PackedStringArray strings;
	strings.push_back("a'b");
	strings.push_back("\t");
	PackedVector2Array vectors;
	vectors.push_back(Vector2(1, 2));
	vectors.push_back(Vector2(0.1f, -3));
	PackedColorArray colors;
	colors.push_back(Color(1, 0.5f, 0, 1));
	PackedInt64Array longs;
	longs.push_back(INT64_MIN);
	PackedFloat32Array floats;
	floats.push_back(0.1f);
	floats.push_back(1.0f / 3.0f);
	PackedFloat64Array doubles;
	doubles.push_back(0.1);
	doubles.push_back(1.0 / 3.0);

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	Array nested;
	nested.push_back(Array());
	nested.push_back(Dictionary());

	struct Case {
		const char *name;
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ "nil", Variant(), "null" },
		{ "bool", true, "true" },
		{ "int", int64_t(INT64_MIN), "-9223372036854775808" },
		{ "whole float", 1.0, "1.0" },
		{ "zero", 0.0, "0.0" },
		{ "negative zero", -0.0, "0.0" },
		{ "large float", 1e20, "1e+20" },
		{ "six digits", 123456.0, "123456.0" },
		{ "seven digits are kept", 1234567.0, "1234567.0" },
		{ "a tenth", 0.1, "0.1" },
		{ "small", 0.00001, "1e-05" },
		{ "a float that six digits would cut", 3.14159265, "3.14159265" },
		{ "a third", 1.0 / 3.0, "0.3333333333333333" },
		{ "infinity", INFINITY, "inf" },
		{ "negative infinity", -INFINITY, "inf_neg" },
		{ "nan", NAN, "nan" },
		{ "String with a line feed and quotes", "a\nb\"c'\\", "\"a\nb\\\"c'\\\\\"" },
		{ "StringName uses the full escape", StringName("a\nb\"c'\a\v"), "&\"a\\nb\\\"c\\'\\a\\v\"" },
		{ "NodePath", NodePath("a/b:c"), "NodePath(\"a/b:c\")" },
		{ "Vector2 has no .0 on whole components", Vector2(1, 2.5f), "Vector2(1, 2.5)" },
		{ "a float component is written in its own precision", Vector2(0.1f, 1.0f / 3.0f), "Vector2(0.1, 0.33333334)" },
		{ "Vector2i", Vector2i(1, -2), "Vector2i(1, -2)" },
		{ "Rect2", Rect2(1, 2, 3, 4), "Rect2(1, 2, 3, 4)" },
		{ "Rect2i", Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ "Vector3", Vector3(1, 2, 3), "Vector3(1, 2, 3)" },
		{ "Vector3i", Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ "Transform2D", t2, "Transform2D(1, 2, 3, 4, 5, 6)" },
		{ "Vector4", Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)" },
		{ "Vector4i", Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ "Plane", Plane(0, 1, 0, 2), "Plane(0, 1, 0, 2)" },
		{ "Quaternion", Quaternion(0, 0, 0, 1), "Quaternion(0, 0, 0, 1)" },
		{ "AABB", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ "Basis by rows", basis, "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ "Transform3D", Transform3D(basis, Vector3(10, 11, 12)), "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)" },
		{ "Projection by columns", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)), "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)" },
		{ "Color", Color(1, 0.5f, 0, 1), "Color(1, 0.5, 0, 1)" },
		{ "empty RID", RID(), "RID()" },
		{ "RID", RID::from_uint64(5), "RID(5)" },
		{ "RID read as signed", RID::from_uint64(UINT64_MAX), "RID(-1)" },
		{ "Callable", Callable(), "Callable()" },
		{ "Signal", Signal(), "Signal()" },
		{ "empty dictionary", Dictionary(), "{}" },
		{ "containers", nested, "[[], {}]" },
		{ "typed array", typed, "Array[int]([1, 2])" },
		{ "empty packed array", PackedInt32Array(), "PackedInt32Array()" },
		{ "string array", strings, "PackedStringArray(\"a\\'b\", \"\\t\")" },
		{ "vector array", vectors, "PackedVector2Array(1, 2, 0.1, -3)" },
		{ "colour array", colors, "PackedColorArray(1, 0.5, 0, 1)" },
		{ "int64 array", longs, "PackedInt64Array(-9223372036854775808)" },
		{ "float32 array", floats, "PackedFloat32Array(0.1, 0.33333334)" },
		{ "float64 array", doubles, "PackedFloat64Array(0.1, 0.3333333333333333)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(text_of(c.value), c.text);
		EXPECT_EQ(u8(c.value.get_construct_string()), c.text);
	}
}

TEST_F(VariantWriterTest, ByteArraysInBothForms) {
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	bytes.push_back(255);
	EXPECT_EQ(text_of(bytes, true), "PackedByteArray(1, 2, 255)");
	EXPECT_EQ(text_of(bytes, false), "PackedByteArray(\"AQL/\")");
	EXPECT_EQ(text_of(PackedByteArray(), false), "PackedByteArray()");
	EXPECT_EQ(PackedByteArray(read_back(String(text_of(bytes, false).c_str()))), bytes);
}

TEST_F(VariantWriterTest, DictionaryKeysAreSorted) {
	Dictionary dict;
	dict["b"] = 1;
	dict["a"] = Dictionary();
	EXPECT_EQ(text_of(dict), "{\n\"a\": {},\n\"b\": 1\n}");

	// Ints before texts (by type number), texts and names by their text, nested entries unindented.
	Dictionary mixed;
	mixed["10"] = 1;
	mixed[StringName("a")] = 2;
	mixed[2] = 3;
	Dictionary inner;
	inner[1] = 1;
	mixed["b"] = inner;
	EXPECT_EQ(text_of(mixed), "{\n2: 3,\n\"10\": 1,\n&\"a\": 2,\n\"b\": {\n1: 1\n}\n}");

	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	typed["k"] = 1;
	EXPECT_EQ(text_of(typed), "Dictionary[String, Variant]({\n\"k\": 1\n})");
	Dictionary objects;
	objects.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "Resource", Variant());
	EXPECT_EQ(text_of(objects), "Dictionary[int, Resource]({})");
}

TEST_F(VariantWriterTest, ObjectsAndResources) {
	Ref<WriterTestObject> object;
	object.instantiate();
	object->set_speed(7);
	object->set_label("not stored");
	// Stored properties only, the object's script among them.
	EXPECT_EQ(text_of(object), "Object(WriterTestObject,\"speed\":7,\"script\":null)\n");

	// The object's text ends its line, also inside a container.
	Array holder;
	holder.push_back(object);
	holder.push_back(1);
	EXPECT_EQ(text_of(holder), "[Object(WriterTestObject,\"speed\":7,\"script\":null)\n, 1]");

	// A resource file is referenced by its path, escaped so that it reads back; a sub-resource path
	// ("::") is not a file, and the object is written in full.
	Ref<Resource> resource;
	resource.instantiate();
	resource->set_path("res://odd \"name\"\\x.ores");
	EXPECT_EQ(text_of(resource), "Resource(\"res://odd \\\"name\\\"\\\\x.ores\")");
	VariantParser::StreamString stream;
	stream.text = String(text_of(resource).c_str());
	VariantParser::Token token;
	String err;
	int line = 0;
	VariantParser::get_token(&stream, token, line, err);
	VariantParser::get_token(&stream, token, line, err);
	VariantParser::get_token(&stream, token, line, err);
	EXPECT_EQ(String(token.value), resource->get_path());

	resource->set_path("res://scene.oscn::Resource_1");
	const std::string full = text_of(resource);
	EXPECT_EQ(full.rfind("Object(Resource,", 0), 0u) << full;
	EXPECT_EQ(full.back(), '\n');

	// The caller's callback names resources its own way.
	struct Names {
		static String name(void *p_ud, const Ref<Resource> &p_resource) { return "SubResource(\"x\")"; }
	};
	String named;
	VariantWriter::write_to_string(resource, named, &Names::name, nullptr);
	EXPECT_EQ(u8(named), "SubResource(\"x\")");

	// A freed object is null.
	Object *plain = memnew(Object);
	const Variant freed = plain;
	memdelete(plain);
	EXPECT_EQ(text_of(freed), "null");
}

TEST_F(VariantWriterTest, RecursionStopsWithPlaceholders) {
	// A chain of 101 arrays is written whole; in a chain of 102 the innermost becomes [].
	for (const int arrays : { 101, 102 }) {
		SCOPED_TRACE(arrays);
		Array outer;
		Array current = outer;
		for (int i = 1; i < arrays; i++) {
			Array next;
			current.push_back(next);
			current = next;
		}
		current.push_back(1);
		ReportCapture reports;
		const std::string text = text_of(outer);
		if (arrays == 101) {
			EXPECT_EQ(text, std::string(101, '[') + "1" + std::string(101, ']'));
			EXPECT_EQ(reports.count(), 0u);
		} else {
			EXPECT_EQ(text, std::string(102, '[') + std::string(102, ']'));
			EXPECT_EQ(reports.count(), 1u);
			EXPECT_TRUE(reports.has_error("Max recursion reached"));
		}
	}

	// A container that holds itself ends too.
	Array cycle;
	cycle.push_back(cycle);
	Dictionary dict_cycle;
	dict_cycle["self"] = dict_cycle;
	ReportCapture reports;
	EXPECT_EQ(text_of(cycle), std::string(102, '[') + std::string(102, ']'));
	const std::string dict_text = text_of(dict_cycle);
	EXPECT_NE(dict_text.find("\"self\": {}"), std::string::npos);
	EXPECT_EQ(reports.count(), 2u);
	cycle.clear();
	dict_cycle.clear();
}

TEST_F(VariantWriterTest, PiecesMakeTheSameText) {
	Dictionary value;
	value["list"] = read_back("[1, 2.5, \"x\", Vector2(1, 2), PackedStringArray(\"a\")]");
	String pieces;
	struct Store {
		static Error add(void *p_ud, const String &p_text) {
			*static_cast<String *>(p_ud) += p_text;
			return ERR_BUG; // Ignored.
		}
	};
	EXPECT_EQ(VariantWriter::write(value, &Store::add, &pieces, nullptr, nullptr), OK);
	EXPECT_EQ(u8(pieces), text_of(value));
}

// Every finite number comes back from its text exactly, in its own precision.
TEST_F(VariantWriterTest, NumbersSurviveWriteThenRead) {
	std::mt19937_64 random(20240611);
	std::vector<double> doubles = { DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_EPSILON, 0.1, 0.2, 0.30000000000000004, 1e22, 1e23, 9007199254740993.0, 5e-324, 2.2250738585072011e-308 };
	std::vector<float> floats = { FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, FLT_EPSILON, 0.1f, 16777217.0f, 3.4028235e38f, 1e-45f, 7.038531e-26f };
	for (int i = 0; i < 100000; i++) {
		const double d = std::bit_cast<double>(random());
		if (std::isfinite(d)) {
			doubles.push_back(d);
		}
		const float f = std::bit_cast<float>(uint32_t(random()));
		if (std::isfinite(f)) {
			floats.push_back(f);
		}
	}

	int failures = 0;
	for (const double d : doubles) {
		String text;
		VariantWriter::write_to_string(d, text);
		const Variant back = read_back(text);
		if (back.get_type() != Variant::FLOAT || double(back) != d) {
			if (failures++ < 5) {
				ADD_FAILURE() << "double " << d << " wrote " << u8(text);
			}
		}
	}
	for (size_t i = 0; i + 1 < floats.size(); i += 2) {
		const Vector2 v(floats[i], floats[i + 1]);
		String text;
		VariantWriter::write_to_string(v, text);
		const Vector2 back = read_back(text);
		if (std::bit_cast<uint32_t>(back.x) != std::bit_cast<uint32_t>(v.x == 0 ? 0.0f : v.x) || std::bit_cast<uint32_t>(back.y) != std::bit_cast<uint32_t>(v.y == 0 ? 0.0f : v.y)) {
			if (failures++ < 10) {
				ADD_FAILURE() << "floats " << v.x << ", " << v.y << " wrote " << u8(text);
			}
		}
	}
	EXPECT_EQ(failures, 0);
}

TEST_F(VariantWriterTest, ValuesSurviveWriteThenRead) {
	Dictionary value;
	value["text"] = "line\nfeed \"quoted\" \\ back \a\v\t\r\f\b";
	value[StringName("name\a\v'")] = NodePath("a/b:c\v");
	value[1] = Vector3(0.1f, 1e-7f, 3e38f);
	value[2.5] = Transform3D(Basis(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f), Vector3(1, 2, 3));
	PackedStringArray strings;
	strings.push_back("\a\v");
	value["strings"] = strings;
	value["nested"] = read_back("[{1: [2, {3: 4}]}, PackedFloat64Array(0.1, 1e300), Color(0.2, 0.4, 0.6, 0.8)]");

	String text;
	ASSERT_EQ(VariantWriter::write_to_string(value, text), OK);
	const Variant back = read_back(text);
	EXPECT_TRUE(back.hash_compare(value)) << u8(text);
}

} // namespace test_variant_writer
