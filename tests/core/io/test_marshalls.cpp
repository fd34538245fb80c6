#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_utility_functions.h"

#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using container_test::make_array;

class MarshallsTestThing : public RefCounted {
	OVCLASS(MarshallsTestThing, RefCounted);

	int64_t count = 0;
	Variant payload;
	String note;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &MarshallsTestThing::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &MarshallsTestThing::get_count);
		ClassDB::bind_method(D_METHOD("set_payload", "payload"), &MarshallsTestThing::set_payload);
		ClassDB::bind_method(D_METHOD("get_payload"), &MarshallsTestThing::get_payload);
		ClassDB::bind_method(D_METHOD("set_note", "note"), &MarshallsTestThing::set_note);
		ClassDB::bind_method(D_METHOD("get_note"), &MarshallsTestThing::get_note);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "payload", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_payload", "get_payload");
		// Shown but not stored: a full object must leave it out.
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "note", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_note", "get_note");
	}

public:
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
	void set_payload(const Variant &p_payload) { payload = p_payload; }
	Variant get_payload() const { return payload; }
	void set_note(const String &p_note) { note = p_note; }
	String get_note() const { return note; }
};

class MarshallsTestAbstract : public Object {
	OVCLASS(MarshallsTestAbstract, Object);
};

void register_test_classes() {
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<MarshallsTestThing>();
	ClassDB::register_abstract_class<MarshallsTestAbstract>();
}

// Encodes in the two passes the callers use and checks that they agree.
Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int measured = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, measured, p_full_objects), OK);
	Bytes bytes(measured > 0 ? measured : 0, 0xCD);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, bytes.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, measured);
	EXPECT_EQ(measured % 4, 0);
	return bytes;
}

Error decode(const Bytes &p_bytes, Variant &r_value, int *r_len = nullptr, bool p_allow_objects = false) {
	return decode_variant(r_value, p_bytes.data(), int(p_bytes.size()), r_len, p_allow_objects);
}

void put32(Bytes &r_bytes, uint32_t p_value) {
	uint8_t word[4];
	encode_uint32(p_value, word);
	r_bytes.insert(r_bytes.end(), word, word + 4);
}

Bytes words(std::initializer_list<uint32_t> p_words) {
	Bytes bytes;
	for (uint32_t word : p_words) {
		put32(bytes, word);
	}
	return bytes;
}

// p_levels arrays, each holding the next; the innermost is empty.
Array nested_arrays(int p_levels) {
	Array outer;
	for (int i = 1; i < p_levels; i++) {
		Array wrapper;
		wrapper.push_back(outer);
		outer = wrapper;
	}
	return outer;
}

} // namespace

TEST(Marshalls, ByteHelpersAreLittleEndianAtAnyAddress) {
	uint8_t buffer[12] = {};
	encode_uint32(0x01020304, buffer + 1);
	EXPECT_EQ(Bytes(buffer + 1, buffer + 5), (Bytes { 0x04, 0x03, 0x02, 0x01 }));
	EXPECT_EQ(decode_uint32(buffer + 1), 0x01020304u);
	encode_uint64(0x0102030405060708ull, buffer + 3);
	EXPECT_EQ(decode_uint64(buffer + 3), 0x0102030405060708ull);
	EXPECT_EQ(buffer[3], 0x08);

	encode_float(1.0f, buffer);
	EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes { 0x00, 0x00, 0x80, 0x3F }));
	EXPECT_EQ(decode_float(buffer), 1.0f);
	encode_double(1.0, buffer + 1);
	EXPECT_EQ(Bytes(buffer + 1, buffer + 9), (Bytes { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }));
	EXPECT_EQ(decode_double(buffer + 1), 1.0);

	const Vector3 vectors[2] = { Vector3(1, 2, 3), Vector3(4, 5, 6) };
	const Vector<float> flat = vector3_to_float32_array(vectors, 2);
	ASSERT_EQ(flat.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(flat[i], float(i + 1));
	}
	EXPECT_TRUE(vector3_to_float32_array(vectors, 0).is_empty());
}

