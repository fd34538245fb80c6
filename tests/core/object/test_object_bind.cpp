#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ObjectBindTestNotified : public Object {
	OVCLASS(ObjectBindTestNotified, Object);

public:
	std::vector<int> received;

protected:
	void _notification(int p_what) { received.push_back(p_what); }
};

// Object registers itself with its first instance; these tests may come before any.
struct ObjectBind : public testing::Test {
	void SetUp() override { Object::initialize_class(); }
};

TEST_F(ObjectBind, MethodsAreRegisteredInOrderWithTheirConstFlags) {
	struct Entry {
		const char *name;
		bool is_const;
	};
	const Entry expected[] = {
		{ "get_class", true },
		{ "is_class", true },
		{ "set", false },
		{ "get", true },
		{ "set_indexed", false },
		{ "get_indexed", true },
		{ "get_property_list", true },
		{ "get_method_list", true },
		{ "property_can_revert", true },
		{ "property_get_revert", true },
		{ "notification", false },
		{ "to_string", false },
		{ "get_instance_id", true },
		{ "set_script", false },
		{ "get_script", true },
		{ "set_meta", false },
		{ "remove_meta", false },
		{ "get_meta", true },
		{ "has_meta", true },
		{ "get_meta_list", true },
		{ "add_user_signal", false },
		{ "has_user_signal", true },
		{ "remove_user_signal", false },
		{ "emit_signal", false },
		{ "call", false },
		{ "call_deferred", false },
		{ "set_deferred", false },
		{ "callv", false },
		{ "has_method", true },
		{ "get_method_argument_count", true },
		{ "has_signal", true },
		{ "get_signal_list", true },
		{ "get_signal_connection_list", true },
		{ "get_incoming_connections", true },
		{ "connect", false },
		{ "disconnect", false },
		{ "is_connected", true },
		{ "has_connections", true },
		{ "set_block_signals", false },
		{ "is_blocking_signals", true },
		{ "notify_property_list_changed", false },
		{ "set_message_translation", false },
		{ "can_translate_messages", true },
		{ "tr", true },
		{ "tr_n", true },
		{ "get_translation_domain", true },
		{ "set_translation_domain", false },
		{ "is_queued_for_deletion", true },
		{ "cancel_free", false },
	};

	List<MethodInfo> methods;
	ClassDB::get_method_list("Object", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(mi.name.utf8().get_data());
	}
	std::vector<std::string> expected_names;
	for (const Entry &e : expected) {
		expected_names.push_back(e.name);
		const MethodBind *bind = ClassDB::get_method("Object", e.name);
		ASSERT_NE(bind, nullptr) << e.name;
		EXPECT_EQ(bind->is_const(), e.is_const) << e.name;
		EXPECT_EQ(bind->get_instance_class(), StringName("Object")) << e.name;
	}
	EXPECT_EQ(names, expected_names);
}

