#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"

#include <atomic>

namespace {

constexpr uint32_t V_OPTIONAL = METHOD_FLAG_VIRTUAL;
constexpr uint32_t V_CONST = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
constexpr uint32_t V_REQUIRED = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED;
constexpr uint32_t V_CONST_REQUIRED = V_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;

} // namespace

// Forwarders that hand the answer back unchanged, the default being the value type's own.
#define OVVIRTUAL_RETURN(m_type, m_name, m_flags, ...)          \
	m_type ret {};                                              \
	OVVIRTUAL(m_name, m_flags, ret __VA_OPT__(, ) __VA_ARGS__); \
	return ret;

#define OVVIRTUAL_VOID(m_name, m_flags, ...) \
	OVVirtual::NoResult none;                \
	OVVIRTUAL(m_name, m_flags, none __VA_OPT__(, ) __VA_ARGS__);

// The reports of the decoders name the operation whose answer was being read.
#define ANSWER_CONTINUE(m_operation, m_cond)                                                                 \
	if (unlikely(m_cond)) {                                                                                  \
		_ERR_REPORT(m_operation, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                            \
	} else                                                                                                   \
		((void)0)

#define ANSWER_FAIL_COND_V(m_operation, m_cond, m_retval)                                                                   \
	if (unlikely(m_cond)) {                                                                                                 \
		_ERR_REPORT(m_operation, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                    \
	} else                                                                                                                  \
		((void)0)

// ---- ScriptExtension ----

bool ScriptExtension::editor_can_reload_from_file() {
	OVVIRTUAL_RETURN(bool, editor_can_reload_from_file, V_REQUIRED)
}

void ScriptExtension::_placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	OVVIRTUAL_VOID(placeholder_erased, V_OPTIONAL, OVExtensionPtr<void>(p_placeholder))
}

bool ScriptExtension::can_instantiate() const {
	OVVIRTUAL_RETURN(bool, can_instantiate, V_CONST_REQUIRED)
}

Ref<Script> ScriptExtension::get_base_script() const {
	OVVIRTUAL_RETURN(Ref<Script>, get_base_script, V_CONST_REQUIRED)
}

StringName ScriptExtension::get_global_name() const {
	OVVIRTUAL_RETURN(StringName, get_global_name, V_CONST_REQUIRED)
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	OVVIRTUAL_RETURN(bool, inherits_script, V_CONST_REQUIRED, p_script)
}

StringName ScriptExtension::get_instance_base_type() const {
	OVVIRTUAL_RETURN(StringName, get_instance_base_type, V_CONST_REQUIRED)
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	OVExtensionPtr<void> ret;
	OVVIRTUAL(instance_create, V_CONST_REQUIRED, ret, p_this);
	return static_cast<ScriptInstance *>(ret.data);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	OVExtensionPtr<void> ret;
	OVVIRTUAL(placeholder_instance_create, V_CONST_REQUIRED, ret, p_this);
	return static_cast<PlaceHolderScriptInstance *>(ret.data);
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	OVVIRTUAL_RETURN(bool, instance_has, V_CONST_REQUIRED, p_this)
}

bool ScriptExtension::has_source_code() const {
	OVVIRTUAL_RETURN(bool, has_source_code, V_CONST_REQUIRED)
}

String ScriptExtension::get_source_code() const {
	OVVIRTUAL_RETURN(String, get_source_code, V_CONST_REQUIRED)
}

void ScriptExtension::set_source_code(const String &p_code) {
	OVVIRTUAL_VOID(set_source_code, V_REQUIRED, p_code)
}

Error ScriptExtension::reload(bool p_keep_state) {
	Error ret = OK;
	OVVIRTUAL(reload, V_REQUIRED, ret, p_keep_state);
	return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	OVVIRTUAL_RETURN(bool, has_method, V_CONST_REQUIRED, p_method)
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	OVVIRTUAL_RETURN(bool, has_static_method, V_CONST_REQUIRED, p_method)
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (OVVIRTUAL(get_script_method_argument_count, V_CONST, ret, p_method) && ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return int(int64_t(ret));
	}
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	OVVIRTUAL(get_method_info, V_CONST_REQUIRED, ret, p_method);
	return MethodInfo::from_dict(ret);
}

bool ScriptExtension::is_tool() const {
	OVVIRTUAL_RETURN(bool, is_tool, V_CONST_REQUIRED)
}

bool ScriptExtension::is_valid() const {
	OVVIRTUAL_RETURN(bool, is_valid, V_CONST_REQUIRED)
}

bool ScriptExtension::is_abstract() const {
	OVVIRTUAL_RETURN(bool, is_abstract, V_CONST)
}

ScriptLanguage *ScriptExtension::get_language() const {
	OVVIRTUAL_RETURN(ScriptLanguage *, get_language, V_CONST_REQUIRED)
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	OVVIRTUAL_RETURN(bool, has_script_signal, V_CONST_REQUIRED, p_signal)
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_script_signal_list, V_CONST_REQUIRED, ret);
	for (const Variant &signal : ret) {
		r_signals->push_back(MethodInfo::from_dict(signal));
	}
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has_default = false;
	if (!OVVIRTUAL(has_property_default_value, V_CONST_REQUIRED, has_default, p_property) || !has_default) {
		return false;
	}
	Variant ret;
	OVVIRTUAL(get_property_default_value, V_CONST_REQUIRED, ret, p_property);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	OVVIRTUAL_VOID(update_exports, V_REQUIRED)
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_script_method_list, V_CONST_REQUIRED, ret);
	for (const Variant &method : ret) {
		p_list->push_back(MethodInfo::from_dict(method));
	}
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_script_property_list, V_CONST_REQUIRED, ret);
	for (const Variant &property : ret) {
		p_list->push_back(PropertyInfo::from_dict(property));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	OVVIRTUAL_RETURN(int, get_member_line, V_CONST_REQUIRED, p_member)
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary ret;
	OVVIRTUAL(get_constants, V_CONST_REQUIRED, ret);
	for (const Variant *key = ret.next(); key; key = ret.next(key)) {
		p_constants->insert(StringName(*key), ret[*key]);
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	TypedArray<StringName> ret;
	OVVIRTUAL(get_members, V_CONST_REQUIRED, ret);
	for (const Variant &member : ret) {
		p_members->insert(member);
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	OVVIRTUAL_RETURN(bool, is_placeholder_fallback_enabled, V_CONST_REQUIRED)
}

Variant ScriptExtension::get_rpc_config() const {
	OVVIRTUAL_RETURN(Variant, get_rpc_config, V_CONST_REQUIRED)
}

// ---- ScriptLanguageExtension ----

void ScriptLanguageExtension::_bind_methods() {
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_SCRIPT_LOCATION);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_CONSTANT);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_PROPERTY);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_METHOD);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_SIGNAL);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ENUM);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ANNOTATION);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_CONSTANT);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_VARIABLE);
	BIND_ENUM_CONSTANT(LOOKUP_RESULT_MAX);

	BIND_ENUM_CONSTANT(LOCATION_LOCAL);
	BIND_ENUM_CONSTANT(LOCATION_PARENT_MASK);
	BIND_ENUM_CONSTANT(LOCATION_OTHER_USER_CODE);
	BIND_ENUM_CONSTANT(LOCATION_OTHER);

	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CLASS);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FUNCTION);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_SIGNAL);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_VARIABLE);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MEMBER);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_ENUM);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CONSTANT);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_NODE_PATH);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FILE_PATH);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_PLAIN_TEXT);
	BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MAX);
}

