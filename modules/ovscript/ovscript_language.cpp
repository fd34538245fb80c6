// The language object (globals, start-up and shut-down, orphaned inner classes) and the proxy through
// which scripts name engine classes.

#include "modules/ovscript/ovscript.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"

#include <cmath>
#include <limits>

/* Native class proxy. */

OVScriptNativeClass::OVScriptNativeClass(const StringName &p_name) :
		name(p_name) {
}

void OVScriptNativeClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("new"), &OVScriptNativeClass::_new);
}

bool OVScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool found = false;
	const int64_t value = ClassDB::get_integer_constant(name, p_name, &found);
	if (found) {
		r_ret = value;
		return true;
	}
	MethodBind *method = ClassDB::get_method(name, p_name);
	if (method != nullptr && method->is_static()) {
		r_ret = Callable(const_cast<OVScriptNativeClass *>(this), p_name);
		return true;
	}
	return false;
}

Object *OVScriptNativeClass::instantiate() {
	return ClassDB::instantiate_no_placeholders(name);
}

Variant OVScriptNativeClass::_new() {
	Object *object = instantiate();
	ERR_FAIL_NULL_V_MSG(object, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
	RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
	if (ref_counted != nullptr) {
		return Ref<RefCounted>(ref_counted);
	}
	return object;
}

Variant OVScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	static StaticNameCache new_name;
	if (p_method == ovscript_static_name(new_name, "new")) {
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(name, p_method);
	if (method != nullptr && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

/* Language object. */

OVScriptLanguage *OVScriptLanguage::singleton = nullptr;

OVScriptLanguage::OVScriptLanguage() {
	ERR_FAIL_COND(singleton);
	singleton = this;
	strings_init = StringName("_init");
	strings_static_init = StringName("_static_init");
	strings_notification = StringName("_notification");
	strings_set = StringName("_set");
	strings_get = StringName("_get");
	strings_get_property_list = StringName("_get_property_list");
	strings_validate_property = StringName("_validate_property");
	strings_property_can_revert = StringName("_property_can_revert");
	strings_property_get_revert = StringName("_property_get_revert");
	strings_script_source = StringName("script/source");

	if (ProjectSettings::get_singleton() != nullptr) {
		_GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/settings/ovscript/max_call_stack", PROPERTY_HINT_RANGE, "512," + itos(OVScriptFunction::MAX_CALL_DEPTH - 1) + ",1"), 1024);
	}
}

OVScriptLanguage::~OVScriptLanguage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void OVScriptLanguage::_add_global(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(globals_mutex);
	HashMap<StringName, int>::Iterator existing = globals.find(p_name);
	if (existing) {
		global_array_blocks.back()->get()[existing->value] = p_value;
		return;
	}
	LocalVector<Variant> *current = global_array_blocks.is_empty() ? nullptr : &global_array_blocks.back()->get();
	if (current == nullptr || global_array_size == int(current->size())) {
		// A full block is copied into one twice its size, which is published only when complete.
		const int capacity = current == nullptr ? 256 : int(current->size()) * 2;
		LocalVector<Variant> grown;
		grown.resize(capacity);
		for (int i = 0; i < global_array_size; i++) {
			grown[i] = (*current)[i];
		}
		global_array_blocks.push_back(LocalVector<Variant>());
		global_array_blocks.back()->get() = std::move(grown);
		current = &global_array_blocks.back()->get();
	}
	(*current)[global_array_size] = p_value;
	globals.insert(p_name, global_array_size);
	global_array_size++;
	global_array_data.store(current->ptr(), std::memory_order_release);
}

void OVScriptLanguage::add_global_constant(const StringName &p_name, const Variant &p_value) {
	_add_global(p_name, p_value);
}

void OVScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	named_globals[p_name] = p_value;
}

void OVScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	ERR_FAIL_COND(!named_globals.has(p_name));
	named_globals.erase(p_name);
}

Variant OVScriptLanguage::get_any_global_constant(const StringName &p_name) {
	HashMap<StringName, Variant>::Iterator named = named_globals.find(p_name);
	if (named) {
		return named->value;
	}
	HashMap<StringName, int>::Iterator global = globals.find(p_name);
	if (global) {
		return get_global_array()[global->value];
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Could not find any global constant with name: %s.", p_name));
}

bool OVScriptLanguage::has_any_global_constant(const StringName &p_name) const {
	return named_globals.has(p_name) || globals.has(p_name);
}

Ref<OVScript> OVScriptLanguage::get_orphan_subclass(const String &p_qualified_name) {
	ObjectID id;
	{
		MutexLock lock(mutex);
		HashMap<String, ObjectID>::Iterator found = orphan_subclasses.find(p_qualified_name);
		if (!found) {
			return Ref<OVScript>();
		}
		id = found->value;
		orphan_subclasses.erase(p_qualified_name);
	}
	Object *object = ObjectDB::get_instance(id);
	return Ref<OVScript>(Object::cast_to<OVScript>(object));
}

void OVScriptLanguage::init() {
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		_add_global(StringName(CoreConstants::get_global_constant_name(i)), CoreConstants::get_global_constant_value(i));
	}
	_add_global(StringName("PI"), Math_PI);
	_add_global(StringName("TAU"), Math_TAU);
	_add_global(StringName("INF"), std::numeric_limits<double>::infinity());
	_add_global(StringName("NAN"), std::numeric_limits<double>::quiet_NaN());

	List<StringName> classes;
	ClassDB::get_class_list(&classes);
	for (const StringName &class_name : classes) {
		if (globals.has(class_name)) {
			continue;
		}
		Ref<OVScriptNativeClass> native_class;
		native_class.instantiate(class_name);
		_add_global(class_name, native_class);
	}

	if (Engine::get_singleton() != nullptr) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const Engine::Singleton &engine_singleton : singletons) {
			_add_global(engine_singleton.name, engine_singleton.object);
		}
	}
}

