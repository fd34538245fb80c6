// The reader of the text notation: streams, tokens, values, tags and assignments, over string streams and
// file streams, with and without read-ahead.

#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_variant_parser {

static std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// One line per token: its kind and, for the kinds that carry one, its value.
static std::string dump_tokens(VariantParser::Stream *p_stream, int &r_line) {
	std::string out;
	VariantParser::Token token;
	for (int guard = 0; guard < 64; guard++) {
		String err;
		if (VariantParser::get_token(p_stream, token, r_line, err) != OK) {
			return out + "ERROR " + u8(err);
		}
		switch (token.type) {
			case VariantParser::TK_EOF:
				return out + "EOF";
			case VariantParser::TK_NUMBER:
				if (token.value.get_type() == Variant::INT) {
					out += "int " + std::to_string(int64_t(token.value));
				} else {
					out += "float " + u8(String::num_real(double(token.value), true));
				}
				break;
			case VariantParser::TK_IDENTIFIER:
				out += "id " + u8(token.value);
				break;
			case VariantParser::TK_STRING:
				out += "string " + u8(token.value);
				break;
			case VariantParser::TK_STRING_NAME:
				out += "name " + u8(token.value);
				break;
			case VariantParser::TK_COLOR:
				out += "color " + u8(token.value);
				break;
			default:
				out += VariantParser::tk_name[token.type];
				break;
		}
		out += " | ";
	}
	return out + "...";
}

// The stream kinds every tokenizer and reader case runs on.
enum StreamKind {
	STRING_READ_AHEAD,
	STRING_ONE_BY_ONE,
	FILE_READ_AHEAD,
	FILE_ONE_BY_ONE,
};

static const char *stream_kind_name(StreamKind p_kind) {
	static const char *names[] = { "string stream", "string stream without read-ahead", "file stream", "file stream without read-ahead" };
	return names[p_kind];
}

class ParserTestObject : public RefCounted {
	OVCLASS(ParserTestObject, RefCounted);

	int64_t speed = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &ParserTestObject::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &ParserTestObject::get_speed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}

public:
	void set_speed(int64_t p_speed) { speed = p_speed; }
	int64_t get_speed() const { return speed; }
};

class VariantParserTest : public io_test::FileTest {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<ParserTestObject>(); }

	VariantParser::StreamString string_stream;
	VariantParser::StreamString string_stream_one = VariantParser::StreamString(false);
	VariantParser::StreamFile file_stream;
	VariantParser::StreamFile file_stream_one = VariantParser::StreamFile(false);
	int file_count = 0;

	// A fresh stream of the kind over UTF-8 text.
	VariantParser::Stream *open(StreamKind p_kind, const std::string &p_utf8) {
		switch (p_kind) {
			case STRING_READ_AHEAD:
				string_stream.~StreamString();
				new (&string_stream) VariantParser::StreamString();
				string_stream.text = String::utf8(p_utf8.c_str(), int64_t(p_utf8.size()));
				return &string_stream;
			case STRING_ONE_BY_ONE:
				string_stream_one.~StreamString();
				new (&string_stream_one) VariantParser::StreamString(false);
				string_stream_one.text = String::utf8(p_utf8.c_str(), int64_t(p_utf8.size()));
				return &string_stream_one;
			case FILE_READ_AHEAD:
			case FILE_ONE_BY_ONE: {
				const std::string name = "text" + std::to_string(file_count++);
				io_test::write_bytes(native(name.c_str()), io_test::bytes_of(p_utf8));
				VariantParser::StreamFile &stream = p_kind == FILE_READ_AHEAD ? file_stream : file_stream_one;
				stream.~StreamFile();
				new (&stream) VariantParser::StreamFile(p_kind == FILE_READ_AHEAD);
				stream.file = FileAccess::open(path(name.c_str()), FileAccess::READ);
				return &stream;
			}
		}
		return nullptr;
	}

	struct Read {
		Error err = OK;
		Variant value;
		std::string message;
		int line = 0;
	};

	Read read(const std::string &p_text, StreamKind p_kind = STRING_READ_AHEAD, bool p_allow_objects = false, VariantParser::ResourceParser *p_res_parser = nullptr) {
		Read r;
		String err;
		r.err = VariantParser::parse(open(p_kind, p_text), r.value, err, r.line, p_res_parser, p_allow_objects);
		r.message = u8(err);
		return r;
	}
};

