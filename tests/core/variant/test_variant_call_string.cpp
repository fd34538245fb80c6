#include "core/variant/variant_call.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_native_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Variant::Type NIL = Variant::NIL;
constexpr Variant::Type BOOL = Variant::BOOL;
constexpr Variant::Type INT = Variant::INT;
constexpr Variant::Type FLOAT = Variant::FLOAT;
constexpr Variant::Type STRING = Variant::STRING;
constexpr Variant::Type BYTES = Variant::PACKED_BYTE_ARRAY;
constexpr Variant::Type FLOATS = Variant::PACKED_FLOAT64_ARRAY;
constexpr Variant::Type STRINGS = Variant::PACKED_STRING_ARRAY;

String u8(const char *p_utf8) {
	return String::utf8(p_utf8);
}

struct StringMethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	std::vector<Variant> defaults;
	Variant::Type result;
	bool is_static = false;
};

// Every String method in the order its method list shows, with its signature as scripts see it.
std::vector<StringMethodRow> string_method_rows() {
	return {
		{ "casecmp_to", { STRING }, {}, INT },
		{ "nocasecmp_to", { STRING }, {}, INT },
		{ "naturalcasecmp_to", { STRING }, {}, INT },
		{ "naturalnocasecmp_to", { STRING }, {}, INT },
		{ "filecasecmp_to", { STRING }, {}, INT },
		{ "filenocasecmp_to", { STRING }, {}, INT },
		{ "length", {}, {}, INT },
		{ "substr", { INT, INT }, { -1 }, STRING },
		{ "get_slice", { STRING, INT }, {}, STRING },
		{ "get_slicec", { INT, INT }, {}, STRING },
		{ "get_slice_count", { STRING }, {}, INT },
		{ "find", { STRING, INT }, { 0 }, INT },
		{ "findn", { STRING, INT }, { 0 }, INT },
		{ "count", { STRING, INT, INT }, { 0, 0 }, INT },
		{ "countn", { STRING, INT, INT }, { 0, 0 }, INT },
		{ "rfind", { STRING, INT }, { -1 }, INT },
		{ "rfindn", { STRING, INT }, { -1 }, INT },
		{ "match", { STRING }, {}, BOOL },
		{ "matchn", { STRING }, {}, BOOL },
		{ "begins_with", { STRING }, {}, BOOL },
		{ "ends_with", { STRING }, {}, BOOL },
		{ "is_subsequence_of", { STRING }, {}, BOOL },
		{ "is_subsequence_ofn", { STRING }, {}, BOOL },
		{ "bigrams", {}, {}, STRINGS },
		{ "similarity", { STRING }, {}, FLOAT },
		{ "format", { NIL, STRING }, { u8("{_}") }, STRING },
		{ "replace", { STRING, STRING }, {}, STRING },
		{ "replacen", { STRING, STRING }, {}, STRING },
		{ "repeat", { INT }, {}, STRING },
		{ "reverse", {}, {}, STRING },
		{ "insert", { INT, STRING }, {}, STRING },
		{ "erase", { INT, INT }, { 1 }, STRING },
		{ "capitalize", {}, {}, STRING },
		{ "to_camel_case", {}, {}, STRING },
		{ "to_pascal_case", {}, {}, STRING },
		{ "to_snake_case", {}, {}, STRING },
		{ "split", { STRING, BOOL, INT }, { String(), true, 0 }, STRINGS },
		{ "rsplit", { STRING, BOOL, INT }, { String(), true, 0 }, STRINGS },
		{ "split_floats", { STRING, BOOL }, { true }, FLOATS },
		{ "join", { STRINGS }, {}, STRING },
		{ "to_upper", {}, {}, STRING },
		{ "to_lower", {}, {}, STRING },
		{ "left", { INT }, {}, STRING },
		{ "right", { INT }, {}, STRING },
		{ "strip_edges", { BOOL, BOOL }, { true, true }, STRING },
		{ "strip_escapes", {}, {}, STRING },
		{ "lstrip", { STRING }, {}, STRING },
		{ "rstrip", { STRING }, {}, STRING },
		{ "get_extension", {}, {}, STRING },
		{ "get_basename", {}, {}, STRING },
		{ "path_join", { STRING }, {}, STRING },
		{ "unicode_at", { INT }, {}, INT },
		{ "indent", { STRING }, {}, STRING },
		{ "dedent", {}, {}, STRING },
		{ "hash", {}, {}, INT },
		{ "md5_text", {}, {}, STRING },
		{ "sha1_text", {}, {}, STRING },
		{ "sha256_text", {}, {}, STRING },
		{ "md5_buffer", {}, {}, BYTES },
		{ "sha1_buffer", {}, {}, BYTES },
		{ "sha256_buffer", {}, {}, BYTES },
		{ "is_empty", {}, {}, BOOL },
		{ "contains", { STRING }, {}, BOOL },
		{ "containsn", { STRING }, {}, BOOL },
		{ "is_absolute_path", {}, {}, BOOL },
		{ "is_relative_path", {}, {}, BOOL },
		{ "simplify_path", {}, {}, STRING },
		{ "get_base_dir", {}, {}, STRING },
		{ "get_file", {}, {}, STRING },
		{ "xml_escape", { BOOL }, { false }, STRING },
		{ "xml_unescape", {}, {}, STRING },
		{ "uri_encode", {}, {}, STRING },
		{ "uri_decode", {}, {}, STRING },
		{ "c_escape", {}, {}, STRING },
		{ "c_unescape", {}, {}, STRING },
		{ "json_escape", {}, {}, STRING },
		{ "validate_node_name", {}, {}, STRING },
		{ "validate_filename", {}, {}, STRING },
		{ "is_valid_ascii_identifier", {}, {}, BOOL },
		{ "is_valid_unicode_identifier", {}, {}, BOOL },
		{ "is_valid_identifier", {}, {}, BOOL },
		{ "is_valid_int", {}, {}, BOOL },
		{ "is_valid_float", {}, {}, BOOL },
		{ "is_valid_hex_number", { BOOL }, { false }, BOOL },
		{ "is_valid_html_color", {}, {}, BOOL },
		{ "is_valid_ip_address", {}, {}, BOOL },
		{ "is_valid_filename", {}, {}, BOOL },
		{ "to_int", {}, {}, INT },
		{ "to_float", {}, {}, FLOAT },
		{ "hex_to_int", {}, {}, INT },
		{ "bin_to_int", {}, {}, INT },
		{ "lpad", { INT, STRING }, { u8(" ") }, STRING },
		{ "rpad", { INT, STRING }, { u8(" ") }, STRING },
		{ "pad_decimals", { INT }, {}, STRING },
		{ "pad_zeros", { INT }, {}, STRING },
		{ "trim_prefix", { STRING }, {}, STRING },
		{ "trim_suffix", { STRING }, {}, STRING },
		{ "to_ascii_buffer", {}, {}, BYTES },
		{ "to_utf8_buffer", {}, {}, BYTES },
		{ "to_utf16_buffer", {}, {}, BYTES },
		{ "to_utf32_buffer", {}, {}, BYTES },
		{ "hex_decode", {}, {}, BYTES },
		{ "to_wchar_buffer", {}, {}, BYTES },
		{ "num_scientific", { FLOAT }, {}, STRING, true },
		{ "num", { FLOAT, INT }, { -1 }, STRING, true },
		{ "num_int64", { INT, INT, BOOL }, { 10, false }, STRING, true },
		{ "num_uint64", { INT, INT, BOOL }, { 10, false }, STRING, true },
		{ "chr", { INT }, {}, STRING, true },
		{ "humanize_size", { INT }, {}, STRING, true },
	};
}

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string joined(const std::vector<std::string> &p_names) {
	std::string all;
	for (const std::string &name : p_names) {
		all += name + " ";
	}
	return all;
}

