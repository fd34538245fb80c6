// Formats arbitrary text against a few values taken from the input and checks:
// - a failed call gives exactly one of the formatter's twelve error texts and nothing else;
// - no field grows past the width bound (huge widths are refused, so one short format cannot ask for
//   gigabytes), which bounds the whole result by the format's length and the values' texts;
// - the same text with every "%" doubled formats, without values, back to itself;
// - keyed substitution from the same values (as an array, as pairs and as a dictionary) stays within
//   the sanitizers, and without values leaves the text as it is.
//
// Input layout: byte 0 gives the value count (0 to 4); each value is a kind byte and eight payload
// bytes; the rest is the format as UTF-8. Inputs are capped so that a format full of the widest
// allowed fields stays within the memory limit.

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static constexpr size_t SPRINTF_FORMAT_MAX_INPUT = 256;
// The formatter's bound on a width or precision.
static constexpr int64_t SPRINTF_FORMAT_MAX_FIELD = 1048576;

static const char *const sprintf_format_errors[] = {
	"unsupported format character",
	"not enough arguments for format string",
	"* wants number or vector",
	"too many decimal points in format",
	"a number is required",
	"%v requires a vector type (Vector2/3/4/2i/3i/4i)",
	"unsigned integer is lower than minimum",
	"unsigned integer is invalid Unicode character",
	"unsigned integer is greater than maximum",
	"%c requires number or single-character string",
	"incomplete format",
	"not all arguments converted during string formatting",
};

static void sprintf_format_check(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

// One value from a kind byte and eight payload bytes.
static Variant sprintf_format_value(uint8_t p_kind, const uint8_t *p_payload) {
	int64_t i;
	double d;
	float f[2];
	memcpy(&i, p_payload, sizeof(i));
	memcpy(&d, p_payload, sizeof(d));
	memcpy(f, p_payload, sizeof(f));
	switch (p_kind % 9) {
		case 0:
			return i;
		case 1:
			// Small integers reach the character and width paths more often than random 64-bit ones.
			return (int64_t)(int8_t)p_payload[0];
		case 2:
			return d;
		case 3:
			return String::utf8((const char *)p_payload, 8);
		case 4:
			return String::chr(p_payload[0] ? p_payload[0] : 'a');
		case 5:
			return Vector2(f[0], f[1]);
		case 6:
			return Vector3i((int32_t)i, (int32_t)(i >> 32), -1);
		case 7:
			return Vector4(f[0], f[1], -f[0], 0.0f);
		default:
			return Rect2(f[0], f[1], 1, 1);
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0 || p_size > SPRINTF_FORMAT_MAX_INPUT) {
		return 0;
	}
	const int count = p_data[0] % 5;
	size_t at = 1;
	Array values;
	int64_t values_length = 0;
	for (int i = 0; i < count && at + 9 <= p_size; i++, at += 9) {
		const Variant value = sprintf_format_value(p_data[at], p_data + at + 1);
		values.push_back(value);
		values_length += String(value).length();
	}
	// The formatter reads up to the first zero, so the format ends there too.
	const char *format_bytes = (const char *)p_data + at;
	const String format = String::utf8(format_bytes, (int64_t)strnlen(format_bytes, p_size - at));

	bool error = false;
	const String result = format.sprintf(values, &error);
	if (error) {
		bool known = false;
		for (const char *text : sprintf_format_errors) {
			known = known || result == text;
		}
		sprintf_format_check(known);
	} else {
		// Each format character yields at most one field: four padded vector components with their
		// separators, or a value's text padded to the bound.
		const int64_t per_character = 4 * (SPRINTF_FORMAT_MAX_FIELD + 400);
		sprintf_format_check(result.length() <= (format.length() + 1) * per_character + values_length);
	}

	bool escaped_error = true;
	const String escaped = format.replace("%", "%%");
	sprintf_format_check(escaped.sprintf(Array(), &escaped_error) == format);
	sprintf_format_check(!escaped_error);

	// The values as an array, as (key, value) pairs of neighbours and as a dictionary; each value's
	// text is short, so a few replacements cannot grow the text far.
	Array pairs;
	Dictionary dictionary;
	for (int i = 0; i + 1 < values.size(); i++) {
		Array pair;
		pair.push_back(values[i]);
		pair.push_back(values[i + 1]);
		pairs.push_back(pair);
		dictionary[values[i]] = values[i + 1];
	}
	format.format(values);
	format.format(values, "%s");
	format.format(pairs, "{_}");
	format.format(dictionary, "<_>");
	sprintf_format_check(format.format(Array()) == format);
	return 0;
}