static const StreamKind ALL_STREAMS[] = { STRING_READ_AHEAD, STRING_ONE_BY_ONE, FILE_READ_AHEAD, FILE_ONE_BY_ONE };

TEST_F(VariantParserTest, TokensOnEveryStreamKind) {
	struct Case {
		const char *name;
		const char *text;
		const char *tokens;
	};
	const Case cases[] = {
		{ "empty input", "", "EOF" },
		{ "spaces and comments only", "  ; one\n\t; two", "EOF" },
		{ "punctuation", "{}[]():,.=", "'{' | '}' | '[' | ']' | '(' | ')' | ':' | ',' | '.' | '=' | EOF" },
		{ "negative int", "-12", "int -12 | EOF" },
		{ "float with a bare point", "1.", "float 1.0 | EOF" },
		{ "float without a leading digit", "-.5", "float -0.5 | EOF" },
		{ "exponents", "1e5 1E+05", "float 100000.0 | float 100000.0 | EOF" },
		{ "a second exponent starts an identifier", "1e5e3", "float 100000.0 | id e3 | EOF" },
		{ "a second point ends the number", "1.2.3", "float 1.2 | '.' | int 3 | EOF" },
		{ "no hexadecimal numbers", "0x1F", "int 0 | id x1F | EOF" },
		{ "a minus before inf is the integer 0", "-inf", "int 0 | id inf | EOF" },
		{ "no plus sign", "+1", "ERROR Unexpected character" },
		{ "digits after a letter", "Vector2 2D", "id Vector2 | int 2 | id D | EOF" },
		{ "exponent overflow", "1e400 -1e400 1e-400", "float inf | float -inf | float 0.0 | EOF" },
		{ "quote escape", "\"a\\\"b\"", "string a\"b | EOF" },
		{ "unknown escapes stand for themselves", "\"\\q\\'\\\\\"", "string q'\\ | EOF" },
		{ "bell and vertical tab", "\"\\a\\v\"", "string \a\v | EOF" },
		{ "unicode escape", "\"\\u00e9\"", "string \xc3\xa9 | EOF" },
		{ "six-digit unicode escape", "\"\\U01F600\"", "string \xf0\x9f\x98\x80 | EOF" },
		{ "surrogate pair", "\"\\ud83d\\ude00\"", "string \xf0\x9f\x98\x80 | EOF" },
		{ "raw UTF-8", "\"\xc3\xa9t\xc3\xa9\"", "string \xc3\xa9t\xc3\xa9 | EOF" },
		{ "lone lead surrogate", "\"\\ud83d\"", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "lead surrogate before a letter", "\"\\ud83dx\"", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "lone trail surrogate", "\"\\ude00\"", "ERROR Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "bad hex digit", "\"\\u12g4\"", "ERROR Malformed hex constant in string" },
		{ "unterminated string", "\"abc", "ERROR Unterminated string" },
		{ "unterminated escape", "\"\\u12", "ERROR Unterminated string" },
		{ "string names", "&\"x\" @\"y\"", "name x | name y | EOF" },
		{ "ampersand without quote", "&x", "ERROR Expected '\"' after '&'" },
		{ "colour", "#ff0000 ", "color (1.0, 0.0, 0.0, 1.0) | EOF" },
		{ "colour at the end of the input", "#00ff0080", "color (0.0, 1.0, 0.0, 0.502) | EOF" },
		{ "identifier after a number at the end", "7 abc", "int 7 | id abc | EOF" },
	};
	for (const StreamKind kind : ALL_STREAMS) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(stream_kind_name(kind)) + ": " + c.name);
			int line = 0;
			EXPECT_EQ(dump_tokens(open(kind, c.text), line), c.tokens);
		}
	}
}

