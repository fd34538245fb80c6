#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "main/main.h"
#include "main/main_start.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_main_start_script {

// A script of a language that exists only for these tests: it names the engine class it extends and
// says whether it is valid; it makes no instance.
class ProbeScript : public Script {
	OVCLASS(ProbeScript, Script);

public:
	StringName base_type = "MainLoop";
	bool valid = true;
	bool instantiable = true;

	bool is_abstract() const override { return false; }
	bool can_instantiate() const override { return instantiable; }
	ScriptInstance *instance_create(Object *p_this) override { return nullptr; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	bool is_valid() const override { return valid; }
	StringName get_instance_base_type() const override { return base_type; }
	bool has_script_signal(const StringName &p_signal) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
	bool has_static_method(const StringName &p_method) const override { return false; }
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override { return 0; }
	// The rest of the script interface answers as a script with no members.
	StringName get_global_name() const override { return StringName(); }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state = false) override { return OK; }
	bool has_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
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

class NodeLike : public Object {
	OVCLASS(NodeLike, Object);
};

// Loads "<name>.probe" as a probe script whose file name says what it is: "node" extends a class that
// is no main loop, "invalid" does not compile, "abstract" cannot be instantiated.
class ProbeLoader : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		const String name = p_path.get_file().get_basename();
		if (name == "missing") {
			if (r_error) {
				*r_error = ERR_FILE_NOT_FOUND;
			}
			return Ref<Resource>();
		}
		Ref<ProbeScript> script;
		script.instantiate();
		script->base_type = name == "node" ? StringName("NodeLike") : StringName("MainLoop");
		script->valid = name != "invalid";
		script->instantiable = name != "abstract";
		if (r_error) {
			*r_error = OK;
		}
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("probe"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script" || p_type == "ProbeScript"; }
	String get_resource_type(const String &p_path) const override { return "ProbeScript"; }
};

class LoopOS : public TestOS {
public:
	MainLoop *loop = nullptr;
	void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return loop; }
	std::vector<std::string> alerts;
	void alert(const String &p_alert, const String &p_title) override { alerts.push_back(std::string(p_title.utf8().get_data()) + ": " + p_alert.utf8().get_data()); }
};

TEST(MainStartScript, AScriptOnTheCommandLineBecomesTheMainLoop) {
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<NodeLike>();
	ClassDB::register_class<ProbeScript>();
	ProjectSettings settings;
	Ref<ProbeLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader, true);
	_start_success = true;

	struct Case {
		std::vector<const char *> args;
		int result;
		bool loop_made;
		const char *alert;
	};
	const Case cases[] = {
		{ { "-s", "res://loop.probe" }, 0, true, nullptr },
		{ { "--script", "res://loop.probe", "--check-only" }, 0, false, nullptr },
		{ { "-s", "res://invalid.probe", "--check-only" }, 1, false, nullptr },
		{ { "-s", "res://abstract.probe" }, 1, false, nullptr },
		{ { "-s", "res://missing.probe" }, 1, false, nullptr },
		{ { "-s", "res://node.probe" }, 1, false, "ALERT!: Can't load the script \"res://node.probe\" as it doesn't inherit from SceneTree or MainLoop." },
	};
	for (const Case &c : cases) {
		LoopOS os;
		List<String> args;
		for (const char *a : c.args) {
			args.push_back(a);
		}
		os.set_cmdline("orvid", args, List<String>());
		ReportCapture reports;
		EXPECT_EQ(Main::start(), c.result) << c.args[1];
		ASSERT_EQ(os.loop != nullptr, c.loop_made) << c.args[1];
		if (os.loop) {
			Ref<Script> attached = os.loop->get_script();
			EXPECT_TRUE(attached.is_valid());
			memdelete(os.loop);
		}
		if (c.alert) {
			ASSERT_EQ(os.alerts.size(), 1u);
			EXPECT_EQ(os.alerts[0], c.alert);
		} else {
			EXPECT_TRUE(os.alerts.empty()) << c.args[1];
		}
	}
	ResourceLoader::remove_resource_format_loader(loader);
	_start_success = false;
}

} // namespace test_main_start_script