// The exact bytes of values whose layout other programs and stored files rely on.
TEST(Marshalls, WritesTheDocumentedBytes) {
	register_test_classes();
	Array typed_ints;
	typed_ints.set_typed(ContainerType { Variant::INT, StringName(), Ref<Script>() });
	typed_ints.push_back(1);
	PackedStringArray abc;
	abc.push_back("abc");
	PackedStringArray empty_element;
	empty_element.push_back("");

	struct Case {
		const char *what;
		Variant value;
		Bytes bytes;
	} cases[] = {
		{ "nil", Variant(), words({ 0 }) },
		{ "int 5", 5, words({ 2, 5 }) },
		{ "typed int array", typed_ints, words({ 0x1001C, 2, 1, 2, 1 }) },
		{ "int32 max", int64_t(2147483647), words({ 2, 0x7FFFFFFF }) },
		{ "int32 min", int64_t(-2147483647 - 1), words({ 2, 0x80000000 }) },
		{ "2^31 needs 64 bits", int64_t(2147483648ll), words({ 0x10002, 0x80000000, 0 }) },
		{ "float 0.5", 0.5, words({ 3, 0x3F000000 }) },
		{ "float 0.1 needs 64 bits", 0.1, words({ 0x10003, 0x9999999A, 0x3FB99999 }) },
		{ "empty string", String(), words({ 4, 0 }) },
		{ "string abc", String("abc"), words({ 4, 3, 0x00636261 }) },
		{ "string array abc", abc, words({ 34, 1, 4, 0x00636261 }) },
		{ "string array with an empty text", empty_element, words({ 34, 1, 1, 0 }) },
		{ "callable", Callable(), words({ 25 }) },
		{ "null object", static_cast<Object *>(nullptr), words({ 0 }) },
		{ "bool", true, words({ 1, 1 }) },
		{ "vector2 as 32-bit floats", Vector2(1, 2), words({ 5, 0x3F800000, 0x40000000 }) },
		{ "node path", NodePath("/a:b"), words({ 22, 0x80000001, 1, 1, 1, 0x61, 1, 0x62 }) },
		{ "byte array padded", PackedByteArray({ 1, 2, 3, 4, 5 }), words({ 29, 5, 0x04030201, 5 }) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(encode(c.value), c.bytes) << c.what;
	}

	// NaN never equals itself after narrowing, so it always takes 64 bits.
	const Bytes nan = encode(double(NAN));
	ASSERT_EQ(nan.size(), 12u);
	EXPECT_EQ(decode_uint32(nan.data()), 0x10003u);

	// A freed object is written as Nil.
	Object *gone = memnew(Object);
	const Variant dangling = gone;
	memdelete(gone);
	EXPECT_EQ(encode(dangling), words({ 0 }));
}

// Every type comes back equal, and measuring, writing and reading agree on the length.
TEST(Marshalls, EveryTypeRoundTrips) {
	Dictionary dictionary;
	dictionary["key"] = Vector3i(1, -2, 3);
	dictionary[7] = make_array({ 1.5, "x", StringName("name") });
	Dictionary typed_dictionary;
	typed_dictionary.set_typed(ContainerType { Variant::STRING, StringName(), Ref<Script>() }, ContainerType { Variant::FLOAT, StringName(), Ref<Script>() });
	typed_dictionary["a"] = 1.25;
	Projection projection;
	projection.columns[3] = Vector4(1, 2, 3, 4);

	const Variant values[] = {
		Variant(),
		true,
		int64_t(-5),
		int64_t(1) << 40,
		0.25,
		1e300,
		String("héllo wörld"),
		Vector2(1.5, -2),
		Vector2i(3, -4),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(7, 8, 9),
		Transform2D(0.5, Vector2(3, 4)),
		Vector4(1, 2, 3, 4),
		Vector4i(-1, 0, 1, 2),
		Plane(Vector3(0, 1, 0), 5),
		Quaternion(0, 0, 0.6, 0.8),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(), Vector3(10, 20, 30)),
		projection,
		Color(0.1, 0.2, 0.3, 0.4),
		StringName("a_name"),
		NodePath("root/child:prop:sub"),
		NodePath("/abs"),
		RID::from_uint64(123456789012ull),
		Signal(ObjectID(uint64_t(77)), "fired"),
		dictionary,
		typed_dictionary,
		make_array({ 1, make_array({ 2, Array() }), Dictionary() }),
		PackedByteArray({ 9, 8, 7 }),
		PackedInt32Array({ -1, 2 }),
		PackedInt64Array({ int64_t(1) << 50 }),
		PackedFloat32Array({ 0.5f }),
		PackedFloat64Array({ 0.1, -3 }),
		PackedStringArray({ "", "a", "bcde" }),
		PackedVector2Array({ Vector2(1, 2) }),
		PackedVector3Array({ Vector3(1, 2, 3), Vector3() }),
		PackedColorArray({ Color(1, 0, 0, 1) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	for (const Variant &value : values) {
		const Bytes bytes = encode(value);
		Variant back;
		int used = -1;
		ASSERT_EQ(decode(bytes, back, &used), OK) << Variant::get_type_name(value.get_type()).utf8().get_data();
		EXPECT_EQ(used, int(bytes.size())) << Variant::get_type_name(value.get_type()).utf8().get_data();
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_TRUE(back == value) << Variant::get_type_name(value.get_type()).utf8().get_data();
	}
	Variant back;
	ASSERT_EQ(decode(encode(typed_dictionary), back), OK);
	EXPECT_EQ(Dictionary(back).get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

// Cutting a value short anywhere fails without reading past the input and leaves the output as it was.
TEST(Marshalls, TruncatedInputFailsAtEveryLength) {
	Dictionary inner;
	inner["path"] = NodePath("a/b:c");
	inner["s"] = Signal(ObjectID(uint64_t(5)), "sig");
	const Variant value = make_array({ String("text"), Transform3D(), inner, PackedStringArray({ "x", "yz" }), PackedVector3Array({ Vector3(1, 2, 3) }) });
	const Bytes bytes = encode(value);
	for (size_t length = 0; length < bytes.size(); length++) {
		// A copy of exactly that length, so that the sanitizer sees any read beyond it.
		const Bytes prefix(bytes.begin(), bytes.begin() + length);
		Variant out = 42;
		int used = -7;
		EXPECT_NE(decode_variant(out, prefix.data(), int(prefix.size()), &used), OK) << length;
		EXPECT_EQ(out, Variant(42)) << length;
		if (length < 4) {
			EXPECT_EQ(used, -7) << length;
		}
	}
}

TEST(Marshalls, ReadsTheTolerancesOfTheFormat) {
	Variant value;
	int used = 0;
	// Bits 8 to 15 of the header mean nothing.
	ASSERT_EQ(decode(words({ 258, 9 }), value), OK);
	EXPECT_EQ(value, Variant(9));

	// Counts of arrays and dictionaries drop bit 31.
	ASSERT_EQ(decode(words({ 28, 0x80000001, 2, 3 }), value), OK);
	EXPECT_EQ(value, Variant(make_array({ 3 })));
	ASSERT_EQ(decode(words({ 27, 0x80000000 }), value), OK);
	EXPECT_EQ(Dictionary(value).size(), 0);

	// Flag bit 1 of a node path reads one more string as the last subname.
	ASSERT_EQ(decode(words({ 22, 0x80000001, 0, 2, 1, 0x61, 1, 0x62 }), value), OK);
	EXPECT_EQ(value, Variant(NodePath("a:b")));

	// Real-valued types flagged 64-bit are read as doubles and narrowed; Color ignores the flag.
	Bytes vector = words({ 0x10005 });
	uint8_t component[8];
	encode_double(1.5, component);
	vector.insert(vector.end(), component, component + 8);
	encode_double(-2.0, component);
	vector.insert(vector.end(), component, component + 8);
	ASSERT_EQ(decode(vector, value, &used), OK);
	EXPECT_EQ(value, Variant(Vector2(1.5, -2)));
	EXPECT_EQ(used, 20);
	ASSERT_EQ(decode(words({ 0x10014, 0x3F800000, 0, 0, 0x3F800000 }), value), OK);
	EXPECT_EQ(value, Variant(Color(1, 0, 0, 1)));
	ASSERT_EQ(decode(words({ 0x10000 | 37, 1, 0x3F800000, 0, 0, 0x3F800000 }), value), OK);
	EXPECT_EQ(PackedColorArray(value)[0], Color(1, 0, 0, 1));
	Bytes vectors = words({ 0x10000 | 35, 1 });
	encode_double(3.0, component);
	vectors.insert(vectors.end(), component, component + 8);
	vectors.insert(vectors.end(), component, component + 8);
	ASSERT_EQ(decode(vectors, value), OK);
	EXPECT_EQ(PackedVector2Array(value)[0], Vector2(3, 3));

	// A byte array at the very end may lack its padding; the padding still counts.
	Bytes bytes = words({ 29, 5 });
	bytes.insert(bytes.end(), { 1, 2, 3, 4, 5 });
	ASSERT_EQ(decode(bytes, value, &used), OK);
	EXPECT_EQ(used, 16);
	EXPECT_EQ(PackedByteArray(value).size(), 5);
	// A string block may not.
	Bytes text = words({ 4, 3 });
	text.insert(text.end(), { 'a', 'b', 'c' });
	EXPECT_EQ(decode(text, value), ERR_FILE_EOF);
	// An array holding a short byte array and then more elements stops at the missing bytes.
	Bytes nested = words({ 28, 2, 29, 1 });
	nested.push_back(7);
	EXPECT_EQ(decode(nested, value), ERR_INVALID_DATA);
}

TEST(Marshalls, RejectsDamagedInput) {
	struct Case {
		const char *what;
		Bytes bytes;
		Error error;
	} cases[] = {
		{ "three bytes", Bytes { 2, 0, 0 }, ERR_INVALID_DATA },
		{ "type 39", words({ 39 }), ERR_INVALID_DATA },
		{ "node path in the older layout", words({ 22, 1, 0, 0 }), ERR_INVALID_DATA },
		{ "int32 array of 2^29 elements", words({ 30, 1u << 29 }), ERR_INVALID_DATA },
		{ "int64 array count negative", words({ 31, 0xFFFFFFFF }), ERR_INVALID_DATA },
		{ "vector3 array larger than the input", words({ 36, 2, 0, 0, 0 }), ERR_INVALID_DATA },
		{ "byte array larger than the input", words({ 29, 5, 0 }), ERR_INVALID_DATA },
		{ "string length negative", words({ 4, 0xFFFFFFFF }), ERR_FILE_EOF },
		{ "string length overflowing with its padding", words({ 4, 0x7FFFFFFF }), ERR_FILE_EOF },
		{ "string not UTF-8", words({ 4, 2, 0xFFFF }), ERR_INVALID_DATA },
		{ "string array count beyond the data", words({ 34, 0x7FFFFFFF, 1, 0x61 }), ERR_INVALID_DATA },
		{ "array count beyond the data", words({ 28, 0x7FFFFFFF, 0 }), ERR_INVALID_DATA },
		{ "container type 39", words({ 0x1001C, 39, 0 }), ERR_INVALID_DATA },
		{ "dictionary value type short", words({ 0x4001B }), ERR_INVALID_DATA },
		{ "node path with names beyond the data", words({ 22, 0x80000003, 0, 0, 1, 0x61 }), ERR_INVALID_DATA },
		{ "signal without its id", words({ 26, 1, 0x61, 0 }), ERR_INVALID_DATA },
		{ "transform3d short", words({ 18, 0, 0, 0 }), ERR_INVALID_DATA },
	};
	for (const Case &c : cases) {
		Variant value = 1;
		EXPECT_EQ(decode(c.bytes, value), c.error) << c.what;
		EXPECT_EQ(value, Variant(1)) << c.what;
	}
}

TEST(Marshalls, ShortInputAndUnknownTypesReportTheirConditions) {
	Variant value;
	ReportCapture reports;
	EXPECT_EQ(decode(Bytes { 2, 0, 0 }, value), ERR_INVALID_DATA);
	EXPECT_EQ(decode(Bytes {}, value), ERR_INVALID_DATA);
	EXPECT_EQ(decode(words({ 39 }), value), ERR_INVALID_DATA);
	ASSERT_EQ(reports.count(), 3u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(reports.reports[1].error, reports.reports[0].error);
	EXPECT_EQ(reports.reports[2].error, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA");
}

TEST(Marshalls, NestingIsLimitedBothWays) {
	// The outermost array is at depth 0, so 1025 arrays reach depth 1024 and still pass.
	const Array deepest_allowed = nested_arrays(1025);
	const Bytes bytes = encode(deepest_allowed);
	Variant back;
	EXPECT_EQ(decode(bytes, back), OK);

	const Array too_deep = nested_arrays(1026);
	int len = 0;
	EXPECT_EQ(encode_variant(too_deep, nullptr, len), ERR_OUT_OF_MEMORY);
	// Arrays at depths 0 to 1024, then a Nil at depth 1025.
	Bytes deep_bytes;
	for (int i = 0; i < 1025; i++) {
		put32(deep_bytes, 28);
		put32(deep_bytes, 1);
	}
	put32(deep_bytes, 0);
	EXPECT_EQ(decode(deep_bytes, back), ERR_OUT_OF_MEMORY);

	// An array inside itself gives up at the limit instead of recursing forever.
	Array self;
	self.push_back(1);
	self.push_back(self);
	EXPECT_EQ(encode_variant(self, nullptr, len), ERR_OUT_OF_MEMORY);
	self.clear();
}

TEST(Marshalls, ObjectsTravelAsIdsUnlessFullObjectsAreAllowed) {
	register_test_classes();
	Ref<MarshallsTestThing> thing;
	thing.instantiate();
	thing->set_count(1234567890123ll);
	thing->set_payload(make_array({ "inner", 2 }));
	thing->set_note("not stored");

	// Id form: any reader accepts it and gets a placeholder with the id.
	const Bytes as_id = encode(thing);
	ASSERT_EQ(as_id.size(), 12u);
	EXPECT_EQ(decode_uint32(as_id.data()), 0x10018u);
	Variant back;
	ASSERT_EQ(decode(as_id, back), OK);
	Ref<EncodedObjectAsID> placeholder = back;
	ASSERT_TRUE(placeholder.is_valid());
	EXPECT_EQ(placeholder->get_object_id(), thing->get_instance_id());
	Variant again;
	ASSERT_EQ(decode(as_id, again), OK);
	EXPECT_NE(static_cast<Object *>(again), static_cast<Object *>(back));
	ASSERT_EQ(decode(words({ 0x10018, 0, 0 }), back), OK);
	EXPECT_EQ(back.get_type(), Variant::OBJECT);
	EXPECT_EQ(static_cast<Object *>(back), nullptr);

	// Full form: class name and stored properties; the reader must allow objects.
	const Bytes full = encode(thing, true);
	EXPECT_EQ(decode(full, back), ERR_UNAUTHORIZED);
	EXPECT_EQ(decode(words({ 24, 0 }), back), ERR_UNAUTHORIZED);
	int used = 0;
	ASSERT_EQ(decode(full, back, &used, true), OK);
	EXPECT_EQ(used, int(full.size()));
	Ref<MarshallsTestThing> copy = back;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), thing.ptr());
	EXPECT_EQ(copy->get_count(), 1234567890123ll);
	EXPECT_EQ(copy->get_payload(), Variant(make_array({ "inner", 2 })));
	EXPECT_EQ(copy->get_note(), String());
	ASSERT_EQ(decode(words({ 24, 0 }), back, nullptr, true), OK);
	EXPECT_EQ(static_cast<Object *>(back), nullptr);

	// A class that cannot be made is refused on both sides.
	Bytes unknown = words({ 24, 7 });
	unknown.insert(unknown.end(), { 'N', 'o', 'S', 'u', 'c', 'h', 0 });
	put32(unknown, 0);
	EXPECT_EQ(decode(unknown, back, nullptr, true), ERR_INVALID_DATA);
	MarshallsTestAbstract *abstract = memnew(MarshallsTestAbstract);
	int len = 0;
	EXPECT_EQ(encode_variant(Variant(abstract), nullptr, len, true), ERR_INVALID_PARAMETER);
	memdelete(abstract);

	// A script property must be a path to a script.
	Bytes bad_script = words({ 24, 18 });
	bad_script.insert(bad_script.end(), { 'M', 'a', 'r', 's', 'h', 'a', 'l', 'l', 's', 'T', 'e', 's', 't', 'T', 'h', 'i', 'n', 'g', 0, 0 });
	put32(bad_script, 1);
	put32(bad_script, 6);
	bad_script.insert(bad_script.end(), { 's', 'c', 'r', 'i', 'p', 't', 0, 0 });
	Bytes as_int = bad_script;
	put32(as_int, 2);
	put32(as_int, 1);
	EXPECT_EQ(decode(as_int, back, nullptr, true), ERR_INVALID_DATA);
	put32(bad_script, 4);
	put32(bad_script, 6);
	bad_script.insert(bad_script.end(), { '/', 'e', 't', 'c', '/', 'x', 0, 0 });
	{
		ReportCapture reports;
		EXPECT_EQ(decode(bad_script, back, nullptr, true), ERR_INVALID_DATA);
		ASSERT_GE(reports.count(), 1u);
		EXPECT_EQ(reports.reports[0].message, "Invalid script path \"/etc/x\".");
	}
}

TEST(Marshalls, TypedContainersOfObjectsNameThePlaceholderWithoutFullObjects) {
	register_test_classes();
	Array things;
	things.set_typed(ContainerType { Variant::OBJECT, StringName("MarshallsTestThing"), Ref<Script>() });
	Ref<MarshallsTestThing> thing;
	thing.instantiate();
	things.push_back(thing);

	const Bytes bytes = encode(things);
	EXPECT_EQ(decode_uint32(bytes.data()), 0x2001Cu);
	Variant back;
	ASSERT_EQ(decode(bytes, back), OK);
	const Array read = back;
	EXPECT_EQ(read.get_element_type().class_name, StringName("EncodedObjectAsID"));
	ASSERT_EQ(read.size(), 1);
	EXPECT_TRUE(Ref<EncodedObjectAsID>(read[0]).is_valid());

	// With full objects the class name itself is written and read back.
	ASSERT_EQ(decode(encode(things, true), back, nullptr, true), OK);
	EXPECT_EQ(Array(back).get_element_type().class_name, StringName("MarshallsTestThing"));
	EXPECT_TRUE(Ref<MarshallsTestThing>(Array(back)[0]).is_valid());

	// Typed as builtin Object and read without objects, the class is the placeholder as well.
	ASSERT_EQ(decode(words({ 0x1001C, 24, 0 }), back), OK);
	EXPECT_EQ(Array(back).get_element_type().class_name, StringName("EncodedObjectAsID"));
}

TEST(Marshalls, UtilityFunctionsUseTheEncoding) {
	register_test_classes();
	const Variant value = make_array({ 1, "two", Vector2(3, 4) });
	const PackedByteArray bytes = VariantUtilityFunctions::var_to_bytes(value);
	EXPECT_EQ(bytes.size(), int64_t(encode(value).size()));
	EXPECT_EQ(VariantUtilityFunctions::bytes_to_var(bytes), value);
	EXPECT_EQ(VariantUtilityFunctions::bytes_to_var(PackedByteArray()), Variant());

	Ref<MarshallsTestThing> thing;
	thing.instantiate();
	thing->set_count(3);
	const PackedByteArray full = VariantUtilityFunctions::var_to_bytes_with_objects(thing);
	EXPECT_EQ(VariantUtilityFunctions::bytes_to_var(full), Variant());
	const Ref<MarshallsTestThing> copy = VariantUtilityFunctions::bytes_to_var_with_objects(full);
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_count(), 3);

	Array self;
	self.push_back(self);
	EXPECT_TRUE(VariantUtilityFunctions::var_to_bytes(self).is_empty());
	self.clear();
}

TEST(Marshalls, PlaceholderIsARegisteredClass) {
	register_test_classes();
	Ref<EncodedObjectAsID> placeholder;
	placeholder.instantiate();
	EXPECT_EQ(placeholder->get_object_id(), ObjectID());
	placeholder->set("object_id", 99);
	EXPECT_EQ(uint64_t(placeholder->get_object_id()), 99u);
	EXPECT_EQ(placeholder->get("object_id"), Variant(99));
	EXPECT_TRUE(ClassDB::can_instantiate("EncodedObjectAsID"));
	EXPECT_TRUE(ClassDB::is_parent_class("EncodedObjectAsID", "RefCounted"));
}
