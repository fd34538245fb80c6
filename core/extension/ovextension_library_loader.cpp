#include "core/extension/ovextension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"

namespace {

String ovextension_resolve_path(const String &p_descriptor_path, const String &p_path) {
	return p_path.is_relative_path() ? p_descriptor_path.get_base_dir().path_join(p_path) : p_path;
}

// A key fits when every one of its pieces, stripped, is a feature of the platform.
bool ovextension_tags_fit(const Vector<String> &p_tags, const OVExtensionLibraryLoader::FeatureTest &p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag.strip_edges())) {
			return false;
		}
	}
	return true;
}

// Parts of a version text; parts that are missing or negative take p_missing.
void ovextension_parse_version(const String &p_text, int p_missing, int r_parts[3]) {
	const Vector<int> parts = p_text.split_ints(".");
	for (int i = 0; i < 3; i++) {
		r_parts[i] = (i < parts.size() && parts[i] >= 0) ? parts[i] : p_missing;
	}
}

// Part by part: negative when a comes before b.
int ovextension_compare_versions(const int p_a[3], const int p_b[3]) {
	for (int i = 0; i < 3; i++) {
		if (p_a[i] != p_b[i]) {
			return p_a[i] < p_b[i] ? -1 : 1;
		}
	}
	return 0;
}

String ovextension_autodetect_library(const String &p_path, const Ref<ConfigFile> &p_config, const OVExtensionLibraryLoader::FeatureTest &p_has_feature) {
	if (!p_config->has_section_key("configuration", "autodetect_library_prefix")) {
		return String();
	}
	const String autodetect_library_prefix = p_config->get_value("configuration", "autodetect_library_prefix");
	if (autodetect_library_prefix.is_empty()) {
		return String();
	}
	const String autodetect_path = ovextension_resolve_path(p_path, autodetect_library_prefix);

	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(autodetect_path)) {
		folder = autodetect_path;
	} else if (DirAccess::dir_exists_absolute(autodetect_path.get_base_dir())) {
		folder = autodetect_path.get_base_dir();
		file_prefix = autodetect_path.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, autodetect_library_prefix));
	}

	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, autodetect_library_prefix));

	String best_file;
	int best_count = 0;
	dir->list_dir_begin();
	for (String file_name = dir->_get_next(); !file_name.is_empty(); file_name = dir->_get_next()) {
		if (dir->current_is_dir() || !file_name.begins_with(file_prefix)) {
			continue;
		}
		String rest = file_name.substr(file_prefix.length());
		const String extension = rest.get_extension();
		rest = rest.substr(0, rest.length() - extension.length());
		const Vector<String> tags = rest.split(".", false);
		if (tags.size() > best_count && ovextension_tags_fit(tags, p_has_feature)) {
			best_file = file_name;
			best_count = tags.size();
		}
	}
	return best_file.is_empty() ? String() : folder.path_join(best_file);
}

} // namespace

String OVExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature) {
	String library_path;
	if (p_config->has_section("libraries")) {
		List<String> keys;
		p_config->get_section_keys("libraries", &keys);
		int best_count = 0;
		for (const String &key : keys) {
			const Vector<String> tags = key.split(".");
			if (tags.size() > best_count && ovextension_tags_fit(tags, p_has_feature)) {
				library_path = p_config->get_value("libraries", key);
				best_count = tags.size();
			}
		}
	}
	if (!library_path.is_empty()) {
		return ovextension_resolve_path(p_path, library_path);
	}
	return ovextension_autodetect_library(p_path, p_config, p_has_feature);
}

Vector<OVExtensionLibraryLoader::ExtensionDependency> OVExtensionLibraryLoader::find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature) {
	Vector<ExtensionDependency> dependencies_found;
	if (!p_config->has_section("dependencies")) {
		return dependencies_found;
	}
	List<String> keys;
	p_config->get_section_keys("dependencies", &keys);
	for (const String &key : keys) {
		const Vector<String> tags = key.split(".");
		if (!ovextension_tags_fit(tags, p_has_feature)) {
			continue;
		}
		// The first fitting key decides, whatever the number of its pieces.
		const Dictionary entries = p_config->get_value("dependencies", key);
		List<Variant> entry_paths;
		entries.get_key_list(&entry_paths);
		for (const Variant &entry_path : entry_paths) {
			ExtensionDependency dependency;
			dependency.path = ovextension_resolve_path(p_path, entry_path);
			dependency.tags = tags;
			dependency.target = entries[entry_path];
			dependencies_found.push_back(dependency);
		}
		break;
	}
	return dependencies_found;
}

