#pragma once

// What the analyzer asks of the rest of the engine, in one place: global script classes, autoloads,
// engine singletons, the core constant and enum tables, the language's own globals, and the member
// tables of the built-in value types.
//
// Every query answers "nothing there" when its neighbour is absent (no project settings, no engine
// object, no script server or language object, as in unit tests and tools that analyze scripts on
// their own), so that analysis never depends on start-up order.
//
// The built-in member tables are filled once per process, under a lock, by whichever thread needs
// them first, and only read afterwards; no lookup builds a default value, a property list or a
// constructor list.

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

// A name interned once and kept for the life of the process.
#define OVSCRIPT_NAME(m_text) ([]() -> const StringName & { static const StringName name = _scs_create(m_text, true); return name; }())

namespace OVScriptAnalyzerEnvironment {

// Global script classes (the script server's registry).
bool is_global_class(const StringName &p_name);
String get_global_class_path(const StringName &p_name);
StringName get_global_class_native_base(const StringName &p_name);

// Autoloads of the project; false without project settings or without such an autoload.
bool get_autoload(const StringName &p_name, ProjectSettings::AutoloadInfo &r_info);

bool has_engine_singleton(const StringName &p_name);

// The core global constants and enumerations.
bool is_global_enum(const StringName &p_name);
void get_global_enum_values(const StringName &p_name, HashMap<StringName, int64_t> &r_values);
bool is_global_constant(const StringName &p_name);
// The enum of a global constant (empty when it is in none) and its value.
StringName get_global_constant_enum(const StringName &p_name);
int64_t get_global_constant_value(const StringName &p_name);

// Named globals and global constants of the script language (autoload instances, constants it
// registers).
bool has_language_global(const StringName &p_name);
Variant get_language_global(const StringName &p_name);

// Whether a script object is one of this language's scripts.
bool is_ovscript(const Script *p_script);
// The path a script was loaded from or created for.
String get_script_path(const Ref<Script> &p_script);
// The qualified name of a script's class within its file, as the tree's `find_class` takes it.
String get_script_class_name(const Ref<Script> &p_script);

// Scripts of other languages, asked through the script interface; each answers nothing for a
// script that does not provide the query.
bool script_get_property(const Ref<Script> &p_script, const StringName &p_name, PropertyInfo &r_property);
bool script_get_method(const Ref<Script> &p_script, const StringName &p_name, MethodInfo &r_method);
bool script_get_signal(const Ref<Script> &p_script, const StringName &p_name, MethodInfo &r_signal);
bool script_get_constant(const Ref<Script> &p_script, const StringName &p_name, Variant &r_value);

// The members of a built-in value type ("x" of Vector2), with their types; false when the type has
// no member of that name.
bool get_builtin_member(Variant::Type p_type, const StringName &p_name, PropertyInfo &r_property);
// The description of a built-in type's method; null when the type has no method of that name.
const MethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_name);
// The constructors of a built-in type, in registration order.
const List<MethodInfo> &get_builtin_constructors(Variant::Type p_type);

// Frees the built-in tables (at shut-down, with the value tables).
void cleanup();

} // namespace OVScriptAnalyzerEnvironment
