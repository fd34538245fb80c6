#pragma once

// The script resource of one OVScript class (`OVScript`), the per-object state of an attached class
// (`OVScriptInstance`), the proxy through which scripts name engine classes (`OVScriptNativeClass`)
// and the process-wide language object (`OVScriptLanguage`).
//
// A script file is a root `OVScript`; each inner class is an `OVScript` of its own whose `outer`
// points back. The compiler fills a script's tables (members, constants, signals, functions); the
// virtual machine reaches members of an instance by index and script functions by name through
// `member_functions`. The language object's recursive `mutex` guards every script's `instances`, the
// list of live scripts and the lists of suspended calls.

#include "core/io/resource.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"
#include "core/templates/self_list.h"
#include "modules/ovscript/ovscript_function.h"

#include <atomic>

class OVScriptInstance;
class OVScriptLanguage;

class OVScriptNativeClass : public RefCounted {
	OVCLASS(OVScriptNativeClass, RefCounted);

	StringName name;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	static void _bind_methods();

public:
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	Variant _new();
	Object *instantiate();
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	OVScriptNativeClass(const StringName &p_name = StringName());
};

class OVScript : public Script {
	OVCLASS(OVScript, Script);

public:
	struct MemberInfo {
		int index = 0;
		StringName setter;
		StringName getter;
		OVScriptDataType data_type;
		PropertyInfo property_info;
	};

	struct LambdaInfo {
		int capture_count = 0;
		bool uses_self = false;
	};

	// A pointer to a function record of this script that a recompilation can redirect and a clearing
	// can cut (null); lambda callables hold their function through one.
	class UpdatableFuncPtr {
		friend class OVScript;

		OVScriptFunction *target_function = nullptr;
		OVScript *script = nullptr;
		List<UpdatableFuncPtr *>::Element *list_element = nullptr;

	public:
		_FORCE_INLINE_ OVScriptFunction *operator->() const { return target_function; }
		_FORCE_INLINE_ operator OVScriptFunction *() const { return target_function; }

		explicit UpdatableFuncPtr(OVScriptFunction *p_function);
		~UpdatableFuncPtr();
	};

	// What one clearing releases at its end, so that scripts that depend on each other are cleared
	// together and each release happens once.
	struct ClearData {
		RBSet<OVScriptFunction *> functions;
		RBSet<Ref<Script>> scripts;
	};

private:
	friend class OVScriptCompiler;
	friend class OVScriptFunction;
	friend class OVScriptFunctionState;
	friend class OVScriptInstance;
	friend class OVScriptLanguage;
	friend class OVScriptCache;
	friend struct OVScriptUtilityFunctionsDefinitions;
	friend class OVScriptTestAccess;

	bool tool = false;
	bool valid = false;
	// A reload in progress, and the thread running it: a nested reload on that thread returns at once,
	// a reload asked from another thread waits for it instead of taking the guard for a finished one.
	std::atomic<bool> reloading = false;
	std::atomic<Thread::ID> reloading_thread = Thread::UNASSIGNED_ID;

	Ref<OVScriptNativeClass> native;
	Ref<OVScript> base;
	OVScript *base_ptr = nullptr;
	OVScript *outer = nullptr;

	HashMap<StringName, MemberInfo> member_indices;
	HashSet<StringName> members;
	HashMap<StringName, MemberInfo> static_variables_indices;
	Vector<Variant> static_variables;
	HashMap<StringName, Variant> constants;
	HashMap<StringName, OVScriptFunction *> member_functions;
	HashMap<StringName, Ref<OVScript>> subclasses;
	HashMap<StringName, MethodInfo> signals;
	Dictionary rpc_config;
	HashMap<OVScriptFunction *, LambdaInfo> lambda_info;

	List<UpdatableFuncPtr *> func_ptrs_to_update;
	Mutex func_ptrs_to_update_mutex;

