#pragma once

// A script language for tests: its name, type and file extension are set by the test, every editing
// and debugging query answers neutrally, and it counts how often it was started, stopped, entered and
// left (from any thread).

#include "core/object/script_language.h"

#include <atomic>

class TestScriptLanguage : public ScriptLanguage {
	OVCLASS(TestScriptLanguage, ScriptLanguage);

public:
	String name;
	String type;
	String extension;

	std::atomic<int> inits = 0;
	std::atomic<int> finishes = 0;
	std::atomic<int> thread_enters = 0;
	std::atomic<int> thread_exits = 0;

	TestScriptLanguage(const String &p_name = "TestLang", const String &p_type = "TestScript", const String &p_extension = "tst") :
			name(p_name),
			type(p_type),
			extension(p_extension) {}

	String get_name() const override { return name; }
	void init() override { inits++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finishes++; }
	void thread_enter() override { thread_enters++; }
	void thread_exit() override { thread_exits++; }

	void get_reserved_words(List<String> *p_words) const override {}
	bool is_control_flow_keyword(const String &p_keyword) const override { return false; }
	void get_comment_delimiters(List<String> *p_delimiters) const override {}
	void get_string_delimiters(List<String> *p_delimiters) const override {}
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override { return Ref<Script>(); }
	Vector<TemplateInfo> get_built_in_templates(const StringName &p_object) override { return Vector<TemplateInfo>(); }
	bool is_using_templates() override { return false; }
	bool validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const override { return true; }
	String validate_path(const String &p_path) const override { return String(); }
	Script *create_script() const override { return nullptr; }
	bool has_named_classes() const override { return false; }
	bool supports_builtin_mode() const override { return false; }
	bool supports_documentation() const override { return false; }
	bool can_inherit_from_file() const override { return false; }
	int find_function(const String &p_function, const String &p_code) const override { return -1; }
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override { return String(); }
	bool can_make_function() const override { return false; }
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override { return ERR_UNAVAILABLE; }
	bool overrides_external_editor() override { return false; }
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override { return ERR_UNAVAILABLE; }
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override { return ERR_UNAVAILABLE; }
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override {}
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override {}
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override {}
	void remove_named_global_constant(const StringName &p_name) override {}
	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return 0; }
	int debug_get_stack_level_line(int p_level) const override { return 0; }
	String debug_get_stack_level_function(int p_level) const override { return String(); }
	String debug_get_stack_level_source(int p_level) const override { return String(); }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return nullptr; }
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return Vector<StackInfo>(); }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	void get_public_functions(List<MethodInfo> *p_functions) const override {}
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override {}
	void get_public_annotations(List<MethodInfo> *p_annotations) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool p_enable) override {}
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	void frame() override {}
	bool handles_global_class_type(const String &p_type) const override { return p_type == type; }
	String get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const override { return String(); }
};
