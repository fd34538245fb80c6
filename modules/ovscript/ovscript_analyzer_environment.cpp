#include "modules/ovscript/ovscript_analyzer_environment.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "modules/ovscript/ovscript.h"

#include <atomic>

namespace OVScriptAnalyzerEnvironment {

// Global script classes come from the script server's registry. Core constants and enumerations come
// from the global constant table, empty until core registration fills it. The language's own globals
// are asked of its language object, when there is one.

bool is_global_class(const StringName &p_name) {
	return ScriptServer::is_global_class(p_name);
}

String get_global_class_path(const StringName &p_name) {
	return ScriptServer::get_global_class_path(p_name);
}

StringName get_global_class_native_base(const StringName &p_name) {
	return ScriptServer::get_global_class_native_base(p_name);
}

bool is_global_enum(const StringName &p_name) {
	return CoreConstants::is_global_enum(p_name);
}

void get_global_enum_values(const StringName &p_name, HashMap<StringName, int64_t> &r_values) {
	if (CoreConstants::is_global_enum(p_name)) {
		CoreConstants::get_enum_values(p_name, &r_values);
	}
}

bool is_global_constant(const StringName &p_name) {
	return CoreConstants::is_global_constant(p_name);
}

StringName get_global_constant_enum(const StringName &p_name) {
	if (!CoreConstants::is_global_constant(p_name)) {
		return StringName();
	}
	return CoreConstants::get_global_constant_enum(CoreConstants::get_global_constant_index(p_name));
}

int64_t get_global_constant_value(const StringName &p_name) {
	if (!CoreConstants::is_global_constant(p_name)) {
		return 0;
	}
	return CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index(p_name));
}

bool has_language_global(const StringName &p_name) {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	return language != nullptr && language->has_any_global_constant(p_name);
}

Variant get_language_global(const StringName &p_name) {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	return language != nullptr ? language->get_any_global_constant(p_name) : Variant();
}

bool get_autoload(const StringName &p_name, ProjectSettings::AutoloadInfo &r_info) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_autoload(p_name)) {
		return false;
	}
	r_info = settings->get_autoload(p_name);
	return true;
}

bool has_engine_singleton(const StringName &p_name) {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->has_singleton(p_name);
}

// By class name, so that a stand-in of the script resource (tools and tests that analyze without
// compiling) counts too; it is named by its resource path.
bool is_ovscript(const Script *p_script) {
	return p_script != nullptr && p_script->is_class("OVScript");
}

String get_script_path(const Ref<Script> &p_script) {
	if (const OVScript *script = Object::cast_to<OVScript>(p_script.ptr())) {
		return script->get_script_path();
	}
	return p_script.is_valid() ? p_script->get_path() : String();
}

String get_script_class_name(const Ref<Script> &p_script) {
	if (const OVScript *script = Object::cast_to<OVScript>(p_script.ptr())) {
		return script->get_fully_qualified_name();
	}
	return get_script_path(p_script);
}

// The script interface does not describe a script's members yet; a script of another language
// then offers none of these.

bool script_get_property(const Ref<Script> &p_script, const StringName &p_name, PropertyInfo &r_property) {
	return false;
}

bool script_get_method(const Ref<Script> &p_script, const StringName &p_name, MethodInfo &r_method) {
	return false;
}

bool script_get_signal(const Ref<Script> &p_script, const StringName &p_name, MethodInfo &r_signal) {
	return false;
}

bool script_get_constant(const Ref<Script> &p_script, const StringName &p_name, Variant &r_value) {
	return false;
}

bool get_builtin_member(Variant::Type p_type, const StringName &p_name, PropertyInfo &r_property) {
	if (p_type < 0 || p_type >= Variant::VARIANT_MAX || !Variant::has_member(p_type, p_name)) {
		return false;
	}
	r_property = PropertyInfo(Variant::get_member_type(p_type, p_name), p_name);
	return true;
}

// The constructors and methods of every built-in type, described once.
struct BuiltinTables {
	List<MethodInfo> constructors[Variant::VARIANT_MAX];
	HashMap<StringName, MethodInfo> methods[Variant::VARIANT_MAX];
};

static Mutex builtin_tables_mutex;
static std::atomic<bool> builtin_tables_ready = false;
static BuiltinTables *builtin_tables = nullptr;

static const BuiltinTables &get_builtin_tables() {
	if (unlikely(!builtin_tables_ready.load(std::memory_order_acquire))) {
		MutexLock lock(builtin_tables_mutex);
		if (builtin_tables == nullptr) {
			builtin_tables = memnew(BuiltinTables);
			for (int i = 0; i < Variant::VARIANT_MAX; i++) {
				const Variant::Type type = (Variant::Type)i;
				Variant::get_constructor_list(type, &builtin_tables->constructors[i]);
				if (type == Variant::OBJECT) {
					continue;
				}
				Variant value;
				Callable::CallError ce;
				Variant::construct(type, value, nullptr, 0, ce);
				List<MethodInfo> methods;
				value.get_method_list(&methods);
				for (const MethodInfo &method : methods) {
					builtin_tables->methods[i].insert(method.name, method);
				}
			}
		}
		builtin_tables_ready.store(true, std::memory_order_release);
	}
	return *builtin_tables;
}

const MethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_name) {
	if (p_type < 0 || p_type >= Variant::VARIANT_MAX) {
		return nullptr;
	}
	return get_builtin_tables().methods[p_type].getptr(p_name);
}

const List<MethodInfo> &get_builtin_constructors(Variant::Type p_type) {
	static const List<MethodInfo> none;
	if (p_type < 0 || p_type >= Variant::VARIANT_MAX) {
		return none;
	}
	return get_builtin_tables().constructors[p_type];
}

void cleanup() {
	MutexLock lock(builtin_tables_mutex);
	if (builtin_tables != nullptr) {
		memdelete(builtin_tables);
		builtin_tables = nullptr;
	}
	builtin_tables_ready.store(false, std::memory_order_release);
}

} // namespace OVScriptAnalyzerEnvironment
