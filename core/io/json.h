#pragma once

// JSON: the resource that carries a JSON document, and the JSON text formats of values.
//
// The reader (json.cpp) is a recursive-descent parser over the code points of a String with a tokenizer
// of its own; it builds each string once from its span and each array once at its final size. It is more lenient than the standard in fixed ways that stored files rely on: a comma may
// end an object or array, strings may hold raw control characters, every code point below 33 is white
// space and numbers may have leading zeros or end in their point. Numbers are always read as floats.
// It stops at the first error with a message and the count of line feeds read before it (0-based).
//
// The writer (json_writer.cpp) turns any value into JSON text, optionally indented and with sorted keys;
// a container inside itself is written as a "[...]" or "{...}" string and nesting deeper than
// Variant::MAX_RECURSION_DEPTH as "...", each with a report.
//
// The native form (json_native.cpp) maps every value onto plain JSON values that survive writing and
// reading: scalars as strings with a type prefix ("i:", "f:", "s:", "sn:", "np:"), everything else as a
// dictionary naming its type. Objects and scripts are written and made only when the caller allows it.
//
// ResourceFormatLoaderJSON and ResourceFormatSaverJSON load and save ".json" files as JSON resources.
// Every part is re-entrant; one JSON object is used by one thread at a time.

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

struct ContainerType;

class JSON : public Resource {
	OVCLASS(JSON, Resource);

public:
	enum TokenType {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_EOF,
		TOKEN_MAX
	};

	static const char *tk_name[TOKEN_MAX];

private:
	String parsed_text;
	Variant data;
	String error_message;
	int error_line = 0;

	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);
	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects);

protected:
	static void _bind_methods();

public:
	// The core of every reader: r_ret receives the value only on success (and Nil when text trails it).
	static Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line);
	// The writer with its state: the containers open on the path from the top value, by identity.
	// r_too_deep, when given, tells whether a value past the nesting limit was written as "...".
	static String _stringify(const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision = false, bool *r_too_deep = nullptr);

	Error parse(const String &p_json_string, bool p_keep_text = false);
	static Variant parse_string(const String &p_json_string);
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);

	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);

	String get_parsed_text() const { return parsed_text; }
	Variant get_data() const { return data; }
	// Drops the kept text too, so that a later save writes the new value.
	void set_data(const Variant &p_data);
	int get_error_line() const { return error_line; }
	String get_error_message() const { return error_message; }

	JSON() {}
};

class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;
};

class ResourceFormatSaverJSON : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	virtual bool recognize(const Ref<Resource> &p_resource) const override;
};
