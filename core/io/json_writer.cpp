// The JSON writer: any value as JSON text, compact or indented, keys in their own order or sorted.
//
// The text is collected in one buffer of code points for the whole call rather than level by level;
// what each level adds is the same. Containers open on the path from the top value are kept by
// identity in the marker set, so the same container may appear side by side but not inside itself.

#include "core/io/json.h"

#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <charconv>
#include <cmath>

namespace {

struct JSONTextOut {
	LocalVector<char32_t> text;
	// One level of indentation, the member separator and the line end (empty when compact).
	const String &indent;
	bool sort_keys = true;
	bool full_precision = false;
	bool too_deep = false;

	_FORCE_INLINE_ void add(char32_t p_char) { text.push_back(p_char); }
	void add_ascii(const char *p_text, size_t p_length) {
		const uint32_t at = text.size();
		text.resize(at + uint32_t(p_length));
		char32_t *dst = text.ptr() + at;
		for (size_t i = 0; i < p_length; i++) {
			dst[i] = char32_t((unsigned char)p_text[i]);
		}
	}
	void add_ascii(const char *p_text) { add_ascii(p_text, strlen(p_text)); }
	void add(const String &p_text) {
		const int64_t length = p_text.length();
		if (length == 0) {
			return;
		}
		const uint32_t at = text.size();
		text.resize(at + uint32_t(length));
		memcpy(text.ptr() + at, p_text.ptr(), size_t(length) * sizeof(char32_t));
	}
	void add_indent(int p_levels) {
		for (int i = 0; i < p_levels; i++) {
			add(indent);
		}
	}
	_FORCE_INLINE_ void add_line_end() {
		if (!indent.is_empty()) {
			add('\n');
		}
	}
	_FORCE_INLINE_ void add_member_separator() {
		add(':');
		if (!indent.is_empty()) {
			add(' ');
		}
	}

	// The text in double quotes with the escapes of String::json_escape: backslash, backspace, form
	// feed, line feed, carriage return, tab and double quote; every other code point as it is.
	void add_quoted(const String &p_text) {
		add('"');
		const char32_t *src = p_text.get_data();
		for (; *src; src++) {
			const char32_t c = *src;
			switch (c) {
				case '\\':
					add_ascii("\\\\", 2);
					break;
				case 8:
					add_ascii("\\b", 2);
					break;
				case 12:
					add_ascii("\\f", 2);
					break;
				case '\n':
					add_ascii("\\n", 2);
					break;
				case '\r':
					add_ascii("\\r", 2);
					break;
				case '\t':
					add_ascii("\\t", 2);
					break;
				case '"':
					add_ascii("\\\"", 2);
					break;
				default:
					add(c);
			}
		}
		add('"');
	}

	void add_int(int64_t p_value) {
		char buffer[24];
		const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), p_value);
		add_ascii(buffer, size_t(r.ptr - buffer));
	}

	// Fifteen significant digits (eighteen with full precision), never fewer than one decimal, in fixed
	// notation. A NaN has no JSON form that reads back, so it becomes null with a report; the
	// infinities are written as numbers too large for a double, which read back as the infinities.
	void add_float(double p_value) {
		if (p_value == 0.0) {
			add_ascii("0.0", 3);
			return;
		}
		if (Math::is_nan(p_value)) {
			add_ascii("null", 4);
			ERR_FAIL_MSG("JSON can't represent NaN; it was written as null.");
		}
		if (Math::is_inf(p_value)) {
			if (p_value < 0) {
				add_ascii("-1e400", 6);
			} else {
				add_ascii("1e400", 5);
			}
			return;
		}
		int decimals = 14 - int(std::floor(std::log10(std::fabs(p_value))));
		decimals += full_precision ? 3 : 0;
		if (decimals < 1) {
			decimals = 1;
		}
		add(String::num(p_value, decimals));
	}
};

// Keys in writing order: two texts (String or StringName) by their code points, any other pair by the
// value order.
struct JSONKeyOrder {
	_FORCE_INLINE_ static bool is_text(const Variant &p_value) {
		return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
	}
	bool operator()(const Variant &p_lhs, const Variant &p_rhs) const {
		if (is_text(p_lhs) && is_text(p_rhs)) {
			return p_lhs.operator String() < p_rhs.operator String();
		}
		return p_lhs < p_rhs;
	}
};

void json_write_value(JSONTextOut &out, const Variant &p_var, int p_cur_indent, HashSet<uint64_t> &p_markers);

template <typename T>
void json_write_packed(JSONTextOut &out, const Vector<T> &p_array, int p_cur_indent, HashSet<uint64_t> &p_markers) {
	if (p_array.is_empty()) {
		out.add_ascii("[]", 2);
		return;
	}
	out.add('[');
	out.add_line_end();
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			out.add(',');
			out.add_line_end();
		}
		out.add_indent(p_cur_indent + 1);
		json_write_value(out, Variant(p_array[i]), p_cur_indent + 1, p_markers);
	}
	out.add_line_end();
	out.add_indent(p_cur_indent);
	out.add(']');
}

