#pragma once

// The one program-wide set of interned core names, so that the engine compares a method, signal,
// property or member name with a core name without making the name from text each time. Core
// registration makes the set once the name table exists and destroys it before the table is
// emptied; in between it never changes, so readers take no lock.

#include "core/string/string_name.h"

class CoreStringNames {
public:
	static inline CoreStringNames *singleton = nullptr;
	_FORCE_INLINE_ static CoreStringNames *get_singleton() { return singleton; }

	StringName free;
	StringName changed;
	StringName script;
	StringName script_changed;
	StringName _iter_init;
	StringName _iter_next;
	StringName _iter_get;
	StringName get_rid;
	StringName _to_string;
	StringName _custom_features;
	StringName x;
	StringName y;
	StringName z;
	StringName w;
	StringName r;
	StringName g;
	StringName b;
	StringName a;
	StringName position;
	StringName size;
	StringName end;
	StringName basis;
	StringName origin;
	StringName normal;
	StringName d;
	StringName h;
	StringName s;
	StringName v;
	StringName r8;
	StringName g8;
	StringName b8;
	StringName a8;
	StringName call;
	StringName call_deferred;
	StringName bind;
	StringName notification;
	StringName property_list_changed;

	CoreStringNames();
	~CoreStringNames();
};