void OVScriptLanguage::finish() {
	if (finishing) {
		return;
	}
	finishing = true;

	// Every script is cleared while it is held, so that clearing one does not destroy the next.
	LocalVector<Ref<OVScript>> scripts;
	{
		MutexLock lock(mutex);
		for (SelfList<OVScript> *element = script_list.first(); element != nullptr; element = element->next()) {
			Ref<OVScript> held(element->self());
			if (held.is_valid()) {
				scripts.push_back(held);
			}
		}
	}
	for (Ref<OVScript> &script : scripts) {
		for (KeyValue<StringName, OVScriptFunction *> &function : script->member_functions) {
			for (OVScriptDataType &type : function.value->argument_types) {
				type.script_type_ref = Ref<Script>();
			}
			function.value->return_type.script_type_ref = Ref<Script>();
		}
		for (KeyValue<StringName, OVScript::MemberInfo> &member : script->member_indices) {
			member.value.data_type.script_type_ref = Ref<Script>();
		}
		script->clear();
	}
	scripts.clear();
	{
		MutexLock lock(mutex);
		while (script_list.first() != nullptr) {
			script_list.remove(script_list.first());
		}
	}

	finishing = false;
}

/* Debugger stack access. */

namespace {

// The debugger reads the calling thread's running frames of the virtual machine, innermost first.
thread_local int tls_debug_parse_err_line = -1;
thread_local String tls_debug_parse_err_file;
thread_local String tls_debug_error_text;

// The frame at p_level, or a report when no frame is there.
bool debug_level(int p_level, OVScriptFunction::DebugLevel &r_level) {
	struct {
		int stack_pos = 0;
	} _call_stack;
	_call_stack.stack_pos = OVScriptFunction::debug_get_level_count();
	ERR_FAIL_INDEX_V(p_level, _call_stack.stack_pos, false);
	return OVScriptFunction::debug_get_level(p_level, r_level);
}

} // namespace

bool OVScriptLanguage::debug_break_parse(const String &p_file, int p_line, const String &p_error) {
	// Parse-error stops are only made on the main thread.
	if (!EngineDebugger::is_active() || !Thread::is_main_thread()) {
		return false;
	}
	tls_debug_parse_err_line = p_line;
	tls_debug_parse_err_file = p_file;
	tls_debug_error_text = p_error;
	EngineDebugger::get_script_debugger()->debug(this, false, true);
	tls_debug_parse_err_file = String();
	tls_debug_error_text = String();
	return true;
}

bool OVScriptLanguage::debug_break(const String &p_error, bool p_allow_continue) {
	if (!EngineDebugger::is_active()) {
		return false;
	}
	tls_debug_parse_err_line = -1;
	tls_debug_parse_err_file = String();
	tls_debug_error_text = p_error;
	EngineDebugger::get_script_debugger()->debug(this, p_allow_continue, p_error != "Breakpoint");
	tls_debug_error_text = String();
	return true;
}

String OVScriptLanguage::debug_get_error() const {
	return tls_debug_error_text;
}

