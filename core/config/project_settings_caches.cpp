#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/object/script_language.h"

// The tables kept beside the settings: autoloads and global groups (in step with their settings), the
// project's script classes and the groups of each scene, both read from cache files in the project
// data folder.

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	autoloads[p_autoload.name] = p_autoload;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

bool ProjectSettings::has_autoload(const StringName &p_autoload) const {
	return autoloads.has(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

String ProjectSettings::get_global_class_list_path() const {
	return get_project_data_path().path_join("global_script_class_cache.cfg");
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cf;
		cf.instantiate();
		if (cf->load(get_global_class_list_path()) == OK) {
			global_class_list = cf->get_value("", "list", Array());
		} else {
			ERR_PRINT("Could not load global script cache.");
		}
		// Also after a failure, so that a missing file is reported once until the next refresh.
		global_class_list_loaded = true;
	}
	// The cache itself when it is already typed, else a typed copy of its elements.
	return TypedArray<Dictionary>(global_class_list);
}

void ProjectSettings::refresh_global_class_list() {
	global_class_list_loaded = false;
	ScriptServer::add_global_class_list(get_global_class_list());
}

String ProjectSettings::get_scene_groups_cache_path() const {
	return get_project_data_path().path_join("scene_groups_cache.cfg");
}

void ProjectSettings::load_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(get_scene_groups_cache_path()) != OK) {
		return;
	}
	List<String> scene_paths;
	cf->get_sections(&scene_paths);
	for (const String &scene_path : scene_paths) {
		HashSet<StringName> cache;
		const Array scene_groups = cf->get_value(scene_path, "groups", Array());
		for (int i = 0; i < scene_groups.size(); i++) {
			cache.insert(scene_groups[i]);
		}
		scene_groups_cache[scene_path] = cache;
	}
}

HashSet<StringName> ProjectSettings::get_scene_groups_cache(const StringName &p_path) const {
	const HashSet<StringName> *groups = scene_groups_cache.getptr(p_path);
	return groups ? *groups : HashSet<StringName>();
}
