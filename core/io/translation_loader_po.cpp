#include "core/io/translation_loader_po.h"

#include "core/string/translation_po.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412de;

// The header line that begins with "Plural-Forms", up to its newline or the end of the header, sets the
// plural rule.
void po_set_plural_rule_from_config(const Ref<TranslationPO> &p_translation, const String &p_config) {
	const int64_t start = p_config.find("Plural-Forms");
	if (start == -1) {
		return;
	}
	const int64_t end = p_config.find_char('\n', start);
	p_translation->set_plural_rule(end == -1 ? p_config.substr(start) : p_config.substr(start, end - start));
}

// An MO string: its descriptor at p_descriptor gives the length and offset of the bytes, which are
// returned with a 0 byte after them. Descriptors and strings that reach past the end of the file are
// refused before anything is allocated.
bool mo_read_string(const Ref<FileAccess> &f, uint32_t p_descriptor, uint64_t p_file_length, Vector<uint8_t> &r_bytes) {
	ERR_FAIL_COND_V_MSG(uint64_t(p_descriptor) + 8 > p_file_length, false, vformat("MO file %s is corrupt: a string descriptor lies past the end of the file.", f->get_path()));
	f->seek(p_descriptor);
	const uint32_t length = f->get_32();
	const uint32_t offset = f->get_32();
	ERR_FAIL_COND_V_MSG(uint64_t(offset) + length > p_file_length, false, vformat("MO file %s is corrupt: a string lies past the end of the file.", f->get_path()));
	r_bytes.resize(int64_t(length) + 1);
	f->seek(offset);
	if (f->get_buffer(r_bytes.ptrw(), length) != int64_t(length)) {
		return false;
	}
	r_bytes.write[length] = 0;
	return true;
}

String mo_text(const uint8_t *p_bytes, int64_t p_length) {
	String text;
	text.parse_utf8((const char *)p_bytes, p_length);
	return text;
}

bool mo_read(const Ref<FileAccess> &f, const Ref<TranslationPO> &translation, String &config) {
	const String path = f->get_path();
	const uint16_t version_maj = f->get_16();
	const uint16_t version_min = f->get_16();
	ERR_FAIL_COND_V_MSG(version_maj > 1, false, vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));

	const uint32_t num_strings = f->get_32();
	const uint32_t id_table_offset = f->get_32();
	const uint32_t trans_table_offset = f->get_32();
	const uint64_t file_length = f->get_length();
	// Every entry has two descriptors of 8 bytes in the file, so a count the file cannot hold is false.
	ERR_FAIL_COND_V_MSG(uint64_t(num_strings) * 8 > file_length, false, vformat("MO file %s is corrupt: it cannot hold %d strings.", path, int64_t(num_strings)));

	Vector<uint8_t> source;
	Vector<uint8_t> translated;
	for (uint32_t i = 0; i < num_strings; i++) {
		// Descriptor positions are computed in 32 bits, as the format defines them.
		if (!mo_read_string(f, id_table_offset + i * 8, file_length, source)) {
			return false;
		}
		String msg_id;
		String msg_id_plural;
		String msg_context;
		Vector<String> plural_msgs;
		const uint8_t *bytes = source.ptr();
		int64_t segment = 0;
		for (int64_t j = 0; j < source.size(); j++) {
			if (bytes[j] == 0x04) {
				msg_context = mo_text(bytes, j);
				segment = j + 1;
			} else if (bytes[j] == 0) {
				if (msg_id.is_empty()) {
					msg_id = mo_text(bytes + segment, j - segment);
				} else {
					msg_id_plural = mo_text(bytes + segment, j - segment);
				}
				segment = j + 1;
			}
		}

		if (!mo_read_string(f, trans_table_offset + i * 8, file_length, translated)) {
			return false;
		}
		const uint8_t *text = translated.ptr();
		if (msg_id.is_empty()) {
			config = mo_text(text, translated.size() - 1);
			po_set_plural_rule_from_config(translation, config);
			continue;
		}
		segment = 0;
		for (int64_t j = 0; j < translated.size(); j++) {
			if (text[j] != 0) {
				continue;
			}
			const String piece = mo_text(text + segment, j - segment);
			if (!msg_id_plural.is_empty()) {
				plural_msgs.push_back(piece);
			} else {
				translation->add_message(msg_id, piece, msg_context);
			}
			segment = j + 1;
		}
		if (!plural_msgs.is_empty()) {
			translation->add_plural_message(msg_id, plural_msgs, msg_context);
		}
	}
	return true;
}

enum POStatus {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_CONTEXT,
	STATUS_READING_PLURAL,
};

// The reader of PO text, line by line; every failure is reported with the path and line number.
struct POReader {
	Ref<FileAccess> f;
	Ref<TranslationPO> translation;
	String path;

	POStatus status = STATUS_NONE;
	String msg_id;
	String msg_str;
	String msg_context;
	Vector<String> plural_msgs;
	int plural_index = -1;
	int plural_forms = 0;
	String config;
	bool skip_this = false;
	bool skip_next = false;
	bool entered_context = false;
	int line_number = 1;

