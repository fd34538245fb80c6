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

TEST(ObjectProperties, SetAndGetAskTheProvidersInOrder) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	Ref<ObjectTestScript> scr = properties_test_script({ "shared", "metadata/m" });
	obj->set_meta("m", 1);

	// The script comes first, even before a registered property and the metadata.
	obj->set_script(scr);
	bool valid = false;
	obj->set("shared", 10, &valid);
	EXPECT_TRUE(valid);
	obj->set("metadata/m", 11, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->get("shared")), 10);
	EXPECT_EQ(obj->registry_value.get_type(), Variant::NIL);
	EXPECT_EQ(int(obj->get_meta("m")), 1);
	EXPECT_TRUE(obj->handler_log.empty());

	// Without the script, the registry answers before the class's own handler.
	obj->set_script(Variant());
	obj->set("shared", 20, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->registry_value), 20);
	EXPECT_EQ(int(obj->get("shared")), 20);
	EXPECT_FALSE(obj->own_values.has("shared"));

	// The metadata answers before the class's own handler; what nobody else knows goes to it.
	obj->set("metadata/m", 21, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->get_meta("m")), 21);
	obj->set("own", 22, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->get("own")), 22);
	EXPECT_EQ(obj->handler_log, (std::vector<std::string> { "set:own" }));

	// "script" is reserved for the script itself.
	obj->set("script", scr, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->get("script").get_validated_object(), scr.ptr());
	EXPECT_NE(obj->get_script_instance(), nullptr);

	memdelete(obj);
}

TEST(ObjectProperties, ValidityIsReportedWithAndWithoutTheFlag) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);

	struct Case {
		const char *name;
		bool valid;
	};
	const Case cases[] = {
		{ "shared", true },
		{ "own", true },
		{ "metadata/fresh", true },
		{ "metadata/1bad", false },
		{ "unknown", false },
	};

	ReportCapture capture;
	for (const Case &c : cases) {
		// The flag starts opposite to the answer, so a call that leaves it alone fails the test.
		bool valid = !c.valid;
		obj->set(c.name, 5, &valid);
		EXPECT_EQ(valid, c.valid) << "set " << c.name;
		obj->set(c.name, 6);

		valid = !c.valid;
		const Variant read = obj->get(c.name, &valid);
		EXPECT_EQ(valid, c.valid) << "get " << c.name;
		if (c.valid) {
			EXPECT_EQ(int(read), 6) << c.name;
		} else {
			EXPECT_EQ(read.get_type(), Variant::NIL) << c.name;
		}
		EXPECT_EQ(obj->get(c.name).get_type(), c.valid ? Variant::INT : Variant::NIL) << c.name;
	}
	// The refused metadata name was reported by both sets and stored nowhere.
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_FALSE(obj->has_meta("1bad"));

	memdelete(obj);
}

