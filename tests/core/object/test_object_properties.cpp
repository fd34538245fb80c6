#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A class with a registered property "shared" (through accessors), and its own handlers (_set,
// _get) that answer "shared" too, plus "own". Each provider writes where the test can see it.
class PropertiesTestObject : public Object {
	OVCLASS(PropertiesTestObject, Object);

public:
	Variant registry_value;
	HashMap<StringName, Variant> own_values;
	std::vector<std::string> handler_log;

	void set_shared(const Variant &p_value) { registry_value = p_value; }
	Variant get_shared() const { return registry_value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_shared", "value"), &PropertiesTestObject::set_shared);
		ClassDB::bind_method(D_METHOD("get_shared"), &PropertiesTestObject::get_shared);
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "shared", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_shared", "get_shared");
	}

	bool _set(const StringName &p_name, const Variant &p_value) {
		handler_log.push_back("set:" + std::string(String(p_name).utf8().get_data()));
		if (p_name == StringName("own") || p_name == StringName("shared")) {
			own_values[p_name] = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *value = own_values.getptr(p_name);
		if (!value) {
			return false;
		}
		r_ret = *value;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "own"));
	}
};

Ref<ObjectTestScript> properties_test_script(std::initializer_list<const char *> p_members) {
	Ref<ObjectTestScript> scr;
	scr.instantiate();
	for (const char *member : p_members) {
		scr->members[StringName(member)] = Variant();
	}
	return scr;
}

std::vector<std::string> properties_test_names(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		names.push_back(pi.name.utf8().get_data());
	}
	return names;
}

const PropertyInfo *properties_test_find(const List<PropertyInfo> &p_list, const char *p_name) {
	for (const PropertyInfo &pi : p_list) {
		if (pi.name == p_name) {
			return &pi;
		}
	}
	return nullptr;
}

} // namespace

/* Providers. */

TEST(ObjectProperties, GetAsksTheProvidersInOrder) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	Ref<ObjectTestScript> scr = properties_test_script({ "shared" });
	ScriptInstance *instance = scr->instance_create(obj);
	instance->set("shared", 1);
	obj->set_script_instance(instance);
	obj->set_shared(2);
	obj->own_values[StringName("shared")] = 3;
	obj->own_values[StringName("own")] = 4;

	// The script first, then the registry, then the class's own handler.
	bool valid = false;
	EXPECT_EQ(int(obj->get("shared", &valid)), 1);
	EXPECT_TRUE(valid);
	obj->set_script_instance(nullptr);
	EXPECT_EQ(int(obj->get("shared", &valid)), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->get("own", &valid)), 4);
	EXPECT_TRUE(valid);

	// "script" is reserved for the script itself.
	obj->set_script_instance(scr->instance_create(obj));
	EXPECT_EQ(obj->get("script", &valid).get_validated_object(), scr.ptr());
	EXPECT_TRUE(valid);

	// The flag starts true, so a read that leaves it alone fails the test.
	valid = true;
	EXPECT_EQ(obj->get("unknown", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	obj->get("metadata/absent", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(obj->get("unknown").get_type(), Variant::NIL);

	memdelete(obj);
}

/* Property lists. */

TEST(ObjectProperties, PropertyListOrder) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	Ref<ObjectTestScript> scr = properties_test_script({ "from_script" });
	obj->set_script_instance(scr->instance_create(obj));

	List<PropertyInfo> forward;
	obj->get_property_list(&forward);
	EXPECT_EQ(properties_test_names(forward), (std::vector<std::string> { "PropertiesTestObject", "shared", "own", "script", "from_script" }));

	// Reversed, the script's properties come first.
	List<PropertyInfo> reversed;
	obj->get_property_list(&reversed, true);
	EXPECT_EQ(properties_test_names(reversed), (std::vector<std::string> { "from_script", "PropertiesTestObject", "shared", "own", "script" }));

	const PropertyInfo *script_entry = properties_test_find(forward, "script");
	ASSERT_NE(script_entry, nullptr);
	EXPECT_EQ(script_entry->type, Variant::OBJECT);
	EXPECT_EQ(script_entry->hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(script_entry->hint_string, "Script");
	EXPECT_EQ(script_entry->usage, 1048582u);

	memdelete(obj);
}

TEST(ObjectProperties, AScriptHasNoScriptProperty) {
	Ref<ObjectTestScript> scr = properties_test_script({});
	List<PropertyInfo> list;
	scr->get_property_list(&list);
	EXPECT_EQ(properties_test_find(list, "script"), nullptr);
}

TEST(ObjectProperties, ValidationAndRevertEndWithTheScript) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	Ref<ObjectTestScript> scr = properties_test_script({ "speed" });
	scr->members[StringName("speed")] = 4;
	ScriptInstance *instance = scr->instance_create(obj);
	instance->set("speed", 9);
	obj->set_script_instance(instance);

	PropertyInfo pi(Variant::INT, "speed", PROPERTY_HINT_NONE, "base");
	obj->validate_property(pi);
	EXPECT_EQ(pi.hint_string, "base+script");

	EXPECT_TRUE(obj->property_can_revert("speed"));
	EXPECT_EQ(int(obj->property_get_revert("speed")), 4);
	EXPECT_FALSE(obj->property_can_revert("unknown"));
	EXPECT_EQ(obj->property_get_revert("unknown").get_type(), Variant::NIL);

	memdelete(obj);
}

/* Metadata. */

TEST(ObjectMetadata, ReadsOfAbsentNames) {
	Object *obj = memnew(Object);
	ReportCapture capture;

	EXPECT_EQ(int(obj->get_meta("absent", 7)), 7);
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(obj->get_meta("absent").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "The object does not have any 'meta' values with the key 'absent'.");

	EXPECT_FALSE(obj->has_meta("absent"));

	memdelete(obj);
}

/* Scripts. */

TEST(ObjectScript, InstallingAnInstanceTakesItsScript) {
	Object *obj = memnew(Object);
	Ref<ObjectTestScript> scr = properties_test_script({});
	ScriptInstance *instance = scr->instance_create(obj);

	obj->set_script_instance(instance);
	EXPECT_EQ(obj->get_script_instance(), instance);
	EXPECT_EQ(obj->get_script().get_validated_object(), scr.ptr());

	obj->set_script_instance(nullptr);
	EXPECT_EQ(obj->get_script_instance(), nullptr);
	EXPECT_EQ(obj->get_script().get_type(), Variant::NIL);

	memdelete(obj);
}
