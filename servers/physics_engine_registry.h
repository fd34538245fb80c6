#pragma once

// The engines one physics server manager knows: each a name and a creation callable, in order of
// registration, with the default elected by priority. The 2D and the 3D manager keep one each and
// forward to it, so both report the same refusals. Entries are only appended, so an index stays
// valid for the registry's life. Main thread only.

#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

class PhysicsEngineRegistry {
	struct Entry {
		String name;
		Callable create_callable;
	};

	Vector<Entry> entries;
	int default_index = -1;
	int default_priority = -1;

	Object *_create(int p_id) const;

public:
	// Appends the engine and lists it among p_setting's choices; a name already present is refused
	// and changes nothing.
	void register_server(const String &p_name, const Callable &p_create_callback, const String &p_setting);
	// Elects the engine when p_priority beats the current default's; a tie keeps the earlier one.
	void set_default_server(const String &p_name, int p_priority);
	// The index of the engine of that name, searched from the last one; -1 when none.
	int find_server_id(const String &p_name) const;
	int get_servers_count() const { return entries.size(); }
	String get_server_name(int p_id) const;

	// The object the default engine's callable makes; null without a default or a live answer.
	Object *new_default_server() const;
	// The object the named engine's callable makes; null without such an engine or a live answer.
	Object *new_server(const String &p_name) const;

	// Declares p_setting a restart-marked basic enumeration of "DEFAULT" and every engine's name,
	// from the last registered to the first.
	void update_setting_hint(const String &p_setting) const;
};
