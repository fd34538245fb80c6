#pragma once

// What the fuzz targets that compile and run scripts share: the engine classes scripts extend, the
// language module with its globals, compilation from source, and a run under an instruction budget.
// A compiler that reports a fault of its own ("Compiler bug") aborts the run; everything else the
// input provokes (parse, analysis and run-time errors) is expected.

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/io/resource.h"
#include "fuzz/fuzz_io_support.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/register_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Instructions one input may run; loops beyond it end with a run-time error.
inline constexpr int64_t OVSCRIPT_FUZZ_INSTRUCTION_BUDGET = 20000;

// Random programs build reference cycles (an array holding itself) that leak by design of reference
// counting; the leak check would report those, not faults of the machine.
extern "C" int __lsan_is_turned_off() {
	return 1;
}

// Run-time errors of scripts reported so far.
inline int ovscript_vm_fuzz_script_errors = 0;

inline void ovscript_vm_fuzz_on_report(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (p_type == ERR_HANDLER_SCRIPT) {
		ovscript_vm_fuzz_script_errors++;
	}
	const char *text = (p_message != nullptr && p_message[0] != '\0') ? p_message : p_error;
	if (text != nullptr && strstr(text, "Compiler bug") != nullptr) {
		fprintf(stderr, "%s:%d: %s\n", p_file, p_line, text);
		abort();
	}
}

inline void ovscript_vm_fuzz_shutdown() {
	OVScriptLanguage::get_singleton()->finish();
	uninitialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

inline void ovscript_vm_fuzz_setup() {
	StringName::setup();
	Variant::register_types();
	fuzz_quiet_engine();
	static ErrorHandlerList handler;
	handler.errfunc = &ovscript_vm_fuzz_on_report;
	add_error_handler(&handler);
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	initialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	OVScriptLanguage::get_singleton()->init();
	atexit(&ovscript_vm_fuzz_shutdown);
}

// For targets that load scripts from files: the platform's file drivers and an OS that prints nothing.
// Call after ovscript_vm_fuzz_setup.
inline void ovscript_vm_fuzz_use_files() {
	static FuzzQuietOS os;
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
}

// Compiles a source text into a new script; null when it does not parse, analyze or compile.
inline Ref<OVScript> ovscript_vm_fuzz_compile(const String &p_source) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code(p_source);
	if (script->reload() != OK) {
		return Ref<OVScript>();
	}
	return script;
}

// Makes an instance of the script and calls its "run" method, all within a fresh instruction budget;
// returns what "run" returned (null without an instance).
inline Variant ovscript_vm_fuzz_run(const Ref<OVScript> &p_script) {
	OVScriptFunction::set_instruction_budget(OVSCRIPT_FUZZ_INSTRUCTION_BUDGET);
	Variant result;
	Callable::CallError error;
	const Variant object = p_script->_new(nullptr, 0, error);
	Object *owner = object.get_validated_object();
	if (owner != nullptr) {
		static const StringName run_name("run");
		const ObjectID id = owner->get_instance_id();
		const bool counted = Object::cast_to<RefCounted>(owner) != nullptr;
		result = owner->callp(run_name, nullptr, 0, error);
		// An object that is not reference-counted is freed here unless the script freed it itself.
		Object *left = ObjectDB::get_instance(id);
		if (!counted && left != nullptr) {
			memdelete(left);
		}
	}
	OVScriptFunction::set_instruction_budget(-1);
	return result;
}