namespace {

void append_strings(const PackedStringArray &p_strings, List<String> *r_list) {
	for (const String &s : p_strings) {
		r_list->push_back(s);
	}
}

// Whether a record of an answer has every required key. The first missing one is reported as the
// failed condition `!<record>.has("<key>")` of the operation whose answer is read.
bool answer_has_keys(const Dictionary &p_record, const char *p_record_name, std::initializer_list<const char *> p_keys, const char *p_operation) {
	for (const char *key : p_keys) {
		if (!p_record.has(key)) {
			if (_err_reports_wanted()) {
				_err_print_error(p_operation, __FILE__, __LINE__, vformat("Condition \"!%s.has(\"%s\")\" is true. Continuing.", p_record_name, key));
			}
			return false;
		}
	}
	return true;
}

} // namespace

String ScriptLanguageExtension::get_name() const {
	OVVIRTUAL_RETURN(String, get_name, V_CONST_REQUIRED)
}

void ScriptLanguageExtension::init() {
	OVVIRTUAL_VOID(init, V_REQUIRED)
}

String ScriptLanguageExtension::get_type() const {
	OVVIRTUAL_RETURN(String, get_type, V_CONST_REQUIRED)
}

String ScriptLanguageExtension::get_extension() const {
	OVVIRTUAL_RETURN(String, get_extension, V_CONST_REQUIRED)
}

