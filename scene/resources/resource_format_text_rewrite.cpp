// What is read from a text file without loading it (its type, script class, UID and dependencies) and
// the in-place rewrites of its external paths and its UID. A rewrite writes the new header and
// external lines and copies the rest of the file byte for byte into a temporary file beside it; the
// copy replaces the file only once it is complete, so a failed rewrite leaves the file as it was.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/io/atomic_file_writer.h"
#include "core/string/print_string.h"

namespace {

constexpr int64_t REWRITE_BLOCK_SIZE = 2048;

String rewrite_localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

// A path written without a scheme and in relative form is relative to the file that names it.
bool is_relative_reference(const String &p_path) {
	return !p_path.contains("://") && p_path.is_relative_path();
}

// Copies the source from its position to its end.
void copy_rest(const Ref<FileAccess> &p_source, const Ref<FileAccess> &p_copy, bool p_skip_first_line_end) {
	uint8_t block[REWRITE_BLOCK_SIZE];
	bool first = true;
	while (true) {
		const int64_t read = p_source->get_buffer(block, REWRITE_BLOCK_SIZE);
		if (read <= 0) {
			break;
		}
		const uint8_t *from = block;
		int64_t count = read;
		// The last line written already ended with its line end.
		if (first && p_skip_first_line_end && block[0] == '\n') {
			from++;
			count--;
		}
		first = false;
		if (count > 0) {
			p_copy->store_buffer(from, count);
		}
		if (read < REWRITE_BLOCK_SIZE) {
			break;
		}
	}
}

Error copy_error(const Ref<FileAccess> &p_copy) {
	const Error err = p_copy->get_error();
	return err != OK && err != ERR_FILE_EOF ? ERR_CANT_CREATE : OK;
}

} // namespace

/* The first tag. */

bool ResourceLoaderText::_read_first_tag(Ref<FileAccess> p_f, VariantParser::Tag &r_tag, bool p_check_format) {
	_start_reading(p_f, false);
	ignore_resource_parsing = true;
	const Error err = VariantParser::parse_tag(&stream, lines, error_text, r_tag);
	if (err) {
		_printerr();
		return false;
	}
	if (p_check_format && r_tag.fields.has("format") && int64_t(r_tag.fields["format"]) > FORMAT_VERSION) {
		error_text = "Saved with newer format version";
		_printerr();
		return false;
	}
	return true;
}

String ResourceLoaderText::recognize(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_first_tag(p_f, tag, true)) {
		return String();
	}
	if (tag.name == "ov_scene") {
		return "PackedScene";
	}
	if (tag.name != "ov_resource") {
		return String();
	}
	if (!tag.fields.has("type")) {
		error_text = "Missing 'type' field in 'ov_resource' tag";
		_printerr();
		return String();
	}
	return tag.fields["type"];
}

String ResourceLoaderText::recognize_script_class(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_first_tag(p_f, tag, true)) {
		return String();
	}
	if (tag.name != "ov_resource" || !tag.fields.has("script_class")) {
		return String();
	}
	return tag.fields["script_class"];
}

ResourceUID::ID ResourceLoaderText::get_uid(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_first_tag(p_f, tag, false)) {
		return ResourceUID::INVALID_ID;
	}
	if (!tag.fields.has("uid")) {
		return ResourceUID::INVALID_ID;
	}
	return ResourceUID::text_to_id(tag.fields["uid"]);
}

/* Dependencies. */

void ResourceLoaderText::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f);
	ignore_resource_parsing = true;
	ERR_FAIL_COND(error != OK);

	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("type")) {
			_fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
			return;
		}
		if (!next_tag.fields.has("id")) {
			_fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
			return;
		}

		String path = next_tag.fields.has("path") ? String(next_tag.fields["path"]) : String();
		const String type = next_tag.fields["type"];
		String fallback_path;
		const ResourceUID::ID uid = next_tag.fields.has("uid") ? ResourceUID::text_to_id(next_tag.fields["uid"]) : ResourceUID::INVALID_ID;
		if (uid != ResourceUID::INVALID_ID) {
			fallback_path = path;
			path = ResourceUID::id_to_text(uid);
		} else if (is_relative_reference(path)) {
			path = rewrite_localize(local_path.get_base_dir().path_join(path));
		}

		if (p_add_types) {
			path += "::" + type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				// The empty type slot keeps the fallback path in third place.
				path += "::";
			}
			path += "::" + fallback_path;
		}
		p_dependencies->push_back(path);

		const Error err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &rp, false, true);
		if (err) {
			print_line(error_text + " - " + itos(lines));
			_fail(ERR_FILE_CORRUPT, "Unexpected end of file");
			return;
		}
	}
}

/* Rewrites. */

String ResourceLoaderText::_rewritten_header() const {
	String header;
	if (is_scene) {
		header = "[ov_scene load_steps=" + itos(resources_total);
	} else {
		header = "[ov_resource type=\"" + res_type.c_escape() + "\" ";
		if (!script_class.is_empty()) {
			header += "script_class=\"" + script_class.c_escape() + "\" ";
		}
		header += "load_steps=" + itos(resources_total);
	}
	return header + " format=" + itos(format_version);
}