	// Adds the entry just read; false when its plural texts do not fill the plural forms.
	bool add_entry() {
		if (status == STATUS_READING_STRING) {
			translation->add_message(msg_id, msg_str, msg_context);
		} else if (status == STATUS_READING_PLURAL) {
			ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line_number));
			translation->add_plural_message(msg_id, plural_msgs, msg_context);
		}
		return true;
	}

	bool read() {
		f->seek(0);
		while (true) {
			String l = f->get_line().strip_edges();
			const bool is_eof = f->eof_reached();

			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
					ERR_FAIL_V_MSG(false, vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line_number));
				}
				break;
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, false, vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line_number));
				// A context closes the entry before it, ahead of its own "msgid".
				if (!skip_this && !msg_id.is_empty() && !add_entry()) {
					return false;
				}
				msg_context = String();
				l = l.substr(7).strip_edges();
				status = STATUS_READING_CONTEXT;
				entered_context = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(false, vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line_number));
				}
				if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(false, vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line_number));
				}
				// The plural source text that follows is read but not kept.
				l = l.substr(12).strip_edges();
				// Every form needs a "msgstr[n]" line of its own, so a count the rest of the file cannot
				// hold fails here, before a list of that size is made, as it would once the lines ran out.
				const uint64_t bytes_left = f->get_length() - f->get_position();
				if (plural_forms < 0 || uint64_t(plural_forms) > bytes_left) {
					ERR_FAIL_V_MSG(false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line_number));
				}
				plural_msgs.clear();
				plural_msgs.resize(plural_forms);
				plural_index = -1;
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, false, vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line_number));
				if (msg_id.is_empty()) {
					// The entry just read, if any, was the header.
					if (config.is_empty()) {
						config = msg_str;
						po_set_plural_rule_from_config(translation, config);
						plural_forms = translation->get_plural_forms();
					}
				} else if (!skip_this && !entered_context && !add_entry()) {
					return false;
				}
				l = l.substr(5).strip_edges();
				if (!entered_context) {
					msg_context = String();
				}
				msg_id = String();
				msg_str = String();
				status = STATUS_READING_ID;
				skip_this = skip_next;
				skip_next = false;
				entered_context = false;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, false, vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line_number));
				// The digit in brackets is not read: the lines fill the slots in their order.
				plural_index++;
				l = l.substr(9).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, false, vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line_number));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_next = true;
				}
				line_number++;
				if (is_eof) {
					break;
				}
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, false, vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line_number));

			l = l.substr(1);
			// The first double quote that no backslash escapes ends the string.
			int64_t end_pos = -1;
			for (int64_t i = 0; i < l.length(); i++) {
				if (l[i] == '\\') {
					i++;
				} else if (l[i] == '"') {
					end_pos = i;
					break;
				}
			}
			ERR_FAIL_COND_V_MSG(end_pos == -1, false, vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line_number));
			const String text = l.substr(0, end_pos).c_unescape();

			if (status == STATUS_READING_ID) {
				msg_id += text;
			} else if (status == STATUS_READING_STRING) {
				msg_str += text;
			} else if (status == STATUS_READING_CONTEXT) {
				msg_context += text;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, false, vformat("Unexpected plural form while parsing: %s:%d.", path, line_number));
				plural_msgs.write[plural_index] += text;
			}

			line_number++;
			if (is_eof) {
				break;
			}
		}

		// The entry still open at the end of the file.
		if (status == STATUS_READING_PLURAL) {
			if (!skip_this && !msg_id.is_empty() && !add_entry()) {
				return false;
			}
		} else if (status == STATUS_READING_STRING) {
			if (msg_id.is_empty()) {
				if (config.is_empty()) {
					config = msg_str;
				}
			} else if (!skip_this) {
				add_entry();
			}
		}
		return true;
	}
};

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(Ref<FileAccess> f, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(f.is_null(), Ref<Resource>());
	const String path = f->get_path();
	Ref<TranslationPO> translation;
	translation.instantiate();
	String config;

	if (f->get_32() == MO_MAGIC) {
		if (!mo_read(f, translation, config)) {
			return Ref<Resource>();
		}
	} else {
		POReader reader;
		reader.f = f;
		reader.translation = translation;
		reader.path = path;
		if (!reader.read()) {
			return Ref<Resource>();
		}
		config = reader.config;
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> lines = config.split("\n");
	for (const String &line : lines) {
		const String stripped = line.strip_edges();
		const int64_t colon = stripped.find(":");
		if (colon == -1) {
			continue;
		}
		const String key = stripped.substr(0, colon).strip_edges();
		if (key == "X-Language" || key == "Language") {
			translation->set_locale(stripped.substr(colon + 1).strip_edges());
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation" || p_type == "TranslationPO";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	return extension == "po" || extension == "mo" ? "Translation" : "";
}
