#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "tests/core/object/object_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_main_loop {

TEST(MainLoop, WithoutOverridesTheProcessCallsNeverQuit) {
	MainLoop *loop = memnew(MainLoop);
	loop->initialize();
	for (int frame = 0; frame < 3; frame++) {
		loop->iteration_prepare();
		EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
		loop->iteration_end();
		EXPECT_FALSE(loop->process(0.016));
	}
	loop->finalize();
	memdelete(loop);
}

TEST(MainLoop, AScriptDecidesWhenToQuitAndIsDetachedAtTheEnd) {
	MainLoop *loop = memnew(MainLoop);
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_initialize", 0);
	script->methods.insert("_process", 1);
	script->methods.insert("_finalize", 0);
	script->results.insert("_process", true);
	loop->set_script(script);
	ASSERT_NE(loop->get_script_instance(), nullptr);

	loop->initialize();
	// The script has no "_physics_process": the call falls through to the default, without a report.
	EXPECT_FALSE(loop->physics_process(0.5));
	EXPECT_TRUE(loop->process(0.25));
	loop->finalize();

	const std::vector<std::string> expected = { "_initialize:", "_process:<float>", "_finalize:" };
	EXPECT_EQ(script->calls, expected);
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
	memdelete(loop);
}

// A native extension class whose "_process" answers through a function found by name and hash.
struct MainLoopTestExtension {
	static inline std::vector<std::string> lookups;
	static inline double last_delta = 0;

	static void process(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		last_delta = *(const double *)p_args[0];
		*(bool *)r_ret = true;
	}
	static OVExtensionClassCallVirtual get_virtual(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		const String name = *(const StringName *)p_name;
		lookups.push_back(name.utf8().get_data());
		return name == "_process" ? &process : nullptr;
	}
};

TEST(MainLoop, ExtensionOverridesAreLookedUpOnceEachAndTheScriptComesFirst) {
	static ObjectOVExtension record;
	record.class_name = "MainLoopTestExtension";
	record.parent_class_name = "MainLoop";
	record.is_abstract = true;
	record.get_virtual2 = &MainLoopTestExtension::get_virtual;
	MainLoop *registration = memnew(MainLoop);
	memdelete(registration);
	ClassDB::register_extension_class(&record);

	MainLoop *loop = memnew(MainLoop);
	int token = 0;
	ClassDB::set_object_extension_instance(loop, "MainLoopTestExtension", &token);
	for (int frame = 0; frame < 3; frame++) {
		EXPECT_TRUE(loop->process(0.125));
		EXPECT_FALSE(loop->physics_process(0.125));
	}
	EXPECT_EQ(MainLoopTestExtension::last_delta, 0.125);
	const std::vector<std::string> expected = { "_process", "_physics_process" };
	EXPECT_EQ(MainLoopTestExtension::lookups, expected);

	// A script that defines the method answers before the extension is asked.
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_process", 1);
	script->results.insert("_process", false);
	loop->set_script(script);
	EXPECT_FALSE(loop->process(0.5));

	memdelete(loop);
	ClassDB::unregister_extension_class("MainLoopTestExtension");
}

TEST(MainLoop, ClassRecordsItsNotificationsAndSignal) {
	MainLoop *loop = memnew(MainLoop);
	memdelete(loop);
	struct Constant {
		const char *name;
		int64_t value;
	};
	const Constant constants[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", 2009 },
		{ "NOTIFICATION_TRANSLATION_CHANGED", 2010 },
		{ "NOTIFICATION_WM_ABOUT", 2011 },
		{ "NOTIFICATION_CRASH", 2012 },
		{ "NOTIFICATION_OS_IME_UPDATE", 2013 },
		{ "NOTIFICATION_APPLICATION_RESUMED", 2014 },
		{ "NOTIFICATION_APPLICATION_PAUSED", 2015 },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", 2016 },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017 },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", 2018 },
	};
	for (const Constant &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
	}
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(signal.arguments.front()->get().type, Variant::STRING);
	EXPECT_EQ(signal.arguments.back()->get().type, Variant::BOOL);
	List<MethodInfo> methods;
	ClassDB::get_method_list("MainLoop", &methods, true);
	EXPECT_TRUE(methods.is_empty()) << "the overridable methods are not registered";
}

} // namespace test_main_loop