	OVScriptFunction *initializer = nullptr;
	OVScriptFunction *implicit_initializer = nullptr;
	OVScriptFunction *implicit_ready = nullptr;
	OVScriptFunction *static_initializer = nullptr;

	RBSet<Object *> instances;
	bool destructing = false;
	bool clearing = false;

	String source;
	Vector<uint8_t> binary_tokens;
	String path;
	bool path_valid = false;
	StringName local_name;
	StringName global_name;
	String fully_qualified_name;
	String simplified_icon_path;

	SelfList<OVScript> script_list;
	SelfList<OVScriptFunctionState>::List pending_func_states;

	OVScriptInstance *_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, bool p_is_ref_counted, Callable::CallError &r_error);
	static void _super_implicit_constructor(OVScript *p_script, OVScriptInstance *p_instance, Callable::CallError &r_error);

	void _collect_function_dependencies(OVScriptFunction *p_func, RBSet<OVScript *> &p_dependencies, const OVScript *p_except);
	void _collect_dependencies(RBSet<OVScript *> &p_dependencies, const OVScript *p_except);
	void _save_orphaned_subclasses(ClearData *p_clear_data);
	void _recurse_replace_function_ptrs(const HashMap<OVScriptFunction *, OVScriptFunction *> &p_replacements) const;
	// Ends every suspended call of this script's functions: their connections go and their values are
	// destroyed, so no state resumes a function record that is about to be deleted.
	void _cancel_pending_func_states();

	String _get_debug_path() const;
	static bool _is_global_class_name(const String &p_name);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	bool _set(const StringName &p_name, const Variant &p_value);
	void _get_property_list(List<PropertyInfo> *p_properties) const;
	static void _bind_methods();

public:
	static OVScript *_get_ovscript_from_variant(const Variant &p_variant);

	// The path as the virtual machine, the cache and the reports name the script.
	String get_script_path() const;
	static String canonicalize_path(const String &p_path);

	OVScript *find_class(const String &p_qualified_name);
	bool has_class(const OVScript *p_script);

	_FORCE_INLINE_ bool is_tool() const override { return tool; }
	virtual bool is_valid() const override { return valid; }
	virtual bool is_abstract() const override { return false; }
	virtual bool can_instantiate() const override { return valid; }
	virtual ScriptInstance *instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;
	virtual Ref<Script> get_base_script() const override;
	virtual StringName get_global_name() const override { return global_name; }
	virtual StringName get_instance_base_type() const override;
	virtual bool inherits_script(const Ref<Script> &p_script) const override;

	virtual bool has_script_signal(const StringName &p_signal) const override;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	virtual bool has_static_method(const StringName &p_method) const override;
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	bool has_method(const StringName &p_method) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	void _get_script_property_list(List<PropertyInfo> *p_list, bool p_include_base) const;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;
	Variant get_rpc_config() const override { return rpc_config; }
	// Neutral answers of the script interface until the language object joins the script server.
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	virtual ScriptLanguage *get_language() const override;
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const override { return false; }
	virtual void update_exports() override {}
	virtual int get_member_line(const StringName &p_member) const override { return -1; }

	bool has_source_code() const override { return !source.is_empty(); }
	String get_source_code() const override { return source; }
	void set_source_code(const String &p_code) override;
	Error load_source_code(const String &p_path);
	void set_binary_tokens_source(const Vector<uint8_t> &p_binary_tokens) { binary_tokens = p_binary_tokens; }
	const Vector<uint8_t> &get_binary_tokens_source() const { return binary_tokens; }
	Error reload(bool p_keep_state = false) override;
	bool is_reloading_on_another_thread() const { return reloading && reloading_thread != Thread::get_caller_id(); }
	virtual void set_path(const String &p_path, bool p_take_over = false) override;

	Variant _new(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	Error _static_init();
	void _static_default_init();

	HashMap<OVScript *, RBSet<OVScript *>> get_all_dependencies();
	RBSet<OVScript *> get_dependencies();
	RBSet<OVScript *> get_must_clear_dependencies();
	void clear(ClearData *p_clear_data = nullptr);

	// Read access for the compiler, the instance and the tests.
	const HashMap<StringName, MemberInfo> &get_member_indices() const { return member_indices; }
	const HashMap<StringName, OVScriptFunction *> &get_member_functions() const { return member_functions; }
	const HashMap<StringName, Ref<OVScript>> &get_subclasses() const { return subclasses; }
	const HashMap<StringName, Variant> &get_constants_map() const { return constants; }
	OVScript *get_base_ptr() const { return base_ptr; }
	OVScript *get_outer() const { return outer; }
	const Ref<OVScriptNativeClass> &get_native() const { return native; }
	const String &get_fully_qualified_name() const { return fully_qualified_name; }
	const StringName &get_local_name() const { return local_name; }
	OVScriptFunction *get_implicit_initializer() const { return implicit_initializer; }
	OVScriptFunction *get_implicit_ready() const { return implicit_ready; }
	OVScriptFunction *get_static_initializer() const { return static_initializer; }
	OVScriptFunction *get_initializer() const { return initializer; }
	const Vector<Variant> &get_static_variables() const { return static_variables; }

	OVScript();
	~OVScript();
};

