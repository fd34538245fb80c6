#pragma once

// `ConfigFile`: named sections of key and value pairs, read and written as text in the config syntax
// (a header in square brackets, then one "key=value" line per pair, values in the value text notation),
// optionally through an encrypted file. Sections and keys keep the order they were first set in; the
// section with the empty name holds the pairs before the first header and is always first. No stored
// value is null and no section is empty. One thread at a time uses an object.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant_parser.h"

class ConfigFile : public RefCounted {
	OVCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	PackedStringArray _get_sections() const;
	PackedStringArray _get_section_keys(const String &p_section) const;
	Error _internal_load(const String &p_path, Ref<FileAccess> f);
	// Writes the text into an open file; false when a write failed.
	bool _internal_save(Ref<FileAccess> file) const;
	// Saves through a temporary file renamed over p_path once everything was written; p_wrap may put an
	// encrypting layer over the temporary file.
	template <typename Wrap>
	Error _save_replacing(const String &p_path, Wrap p_wrap) const;
	Error _parse(const String &p_path, VariantParser::Stream *p_stream);

protected:
	static void _bind_methods();

public:
	// Null erases the key, and the section with its last key.
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	void get_sections(List<String> *r_sections) const;
	void get_section_keys(const String &p_section, List<String> *r_keys) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	// The reading operations merge what they read into what the object holds.
	Error load(const String &p_path);
	Error parse(const String &p_data);

	// A save replaces the file only once all of it was written, so a failed save keeps the old file.
	Error save(const String &p_path);
	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_pass);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_pass);

	void clear();
};
