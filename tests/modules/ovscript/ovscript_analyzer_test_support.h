#pragma once

// What the analyzer tests share: scripts served by path from memory (their parse states, a
// stand-in script object per class, and a resource loader that knows them as scripts), a few
// engine classes registered for the lookups, and helpers that give the errors of an analysis as
// "line:column message" texts.

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "fuzz/ovscript_memory_cache.h"
#include "tests/core/io/io_test_support.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Reaches the analyzer's single steps for the tests.
class OVScriptAnalyzerTestAccess {
public:
	static Error resolve_class_inheritance(OVScriptAnalyzer &p_analyzer, OVScriptParser::ClassNode *p_class) {
		return p_analyzer.resolve_class_inheritance(p_class, (const OVScriptParser::Node *)nullptr);
	}
	static Ref<OVScriptParserRef> find_owner(OVScriptAnalyzer &p_analyzer, const OVScriptParser::ClassNode *p_class) {
		return p_analyzer.ensure_cached_external_parser_for_class(p_class, nullptr, "Testing", nullptr);
	}
};

namespace ovscript_analyzer_test {

using ovscript_test::utf8_of;
using Parser = OVScriptParser;
using DataType = OVScriptParser::DataType;
using Node = OVScriptParser::Node;

// Stands in for this language's script resource: the analyzer tells its scripts by class name.
class OVScript : public Script {
	OVCLASS(OVScript, Script);

public:
	String qualified_name;

	bool is_abstract() const override { return false; }
	bool can_instantiate() const override { return false; }
	ScriptInstance *instance_create(Object *p_this) override { return nullptr; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_instance_base_type() const override { return "RefCounted"; }
	bool has_script_signal(const StringName &p_signal) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
	bool has_static_method(const StringName &p_method) const override { return false; }
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return 0;
	}
	// The rest of the script interface answers as a script that declares nothing.
	StringName get_global_name() const override { return StringName(); }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override { return false; }
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override {}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {}
	int get_member_line(const StringName &p_member) const override { return -1; }
	void get_constants(HashMap<StringName, Variant> *p_constants) override {}
	void get_members(HashSet<StringName> *p_members) override {}
	Variant get_rpc_config() const override { return Variant(); }
};

// Serves the scripts of its table: parse states raised on request, one stand-in script object
// per qualified class name.
class MemoryScriptCache : public OVScriptMemoryCache {
public:
	HashMap<String, Ref<OVScript>> scripts;

	Ref<Script> script_named(const String &p_path, const String &p_qualified_name) {
		Ref<OVScript> *known = scripts.getptr(p_qualified_name);
		if (known != nullptr) {
			return *known;
		}
		Ref<OVScript> script;
		script.instantiate();
		script->set_path_cache(p_path);
		script->qualified_name = p_qualified_name;
		scripts.insert(p_qualified_name, script);
		return script;
	}
	Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) override {
		if (!sources.has(p_path)) {
			r_error = ERR_FILE_NOT_FOUND;
			return Ref<Script>();
		}
		r_error = OK;
		return script_named(p_path, p_path);
	}
	Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) override {
		if (p_script.is_null()) {
			return Ref<Script>();
		}
		return script_named(p_script->get_path(), p_qualified_name);
	}
	void clear() override {
		OVScriptMemoryCache::clear();
		scripts.clear();
	}
};

// Knows the scripts of the memory cache as resources of type "OVScript".
class MemoryScriptLoader : public ResourceFormatLoader {
	OVCLASS(MemoryScriptLoader, ResourceFormatLoader);

public:
	MemoryScriptCache *cache = nullptr;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		Error err = OK;
		Ref<Script> script = cache->get_shallow_script(p_path, err, String());
		if (r_error != nullptr) {
			*r_error = err;
		}
		return script;
	}
	bool exists(const String &p_path) const override { return cache->sources.has(p_path); }
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ov"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script" || p_type == "OVScript"; }
	String get_resource_type(const String &p_path) const override { return cache->sources.has(p_path) ? "OVScript" : ""; }
};

// An engine class with one member of each kind, and a class derived from it.
class AnalyzerTestNative : public RefCounted {
	OVCLASS(AnalyzerTestNative, RefCounted);

public:
	enum Mode {
		MODE_A,
		MODE_B,
	};
	enum {
		LIMIT = 10,
	};

