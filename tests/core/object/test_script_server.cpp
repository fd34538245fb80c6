#include "core/object/script_language.h"

#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"

#include "tests/core/object/script_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string script_server_test_utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Registers what a test gives it and leaves the server as it found it: languages unregistered,
// not ready, no global classes.
class ScriptServerTest : public testing::Test {
protected:
	std::vector<std::unique_ptr<TestScriptLanguage>> languages;

	TestScriptLanguage *make_language(const std::string &p_name, const std::string &p_type, const std::string &p_extension) {
		languages.push_back(std::make_unique<TestScriptLanguage>(String::utf8(p_name.c_str()), String::utf8(p_type.c_str()), String::utf8(p_extension.c_str())));
		return languages.back().get();
	}
	void TearDown() override {
		ScriptServer::finish_languages();
		for (const std::unique_ptr<TestScriptLanguage> &language : languages) {
			ScriptServer::unregister_language(language.get());
		}
	}
	std::vector<std::string> registered_names() const {
		std::vector<std::string> names;
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			names.push_back(script_server_test_utf8(ScriptServer::get_language(i)->get_name()));
		}
		return names;
	}
	static std::vector<std::string> global_classes() {
		List<StringName> list;
		ScriptServer::get_global_class_list(&list);
		std::vector<std::string> names;
		for (const StringName &name : list) {
			names.push_back(script_server_test_utf8(name));
		}
		return names;
	}
};

