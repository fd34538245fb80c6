#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/io/file_access.h"
#include "core/os/keyboard.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The frame counters belong to the main loop; tests stand in for it.
struct EngineTestAccess {
	static void set_frames_drawn(::Engine &p_engine, uint64_t p_count) { p_engine.frames_drawn = p_count; }
};

namespace test_core_bind {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

std::vector<std::string> messages_of(const ReportCapture &p_reports) {
	std::vector<std::string> messages;
	for (const ReportCapture::Report &report : p_reports.reports) {
		messages.push_back(report.message.empty() ? report.error : report.message);
	}
	return messages;
}

// An OS that records what the wrapper hands it and answers as the test says.
class WrapperTestOS : public TestOS {
public:
	Error execute_result = OK;
	String execute_output;
	int execute_exit_code = 0;
	List<String> last_arguments;
	Error create_result = OK;
	ProcessID created_pid = 0;
	mutable std::vector<uint32_t> delays;
	mutable int internal_feature_queries = 0;
	Error entropy_result = OK;
	String last_shell_open;

	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) override {
		last_arguments = p_arguments;
		*r_pipe += execute_output;
		*r_exitcode = execute_exit_code;
		return execute_result;
	}
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) override {
		last_arguments = p_arguments;
		*r_child_id = created_pid;
		return create_result;
	}
	void delay_usec(uint32_t p_usec) const override { delays.push_back(p_usec); }
	bool _check_internal_feature_support(const String &p_feature) override {
		internal_feature_queries++;
		return p_feature == "own_feature";
	}
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		if (entropy_result != OK) {
			return entropy_result;
		}
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(i + 1);
		}
		return OK;
	}
	Error shell_open(const String &p_uri) override {
		last_shell_open = p_uri;
		return OK;
	}
};

// The core registry with the wrappers registered as start-up registers them.
class CoreBindTest : public testing::Test {
protected:
	WrapperTestOS os;
	::Engine engine;
	core_bind::OS *os_wrapper = nullptr;
	core_bind::Engine *engine_wrapper = nullptr;
	core_bind::special::ClassDB *class_db_wrapper = nullptr;

	void SetUp() override {
		ClassDB::register_class<core_bind::OS>();
		ClassDB::register_class<core_bind::Engine>();
		ClassDB::register_class<core_bind::special::ClassDB>();
		os_wrapper = memnew(core_bind::OS);
		engine_wrapper = memnew(core_bind::Engine);
		class_db_wrapper = memnew(core_bind::special::ClassDB);
	}
	void TearDown() override {
		memdelete(class_db_wrapper);
		memdelete(engine_wrapper);
		memdelete(os_wrapper);
	}

	// A script's call: through the registry's binder, with the given arguments.
	template <typename... Args>
	Variant call(Object *p_object, const char *p_method, Args... p_args) {
		return p_object->call(p_method, p_args...);
	}
};

