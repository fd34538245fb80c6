#pragma once

// The script cache as the parser reaches it: the shared parse state of each script path
// (`OVScriptParserRef`) and the shallow script resources, looked up by path.
//
// The cache itself belongs to the script runtime, which installs its implementation with
// `OVScriptCache::set_backend` at start-up. Until one is installed every lookup finds nothing
// (ERR_UNAVAILABLE), which the parser treats like a script that does not exist.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"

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
	Status status = EMPTY;
	String path;

public:
	Status get_status() const { return status; }
	void set_status(Status p_status) { status = p_status; }
	String get_path() const { return path; }
	// The parser of the state, created on first use.
	OVScriptParser *get_parser();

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
};