void ScriptLanguageExtension::finish() {
	OVVIRTUAL_VOID(finish, V_REQUIRED)
}

void ScriptLanguageExtension::get_reserved_words(List<String> *p_words) const {
	PackedStringArray ret;
	OVVIRTUAL(get_reserved_words, V_CONST_REQUIRED, ret);
	append_strings(ret, p_words);
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	OVVIRTUAL_RETURN(bool, is_control_flow_keyword, V_CONST_REQUIRED, p_keyword)
}

void ScriptLanguageExtension::get_comment_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	OVVIRTUAL(get_comment_delimiters, V_CONST_REQUIRED, ret);
	append_strings(ret, p_delimiters);
}

void ScriptLanguageExtension::get_doc_comment_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	OVVIRTUAL(get_doc_comment_delimiters, V_CONST, ret);
	append_strings(ret, p_delimiters);
}

void ScriptLanguageExtension::get_string_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	OVVIRTUAL(get_string_delimiters, V_CONST_REQUIRED, ret);
	append_strings(ret, p_delimiters);
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	OVVIRTUAL_RETURN(Ref<Script>, make_template, V_CONST_REQUIRED, p_template, p_class_name, p_base_class_name)
}

Vector<ScriptLanguage::TemplateInfo> ScriptLanguageExtension::decode_templates(const TypedArray<Dictionary> &p_templates) {
	Vector<TemplateInfo> templates;
	for (const Variant &element : p_templates) {
		const Dictionary d = element;
		TemplateInfo info;
		if (!answer_has_keys(d, "d", { "inherit", "name", "description", "content", "id", "origin" }, "get_built_in_templates")) {
			continue;
		}
		info.inherit = d["inherit"];
		info.name = d["name"];
		info.description = d["description"];
		info.content = d["content"];
		info.id = d["id"];
		info.origin = d["origin"];
		templates.push_back(info);
	}
	return templates;
}

Vector<ScriptLanguage::TemplateInfo> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_built_in_templates, V_CONST_REQUIRED, ret, p_object);
	return decode_templates(ret);
}

bool ScriptLanguageExtension::is_using_templates() {
	OVVIRTUAL_RETURN(bool, is_using_templates, V_REQUIRED)
}

bool ScriptLanguageExtension::decode_validation(const Dictionary &p_ret, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) {
	if (!p_ret.has("valid")) {
		return false;
	}
	if (r_functions && p_ret.has("functions")) {
		append_strings(p_ret["functions"], r_functions);
	}
	if (r_errors && p_ret.has("errors")) {
		const Array errors = p_ret["errors"];
		for (const Variant &element : errors) {
			const Dictionary err = element;
			if (!answer_has_keys(err, "err", { "line", "column", "message" }, "validate")) {
				continue;
			}
			ScriptError error;
			if (err.has("path")) {
				error.path = err["path"];
			}
			error.line = err["line"];
			error.column = err["column"];
			error.message = err["message"];
			r_errors->push_back(error);
		}
	}
	if (r_warnings && p_ret.has("warnings")) {
		const Array warnings = p_ret["warnings"];
		for (const Variant &element : warnings) {
			const Dictionary warn = element;
			if (!answer_has_keys(warn, "warn", { "start_line", "end_line", "leftmost_column", "rightmost_column", "code", "string_code", "message" }, "validate")) {
				continue;
			}
			Warning warning;
			warning.start_line = warn["start_line"];
			warning.end_line = warn["end_line"];
			warning.leftmost_column = warn["leftmost_column"];
			warning.rightmost_column = warn["rightmost_column"];
			warning.code = warn["code"];
			warning.string_code = warn["string_code"];
			warning.message = warn["message"];
			r_warnings->push_back(warning);
		}
	}
	if (r_safe_lines && p_ret.has("safe_lines")) {
		const PackedInt32Array safe_lines = p_ret["safe_lines"];
		for (int line : safe_lines) {
			r_safe_lines->insert(line);
		}
	}
	return p_ret["valid"];
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	Dictionary ret;
	OVVIRTUAL(validate, V_CONST_REQUIRED, ret, p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr);
	return decode_validation(ret, r_functions, r_errors, r_warnings, r_safe_lines);
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	OVVIRTUAL_RETURN(String, validate_path, V_CONST_REQUIRED, p_path)
}