class OVScriptInstance : public ScriptInstance {
	friend class OVScript;
	friend class OVScriptFunction;
	friend class OVScriptFunctionState;
	friend class OVScriptLanguage;
	friend struct OVScriptUtilityFunctionsDefinitions;
	friend class OVScriptTestAccess;
	friend class OVScriptCompiler;

	ObjectID owner_id;
	Object *owner = nullptr;
	Ref<OVScript> script;
	Vector<Variant> members;
	bool base_ref_counted = false;

	SelfList<OVScriptFunctionState>::List pending_func_states;

	void _call_implicit_ready_recursively(OVScript *p_script);
	// Grows the member storage to the script's member count after a recompilation added members.
	void _fit_members_to_script();

public:
	_FORCE_INLINE_ Object *get_owner() override { return owner; }
	_FORCE_INLINE_ ObjectID get_owner_id() const { return owner_id; }
	_FORCE_INLINE_ const Vector<Variant> &get_members() const { return members; }

	virtual bool set(const StringName &p_name, const Variant &p_value) override;
	virtual bool get(const StringName &p_name, Variant &r_ret) const override;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	virtual void validate_property(PropertyInfo &p_property) const override;
	virtual bool property_can_revert(const StringName &p_name) const override;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	virtual void get_method_list(List<MethodInfo> *p_list) const override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	virtual void notification(int p_notification, bool p_reversed = false) override;
	virtual String to_string(bool *r_valid) override;
	virtual Ref<Script> get_script() const override;
	Variant get_rpc_config() const override;
	virtual ScriptLanguage *get_language() override;

	OVScriptInstance() {}
	~OVScriptInstance();
};

// The one language object of the process: globals (engine constants, classes and singletons), the
// lock of the instance sets and suspended-call lists, the list of live scripts, the orphaned inner
// classes and the interned callback names.
class OVScriptLanguage : public ScriptLanguage {
	friend class OVScript;
	friend class OVScriptFunction;
	friend class OVScriptFunctionState;
	friend class OVScriptInstance;

	static OVScriptLanguage *singleton;

	bool finishing = false;
	// Compiled code reads globals by index through global_array_data without a lock, on any thread.
	// An addition that needs more room publishes a larger copy only once it is filled, and the blocks
	// it replaces stay alive until the language goes, so a reader never meets freed storage.
	std::atomic<Variant *> global_array_data = nullptr;
	int global_array_size = 0;
	List<LocalVector<Variant>> global_array_blocks;
	HashMap<StringName, int> globals;
	HashMap<StringName, Variant> named_globals;
	Mutex globals_mutex;

