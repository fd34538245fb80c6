#include "modules/ovscript/ovscript_resource_format.h"

#include "core/io/atomic_file_writer.h"
#include "core/io/file_access.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"

Ref<Resource> ResourceFormatLoaderOVScript::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	// The script is identified by the path as it was asked for, before any remapping.
	const bool ignoring_cache = p_cache_mode == CACHE_MODE_IGNORE || p_cache_mode == CACHE_MODE_IGNORE_DEEP;
	Error cache_error = OK;
	Ref<Script> script = OVScriptCache::get_full_script(p_original_path, cache_error, "", ignoring_cache);
	if (cache_error != OK && script.is_valid()) {
		const String name = (cache_error >= 0 && cache_error < ERR_MAX) ? String(error_names[cache_error]) : String("(invalid error code)");
		ERR_PRINT(vformat("Failed to load script \"%s\" with error \"%s\".", p_original_path, name));
	}
	if (r_error != nullptr) {
		*r_error = script.is_valid() ? OK : cache_error;
	}
	return script;
}

void ResourceFormatLoaderOVScript::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ov");
	p_extensions->push_back("ovc");
}

bool ResourceFormatLoaderOVScript::handles_type(const String &p_type) const {
	return p_type == "Script" || p_type == "OVScript";
}

String ResourceFormatLoaderOVScript::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "ov" || extension == "ovc") {
		return "OVScript";
	}
	return String();
}

void ResourceFormatLoaderOVScript::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(file.is_null(), "Cannot open file '" + p_path + "'.");
}

Error ResourceFormatSaverOVScript::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Ref<OVScript> script = p_resource;
	ERR_FAIL_COND_V(script.is_null(), ERR_INVALID_PARAMETER);
	// A script read from binary tokens has no source text: writing it would replace the file with
	// nothing.
	ERR_FAIL_COND_V_MSG(!script->has_source_code() && !script->get_binary_tokens_source().is_empty(), ERR_UNAVAILABLE, "Cannot save OVScript file '" + p_path + "': the script was loaded from binary tokens and has no source text.");
	const String source = script->get_source_code();

	// The text goes to a temporary file beside the target, which replaces the target only when all of
	// it was written.
	AtomicFileWriter writer;
	const Error open_error = writer.open(p_path);
	ERR_FAIL_COND_V_MSG(open_error != OK, open_error, "Cannot save OVScript file '" + p_path + "'.");
	Ref<FileAccess> file = writer.get_file();
	if (!file->store_string(source) || (file->get_error() != OK && file->get_error() != ERR_FILE_EOF)) {
		writer.abort();
		return ERR_CANT_CREATE;
	}
	if (writer.commit() != OK) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

bool ResourceFormatSaverOVScript::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<OVScript>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverOVScript::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<OVScript>(p_resource.ptr()) != nullptr) {
		p_extensions->push_back("ov");
	}
}