Error OVExtensionLibraryLoader::parse_ovextension_file(const String &p_path) {
	descriptor_path = p_path;

	Ref<ConfigFile> config;
	config.instantiate();
	Error err = config->load(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error loading OVExtension configuration file: '%s'.", p_path));

	if (!config->has_section_key("configuration", "entry_symbol")) {
		ERR_PRINT(vformat("OVExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	entry_symbol = config->get_value("configuration", "entry_symbol");

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		ERR_PRINT(vformat("OVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	int compatibility_minimum[3];
	ovextension_parse_version(config->get_value("configuration", "compatibility_minimum"), 0, compatibility_minimum);
	if (compatibility_minimum[0] < 4 || (compatibility_minimum[0] == 4 && compatibility_minimum[1] == 0)) {
		ERR_PRINT(vformat("OVExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", compatibility_minimum[0], compatibility_minimum[1], compatibility_minimum[2], p_path));
		return ERR_INVALID_DATA;
	}
	const int engine_version[3] = { VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH };
	if (ovextension_compare_versions(compatibility_minimum, engine_version) > 0) {
		ERR_PRINT(vformat("OVExtension only compatible with Orvid version %d.%d.%d or later: %s", compatibility_minimum[0], compatibility_minimum[1], compatibility_minimum[2], p_path));
		return ERR_INVALID_DATA;
	}
	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		int compatibility_maximum[3];
		ovextension_parse_version(maximum_text, 9999, compatibility_maximum);
		if (ovextension_compare_versions(engine_version, compatibility_maximum) > 0) {
			ERR_PRINT(vformat("OVExtension only compatible with Orvid version %s or earlier: %s", maximum_text, p_path));
			return ERR_INVALID_DATA;
		}
	}

	const FeatureTest has_feature = [](const String &p_feature) { return OS::get_singleton()->has_feature(p_feature); };
	const String found_library_path = find_extension_library(p_path, config, has_feature);
	if (found_library_path.is_empty()) {
		const String os_arch = OS::get_singleton()->get_name().to_lower() + "." + Engine::get_singleton()->get_architecture_name();
		ERR_PRINT(vformat("No OVExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
		return ERR_FILE_NOT_FOUND;
	}
	library_path = found_library_path;
	static_library = library_path.ends_with(".a") || library_path.ends_with(".xcframework");
	dependencies = find_extension_dependencies(p_path, config, has_feature);

	if (config->has_section("icons")) {
		List<String> keys;
		config->get_section_keys("icons", &keys);
		for (const String &key : keys) {
			icon_paths_by_class[key] = ovextension_resolve_path(p_path, config->get_value("icons", key));
		}
	}
	return OK;
}

Error OVExtensionLibraryLoader::open_library(const String &p_path) {
	Error err = parse_ovextension_file(p_path);
	if (err != OK) {
		return err;
	}
	const String abs_path = ProjectSettings::get_singleton()->globalize_path(library_path);
	Vector<String> abs_dependencies_paths;
	for (const ExtensionDependency &dependency : dependencies) {
		abs_dependencies_paths.push_back(ProjectSettings::get_singleton()->globalize_path(dependency.path));
	}

	OS::OVExtensionData data;
	data.first_option = true;
	data.resolved_path = &library_path;
	data.second_option = false;
	data.dependency_paths = &abs_dependencies_paths;
	return OS::get_singleton()->open_dynamic_library(static_library ? String() : abs_path, library_handle, &data);
}

Error OVExtensionLibraryLoader::initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) {
	for (const KeyValue<String, String> &icon : icon_paths_by_class) {
		p_extension->icon_paths_by_class[icon.key] = icon.value;
	}

	void *entry_funcptr = nullptr;
	Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library_handle, entry_symbol, entry_funcptr, false);
	if (err != OK) {
		ERR_PRINT(vformat("OVExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
		return err;
	}

	OVExtensionInitializationFunction initialization_function = (OVExtensionInitializationFunction)entry_funcptr;
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		return OK;
	}
	ERR_PRINT(vformat("OVExtension initialization function '%s' returned an error.", entry_symbol));
	return FAILED;
}

void OVExtensionLibraryLoader::close_library() {
	OS::get_singleton()->close_dynamic_library(library_handle);
	library_handle = nullptr;
}

bool OVExtensionLibraryLoader::is_library_open() const {
	return library_handle != nullptr;
}

bool OVExtensionLibraryLoader::has_library_changed() const {
	return false;
}

bool OVExtensionLibraryLoader::library_exists() const {
	return FileAccess::exists(descriptor_path);
}
