#pragma once

// Helpers shared by the translation tests: a fixture that owns a translation server (lookups and
// locale standardization need one), a main loop that counts translation-change notifications with
// an OS that hands it out, and builders of small translations.

#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/string/translation_server.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace translation_test_support {

class RecordingMainLoop : public MainLoop {
	OVCLASS(RecordingMainLoop, MainLoop);

public:
	int translation_changes = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			translation_changes++;
		}
	}
};

// An OS whose main loop is the given one (or none).
class MainLoopOS : public TestOS {
public:
	MainLoop *main_loop = nullptr;
	MainLoop *get_main_loop() const override { return main_loop; }
};

class TranslationServerFixture : public testing::Test {
protected:
	TranslationServer *server = nullptr;

	void SetUp() override { server = memnew(TranslationServer); }
	void TearDown() override { memdelete(server); }
};

inline Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> translation;
	translation.instantiate();
	translation->set_locale(p_locale);
	for (const std::pair<const char *, const char *> &message : p_messages) {
		translation->add_message(StringName(String::utf8(message.first)), StringName(String::utf8(message.second)));
	}
	return translation;
}

inline std::string utf8_of(const StringName &p_name) {
	return ustring_test_support::utf8_of(String(p_name));
}

// One method as the class registers it for scripts.
struct BoundMethod {
	const char *name;
	int arguments;
	int defaults;
	bool is_const;
	Variant::Type returns;
};

// The class's own script-visible methods, in registration order.
inline void expect_bound_methods(const char *p_class, const std::vector<BoundMethod> &p_expected) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	ASSERT_EQ((size_t)methods.size(), p_expected.size()) << p_class;
	size_t i = 0;
	for (const MethodInfo &method : methods) {
		const BoundMethod &expected = p_expected[i++];
		EXPECT_EQ(ustring_test_support::utf8_of(method.name), expected.name) << p_class;
		EXPECT_EQ(method.arguments.size(), expected.arguments) << expected.name;
		EXPECT_EQ(method.default_arguments.size(), expected.defaults) << expected.name;
		EXPECT_EQ((method.flags & METHOD_FLAG_CONST) != 0, expected.is_const) << expected.name;
		EXPECT_EQ(method.return_val.type, expected.returns) << expected.name;
	}
}

struct RegisteredProperty {
	const char *name;
	Variant::Type type;
	uint32_t usage;
};

// The class's own registered properties, in registration order.
inline void expect_registered_properties(const char *p_class, const std::vector<RegisteredProperty> &p_expected) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list(p_class, &properties, true);
	ASSERT_EQ((size_t)properties.size(), p_expected.size()) << p_class;
	size_t i = 0;
	for (const PropertyInfo &property : properties) {
		const RegisteredProperty &expected = p_expected[i++];
		EXPECT_EQ(ustring_test_support::utf8_of(property.name), expected.name) << p_class;
		EXPECT_EQ(property.type, expected.type) << expected.name;
		EXPECT_EQ(property.hint, PROPERTY_HINT_NONE) << expected.name;
		EXPECT_EQ(property.usage, expected.usage) << expected.name;
	}
}

} // namespace translation_test_support