Script *ScriptLanguageExtension::create_script() const {
	Object *ret = nullptr;
	OVVIRTUAL(create_script, V_CONST_REQUIRED, ret);
	return Object::cast_to<Script>(ret);
}

bool ScriptLanguageExtension::has_named_classes() const {
	OVVIRTUAL_RETURN(bool, has_named_classes, V_CONST_REQUIRED)
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	OVVIRTUAL_RETURN(bool, supports_builtin_mode, V_CONST_REQUIRED)
}

bool ScriptLanguageExtension::supports_documentation() const {
	OVVIRTUAL_RETURN(bool, supports_documentation, V_CONST_REQUIRED)
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	OVVIRTUAL_RETURN(bool, can_inherit_from_file, V_CONST_REQUIRED)
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	OVVIRTUAL_RETURN(int, find_function, V_CONST_REQUIRED, p_function, p_code)
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	OVVIRTUAL_RETURN(String, make_function, V_CONST_REQUIRED, p_class, p_name, p_args)
}

bool ScriptLanguageExtension::can_make_function() const {
	OVVIRTUAL_RETURN(bool, can_make_function, V_CONST_REQUIRED)
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	Error ret = OK;
	OVVIRTUAL(open_in_external_editor, V_REQUIRED, ret, p_script, p_line, p_col);
	return ret;
}

bool ScriptLanguageExtension::overrides_external_editor() {
	OVVIRTUAL_RETURN(bool, overrides_external_editor, V_REQUIRED)
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	OVVIRTUAL(preferred_file_name_casing, V_CONST, ret);
	return ret;
}

Error ScriptLanguageExtension::decode_completion(const Dictionary &p_ret, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	const Dictionary &ret = p_ret;
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options && ret.has("options")) {
		const Array options = ret["options"];
		for (const Variant &element : options) {
			const Dictionary op = element;
			CodeCompletionOption option;
			if (!answer_has_keys(op, "op", { "kind", "display", "insert_text", "font_color", "icon", "default_value", "location" }, "complete_code")) {
				continue;
			}
			option.kind = op["kind"];
			option.display = op["display"];
			option.insert_text = op["insert_text"];
			option.font_color = op["font_color"];
			option.icon = Ref<Resource>(op["icon"]);
			option.default_value = op["default_value"];
			option.location = op["location"];
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ANSWER_CONTINUE("complete_code", matches.size() & 1);
				for (int i = 0; i < matches.size(); i += 2) {
					option.matches.push_back(Pair<int, int>(matches[i], matches[i + 1]));
				}
			}
			r_options->push_back(option);
		}
	}
	ANSWER_FAIL_COND_V("complete_code", !ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ANSWER_FAIL_COND_V("complete_code", !ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int(ret["result"]));
}

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	OVVIRTUAL(complete_code, V_CONST_REQUIRED, ret, p_code, p_path, p_owner);
	return decode_completion(ret, r_options, r_force, r_call_hint);
}