int OVScriptLanguage::debug_get_stack_level_count() const {
	if (tls_debug_parse_err_line >= 0) {
		return 1;
	}
	return OVScriptFunction::debug_get_level_count();
}

int OVScriptLanguage::debug_get_stack_level_line(int p_level) const {
	if (tls_debug_parse_err_line >= 0) {
		return tls_debug_parse_err_line;
	}
	OVScriptFunction::DebugLevel level;
	return debug_level(p_level, level) ? level.line : -1;
}

String OVScriptLanguage::debug_get_stack_level_function(int p_level) const {
	if (tls_debug_parse_err_line >= 0) {
		return String();
	}
	OVScriptFunction::DebugLevel level;
	return debug_level(p_level, level) ? String(level.function->name) : String();
}

String OVScriptLanguage::debug_get_stack_level_source(int p_level) const {
	if (tls_debug_parse_err_line >= 0) {
		return tls_debug_parse_err_file;
	}
	OVScriptFunction::DebugLevel level;
	return debug_level(p_level, level) ? String(level.function->source) : String();
}

void OVScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (tls_debug_parse_err_line >= 0) {
		return;
	}
	OVScriptFunction::DebugLevel level;
	if (!debug_level(p_level, level)) {
		return;
	}
	List<Pair<StringName, int>> visible;
	level.function->debug_get_stack_member_state(level.line, &visible);
	for (const Pair<StringName, int> &local : visible) {
		if (local.second < 0 || local.second >= level.function->stack_size) {
			continue;
		}
		p_locals->push_back(local.first);
		p_values->push_back(level.stack[local.second]);
	}
}

void OVScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (tls_debug_parse_err_line >= 0) {
		return;
	}
	OVScriptFunction::DebugLevel level;
	if (!debug_level(p_level, level) || level.instance == nullptr) {
		return;
	}
	Ref<OVScript> scr = level.instance->get_script();
	ERR_FAIL_COND(scr.is_null());
	const Vector<Variant> &members = level.instance->members;
	for (const KeyValue<StringName, OVScript::MemberInfo> &member : scr->member_indices) {
		p_members->push_back(member.key);
		// An instance made before its script gained members holds fewer values: those show as null.
		p_values->push_back(member.value.index < members.size() ? members[member.value.index] : Variant());
	}
}

ScriptInstance *OVScriptLanguage::debug_get_stack_level_instance(int p_level) {
	if (tls_debug_parse_err_line >= 0) {
		return nullptr;
	}
	OVScriptFunction::DebugLevel level;
	return debug_level(p_level, level) ? level.instance : nullptr;
}

// Only the globals a project added itself: classes, singletons, the language's own constants and the
// engine's constants are known to the debugger already.
void OVScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	List<Pair<String, Variant>> public_constants;
	get_public_constants(&public_constants);
	const Variant *values = get_global_array();
	for (const KeyValue<StringName, int> &E : globals) {
		if (ClassDB::class_exists(E.key) || (Engine::get_singleton() && Engine::get_singleton()->has_singleton(E.key)) || CoreConstants::is_global_constant(E.key)) {
			continue;
		}
		bool is_public = false;
		for (const Pair<String, Variant> &constant : public_constants) {
			is_public = is_public || constant.first == String(E.key);
		}
		if (is_public) {
			continue;
		}
		const Variant &value = values[E.value];
		if (value.get_type() == Variant::OBJECT && Object::cast_to<OVScriptNativeClass>(value.get_validated_object()) != nullptr) {
			continue;
		}
		p_globals->push_back(E.key);
		p_values->push_back(value);
	}
}

String OVScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	List<String> names;
	List<Variant> values;
	debug_get_stack_level_locals(p_level, &names, &values, p_max_subitems, p_max_depth);
	Vector<String> input_names;
	for (const String &name : names) {
		input_names.push_back(name);
	}
	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(p_expression, input_names) != OK) {
		return String();
	}
	ScriptInstance *instance = tls_debug_parse_err_line >= 0 ? nullptr : debug_get_stack_level_instance(p_level);
	if (instance == nullptr) {
	return String();
}
	Array inputs;
	for (const Variant &value : values) {
		inputs.push_back(value);
	}
	const Variant result = expression->execute(inputs, instance->get_owner(), true, false);
	return result.get_construct_string();
}

void OVScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts;
	scripts.push_back(p_script);
	reload_scripts(scripts, p_soft_reload);
}
