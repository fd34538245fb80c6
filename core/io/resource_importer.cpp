#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

void ResourceImporter::_bind_methods() {
	BIND_ENUM_CONSTANT(IMPORT_ORDER_DEFAULT);
	BIND_ENUM_CONSTANT(IMPORT_ORDER_SCENE);
}

namespace {

// Appends the extensions of p_importer that r_found does not hold yet, in the importer's order.
void append_new_extensions(const Ref<ResourceImporter> &p_importer, HashSet<String> &r_found, List<String> *p_extensions) {
	List<String> local;
	p_importer->get_recognized_extensions(&local);
	for (const String &extension : local) {
		if (!r_found.has(extension)) {
			p_extensions->push_back(extension);
			r_found.insert(extension);
		}
	}
}

} // namespace

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error ResourceFormatImporter::_parse_import_file(VariantParser::Stream *p_stream, const String &p_path, PathAndType &r_path_and_type, bool *r_valid) const {
	if (r_valid) {
		*r_valid = true;
	}
	VariantParser::Tag next_tag;
	String assign;
	Variant value;
	int lines = 0;
	String error_text;
	bool path_found = false;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, lines, error_text));
			return err;
		}

		if (assign.is_empty()) {
			if (next_tag.name != "remap") {
				break;
			}
			continue;
		}
		if (!path_found && assign.begins_with("path.") && r_path_and_type.path.is_empty()) {
			// A path for one feature of the platform, such as a texture format.
			const String feature = assign.get_slicec('.', 1);
			OS *os = OS::get_singleton();
			if (os && os->has_feature(feature)) {
				r_path_and_type.path = value;
				path_found = true;
			}
		} else if (!path_found && assign == "path") {
			r_path_and_type.path = value;
			path_found = true;
		} else if (assign == "type") {
			r_path_and_type.type = ClassDB::get_compatibility_remapped_class(value);
		} else if (assign == "importer") {
			r_path_and_type.importer = value;
		} else if (assign == "uid") {
			r_path_and_type.uid = ResourceUID::text_to_id(value);
		} else if (assign == "group_file") {
			r_path_and_type.group_file = value;
		} else if (assign == "metadata") {
			r_path_and_type.metadata = value;
		} else if (assign == "valid") {
			if (r_valid) {
				*r_valid = value;
			}
		}
	}

	if (r_path_and_type.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_path_and_type.path.is_empty()) {
		return OK;
	}
	// An importer that writes no file leaves the path empty.
	if (r_path_and_type.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	const Ref<ResourceImporter> importer = get_importer_by_name(r_path_and_type.importer);
	if (importer.is_valid() && importer->get_save_extension().is_empty()) {
		return OK;
	}
	return ERR_FILE_CORRUPT;
}

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool *r_valid) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	VariantParser::StreamFile stream;
	stream.file = f;
	return _parse_import_file(&stream, p_path, r_path_and_type, r_valid);
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	PathAndType pat;
	const Error err = _get_path_and_type(p_path, pat);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	// The copy loads under the source path, which is what the game asked for.
	return ResourceLoader::_load(pat.path, p_path, pat.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		append_new_extensions(importer, found, p_extensions);
	}
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		const String resource_type = importer->get_resource_type();
		if (!resource_type.is_empty() && ClassDB::is_parent_class(resource_type, p_type)) {
			append_new_extensions(importer, found, p_extensions);
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat) == OK) {
		ResourceLoader::get_classes_used(pat.path, r_classes);
	}
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.type : String();
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.uid : ResourceUID::INVALID_ID;
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat) == OK) {
		ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
	}
}

bool ResourceFormatImporter::is_import_valid(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	_get_path_and_type(p_path, pat, &valid);
	return valid;
}

int ResourceFormatImporter::get_import_order(const String &p_path) const {
	Ref<ResourceImporter> importer;
	PathAndType pat;
	if (FileAccess::exists(p_path + ".import") && _get_path_and_type(p_path, pat) == OK) {
		importer = get_importer_by_name(pat.importer);
	} else {
		importer = get_importer_by_extension(p_path.get_extension().to_lower());
	}
	return importer.is_valid() ? importer->get_import_order() : ResourceImporter::IMPORT_ORDER_DEFAULT;
}

String ResourceFormatImporter::get_import_group_file(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	_get_path_and_type(p_path, pat, &valid);
	return valid ? pat.group_file : String();
}

Variant ResourceFormatImporter::get_resource_metadata(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.metadata : Variant();
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.path : String();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_name(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->get_importer_name() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_extension(const String &p_extension) const {
	Ref<ResourceImporter> best;
	float priority = 0.0f;
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> local;
		importer->get_recognized_extensions(&local);
		for (const String &extension : local) {
			if (p_extension.to_lower() == extension && importer->get_priority() > priority) {
				priority = importer->get_priority();
				best = importer;
			}
		}
	}
	return best;
}

// The side file is rewritten in the config file's own layout; its comments are not kept.
Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> side_file;
	side_file.instantiate();
	const String side_path = p_path + ".import";
	const Error err = side_file->load(side_path);
	if (err != OK) {
		return err;
	}
	side_file->set_value("remap", "uid", ResourceUID::id_to_text(p_uid));
	return side_file->save(side_path);
}