// The same value, of the same type; floats compared by their bits.
bool same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a, b = p_b;
		return std::memcmp(&a, &b, sizeof(double)) == 0;
	}
	return p_a.hash_compare(p_b);
}

Variant typed_value(Variant::Type p_type) {
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	return value;
}

// Runs a method on a base in its three forms and requires bit-identical results; gives the result.
Variant call_in_three_forms(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const StringName method = p_method;
	const Variant::Type base_type = p_base.get_type();
	const BuiltinMethodInfo *info = _VariantCall::get_method(base_type, method);
	if (info == nullptr) {
		ADD_FAILURE() << p_method << " is not a method of " << text_of(Variant::get_type_name(base_type));
		return Variant();
	}
	std::vector<const Variant *> args;
	std::vector<const void *> raw_args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
		raw_args.push_back(variant_native_pointer(arg, info->get_argument_type(int(args.size()) - 1)));
	}

	Variant converted_base = p_base;
	Variant converted = "untouched";
	Callable::CallError ce;
	converted_base.callp(method, args.data(), int(args.size()), converted, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;

	// The validated and pointer forms take exactly the declared arguments, so the defaults are
	// appended as the compiler would.
	const int first_default = info->argument_count - int(info->default_arguments.size());
	for (int i = int(p_args.size()); i < info->argument_count; i++) {
		args.push_back(&info->default_arguments[i - first_default]);
		raw_args.push_back(variant_native_pointer(info->default_arguments[i - first_default], info->get_argument_type(i)));
	}
	Variant validated_base = p_base;
	Variant validated = typed_value(info->return_type);
	Variant::get_validated_builtin_method(base_type, method)(&validated_base, args.data(), int(args.size()), &validated);

	Variant pointer_base = p_base;
	Variant pointer = typed_value(info->return_type);
	Variant::get_ptr_builtin_method(base_type, method)(const_cast<void *>(variant_native_pointer(pointer_base, base_type)), raw_args.data(), const_cast<void *>(variant_native_pointer(pointer, info->return_type)), int(raw_args.size()));

	EXPECT_TRUE(same_value(converted, validated)) << p_method << ": " << text_of(converted.stringify()) << " and " << text_of(validated.stringify());
	EXPECT_TRUE(same_value(converted, pointer)) << p_method << ": " << text_of(converted.stringify()) << " and " << text_of(pointer.stringify());
	for (const Variant *base : { &converted_base, &validated_base, &pointer_base }) {
		EXPECT_TRUE(same_value(*base, p_base)) << p_method << " changed its base";
	}
	return converted;
}

