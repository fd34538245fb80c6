#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(text(s));
	}
	return out;
}

// A script instance that answers the methods it was given an answer for and fails every other call,
// remembering the arguments of each call.
class AnsweringInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	std::map<std::string, Variant> answers;
	std::map<std::string, std::vector<Variant>> arguments;

	bool set(const StringName &p_name, const Variant &p_value) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_property_list(List<PropertyInfo> *p_properties) const override {}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::NIL; }
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {}
	bool has_method(const StringName &p_method) const override { return answers.count(text(p_method)) != 0; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = text(p_method);
		std::vector<Variant> &args = arguments[name];
		args.clear();
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		const auto found = answers.find(name);
		if (found == answers.end()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return found->second;
	}
	void notification(int p_notification, bool p_reversed) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

void register_script_classes() {
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
}

class ScriptLanguageExtensionTest : public testing::Test {
protected:
	static void SetUpTestSuite() { register_script_classes(); }

	ScriptLanguageExtension *language = nullptr;
	AnsweringInstance *script = nullptr;

	void SetUp() override {
		language = memnew(ScriptLanguageExtension);
		script = memnew(AnsweringInstance);
		script->owner = language;
		language->set_script_instance(script);
	}
	void TearDown() override { memdelete(language); }

	void answer(const char *p_method, const Variant &p_value) { script->answers[p_method] = p_value; }
};

Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const auto &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

Array array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

int count_error(const ReportCapture &p_reports, const std::string &p_error) {
	int n = 0;
	for (const ReportCapture::Report &r : p_reports.reports) {
		n += r.error == p_error ? 1 : 0;
	}
	return n;
}

TEST(ScriptExtensionDefaults, RequiredVirtualsReportOnceAndUnansweredOperationsGiveTheirDefaults) {
	// Runs first: the reports it expects are the first of the process.
	register_script_classes();
	ScriptLanguageExtension *first = memnew(ScriptLanguageExtension);
	ScriptLanguageExtension *second = memnew(ScriptLanguageExtension);
	Ref<ScriptExtension> script;
	script.instantiate();

	ReportCapture reports;
	EXPECT_EQ(text(first->get_name()), "");
	EXPECT_EQ(text(first->get_name()), "");
	EXPECT_EQ(text(second->get_name()), "");
	ASSERT_EQ(reports.count(), 1u) << "one report per virtual and class, whatever the object";
	EXPECT_EQ(reports.reports[0].error, "Required virtual method ScriptLanguageExtension::_get_name must be overridden before calling.");
	EXPECT_EQ(reports.reports[0].function, "_ovvirtual__get_name_call");
	EXPECT_NE(reports.reports[0].file.find("core/object/script_language_extension"), std::string::npos);

	// Optional virtuals give their defaults silently.
	reports.clear();
	List<String> delimiters;
	first->get_doc_comment_delimiters(&delimiters);
	EXPECT_TRUE(delimiters.is_empty());
	EXPECT_EQ(first->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_FALSE(script->is_abstract());
	script->_placeholder_erased(nullptr);
	EXPECT_EQ(reports.count(), 0u);
	// The Script answer asks the (required) method description, which nobody gives either.
	bool valid = true;
	EXPECT_EQ(script->get_script_method_argument_count("missing", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(count_error(reports, "Required virtual method ScriptExtension::_get_method_info must be overridden before calling."), 1);
	EXPECT_EQ(reports.count(), 1u) << "the argument count itself is optional";

	// Required ones report, then give the operation's default.
	bool force = false;
	String hint = "kept";
	List<ScriptLanguage::CodeCompletionOption> options;
	EXPECT_FALSE(first->validate("code"));
	EXPECT_EQ(first->complete_code("", "", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_EQ(text(hint), "kept");
	EXPECT_EQ(first->open_in_external_editor(Ref<Script>(), 1, 2), OK);
	EXPECT_EQ(first->create_script(), nullptr);
	EXPECT_EQ(first->profiling_get_frame_data(nullptr, 4), 0);
	String code = "keep me";
	first->auto_indent_code(code, 0, 1);
	EXPECT_EQ(text(code), "keep me") << "an unanswered indentation leaves the text alone";
	String base = "untouched";
	bool tool = true;
	EXPECT_EQ(text(first->get_global_class_name("res://a", &base, nullptr, nullptr, &tool)), "");
	EXPECT_EQ(text(base), "untouched");
	EXPECT_TRUE(tool);
	EXPECT_FALSE(script->can_instantiate());
	EXPECT_EQ(script->reload(false), OK);
	EXPECT_EQ(count_error(reports, "Required virtual method ScriptExtension::_reload must be overridden before calling."), 1);
	EXPECT_EQ(count_error(reports, "Required virtual method ScriptExtension::_can_instantiate must be overridden before calling."), 1);
	EXPECT_EQ(count_error(reports, "Required virtual method ScriptLanguageExtension::_validate must be overridden before calling."), 1);

	// The lookup fails on its missing result every time, after the one virtual report.
	ScriptLanguage::LookupResult result;
	result.type = 77;
	reports.clear();
	EXPECT_EQ(first->lookup_code("", "", "", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(second->lookup_code("", "", "", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(count_error(reports, "Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE"), 2);
	EXPECT_EQ(reports.count(), 3u);
	EXPECT_EQ(result.type, 77) << "the record stays as it was";

	memdelete(first);
	memdelete(second);
}

TEST_F(ScriptLanguageExtensionTest, ValidationFillsOnlyTheListsItWasGiven) {
	answer("_validate", dict({ { "valid", true },
	                            { "errors", array({ dict({ { "line", 3 }, { "column", 7 }, { "message", "m" } }), dict({ { "line", 4 }, { "message", "n" } }) }) },
	                            { "warnings", array({ dict({ { "start_line", 1 } }) }) },
	                            { "functions", PackedStringArray({ "f", "g" }) },
	                            { "safe_lines", PackedInt32Array({ 5, 5, 9 }) } }));
	List<String> functions;
	List<ScriptLanguage::ScriptError> errors;
	HashSet<int> safe_lines;
	ReportCapture reports;
	EXPECT_TRUE(language->validate("source", "res://s", &functions, &errors, nullptr, &safe_lines));

	const std::vector<Variant> &args = script->arguments["_validate"];
	ASSERT_EQ(args.size(), 6u);
	EXPECT_EQ(text(args[0]), "source");
	EXPECT_EQ(text(args[1]), "res://s");
	EXPECT_EQ(std::vector<bool>({ args[2], args[3], args[4], args[5] }), std::vector<bool>({ true, true, false, true })) << "which lists were passed";

	EXPECT_EQ(texts(functions), std::vector<std::string>({ "f", "g" }));
	ASSERT_EQ(errors.size(), 1);
	EXPECT_EQ(text(errors.front()->get().path), "");
	EXPECT_EQ(errors.front()->get().line, 3);
	EXPECT_EQ(errors.front()->get().column, 7);
	EXPECT_EQ(text(errors.front()->get().message), "m");
	EXPECT_EQ(safe_lines.size(), 2u);
	EXPECT_TRUE(safe_lines.has(5) && safe_lines.has(9));
	ASSERT_EQ(reports.count(), 1u) << "only the error without a column; the unwanted warnings are not read";
	EXPECT_EQ(reports.reports[0].error, "Condition \"!err.has(\"column\")\" is true. Continuing.");
	EXPECT_EQ(reports.reports[0].function, "validate");

	// Without "valid" nothing is read.
	errors.clear();
	answer("_validate", dict({ { "errors", array({ dict({ { "line", 1 }, { "column", 1 }, { "message", "x" } }) }) } }));
	EXPECT_FALSE(language->validate("source", "", nullptr, &errors));
	EXPECT_TRUE(errors.is_empty());
}

TEST_F(ScriptLanguageExtensionTest, CompletionReadsOptionsMatchesForceAndCallHint) {
	const auto option = [](const char *p_display, const Variant &p_matches) {
		Dictionary op = dict({ { "kind", 1 }, { "display", p_display }, { "insert_text", "ins" }, { "font_color", Color(1, 0, 0) }, { "icon", Variant() }, { "default_value", 5 }, { "location", 512 } });
		if (p_matches.get_type() != Variant::NIL) {
			op["matches"] = p_matches;
		}
		return op;
	};
	struct Case {
		const char *name;
		Dictionary answer;
		bool pass_options;
		Error result;
		std::vector<std::string> displays;
		bool force;
		const char *call_hint;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "pairs, an odd list dropped, no matches", dict({ { "result", 0 }, { "force", true }, { "call_hint", "h" }, { "options", array({ option("a", PackedInt32Array({ 1, 3, 5, 7 })), option("b", PackedInt32Array({ 1, 2, 3 })), option("c", Variant()) }) } }),
		        true, OK, { "a", "c" }, true, "h", { "Condition \"matches.size() & 1\" is true. Continuing." } },
		{ "an option missing a key", dict({ { "result", 0 }, { "force", false }, { "call_hint", "" }, { "options", array({ dict({ { "kind", 1 }, { "display", "x" } }), 3 }) } }),
		        true, OK, {}, false, "", { "Condition \"!op.has(\"insert_text\")\" is true. Continuing.", "Condition \"!op.has(\"kind\")\" is true. Continuing." } },
		{ "no call hint", dict({ { "result", 0 }, { "force", true }, { "options", array({ option("a", Variant()) }) } }),
		        true, ERR_UNAVAILABLE, { "a" }, true, "before", { "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE" } },
		{ "options ignored without a list", dict({ { "result", 7 }, { "force", true }, { "call_hint", "h" }, { "options", array({ option("a", Variant()) }) } }),
		        false, Error(7), {}, true, "h", {} },
		{ "no result", dict({ { "force", true }, { "call_hint", "h" } }),
		        true, ERR_UNAVAILABLE, {}, false, "before", {} },
	};
	for (const Case &c : cases) {
		answer("_complete_code", c.answer);
		List<ScriptLanguage::CodeCompletionOption> options;
		bool force = false;
		String call_hint = "before";
		ReportCapture reports;
		EXPECT_EQ(language->complete_code("code", "path", language, c.pass_options ? &options : nullptr, force, call_hint), c.result) << c.name;
		std::vector<std::string> displays;
		for (const ScriptLanguage::CodeCompletionOption &o : options) {
			displays.push_back(text(o.display));
		}
		EXPECT_EQ(displays, c.displays) << c.name;
		EXPECT_EQ(force, c.force) << c.name;
		EXPECT_EQ(text(call_hint), c.call_hint) << c.name;
		std::vector<std::string> errors;
		for (const ReportCapture::Report &r : reports.reports) {
			errors.push_back(r.error);
		}
		EXPECT_EQ(errors, c.errors) << c.name;
		if (!options.is_empty() && std::string(c.name) == "pairs, an odd list dropped, no matches") {
			const ScriptLanguage::CodeCompletionOption &a = options.front()->get();
			EXPECT_EQ(a.kind, 1);
			EXPECT_EQ(text(a.insert_text), "ins");
			EXPECT_EQ(a.font_color, Color(1, 0, 0));
			EXPECT_EQ(int(a.default_value), 5);
			EXPECT_EQ(a.location, 512);
			ASSERT_EQ(a.matches.size(), 2);
			EXPECT_EQ(a.matches[0], (Pair<int, int>(1, 3)));
			EXPECT_EQ(a.matches[1], (Pair<int, int>(5, 7)));
			EXPECT_TRUE(options.back()->get().matches.is_empty());
		}
	}
	const std::vector<Variant> &args = script->arguments["_complete_code"];
	ASSERT_EQ(args.size(), 3u);
	EXPECT_EQ(args[2].get_validated_object(), language) << "the owner reaches the script as an object";
}

TEST_F(ScriptLanguageExtensionTest, RecordListsSkipAndReportIncompleteRecords) {
	answer("_get_built_in_templates", array({ dict({ { "inherit", "Node" }, { "name", "A" }, { "description", "d" }, { "content", "c" }, { "id", 4 }, { "origin", 1 } }), dict({ { "name", "B" } }) }));
	answer("_debug_get_current_stack_info", array({ dict({ { "file", "f.ov" }, { "func", "run" }, { "line", 12 } }), dict({ { "file", "g.ov" } }) }));
	answer("_get_public_constants", dict({ { "x", 1 } }));
	ReportCapture reports;

	const Vector<ScriptLanguage::TemplateInfo> templates = language->get_built_in_templates("Node");
	ASSERT_EQ(templates.size(), 1);
	EXPECT_EQ(text(templates[0].inherit), "Node");
	EXPECT_EQ(text(templates[0].content), "c");
	EXPECT_EQ(templates[0].id, 4);
	EXPECT_EQ(templates[0].origin, 1);

	const Vector<ScriptLanguage::StackInfo> frames = language->debug_get_current_stack_info();
	ASSERT_EQ(frames.size(), 1);
	EXPECT_EQ(text(frames[0].func), "run");
	EXPECT_EQ(frames[0].line, 12);

	// Entries are read by the keys 0..n-1: a text key counts towards n but is never read.
	List<Pair<String, Variant>> constants;
	language->get_public_constants(&constants);
	EXPECT_TRUE(constants.is_empty());
	Dictionary numbered;
	numbered[0] = dict({ { "name", "PI2" }, { "value", 6.28 } });
	numbered[1] = dict({ { "name", "E" } });
	answer("_get_public_constants", numbered);
	language->get_public_constants(&constants);
	ASSERT_EQ(constants.size(), 1);
	EXPECT_EQ(text(constants.front()->get().first), "PI2");
	EXPECT_DOUBLE_EQ(double(constants.front()->get().second), 6.28);

	std::vector<std::string> errors;
	for (const ReportCapture::Report &r : reports.reports) {
		errors.push_back(r.error);
	}
	EXPECT_EQ(errors, std::vector<std::string>({ "Condition \"!d.has(\"inherit\")\" is true. Continuing.",
	                          "Condition \"!d.has(\"func\")\" is true. Continuing.",
	                          "Condition \"!d.has(\"name\")\" is true. Continuing.",
	                          "Condition \"!d.has(\"value\")\" is true. Continuing." }));
}

TEST_F(ScriptLanguageExtensionTest, LookupWritesTheRecordOnlyWithResultAndType) {
	Ref<ScriptExtension> lookup_script;
	lookup_script.instantiate();
	struct Case {
		const char *name;
		Dictionary answer;
		Error expected;
		int type;
		const char *class_name;
		int location;
		bool has_script;
	};
	const Case cases[] = {
		{ "empty", Dictionary(), ERR_UNAVAILABLE, 99, "old", 99, false },
		{ "result only", dict({ { "result", 0 } }), ERR_UNAVAILABLE, 99, "old", 99, false },
		{ "result and type", dict({ { "result", 0 }, { "type", 3 } }), OK, 3, "", -1, false },
		{ "every key", dict({ { "result", 31 }, { "type", 4 }, { "class_name", "Node" }, { "location", 8 }, { "script", lookup_script } }), Error(31), 4, "Node", 8, true },
		{ "a script that is no script", dict({ { "result", 0 }, { "type", 1 }, { "script", language } }), OK, 1, "", -1, false },
	};
	for (const Case &c : cases) {
		answer("_lookup_code", c.answer);
		ScriptLanguage::LookupResult result;
		result.type = 99;
		result.class_name = "old";
		result.location = 99;
		result.is_experimental = true;
		ReportCapture reports;
		EXPECT_EQ(language->lookup_code("code", "sym", "path", nullptr, result), c.expected) << c.name;
		EXPECT_EQ(result.type, c.type) << c.name;
		EXPECT_EQ(text(result.class_name), c.class_name) << c.name;
		EXPECT_EQ(result.location, c.location) << c.name;
		EXPECT_EQ(result.script.is_valid(), c.has_script) << c.name;
		EXPECT_TRUE(result.is_experimental) << c.name << ": no key fills it";
		EXPECT_EQ(reports.count(), c.expected == ERR_UNAVAILABLE ? 1u : 0u) << c.name;
	}
}

TEST_F(ScriptLanguageExtensionTest, StackVariablesAndGlobalClassDataFillWhatTheCallerPassed) {
	answer("_debug_get_stack_level_locals", dict({ { "locals", PackedStringArray({ "a", "b" }) }, { "values", array({ 1 }) } }));
	List<String> names;
	names.push_back("x");
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values, 2, 3);
	EXPECT_EQ(texts(names), std::vector<std::string>({ "x", "a", "b" }));
	ASSERT_EQ(values.size(), 1);
	language->debug_get_stack_level_locals(0, &names, nullptr);
	EXPECT_EQ(names.size(), 5);
	const std::vector<Variant> &args = script->arguments["_debug_get_stack_level_locals"];
	ASSERT_EQ(args.size(), 3u) << "the level and the two limits, never the lists";
	EXPECT_EQ(int(args[2]), -1);

	answer("_get_global_class_name", dict({ { "name", "Player" }, { "base_type", "Node2D" }, { "is_tool", true } }));
	String base, icon = "icon";
	bool is_abstract = true, is_tool = false;
	EXPECT_EQ(text(language->get_global_class_name("res://p", &base, &icon, &is_abstract, nullptr)), "Player");
	EXPECT_EQ(text(base), "Node2D");
	EXPECT_EQ(text(icon), "icon") << "an absent key leaves the out-value";
	EXPECT_TRUE(is_abstract);
	answer("_get_global_class_name", dict({ { "is_tool", true } }));
	EXPECT_EQ(text(language->get_global_class_name("res://p", &base, &icon, &is_abstract, &is_tool)), "");
	EXPECT_FALSE(is_tool) << "nothing is written without a name";

	answer("_get_reserved_words", PackedStringArray({ "a", "b" }));
	List<String> words;
	words.push_back("x");
	language->get_reserved_words(&words);
	EXPECT_EQ(texts(words), std::vector<std::string>({ "x", "a", "b" }));
}

TEST_F(ScriptLanguageExtensionTest, AScriptNeverHandsOverANativePointerOrAForeignObject) {
	answer("_debug_get_stack_level_instance", int64_t(0x1234));
	answer("_create_script", language);
	ReportCapture reports;
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	EXPECT_EQ(reports.count(), 1u);
	EXPECT_EQ(language->create_script(), nullptr) << "a language is no script";

	Ref<ScriptExtension> script_extension;
	script_extension.instantiate();
	AnsweringInstance *instance = memnew(AnsweringInstance);
	instance->owner = script_extension.ptr();
	instance->answers["_instance_create"] = int64_t(0x1234);
	instance->answers["_get_constants"] = dict({ { "A", 1 } });
	instance->answers["_get_script_method_argument_count"] = 2.5;
	instance->answers["_has_property_default_value"] = true;
	script_extension->set_script_instance(instance);
	Object owner;
	EXPECT_EQ(script_extension->instance_create(&owner), nullptr);

	HashMap<StringName, Variant> constants;
	constants["kept"] = 0;
	script_extension->get_constants(&constants);
	EXPECT_EQ(constants.size(), 2u);
	EXPECT_EQ(int(constants["A"]), 1);
	bool valid = true;
	EXPECT_EQ(script_extension->get_script_method_argument_count("m", &valid), 0) << "a float answer gives the Script answer";
	EXPECT_FALSE(valid);
	Variant value = 5;
	reports.clear();
	EXPECT_TRUE(script_extension->get_property_default_value("p", value));
	EXPECT_EQ(value.get_type(), Variant::NIL) << "a default nobody gives is nil";
	EXPECT_EQ(reports.count(), 1u);
	script_extension->set_script_instance(nullptr);
}

TEST_F(ScriptLanguageExtensionTest, EnumerationsAreBoundUnderTheirNames) {
	struct Case {
		const char *constant;
		int64_t value;
		const char *enumeration;
	};
	const Case cases[] = {
		{ "LOOKUP_RESULT_MAX", 11, "LookupResultType" },
		{ "LOCATION_PARENT_MASK", 256, "CodeCompletionLocation" },
		{ "LOCATION_OTHER", 1024, "CodeCompletionLocation" },
		{ "CODE_COMPLETION_KIND_PLAIN_TEXT", 9, "CodeCompletionKind" },
		{ "CODE_COMPLETION_KIND_MAX", 10, "CodeCompletionKind" },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", c.constant, &found), c.value) << c.constant;
		EXPECT_TRUE(found) << c.constant;
		EXPECT_EQ(text(ClassDB::get_integer_constant_enum("ScriptLanguageExtension", c.constant)), c.enumeration) << c.constant;
		EXPECT_FALSE(ClassDB::is_enum_bitfield("ScriptLanguageExtension", c.enumeration)) << c.constant;
	}
	List<String> constants;
	ClassDB::get_integer_constant_list("ScriptLanguageExtension", &constants, true);
	EXPECT_EQ(constants.size(), 27);
}

// ---- The extension path. ----

struct ExtensionLog {
	std::vector<std::string> events;
	std::map<std::string, uint32_t> hashes;
	bool answer_hashed = true;
};
ExtensionLog extension_log;

std::string name_of(OVExtensionConstStringNamePtr p_name) {
	return text(String(*(const StringName *)p_name));
}

void answer_virtual(const std::string &p_name, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	extension_log.events.push_back("call " + p_name + (p_args ? " args" : " no args") + (r_ret ? " result" : " no result"));
	if (p_name == "_get_name") {
		*(String *)r_ret = "Ext";
	} else if (p_name == "_supports_builtin_mode") {
		*(uint8_t *)r_ret = 2; // Any non-zero byte is true.
	} else if (p_name == "_profiling_get_frame_data") {
		// The caller's records, 40 bytes apart, and their number; the count answered is one too many.
		ScriptLanguage::ProfilingInfo *records = *(ScriptLanguage::ProfilingInfo *const *)p_args[0];
		const int64_t max = *(const int64_t *)p_args[1];
		for (int64_t i = 0; i < max; i++) {
			records[i].call_count = uint64_t(10 + i);
		}
		*(int64_t *)r_ret = max + 1;
	} else if (p_name == "_find_function") {
		*(int64_t *)r_ret = (int64_t(1) << 32) | 7; // Only the low 32 bits count.
	}
}

void function_get_name(OVExtensionClassInstancePtr, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	answer_virtual("_get_name", p_args, r_ret);
}
void function_init(OVExtensionClassInstancePtr, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	answer_virtual("_init", p_args, r_ret);
}

OVExtensionClassCallVirtual function_for(const std::string &p_name) {
	return p_name == "_get_name" ? &function_get_name : p_name == "_init" ? &function_init
	                                                                      : nullptr;
}

OVExtensionClassCallVirtual lookup_function_hashed(void *, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	extension_log.events.push_back("function by hash " + name_of(p_name));
	extension_log.hashes[name_of(p_name)] = p_hash;
	return extension_log.answer_hashed ? function_for(name_of(p_name)) : nullptr;
}
OVExtensionClassCallVirtual lookup_function(void *, OVExtensionConstStringNamePtr p_name) {
	extension_log.events.push_back("function by name " + name_of(p_name));
	return function_for(name_of(p_name));
}
void *lookup_data_hashed(void *, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	extension_log.events.push_back("data by hash " + name_of(p_name));
	extension_log.hashes[name_of(p_name)] = p_hash;
	return (void *)&extension_log;
}
void call_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	const bool is_function = p_data == (void *)&function_get_name || p_data == (void *)&function_init;
	extension_log.events.push_back(std::string("with ") + (is_function ? "function" : "data"));
	answer_virtual(name_of(p_name), p_args, r_ret);
}

TEST_F(ScriptLanguageExtensionTest, ExtensionOverridesAreFoundOnceAndCalledInTheFormTheClassOffers) {
	static ObjectOVExtension record;
	record.class_name = "ScriptLanguageExtensionTestClass";
	record.parent_class_name = "ScriptLanguageExtension";
	record.is_abstract = true; // Objects are attached by hand below.
	ClassDB::register_extension_class(&record);
	language->set_script_instance(nullptr); // The script answers nothing; it is asked first all the same.

	struct Case {
		const char *name;
		void (*configure)(ObjectOVExtension &);
		const char *name_answer;
		std::vector<std::string> events;
	};
	const Case cases[] = {
		{ "call data by hash", [](ObjectOVExtension &r) { r.get_virtual_call_data2 = &lookup_data_hashed; r.call_virtual_with_data = &call_with_data; r.get_virtual2 = &lookup_function_hashed; },
		        "Ext", { "data by hash _get_name", "with data", "call _get_name no args result", "with data", "call _get_name no args result", "data by hash _init", "with data", "call _init no args no result" } },
		{ "a function found by hash goes through the call entry", [](ObjectOVExtension &r) { r.get_virtual2 = &lookup_function_hashed; r.call_virtual_with_data = &call_with_data; },
		        "Ext", { "function by hash _get_name", "with function", "call _get_name no args result", "with function", "call _get_name no args result", "function by hash _init", "with function", "call _init no args no result" } },
		{ "a function found by hash is called", [](ObjectOVExtension &r) { r.get_virtual2 = &lookup_function_hashed; },
		        "Ext", { "function by hash _get_name", "call _get_name no args result", "call _get_name no args result", "function by hash _init", "call _init no args no result" } },
		{ "by name alone", [](ObjectOVExtension &r) { r.get_virtual = &lookup_function; },
		        "Ext", { "function by name _get_name", "call _get_name no args result", "call _get_name no args result", "function by name _init", "call _init no args no result" } },
		{ "a null hashed answer is final", [](ObjectOVExtension &r) { r.get_virtual2 = &lookup_function_hashed; r.get_virtual = &lookup_function; extension_log.answer_hashed = false; },
		        "", { "function by hash _get_name", "function by hash _init" } },
	};
	for (const Case &c : cases) {
		record.get_virtual = nullptr;
		record.get_virtual2 = nullptr;
		record.get_virtual_call_data = nullptr;
		record.get_virtual_call_data2 = nullptr;
		record.call_virtual_with_data = nullptr;
		extension_log = ExtensionLog();
		c.configure(record);

		ScriptLanguageExtension *object = memnew(ScriptLanguageExtension);
		ClassDB::set_object_extension_instance(object, "ScriptLanguageExtensionTestClass", &extension_log);
		EXPECT_EQ(text(object->get_name()), c.name_answer) << c.name;
		EXPECT_EQ(text(object->get_name()), c.name_answer) << c.name;
		object->init();
		EXPECT_EQ(extension_log.events, c.events) << c.name;
		memdelete(object);
	}

	// The signature hashes, against descriptions written out by hand.
	extension_log = ExtensionLog();
	record.get_virtual = nullptr;
	record.get_virtual2 = &lookup_function_hashed;
	ScriptLanguageExtension *object = memnew(ScriptLanguageExtension);
	ClassDB::set_object_extension_instance(object, "ScriptLanguageExtensionTestClass", &extension_log);
	object->get_name();
	object->init();
	object->open_in_external_editor(Ref<Script>(), 1, 2);
	object->preferred_file_name_casing();
	object->create_script();
	const auto hash_of = [](uint32_t p_flags, const PropertyInfo &p_return, std::initializer_list<PropertyInfo> p_args) {
		MethodInfo info;
		info.flags = p_flags;
		info.return_val = p_return;
		for (const PropertyInfo &arg : p_args) {
			info.arguments.push_back(arg);
		}
		return info.get_compatibility_hash();
	};
	const uint32_t usage_enum = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
	EXPECT_EQ(extension_log.hashes["_get_name"], hash_of(140, PropertyInfo(Variant::STRING, ""), {}));
	EXPECT_EQ(extension_log.hashes["_init"], hash_of(136, PropertyInfo(), {}));
	EXPECT_EQ(extension_log.hashes["_open_in_external_editor"], hash_of(136, PropertyInfo(Variant::INT, "", PROPERTY_HINT_NONE, "", usage_enum, "Error"), { PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Script"), PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::INT, "") }));
	EXPECT_EQ(extension_log.hashes["_preferred_file_name_casing"], hash_of(12, PropertyInfo(Variant::INT, "", PROPERTY_HINT_NONE, "", usage_enum, "ScriptLanguage.ScriptNameCasing"), {}));
	PropertyInfo object_info(Variant::OBJECT, "");
	object_info.class_name = "Object";
	EXPECT_EQ(extension_log.hashes["_create_script"], hash_of(140, object_info, {}));
	EXPECT_NE(extension_log.hashes["_get_name"], extension_log.hashes["_init"]);
	memdelete(object);

	ClassDB::unregister_extension_class("ScriptLanguageExtensionTestClass");
}

TEST_F(ScriptLanguageExtensionTest, ExtensionResultSlotsAreReadInTheirNativeWidths) {
	static ObjectOVExtension record;
	record.class_name = "ScriptLanguageExtensionSlotClass";
	record.parent_class_name = "ScriptLanguageExtension";
	record.is_abstract = true;
	record.get_virtual_call_data2 = &lookup_data_hashed;
	record.call_virtual_with_data = &call_with_data;
	ClassDB::register_extension_class(&record);
	extension_log = ExtensionLog();
	// The script fails every call, so each falls through to the extension.
	ScriptLanguageExtension *object = memnew(ScriptLanguageExtension);
	AnsweringInstance *failing = memnew(AnsweringInstance);
	failing->owner = object;
	object->set_script_instance(failing);
	ClassDB::set_object_extension_instance(object, "ScriptLanguageExtensionSlotClass", &extension_log);
	EXPECT_TRUE(object->supports_builtin_mode());
	EXPECT_EQ(object->find_function("", ""), 7);
	EXPECT_EQ(failing->arguments.count("_supports_builtin_mode"), 1u) << "the script is asked first";
	ScriptLanguage::ProfilingInfo records[3] = {};
	EXPECT_EQ(object->profiling_get_frame_data(records, 2), 2) << "never more records than there is room for";
	EXPECT_EQ(records[0].call_count, 10u);
	EXPECT_EQ(records[1].call_count, 11u);
	EXPECT_EQ(records[2].call_count, 0u);
	memdelete(object);
	ClassDB::unregister_extension_class("ScriptLanguageExtensionSlotClass");
}

} // namespace