void json_write_array(JSONTextOut &out, const Array &a, int p_cur_indent, HashSet<uint64_t> &p_markers) {
	if (a.is_empty()) {
		out.add_ascii("[]", 2);
		return;
	}
	// A container inside itself is written as a placeholder string in its place.
	if (p_markers.has(a.id())) {
		out.add_quoted("[...]");
	}
	ERR_FAIL_COND_MSG(p_markers.has(a.id()), "Converting circular structure to JSON.");
	p_markers.insert(a.id());
	out.add('[');
	out.add_line_end();
	const int size = a.size();
	for (int i = 0; i < size; i++) {
		if (i > 0) {
			out.add(',');
			out.add_line_end();
		}
		out.add_indent(p_cur_indent + 1);
		json_write_value(out, a[i], p_cur_indent + 1, p_markers);
	}
	out.add_line_end();
	out.add_indent(p_cur_indent);
	out.add(']');
	p_markers.erase(a.id());
}

void json_write_dictionary(JSONTextOut &out, const Dictionary &d, int p_cur_indent, HashSet<uint64_t> &p_markers) {
	if (p_markers.has(d.id())) {
		out.add_quoted("{...}");
	}
	ERR_FAIL_COND_MSG(p_markers.has(d.id()), "Converting circular structure to JSON.");
	p_markers.insert(d.id());
	out.add('{');
	out.add_line_end();

	List<Variant> keys;
	d.get_key_list(&keys);
	if (out.sort_keys) {
		keys.sort_custom<JSONKeyOrder>();
	}
	bool first = true;
	for (const Variant &key : keys) {
		if (!first) {
			out.add(',');
			out.add_line_end();
		}
		first = false;
		out.add_indent(p_cur_indent + 1);
		out.add_quoted(key.get_type() == Variant::STRING ? *VariantInternal::get_string(&key) : key.operator String());
		out.add_member_separator();
		const Variant *value = d.getptr(key);
		json_write_value(out, value ? *value : Variant(), p_cur_indent + 1, p_markers);
	}
	out.add_line_end();
	out.add_indent(p_cur_indent);
	out.add('}');
	p_markers.erase(d.id());
}

void json_write_value(JSONTextOut &out, const Variant &p_var, int p_cur_indent, HashSet<uint64_t> &p_markers) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		out.add_ascii("...", 3);
		out.too_deep = true;
	}
	ERR_FAIL_COND_MSG(p_cur_indent > Variant::MAX_RECURSION_DEPTH, "JSON structure is too deep. Bailing.");
	switch (p_var.get_type()) {
		case Variant::NIL:
			out.add_ascii("null", 4);
			return;
		case Variant::BOOL:
			if (p_var.operator bool()) {
				out.add_ascii("true", 4);
			} else {
				out.add_ascii("false", 5);
			}
			return;
		case Variant::INT:
			out.add_int(*VariantInternal::get_int(&p_var));
			return;
		case Variant::FLOAT:
			out.add_float(*VariantInternal::get_float(&p_var));
			return;
		case Variant::STRING:
			out.add_quoted(*VariantInternal::get_string(&p_var));
			return;
		case Variant::DICTIONARY:
			json_write_dictionary(out, *VariantInternal::get_dictionary(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::ARRAY:
			json_write_array(out, *VariantInternal::get_array(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::PACKED_INT32_ARRAY:
			json_write_packed(out, *VariantInternal::get_packed_array<int32_t>(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::PACKED_INT64_ARRAY:
			json_write_packed(out, *VariantInternal::get_packed_array<int64_t>(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::PACKED_FLOAT32_ARRAY:
			json_write_packed(out, *VariantInternal::get_packed_array<float>(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::PACKED_FLOAT64_ARRAY:
			json_write_packed(out, *VariantInternal::get_packed_array<double>(&p_var), p_cur_indent, p_markers);
			return;
		case Variant::PACKED_STRING_ARRAY:
			json_write_packed(out, *VariantInternal::get_packed_array<String>(&p_var), p_cur_indent, p_markers);
			return;
		default:
			// Every other value is the JSON string of its text form; a byte array too.
			out.add_quoted(p_var.operator String());
			return;
	}
}

} // namespace

String JSON::_stringify(const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision, bool *r_too_deep) {
	JSONTextOut out { {}, p_indent, p_sort_keys, p_full_precision };
	json_write_value(out, p_var, p_cur_indent, p_markers);
	if (r_too_deep) {
		*r_too_deep = out.too_deep;
	}
	String result;
	result.copy_from_unchecked(out.text.ptr(), out.text.size());
	return result;
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	HashSet<uint64_t> markers;
	return _stringify(p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
}
