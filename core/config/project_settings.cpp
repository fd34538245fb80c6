#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/error/error_macros_after_lock.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/templates/list.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"

// The settings store: setting, reading with overrides, listing, declaring and the changed signal.
// Every operation that touches the maps holds the store's recursive lock, so settings may be read and
// written from any thread.

void ProjectSettings::_queue_changed() {
	CallQueue *queue = MessageQueue::get_singleton();
	// A queue that has never held a message is not being flushed yet (start-up before the main loop):
	// nobody could receive the signal then.
	if (!queue || queue->get_max_buffer_usage() == 0) {
		return;
	}
	if (change_pending.exchange(true)) {
		return;
	}
	if (queue->push_callable(callable_mp(this, &ProjectSettings::_emit_changed)) != OK) {
		// Nothing will run the emission, so a later change must be able to queue it again.
		change_pending = false;
	}
}

void ProjectSettings::_emit_changed() {
	if (!change_pending.exchange(false)) {
		return;
	}
	emit_signal("settings_changed");
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	{
		MutexLock lock(store_mutex);
		_set_under_lock(p_name, p_value);
	}
	// An autoload or global group key without a name is refused by its table with a report: that
	// call is made here, after the lock, and it changes nothing.
	const String name = p_name;
	if (p_value.get_type() != Variant::NIL && name.get_slice("/", 1).is_empty()) {
		if (name.begins_with("autoload/")) {
			add_autoload(AutoloadInfo());
		} else if (name.begins_with("global_group/")) {
			add_global_group(StringName(), p_value);
		}
	}
	_queue_changed();
	return true;
}

void ProjectSettings::_set_under_lock(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (p_value.get_type() == Variant::NIL) {
		// Erasing leaves the custom features and the override lists alone: an override key set again
		// later regains its old place.
		props.erase(p_name);
		if (name.begins_with("autoload/")) {
			const StringName autoload_name = name.get_slice("/", 1);
			if (autoloads.has(autoload_name)) {
				remove_autoload(autoload_name);
			}
		} else if (name.begins_with("global_group/")) {
			const StringName group_name = name.get_slice("/", 1);
			if (global_groups.has(group_name)) {
				remove_global_group(group_name);
			}
		}
		return;
	}

	if (name == "_custom_features") {
		// Parts are added as written, empty ones included; nothing is stored as a key.
		const Vector<String> features = String(p_value).split(",");
		for (const String &feature : features) {
			custom_features.insert(feature);
		}
		return;
	}

	if (name.find(".") != -1) {
		const Vector<String> parts = name.split(".");
		const StringName base_key = parts[0];
		LocalVector<Pair<StringName, StringName>> *overrides = feature_overrides.getptr(base_key);
		if (!overrides) {
			overrides = &feature_overrides.insert(base_key, LocalVector<Pair<StringName, StringName>>())->value;
		}
		for (int i = 1; i < parts.size(); i++) {
			const Pair<StringName, StringName> candidate(StringName(parts[i].strip_edges()), p_name);
			// Setting the same override key again adds nothing, so repeated sets cannot grow the list.
			bool listed = false;
			for (const Pair<StringName, StringName> &existing : *overrides) {
				if (existing.first == candidate.first && existing.second == candidate.second) {
					listed = true;
					break;
				}
			}
			if (!listed) {
				overrides->push_back(candidate);
			}
		}
	}

	SettingEntry *entry = props.getptr(p_name);
	if (entry) {
		entry->value = p_value;
	} else {
		SettingEntry new_entry;
		new_entry.order = next_order++;
		new_entry.value = p_value;
		props.insert(p_name, new_entry);
	}

	// A key without a name is left to the caller, which reports it after the lock.
	const StringName table_name = name.get_slice("/", 1);
	if (table_name == StringName()) {
		return;
	}
	if (name.begins_with("autoload/")) {
		// "*" before the path makes the autoload a global name as well; the setting keeps the "*".
		const String path = p_value;
		AutoloadInfo autoload;
		autoload.name = table_name;
		if (path.begins_with("*")) {
			autoload.is_singleton = true;
			autoload.path = path.substr(1).simplify_path();
		} else {
			autoload.path = path.simplify_path();
		}
		add_autoload(autoload);
	} else if (name.begins_with("global_group/")) {
		add_global_group(table_name, p_value);
	}
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(store_mutex);
	const SettingEntry *entry = props.getptr(p_name);
	if (!entry) {
		return false;
	}
	r_ret = entry->value;
	return true;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	// The candidates are copied out, so that the platform is asked for its features without the lock.
	LocalVector<Pair<StringName, StringName>> candidates;
	{
		MutexLock lock(store_mutex);
		const LocalVector<Pair<StringName, StringName>> *overrides = feature_overrides.getptr(p_name);
		if (overrides) {
			candidates = *overrides;
		}
	}
	StringName name = p_name;
	OS *os = OS::get_singleton();
	for (const Pair<StringName, StringName> &candidate : candidates) {
		if (os && os->has_feature(candidate.first) && has_setting(candidate.second)) {
			name = candidate.second;
			break;
		}
	}

	Variant value;
	if (!_get(name, value)) {
		WARN_PRINT("Property not found: '" + String(name) + "'.");
		return Variant();
	}
	return value;
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(store_mutex);
	return props.has(p_var);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(p_setting);
	}
	return p_default_value;
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	MutexLock lock(store_mutex);
	return custom_features.has(p_feature);
}