PackedByteArray bytes(std::initializer_list<uint8_t> p_bytes) {
	PackedByteArray array;
	for (uint8_t b : p_bytes) {
		array.push_back(b);
	}
	return array;
}

PackedByteArray hex_bytes(const char *p_hex) {
	return String(p_hex).hex_decode();
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

PackedStringArray strings(std::initializer_list<const char *> p_strings) {
	PackedStringArray array;
	for (const char *s : p_strings) {
		array.push_back(String::utf8(s));
	}
	return array;
}

} // namespace

// Both method lists, in order, and every record's signature. The StringName list is the String
// list without the static formatters and with "hash" moved to the end.
TEST(VariantCallString, TablesAndOrder) {
	const std::vector<StringMethodRow> rows = string_method_rows();
	ASSERT_EQ(rows.size(), 109u);
	std::vector<std::string> string_names, name_names;
	for (const StringMethodRow &row : rows) {
		string_names.push_back(row.name);
		if (!row.is_static && std::strcmp(row.name, "hash") != 0) {
			name_names.push_back(row.name);
		}
	}
	name_names.push_back("hash");
	ASSERT_EQ(name_names.size(), 103u);

	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		const std::vector<std::string> &expected = type == Variant::STRING ? string_names : name_names;
		List<MethodInfo> listed;
		typed_value(type).get_method_list(&listed);
		std::vector<std::string> names;
		for (const MethodInfo &method : listed) {
			names.push_back(text_of(method.name));
		}
		EXPECT_EQ(joined(names), joined(expected)) << text_of(Variant::get_type_name(type));
		EXPECT_EQ(int(_VariantCall::builtin_method_info[type].size()), int(expected.size()));

		for (const StringMethodRow &row : rows) {
			const BuiltinMethodInfo *info = _VariantCall::get_method(type, row.name);
			if (type == Variant::STRING_NAME && row.is_static) {
				EXPECT_EQ(info, nullptr) << row.name;
				continue;
			}
			ASSERT_NE(info, nullptr) << row.name;
			EXPECT_EQ(info->is_static, row.is_static) << row.name;
			EXPECT_EQ(info->is_const, !row.is_static) << row.name;
			EXPECT_TRUE(info->has_return_type) << row.name;
			EXPECT_FALSE(info->is_vararg) << row.name;
			EXPECT_TRUE(info->argument_names.is_empty()) << row.name;
			EXPECT_EQ(info->return_type, row.result) << row.name;
			ASSERT_EQ(info->argument_count, int(row.arguments.size())) << row.name;
			for (int i = -1; i <= info->argument_count; i++) {
				const Variant::Type declared = i >= 0 && i < info->argument_count ? row.arguments[i] : NIL;
				EXPECT_EQ(info->get_argument_type(i), declared) << row.name << " argument " << i;
			}
			ASSERT_EQ(info->default_arguments.size(), int64_t(row.defaults.size())) << row.name;
			for (size_t i = 0; i < row.defaults.size(); i++) {
				EXPECT_TRUE(same_value(info->default_arguments[i], row.defaults[i])) << row.name << " default " << i;
			}
		}
	}
}