Error ResourceLoaderText::rename_dependencies(Ref<FileAccess> p_f, const Ref<FileAccess> &p_copy, const String &p_path, const HashMap<String, String> &p_map, bool &r_wrote) {
	r_wrote = false;
	open(p_f, true, false);
	ERR_FAIL_COND_V(error != OK, error);
	ignore_resource_parsing = true;

	const String base_path = local_path.get_base_dir();
	uint64_t tag_end = f->get_position();

	while (true) {
		const Error err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &rp, false, true);
		if (err != OK) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}

		if (next_tag.name != "ext_resource") {
			if (!r_wrote) {
				// Nothing refers to another file: there is nothing to rename.
				return OK;
			}
			break;
		}

		if (!r_wrote) {
			r_wrote = true;
			if (res_uid == ResourceUID::INVALID_ID) {
				res_uid = ResourceSaver::get_resource_id_for_path(p_path);
			}
			String header = _rewritten_header();
			if (res_uid != ResourceUID::INVALID_ID) {
				header += " uid=\"" + ResourceUID::id_to_text(res_uid) + "\"";
			}
			header += "]\n\n";
			p_copy->store_string(header);
		}

		if (!next_tag.fields.has("path") || !next_tag.fields.has("id") || !next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}

		String path = _external_path(next_tag);
		const String id = next_tag.fields["id"];
		const String type = next_tag.fields["type"];

		const bool relative = is_relative_reference(path);
		if (relative) {
			path = base_path.path_join(path).simplify_path();
		}
		if (const String *renamed = p_map.getptr(path)) {
			path = *renamed;
		}
		if (relative) {
			path = base_path.path_to_file(path);
		}

		String line = "[ext_resource type=\"" + type.c_escape() + "\"";
		const ResourceUID::ID uid = ResourceSaver::get_resource_id_for_path(path);
		if (uid != ResourceUID::INVALID_ID) {
			line += " uid=\"" + ResourceUID::id_to_text(uid) + "\"";
		}
		line += " path=\"" + path.c_escape() + "\" id=\"" + id.c_escape() + "\"]\n";
		p_copy->store_string(line);

		tag_end = f->get_position();
	}

	f->seek(tag_end);
	uint8_t probe = 0;
	const int64_t probed = f->get_buffer(&probe, 1);
	ERR_FAIL_COND_V_MSG(probed == FileAccess::BUFFER_REFUSED, ERR_CANT_CREATE, "Failed to allocate memory for buffer.");
	ERR_FAIL_COND_V(probed == 0, ERR_FILE_CORRUPT);
	f->seek(tag_end);
	copy_rest(f, p_copy, true);
	return copy_error(p_copy);
}

Error ResourceLoaderText::set_uid(Ref<FileAccess> p_f, const Ref<FileAccess> &p_copy, ResourceUID::ID p_uid) {
	open(p_f, true, false);
	ERR_FAIL_COND_V(error != OK, error);
	ignore_resource_parsing = true;

	p_copy->store_string(_rewritten_header() + " uid=\"" + ResourceUID::id_to_text(p_uid) + "\"]");

	// The old header's line end and everything after it stay as they were.
	copy_rest(f, p_copy, false);
	return copy_error(p_copy);
}

/* Entry points. */

void ResourceFormatLoaderText::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ResourceLoaderText loader;
	Ref<FileAccess> f = loader.open_for_query(p_path);
	if (f.is_null()) {
		ERR_FAIL();
	}
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

// Rewrites the file at p_path through p_rewrite (the loader, the open file, its copy, whether it wrote
// anything) into a temporary file that takes the file's place only when the rewrite wrote it whole.
template <typename F>
static Error rewrite_in_place(const String &p_path, const String &p_local_path, F p_rewrite) {
	AtomicFileWriter writer;
	bool wrote = true;
	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_null()) {
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
		if (writer.open(p_local_path) != OK) {
			return ERR_CANT_CREATE;
		}
		ResourceLoaderText loader;
		loader.set_local_path(p_local_path);
		loader.set_res_path(p_local_path);
		err = p_rewrite(loader, f, writer.get_file(), wrote);
	}
	if (err != OK || !wrote) {
		writer.abort();
		return err;
	}
	return writer.commit() == OK ? OK : ERR_CANT_CREATE;
}

Error ResourceFormatLoaderText::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	return rewrite_in_place(p_path, rewrite_localize(p_path), [&](ResourceLoaderText &p_loader, const Ref<FileAccess> &p_f, const Ref<FileAccess> &p_copy, bool &r_wrote) {
		return p_loader.rename_dependencies(p_f, p_copy, p_path, p_map, r_wrote);
	});
}

Error ResourceFormatSaverText::set_uid(const String &p_path, int64_t p_uid) {
	const String lc = p_path.to_lower();
	if (!lc.ends_with(".oscn") && !lc.ends_with(".ores")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	return rewrite_in_place(p_path, rewrite_localize(p_path), [&](ResourceLoaderText &p_loader, const Ref<FileAccess> &p_f, const Ref<FileAccess> &p_copy, bool &r_wrote) {
		return p_loader.set_uid(p_f, p_copy, p_uid);
	});
}