uint32_t ProjectSettings::_get_usage(const String &p_name, const SettingEntry &p_entry) const {
	uint32_t usage;
	if (p_entry.internal) {
		usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	} else {
		usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		for (const String &prefix : hidden_prefixes) {
			if (p_name.begins_with(prefix)) {
				usage = PROPERTY_USAGE_STORAGE;
				break;
			}
		}
	}
	if (p_entry.basic) {
		usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
	}
	if (p_entry.restart_if_changed) {
		usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
	}
	return usage;
}

// One line of the property list, sorted by order and then by name.
struct ProjectSettingsListedKey {
	String name;
	Variant::Type type = Variant::NIL;
	int32_t order = 0;
	uint32_t usage = 0;

	bool operator<(const ProjectSettingsListedKey &p_other) const {
		if (order != p_other.order) {
			return order < p_other.order;
		}
		return name < p_other.name;
	}
};

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(store_mutex);

	LocalVector<ProjectSettingsListedKey> keys;
	keys.reserve(props.size());
	for (const KeyValue<StringName, SettingEntry> &E : props) {
		ProjectSettingsListedKey key;
		key.name = E.key;
		key.type = E.value.value.get_type();
		key.order = E.value.order;
		key.usage = _get_usage(key.name, E.value);
		keys.push_back(key);
	}
	keys.sort();

	for (const ProjectSettingsListedKey &key : keys) {
		// An override key shows the type and hint of its base key unless it has its own record.
		String info_name = key.name;
		if (info_name.find(".") != -1 && !custom_property_info.has(info_name)) {
			info_name = info_name.get_slice(".", 0);
		}
		const PropertyInfo *info = custom_property_info.getptr(info_name);
		if (info) {
			PropertyInfo listed = *info;
			listed.name = key.name;
			listed.usage = key.usage;
			p_list->push_back(listed);
		} else {
			p_list->push_back(PropertyInfo(key.type, key.name, PROPERTY_HINT_NONE, "", key.usage));
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	MutexLock lock(store_mutex);
	return props.has(p_name);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	MutexLock lock(store_mutex);
	const SettingEntry *entry = props.getptr(p_name);
	if (!entry) {
		return false;
	}
	r_property = entry->initial.duplicate();
	return true;
}

// Changes the named setting's record under the store lock; false when there is no such setting. The
// callers report a missing one after the lock is released (see the top of the file).
template <typename F>
static bool _settings_change_entry(Mutex &p_mutex, HashMap<StringName, ProjectSettings::SettingEntry> &p_props, const String &p_name, F p_change) {
	MutexLock lock(p_mutex);
	ProjectSettings::SettingEntry *entry = p_props.getptr(p_name);
	if (!entry) {
		return false;
	}
	p_change(*entry);
	return true;
}

static String _settings_nonexistent(const String &p_name) {
	return "Request for nonexistent project setting: '" + p_name + "'.";
}

void ProjectSettings::clear(const String &p_name) {
	bool erased;
	{
		MutexLock lock(store_mutex);
		erased = props.erase(p_name);
	}
	ERR_FAIL_COND_MSG_AFTER_LOCK(!erased, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	// A shallow copy, so that a later change of the default's container does not change the revert value.
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) { r_entry.initial = p_value.duplicate(); });
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) { r_entry.restart_if_changed = p_restart; });
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) { r_entry.basic = p_basic; });
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) { r_entry.internal = p_internal; });
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [](SettingEntry &) {});
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

