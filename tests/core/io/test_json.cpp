#include "core/io/json.h"
#include "core/io/resource_format_binary.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace test_json {

std::string s(const String &p_text) {
	return p_text.utf8().get_data();
}

struct ParseResult {
	Error err = OK;
	Variant value;
	std::string message;
	int line = -1;
};

ParseResult parse(const String &p_text) {
	ParseResult r;
	String message;
	r.err = JSON::_parse_string(p_text, r.value, message, r.line);
	r.message = s(message);
	return r;
}

String nested(const char *p_open, const char *p_inner, const char *p_close, int p_levels) {
	String text;
	for (int i = 0; i < p_levels; i++) {
		text += p_open;
	}
	text += p_inner;
	for (int i = 0; i < p_levels; i++) {
		text += p_close;
	}
	return text;
}

// Texts that parse, with the compact JSON of what they give (keys in parsed order).
TEST(JSONParse, LenientTextsGiveTheirValues) {
	const struct {
		const char *text;
		const char *expected;
	} cases[] = {
		{ "1", "1.0" },
		{ "1E+2", "100.0" },
		{ "007", "7.0" },
		{ "1.", "1.0" },
		{ "-.5", "-0.5" },
		{ "[1,2,]", "[1.0,2.0]" },
		{ "{\"a\":1,}", "{\"a\":1.0}" },
		{ "{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3.0,\"b\":2.0}" },
		{ " \t\r\x01[true,false,null]\n", "[true,false,null]" },
		{ "\"a\\u00e9\\n\\/\\\"\\\\\"", "\"a\u00e9\\n/\\\"\\\\\"" },
		{ "[\"x\\u0000y\"]", "[\"xy\"]" },
		{ "[1]\0garbage", "[1.0]" },
	};
	for (const auto &c : cases) {
		const ParseResult r = parse(String::utf8(c.text));
		ASSERT_EQ(r.err, OK) << c.text << ": " << r.message;
		EXPECT_EQ(s(JSON::stringify(r.value, "", false)), c.expected) << c.text;
	}

	// Numbers are floats always; the exponent and sign survive.
	EXPECT_EQ(parse("1").value.get_type(), Variant::FLOAT);
	const double minus_zero = parse("-0").value;
	EXPECT_TRUE(std::signbit(minus_zero));
	EXPECT_TRUE(std::isinf(double(parse("1e400").value)));

	// Raw control characters and line feeds stay in strings; the surrogate pair is one code point.
	EXPECT_EQ(String(parse("\"a\tb\nc\"").value), String("a\tb\nc"));
	const String smile = parse("\"\\uD83D\\uDE00\"").value;
	ASSERT_EQ(smile.length(), 1);
	EXPECT_EQ(smile[0], char32_t(0x1F600));
}

