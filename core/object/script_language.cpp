#include "core/object/script_language.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/variant/typed_array.h"

// Checks of the global class table evaluated under its lock, reported after the lock is released in
// the form the check macros print, with the expression as it reads at the check.
#define SCRIPT_SERVER_REPORT_COND(m_cond_text, m_msg) \
	_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true.", m_msg)
#define SCRIPT_SERVER_REPORT_COND_V(m_cond_text, m_retval_text) \
	_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true. Returning: " m_retval_text)

// ---- ScriptServer: languages ----

ScriptLanguage *ScriptServer::_languages[MAX_LANGUAGES];
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
Mutex ScriptServer::languages_mutex;
bool ScriptServer::scripting_enabled = true;
bool ScriptServer::reload_scripts_on_save = false;
thread_local bool ScriptServer::thread_entered = false;
HashMap<StringName, ScriptServer::GlobalScriptClass> ScriptServer::global_classes;
RWLock ScriptServer::global_classes_lock;

Error ScriptServer::register_language(ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, "A script language with extension '" + p_language->get_extension() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, "A script language with name '" + p_language->get_name() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, "A script language with type '" + p_language->get_type() + "' is already registered.");
	}
	_languages[_language_count++] = p_language;
	return OK;
}

Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			// The last language fills the gap, so positions stay dense.
			if (i < _language_count) {
				_languages[i] = _languages[_language_count];
			}
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptServer::get_language(int p_idx) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

int ScriptServer::get_language_count() {
	MutexLock lock(languages_mutex);
	return _language_count;
}

namespace {

// The distinct registered languages in registration order, taken under the lock so that init and
// finish can run without it (a language may call back into the server from them).
HashSet<ScriptLanguage *> script_server_language_snapshot(ScriptLanguage *const *p_languages, int p_count) {
	HashSet<ScriptLanguage *> snapshot;
	for (int i = 0; i < p_count; i++) {
		if (p_languages[i]) {
			snapshot.insert(p_languages[i]);
		}
	}
	return snapshot;
}

} // namespace

void ScriptServer::init_languages() {
	{
		RWLockWrite write_lock(global_classes_lock);
		global_classes.clear();
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		if (settings->has_setting("_global_script_classes")) {
			add_global_class_list(settings->get_setting_with_override("_global_script_classes"));
			settings->clear("_global_script_classes");
		}
		add_global_class_list(settings->get_global_class_list());
	}

	HashSet<ScriptLanguage *> languages;
	{
		MutexLock lock(languages_mutex);
		languages = script_server_language_snapshot(_languages, _language_count);
	}
	for (ScriptLanguage *language : languages) {
		language->init();
	}
	MutexLock lock(languages_mutex);
	languages_ready = true;
}

void ScriptServer::finish_languages() {
	HashSet<ScriptLanguage *> languages;
	{
		MutexLock lock(languages_mutex);
		languages = script_server_language_snapshot(_languages, _language_count);
	}
	for (ScriptLanguage *language : languages) {
		language->finish();
	}
	{
		MutexLock lock(languages_mutex);
		languages_ready = false;
	}
	RWLockWrite write_lock(global_classes_lock);
	global_classes.clear();
}

bool ScriptServer::are_languages_initialized() {
	MutexLock lock(languages_mutex);
	return languages_ready;
}

