// The built-in methods of String and StringName. A StringName offers every method of String that is
// not static, run on a temporary String of its text, so the name never changes and text results are
// Strings; each is registered right after the String method of the same name, which is the order
// both method lists show. Two exceptions keep their own places: "hash" of a StringName is the hash
// stored in the name (no String is made) and comes last of its list, and the six static number
// formatters belong to String alone, after its other methods.

#include "core/variant/variant_call_binder.h"

// The stored hash of the interned name, or the empty name's hash for the empty name.
static uint32_t func_StringName_hash(const StringName *p_self) {
	return p_self->hash();
}

// Registers a String method and the same method on the text of a StringName.
template <auto M>
static void bind_string_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_method<M>(p_name, p_defaults);
	bind_builtin_method<M, BuiltinBaseStringNameText>(p_name, p_defaults);
}

template <auto M>
static void bind_string_static_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_static_method<M>(Variant::STRING, p_name, p_defaults);
}

// The String-taking form of an overloaded operation (its siblings take C strings or are static).
#define STRING_OVERLOAD(m_name, m_result, ...) static_cast<m_result (String::*)(__VA_ARGS__) const>(&String::m_name)

void _VariantCall::register_string_methods() {
	bind_string_method<&String::casecmp_to>("casecmp_to");
	bind_string_method<&String::nocasecmp_to>("nocasecmp_to");
	bind_string_method<&String::naturalcasecmp_to>("naturalcasecmp_to");
	bind_string_method<&String::naturalnocasecmp_to>("naturalnocasecmp_to");
	bind_string_method<&String::filecasecmp_to>("filecasecmp_to");
	bind_string_method<&String::filenocasecmp_to>("filenocasecmp_to");
	bind_string_method<&String::length>("length");
	bind_string_method<&String::substr>("substr", { -1 });
	bind_string_method<STRING_OVERLOAD(get_slice, String, const String &, int)>("get_slice");
	bind_string_method<&String::get_slicec>("get_slicec");
	bind_string_method<STRING_OVERLOAD(get_slice_count, int, const String &)>("get_slice_count");
	bind_string_method<STRING_OVERLOAD(find, int, const String &, int)>("find", { 0 });
	bind_string_method<STRING_OVERLOAD(findn, int, const String &, int)>("findn", { 0 });
	bind_string_method<&String::count>("count", { 0, 0 });
	bind_string_method<&String::countn>("countn", { 0, 0 });
	bind_string_method<STRING_OVERLOAD(rfind, int, const String &, int)>("rfind", { -1 });
	bind_string_method<&String::rfindn>("rfindn", { -1 });
	bind_string_method<&String::match>("match");
	bind_string_method<&String::matchn>("matchn");
	bind_string_method<STRING_OVERLOAD(begins_with, bool, const String &)>("begins_with");
	bind_string_method<STRING_OVERLOAD(ends_with, bool, const String &)>("ends_with");
	bind_string_method<&String::is_subsequence_of>("is_subsequence_of");
	bind_string_method<&String::is_subsequence_ofn>("is_subsequence_ofn");
	bind_string_method<&String::bigrams>("bigrams");
	bind_string_method<&String::similarity>("similarity");
	bind_string_method<&String::format>("format", { String("{_}") });
	bind_string_method<STRING_OVERLOAD(replace, String, const String &, const String &)>("replace");
	bind_string_method<&String::replacen>("replacen");
	bind_string_method<&String::repeat>("repeat");
	bind_string_method<&String::reverse>("reverse");
	bind_string_method<&String::insert>("insert");
	bind_string_method<&String::erase>("erase", { 1 });
	bind_string_method<&String::capitalize>("capitalize");
	bind_string_method<&String::to_camel_case>("to_camel_case");
	bind_string_method<&String::to_pascal_case>("to_pascal_case");
	bind_string_method<&String::to_snake_case>("to_snake_case");
	bind_string_method<STRING_OVERLOAD(split, Vector<String>, const String &, bool, int)>("split", { String(), true, 0 });
	bind_string_method<STRING_OVERLOAD(rsplit, Vector<String>, const String &, bool, int)>("rsplit", { String(), true, 0 });
	bind_string_method<&String::split_floats>("split_floats", { true });
	bind_string_method<&String::join>("join");
	bind_string_method<&String::to_upper>("to_upper");
	bind_string_method<&String::to_lower>("to_lower");
	bind_string_method<&String::left>("left");
	bind_string_method<&String::right>("right");
	bind_string_method<&String::strip_edges>("strip_edges", { true, true });
	bind_string_method<&String::strip_escapes>("strip_escapes");
	bind_string_method<&String::lstrip>("lstrip");
	bind_string_method<&String::rstrip>("rstrip");
	bind_string_method<&String::get_extension>("get_extension");
	bind_string_method<&String::get_basename>("get_basename");
	bind_string_method<&String::path_join>("path_join");
	bind_string_method<&String::unicode_at>("unicode_at");
	bind_string_method<&String::indent>("indent");
	bind_string_method<&String::dedent>("dedent");
	// String only here: the StringName "hash" is the name's own and is registered last.
	bind_builtin_method<STRING_OVERLOAD(hash, uint32_t)>("hash");
	bind_string_method<&String::md5_text>("md5_text");
	bind_string_method<&String::sha1_text>("sha1_text");
	bind_string_method<&String::sha256_text>("sha256_text");
	bind_string_method<&String::md5_buffer>("md5_buffer");
	bind_string_method<&String::sha1_buffer>("sha1_buffer");
	bind_string_method<&String::sha256_buffer>("sha256_buffer");
	bind_string_method<&String::is_empty>("is_empty");
	bind_string_method<&String::contains>("contains");
	bind_string_method<&String::containsn>("containsn");
	bind_string_method<&String::is_absolute_path>("is_absolute_path");
	bind_string_method<&String::is_relative_path>("is_relative_path");
	bind_string_method<&String::simplify_path>("simplify_path");
	bind_string_method<&String::get_base_dir>("get_base_dir");
	bind_string_method<&String::get_file>("get_file");
	bind_string_method<&String::xml_escape>("xml_escape", { false });
	bind_string_method<&String::xml_unescape>("xml_unescape");
	bind_string_method<&String::uri_encode>("uri_encode");
	bind_string_method<&String::uri_decode>("uri_decode");
	bind_string_method<&String::c_escape>("c_escape");
	bind_string_method<&String::c_unescape>("c_unescape");
	bind_string_method<&String::json_escape>("json_escape");
	bind_string_method<&String::validate_node_name>("validate_node_name");
	bind_string_method<&String::validate_filename>("validate_filename");
	bind_string_method<&String::is_valid_ascii_identifier>("is_valid_ascii_identifier");
	bind_string_method<&String::is_valid_unicode_identifier>("is_valid_unicode_identifier");
	bind_string_method<&String::is_valid_identifier>("is_valid_identifier");
	bind_string_method<&String::is_valid_int>("is_valid_int");
	bind_string_method<&String::is_valid_float>("is_valid_float");
	bind_string_method<&String::is_valid_hex_number>("is_valid_hex_number", { false });
	bind_string_method<&String::is_valid_html_color>("is_valid_html_color");
	bind_string_method<&String::is_valid_ip_address>("is_valid_ip_address");
	bind_string_method<&String::is_valid_filename>("is_valid_filename");
	bind_string_method<STRING_OVERLOAD(to_int, int64_t)>("to_int");
	bind_string_method<STRING_OVERLOAD(to_float, double)>("to_float");
	bind_string_method<&String::hex_to_int>("hex_to_int");
	bind_string_method<&String::bin_to_int>("bin_to_int");
	bind_string_method<&String::lpad>("lpad", { String(" ") });
	bind_string_method<&String::rpad>("rpad", { String(" ") });
	bind_string_method<&String::pad_decimals>("pad_decimals");
	bind_string_method<&String::pad_zeros>("pad_zeros");
	bind_string_method<STRING_OVERLOAD(trim_prefix, String, const String &)>("trim_prefix");
	bind_string_method<STRING_OVERLOAD(trim_suffix, String, const String &)>("trim_suffix");
	bind_string_method<&String::to_ascii_buffer>("to_ascii_buffer");
	bind_string_method<&String::to_utf8_buffer>("to_utf8_buffer");
	bind_string_method<&String::to_utf16_buffer>("to_utf16_buffer");
	bind_string_method<&String::to_utf32_buffer>("to_utf32_buffer");
	bind_string_method<&String::hex_decode>("hex_decode");
	bind_string_method<&String::to_wchar_buffer>("to_wchar_buffer");

	bind_string_static_method<&String::num_scientific>("num_scientific");
	bind_string_static_method<&String::num>("num", { -1 });
	bind_string_static_method<&String::num_int64>("num_int64", { 10, false });
	bind_string_static_method<&String::num_uint64>("num_uint64", { 10, false });
	bind_string_static_method<&String::chr>("chr");
	bind_string_static_method<&String::humanize_size>("humanize_size");

	bind_builtin_method<&func_StringName_hash>("hash");
}

#undef STRING_OVERLOAD