	SelfList<OVScript>::List script_list;
	HashMap<String, ObjectID> orphan_subclasses;
	bool scripting_enabled = true;

public:
	Mutex mutex;

	StringName strings_init;
	StringName strings_static_init;
	StringName strings_notification;
	StringName strings_set;
	StringName strings_get;
	StringName strings_get_property_list;
	StringName strings_validate_property;
	StringName strings_property_can_revert;
	StringName strings_property_get_revert;
	StringName strings_script_source;

	_FORCE_INLINE_ static OVScriptLanguage *get_singleton() { return singleton; }

	_FORCE_INLINE_ const Variant *get_global_array() const { return global_array_data.load(std::memory_order_acquire); }
	_FORCE_INLINE_ int get_global_array_size() const { return global_array_size; }
	_FORCE_INLINE_ const HashMap<StringName, int> &get_global_map() const { return globals; }
	_FORCE_INLINE_ const HashMap<StringName, Variant> &get_named_globals_map() const { return named_globals; }
	_FORCE_INLINE_ bool is_finishing() const { return finishing; }

	void _add_global(const StringName &p_name, const Variant &p_value);
	void add_global_constant(const StringName &p_name, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;
	Variant get_any_global_constant(const StringName &p_name);
	bool has_any_global_constant(const StringName &p_name) const;

	Ref<OVScript> get_orphan_subclass(const String &p_qualified_name);

	// Whether scripts may run (those that are not tools only compile otherwise).
	bool is_scripting_enabled() const { return scripting_enabled; }
	void set_scripting_enabled(bool p_enabled) { scripting_enabled = p_enabled; }
	// Stops in the debugger at a script's parse or compile error; false when no debugger is active.
	bool debug_break_parse(const String &p_file, int p_line, const String &p_error);
	bool debug_break(const String &p_error, bool p_allow_continue);
	String debug_get_error() const override;

	// The stack levels of the calling thread as the debugger sees them. The virtual machine records
	// no levels here (its own backtraces come from its frame records), so outside a parse-error stop
	// there are none.
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;

	// Source helpers for editors and tools. This build has no editor settings: indentation is one tab
	// and generated text carries no type hints.
	void get_reserved_words(List<String> *p_words) const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	void get_comment_delimiters(List<String> *p_delimiters) const override;
	void get_doc_comment_delimiters(List<String> *p_delimiters) const override;
	void get_string_delimiters(List<String> *p_delimiters) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	// The line of a top-level function of the source, -1 when there is none (inner classes are not searched).
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	String _get_indentation() const { return "\t"; }
	// The global class a script file declares, read by the parser alone (bases need not compile).
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	String get_name() const override { return "OVScript"; }
	String get_type() const override { return "OVScript"; }
	String get_extension() const override { return "ov"; }
	void init() override;
	void finish() override;

	// The parts of the language interface that this build answers with fixed values: it has no
	// built-in templates, no external editor, no profiler and reloads nothing.
	Vector<TemplateInfo> get_built_in_templates(const StringName &p_object) override { return Vector<TemplateInfo>(); }
	bool is_using_templates() override { return true; }
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override { return String(); }
	Script *create_script() const override;
	bool has_named_classes() const override { return false; }
	bool supports_builtin_mode() const override { return true; }
	bool supports_documentation() const override { return true; }
	bool can_inherit_from_file() const override { return true; }
	bool can_make_function() const override { return true; }
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override { return ERR_UNAVAILABLE; }
	bool overrides_external_editor() override { return false; }
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override { return OK; }
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override { return ERR_UNAVAILABLE; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override { return Vector<StackInfo>(); }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool p_enable) override {}
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	void frame() override {}
	bool handles_global_class_type(const String &p_type) const override { return p_type == "OVScript"; }

	OVScriptLanguage();
	~OVScriptLanguage();
};