void ScriptServer::thread_enter() {
	// Entered threads pay one thread-local read and no lock.
	if (thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptServer::thread_exit() {
	if (!thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

// ---- ScriptServer: global classes ----

void ScriptServer::add_global_class_list(const Array &p_list) {
	static const char *const keys[] = { "class", "language", "path", "base", "is_abstract", "is_tool" };
	for (const Variant &element : p_list) {
		const Dictionary c = element;
		bool complete = true;
		for (const char *key : keys) {
			if (!c.has(key)) {
				complete = false;
				break;
			}
		}
		if (complete) {
			add_global_class(c["class"], c["base"], c["language"], c["path"], c["is_abstract"], c["is_tool"]);
		}
	}
}

StringName ScriptServer::_native_base_of(const StringName &p_class) {
	// Replacing a record's base can close a chain of bases into a loop that the check at insertion
	// does not see, so the walk takes at most one step per class; a loop answers the empty name.
	const GlobalScriptClass *record = global_classes.getptr(p_class);
	StringName base = record->base;
	for (uint32_t steps = 0; steps <= global_classes.size(); steps++) {
		const GlobalScriptClass *next = global_classes.getptr(base);
		if (!next) {
			return base;
		}
		base = next->base;
	}
	return StringName();
}

void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	bool cyclic;
	{
		RWLockRead read_lock(global_classes_lock);
		cyclic = p_class == p_base || (global_classes.has(p_base) && _native_base_of(p_base) == p_class);
	}
	if (cyclic) {
		SCRIPT_SERVER_REPORT_COND("p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)", "Cyclic inheritance in script class.");
		return;
	}

	RWLockWrite write_lock(global_classes_lock);
	if (GlobalScriptClass *existing = global_classes.getptr(p_class)) {
		// The flags of an entry that is otherwise the same stay as they were.
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return;
		}
		existing->base = p_base;
		existing->path = p_path;
		existing->language = p_language;
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		return;
	}
	GlobalScriptClass record;
	record.language = p_language;
	record.path = p_path;
	record.base = p_base;
	record.is_abstract = p_is_abstract;
	record.is_tool = p_is_tool;
	global_classes.insert(p_class, record);
}

bool ScriptServer::is_global_class(const StringName &p_class) {
	RWLockRead read_lock(global_classes_lock);
	return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const String &p_class) {
	String path;
	bool found;
	{
		RWLockRead read_lock(global_classes_lock);
		const GlobalScriptClass *record = global_classes.getptr(p_class);
		found = record != nullptr;
		if (found) {
			path = record->path;
		}
	}
	if (!found) {
		SCRIPT_SERVER_REPORT_COND_V("!global_classes.has(p_class)", "String()");
	}
	return path;
}

StringName ScriptServer::get_global_class_native_base(const String &p_class) {
	StringName base;
	bool found;
	{
		RWLockRead read_lock(global_classes_lock);
		found = global_classes.has(p_class);
		if (found) {
			base = _native_base_of(p_class);
		}
	}
	if (!found) {
		SCRIPT_SERVER_REPORT_COND_V("!global_classes.has(p_class)", "String()");
	}
	return base;
}

void ScriptServer::get_global_class_list(List<StringName> *r_global_classes) {
	List<StringName> classes;
	{
		RWLockRead read_lock(global_classes_lock);
		for (const KeyValue<StringName, GlobalScriptClass> &E : global_classes) {
			classes.push_back(E.key);
		}
	}
	classes.sort_custom<StringName::AlphCompare>();
	for (const StringName &name : classes) {
		r_global_classes->push_back(name);
	}
}

// ---- Script ----

void Script::reload_from_file() {
	Resource::reload_from_file();
}

bool Script::inherits_script(const Ref<Script> &p_script) const {
	if (p_script.is_null()) {
		return false;
	}
	const Script *current = this;
	Ref<Script> base_holder;
	for (int steps = 0; current != nullptr && steps < SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (current == p_script.ptr()) {
			return true;
		}
		base_holder = current->get_base_script();
		current = base_holder.ptr();
	}
	return false;
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info == MethodInfo()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return info.arguments.size();
}

namespace {

// The dictionary forms of a list of descriptions, in an array typed for dictionaries.
template <typename T>
TypedArray<Dictionary> script_descriptions_to_array(const List<T> &p_list) {
	TypedArray<Dictionary> ret;
	for (const T &E : p_list) {
		ret.append(Dictionary(E));
	}
	return ret;
}

} // namespace

TypedArray<Dictionary> Script::_get_script_property_list() {
	List<PropertyInfo> list;
	get_script_property_list(&list);
	return script_descriptions_to_array(list);
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);
	return script_descriptions_to_array(list);
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);
	return script_descriptions_to_array(list);
}

Dictionary Script::_get_script_constant_map() {
	Dictionary ret;
	HashMap<StringName, Variant> map;
	get_constants(&map);
	for (const KeyValue<StringName, Variant> &E : map) {
		ret[E.key] = E.value;
	}
	return ret;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant ret;
	get_property_default_value(p_property, ret);
	return ret;
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("instance_has"), &Script::instance_has);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload"), &Script::reload, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_signal"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::get_rpc_config);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

// ---- ScriptLanguage ----

void ScriptLanguage::_bind_methods() {
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_AUTO);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_PASCAL_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_SNAKE_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_KEBAB_CASE);
}

ScriptLanguage::CodeCompletionOption::CodeCompletionOption() :
		characteristics(TypedArray<int>()) {
}

TypedArray<int> ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_typed) {
	if (matches == cached_matches) {
		return characteristics;
	}
	// Emptied in place: copies of the option that share the array see the new values.
	characteristics.clear();
	if (p_typed.is_empty()) {
		cached_matches = matches;
		characteristics.push_back(location);
		return characteristics;
	}
	// The code editor builds the matches against the typed text; pairs that leave the display text
	// or outrun the typed text are clipped rather than read past either string.
	int mismatches = 0;
	int typed_index = 0;
	const int display_length = display.length();
	const int typed_length = p_typed.length();
	for (const Pair<int, int> &match : matches) {
		if (match.second <= 0 || match.first < 0) {
			continue;
		}
		for (int i = 0; i < match.second && typed_index < typed_length; i++, typed_index++) {
			const int display_index = match.first + i;
			if (display_index >= display_length || display[display_index] != p_typed[typed_index]) {
				mismatches++;
			}
		}
	}
	const int first_start = matches.is_empty() ? 0 : matches[0].first;
	characteristics.push_back(matches.size());
	characteristics.push_back(first_start == 0 ? 0 : 1);
	characteristics.push_back(mismatches);
	characteristics.push_back(location);
	characteristics.push_back(first_start);
	cached_matches = matches;
	return characteristics;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	characteristics = TypedArray<int>();
}

TypedArray<int> ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	if (matches != cached_matches) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return characteristics;
}
