#include "servers/physics_engine_registry.h"

#include "core/config/project_settings.h"

void PhysicsEngineRegistry::register_server(const String &p_name, const Callable &p_create_callback, const String &p_setting) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	Entry entry;
	entry.name = p_name;
	entry.create_callable = p_create_callback;
	entries.push_back(entry);
	update_setting_hint(p_setting);
}

void PhysicsEngineRegistry::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1);
	if (default_priority < p_priority) {
		default_index = id;
		default_priority = p_priority;
	}
}

int PhysicsEngineRegistry::find_server_id(const String &p_name) const {
	for (int i = entries.size() - 1; i >= 0; i--) {
		if (entries[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

String PhysicsEngineRegistry::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), String());
	return entries[p_id].name;
}

Object *PhysicsEngineRegistry::_create(int p_id) const {
	Variant result;
	Callable::CallError ce;
	entries[p_id].create_callable.callp(nullptr, 0, result, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return result.get_validated_object();
}

Object *PhysicsEngineRegistry::new_default_server() const {
	return default_index == -1 ? nullptr : _create(default_index);
}

Object *PhysicsEngineRegistry::new_server(const String &p_name) const {
	const int id = find_server_id(p_name);
	return id == -1 ? nullptr : _create(id);
}

void PhysicsEngineRegistry::update_setting_hint(const String &p_setting) const {
	// The server registration declares the setting before any engine registers.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_setting)) {
		return;
	}
	String hint = "DEFAULT";
	for (int i = entries.size() - 1; i >= 0; i--) {
		hint += "," + entries[i].name;
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, p_setting, PROPERTY_HINT_ENUM, hint));
	settings->set_restart_if_changed(p_setting, true);
	settings->set_as_basic(p_setting, true);
}
