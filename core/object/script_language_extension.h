#pragma once

// The script and the script language whose behaviour comes from outside the engine: a native
// extension registers a class derived from ScriptExtension or ScriptLanguageExtension and answers
// their script-overridable methods (the operation's name with a leading underscore), or a script
// attached to such an object does. Each operation asks the object's script instance first, then the
// extension class's override, and otherwise gives the operation's default; a required method that
// nobody answers is reported once per process.
//
// Structured answers (validation results, completion options, templates, lookups, stack frames,
// global class data) arrive as dictionaries with fixed keys. A record missing a required key is
// reported and skipped; values of other types are converted, never refused.

#include "core/object/ovvirtual.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/typed_array.h"

template <>
struct OVExtensionPtrTypeName<ScriptLanguage::ProfilingInfo> {
	static constexpr const char *name = "ScriptLanguageExtensionProfilingInfo";
};

#define SCRIPT_VIRTUAL_MEMBER(m_name) mutable OVVirtual m_name##_virtual { "_" #m_name };

// In the order of Script's operations, the Resource one first.
#define SCRIPT_EXTENSION_VIRTUALS(X)    \
	X(editor_can_reload_from_file)      \
	X(placeholder_erased)               \
	X(can_instantiate)                  \
	X(get_base_script)                  \
	X(get_global_name)                  \
	X(inherits_script)                  \
	X(get_instance_base_type)           \
	X(instance_create)                  \
	X(placeholder_instance_create)      \
	X(instance_has)                     \
	X(has_source_code)                  \
	X(get_source_code)                  \
	X(set_source_code)                  \
	X(reload)                           \
	X(has_method)                       \
	X(has_static_method)                \
	X(get_script_method_argument_count) \
	X(get_method_info)                  \
	X(is_tool)                          \
	X(is_valid)                         \
	X(is_abstract)                      \
	X(get_language)                     \
	X(has_script_signal)                \
	X(get_script_signal_list)           \
	X(has_property_default_value)       \
	X(get_property_default_value)       \
	X(update_exports)                   \
	X(get_script_method_list)           \
	X(get_script_property_list)         \
	X(get_member_line)                  \
	X(get_constants)                    \
	X(get_members)                      \
	X(is_placeholder_fallback_enabled)  \
	X(get_rpc_config)

class ScriptExtension : public Script {
	OVCLASS(ScriptExtension, Script);

	SCRIPT_EXTENSION_VIRTUALS(SCRIPT_VIRTUAL_MEMBER)

protected:
	static void _bind_methods() {}

public:
	bool editor_can_reload_from_file() override;
	void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;

	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;
	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override;
	bool is_valid() const override;
	bool is_abstract() const override;
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	int get_member_line(const StringName &p_member) const override;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;
	bool is_placeholder_fallback_enabled() const override;
	Variant get_rpc_config() const override;
};

// In the order of ScriptLanguage's operations.
#define SCRIPT_LANGUAGE_EXTENSION_VIRTUALS(X) \
	X(get_name)                               \
	X(init)                                   \
	X(get_type)                               \
	X(get_extension)                          \
	X(finish)                                 \
	X(get_reserved_words)                     \
	X(is_control_flow_keyword)                \
	X(get_comment_delimiters)                 \
	X(get_doc_comment_delimiters)             \
	X(get_string_delimiters)                  \
	X(make_template)                          \
	X(get_built_in_templates)                 \
	X(is_using_templates)                     \
	X(validate)                               \
	X(validate_path)                          \
	X(create_script)                          \
	X(has_named_classes)                      \
	X(supports_builtin_mode)                  \
	X(supports_documentation)                 \
	X(can_inherit_from_file)                  \
	X(find_function)                          \
	X(make_function)                          \
	X(can_make_function)                      \
	X(open_in_external_editor)                \
	X(overrides_external_editor)              \
	X(preferred_file_name_casing)             \
	X(complete_code)                          \
	X(lookup_code)                            \
	X(auto_indent_code)                       \
	X(add_global_constant)                    \
	X(add_named_global_constant)              \
	X(remove_named_global_constant)           \
	X(thread_enter)                           \
	X(thread_exit)                            \
	X(debug_get_error)                        \
	X(debug_get_stack_level_count)            \
	X(debug_get_stack_level_line)             \
	X(debug_get_stack_level_function)         \
	X(debug_get_stack_level_source)           \
	X(debug_get_stack_level_locals)           \
	X(debug_get_stack_level_members)          \
	X(debug_get_stack_level_instance)         \
	X(debug_get_globals)                      \
	X(debug_parse_stack_level_expression)     \
	X(debug_get_current_stack_info)           \
	X(reload_all_scripts)                     \
	X(reload_scripts)                         \
	X(reload_tool_script)                     \
	X(get_recognized_extensions)              \
	X(get_public_functions)                   \
	X(get_public_constants)                   \
	X(get_public_annotations)                 \
	X(profiling_start)                        \
	X(profiling_stop)                         \
	X(profiling_set_save_native_calls)        \
	X(profiling_get_accumulated_data)         \
	X(profiling_get_frame_data)               \
	X(frame)                                  \
	X(handles_global_class_type)              \
	X(get_global_class_name)

class ScriptLanguageExtension : public ScriptLanguage {
	OVCLASS(ScriptLanguageExtension, ScriptLanguage);

	SCRIPT_LANGUAGE_EXTENSION_VIRTUALS(SCRIPT_VIRTUAL_MEMBER)

protected:
	static void _bind_methods();

public:
	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 256,
		LOCATION_OTHER_USER_CODE = 512,
		LOCATION_OTHER = 1024,
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX,
	};

	String get_name() const override;
	void init() override;
	String get_type() const override;
	String get_extension() const override;
	void finish() override;
	void get_reserved_words(List<String> *p_words) const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	void get_comment_delimiters(List<String> *p_delimiters) const override;
	void get_doc_comment_delimiters(List<String> *p_delimiters) const override;
	void get_string_delimiters(List<String> *p_delimiters) const override;
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	Vector<TemplateInfo> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override;
	Script *create_script() const override;
	bool has_named_classes() const override;
	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	bool can_make_function() const override;
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	bool overrides_external_editor() override;
	ScriptNameCasing preferred_file_name_casing() const override;
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;

	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;
	void thread_enter() override;
	void thread_exit() override;
	String debug_get_error() const override;
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override;
	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	void frame() override;
	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	// The decoders of the structured answers, shared by the operations above and usable alone.
	static Vector<TemplateInfo> decode_templates(const TypedArray<Dictionary> &p_templates);
	static bool decode_validation(const Dictionary &p_ret, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines);
	static Error decode_completion(const Dictionary &p_ret, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint);
	static Error decode_lookup(const Dictionary &p_ret, LookupResult &r_result);
	static void decode_stack_variables(const Dictionary &p_ret, const char *p_names_key, List<String> *r_names, List<Variant> *r_values);
	static Vector<StackInfo> decode_stack_info(const TypedArray<Dictionary> &p_frames);
	static void decode_public_constants(const Dictionary &p_ret, List<Pair<String, Variant>> *r_constants);
	static String decode_global_class(const Dictionary &p_ret, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool);
};

VARIANT_ENUM_CAST(ScriptLanguageExtension::LookupResultType)
VARIANT_ENUM_CAST(ScriptLanguageExtension::CodeCompletionLocation)
VARIANT_ENUM_CAST(ScriptLanguageExtension::CodeCompletionKind)