TEST_F(ScriptServerTest, SixteenLanguagesFitAndTheSeventeenthIsRefused) {
	for (int i = 0; i < ScriptServer::MAX_LANGUAGES; i++) {
		const std::string n = std::to_string(i);
		ASSERT_EQ(ScriptServer::register_language(make_language("L" + n, "T" + n, "e" + n)), OK) << i;
	}
	ReportCapture capture;
	EXPECT_EQ(ScriptServer::register_language(make_language("L16", "T16", "e16")), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Script languages limit has been reach, cannot register more.");
	EXPECT_EQ(capture.reports[0].error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(ScriptServer::get_language_count(), ScriptServer::MAX_LANGUAGES);
}

TEST_F(ScriptServerTest, ClashesAreCheckedExtensionThenNameThenType) {
	TestScriptLanguage *first = make_language("Alpha", "AlphaScript", "al");
	ASSERT_EQ(ScriptServer::register_language(first), OK);

	struct ClashCase {
		const char *what;
		TestScriptLanguage *language;
		const char *message;
	};
	const ClashCase cases[] = {
		{ "all three clash: the extension is named", make_language("Alpha", "AlphaScript", "al"), "A script language with extension 'al' is already registered." },
		{ "the same pointer clashes on its extension", first, "A script language with extension 'al' is already registered." },
		{ "name and type clash: the name is named", make_language("Alpha", "AlphaScript", "b"), "A script language with name 'Alpha' is already registered." },
		{ "only the type clashes", make_language("Beta", "AlphaScript", "b"), "A script language with type 'AlphaScript' is already registered." },
	};
	for (const ClashCase &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(ScriptServer::register_language(c.language), ERR_ALREADY_EXISTS) << c.what;
		ASSERT_EQ(capture.count(), 1u) << c.what;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.what;
	}
	ReportCapture capture;
	EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_language\" is null.");
	EXPECT_EQ(registered_names(), (std::vector<std::string> { "Alpha" }));
}

TEST_F(ScriptServerTest, UnregisteringMovesTheLastLanguageIntoTheGap) {
	TestScriptLanguage *a = make_language("A", "AS", "a");
	TestScriptLanguage *b = make_language("B", "BS", "b");
	TestScriptLanguage *c = make_language("C", "CS", "c");
	for (TestScriptLanguage *language : { a, b, c }) {
		ASSERT_EQ(ScriptServer::register_language(language), OK);
	}
	EXPECT_EQ(ScriptServer::unregister_language(a), OK);
	EXPECT_EQ(registered_names(), (std::vector<std::string> { "C", "B" }));

	ReportCapture capture;
	EXPECT_EQ(ScriptServer::unregister_language(a), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(capture.count(), 0u) << "an unknown language is no fault";

	for (int index : { -1, 2 }) {
		capture.clear();
		EXPECT_EQ(ScriptServer::get_language(index), nullptr) << index;
		ASSERT_EQ(capture.count(), 1u) << index;
		EXPECT_EQ(capture.reports[0].error, "Index p_idx = " + std::to_string(index) + " is out of bounds (_language_count = 2).");
	}
}

TEST_F(ScriptServerTest, ThreadsEnterOnlyReadyLanguagesAndOnlyOnce) {
	TestScriptLanguage *a = make_language("A", "AS", "a");
	TestScriptLanguage *b = make_language("B", "BS", "b");
	ASSERT_EQ(ScriptServer::register_language(a), OK);
	ASSERT_EQ(ScriptServer::register_language(b), OK);

	// A plain thread, so that only the calls below reach the server.
	std::thread worker([&]() {
		ScriptServer::thread_exit();
		EXPECT_EQ(a->thread_exits, 0) << "never entered: nothing to leave";
		ScriptServer::thread_enter();
		EXPECT_EQ(a->thread_enters, 0) << "not ready yet";
	});
	worker.join();

	ScriptServer::init_languages();
	EXPECT_EQ(a->inits, 1);
	EXPECT_EQ(b->inits, 1);
	EXPECT_TRUE(ScriptServer::are_languages_initialized());

	std::thread second([&]() {
		ScriptServer::thread_enter();
		ScriptServer::thread_enter();
		EXPECT_EQ(a->thread_enters, 1) << "the second call finds the thread entered";
		EXPECT_EQ(b->thread_enters, 1);
		ScriptServer::thread_exit();
		ScriptServer::thread_exit();
		EXPECT_EQ(a->thread_exits, 1);
		EXPECT_EQ(b->thread_exits, 1);
	});
	second.join();

	// The engine's own threads enter before their function and leave after it.
	Thread thread;
	int enters_seen = -1;
	struct Seen {
		TestScriptLanguage *language;
		int *enters;
	} seen { a, &enters_seen };
	thread.start([](void *p_seen) {
		Seen *s = static_cast<Seen *>(p_seen);
		*s->enters = s->language->thread_enters;
	},
			&seen, Thread::Settings());
	thread.wait_to_finish();
	EXPECT_EQ(enters_seen, 2);
	EXPECT_EQ(a->thread_exits, 2);

	ScriptServer::finish_languages();
	EXPECT_EQ(a->finishes, 1);
	EXPECT_FALSE(ScriptServer::are_languages_initialized());
	EXPECT_EQ(ScriptServer::get_language_count(), 2) << "finishing leaves the languages registered";
}

TEST_F(ScriptServerTest, PoolTasksEnterTheLanguagesAndPoolThreadsLeaveAtShutDown) {
	TestScriptLanguage *a = make_language("A", "AS", "a");
	ASSERT_EQ(ScriptServer::register_language(a), OK);
	ScriptServer::init_languages();

	// Without pool threads a task runs on the thread that adds it, which enters before running it.
	struct Seen {
		TestScriptLanguage *language;
		int enters_during_task = -1;
	} seen { a };
	{
		WorkerThreadPool inline_pool;
		inline_pool.init(0, 0.3f);
		std::thread submitter([&]() {
			const WorkerThreadPool::TaskID id = inline_pool.add_native_task([](void *p_seen) {
				Seen *s = static_cast<Seen *>(p_seen);
				s->enters_during_task = s->language->thread_enters;
			},
					&seen);
			inline_pool.wait_for_task_completion(id);
		});
		submitter.join();
		inline_pool.finish();
	}
	EXPECT_EQ(seen.enters_during_task, 1);

	// Pool threads started while the languages are ready enter at start, leave when the pool asks
	// them to, and do not leave a second time when they end.
	a->thread_enters = 0;
	{
		WorkerThreadPool pool;
		pool.init(2, 0.3f);
		pool.exit_languages_threads();
		EXPECT_EQ(a->thread_enters, 2);
		EXPECT_EQ(a->thread_exits, 2);
		pool.finish();
	}
	EXPECT_EQ(a->thread_exits, 2);
}

TEST_F(ScriptServerTest, GlobalClassesLoadFromTheSettingAndSkipIncompleteOrCyclicEntries) {
	ProjectSettings *settings = memnew(ProjectSettings);
	Array list;
	auto entry = [](const char *p_class, const char *p_base, bool p_tool_key) {
		Dictionary d;
		d["class"] = StringName(p_class);
		d["language"] = StringName("OVScript");
		d["path"] = String("res://") + p_class + ".ov";
		d["base"] = StringName(p_base);
		d["is_abstract"] = false;
		if (p_tool_key) {
			d["is_tool"] = true;
		}
		return d;
	};
	list.push_back(entry("Hero", "Node", true));
	list.push_back(entry("NoTool", "Node", false));
	list.push_back(entry("Self", "Self", true));
	list.push_back(entry("Knight", "Hero", true));
	settings->set_setting("_global_script_classes", list);

	ReportCapture capture;
	ScriptServer::init_languages();
	EXPECT_FALSE(settings->has_setting("_global_script_classes")) << "the setting is read once, then dropped";
	// The cycle first; the project's cache file, which does not exist, is reported last.
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cyclic inheritance in script class.");
	EXPECT_EQ(capture.reports.back().error, "Could not load global script cache.");
	EXPECT_EQ(global_classes(), (std::vector<std::string> { "Hero", "Knight" }));
	EXPECT_EQ(ScriptServer::get_global_class_path("Knight"), "res://Knight.ov");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("Knight"), StringName("Node"));

	ScriptServer::finish_languages();
	EXPECT_FALSE(ScriptServer::is_global_class("Hero")) << "finishing empties the table";
	memdelete(settings);
}

TEST_F(ScriptServerTest, GlobalClassTableKeepsFlagsOfUnchangedEntriesAndRefusesCycles) {
	ScriptServer::add_global_class("A", "B", "L", "res://a.ov", false, false);
	ScriptServer::add_global_class("B", "N", "L", "res://b.ov", false, false);
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName("N"));

	ReportCapture capture;
	ScriptServer::add_global_class("N", "A", "L", "res://n.ov", false, false);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cyclic inheritance in script class.");
	EXPECT_FALSE(ScriptServer::is_global_class("N"));

	// Same base, path and language: the new flags are ignored. Another path replaces everything
	// and keeps the entry's place.
	ScriptServer::add_global_class("A", "B", "L", "res://a.ov", true, true);
	ScriptServer::add_global_class("A", "N", "L", "res://a2.ov", false, false);
	EXPECT_EQ(ScriptServer::get_global_class_path("A"), "res://a2.ov");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName("N"));

	// Replacing a base can close a loop the insertion check does not see (A -> B -> N passes, then
	// B -> A); the walk still ends.
	ScriptServer::add_global_class("A", "B", "L", "res://a3.ov", false, false);
	ScriptServer::add_global_class("B", "A", "L", "res://b.ov", false, false);
	capture.clear();
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName());
	EXPECT_EQ(capture.count(), 0u);

	capture.clear();
	EXPECT_EQ(ScriptServer::get_global_class_path("Missing"), "");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("Missing"), StringName());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_FALSE(ScriptServer::is_global_class("Missing"));
}

TEST_F(ScriptServerTest, ClassListIsSortedByCodePoint) {
	ScriptServer::add_global_class("alphabet", "Node", "L", "res://c.ov", false, false);
	ScriptServer::add_global_class("alpha", "Node", "L", "res://b.ov", false, false);
	ScriptServer::add_global_class("Zeta", "Node", "L", "res://a.ov", false, false);
	List<StringName> list;
	list.push_back("kept");
	ScriptServer::get_global_class_list(&list);
	std::vector<std::string> names;
	for (const StringName &name : list) {
		names.push_back(script_server_test_utf8(name));
	}
	EXPECT_EQ(names, (std::vector<std::string> { "kept", "Zeta", "alpha", "alphabet" }));
}

} // namespace