TEST(JSONParse, ErrorsGiveTheirMessageAndZeroBasedLine) {
	const struct {
		const char *text;
		Error err;
		const char *message;
		int line;
	} cases[] = {
		{ "", ERR_PARSE_ERROR, "Unknown error getting token", 0 },
		{ "   ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 0 },
		{ "0x10", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "[,1]", ERR_PARSE_ERROR, "Expected value, got '',''", 0 },
		{ "{,}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{1:2}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{'a':2}", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "{\"a\" 2}", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\":1 \"b\":2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0 },
		{ "{\"a\":1", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "{\"a\"", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\":", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "[1", ERR_PARSE_ERROR, "Expected ']'", 0 },
		{ "True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ "nan", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'nan'", 0 },
		{ "inf", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'inf'", 0 },
		{ "\"abc", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"ab\\", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\u12g4\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\v\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\uD83D\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\uD83Dx\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\uD83D\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\uDE00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		{ "-", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[-]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "[\n\n", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 2 },
		{ "[\"a\nb\",\n!]", ERR_PARSE_ERROR, "Unexpected character", 2 },
	};
	for (const auto &c : cases) {
		const ParseResult r = parse(String::utf8(c.text));
		EXPECT_EQ(r.err, c.err) << c.text;
		EXPECT_EQ(r.message, c.message) << c.text;
		EXPECT_EQ(r.line, c.line) << c.text;
	}

	// A failing parse leaves the output as it was; trailing text leaves it Nil.
	Variant out = 5;
	String message;
	int line = 0;
	EXPECT_EQ(JSON::_parse_string("[1,", out, message, line), ERR_PARSE_ERROR);
	EXPECT_EQ(int(out), 5);
	EXPECT_EQ(JSON::_parse_string("[1] x", out, message, line), ERR_PARSE_ERROR);
	EXPECT_EQ(out.get_type(), Variant::NIL);
}

// Every number is the engine's float reading of its text, to the bit, whether short or long.
TEST(JSONParse, NumbersReadAsTheFloatReaderReadsThem) {
	const char *numbers[] = {
		"0", "-0", "0.0", "-0.000", "007", "1.", "-.5", "00.00120", "123456789012345", "-123.456789012345",
		"0.1", "0.3", "2.675", "1234567890.123456789", "123456789012345678", "1234567890123456789",
		"0.000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
		"10000000000000000000000", "100000000000000000000000", "9007199254740993", "1e5", "1.5E-3",
		"4.35465e+22", "-72.123456789012345678", "505874924095815681", "1372701600000",
	};
	for (const char *number : numbers) {
		const String text = String(number);
		const ParseResult r = parse(text);
		ASSERT_EQ(r.err, OK) << number;
		const double expected = text.to_float();
		const double got = r.value;
		EXPECT_EQ(std::memcmp(&got, &expected, sizeof(double)), 0) << number;
	}
}

// Arrays are gathered on one stack shared by the nesting levels; a failed text leaves nothing behind.
TEST(JSONParse, NestedArraysKeepTheirElements) {
	EXPECT_EQ(parse("[[1,[2,3]],[4,").err, ERR_PARSE_ERROR);
	const ParseResult r = parse("[[],[1,[2,{\"a\":[3,4]}],5],6]");
	ASSERT_EQ(r.err, OK) << r.message;
	EXPECT_EQ(s(JSON::stringify(r.value, "", false)), "[[],[1.0,[2.0,{\"a\":[3.0,4.0]}],5.0],6.0]");
}

// A key repeated across the objects of one text is one String: its text is held and freed once.
// A repeated key within one object still takes the later value in the place of the first.
TEST(JSONParse, RepeatedKeysShareOneText) {
	const ParseResult r = parse("[{\"name\":1,\"id\":2},{\"id\":3,\"name\":4,\"id\":5},{\"other\":6}]");
	ASSERT_EQ(r.err, OK) << r.message;
	EXPECT_EQ(s(JSON::stringify(r.value, "", false)), "[{\"name\":1.0,\"id\":2.0},{\"id\":5.0,\"name\":4.0},{\"other\":6.0}]");
	const Array list = r.value;
	const Dictionary first = list[0];
	const Dictionary second = list[1];
	const auto key_buffer = [](const Dictionary &p_object, int p_index) {
		return String(p_object.get_key_at_index(p_index)).ptr();
	};
	EXPECT_EQ(key_buffer(first, 0), key_buffer(second, 1)); // "name"
	EXPECT_EQ(key_buffer(first, 1), key_buffer(second, 0)); // "id"
	EXPECT_NE(key_buffer(first, 0), key_buffer(first, 1));
	const ParseResult again = parse("{\"name\":1}");
	EXPECT_NE(key_buffer(again.value, 0), key_buffer(first, 0)) << "texts share nothing";
}

TEST(JSONParse, NestingIsLimited) {
	EXPECT_EQ(parse(nested("[", "1", "]", 1024)).err, OK);
	const ParseResult deep = parse(nested("[", "1", "]", 1025));
	EXPECT_EQ(deep.err, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(deep.message, "JSON structure is too deep");
	// Far deeper text fails the same way without exhausting the stack.
	EXPECT_EQ(parse(nested("{\"a\":", "1", "}", 100000)).err, ERR_OUT_OF_MEMORY);
}

TEST(JSONResource, ParseKeepsTextAndLastError) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->parse("[1,\n2", true), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(s(json->get_error_message()), "Expected ']'");
	EXPECT_EQ(s(json->get_parsed_text()), "[1,\n2");

	EXPECT_EQ(json->parse("\n{\"k\": 2}"), OK);
	EXPECT_EQ(json->get_error_line(), 0) << "a success clears the line";
	EXPECT_EQ(s(json->get_error_message()), "Expected ']'") << "but keeps the last message";
	EXPECT_EQ(s(json->get_parsed_text()), "[1,\n2") << "text is kept only when asked";
	json->set_data(3);
	EXPECT_TRUE(json->get_parsed_text().is_empty());

	ReportCapture capture;
	EXPECT_EQ(int(JSON::parse_string("[7]").operator Array()[0]), 7);
	EXPECT_TRUE(JSON::parse_string("[\n,").is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Parse JSON failed. Error at line 1: Expected value, got '',''");
}

TEST(JSONWrite, ValuesAndFloats) {
	Dictionary inner;
	inner[2] = "b";
	inner[1] = "a";
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(2);
	PackedByteArray bytes;
	bytes.push_back(3);
	const struct {
		Variant value;
		bool full_precision;
		const char *expected;
	} cases[] = {
		{ Variant(), false, "null" },
		{ true, false, "true" },
		{ false, false, "false" },
		{ -5, false, "-5" },
		{ 2.5, false, "2.5" },
		{ 3.0, false, "3.0" },
		{ 0.1, false, "0.1" },
		{ 0.1, true, "0.100000000000000006" },
		{ -0.0, false, "0.0" },
		{ 1e20, false, "100000000000000000000.0" },
		{ 1e-40, false, "0.0" },
		{ 1.0 / 3.0, false, "0.333333333333333" },
		{ INFINITY, false, "1e400" },
		{ -INFINITY, false, "-1e400" },
		{ Vector2(1, 2), false, "\"(1.0, 2.0)\"" },
		{ bytes, false, "\"[3]\"" },
		{ ints, false, "[1,2]" },
		{ inner, false, "{\"1\":\"a\",\"2\":\"b\"}" },
		{ String::utf8("q\"\\\x0b\x01\b\f\n\r\t\u00e9"), false, "\"q\\\"\\\\\x0b\x01\\b\\f\\n\\r\\t\u00e9\"" },
		{ Array(), false, "[]" },
		{ Dictionary(), false, "{}" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(s(JSON::stringify(c.value, "", true, c.full_precision)), c.expected) << s(c.value.operator String());
	}
	EXPECT_EQ(s(JSON::stringify(inner, "", false)), "{\"2\":\"b\",\"1\":\"a\"}") << "unsorted keeps insertion order";

	// Full precision reaches nested floats, and the infinities read back.
	Array floats;
	floats.push_back(0.1);
	floats.push_back(-INFINITY);
	const String text = JSON::stringify(floats, "", true, true);
	EXPECT_EQ(s(text), "[0.100000000000000006,-1e400]");
	const Array back = JSON::parse_string(text);
	EXPECT_TRUE(std::isinf(double(back[1])) && double(back[1]) < 0);

	// NaN has no JSON form: it is written as null with a report, so the text still reads.
	ReportCapture capture;
	EXPECT_EQ(s(JSON::stringify(NAN)), "null");
	EXPECT_EQ(capture.count(), 1u);
}

TEST(JSONWrite, IndentedLayout) {
	Dictionary d;
	Array a;
	a.push_back(1);
	a.push_back(2);
	d["a"] = a;
	EXPECT_EQ(s(JSON::stringify(d, "\t")), "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");
	EXPECT_EQ(s(JSON::stringify(Dictionary(), "\t")), "{\n\n}");
	EXPECT_EQ(s(JSON::stringify(Array(), "\t")), "[]");
}

TEST(JSONWrite, CirclesAndDepthArePlaceholders) {
	ReportCapture capture;
	Array self;
	self.push_back(1);
	self.push_back(self);
	EXPECT_EQ(s(JSON::stringify(self)), "[1,\"[...]\"]");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_markers.has(a.id())\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Converting circular structure to JSON.");
	self.clear(); // Breaks the cycle so the array can be freed.

	Dictionary loop;
	loop["me"] = loop;
	EXPECT_EQ(s(JSON::stringify(loop)), "{\"me\":\"{...}\"}");
	loop.clear();

	// The same container side by side is no circle.
	capture.clear();
	Dictionary shared;
	shared["x"] = 1;
	Array twice;
	twice.push_back(shared);
	twice.push_back(shared);
	EXPECT_EQ(s(JSON::stringify(twice)), "[{\"x\":1},{\"x\":1}]");
	EXPECT_EQ(capture.count(), 0u);

	// 1024 levels are written whole; the value at level 1025 becomes "...".
	Variant deep = 7;
	for (int i = 0; i < 1024; i++) {
		Array wrap;
		wrap.push_back(deep);
		deep = wrap;
	}
	EXPECT_EQ(JSON::stringify(deep), nested("[", "7", "]", 1024));
	Array outer;
	outer.push_back(deep);
	EXPECT_EQ(JSON::stringify(outer), nested("[", "...", "]", 1025));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "JSON structure is too deep. Bailing.");
}

TEST(JSONNative, ScalarsAndCompoundValuesRoundTrip) {
	EXPECT_EQ(s(JSON::from_native(5)), "i:5");
	EXPECT_EQ(s(JSON::from_native(5.0)), "f:5.0");
	EXPECT_EQ(s(JSON::from_native("hi")), "s:hi");
	EXPECT_EQ(s(JSON::from_native(StringName("hi"))), "sn:hi");
	EXPECT_EQ(s(JSON::from_native(NodePath("a/b:c"))), "np:a/b:c");

	// Floats keep every bit, also through text, and the non-finite ones come back.
	const double third = 1.0 / 3.0;
	const Variant values[] = { third, 1e-300, -2.5e300, 0.1, INFINITY, 123456789012345678.0 };
	for (const Variant &v : values) {
		const Variant back = JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(v))));
		ASSERT_EQ(back.get_type(), Variant::FLOAT);
		EXPECT_EQ(double(back), double(v)) << s(JSON::from_native(v));
	}
	EXPECT_TRUE(std::isnan(double(JSON::to_native(JSON::from_native(NAN)))));

	Array untyped;
	untyped.push_back(1);
	untyped.push_back("a");
	EXPECT_EQ(s(JSON::stringify(JSON::from_native(untyped))), "[\"i:1\",\"s:a\"]");
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(3);
	EXPECT_EQ(s(JSON::stringify(JSON::from_native(typed), "", false)), "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:3\"]}");

	PackedVector2Array pv2;
	pv2.push_back(Vector2(1, 2));
	pv2.push_back(Vector2(3, 4));
	Dictionary dict;
	dict[StringName("k")] = Color(0.5, 0.25, 1, 1);
	const Variant compound[] = {
		Vector2(1, 2),
		Vector2i(3, -4),
		Rect2(1, 2, 3, 4),
		Vector3i(1, 2, 3),
		Transform2D(1, Vector2(2, 3)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(), Vector3(1, 2, 3)),
		Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Plane(1, 0, 0, 2),
		Quaternion(0, 0, 0, 1),
		pv2,
		dict,
		typed,
		PackedStringArray({ "x", "y" }),
		PackedInt64Array({ int64_t(1) << 40 }),
	};
	for (const Variant &v : compound) {
		const Variant back = JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(v))));
		EXPECT_EQ(back.get_type(), v.get_type()) << s(v.operator String());
		EXPECT_TRUE(back == v) << s(v.operator String()) << " came back as " << s(back.operator String());
	}
	const Dictionary basis_form = JSON::from_native(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)));
	EXPECT_EQ(s(JSON::stringify(basis_form["args"])), "[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0]") << "column by column";
	EXPECT_EQ(s(JSON::stringify(JSON::from_native(Callable()))), "{\"type\":\"Callable\"}");
	EXPECT_EQ(JSON::to_native(JSON::from_native(Callable())).get_type(), Variant::CALLABLE);
}

