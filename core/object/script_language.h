#pragma once

// The script interfaces as the engine sees them, and the registry that holds the languages.
//
// Script: the shared, reference-counted resource that objects attach. A language implements it; an
// object attaches one through Object::set_script and keeps the per-object state the script creates
// for it (ScriptInstance, script_instance.h).
//
// ScriptLanguage: one object per language, registered with the ScriptServer. It answers the source
// conventions, validation, completion, the debugger's queries and the profiler's hooks, and is told
// when threads start and stop using it.
//
// ScriptServer: the process-wide registry of languages (at most MAX_LANGUAGES, one lock) and of the
// global script classes, the names scripts declare for themselves. The languages are initialized
// together by init_languages and finished together by finish_languages; threads enter and leave
// them only in between.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/os/mutex.h"
#include "core/os/rw_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

class PlaceHolderScriptInstance;
class ScriptInstance;
class ScriptLanguage;

class ScriptServer {
public:
	static constexpr int MAX_LANGUAGES = 16;

	// A global class's record, in the order the list format names its fields.
	struct GlobalScriptClass {
		StringName language;
		String path;
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

private:
	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	static Mutex languages_mutex;
	static bool scripting_enabled;
	static bool reload_scripts_on_save;
	static thread_local bool thread_entered;

	static HashMap<StringName, GlobalScriptClass> global_classes;
	// Loaders on other threads ask for classes while the main thread may add them.
	static RWLock global_classes_lock;

	static StringName _native_base_of(const StringName &p_class);

public:
	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	static ScriptLanguage *get_language(int p_idx);
	static int get_language_count();

	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	static bool is_scripting_enabled() { return scripting_enabled; }
	static bool is_reload_scripts_on_save_enabled() { return reload_scripts_on_save; }

	static void thread_enter();
	static void thread_exit();

	// Adds each element of a global class list (dictionaries with "class", "language", "path",
	// "base", "is_abstract" and "is_tool"); elements missing a key are skipped without a report.
	static void add_global_class_list(const Array &p_list);
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static bool is_global_class(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	static StringName get_global_class_native_base(const String &p_class);
	// Appends every class name in code-point order, without clearing the list.
	static void get_global_class_list(List<StringName> *r_global_classes);
};

class Script : public Resource {
	OVCLASS(Script, Resource);

protected:
	static void _bind_methods();

	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);

public:
	// Walks up chains of base scripts stop after this many steps: scripts loaded from files may name
	// one another as bases in a cycle.
	static constexpr int SCRIPT_INHERITANCE_MAX_DEPTH = 1024;

	void reload_from_file() override;

	// A placeholder instance of this script is being destroyed.
	virtual void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}

	virtual bool can_instantiate() const = 0;
	virtual Ref<Script> get_base_script() const = 0;
	// The name the script declares for itself as a global class; empty when it declares none.
	virtual StringName get_global_name() const = 0;
	// Whether this script is p_script or derives from it through its chain of base scripts.
	virtual bool inherits_script(const Ref<Script> &p_script) const;
	// The engine class that instances of the script extend.
	virtual StringName get_instance_base_type() const = 0;

	// The per-object state for p_this, owned by p_this from then on.
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) = 0;
	virtual bool instance_has(const Object *p_this) const = 0;

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual bool has_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const = 0;
	// The argument count of a method the script itself declares; r_is_valid tells whether it does.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	// Whether the script compiled and can be used.
	virtual bool is_valid() const = 0;
	// An abstract script may not be attached to an object.
	virtual bool is_abstract() const { return false; }

	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;

	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
	virtual void update_exports() = 0;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;
	virtual int get_member_line(const StringName &p_member) const = 0;
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) = 0;
	virtual void get_members(HashSet<StringName> *p_members) = 0;

	// Placeholder instances of this script keep any value they are given.
	virtual bool is_placeholder_fallback_enabled() const { return false; }

	virtual Variant get_rpc_config() const = 0;
};

class ScriptLanguage : public Object {
	OVCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
	};

	// One error found by validate.
	struct ScriptError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	// One warning found by validate.
	struct Warning {
		int start_line = -1, end_line = -1;
		int leftmost_column = -1, rightmost_column = -1;
		int code;
		String string_code;
		String message;
	};

	struct StackInfo {
		String file;
		String func;
		int line;
	};

	// One profiled function. Extensions fill arrays of these records through a raw pointer, so the
	// layout (40 bytes) is shared with them; the last field is kept for them and never touched here.
	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count;
		uint64_t total_time;
		uint64_t self_time;
		uint64_t reserved;
	};

	// A script template a language offers for new scripts.
	struct TemplateInfo {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	// One completion candidate, with the ranking data the code editor sorts candidates by.
	struct CodeCompletionOption {
		// Numbered as ScriptLanguageExtension's CodeCompletionKind and CodeCompletionLocation.
		static constexpr int KIND_PLAIN_TEXT = 9;
		static constexpr int LOCATION_OTHER = 1024;

		int kind = KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color;
		Ref<Resource> icon;
		Variant default_value;
		// The parts of display that match the typed text: (start, length) in typed-text order.
		Vector<Pair<int, int>> matches;
		// The matches when the characteristics were last computed; no real match list equals the
		// initial one, so the first computation always runs.
		Vector<Pair<int, int>> cached_matches = { Pair<int, int>(-1, -1) };
		int location = LOCATION_OTHER;
		// Typed for ints; shared between copies of the option until one of them replaces it.
		Array characteristics;

		CodeCompletionOption();

		TypedArray<int> get_option_characteristics(const String &p_typed);
		void clear_characteristics();
		TypedArray<int> get_option_cached_characteristics() const;
	};

	virtual String get_name() const = 0;
	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	virtual void get_reserved_words(List<String> *p_words) const = 0;
	virtual bool is_control_flow_keyword(const String &p_keyword) const = 0;
	virtual void get_comment_delimiters(List<String> *p_delimiters) const = 0;
	virtual void get_doc_comment_delimiters(List<String> *p_delimiters) const {}
	virtual void get_string_delimiters(List<String> *p_delimiters) const = 0;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const = 0;
	virtual Vector<TemplateInfo> get_built_in_templates(const StringName &p_object) = 0;
	virtual bool is_using_templates() = 0;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	virtual String validate_path(const String &p_path) const = 0;
	virtual Script *create_script() const = 0;
	virtual bool has_named_classes() const = 0;
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const = 0;
	virtual bool can_inherit_from_file() const = 0;
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const = 0;
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) = 0;
	virtual bool overrides_external_editor() = 0;
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) = 0;

	// The answer of lookup_code: where a symbol is defined or documented.
	struct LookupResult {
		int type;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		Ref<Script> script;
		String script_path;
		int location;
	};

	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) = 0;
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) = 0;
	virtual void remove_named_global_constant(const StringName &p_name) = 0;

	virtual void thread_enter() {}
	virtual void thread_exit() {}

	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) = 0;
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual Vector<StackInfo> debug_get_current_stack_info() = 0;

	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	virtual void frame() = 0;

	virtual bool handles_global_class_type(const String &p_type) const = 0;
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const = 0;
};

static_assert(sizeof(ScriptLanguage::ProfilingInfo) == 40, "Extensions step through profiling records 40 bytes at a time.");

VARIANT_ENUM_CAST(ScriptLanguage::ScriptNameCasing)