TEST_F(VariantParserTest, NumbersAreReadExactly) {
	const ReportCapture reports;
	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		// Just above the midpoint between 1 and the next double: only the digits past the 18th round it up.
		{ "1.000000000000000111022302462515654042363166809082031250001", 1.0000000000000002220446049250313 },
		{ "0.1", 0.1 },
		{ "2.2250738585072014e-308", 2.2250738585072014e-308 },
		{ "4.9406564584124654e-324", 4.9406564584124654e-324 },
		{ "1.7976931348623157e308", 1.7976931348623157e308 },
		{ "9223372036854775807", int64_t(INT64_MAX) },
		{ "-9223372036854775808", int64_t(INT64_MIN) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Read r = read(c.text);
		ASSERT_EQ(r.err, OK);
		EXPECT_EQ(r.value.get_type(), c.value.get_type());
		EXPECT_TRUE(r.value == c.value) << u8(r.value);
	}
	EXPECT_EQ(reports.count(), 0u);

	// Integers out of range saturate with the conversion's report.
	const Read big = read("99999999999999999999");
	EXPECT_EQ(big.value, Variant(int64_t(INT64_MAX)));
	EXPECT_EQ(reports.count(), 1u);
}

TEST_F(VariantParserTest, LinesAndStreamPositions) {
	for (const StreamKind kind : ALL_STREAMS) {
		SCOPED_TRACE(stream_kind_name(kind));
		int line = 0;
		// A raw line feed inside a string counts, an escaped one does not; comments end at their line.
		dump_tokens(open(kind, "\"a\nb\" \"a\\nb\" ; c\n\n1"), line);
		EXPECT_EQ(line, 3);
	}

	// Without read-ahead a file stream reads no further than the character that ended the value, so the
	// scene loader can go on reading the file itself.
	for (const StreamKind kind : { FILE_ONE_BY_ONE, FILE_READ_AHEAD }) {
		VariantParser::StreamFile *stream = static_cast<VariantParser::StreamFile *>(open(kind, "12 [rest]"));
		Variant value;
		String err;
		int line = 0;
		ASSERT_EQ(VariantParser::parse(stream, value, err, line), OK);
		EXPECT_EQ(value, Variant(12));
		EXPECT_EQ(stream->file->get_position(), kind == FILE_ONE_BY_ONE ? 3u : 9u);
		EXPECT_EQ(stream->saved_char, char32_t(' '));
	}
}

TEST_F(VariantParserTest, EscapesInFilesDecodeLikeInStrings) {
	const ReportCapture reports;
	// Every escape above ASCII means its code point in a file too, and raw bytes around it stay UTF-8.
	const Read r = read("\"\\u00e9 \xc3\xa9 \\U01F600 \\ud83d\\ude00 \\u4e2d\"", FILE_READ_AHEAD);
	ASSERT_EQ(r.err, OK);
	EXPECT_EQ(u8(r.value), "\xc3\xa9 \xc3\xa9 \xf0\x9f\x98\x80 \xf0\x9f\x98\x80 \xe4\xb8\xad");
	EXPECT_EQ(reports.count(), 0u);

	// A zero escape is dropped on both kinds of stream.
	for (const StreamKind kind : { STRING_READ_AHEAD, FILE_READ_AHEAD }) {
		EXPECT_EQ(u8(read("\"a\\u0000b\"", kind).value), "ab");
	}
}