TEST(JSONNative, MalformedFormsAreRefused) {
	const struct {
		const char *json;
		const char *message;
	} cases[] = {
		{ "{\"type\":\"Vector3\",\"args\":[1,2]}", "" },
		{ "{\"type\":\"int\"}", "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ "{\"type\":\"bool\"}", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ "{\"args\":[]}", "" },
		{ "1.0", "Variant type \"float\" is not JSON-compliant." },
		{ "\"x:1\"", "Invalid string, the type prefix is not recognized." },
		{ "{\"type\":\"NoSuchThing\"}", "Invalid type \"NoSuchThing\"." },
		{ "{\"type\":\"PackedVector2Array\",\"args\":[1,2,3,4,5]}", "" },
		{ "{\"type\":\"Dictionary\",\"args\":[1]}", "" },
		{ "{\"type\":\"Array\",\"elem_type\":\"Nope\",\"args\":[]}", "Invalid type \"Nope\"." },
		{ "{\"type\":\"JSON\",\"props\":[]}", "" },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		EXPECT_TRUE(JSON::to_native(JSON::parse_string(c.json)).is_null()) << c.json;
		ASSERT_EQ(capture.count(), 1u) << c.json;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.json;
	}
}

TEST(JSONNative, ObjectsOnlyWhenAllowed) {
	ClassDB::register_class<JSON>();
	Ref<JSON> json;
	json.instantiate();
	json->set_data(4);
	ReportCapture capture;
	EXPECT_TRUE(JSON::from_native(json).is_null());
	EXPECT_EQ(capture.count(), 1u);

	const Dictionary form = JSON::from_native(json, true);
	EXPECT_EQ(s(form["type"]), "JSON");
	const String text = JSON::stringify(form);
	EXPECT_NE(text.find("\"data\",\"i:4\""), -1) << s(text);

	capture.clear();
	EXPECT_TRUE(JSON::to_native(JSON::parse_string(text)).is_null()) << "objects stay off by default";
	EXPECT_EQ(capture.count(), 1u);
	const Ref<JSON> made = JSON::to_native(JSON::parse_string(text), true);
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(int(made->get_data()), 4);

	// A class-typed container is an object form too.
	Array of_json;
	of_json.set_typed(Variant::OBJECT, "JSON", Variant());
	capture.clear();
	EXPECT_TRUE(JSON::from_native(of_json).is_null());
	EXPECT_TRUE(JSON::to_native(JSON::parse_string("{\"type\":\"Array\",\"elem_type\":\"JSON\",\"args\":[]}")).is_null());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(JSONNative, DepthIsLimited) {
	Variant deep = Array();
	for (int i = 0; i < 1025; i++) {
		Array wrap;
		wrap.push_back(deep);
		deep = wrap;
	}
	ReportCapture capture;
	const Variant form = JSON::from_native(deep);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Variant is too deep. Bailing.");
	capture.clear();
	const Variant back = JSON::to_native(form);
	EXPECT_EQ(capture.count(), 1u);
	// The innermost array (at depth 1025) comes back empty.
	int levels = 0;
	for (Array a = back; !a.is_empty(); a = a[0]) {
		levels++;
	}
	EXPECT_EQ(levels, 1025);
}

// The binary formats first and the JSON ones after them, as start-up registers them: which saver takes a
// path decides what a save writes, so saves and loads go through the registries.
class JSONFiles : public io_test::FileTest {
protected:
	Ref<ResourceFormatSaverBinary> binary_saver;
	Ref<ResourceFormatLoaderBinary> binary_loader;
	Ref<ResourceFormatLoaderJSON> loader;
	Ref<ResourceFormatSaverJSON> saver;

	void SetUp() override {
		io_test::FileTest::SetUp();
		binary_saver.instantiate();
		binary_loader.instantiate();
		loader.instantiate();
		saver.instantiate();
		ResourceSaver::add_resource_format_saver(binary_saver);
		ResourceLoader::add_resource_format_loader(binary_loader);
		ResourceLoader::add_resource_format_loader(loader);
		ResourceSaver::add_resource_format_saver(saver);
	}

	void TearDown() override {
		ResourceSaver::remove_resource_format_saver(saver);
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceLoader::remove_resource_format_loader(binary_loader);
		ResourceSaver::remove_resource_format_saver(binary_saver);
		io_test::FileTest::TearDown();
	}

	Ref<JSON> load(const char *p_name) {
		return ResourceLoader::load(path(p_name), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	}
};

TEST_F(JSONFiles, LoaderAndSaver) {
	EXPECT_EQ(s(loader->get_resource_type("a/data.JSON")), "JSON");
	EXPECT_EQ(s(loader->get_resource_type("a/data.jsonc")), "");

	Error err = OK;
	EXPECT_TRUE(loader->load(path("missing.json"), "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	io_test::write_bytes(native("bad.json"), io_test::bytes_of(std::string("{\n\"a\": 1,\n\"b\" 2}")));
	{
		ReportCapture capture;
		EXPECT_TRUE(loader->load(path("bad.json"), "", &err).is_null());
		EXPECT_EQ(err, ERR_PARSE_ERROR);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Error parsing JSON file at '" + native("bad.json") + "', on line 2: Expected ':'");
		io_test::write_bytes(native("empty.json"), {});
		EXPECT_TRUE(loader->load(path("empty.json"), "", &err).is_null());
		EXPECT_EQ(capture.reports[1].error, "Error parsing JSON file at '" + native("empty.json") + "', on line 0: Unknown error getting token");
	}

	io_test::write_bytes(native("good.json"), io_test::bytes_of(std::string("{\"z\": 0.1, \"a\": [1]}")));
	Ref<JSON> json = loader->load(path("good.json"), "", &err);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_TRUE(saver->recognize(json));
	ASSERT_EQ(ResourceSaver::save(json, path("out.json")), OK);
	EXPECT_EQ(io_test::read_bytes(native("out.json")), io_test::bytes_of(std::string("{\n\t\"z\": 0.100000000000000006,\n\t\"a\": [\n\t\t1.0\n\t]\n}")));
	Ref<JSON> back = load("out.json");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(s(JSON::stringify(back->get_data())), "{\"a\":[1.0],\"z\":0.1}");

	// Kept text is saved byte for byte.
	json->parse(" [ 1 ] ", true);
	ASSERT_EQ(ResourceSaver::save(json, path("out.json")), OK);
	EXPECT_EQ(io_test::read_bytes(native("out.json")), io_test::bytes_of(std::string(" [ 1 ] ")));

	// A save that cannot be made leaves the old file whole.
	{
		ReportCapture capture;
		EXPECT_NE(ResourceSaver::save(json, path("no_such_folder/out.json")), OK);
		EXPECT_GE(capture.count(), 1u);
		Ref<Resource> other;
		other.instantiate();
		EXPECT_FALSE(saver->recognize(other));
		EXPECT_EQ(saver->save(other, path("x.json")), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(io_test::read_bytes(native("out.json")), io_test::bytes_of(std::string(" [ 1 ] ")));
}

// Text written past the nesting a reader accepts could not be loaded again: the save fails and the file
// keeps what it held, while one level less is saved and loads back whole.
TEST_F(JSONFiles, SavingDataTooDeepToReadBackFails) {
	io_test::write_bytes(native("deep.json"), io_test::bytes_of(std::string("[7]")));
	Variant deep = 7;
	for (int i = 0; i < 1024; i++) {
		Array wrap;
		wrap.push_back(deep);
		deep = wrap;
	}
	Ref<JSON> json;
	json.instantiate();
	json->set_data(deep);
	ASSERT_EQ(ResourceSaver::save(json, path("deep.json")), OK);
	Ref<JSON> back = load("deep.json");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(JSON::stringify(back->get_data()), nested("[", "7.0", "]", 1024));

	Array outer;
	outer.push_back(deep);
	json->set_data(outer);
	const std::vector<uint8_t> before = io_test::read_bytes(native("deep.json"));
	ReportCapture capture;
	EXPECT_EQ(ResourceSaver::save(json, path("deep.json")), ERR_INVALID_DATA);
	EXPECT_GE(capture.count(), 1u);
	EXPECT_EQ(io_test::read_bytes(native("deep.json")), before);
}

} // namespace test_json