TEST_F(ObjectBind, ResultAndArgumentDescriptions) {
	const MethodBind *instance_id = ClassDB::get_method("Object", "get_instance_id");
	EXPECT_EQ(instance_id->get_return_info().type, Variant::INT);
	EXPECT_EQ(instance_id->get_return_info().hint, PROPERTY_HINT_INT_IS_OBJECTID);

	const MethodBind *connect = ClassDB::get_method("Object", "connect");
	EXPECT_EQ(connect->get_argument_count(), 3);
	EXPECT_EQ(connect->get_return_info().class_name, StringName("Error"));
	EXPECT_EQ(connect->get_return_info().usage, 65542u);

	// List results are typed arrays, described by the array-type hint and their element's name.
	const struct {
		const char *method;
		const char *element;
	} lists[] = {
		{ "get_meta_list", "StringName" },
		{ "get_property_list", "Dictionary" },
		{ "get_method_list", "Dictionary" },
		{ "get_signal_list", "Dictionary" },
		{ "get_signal_connection_list", "Dictionary" },
		{ "get_incoming_connections", "Dictionary" },
	};
	for (const auto &l : lists) {
		const MethodBind *list = ClassDB::get_method("Object", l.method);
		ASSERT_NE(list, nullptr) << l.method;
		EXPECT_EQ(list->get_return_info().type, Variant::ARRAY) << l.method;
		EXPECT_EQ(list->get_return_info().hint, PROPERTY_HINT_ARRAY_TYPE) << l.method;
		EXPECT_EQ(list->get_return_info().hint_string, l.element) << l.method;
	}

	// The three variable-argument methods each declare their one named argument.
	struct Vararg {
		const char *name;
		const char *argument;
	};
	const Vararg varargs[] = {
		{ "emit_signal", "signal" },
		{ "call", "method" },
		{ "call_deferred", "method" },
	};
	for (const Vararg &v : varargs) {
		MethodInfo mi;
		ASSERT_TRUE(ClassDB::get_method_info("Object", v.name, &mi, true)) << v.name;
		EXPECT_TRUE(mi.flags & METHOD_FLAG_VARARG) << v.name;
		ASSERT_EQ(mi.arguments.size(), 1) << v.name;
		EXPECT_EQ(mi.arguments.front()->get().name, v.argument);
		EXPECT_EQ(mi.arguments.front()->get().type, Variant::STRING_NAME);
	}
	MethodInfo emit;
	ClassDB::get_method_info("Object", "emit_signal", &emit, true);
	EXPECT_EQ(emit.return_val.class_name, StringName("Error"));
	MethodInfo call;
	ClassDB::get_method_info("Object", "call", &call, true);
	EXPECT_EQ(call.return_val.type, Variant::NIL);
	EXPECT_TRUE(call.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

TEST_F(ObjectBind, SignalsAndConstants) {
	EXPECT_TRUE(ClassDB::has_signal("Object", "script_changed"));
	EXPECT_TRUE(ClassDB::has_signal("Object", "property_list_changed"));

	List<StringName> flags;
	ClassDB::get_enum_constants("Object", "ConnectFlags", &flags, true);
	std::vector<std::pair<std::string, int64_t>> listed;
	for (const StringName &flag : flags) {
		listed.push_back({ String(flag).utf8().get_data(), ClassDB::get_integer_constant("Object", flag) });
	}
	EXPECT_EQ(listed, (std::vector<std::pair<std::string, int64_t>> { { "CONNECT_DEFERRED", 1 }, { "CONNECT_PERSIST", 2 }, { "CONNECT_ONE_SHOT", 4 }, { "CONNECT_REFERENCE_COUNTED", 8 } }));

	const char *notifications[] = { "NOTIFICATION_POSTINITIALIZE", "NOTIFICATION_PREDELETE", "NOTIFICATION_EXTENSION_RELOADED" };
	for (int i = 0; i < 3; i++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Object", notifications[i], &found), i);
		EXPECT_TRUE(found);
		EXPECT_TRUE(ClassDB::get_integer_constant_enum("Object", notifications[i], true).is_empty());
	}
}

TEST_F(ObjectBind, DefaultsFillMissingArguments) {
	ObjectBindTestNotified *obj = memnew(ObjectBindTestNotified);
	Callable::CallError ce;

	// get_meta's default is null: an absent name is reported and null returned.
	{
		ReportCapture capture;
		const Variant meta = object_test_call(obj, "get_meta", { "absent" }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(meta.get_type(), Variant::NIL);
		EXPECT_EQ(capture.count(), 1u);
	}

	obj->received.clear();
	object_test_call(obj, "notification", { 77 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->received, (std::vector<int> { 77 }));

	// connect with two arguments makes a plain connection.
	Ref<ObjectTestScript> scr;
	scr.instantiate();
	scr->methods[StringName("on_changed")] = 0;
	Object *target = memnew(Object);
	target->set_script(scr);
	const Variant result = object_test_call(obj, "connect", { "property_list_changed", Callable(target, "on_changed") }, ce);
	EXPECT_EQ(int(result), int(OK));
	List<Object::Connection> connections;
	obj->get_signal_connection_list("property_list_changed", &connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().flags, 0u);

	object_test_call(obj, "notify_property_list_changed", {}, ce);
	EXPECT_EQ(scr->calls, (std::vector<std::string> { "on_changed:" }));

	memdelete(target);
	memdelete(obj);
}

TEST_F(ObjectBind, VariableArgumentMethods) {
	Object *obj = memnew(Object);
	Callable::CallError ce;

	// "call" with only the method name.
	EXPECT_EQ(String(object_test_call(obj, "call", { "get_class" }, ce)), "Object");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(bool(object_test_call(obj, "call", { StringName("is_class"), "Object" }, ce)));

	object_test_call(obj, "call", { 5 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));

	ce = Callable::CallError();
	object_test_call(obj, "call", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);

	// "call_deferred" returns at once; the call runs at the flush.
	{
		MessageQueue queue;
		const Variant immediate = object_test_call(obj, "call_deferred", { "set_meta", "later", 3 }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(immediate.get_type(), Variant::NIL);
		EXPECT_FALSE(obj->has_meta("later"));
		queue.flush();
		EXPECT_EQ(int(obj->get_meta("later", 0)), 3);
	}

	// "emit_signal" refuses a call without a signal name.
	{
		ReportCapture capture;
		const Variant err = object_test_call(obj, "emit_signal", {}, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(int(err), int(ERR_INVALID_PARAMETER));
		object_test_call(obj, "emit_signal", { 1.5 }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(int(object_test_call(obj, "emit_signal", { "script_changed" }, ce)), int(ERR_UNAVAILABLE));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	memdelete(obj);
}

} // namespace