TEST_F(VariantParserTest, Values) {
	Dictionary dict;
	dict["a"] = 2;
	dict[1] = Array();
	Array nested;
	nested.push_back(1);
	nested.push_back("x");
	nested.push_back(Array());

	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(44);
	bytes.push_back(255);
	PackedByteArray base64_bytes;
	base64_bytes.push_back(1);
	base64_bytes.push_back(2);
	base64_bytes.push_back(255);
	PackedVector2Array vectors;
	vectors.push_back(Vector2(1, 2));
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("b");
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(-2);
	PackedInt64Array longs;
	longs.push_back(INT64_MAX);
	PackedFloat32Array floats;
	floats.push_back(0.5f);
	PackedFloat64Array doubles;
	doubles.push_back(0.1);
	PackedColorArray colors;
	colors.push_back(Color(0, 0.5f, 1, 1));
	PackedVector3Array vectors3;
	vectors3.push_back(Vector3(1, 2, 3));
	PackedVector4Array vectors4;
	vectors4.push_back(Vector4(1, 2, 3, 4));

	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);

	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "nil", Variant() },
		{ "inf", INFINITY },
		{ "inf_neg", -INFINITY },
		{ "\"text\" rest", "text" },
		{ "&\"name\"", StringName("name") },
		{ "#ff000080", Color(1, 0, 0, 128 / 255.0f) },
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2(inf, -1e3)", Vector2(INFINITY, -1000) },
		{ "Vector2i(1, -2)", Vector2i(1, -2) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(0, 1, 0, 2)", Plane(0, 1, 0, 2) },
		{ "Quaternion(0, 0, 0, 1)", Quaternion(0, 0, 0, 1) },
		{ "Quat(0, 0, 0, 1)", Quaternion(0, 0, 0, 1) },
		{ "AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", Transform3D(basis, Vector3(10, 11, 12)) },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", Transform3D(basis, Vector3(10, 11, 12)) },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)) },
		{ "Color(0, 0.5, 1, 1)", Color(0, 0.5f, 1, 1) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", RID() },
		{ "RID(5)", RID::from_uint64(5) },
		{ "Signal()", Signal() },
		{ "Callable()", Callable() },
		{ "{\"a\": 1, 1: [], \"a\": 2,}", dict },
		{ "[1, \"x\", [],]", nested },
		{ "PackedByteArray(1, 300, -1)", bytes },
		{ "PoolByteArray(\"AQL/\")", base64_bytes },
		{ "ByteArray()", PackedByteArray() },
		{ "PackedVector2Array(1, 2, 3)", vectors },
		{ "Vector3Array(1, 2, 3)", vectors3 },
		{ "PoolVector4Array(1, 2, 3, 4)", vectors4 },
		{ "PackedColorArray(0, 0.5, 1, 1)", colors },
		{ "PoolColorArray()", PackedColorArray() },
		{ "PackedStringArray(\"a\", \"b\",)", strings },
		{ "StringArray(\"a\", \"b\")", strings },
		{ "IntArray(1, -2)", ints },
		{ "PackedInt64Array(9223372036854775807)", longs },
		{ "FloatArray(0.5)", floats },
		{ "PackedFloat64Array(0.1)", doubles },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Read r = read(c.text);
		ASSERT_EQ(r.err, OK) << r.message;
		EXPECT_EQ(r.value.get_type(), c.value.get_type());
		EXPECT_TRUE(r.value.hash_compare(c.value)) << u8(r.value);
	}

	EXPECT_TRUE(std::isnan(double(read("nan").value)));
	const Read nan_vector = read("Vector2(inf, nan)");
	EXPECT_TRUE(std::isnan(Vector2(nan_vector.value).y));
}

TEST_F(VariantParserTest, TypedContainers) {
	const Read ints = read("Array[int]([1, 2.0])");
	ASSERT_EQ(ints.err, OK) << ints.message;
	const Array typed = ints.value;
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed.size(), 2);
	EXPECT_EQ(typed[1].get_type(), Variant::INT);

	// Resource used as a class name, a type nobody registered and Variant itself.
	const Array resources = read("Array[Resource]([])").value;
	EXPECT_EQ(resources.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(resources.get_typed_class_name(), StringName("Resource"));
	EXPECT_FALSE(Array(read("Array[Variant]([1])").value).is_typed());
	EXPECT_FALSE(Array(read("Array[NoSuchClass]([1])").value).is_typed());

	const Read dict = read("Dictionary[String, int]({\"a\": 1})");
	ASSERT_EQ(dict.err, OK) << dict.message;
	const Dictionary typed_dict = dict.value;
	EXPECT_EQ(typed_dict.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed_dict.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed_dict["a"], Variant(1));
	EXPECT_FALSE(Dictionary(read("Dictionary[Variant, Variant]({})").value).is_typed());
	const Dictionary resource_keys = read("Dictionary[Resource, int]({})").value;
	EXPECT_EQ(resource_keys.get_typed_key_class_name(), StringName("Resource"));
	EXPECT_EQ(resource_keys.get_typed_value_builtin(), uint32_t(Variant::INT));
	const Dictionary resource_values = read("Dictionary[int, Resource]({})").value;
	EXPECT_EQ(resource_values.get_typed_value_class_name(), StringName("Resource"));
}