	int size = 0;
	void set_size(int p_size) { size = p_size; }
	int get_size() const { return size; }
	int get_id() const { return 7; }
	int compute(int p_value) const { return p_value * 2; }
	void act() {}
	Mode get_mode() const { return MODE_A; }

	static void _bind_methods();
};

class AnalyzerTestNativeChild : public AnalyzerTestNative {
	OVCLASS(AnalyzerTestNativeChild, AnalyzerTestNative);
};

class AnalyzerTestAbstract : public RefCounted {
	OVCLASS(AnalyzerTestAbstract, RefCounted);
};

} // namespace ovscript_analyzer_test

VARIANT_ENUM_CAST(ovscript_analyzer_test::AnalyzerTestNative::Mode)

namespace ovscript_analyzer_test {

inline void AnalyzerTestNative::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AnalyzerTestNative::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AnalyzerTestNative::get_size);
	ClassDB::bind_method(D_METHOD("get_id"), &AnalyzerTestNative::get_id);
	ClassDB::bind_method(D_METHOD("compute", "value"), &AnalyzerTestNative::compute);
	ClassDB::bind_method(D_METHOD("act"), &AnalyzerTestNative::act);
	ClassDB::bind_method(D_METHOD("get_mode"), &AnalyzerTestNative::get_mode);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "id"), "", "get_id");
	ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "to")));
	BIND_ENUM_CONSTANT(MODE_A);
	BIND_ENUM_CONSTANT(MODE_B);
	BIND_CONSTANT(LIMIT);
}

// The engine classes and tables an analysis looks things up in, set up once per test binary.
inline void register_analyzer_environment() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	if (!ClassDB::class_exists("Object") || !ClassDB::is_class_exposed("Object")) {
		ClassDB::register_class<Object>();
	}
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	if (!ClassDB::class_exists("Resource")) {
		ClassDB::register_class<Resource>();
	}
	ClassDB::register_class<AnalyzerTestNative>();
	ClassDB::register_class<AnalyzerTestNativeChild>();
	ClassDB::register_abstract_class<AnalyzerTestAbstract>();
	OVScriptUtilityFunctions::register_functions();
}

using Errors = std::vector<std::string>;

// A script and the errors its analysis gives, "line:column message", in order.
struct ErrorCase {
	const char *name;
	const char *source;
	Errors errors;
};

// Serves scripts by path for one test and analyzes them as the script runtime would.
class AnalyzerTest : public testing::Test {
protected:
	MemoryScriptCache cache;
	Ref<MemoryScriptLoader> loader;

	void SetUp() override {
		io_test::register_unix_drivers();
		register_analyzer_environment();
		OVScriptCache::set_backend(&cache);
		loader.instantiate();
		loader->cache = &cache;
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		loader.unref();
		cache.clear();
		OVScriptCache::set_backend(nullptr);
	}

	void add_script(const std::string &p_path, const std::string &p_source) {
		cache.sources[String::utf8(p_path.c_str())] = String::utf8(p_source.c_str());
	}

	// Parses and analyzes a script on its own, as a script's reload does; the parser stays for a
	// look at the tree.
	Error analyze(Parser &r_parser, const char *p_source, const char *p_path = "res://main.ov") {
		cache.sources[p_path] = String::utf8(p_source);
		const Error parse_err = r_parser.parse(String::utf8(p_source), p_path, false);
		EXPECT_EQ(parse_err, OK) << (ovscript_test::errors_of(r_parser).empty() ? std::string() : ovscript_test::errors_of(r_parser)[0]);
		OVScriptAnalyzer analyzer(&r_parser);
		return analyzer.analyze();
	}

	Errors errors(const char *p_source, const char *p_path = "res://main.ov") {
		Parser parser;
		analyze(parser, p_source, p_path);
		return ovscript_test::errors_of(parser);
	}

	void expect_errors(const std::vector<ErrorCase> &p_cases) {
		for (const ErrorCase &c : p_cases) {
			SCOPED_TRACE(c.name);
			EXPECT_EQ(errors(c.source), c.errors);
		}
	}
};

// The member node of a class by name.
inline Parser::Node *member(const Parser::ClassNode *p_class, const char *p_name) {
	if (!p_class->has_member(p_name)) {
		return nullptr;
	}
	return p_class->get_member(p_name).get_source_node();
}

inline std::string type_text(const DataType &p_type) {
	return utf8_of(p_type.to_string());
}

} // namespace ovscript_analyzer_test
