#include "core/io/resource_loader.h"

#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"

namespace {

// The hooks are const and virtual, as every loader answers without changing itself.
MethodInfo resource_format_loader_hook(MethodInfo p_info) {
	p_info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return p_info;
}

} // namespace

MethodInfo ResourceFormatLoader::_describe_get_recognized_extensions() {
	return resource_format_loader_hook(MethodInfo(Variant::PACKED_STRING_ARRAY, "_get_recognized_extensions"));
}

MethodInfo ResourceFormatLoader::_describe_recognize_path() {
	return resource_format_loader_hook(MethodInfo(Variant::BOOL, "_recognize_path", PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::STRING_NAME, "type")));
}

MethodInfo ResourceFormatLoader::_describe_handles_type() {
	return resource_format_loader_hook(MethodInfo(Variant::BOOL, "_handles_type", PropertyInfo(Variant::STRING_NAME, "type")));
}

MethodInfo ResourceFormatLoader::_describe_get_resource_type() {
	return resource_format_loader_hook(MethodInfo(Variant::STRING, "_get_resource_type", PropertyInfo(Variant::STRING, "path")));
}

MethodInfo ResourceFormatLoader::_describe_get_resource_script_class() {
	return resource_format_loader_hook(MethodInfo(Variant::STRING, "_get_resource_script_class", PropertyInfo(Variant::STRING, "path")));
}

MethodInfo ResourceFormatLoader::_describe_get_resource_uid() {
	return resource_format_loader_hook(MethodInfo(Variant::INT, "_get_resource_uid", PropertyInfo(Variant::STRING, "path")));
}

MethodInfo ResourceFormatLoader::_describe_get_dependencies() {
	return resource_format_loader_hook(MethodInfo(Variant::PACKED_STRING_ARRAY, "_get_dependencies", PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::BOOL, "add_types")));
}

MethodInfo ResourceFormatLoader::_describe_get_classes_used() {
	return resource_format_loader_hook(MethodInfo(Variant::PACKED_STRING_ARRAY, "_get_classes_used", PropertyInfo(Variant::STRING, "path")));
}

MethodInfo ResourceFormatLoader::_describe_rename_dependencies() {
	return resource_format_loader_hook(MethodInfo(Variant::INT, "_rename_dependencies", PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::DICTIONARY, "renames")));
}

MethodInfo ResourceFormatLoader::_describe_exists() {
	return resource_format_loader_hook(MethodInfo(Variant::BOOL, "_exists", PropertyInfo(Variant::STRING, "path")));
}

MethodInfo ResourceFormatLoader::_describe_load() {
	MethodInfo info = resource_format_loader_hook(MethodInfo(Variant::NIL, "_load", PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::STRING, "original_path"), PropertyInfo(Variant::BOOL, "use_sub_threads"), PropertyInfo(Variant::INT, "cache_mode")));
	info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	return info;
}

void ResourceFormatLoader::_bind_methods() {
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Variant result;
	if (!load_override.call(this, &get_class_static, &_describe_load, result, p_path, p_original_path, p_use_sub_threads, int32_t(p_cache_mode))) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Failed to load resource '%s'. ResourceFormatLoader::load was not implemented for this resource type.", p_path));
	}
	if (result.get_type() == Variant::INT) {
		if (r_error) {
			*r_error = Error(int64_t(result));
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(Object::cast_to<Resource>(result.get_validated_object()));
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	bool found = false;
	if (exists_override.call(this, &get_class_static, &_describe_exists, found, p_path)) {
		return found;
	}
	return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (get_recognized_extensions_override.call(this, &get_class_static, &_describe_get_recognized_extensions, extensions)) {
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	bool recognized = false;
	if (recognize_path_override.call(this, &get_class_static, &_describe_recognize_path, recognized, p_path, StringName(p_for_type))) {
		return recognized;
	}

	const String extension = p_path.get_extension();
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &candidate : extensions) {
		if (candidate.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	bool handles = false;
	if (handles_type_override.call(this, &get_class_static, &_describe_handles_type, handles, StringName(p_type))) {
		return handles;
	}
	return false;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PackedStringArray classes;
	if (get_classes_used_override.call(this, &get_class_static, &_describe_get_classes_used, classes, p_path)) {
		for (const String &class_name : classes) {
			r_classes->insert(StringName(class_name));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	String type;
	get_resource_type_override.call(this, &get_class_static, &_describe_get_resource_type, type, p_path);
	return type;
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	String script_class;
	get_resource_script_class_override.call(this, &get_class_static, &_describe_get_resource_script_class, script_class, p_path);
	return script_class;
}

bool ResourceFormatLoader::has_custom_uid_support() const {
	if (ScriptInstance *instance = get_script_instance()) {
		if (instance->has_method(get_resource_uid_override.get_name())) {
			return true;
		}
	}
	return get_resource_uid_override.has_extension_override(this, &get_class_static, &_describe_get_resource_uid);
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (has_custom_uid_support()) {
		int64_t uid = ResourceUID::INVALID_ID;
		if (get_resource_uid_override.call(this, &get_class_static, &_describe_get_resource_uid, uid, p_path)) {
			return uid;
		}
		return ResourceUID::INVALID_ID;
	}
	// Formats that cannot store an id keep it in a side file beside the resource.
	Ref<FileAccess> file = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (file.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	return ResourceUID::text_to_id(file->get_line());
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PackedStringArray dependencies;
	if (get_dependencies_override.call(this, &get_class_static, &_describe_get_dependencies, dependencies, p_path, p_add_types)) {
		for (const String &dependency : dependencies) {
			p_dependencies->push_back(dependency);
		}
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const KeyValue<String, String> &E : p_map) {
		renames[E.key] = E.value;
	}
	Error err = OK;
	if (rename_dependencies_override.call(this, &get_class_static, &_describe_rename_dependencies, err, p_path, renames)) {
		return err;
	}
	return OK;
}