// Every method through its three forms on a String and on a StringName base, with arguments chosen
// so that a method bound to a neighbouring operation (the case-insensitive twin, the C-string
// overload, the other end) gives another result.
TEST(VariantCallString, EveryMethodInThreeForms) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "abc", "casecmp_to", { u8("ABD") }, 1 },
		{ "abc", "nocasecmp_to", { u8("ABD") }, -1 },
		{ "File10", "naturalcasecmp_to", { u8("file9") }, -1 },
		{ "File10", "naturalnocasecmp_to", { u8("file9") }, 1 },
		{ "B", "filecasecmp_to", { u8("_a") }, 1 },
		{ "b", "filenocasecmp_to", { u8("A") }, 1 },
		{ "héllo", "length", {}, 5 },
		{ "", "length", {}, 0 },
		{ "abcdef", "substr", { 2 }, u8("cdef") },
		// A 32-bit position keeps the low 32 bits of the int in every form.
		{ "abcdef", "substr", { int64_t(0x100000001), 2 }, u8("bc") },
		{ "a,b,c", "get_slice", { u8(","), 1 }, u8("b") },
		{ "a😀b😀c", "get_slicec", { 0x1F600, 2 }, u8("c") },
		{ "a,b,c", "get_slice_count", { u8(",") }, 3 },
		{ "aBcb", "find", { u8("b") }, 3 },
		{ "aBcb", "findn", { u8("b") }, 1 },
		{ "aBcb", "find", { u8("b"), 4 }, -1 },
		{ "abAB", "count", { u8("ab") }, 1 },
		{ "abAB", "countn", { u8("ab") }, 2 },
		{ "abab", "count", { u8("ab"), 1, 3 }, 0 },
		{ "bAb", "rfind", { u8("a") }, -1 },
		{ "bAbA", "rfindn", { u8("a") }, 3 },
		{ "bAbA", "rfindn", { u8("a"), 2 }, 1 },
		{ "Main.gd", "match", { u8("*.GD") }, false },
		{ "Main.gd", "matchn", { u8("*.GD") }, true },
		{ "prefix", "begins_with", { u8("pre") }, true },
		{ "prefix", "ends_with", { u8("pre") }, false },
		{ "ace", "is_subsequence_of", { u8("ABCDE") }, false },
		{ "ace", "is_subsequence_ofn", { u8("ABCDE") }, true },
		{ "abc", "bigrams", {}, strings({ "ab", "bc" }) },
		{ "night", "similarity", { u8("nacht") }, double(0.25f) },
		{ "{0}-{1}", "format", { array_of({ 1, u8("x") }) }, u8("1-x") },
		{ "$a", "format", { array_of({ array_of({ u8("a"), 7 }) }), u8("$_") }, u8("7") },
		{ "aXax", "replace", { u8("x"), u8("-") }, u8("aXa-") },
		{ "aXax", "replacen", { u8("x"), u8("-") }, u8("a-a-") },
		{ "ab", "repeat", { 3 }, u8("ababab") },
		{ "añb", "reverse", {}, u8("bña") },
		{ "ad", "insert", { 1, u8("bc") }, u8("abcd") },
		{ "abcd", "erase", { 1 }, u8("acd") },
		{ "abcd", "erase", { 1, 2 }, u8("ad") },
		{ "hello_world", "capitalize", {}, u8("Hello World") },
		{ "hello_world", "to_camel_case", {}, u8("helloWorld") },
		{ "hello_world", "to_pascal_case", {}, u8("HelloWorld") },
		{ "HelloWorld", "to_snake_case", {}, u8("hello_world") },
		{ "a,,b", "split", { u8(",") }, strings({ "a", "", "b" }) },
		{ "a,,b", "split", { u8(","), false }, strings({ "a", "b" }) },
		{ "a,b,c", "split", { u8(","), true, 1 }, strings({ "a", "b,c" }) },
		{ "a,b,c", "rsplit", { u8(","), true, 1 }, strings({ "a,b", "c" }) },
		{ "1.5,,2", "split_floats", { u8(",") }, Vector<double>({ 1.5, 0.0, 2.0 }) },
		{ "1.5,,2", "split_floats", { u8(","), false }, Vector<double>({ 1.5, 2.0 }) },
		{ ", ", "join", { strings({ "a", "b" }) }, u8("a, b") },
		{ "éa", "to_upper", {}, u8("ÉA") },
		{ "ÉA", "to_lower", {}, u8("éa") },
		{ "abcd", "left", { -1 }, u8("abc") },
		{ "abcd", "right", { -1 }, u8("bcd") },
		{ " \tab\n ", "strip_edges", {}, u8("ab") },
		{ " ab ", "strip_edges", { false }, u8(" ab") },
		{ "a\tb\nc", "strip_escapes", {}, u8("abc") },
		{ "xxaxx", "lstrip", { u8("x") }, u8("axx") },
		{ "xxaxx", "rstrip", { u8("x") }, u8("xxa") },
		{ "dir.d/a.tar.gz", "get_extension", {}, u8("gz") },
		{ "dir.d/a.tar.gz", "get_basename", {}, u8("dir.d/a.tar") },
		{ "a/", "path_join", { u8("b") }, u8("a/b") },
		{ "a😀", "unicode_at", { 1 }, 0x1F600 },
		{ "a\n\nb", "indent", { u8("  ") }, u8("  a\n\n  b") },
		{ "  a\n  b", "dedent", {}, u8("a\nb") },
		{ "", "hash", {}, 5381 },
		{ "the quick brown fox", "hash", {}, int64_t(u8("the quick brown fox").hash()) },
		{ "abc", "md5_text", {}, u8("900150983cd24fb0d6963f7d28e17f72") },
		{ "abc", "sha1_text", {}, u8("a9993e364706816aba3e25717850c26c9cd0d89d") },
		{ "abc", "sha256_text", {}, u8("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") },
		{ "abc", "md5_buffer", {}, hex_bytes("900150983cd24fb0d6963f7d28e17f72") },
		{ "abc", "sha1_buffer", {}, hex_bytes("a9993e364706816aba3e25717850c26c9cd0d89d") },
		{ "abc", "sha256_buffer", {}, hex_bytes("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") },
		{ "", "is_empty", {}, true },
		{ "a", "is_empty", {}, false },
		{ "aBc", "contains", { u8("b") }, false },
		{ "aBc", "containsn", { u8("b") }, true },
		{ "abc", "contains", { String() }, false },
		{ "abc", "containsn", { String() }, false },
		{ "/a/b", "is_absolute_path", {}, true },
		{ "a/b", "is_relative_path", {}, true },
		{ "a/./b/../c", "simplify_path", {}, u8("a/c") },
		{ "a/b/c.txt", "get_base_dir", {}, u8("a/b") },
		{ "a/b\\c.txt", "get_file", {}, u8("c.txt") },
		{ "<'&'>", "xml_escape", {}, u8("&lt;'&amp;'&gt;") },
		{ "<'\">", "xml_escape", { true }, u8("&lt;&apos;&quot;&gt;") },
		{ "&lt;&amp;&gt;", "xml_unescape", {}, u8("<&>") },
		{ "a b/é", "uri_encode", {}, u8("a%20b%2F%C3%A9") },
		{ "a%20b%2F%C3%A9", "uri_decode", {}, u8("a b/é") },
		{ "a\n\"", "c_escape", {}, u8("a\\n\\\"") },
		{ "a\\n\\t", "c_unescape", {}, u8("a\n\t") },
		{ "a\"\n", "json_escape", {}, u8("a\\\"\\n") },
		{ "a.b:c@d/e\"f%g", "validate_node_name", {}, u8("a_b_c_d_e_f_g") },
		{ " a:b?c ", "validate_filename", {}, u8("a_b_c") },
		{ "héllo", "is_valid_ascii_identifier", {}, false },
		{ "héllo", "is_valid_unicode_identifier", {}, true },
		{ "héllo", "is_valid_identifier", {}, false },
		{ "_a1", "is_valid_identifier", {}, true },
		{ "-12", "is_valid_int", {}, true },
		{ "1.5e3", "is_valid_float", {}, true },
		{ "0xfF", "is_valid_hex_number", {}, false },
		{ "0xfF", "is_valid_hex_number", { true }, true },
		{ "#ff8000", "is_valid_html_color", {}, true },
		{ "192.168.1.256", "is_valid_ip_address", {}, false },
		{ "a?b", "is_valid_filename", {}, false },
		{ "-42abc", "to_int", {}, -42 },
		{ "2.5e2", "to_float", {}, 250.0 },
		{ "0xfF", "hex_to_int", {}, 255 },
		{ "-0b101", "bin_to_int", {}, -5 },
		{ "ab", "lpad", { 5 }, u8("   ab") },
		{ "ab", "lpad", { 5, u8("*") }, u8("***ab") },
		{ "ab", "rpad", { 4, u8("-") }, u8("ab--") },
		{ "1.5", "pad_decimals", { 3 }, u8("1.500") },
		{ "7.5", "pad_zeros", { 3 }, u8("007.5") },
		{ "abcab", "trim_prefix", { u8("ab") }, u8("cab") },
		{ "abcab", "trim_suffix", { u8("ab") }, u8("abc") },
		{ "aé", "to_ascii_buffer", {}, bytes({ 'a', ' ' }) }, // With a report of the character it cannot hold.
		{ "aé", "to_utf8_buffer", {}, bytes({ 'a', 0xC3, 0xA9 }) },
		{ "a😀", "to_utf16_buffer", {}, bytes({ 'a', 0, 0x3D, 0xD8, 0x00, 0xDE }) },
		{ "a😀", "to_utf32_buffer", {}, bytes({ 'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0 }) },
		{ "a😀", "to_wchar_buffer", {}, bytes({ 'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0 }) },
		{ "0aFf", "hex_decode", {}, bytes({ 0x0A, 0xFF }) },
		{ "ignored", "num_scientific", { 1e20 }, u8("1e+20") },
		{ "ignored", "num", { 3.14159, 2 }, u8("3.14") },
		{ "ignored", "num", { 0.25 }, u8("0.25") },
		{ "ignored", "num_int64", { -255 }, u8("-255") },
		{ "ignored", "num_int64", { 255, 16, true }, u8("FF") },
		// The unsigned forms read a negative int by its bit pattern.
		{ "ignored", "num_uint64", { -1, 16 }, u8("ffffffffffffffff") },
		{ "ignored", "chr", { 0x1F600 }, u8("😀") },
		{ "ignored", "humanize_size", { 1536 }, u8("1.50 KiB") },
		{ "ignored", "humanize_size", { -1 }, u8("16.00 EiB") },
	};
	ASSERT_GT(uint32_t(u8("the quick brown fox").hash()), uint32_t(INT32_MAX)) << "the row must show the zero extension";
	std::vector<std::string> untested;
	for (const StringMethodRow &row : string_method_rows()) {
		bool found = false;
		for (const Case &c : cases) {
			found = found || std::strcmp(c.method, row.name) == 0;
		}
		if (!found) {
			untested.push_back(row.name);
		}
	}
	EXPECT_EQ(joined(untested), "");

	for (const Case &c : cases) {
		const String base = String::utf8(c.base);
		const Variant result = call_in_three_forms(base, c.method, c.args);
		EXPECT_TRUE(same_value(result, c.expected)) << c.base << "." << c.method << " gave " << text_of(result.stringify()) << ", not " << text_of(c.expected.stringify());
		// A StringName runs the same operation on its text and returns the same value; "hash" is
		// its own and the static formatters are not its methods.
		if (std::strcmp(c.method, "hash") != 0 && !_VariantCall::get_method(Variant::STRING, c.method)->is_static) {
			const Variant from_name = call_in_three_forms(StringName(base), c.method, c.args);
			EXPECT_TRUE(same_value(from_name, c.expected)) << c.base << "." << c.method << " on a StringName gave " << text_of(from_name.stringify());
		}
	}
}

TEST(VariantCallString, NameHashIsTheStoredHash) {
	for (const char *text : { "", "the quick brown fox", "name" }) {
		const StringName name = text;
		const Variant hash = call_in_three_forms(name, "hash", {});
		EXPECT_EQ(int64_t(hash), int64_t(name.hash())) << text;
	}
	EXPECT_EQ(int64_t(call_in_three_forms(StringName(), "hash", {})), int64_t(StringName::get_empty_hash()));
}

// Too few arguments are refused with the parameter count in every way of calling, before anything
// runs; the defaults make up only the arguments they stand for.
TEST(VariantCallString, TooFewArgumentsAreRefused) {
	for (const StringMethodRow &row : string_method_rows()) {
		const int required = int(row.arguments.size() - row.defaults.size());
		if (required == 0) {
			continue;
		}
		const std::vector<Variant> given(required - 1, Variant(1));
		std::vector<const Variant *> args;
		for (const Variant &arg : given) {
			args.push_back(&arg);
		}
		std::vector<Variant> bases = { u8("abc") };
		if (!row.is_static) {
			bases.push_back(StringName("abc"));
		}
		for (const Variant &base : bases) {
			for (int way = 0; way < 3; way++) {
				Variant target = base;
				Variant result = "untouched";
				Callable::CallError ce;
				if (way == 0) {
					target.callp(row.name, args.data(), int(args.size()), result, ce);
				} else if (way == 1 && !row.is_static) {
					target.call_const(row.name, args.data(), int(args.size()), result, ce);
				} else if (way == 2 && row.is_static) {
					Variant::call_static(Variant::STRING, row.name, args.data(), int(args.size()), result, ce);
				} else {
					continue;
				}
				EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << row.name << " way " << way;
				EXPECT_EQ(ce.expected, int(row.arguments.size())) << row.name;
				EXPECT_EQ(text_of(result), "untouched") << row.name;
				EXPECT_TRUE(same_value(target, base)) << row.name;
			}
		}
	}
}

// The static formatters run without a base, are not const, and are not methods of a StringName.
TEST(VariantCallString, StaticFormatters) {
	const Variant number = 2.5;
	const Variant *args[1] = { &number };
	Callable::CallError ce;
	Variant result;
	Variant::call_static(Variant::STRING, "num", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text_of(result), "2.5");

	Variant text = u8("base");
	result = Variant();
	text.callp("num", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text_of(result), "2.5") << "the base is ignored";
	EXPECT_EQ(text_of(text), "base");

	result = "untouched";
	text.call_const("num", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	Variant name = StringName("base");
	for (const char *method : { "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size" }) {
		EXPECT_FALSE(name.has_method(method)) << method;
		EXPECT_TRUE(text.has_method(method)) << method;
		name.callp(method, args, 1, result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) << method;
	}
	EXPECT_EQ(text_of(result), "untouched");
}

TEST(VariantCallString, MethodDescriptions) {
	const MethodInfo num = Variant::get_builtin_method_info(Variant::STRING, "num");
	EXPECT_EQ(num.flags, 33u);
	ASSERT_EQ(num.arguments.size(), 2);
	EXPECT_EQ(text_of(num.arguments.front()->get().name), "arg1");
	EXPECT_EQ(num.arguments.front()->get().type, Variant::FLOAT);
	EXPECT_EQ(text_of(num.arguments.back()->get().name), "arg2");
	EXPECT_EQ(num.arguments.back()->get().type, Variant::INT);
	ASSERT_EQ(num.default_arguments.size(), 1);
	EXPECT_TRUE(same_value(num.default_arguments[0], -1));

	const MethodInfo format = Variant::get_builtin_method_info(Variant::STRING_NAME, "format");
	EXPECT_EQ(format.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(format.return_val.type, Variant::STRING);
	ASSERT_EQ(format.arguments.size(), 2);
	EXPECT_EQ(format.arguments.front()->get().type, Variant::NIL);
	EXPECT_EQ(format.arguments.front()->get().usage, 0x20006u) << "an argument of any type";
	ASSERT_EQ(format.default_arguments.size(), 1);
	EXPECT_TRUE(same_value(format.default_arguments[0], u8("{_}")));
}

// The operations' own reports reach the caller, whose call still succeeds with their fallback.
TEST(VariantCallString, OperationReportsPassThrough) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		const char *report;
	};
	const Case cases[] = {
		{ "ab", "repeat", { -1 }, String(), "Parameter count should be a positive number." },
		{ "", "num_int64", { 5, 1 }, String(), "Cannot convert to base " },
		{ "ab", "unicode_at", { 2 }, 0, "Index p_idx = 2 is out of bounds" },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		const Variant result = call_in_three_forms(u8(c.base), c.method, c.args);
		EXPECT_TRUE(same_value(result, c.expected)) << c.method << " gave " << text_of(result.stringify());
		ASSERT_EQ(capture.count(), 3u) << c.method << ": one report per form";
		const std::string report = capture.reports[0].message.empty() ? capture.reports[0].error : capture.reports[0].message;
		EXPECT_NE(report.find(c.report), std::string::npos) << c.method << ": " << report;
	}
}