TEST_F(CoreBindTest, ExecuteAppendsItsOutputOnlyToAnArrayTheCallerPassed) {
	struct Case {
		const char *name;
		Error result;
		int exit_code;
		int existing_elements; // -1: no array passed.
		int expected_return;
	} cases[] = {
		{ "no array", OK, 3, -1, 3 },
		{ "array holding two", OK, 0, 2, 0 },
		{ "failed run still appends", ERR_CANT_FORK, 7, 0, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		os.execute_result = c.result;
		os.execute_exit_code = c.exit_code;
		os.execute_output = "line 1\nline 2\n";
		Vector<String> arguments;
		arguments.push_back("a b");
		arguments.push_back("--x");
		Variant result;
		Array output;
		for (int i = 0; i < c.existing_elements; i++) {
			output.push_back(i);
		}
		if (c.existing_elements < 0) {
			result = call(os_wrapper, "execute", "prog", arguments);
		} else {
			result = call(os_wrapper, "execute", "prog", arguments, output);
		}
		EXPECT_EQ(int(result), c.expected_return);
		EXPECT_EQ(os.last_arguments.size(), 2);
		EXPECT_EQ(text(os.last_arguments.front()->get()), "a b");
		if (c.existing_elements >= 0) {
			ASSERT_EQ(output.size(), c.existing_elements + 1);
			EXPECT_EQ(text(output[c.existing_elements]), "line 1\nline 2\n");
		}
		// The registry's shared default is never written into.
		EXPECT_TRUE(ClassDB::default_array_arg.is_empty());
	}
}

TEST_F(CoreBindTest, ProcessCreationAnswersTheIdOrMinusOne) {
	os.created_pid = 4242;
	EXPECT_EQ(int(call(os_wrapper, "create_process", "prog", Vector<String>())), 4242);
	os.create_result = ERR_CANT_FORK;
	EXPECT_EQ(int(call(os_wrapper, "create_process", "prog", Vector<String>())), -1);
}

TEST_F(CoreBindTest, DelaysRefuseNegativesAndSleepTheWholeLongTime) {
	ReportCapture reports;
	os_wrapper->delay_usec(-1);
	os_wrapper->delay_msec(-1);
	EXPECT_TRUE(os.delays.empty());
	const std::vector<std::string> expected = {
		"Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds.",
		"Can't sleep for -1 milliseconds. The delay provided must be greater than or equal to 0 milliseconds.",
	};
	EXPECT_EQ(messages_of(reports), expected);

	os_wrapper->delay_usec(0);
	os_wrapper->delay_msec(5000000); // 5,000,000,000 microseconds: more than 32 bits hold.
	uint64_t total = 0;
	for (uint32_t piece : os.delays) {
		total += piece;
	}
	EXPECT_EQ(total, 5000000000ull);
}

TEST_F(CoreBindTest, FeatureAnswersAreAskedOnceAndKept) {
	EXPECT_TRUE(os_wrapper->has_feature("own_feature"));
	EXPECT_TRUE(os_wrapper->has_feature("own_feature"));
	EXPECT_FALSE(os_wrapper->has_feature("nothing"));
	EXPECT_FALSE(os_wrapper->has_feature("nothing"));
	EXPECT_EQ(os.internal_feature_queries, 2);
}

TEST_F(CoreBindTest, EntropyFailureGivesAnEmptyArrayAndAReport) {
	PackedByteArray bytes = os_wrapper->get_entropy(4);
	ASSERT_EQ(bytes.size(), 4);
	EXPECT_EQ(bytes[3], 4);
	ReportCapture reports;
	os.entropy_result = FAILED;
	EXPECT_TRUE(os_wrapper->get_entropy(4).is_empty());
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");
}

TEST_F(CoreBindTest, EngineInternalPathsAreWarnedAboutAndStillPassed) {
	ReportCapture reports;
	EXPECT_EQ(os_wrapper->shell_open("user://save.dat"), OK);
	EXPECT_EQ(text(os.last_shell_open), "user://save.dat");
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_NE(messages_of(reports)[0].find("\"user://\" protocol"), std::string::npos);
	reports.clear();
	os_wrapper->shell_open("https://example.org");
	EXPECT_EQ(reports.count(), 0u);
}

TEST_F(CoreBindTest, AScriptMadeWrapperHandsTheSingletonBackWhenItGoes) {
	EXPECT_EQ(core_bind::OS::get_singleton(), os_wrapper);
	Object *second = ClassDB::instantiate("OS");
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(core_bind::OS::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(core_bind::OS::get_singleton(), os_wrapper);
}

TEST_F(CoreBindTest, KeyNamesTravelAsKeyValues) {
	const Key shift_a = Key::A | KeyModifierMask::SHIFT;
	EXPECT_EQ(text(call(os_wrapper, "get_keycode_string", int64_t(shift_a))), text(keycode_get_string(shift_a)));
	EXPECT_EQ(int64_t(call(os_wrapper, "find_keycode_from_string", "Shift+A")), int64_t(shift_a));
	EXPECT_TRUE(bool(call(os_wrapper, "is_keycode_unicode", int64_t('a'))));
	EXPECT_FALSE(bool(call(os_wrapper, "is_keycode_unicode", int64_t(Key::ESCAPE))));
	MethodBind *bind = ClassDB::get_method("OS", "get_keycode_string");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(text(bind->get_argument_info(0).class_name), "Key");
}

TEST_F(CoreBindTest, FixedAnswers) {
	EXPECT_EQ(int64_t(call(os_wrapper, "get_main_thread_id")), 1);
	EXPECT_FALSE(bool(call(os_wrapper, "is_debug_build")));
	EXPECT_FALSE(bool(call(engine_wrapper, "is_editor_hint")));
	Dictionary version = call(engine_wrapper, "get_version_info");
	EXPECT_EQ(text(version["string"]), "4.4-stable (custom_build)");
	EXPECT_EQ(int(version["hex"]), 0x40400);
	EXPECT_EQ(text(version["hash"]), "unknown");
}

TEST_F(CoreBindTest, ScriptSingletonsAreCheckedBeforeTheyAreAddedOrRemoved) {
	engine.add_singleton(::Engine::Singleton("OS", os_wrapper));
	Object scripted;
	struct Case {
		const char *name;
		const char *expected_report; // Empty: accepted.
	} registrations[] = {
		{ "OS", "Singleton already registered: 'OS'." },
		{ "1st", "Singleton name is not a valid identifier: '1st'." },
		{ "", "Singleton name is not a valid identifier: ''." },
		{ "_Saves2", "" },
	};
	for (const Case &c : registrations) {
		ReportCapture reports;
		engine_wrapper->register_singleton(c.name, &scripted);
		EXPECT_EQ(messages_of(reports), c.expected_report[0] ? std::vector<std::string>{ c.expected_report } : std::vector<std::string>{}) << c.name;
	}
	Vector<String> names = engine_wrapper->get_singleton_list();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(text(names[1]), "_Saves2");

	ReportCapture reports;
	engine_wrapper->unregister_singleton("OS");
	engine_wrapper->unregister_singleton("_Saves2");
	engine_wrapper->unregister_singleton("_Saves2");
	const std::vector<std::string> expected = {
		"Attempt to remove non-user created singleton: 'OS'.",
		"Attempt to remove unregistered singleton: '_Saves2'.",
	};
	EXPECT_EQ(messages_of(reports), expected);
	EXPECT_TRUE(engine.has_singleton("OS"));
}

TEST_F(CoreBindTest, TimeScaleRefusesNaNAndNegatives) {
	ReportCapture reports;
	for (double scale : { std::nan(""), -0.5 }) {
		engine_wrapper->set_time_scale(scale);
	}
	EXPECT_EQ(reports.count(), 2u);
	EXPECT_EQ(engine.get_time_scale(), 1.0);
	engine_wrapper->set_time_scale(0.0);
	EXPECT_EQ(engine.get_time_scale(), 0.0);
}

TEST_F(CoreBindTest, FramesDrawnKeepsAll64Bits) {
	// Drawing 2^32 frames is not a test's business: the count is set as the main loop leaves it.
	EngineTestAccess::set_frames_drawn(engine, (1ull << 32) + 5);
	EXPECT_EQ(int64_t(call(engine_wrapper, "get_frames_drawn")), int64_t((1ull << 32) + 5));
}

TEST_F(CoreBindTest, ClassListIsSortedByCodePoint) {
	PackedStringArray classes = class_db_wrapper->get_class_list();
	ASSERT_GT(classes.size(), 3);
	for (int i = 1; i < classes.size(); i++) {
		EXPECT_LT(text(classes[i - 1]), text(classes[i])) << "at " << i;
	}
}

TEST_F(CoreBindTest, StaticCallsByNameCheckTheirFirstTwoArguments) {
	struct Case {
		const char *name;
		std::vector<Variant> arguments;
		Callable::CallError::Error error;
		int argument;
		int expected;
		const char *report; // Empty: none.
	} cases[] = {
		{ "one argument", { StringName("FileAccess") }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2, "" },
		{ "class is not a string", { 5, "file_exists" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING_NAME, "" },
		{ "method is not a string", { "FileAccess", 5 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::STRING_NAME, "" },
		{ "no such method", { "FileAccess", "no_such_method" }, Callable::CallError::CALL_OK, 0, 0, "Cannot find static method." },
		{ "not static", { "FileAccess", StringName("get_position") }, Callable::CallError::CALL_OK, 0, 0, "Method is not static." },
	};
	ClassDB::register_abstract_class<FileAccess>();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<const Variant *> pointers;
		for (const Variant &argument : c.arguments) {
			pointers.push_back(&argument);
		}
		ReportCapture reports;
		Callable::CallError error;
		const Variant result = class_db_wrapper->class_call_static(pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_EQ(error.error, c.error);
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(error.argument, c.argument);
			EXPECT_EQ(error.expected, c.expected);
		}
		EXPECT_EQ(messages_of(reports), c.report[0] ? std::vector<std::string>{ c.report } : std::vector<std::string>{});
	}
	// A static method runs without an object, with the arguments after the first two.
	const Variant file_class = "FileAccess";
	const Variant method = StringName("file_exists");
	const Variant path = "/nonexistent/orvid";
	const Variant *arguments[] = { &file_class, &method, &path };
	Callable::CallError error;
	EXPECT_EQ(class_db_wrapper->class_call_static(arguments, 3, error), Variant(false));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST_F(CoreBindTest, InstantiateGivesARefCountedItsOnlyReference) {
	ClassDB::register_class<RefCounted>();
	Variant counted = class_db_wrapper->instantiate("RefCounted");
	RefCounted *object = Object::cast_to<RefCounted>(counted.get_validated_object());
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_reference_count(), 1);
	const ObjectID id = object->get_instance_id();
	counted = Variant();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	Variant plain = class_db_wrapper->instantiate("ClassDB");
	Object *plain_object = plain;
	ASSERT_NE(plain_object, nullptr);
	plain = Variant();
	EXPECT_NE(ObjectDB::get_instance(plain_object->get_instance_id()), nullptr);
	memdelete(plain_object);
}

TEST_F(CoreBindTest, PropertyAccessByNameTellsWhyASetFailed) {
	// The "OS" wrapper has a setter-backed property; the registry's getter-only property is made here.
	ClassDB::add_property("ClassDB", PropertyInfo(Variant::BOOL, "only_readable"), StringName(), "class_exists");
	EXPECT_EQ(class_db_wrapper->class_set_property(os_wrapper, "low_processor_usage_mode", true), OK);
	EXPECT_TRUE(os.is_in_low_processor_usage_mode());
	EXPECT_EQ(class_db_wrapper->class_set_property(os_wrapper, "no_such_property", true), ERR_UNAVAILABLE);
	EXPECT_EQ(class_db_wrapper->class_set_property(class_db_wrapper, "only_readable", true), ERR_INVALID_DATA);
	EXPECT_EQ(class_db_wrapper->class_get_property(os_wrapper, "low_processor_usage_mode"), Variant(true));
	const Callable free = class_db_wrapper->class_get_property(os_wrapper, "free");
	EXPECT_EQ(text(free.get_method()), "free");
}

TEST_F(CoreBindTest, ListsAndConstantsOfAClass) {
	TypedArray<Dictionary> methods = class_db_wrapper->class_get_method_list("OS", true);
	ASSERT_GT(methods.size(), 70);
	for (int i = 0; i < methods.size(); i++) {
		const Dictionary entry = methods[i];
		EXPECT_EQ(entry.size(), 1);
		EXPECT_TRUE(entry.has("name"));
	}
	EXPECT_EQ(class_db_wrapper->class_get_integer_constant("OS", "STD_HANDLE_PIPE"), 3);
	ReportCapture reports;
	EXPECT_EQ(class_db_wrapper->class_get_integer_constant("OS", "NO_SUCH"), 0);
	EXPECT_FALSE(class_db_wrapper->class_has_integer_constant("OS", "NO_SUCH"));
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"!found\" is true. Returning: 0");
	EXPECT_EQ(text(class_db_wrapper->class_get_integer_constant_enum("OS", "SYSTEM_DIR_MUSIC")), "SystemDir");
}

TEST_F(CoreBindTest, EnumerationArgumentsNameTheWrapperAndTheEnumeration) {
	MethodBind *bind = ClassDB::get_method("OS", "get_system_dir");
	ASSERT_NE(bind, nullptr);
	const PropertyInfo info = bind->get_argument_info(0);
	EXPECT_EQ(text(info.class_name), "OS.SystemDir");
	EXPECT_EQ(info.usage, 65542u);
}

TEST_F(CoreBindTest, OlderSignaturesStillReachTheCurrentMethods) {
	// The older form without a buffer size and the current form both exist under one name.
	MethodBind *current = ClassDB::get_method("OS", "read_string_from_stdin");
	ASSERT_NE(current, nullptr);
	EXPECT_EQ(current->get_argument_count(), 1);
	EXPECT_TRUE(ClassDB::has_method("OS", "execute_with_pipe"));
}

} // namespace test_core_bind