TEST(ObjectProperties, KeyedAccessTakesOnlyTextKeys) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);

	bool valid = false;
	obj->setvar(String("own"), 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->getvar(StringName("own"), &valid)), 3);
	EXPECT_TRUE(valid);

	// Any other key names nothing, and the flag says so.
	valid = true;
	obj->setvar(7, 4, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(obj->getvar(7, &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(obj->getvar(String("unknown"), &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Without a flag the calls still work.
	obj->setvar(StringName("own"), 8);
	EXPECT_EQ(int(obj->getvar(String("own"))), 8);

	memdelete(obj);
}

TEST(ObjectProperties, KeyedAccessThroughAValueReportsFailureEitherWay) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	Variant value = obj;

	struct Case {
		const char *key;
		bool valid;
	};
	const Case cases[] = { { "own", true }, { "unknown", false } };
	for (const Case &c : cases) {
		for (const bool with_flag : { true, false }) {
			bool valid = !c.valid;
			Variant::VariantSetError set_error = Variant::SET_INDEX_OUT_OF_BOUNDS;
			value.set(StringName(c.key), 1, with_flag ? &valid : nullptr, &set_error);
			EXPECT_EQ(set_error, c.valid ? Variant::SET_OK : Variant::SET_KEY_FAILED) << c.key << with_flag;

			Variant::VariantGetError get_error = Variant::GET_INDEX_OUT_OF_BOUNDS;
			value.get(StringName(c.key), with_flag ? &valid : nullptr, &get_error);
			EXPECT_EQ(get_error, c.valid ? Variant::GET_OK : Variant::GET_KEY_FAILED) << c.key << with_flag;
			if (with_flag) {
				EXPECT_EQ(valid, c.valid) << c.key;
			}
		}
	}

	memdelete(obj);
}

/* The native extension provider. */

namespace {

// The callbacks of a native extension class built on PropertiesTestObject: its instance data is a
// map of the names it answers for ("shared" and "ext"), and every callback is counted.
struct PropertiesTestExtension {
	HashMap<StringName, Variant> values;
	OVExtensionPropertyInfo listed[1] = {};
	StringName listed_name = "ext";
	StringName listed_class;
	String listed_hint;
	int lists_freed = 0;
	bool freed = false;

	static PropertiesTestExtension *of(OVExtensionClassInstancePtr p_instance) { return static_cast<PropertiesTestExtension *>(p_instance); }

	static OVExtensionBool set(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value) {
		Variant *value = of(p_instance)->values.getptr(*static_cast<const StringName *>(p_name));
		if (!value) {
			return false;
		}
		*value = *static_cast<const Variant *>(p_value);
		return true;
	}
	static OVExtensionBool get(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret) {
		const Variant *value = of(p_instance)->values.getptr(*static_cast<const StringName *>(p_name));
		if (!value) {
			return false;
		}
		*static_cast<Variant *>(r_ret) = *value;
		return true;
	}
	static const OVExtensionPropertyInfo *get_property_list(OVExtensionClassInstancePtr p_instance, uint32_t *r_count) {
		PropertiesTestExtension *self = of(p_instance);
		self->listed[0].type = Variant::INT;
		self->listed[0].name = &self->listed_name;
		self->listed[0].class_name = &self->listed_class;
		self->listed[0].hint = PROPERTY_HINT_NONE;
		self->listed[0].hint_string = &self->listed_hint;
		self->listed[0].usage = PROPERTY_USAGE_DEFAULT;
		*r_count = 1;
		return self->listed;
	}
	static void free_property_list2(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count) {
		of(p_instance)->lists_freed++;
	}
	static OVExtensionBool property_can_revert(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name) {
		return *static_cast<const StringName *>(p_name) == StringName("ext");
	}
	static OVExtensionBool property_get_revert(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret) {
		if (*static_cast<const StringName *>(p_name) != StringName("ext")) {
			return false;
		}
		*static_cast<Variant *>(r_ret) = 100;
		return true;
	}
	// Its text is used even though it says it is not valid.
	static void to_string(OVExtensionClassInstancePtr p_instance, OVExtensionBool *r_is_valid, OVExtensionStringPtr p_out) {
		*r_is_valid = false;
		*static_cast<String *>(p_out) = "extension text";
	}
	static void free_instance(void *p_class_userdata, OVExtensionClassInstancePtr p_instance) { of(p_instance)->freed = true; }
};

ObjectOVExtension &properties_test_extension_class() {
	static ObjectOVExtension ext;
	if (ext.class_name == StringName()) {
		ext.class_name = "PropertiesTestExt";
		ext.parent_class_name = "PropertiesTestObject";
		ext.set = &PropertiesTestExtension::set;
		ext.get = &PropertiesTestExtension::get;
		ext.get_property_list = &PropertiesTestExtension::get_property_list;
		ext.free_property_list2 = &PropertiesTestExtension::free_property_list2;
		ext.property_can_revert = &PropertiesTestExtension::property_can_revert;
		ext.property_get_revert = &PropertiesTestExtension::property_get_revert;
		ext.to_string = &PropertiesTestExtension::to_string;
		ext.free_instance = &PropertiesTestExtension::free_instance;
	}
	return ext;
}

// An object of the extension class, with its instance data.
struct ObjectExtensionProperties : public testing::Test {
	PropertiesTestExtension data;
	PropertiesTestObject *obj = nullptr;

	void SetUp() override {
		ClassDB::register_class<PropertiesTestObject>();
		ClassDB::register_extension_class(&properties_test_extension_class());
		data.values[StringName("shared")] = 0;
		data.values[StringName("ext")] = 0;
		obj = memnew(PropertiesTestObject);
		ClassDB::set_object_extension_instance(obj, "PropertiesTestExt", &data);
		ASSERT_EQ(obj->get_class_name(), StringName("PropertiesTestExt"));
	}
	void TearDown() override {
		memdelete(obj);
		EXPECT_TRUE(data.freed);
		ClassDB::unregister_extension_class("PropertiesTestExt");
	}
};

TEST_F(ObjectExtensionProperties, TheExtensionAnswersAfterTheScriptAndBeforeTheRegistry) {
	obj->set_script(properties_test_script({ "shared" }));
	bool valid = false;
	obj->set("shared", 1, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(data.values[StringName("shared")]), 0);

	obj->set_script(Variant());
	obj->set("shared", 2, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(data.values[StringName("shared")]), 2);
	EXPECT_EQ(obj->registry_value.get_type(), Variant::NIL);
	EXPECT_EQ(int(obj->get("shared")), 2);

	// What the extension does not know reaches the registry and the class's own handler.
	obj->set("own", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(obj->get("own")), 3);
}

TEST_F(ObjectExtensionProperties, ListsRevertsAndText) {
	List<PropertyInfo> list;
	obj->get_property_list(&list);
	EXPECT_EQ(properties_test_names(list), (std::vector<std::string> { "PropertiesTestExt", "ext", "PropertiesTestObject", "shared", "own", "script" }));
	const PropertyInfo *category = properties_test_find(list, "PropertiesTestExt");
	ASSERT_NE(category, nullptr);
	EXPECT_EQ(category->usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(category->hint_string, "PropertiesTestExt");
	EXPECT_EQ(data.lists_freed, 1);

	EXPECT_TRUE(obj->property_can_revert("ext"));
	EXPECT_EQ(int(obj->property_get_revert("ext")), 100);
	EXPECT_FALSE(obj->property_can_revert("shared"));

	EXPECT_EQ(obj->to_string(), "extension text");
}

} // namespace

/* Property lists. */

TEST(ObjectProperties, PropertyListOrder) {
	PropertiesTestObject *obj = memnew(PropertiesTestObject);
	obj->set_script(properties_test_script({ "from_script" }));
	obj->set_meta("tag", 1);

	List<PropertyInfo> forward;
	obj->get_property_list(&forward);
	EXPECT_EQ(properties_test_names(forward), (std::vector<std::string> { "PropertiesTestObject", "shared", "own", "script", "from_script", "metadata/tag" }));

	// Reversed, the script's properties come first.
	List<PropertyInfo> reversed;
	obj->get_property_list(&reversed, true);
	EXPECT_EQ(properties_test_names(reversed), (std::vector<std::string> { "from_script", "PropertiesTestObject", "shared", "own", "script", "metadata/tag" }));

	const PropertyInfo *script_entry = properties_test_find(forward, "script");
	ASSERT_NE(script_entry, nullptr);
	EXPECT_EQ(script_entry->type, Variant::OBJECT);
	EXPECT_EQ(script_entry->hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(script_entry->hint_string, "Script");
	EXPECT_EQ(script_entry->usage, 1048582u);

	memdelete(obj);
}

TEST(ObjectProperties, MetadataEntriesDescribeTheirValues) {
	Object *obj = memnew(Object);
	Ref<ObjectTestScript> scr = properties_test_script({});
	Ref<RefCounted> plain;
	plain.instantiate();
	obj->set_meta("count", 3);
	obj->set_meta("tex", scr);
	obj->set_meta("other", plain);
	obj->set_meta("nothing", Variant((Object *)nullptr));

	List<PropertyInfo> list;
	obj->get_property_list(&list);

	struct Case {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	};
	const Case cases[] = {
		{ "metadata/count", Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "metadata/tex", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Script", 1048582u },
		{ "metadata/other", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT },
		{ "metadata/nothing", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT },
	};
	for (const Case &c : cases) {
		const PropertyInfo *pi = properties_test_find(list, c.name);
		ASSERT_NE(pi, nullptr) << c.name;
		EXPECT_EQ(pi->type, c.type) << c.name;
		EXPECT_EQ(pi->hint, c.hint) << c.name;
		EXPECT_EQ(pi->hint_string, c.hint_string) << c.name;
		EXPECT_EQ(pi->usage, c.usage) << c.name;
	}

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
	obj->set_script(scr);

	PropertyInfo pi(Variant::INT, "speed", PROPERTY_HINT_NONE, "base");
	obj->validate_property(pi);
	EXPECT_EQ(pi.hint_string, "base+script");

	obj->set("speed", 9);
	EXPECT_TRUE(obj->property_can_revert("speed"));
	EXPECT_EQ(int(obj->property_get_revert("speed")), 4);
	EXPECT_FALSE(obj->property_can_revert("unknown"));
	EXPECT_EQ(obj->property_get_revert("unknown").get_type(), Variant::NIL);

	memdelete(obj);
}

/* Metadata. */

TEST(ObjectMetadata, EntriesKeepTheirAddressesWhileOthersComeAndGo) {
	Object *obj = memnew(Object);
	obj->set_meta("first", 1);

	// Enough entries to make both maps grow several times, then remove most of them again.
	for (int i = 0; i < 200; i++) {
		obj->set_meta(StringName("entry_" + itos(i)), i);
	}
	for (int i = 0; i < 200; i += 3) {
		obj->remove_meta(StringName("entry_" + itos(i)));
	}

	// Writes through the property names reach the entries themselves.
	obj->set("metadata/first", 100);
	obj->set("metadata/entry_1", 101);
	EXPECT_EQ(int(obj->get_meta("first")), 100);
	EXPECT_EQ(int(obj->get_meta("entry_1")), 101);
	EXPECT_EQ(int(obj->get("metadata/entry_199")), 199);
	EXPECT_FALSE(obj->has_meta("entry_0"));
	bool valid = true;
	EXPECT_EQ(obj->get("metadata/entry_0", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Removed names come back at the end of the order.
	obj->set_meta("entry_0", 0);
	List<StringName> names;
	obj->get_meta_list(&names);
	EXPECT_EQ(names.front()->get(), StringName("first"));
	EXPECT_EQ(names.back()->get(), StringName("entry_0"));
	EXPECT_EQ(names.size(), 1 + 200 - 67 + 1);

	memdelete(obj);
}

TEST(ObjectMetadata, NewAndRemovedPublicNamesChangeThePropertyList) {
	Object *obj = memnew(Object);
	std::vector<std::string> log;
	obj->connect("property_list_changed", object_test_handler(&log, 1));

	struct Step {
		const char *what;
		std::function<void()> action;
		size_t signals;
	};
	const Step steps[] = {
		{ "a new name through its property", [&]() { obj->set("metadata/foo", 1); }, 1 },
		{ "the same name again", [&]() { obj->set("metadata/foo", 2); }, 1 },
		{ "a new private name", [&]() { obj->set("metadata/_x", 1); }, 1 },
		{ "a new name", [&]() { obj->set_meta("bar", 1); }, 2 },
		{ "an overwrite", [&]() { obj->set_meta("bar", 3); }, 2 },
		{ "removing an absent name", [&]() { obj->set_meta("absent", Variant()); }, 2 },
		{ "removing a private name", [&]() { obj->remove_meta("_x"); }, 2 },
		{ "removing a public name", [&]() { obj->remove_meta("foo"); }, 3 },
	};
	for (const Step &step : steps) {
		step.action();
		EXPECT_EQ(log.size(), step.signals) << step.what;
	}
	EXPECT_EQ(int(obj->get_meta("bar")), 3);
	EXPECT_FALSE(obj->has_meta("foo"));

	memdelete(obj);
}

TEST(ObjectMetadata, ReadsOfAbsentNames) {
	Object *obj = memnew(Object);
	ReportCapture capture;

	EXPECT_EQ(int(obj->get_meta("absent", 7)), 7);
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(obj->get_meta("absent").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "The object does not have any 'meta' values with the key 'absent'.");

	// Reading a "metadata/" property does not create the entry.
	bool valid = true;
	obj->get("metadata/absent", &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(obj->has_meta("absent"));

	memdelete(obj);
}

TEST(ObjectMetadata, InvalidNamesAreRefused) {
	Object *obj = memnew(Object);
	ReportCapture capture;

	for (const char *name : { "1abc", "with space", "dash-ed", "" }) {
		obj->set_meta(name, 1);
		EXPECT_FALSE(obj->has_meta(name)) << name;
	}
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Invalid metadata identifier: '1abc'.");

	// Nil removes; removing an absent name is not an error.
	obj->set_meta("_private", 1);
	obj->set_meta("_private", Variant());
	obj->remove_meta("never_there");
	EXPECT_FALSE(obj->has_meta("_private"));
	EXPECT_EQ(capture.count(), 4u);

	memdelete(obj);
}

TEST(ObjectMetadata, MergeAndScriptFacingList) {
	Object *source = memnew(Object);
	Object *target = memnew(Object);
	source->set_meta("a", 1);
	source->set_meta("b", "two");
	target->set_meta("b", 0);
	target->set_meta("c", 3);

	target->merge_meta_from(source);
	EXPECT_EQ(int(target->get_meta("a")), 1);
	EXPECT_EQ(object_test_text(target->get_meta("b")), "two");
	EXPECT_EQ(int(target->get_meta("c")), 3);

	List<StringName> names;
	target->get_meta_list(&names);
	EXPECT_EQ(names.size(), 3);
	EXPECT_EQ(names.front()->get(), StringName("b")); // Overwriting keeps the first position.

	memdelete(source);
	memdelete(target);
}

/* Scripts. */

TEST(ObjectScript, AttachReplaceAndDetach) {
	Object *obj = memnew(Object);
	Ref<ObjectTestScript> first = properties_test_script({ "x" });
	Ref<ObjectTestScript> second = properties_test_script({ "y" });

	obj->set_script(first);
	ScriptInstance *instance = obj->get_script_instance();
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(obj->get_script().get_validated_object(), first.ptr());

	// The same script again changes nothing: the instance is kept.
	obj->set_script(first);
	EXPECT_EQ(obj->get_script_instance(), instance);
	EXPECT_EQ(first->instances_created, 1);

	obj->set_script(second);
	EXPECT_EQ(second->instances_created, 1);
	bool valid = false;
	obj->get("y", &valid);
	EXPECT_TRUE(valid);
	obj->get("x", &valid);
	EXPECT_FALSE(valid);

	// A script that cannot make instances is attached without one.
	Ref<ObjectTestScript> placeholder = properties_test_script({});
	placeholder->instantiable = false;
	obj->set_script(placeholder);
	EXPECT_EQ(obj->get_script().get_validated_object(), placeholder.ptr());
	EXPECT_EQ(obj->get_script_instance(), nullptr);

	obj->set_script(Variant());
	EXPECT_EQ(obj->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(obj->get_script_instance(), nullptr);

	memdelete(obj);
}

TEST(ObjectScript, AttachingTellsThePropertyListThenTheScriptChanged) {
	Object *obj = memnew(Object);
	std::vector<std::string> log;
	obj->connect("property_list_changed", object_test_handler(&log, 1));
	obj->connect("script_changed", object_test_handler(&log, 2));

	obj->set_script(properties_test_script({}));
	EXPECT_EQ(log, (std::vector<std::string> { "h1", "h2" }));
	obj->set_script(obj->get_script());
	EXPECT_EQ(log.size(), 2u);
	obj->set_script(Variant());
	EXPECT_EQ(log, (std::vector<std::string> { "h1", "h2", "h1", "h2" }));

	// Installing an instance directly tells nobody.
	Ref<ObjectTestScript> scr = properties_test_script({});
	obj->set_script_instance(scr->instance_create(obj));
	EXPECT_EQ(log.size(), 4u);

	memdelete(obj);
}

TEST(ObjectScript, RefusalsLeaveTheScriptInPlace) {
	Object *obj = memnew(Object);
	Ref<ObjectTestScript> attached = properties_test_script({});
	obj->set_script(attached);
	ScriptInstance *instance = obj->get_script_instance();

	Ref<ObjectTestScript> abstract = properties_test_script({});
	abstract->abstract = true;
	abstract->set_path("res://abstract.ov");
	Ref<RefCounted> not_a_script;
	not_a_script.instantiate();

	ReportCapture capture;
	obj->set_script(5);
	obj->set_script(not_a_script);
	obj->set_script(abstract);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"s.is_null()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(capture.reports[1].message, capture.reports[0].message);
	EXPECT_EQ(capture.reports[2].error, "Condition \"s->is_abstract()\" is true.");
	EXPECT_EQ(capture.reports[2].message, "Cannot set object script. Script 'res://abstract.ov' should not be abstract.");

	EXPECT_EQ(obj->get_script().get_validated_object(), attached.ptr());
	EXPECT_EQ(obj->get_script_instance(), instance);
	EXPECT_EQ(abstract->instances_created, 0);

	memdelete(obj);
}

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