Error ScriptLanguageExtension::decode_lookup(const Dictionary &p_ret, LookupResult &r_result) {
	const Dictionary &ret = p_ret;
	ANSWER_FAIL_COND_V("lookup_code", !ret.has("result"), ERR_UNAVAILABLE);
	const Error result = Error(int(ret["result"]));
	ANSWER_FAIL_COND_V("lookup_code", !ret.has("type"), ERR_UNAVAILABLE);
	r_result.type = ret["type"];
	r_result.class_name = ret.get("class_name", "");
	r_result.class_member = ret.get("class_member", "");
	r_result.description = ret.get("description", "");
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", "");
	r_result.experimental_message = ret.get("experimental_message", "");
	r_result.doc_type = ret.get("doc_type", "");
	r_result.enumeration = ret.get("enumeration", "");
	r_result.is_bitfield = ret.get("is_bitfield", false);
	r_result.value = ret.get("value", "");
	r_result.script = Ref<Script>(ret.get("script", Variant()));
	r_result.script_path = ret.get("script_path", "");
	r_result.location = ret.get("location", -1);
	return result;
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) {
	Dictionary ret;
	OVVIRTUAL(lookup_code, V_CONST_REQUIRED, ret, p_code, p_symbol, p_path, p_owner);
	return decode_lookup(ret, r_result);
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	String ret;
	// Unanswered, the text stays as it is rather than being emptied.
	if (OVVIRTUAL(auto_indent_code, V_CONST_REQUIRED, ret, p_code, p_from_line, p_to_line)) {
		p_code = ret;
	}
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	OVVIRTUAL_VOID(add_global_constant, V_REQUIRED, p_variable, p_value)
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	OVVIRTUAL_VOID(add_named_global_constant, V_REQUIRED, p_name, p_value)
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	OVVIRTUAL_VOID(remove_named_global_constant, V_REQUIRED, p_name)
}

void ScriptLanguageExtension::thread_enter() {
	OVVIRTUAL_VOID(thread_enter, V_REQUIRED)
}

void ScriptLanguageExtension::thread_exit() {
	OVVIRTUAL_VOID(thread_exit, V_REQUIRED)
}

String ScriptLanguageExtension::debug_get_error() const {
	OVVIRTUAL_RETURN(String, debug_get_error, V_CONST_REQUIRED)
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	OVVIRTUAL_RETURN(int, debug_get_stack_level_count, V_CONST_REQUIRED)
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	OVVIRTUAL_RETURN(int, debug_get_stack_level_line, V_CONST_REQUIRED, p_level)
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	OVVIRTUAL_RETURN(String, debug_get_stack_level_function, V_CONST_REQUIRED, p_level)
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	OVVIRTUAL_RETURN(String, debug_get_stack_level_source, V_CONST_REQUIRED, p_level)
}

void ScriptLanguageExtension::decode_stack_variables(const Dictionary &p_ret, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (p_ret.is_empty()) {
		return;
	}
	if (r_names && p_ret.has(p_names_key)) {
		append_strings(p_ret[p_names_key], r_names);
	}
	if (r_values && p_ret.has("values")) {
		const Array values = p_ret["values"];
		for (const Variant &value : values) {
			r_values->push_back(value);
		}
	}
}

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	OVVIRTUAL(debug_get_stack_level_locals, V_REQUIRED, ret, p_level, p_max_subitems, p_max_depth);
	decode_stack_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	OVVIRTUAL(debug_get_stack_level_members, V_REQUIRED, ret, p_level, p_max_subitems, p_max_depth);
	decode_stack_variables(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	OVExtensionPtr<void> ret;
	OVVIRTUAL(debug_get_stack_level_instance, V_REQUIRED, ret, p_level);
	return static_cast<ScriptInstance *>(ret.data);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	OVVIRTUAL(debug_get_globals, V_REQUIRED, ret, p_max_subitems, p_max_depth);
	decode_stack_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	OVVIRTUAL_RETURN(String, debug_parse_stack_level_expression, V_REQUIRED, p_level, p_expression, p_max_subitems, p_max_depth)
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::decode_stack_info(const TypedArray<Dictionary> &p_frames) {
	Vector<StackInfo> frames;
	for (const Variant &element : p_frames) {
		const Dictionary d = element;
		if (!answer_has_keys(d, "d", { "file", "func", "line" }, "debug_get_current_stack_info")) {
			continue;
		}
		StackInfo frame;
		frame.file = d["file"];
		frame.func = d["func"];
		frame.line = d["line"];
		frames.push_back(frame);
	}
	return frames;
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(debug_get_current_stack_info, V_REQUIRED, ret);
	return decode_stack_info(ret);
}

void ScriptLanguageExtension::reload_all_scripts() {
	OVVIRTUAL_VOID(reload_all_scripts, V_REQUIRED)
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	OVVIRTUAL_VOID(reload_scripts, V_REQUIRED, p_scripts, p_soft_reload)
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	OVVIRTUAL_VOID(reload_tool_script, V_REQUIRED, p_script, p_soft_reload)
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	OVVIRTUAL(get_recognized_extensions, V_CONST_REQUIRED, ret);
	append_strings(ret, p_extensions);
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_public_functions, V_CONST_REQUIRED, ret);
	for (const Variant &function : ret) {
		p_functions->push_back(MethodInfo::from_dict(function));
	}
}