TEST_F(VariantParserTest, Errors) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "", ERR_FILE_EOF, "" },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor" },
		{ "Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(1, x)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(-inf, 1)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "Vector2(\"", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "PackedByteArray(&\"x\")", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ "PackedByteArray(\"!!!!\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQL/\"", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedByteArray(1, x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string" },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ "RID(5", ERR_PARSE_ERROR, "Expected ')'" },
		{ "RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ "Signal(1)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Callable", ERR_PARSE_ERROR, "Expected '('" },
		{ "Whatever(1)", ERR_PARSE_ERROR, "Unexpected identifier 'Whatever'" },
		{ ")", ERR_PARSE_ERROR, "Expected value, got '')''" },
		{ "{1 2}", ERR_PARSE_ERROR, "Expected ':'" },
		{ "{\"a\": 1 \"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "{\"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ "{\"a\"", ERR_PARSE_ERROR, "Expected ':'" },
		{ "[1,, 2]", ERR_PARSE_ERROR, "Expected value, got '',''" },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ "[1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "[\"x]", ERR_PARSE_ERROR, "Unterminated string" },
		{ "Array[int]([1]", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Array[int][1]", ERR_PARSE_ERROR, "Expected '('" },
		{ "Array(int)", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[1]", ERR_PARSE_ERROR, "Expected type identifier" },
		{ "Dictionary[int int]", ERR_PARSE_ERROR, "Expected ',' after key type" },
		{ "Dictionary[1, int]", ERR_PARSE_ERROR, "Expected type identifier for key" },
		{ "Dictionary[int, 1]", ERR_PARSE_ERROR, "Expected type identifier for value" },
		{ "Dictionary[int, int]([])", ERR_PARSE_ERROR, "Expected '{'" },
		{ "Object(RefCounted,)", ERR_UNAUTHORIZED, "Objects are not allowed here: can't create Object() of type 'RefCounted'" },
		{ "Resource(\"res://a.ores\")", ERR_UNAUTHORIZED, "Resources are not allowed here: can't load resource at path: res://a.ores" },
		{ "Resource(1)", ERR_PARSE_ERROR, "Expected string as argument for Resource()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Read r = read(c.text);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.message, c.message);
		EXPECT_EQ(r.value.get_type(), Variant::NIL) << "a failed read leaves the value alone";
	}
}

TEST_F(VariantParserTest, NestingIsLimited) {
	const int limit = VariantParser::MAX_NESTING_DEPTH;
	const Read deepest = read(std::string(limit, '[') + std::string(limit, ']'));
	EXPECT_EQ(deepest.err, OK) << deepest.message;

	// One level more is refused with a message, whatever the kind of container; no stack runs out.
	for (const char *open : { "[", "{\"k\": ", "Array[int]([", "Object(ParserTestObject, \"p\": " }) {
		SCOPED_TRACE(open);
		std::string text;
		for (int i = 0; i <= limit; i++) {
			text += open;
		}
		const Read r = read(text, STRING_READ_AHEAD, true);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR);
		EXPECT_EQ(r.message, "Nesting deeper than 1024 levels");
	}
}

TEST_F(VariantParserTest, ObjectsOnlyWhenAllowed) {
	const Read made = read("Object(ParserTestObject, \"speed\": 7, \"unknown\": 1,)", STRING_READ_AHEAD, true);
	ASSERT_EQ(made.err, OK) << made.message;
	Ref<ParserTestObject> object = made.value;
	ASSERT_TRUE(object.is_valid());
	EXPECT_EQ(object->get_speed(), 7);

	const Read empty = read("Object(ParserTestObject,)", STRING_READ_AHEAD, true);
	ASSERT_EQ(empty.err, OK);
	EXPECT_EQ(Ref<ParserTestObject>(empty.value)->get_speed(), 0);

	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "Object(ParserTestObject)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(1,)", ERR_PARSE_ERROR, "Expected identifier with type of object" },
		{ "Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(ParserTestObject, \"a\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(ParserTestObject, 1: 1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(ParserTestObject, \"a\": 1 \"b\": 2)", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "Object(ParserTestObject, \"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Resource(\"res://missing.ores\")", ERR_PARSE_ERROR, "Can't load resource at path: res://missing.ores" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Read r = read(c.text, STRING_READ_AHEAD, true);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.message, c.message);
	}

	// An object the text is not allowed to create is not created, even as a dictionary value.
	const Read refused = read("{\"a\": Object(ParserTestObject, \"speed\": 1)}");
	EXPECT_EQ(refused.err, ERR_UNAUTHORIZED);
}

struct ResourceCalls {
	String last;
	Error result = OK;

	// Reads "id)" and answers with a resource whose path names the id.
	static Error read_reference(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
		ResourceCalls *self = static_cast<ResourceCalls *>(p_self);
		VariantParser::Token token;
		VariantParser::get_token(p_stream, token, line, r_err_str);
		self->last = String(token.value);
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
			r_err_str = "Expected ')'";
			return ERR_PARSE_ERROR;
		}
		if (self->result != OK) {
			r_err_str = "callback failed";
			return self->result;
		}
		r_res.instantiate();
		r_res->set_path("res://" + self->last + ".ores");
		return OK;
	}
};

TEST_F(VariantParserTest, ResourceReferencesGoThroughTheCallbacks) {
	ResourceCalls calls;
	VariantParser::ResourceParser parser;
	parser.user_data = &calls;
	parser.ext_resource_func = &ResourceCalls::read_reference;
	parser.sub_resource_func = &ResourceCalls::read_reference;

	// Callbacks need no permission: they are the caller's own resolution.
	const Read ext = read("[ExtResource(\"1_abc\"), SubResource(\"x\")]", STRING_READ_AHEAD, false, &parser);
	ASSERT_EQ(ext.err, OK) << ext.message;
	const Array refs = ext.value;
	EXPECT_EQ(Ref<Resource>(refs[0])->get_path(), String("res://1_abc.ores"));
	EXPECT_EQ(Ref<Resource>(refs[1])->get_path(), String("res://x.ores"));

	// A missing external file does not stop the reading; any other failure does.
	calls.result = ERR_FILE_NOT_FOUND;
	const Read missing = read("[ExtResource(\"2\"), 3]", STRING_READ_AHEAD, false, &parser);
	ASSERT_EQ(missing.err, OK);
	EXPECT_EQ(Array(missing.value)[1], Variant(3));
	EXPECT_TRUE(Ref<Resource>(Array(missing.value)[0]).is_null());
	const Read sub_missing = read("SubResource(\"2\")", STRING_READ_AHEAD, false, &parser);
	EXPECT_EQ(sub_missing.err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(sub_missing.message, "callback failed");

	// Resource() has no callback here: it is a path, refused without permission.
	EXPECT_EQ(read("Resource(\"res://a.ores\")", STRING_READ_AHEAD, false, &parser).err, ERR_UNAUTHORIZED);
}

/* Tags and assignments. */

struct Item {
	std::string text;
	int line = 0;
};

// Every item of a text, as "[name] field=value ..." for a tag and "key = value" for an assignment, up to
// the end or the first error.
static std::vector<Item> read_items(VariantParser::Stream *p_stream, bool p_simple_tags) {
	std::vector<Item> items;
	int line = 1;
	for (int guard = 0; guard < 64; guard++) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		String err;
		const Error result = VariantParser::parse_tag_assign_eof(p_stream, line, err, tag, assign, value, nullptr, p_simple_tags);
		if (result == ERR_FILE_EOF) {
			items.push_back({ "EOF", line });
			return items;
		}
		if (result != OK) {
			items.push_back({ "ERROR " + std::to_string(int(result)) + " " + u8(err), line });
			return items;
		}
		if (assign.is_empty()) {
			std::string text = "[" + u8(tag.name) + "]";
			for (const KeyValue<String, Variant> &field : tag.fields) {
				text += " " + u8(field.key) + "=" + u8(field.value);
			}
			items.push_back({ text, line });
		} else {
			items.push_back({ u8(assign) + " = " + u8(value), line });
		}
	}
	return items;
}

TEST_F(VariantParserTest, ConfigTextWithSimpleTags) {
	const std::string text =
			"; leading comment\n"
			"\n"
			"[ my section ]\n"
			"a = 1\n"
			"my key = 2\n"
			"\"quoted key=\\\"\" = \"v\"\n"
			"x\"y\" = 3\n"
			"k ; note\n"
			"= 4\n"
			"application/run/main_scene = \"res://main.oscn\"\n"
			"a[0] = Vector2(1,\n"
			"  2)[a=b]\n"
			"[a\\]b]\n"
			"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87 = 5\n"
			"[\xd1\x81\xd0\xb5\xd0\xba\xd1\x86\xd0\xb8\xd1\x8f]\n"
			"last = true";
	const std::vector<std::pair<std::string, int>> expected = {
		{ "[my section]", 3 },
		{ "a = 1", 4 },
		{ "mykey = 2", 5 },
		{ "quoted key=\" = v", 6 },
		{ "y = 3", 7 },
		{ "k = 4", 9 },
		{ "application/run/main_scene = res://main.oscn", 10 },
		{ "a[0] = (1.0, 2.0)", 12 },
		{ "[a=b]", 12 },
		{ "[a\\]b]", 13 },
		{ "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87 = 5", 14 },
		{ "[\xd1\x81\xd0\xb5\xd0\xba\xd1\x86\xd0\xb8\xd1\x8f]", 15 },
		{ "last = true", 16 },
		{ "EOF", 16 },
	};
	for (const StreamKind kind : { STRING_READ_AHEAD, FILE_READ_AHEAD, FILE_ONE_BY_ONE }) {
		SCOPED_TRACE(stream_kind_name(kind));
		const std::vector<Item> items = read_items(open(kind, text), true);
		ASSERT_EQ(items.size(), expected.size());
		for (size_t i = 0; i < items.size(); i++) {
			EXPECT_EQ(items[i].text, expected[i].first);
			EXPECT_EQ(items[i].line, expected[i].second) << expected[i].first;
		}
	}
}

TEST_F(VariantParserTest, FullTagsAndTheirErrors) {
	struct Case {
		const char *text;
		const char *items;
	};
	const Case cases[] = {
		{ "[node name=\"A\" parent=\".\"]\nposition = Vector2(1, 2)", "[node] name=A parent=. | position = (1.0, 2.0) | EOF" },
		{ "[a.b:c d=1]", "[a.b:c] d=1 | EOF" },
		{ "[ext_resource id=1 id=2]", "[ext_resource] id=2 | EOF" },
		{ "[a b]", "ERROR 43 Expected '=' after identifier" },
		{ "[a d=]", "ERROR 43 Expected value, got '']''" },
		{ "[a", "ERROR 16 Unexpected EOF while parsing tag 'a'" },
		{ "[1]", "ERROR 43 Expected identifier (tag name)" },
		{ "[a.1]", "ERROR 43 Expected identifier" },
		{ "\"key", "ERROR 43 Unterminated string" },
		{ "key = ", "ERROR 43 Expected value, got 'EOF'" },
		{ "key", "EOF" },
		{ "; only a comment", "EOF" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::string items;
		for (const Item &item : read_items(open(STRING_READ_AHEAD, c.text), false)) {
			items += (items.empty() ? "" : " | ") + item.text;
		}
		EXPECT_EQ(items, c.items);
	}

	// A simple tag must end before the input does.
	EXPECT_EQ(read_items(open(STRING_READ_AHEAD, "[open"), true)[0].text, "ERROR 43 Unexpected EOF while parsing simple tag");
}

} // namespace test_variant_parser
