#pragma once

// The script cache of the runtime: one parse state and one script resource per path, shared by every
// script that needs them while scripts that depend on each other load.
//
// It serves the parser and the analyzer (parse states raised to a status, shallow scripts: created
// and structured into classes but not compiled), the compiler (shallow scripts, static scripts, the
// finishing of the scripts a compilation asked for), the script loader (full, compiled scripts) and
// the script resource (path moves, removal). Every operation holds the cache lock for its whole run,
// parsing, analysis and compilation included; the lock is re-entrant for its holder (nested cache
// calls through the parser, analyzer and compiler) and exclusive between threads. The reload that
// `get_full_script` runs may give the lock up to the worker pool while it waits for pool tasks.
//
// Parse states are listed by object id: a state lives as long as its holders, and an id whose object
// is gone counts as absent.

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "modules/ovscript/ovscript_cache.h"

class OVScript;

class OVScriptCacheStore : public OVScriptCache::Backend, public OVScriptCache::ScriptStore {
	friend class OVScriptCacheStoreLock;

	BinaryMutex mutex;

	HashMap<String, ObjectID> parser_map;
	HashMap<String, Vector<ObjectID>> abandoned_parser_map;
	HashMap<String, Ref<OVScript>> shallow_script_cache;
	HashMap<String, Ref<OVScript>> full_script_cache;
	HashMap<String, Ref<OVScript>> static_script_cache;
	HashMap<String, HashSet<String>> dependencies;
	HashMap<String, HashSet<String>> parser_inverse_dependencies;
	bool cleared = false;

	static OVScriptCacheStore *singleton;

	Ref<OVScriptParserRef> _live_parser(const String &p_path) const;
	void _remove_parser(const String &p_path);

public:
	static OVScriptCacheStore *get_singleton() { return singleton; }
	// Whether the calling thread holds the cache lock.
	static bool is_locked_by_this_thread();

	// Parser and analyzer side.
	virtual Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) override;
	virtual Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) override;
	virtual Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) override;

	// Runtime side.
	virtual Ref<Script> get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) override;
	virtual Ref<Script> get_cached_script(const String &p_path) override;
	virtual bool has_parser(const String &p_path) override;
	virtual void remove_parser(const String &p_path) override;
	virtual Error finish_compiling(const String &p_owner) override;
	virtual void add_static_script(const Ref<Script> &p_script) override;
	virtual void move_script(const String &p_from, const String &p_to) override;
	virtual void remove_script(const String &p_path) override;
	virtual void clear() override;
	// Lists a script that starts its own reload under its path, unless the path has a script already.
	void add_shallow_script_if_absent(const String &p_path, const Ref<OVScript> &p_script);

	OVScriptCacheStore();
	~OVScriptCacheStore();
};