void ScriptLanguageExtension::decode_public_constants(const Dictionary &p_ret, List<Pair<String, Variant>> *r_constants) {
	const int count = p_ret.size();
	for (int i = 0; i < count; i++) {
		// Read without adding: an absent key stays absent.
		const Dictionary d = p_ret.get(i, Dictionary());
		if (!answer_has_keys(d, "d", { "name", "value" }, "get_public_constants")) {
			continue;
		}
		r_constants->push_back(Pair<String, Variant>(d["name"], d["value"]));
	}
}

void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	Dictionary ret;
	OVVIRTUAL(get_public_constants, V_CONST_REQUIRED, ret);
	decode_public_constants(ret, p_constants);
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	TypedArray<Dictionary> ret;
	OVVIRTUAL(get_public_annotations, V_CONST_REQUIRED, ret);
	for (const Variant &annotation : ret) {
		p_annotations->push_back(MethodInfo::from_dict(annotation));
	}
}

void ScriptLanguageExtension::profiling_start() {
	OVVIRTUAL_VOID(profiling_start, V_REQUIRED)
}

void ScriptLanguageExtension::profiling_stop() {
	OVVIRTUAL_VOID(profiling_stop, V_REQUIRED)
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	OVVIRTUAL_VOID(profiling_set_save_native_calls, V_REQUIRED, p_enable)
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	OVVIRTUAL(profiling_get_accumulated_data, V_REQUIRED, ret, OVExtensionPtr<ProfilingInfo>(p_info_arr), p_info_max);
	// Callers read as many records as the count says; there are never more than they made room for.
	return CLAMP(ret, 0, MAX(p_info_max, 0));
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	OVVIRTUAL(profiling_get_frame_data, V_REQUIRED, ret, OVExtensionPtr<ProfilingInfo>(p_info_arr), p_info_max);
	return CLAMP(ret, 0, MAX(p_info_max, 0));
}

void ScriptLanguageExtension::frame() {
	OVVIRTUAL_VOID(frame, V_REQUIRED)
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	OVVIRTUAL_RETURN(bool, handles_global_class_type, V_CONST_REQUIRED, p_type)
}

String ScriptLanguageExtension::decode_global_class(const Dictionary &p_ret, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) {
	if (!p_ret.has("name")) {
		return String();
	}
	if (r_base_type && p_ret.has("base_type")) {
		*r_base_type = p_ret["base_type"];
	}
	if (r_icon_path && p_ret.has("icon_path")) {
		*r_icon_path = p_ret["icon_path"];
	}
	if (r_is_abstract && p_ret.has("is_abstract")) {
		*r_is_abstract = p_ret["is_abstract"];
	}
	if (r_is_tool && p_ret.has("is_tool")) {
		*r_is_tool = p_ret["is_tool"];
	}
	return p_ret["name"];
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	OVVIRTUAL(get_global_class_name, V_CONST_REQUIRED, ret, p_path);
	return decode_global_class(ret, r_base_type, r_icon_path, r_is_abstract, r_is_tool);
}
