#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"

namespace {

MethodInfo resource_format_saver_hook(MethodInfo p_info, bool p_const) {
	p_info.flags = p_const ? (METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST) : METHOD_FLAG_VIRTUAL;
	return p_info;
}

} // namespace

MethodInfo ResourceFormatSaver::_describe_save() {
	return resource_format_saver_hook(MethodInfo(Variant::INT, "_save", PropertyInfo(Variant::OBJECT, "resource", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::INT, "flags")), false);
}

MethodInfo ResourceFormatSaver::_describe_set_uid() {
	return resource_format_saver_hook(MethodInfo(Variant::INT, "_set_uid", PropertyInfo(Variant::STRING, "path"), PropertyInfo(Variant::INT, "uid")), false);
}

MethodInfo ResourceFormatSaver::_describe_recognize() {
	return resource_format_saver_hook(MethodInfo(Variant::BOOL, "_recognize", PropertyInfo(Variant::OBJECT, "resource", PROPERTY_HINT_RESOURCE_TYPE, "Resource")), true);
}

MethodInfo ResourceFormatSaver::_describe_get_recognized_extensions() {
	return resource_format_saver_hook(MethodInfo(Variant::PACKED_STRING_ARRAY, "_get_recognized_extensions", PropertyInfo(Variant::OBJECT, "resource", PROPERTY_HINT_RESOURCE_TYPE, "Resource")), true);
}

MethodInfo ResourceFormatSaver::_describe_recognize_path() {
	return resource_format_saver_hook(MethodInfo(Variant::BOOL, "_recognize_path", PropertyInfo(Variant::OBJECT, "resource", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), PropertyInfo(Variant::STRING, "path")), true);
}

void ResourceFormatSaver::_bind_methods() {
}

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Error err = ERR_METHOD_NOT_FOUND;
	save_override.call(this, &get_class_static, &_describe_save, err, p_resource, p_path, p_flags);
	return err;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	Error err = ERR_FILE_UNRECOGNIZED;
	set_uid_override.call(this, &get_class_static, &_describe_set_uid, err, p_path, p_uid);
	return err;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	bool recognized = false;
	recognize_override.call(this, &get_class_static, &_describe_recognize, recognized, p_resource);
	return recognized;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (get_recognized_extensions_override.call(this, &get_class_static, &_describe_get_recognized_extensions, extensions, p_resource)) {
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	bool recognized = false;
	if (recognize_path_override.call(this, &get_class_static, &_describe_recognize_path, recognized, p_resource, p_path)) {
		return recognized;
	}
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &candidate : extensions) {
		if (candidate.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

// ---- The list of savers. ----

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (const Ref<ResourceFormatSaver> &format_saver : _get_savers()) {
		if (!format_saver->recognize(p_resource)) {
			continue;
		}
		if (!format_saver->recognize_path(p_resource, path)) {
			continue;
		}

		// While the saver writes, the resource is known by its new path, so that paths it writes
		// relative to the resource are relative to where it is saved.
		const String old_path = p_resource->get_path();
		if (p_flags & FLAG_CHANGE_PATH) {
			const ProjectSettings *settings = ProjectSettings::get_singleton();
			p_resource->set_path(settings ? settings->localize_path(path) : path);
		}

		err = format_saver->save(p_resource, path, p_flags);
		// A saved resource stays at its new path; after a failure it takes its old path back, since a
		// save that wrote nothing must not move the resource to a file that does not hold it.
		if ((p_flags & FLAG_CHANGE_PATH) && err != OK) {
			p_resource->set_path(old_path);
		}
		if (err == OK) {
			return OK;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (const Ref<ResourceFormatSaver> &format_saver : _get_savers()) {
		format_saver->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	bool added = false;
	int saver_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(saver_list_mutex);
		saver_count = ResourceSaver::saver_count;
		if (saver_count < MAX_SAVERS) {
			if (p_at_front) {
				for (int i = saver_count; i > 0; i--) {
					saver[i] = saver[i - 1];
				}
				saver[0] = p_format_saver;
			} else {
				saver[saver_count] = p_format_saver;
			}
			ResourceSaver::saver_count++;
			added = true;
		}
	}
	if (!added) {
		ERR_FAIL_COND(saver_count >= MAX_SAVERS);
	}
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	int i = 0;
	int saver_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(saver_list_mutex);
		saver_count = ResourceSaver::saver_count;
		for (; i < saver_count; ++i) {
			if (saver[i] == p_format_saver) {
				break;
			}
		}
		if (i < saver_count) {
			for (; i < saver_count - 1; ++i) {
				saver[i] = saver[i + 1];
			}
			// The caller still holds a reference, so no format object is freed under the lock.
			saver[saver_count - 1].unref();
			ResourceSaver::saver_count--;
			return;
		}
	}
	ERR_FAIL_COND(i >= saver_count);
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	if (save_get_id_for_path) {
		return save_get_id_for_path(p_path, p_generate);
	}
	return ResourceUID::INVALID_ID;
}

// ---- Savers written in script. ----

Ref<ResourceFormatSaver> ResourceSaver::_find_custom_resource_format_saver(const String &p_path) {
	for (const Ref<ResourceFormatSaver> &format_saver : _get_savers()) {
		if (ResourceLoader::_carries_script(format_saver.ptr(), p_path)) {
			return format_saver;
		}
	}
	return Ref<ResourceFormatSaver>();
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	if (_find_custom_resource_format_saver(p_script_path).is_valid()) {
		return false;
	}
	Ref<RefCounted> object;
	if (!ResourceLoader::_instantiate_script_class(p_script_path, "ResourceFormatSaver", "saver", object)) {
		return false;
	}
	add_resource_format_saver(Ref<ResourceFormatSaver>(Object::cast_to<ResourceFormatSaver>(object.ptr())));
	return true;
}

void ResourceSaver::add_custom_savers() {
	for (const String &script_path : ResourceLoader::_global_script_class_paths_with_native_base("ResourceFormatSaver")) {
		add_custom_resource_format_saver(script_path);
	}
}

void ResourceSaver::remove_custom_savers() {
	Vector<Ref<ResourceFormatSaver>> custom_savers;
	for (const Ref<ResourceFormatSaver> &format_saver : _get_savers()) {
		if (format_saver->get_script_instance()) {
			custom_savers.push_back(format_saver);
		}
	}
	for (const Ref<ResourceFormatSaver> &custom : custom_savers) {
		remove_resource_format_saver(custom);
	}
}

LocalVector<Ref<ResourceFormatSaver>> ResourceSaver::_get_savers() {
	MutexLock lock(saver_list_mutex);
	LocalVector<Ref<ResourceFormatSaver>> list;
	list.reserve(saver_count);
	for (int i = 0; i < saver_count; i++) {
		list.push_back(saver[i]);
	}
	return list;
}

int ResourceSaver::get_saver_count() {
	MutexLock lock(saver_list_mutex);
	return saver_count;
}

Ref<ResourceFormatSaver> ResourceSaver::get_saver(int p_index) {
	Ref<ResourceFormatSaver> found;
	int saver_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(saver_list_mutex);
		saver_count = ResourceSaver::saver_count;
		if (p_index >= 0 && p_index < saver_count) {
			found = saver[p_index];
		}
	}
	ERR_FAIL_INDEX_V(p_index, saver_count, Ref<ResourceFormatSaver>());
	return found;
}
