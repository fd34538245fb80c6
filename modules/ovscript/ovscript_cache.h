#pragma once

// The script cache as the parser reaches it: the shared parse state of each script path
// (`OVScriptParserRef`) and the shallow script resources, looked up by path.
//
// The cache itself belongs to the script runtime, which installs its implementation with
// `OVScriptCache::set_backend` at start-up. Until one is installed every lookup finds nothing
// (ERR_UNAVAILABLE), which the parser treats like a script that does not exist.
//
// A parse state owns its parser and the analyzer over it and is raised one status at a time;
// `raise_status` reads the script's text through the cache (`get_source_code`,
// `get_binary_tokens`), which a backend may serve from elsewhere than the file system.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"

class OVScriptAnalyzer;
class OVScriptParser;

class OVScriptParserRef : public RefCounted {
	OVCLASS(OVScriptParserRef, RefCounted);

public:
	enum Status {
		EMPTY,
		PARSED,
		INHERITANCE_RESOLVED,
		INTERFACE_RESOLVED,
		BODY_RESOLVED,
	};

private:
	OVScriptParser *parser = nullptr;
	OVScriptAnalyzer *analyzer = nullptr;
	Status status = EMPTY;
	// The code of the last step run; once it is not OK the state stays failed.
	Error result = OK;
	String path;
	uint32_t source_hash = 0;
	bool clearing = false;
	// Set when the cache takes the state out of its table while others may still hold it.
	bool abandoned = false;

public:
	Status get_status() const { return status; }
	String get_path() const { return path; }
	uint32_t get_source_hash() const { return source_hash; }
	bool is_abandoned() const { return abandoned; }
	void set_abandoned() { abandoned = true; }
	// The parser of the state, created on first use.
	OVScriptParser *get_parser();
	// The analyzer over the parser, created on first use.
	OVScriptAnalyzer *get_analyzer();
	// Runs the missing steps up to p_status in order and returns the first code that is not OK; a
	// failed step is not run again, later calls return its code.
	Error raise_status(Status p_status);
	// Back to empty: the analyzer and the parser are deleted, and with them the parse states they
	// held.
	void clear();

	explicit OVScriptParserRef(const String &p_path = String()) :
			path(p_path) {}
	~OVScriptParserRef();
};

class OVScriptCache {
public:
	class Backend {
	public:
		virtual Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) = 0;
		virtual Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) = 0;
		// The script of the class with that qualified name inside p_script (the script itself for its
		// top class), or null.
		virtual Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) = 0;
		// The text and the binary tokens of a script path; by default read from the file.
		virtual String get_source_code(const String &p_path);
		virtual Vector<uint8_t> get_binary_tokens(const String &p_path);
		virtual ~Backend() {}
	};

private:
	static Backend *backend;
	static Mutex backend_mutex;
	static Backend *get_backend();

public:
	// Not owned; null removes the backend.
	static void set_backend(Backend *p_backend);

	static Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner = String());
	static Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner = String());
	static Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name);

	// The text of a script file, decoded from UTF-8; empty after a report when it cannot be read.
	static String get_source_code(const String &p_path);
	// The bytes of a binary token file; empty after a report when it cannot be read.
	static Vector<uint8_t> get_binary_tokens(const String &p_path);
	static String read_source_code(const String &p_path);
	static Vector<uint8_t> read_binary_tokens(const String &p_path);

	// The script runtime's part of the cache: compiled and shallow scripts by path, the scripts a
	// compilation asked for, and the scripts kept for their static data. They act only on the real
	// cache (`ScriptStore`, installed by the script runtime); without it there is nothing cached.
	class ScriptStore {
	public:
		virtual Ref<Script> get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) = 0;
		virtual Ref<Script> get_cached_script(const String &p_path) = 0;
		virtual bool has_parser(const String &p_path) = 0;
		virtual void remove_parser(const String &p_path) = 0;
		virtual Error finish_compiling(const String &p_owner) = 0;
		virtual void add_static_script(const Ref<Script> &p_script) = 0;
		virtual void move_script(const String &p_from, const String &p_to) = 0;
		virtual void remove_script(const String &p_path) = 0;
		virtual void clear() = 0;
		virtual ~ScriptStore() {}
	};

private:
	static ScriptStore *script_store;

public:
	// Not owned; null removes it.
	static void set_script_store(ScriptStore *p_store);

	static Ref<Script> get_full_script(const String &p_path, Error &r_error, const String &p_owner = String(), bool p_update_from_disk = false);
	static Ref<Script> get_cached_script(const String &p_path);
	static bool has_parser(const String &p_path);
	static void remove_parser(const String &p_path);
	static Error finish_compiling(const String &p_owner);
	static void add_static_script(const Ref<Script> &p_script);
	static void move_script(const String &p_from, const String &p_to);
	static void remove_script(const String &p_path);
	static void clear();
};
