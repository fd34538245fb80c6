#include "platform/register_platform_apis.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "platform/android/api/android_api.h"
#include "platform/web/api/web_api.h"

#include <gtest/gtest.h>

namespace test_platform_apis {

class PlatformApis : public testing::Test {
protected:
	Engine engine;
	void SetUp() override { register_platform_apis(); }
	void TearDown() override { unregister_platform_apis(); }
};

TEST_F(PlatformApis, BridgesAreRegisteredAndAnswerEmpty) {
	EXPECT_TRUE(engine.has_singleton("JavaClassWrapper"));
	EXPECT_TRUE(engine.has_singleton("JavaScriptBridge"));
	for (const char *name : { "JNISingleton", "JavaClass", "JavaObject", "JavaClassWrapper" }) {
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	EXPECT_FALSE(ClassDB::can_instantiate("JavaScriptBridge"));
	EXPECT_FALSE(ClassDB::can_instantiate("JavaScriptObject"));

	Object *wrapper = engine.get_singleton_object("JavaClassWrapper");
	EXPECT_EQ(wrapper->call("wrap", "java.lang.String").get_validated_object(), nullptr);
	EXPECT_EQ(wrapper->call("get_exception").get_validated_object(), nullptr);
	Object *bridge = engine.get_singleton_object("JavaScriptBridge");
	EXPECT_EQ(bridge->call("eval", "1 + 1"), Variant());
	EXPECT_EQ(bridge->call("eval", "1 + 1", true), Variant());
	EXPECT_EQ(int(bridge->call("pwa_update")), int(ERR_UNAVAILABLE));
	EXPECT_FALSE(bool(bridge->call("pwa_needs_update")));
	EXPECT_FALSE(bool(bridge->call("is_js_buffer", Variant())));
	EXPECT_TRUE(PackedByteArray(bridge->call("js_buffer_to_packed_byte_array", Variant())).is_empty());
	EXPECT_TRUE(ClassDB::has_signal("JavaScriptBridge", "pwa_update_available"));
}

TEST_F(PlatformApis, CreateObjectChecksItsFirstArgumentOnly) {
	JavaScriptBridge *bridge = JavaScriptBridge::get_singleton();
	struct Case {
		std::vector<Variant> arguments;
		Callable::CallError::Error error;
	} cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS },
		{ { 5 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT },
		{ { "Array" }, Callable::CallError::CALL_OK },
		{ { StringName("Array"), 3 }, Callable::CallError::CALL_OK },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> pointers;
		for (const Variant &argument : c.arguments) {
			pointers.push_back(&argument);
		}
		Callable::CallError error;
		const Variant result = bridge->_create_object_bind(pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(result.get_type(), Variant::OBJECT);
		EXPECT_EQ(result.get_validated_object(), nullptr);
	}
}

TEST_F(PlatformApis, JavaClassAnswersByNameCallsWithNil) {
	Ref<JavaClass> java_class;
	java_class.instantiate();
	Callable::CallError error;
	EXPECT_EQ(java_class->callp("get_java_class_name", nullptr, 0, error), Variant());
	EXPECT_EQ(java_class->callp("no_such_method", nullptr, 0, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ClassDB::get_method("JavaClass", "get_java_class_name")->call(java_class.ptr(), nullptr, 0, error), Variant(String()));

	Object *jni = ClassDB::instantiate("JNISingleton");
	ASSERT_NE(jni, nullptr);
	jni->callp("no_such_method", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	memdelete(jni);
}

TEST_F(PlatformApis, AScriptMadeWrapperHandsTheSingletonBack) {
	JavaClassWrapper *registered = JavaClassWrapper::get_singleton();
	Object *second = ClassDB::instantiate("JavaClassWrapper");
	EXPECT_EQ(JavaClassWrapper::get_singleton(), second);
	EXPECT_EQ(engine.get_singleton_object("JavaClassWrapper"), registered);
	memdelete(second);
	EXPECT_EQ(JavaClassWrapper::get_singleton(), registered);
}

TEST(PlatformApisTeardown, UnregisteringRemovesTheNamesOfTheFreedObjects) {
	Engine engine;
	register_platform_apis();
	unregister_platform_apis();
	EXPECT_FALSE(engine.has_singleton("JavaClassWrapper"));
	EXPECT_FALSE(engine.has_singleton("JavaScriptBridge"));
	EXPECT_EQ(JavaClassWrapper::get_singleton(), nullptr);
	EXPECT_EQ(JavaScriptBridge::get_singleton(), nullptr);
}

} // namespace test_platform_apis
