#include "core/io/config_file.h"

#include "core/io/atomic_file_writer.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/string/string_builder.h"

PackedStringArray ConfigFile::_get_sections() const {
	List<String> s;
	get_sections(&s);
	PackedStringArray arr;
	for (const String &E : s) {
		arr.push_back(E);
	}
	return arr;
}

PackedStringArray ConfigFile::_get_section_keys(const String &p_section) const {
	List<String> s;
	get_section_keys(p_section, &s);
	PackedStringArray arr;
	for (const String &E : s) {
		arr.push_back(E);
	}
	return arr;
}

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (!section) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}
	HashMap<String, Variant> *section = values.getptr(p_section);
	if (!section) {
		// The nameless section holds the pairs before the first header, so it always comes first.
		section = &values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty())->value;
	}
	(*section)[p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section ? section->getptr(p_key) : nullptr;
	if (!value) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

void ConfigFile::get_sections(List<String> *r_sections) const {
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		r_sections->push_back(E.key);
	}
}

void ConfigFile::get_section_keys(const String &p_section, List<String> *r_keys) const {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	for (const KeyValue<String, Variant> &E : values[p_section]) {
		r_keys->push_back(E.key);
	}
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
	values[p_section].erase(p_key);
	if (values[p_section].is_empty()) {
		values.erase(p_section);
	}
}

// The text of the file, piece by piece in writing order: an empty line between sections, each named
// section under its header line and an empty line, then one "key=value" line per pair.
template <typename Store>
static void config_file_write(const HashMap<String, HashMap<String, Variant>> &p_values, Store p_store) {
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &E : p_values) {
		if (!first) {
			p_store("\n");
		}
		first = false;
		if (!E.key.is_empty()) {
			p_store("[" + E.key.replace("]", "\\]") + "]\n\n");
		}
		for (const KeyValue<String, Variant> &F : E.value) {
			String vstr;
			VariantWriter::write_to_string(F.value, vstr);
			p_store(F.key.property_name_encode() + "=" + vstr + "\n");
		}
	}
}

String ConfigFile::encode_to_text() const {
	StringBuilder sb;
	config_file_write(values, [&sb](const String &p_text) { sb.append(p_text); });
	return sb.as_string();
}

bool ConfigFile::_internal_save(Ref<FileAccess> file) const {
	bool written = true;
	config_file_write(values, [&file, &written](const String &p_text) { written = file->store_string(p_text) && written; });
	return written;
}

template <typename Wrap>
Error ConfigFile::_save_replacing(const String &p_path, Wrap p_wrap) const {
	AtomicFileWriter writer;
	Error err = writer.open(p_path);
	if (err != OK) {
		return err;
	}
	Ref<FileAccess> file = writer.get_file();
	err = p_wrap(file);
	if (err != OK) {
		writer.abort();
		return err;
	}
	const bool written = _internal_save(file);
	// An encrypting layer writes everything to the temporary file when it closes.
	if (file != writer.get_file()) {
		file->close();
	}
	if (!written) {
		writer.abort();
		ERR_FAIL_V_MSG(ERR_FILE_CANT_WRITE, vformat("Failed to write the config file '%s'; the file is unchanged.", p_path));
	}
	return writer.commit();
}

Error ConfigFile::save(const String &p_path) {
	return _save_replacing(p_path, [](Ref<FileAccess> &) { return OK; });
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	// A key the encryption refuses must not cost the file already at the path.
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	return _save_replacing(p_path, [&p_key](Ref<FileAccess> &r_file) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse(r_file, p_key, FileAccessEncrypted::MODE_WRITE, true);
		r_file = fae;
		return err;
	});
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_pass) {
	return _save_replacing(p_path, [&p_pass](Ref<FileAccess> &r_file) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse_password(r_file, p_pass, FileAccessEncrypted::MODE_WRITE);
		r_file = fae;
		return err;
	});
}

Error ConfigFile::load(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err;
	}
	return _internal_load(p_path, f);
}

// Opens p_path for reading and lets p_open_encrypted put the decrypting layer over it; the first
// error is returned with nothing read.
template <typename OpenEncrypted>
static Error _config_file_open_encrypted(const String &p_path, OpenEncrypted p_open_encrypted, Ref<FileAccessEncrypted> &r_file) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		return err;
	}
	r_file.instantiate();
	return p_open_encrypted(r_file, f);
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	Ref<FileAccessEncrypted> fae;
	const Error err = _config_file_open_encrypted(
	        p_path, [&](Ref<FileAccessEncrypted> &p_fae, Ref<FileAccess> &p_f) { return p_fae->open_and_parse(p_f, p_key, FileAccessEncrypted::MODE_READ, true); }, fae);
	return err ? err : _internal_load(p_path, fae);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_pass) {
	Ref<FileAccessEncrypted> fae;
	const Error err = _config_file_open_encrypted(
	        p_path, [&](Ref<FileAccessEncrypted> &p_fae, Ref<FileAccess> &p_f) { return p_fae->open_and_parse_password(p_f, p_pass, FileAccessEncrypted::MODE_READ); }, fae);
	return err ? err : _internal_load(p_path, fae);
}

Error ConfigFile::_internal_load(const String &p_path, Ref<FileAccess> f) {
	VariantParser::StreamFile stream;
	stream.file = f;
	return _parse(p_path, &stream);
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream;
	stream.text = p_data;
	return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String &p_path, VariantParser::Stream *p_stream) {
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		} else if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name.replace("\\]", "]");
		}
	}
}

void ConfigFile::clear() {
	values.clear();
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, Variant());
	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);
	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::_get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::_get_section_keys);
	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);
	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);
	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);
	ClassDB::bind_method(D_METHOD("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method(D_METHOD("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);
	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