int ProjectSettings::get_order(const String &p_name) const {
	int order = -1;
	bool found;
	{
		MutexLock lock(store_mutex);
		const SettingEntry *entry = props.getptr(p_name);
		found = entry != nullptr;
		if (found) {
			order = entry->order;
		}
	}
	ERR_FAIL_COND_V_MSG_AFTER_LOCK(!found, "!props.has(p_name)", -1, _settings_nonexistent(p_name));
	return order;
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) { r_entry.order = p_order; });
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	const bool found = _settings_change_entry(store_mutex, props, p_name, [&](SettingEntry &r_entry) {
		if (r_entry.order >= NO_BUILTIN_ORDER_BASE) {
			r_entry.order = next_builtin_order++;
		}
	});
	ERR_FAIL_COND_MSG_AFTER_LOCK(!found, "!props.has(p_name)", _settings_nonexistent(p_name));
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	bool listed = false;
	{
		MutexLock lock(store_mutex);
		for (const String &prefix : hidden_prefixes) {
			listed = listed || prefix == p_prefix;
		}
		if (!listed) {
			hidden_prefixes.push_back(p_prefix);
		}
	}
	ERR_FAIL_COND_MSG_AFTER_LOCK(listed, "prefix == p_prefix", "Hidden prefix '" + p_prefix + "' already exists.");
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = p_info.name;
	bool found;
	{
		MutexLock lock(store_mutex);
		found = props.has(prop_name);
		if (found) {
			custom_property_info[prop_name] = p_info;
		}
	}
	ERR_FAIL_COND_AFTER_LOCK(!found, "!props.has(prop_name)");
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND(!p_info.has("name"));
	ERR_FAIL_COND(!p_info.has("type"));

	const String name = p_info["name"];
	{
		// The type is checked as a plain integer first: an enumeration value cannot hold an
		// out-of-range number.
		const struct {
			int64_t type;
		} pinfo = { p_info["type"].operator long long() };
		ERR_FAIL_COND_AFTER_LOCK(!has_setting(name), "!props.has(name)");
		ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);
	}

	PropertyInfo pinfo;
	pinfo.name = name;
	pinfo.type = Variant::Type(p_info["type"].operator long long());

	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(p_info["hint"].operator int());
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}
	// A usage in the dictionary is ignored: the list computes it from the entry's flags.
	set_custom_property_info(pinfo);
}

ProjectSettings::ProjectSettings() {
	// A second store never replaces the first, and declares nothing: the first keeps its settings.
	ERR_FAIL_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	_declare_builtin_settings();
	// Action keys are stored, not shown among the settings.
	add_hidden_prefix("input/");
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

static Variant _project_settings_declare(ProjectSettings *p_settings, const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	if (!p_settings->has_setting(p_var)) {
		p_settings->set(p_var, p_default);
	}
	const Variant ret = p_settings->get_setting_with_override(p_var);

	p_settings->set_initial_value(p_var, p_default);
	p_settings->set_builtin_order(p_var);
	p_settings->set_as_basic(p_var, p_basic);
	p_settings->set_restart_if_changed(p_var, p_restart_if_changed);
	p_settings->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	p_settings->set_as_internal(p_var, p_internal);
	return ret;
}

Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, p_default);
	return _project_settings_declare(settings, p_var, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, p_default);
	const Variant ret = _project_settings_declare(settings, p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	settings->set_custom_property_info(p_info);
	return ret;
}
