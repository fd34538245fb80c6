#pragma once

// The one process-wide store of configuration values. Components declare their settings with a
// default (_GLOBAL_DEF) and read them back with feature-tag overrides applied; the store lists them as
// properties, in declaration order first, then in the order other keys first appeared.
//
// A key such as "audio/general/default_playback_type.web" is stored like any other key and also
// overrides the key before the first dot whenever the platform reports any one of its tags.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <atomic>

class ProjectSettings : public Object {
	OVCLASS(ProjectSettings, Object);

public:
	// Orders below this belong to keys declared built in; keys created by a plain set count up from it.
	static constexpr int32_t NO_BUILTIN_ORDER_BASE = 1 << 16;
	// The text format this build writes and the newest it reads.
	static constexpr int CONFIG_VERSION = 5;
	// The project data folder is this name, hidden behind a leading "." unless the project says not to.
	static const String PROJECT_DATA_DIR_NAME_SUFFIX;

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_singleton = false;
	};

	struct SettingEntry {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		// The declared default; null while the key was never declared.
		Variant initial;
		bool restart_if_changed = false;
	};

private:
	// Tests and fuzz targets read and write single settings files without a project search.
	friend struct ProjectSettingsTestAccess;

	static inline ProjectSettings *singleton = nullptr;

	// Guards props, feature_overrides and custom_features for the value reads and writes, the existence
	// check and the listing, so that settings may be read from any thread.
	mutable Mutex store_mutex;

	// Set while a deferred "settings_changed" emission is queued; the queue's flush clears it on
	// whichever thread runs it, hence atomic.
	std::atomic<bool> change_pending = false;
	int32_t next_order = NO_BUILTIN_ORDER_BASE;
	int32_t next_builtin_order = 0;
	uint64_t last_saved_time = 0;
	HashMap<StringName, SettingEntry> props;
	String resource_path;
	HashMap<StringName, PropertyInfo> custom_property_info;
	bool using_datapack = false;
	bool project_loaded = false;
	HashSet<String> custom_features;
	// Per base key, its override candidates (feature, override key) in the order their keys were first set.
	HashMap<StringName, LocalVector<Pair<StringName, StringName>>> feature_overrides;
	LocalVector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;
	Array global_class_list;
	bool global_class_list_loaded = false;
	String project_data_dir_name;

	void _queue_changed();
	void _emit_changed();
	// The store's part of a set, made by `_set` under the store lock.
	void _set_under_lock(const StringName &p_name, const Variant &p_value);

	// The settings this engine declares itself, in their fixed order.
	void _declare_builtin_settings();

	// Finding the project and reading its files.
	bool _load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	void _convert_to_last_version(int p_from_version);
	Error _save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	// The value a writer stores for a key: the caller's own when it gives one, else the stored value.
	Variant _get_value_to_save(const String &p_key, const HashMap<String, Variant> &p_custom) const;
	Error _save_custom_bnd(const String &p_file);

	// The usage flags that the property list gives an entry.
	uint32_t _get_usage(const String &p_name, const SettingEntry &p_entry) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

public:
	static ProjectSettings *get_singleton() { return singleton; }

	// Reads.
	bool has_setting(const String &p_var) const;
	// The stored value without overrides, or p_default_value when the key does not exist (no report).
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	Variant get_setting_with_override(const StringName &p_name) const;
	bool has_custom_feature(const String &p_feature) const;
	String get_resource_path() const { return resource_path; }
	String get_project_data_path() const;
	bool is_using_datapack() const { return using_datapack; }
	bool is_project_loaded() const { return project_loaded; }

	// Finds the project, mounts its pack, reads its settings and override files, then applies the
	// settings that other components read once.
	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	// Mounts one more pack at run time.
	bool load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset);

	// "res://" paths from file-system paths and back.
	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;

	uint64_t get_last_saved_time() const { return last_saved_time; }

	// Writes the project file of the current project.
	Error save();
	// Writes a settings file, text or binary by its extension: the keys of p_custom, and with
	// p_merge_with_current also every stored key whose value is not its default. The file is replaced
	// only once it was written whole.
	Error save_custom(const String &p_path = "", const HashMap<String, Variant> &p_custom = HashMap<String, Variant>(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	// Autoloads and global groups, kept in step with their "autoload/" and "global_group/" settings.
	void add_autoload(const AutoloadInfo &p_autoload);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const;
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoload_list() const { return autoloads; }
	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_groups_list() const { return global_groups; }

	// The project's script classes, read from the class list cache file.
	TypedArray<Dictionary> get_global_class_list();
	void refresh_global_class_list();
	String get_global_class_list_path() const;

	// For each scene path, its groups, read from the scene groups cache file.
	void load_scene_groups_cache();
	String get_scene_groups_cache_path() const;
	HashSet<StringName> get_scene_groups_cache(const StringName &p_path) const;

	// Writes. Setting null erases the key.
	void set_setting(const String &p_setting, const Variant &p_value);
	void clear(const String &p_name);
	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	// Checks only that the key exists; documentation flags are not kept in this build.
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);

	int get_order(const String &p_name) const;
	void set_order(const String &p_name, int p_order);
	// Moves a key created by a plain set into the declared range; a declared key keeps its place.
	void set_builtin_order(const String &p_name);

	// Keys under a hidden prefix are listed for storage only, not for the editor.
	void add_hidden_prefix(const String &p_prefix);

	// The editor-facing type and hint of an existing key, replacing any earlier record.
	void set_custom_property_info(const PropertyInfo &p_info);
	// The script form: a dictionary with "name" and "type", optionally "hint" and "hint_string".
	void _add_property_info_bind(const Dictionary &p_info);

	ProjectSettings();
	~ProjectSettings() override;
};

// Declares a setting: an existing value stays, the default becomes its revert value, and the key moves
// to the declared range with the given flags. Returns the value with feature overrides applied.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
// The same, also recording the type and hint of the key.
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
