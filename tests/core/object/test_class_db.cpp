#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/object/ref_counted.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A small hierarchy declared through the class glue: properties of every accessor form, a
// signal, integer constants, an enumeration and a bit field.
class ClassDBTestBase : public Object {
	OVCLASS(ClassDBTestBase, Object);

public:
	enum Shape {
		SHAPE_ROUND,
		SHAPE_SQUARE,
	};
	enum Flags {
		FLAG_RED = 1,
		FLAG_BLUE = 2,
	};
	static constexpr int64_t ANSWER = 42;

	static inline int constructed = 0;

	int speed = 5;
	String label = "base";
	int slots[4] = { 0, 0, 0, 0 };
	int late = 0;
	int post_initialize_notifications = 0;
	bool hide_speed = false; // Makes the object a validator that hides "speed".

	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_slot(int p_index, int p_value) { slots[p_index] = p_value; }
	int get_slot(int p_index) const { return slots[p_index]; }
	void set_late(int p_late) { late = p_late; }
	int get_late() const { return late; }

	ClassDBTestBase() { constructed++; }

protected:
	static void _bind_methods();

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			post_initialize_notifications++;
		}
	}

	void _validate_property(PropertyInfo &p_property) const {
		if (hide_speed && p_property.name == "speed") {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	}
};

class ClassDBTestDerived : public ClassDBTestBase {
	OVCLASS(ClassDBTestDerived, ClassDBTestBase);

public:
	enum Shape {
		SHAPE_STAR = 7,
	};
	static constexpr int64_t ANSWER = 7;

protected:
	static void _bind_methods();
};

class ClassDBTestAbstract : public Object {
	OVCLASS(ClassDBTestAbstract, Object);
};

// Declares things to the registry (which takes its lock exclusively) from every place where the
// registry calls out: its constructor, its accessors and its property validation. Were any of them
// run with the registry lock held, the lock would refuse or never come.
class ClassDBTestReentrant : public Object {
	OVCLASS(ClassDBTestReentrant, Object);

public:
	static inline int declarations = 0;
	int value = 0;

	static void declare() {
		ClassDB::add_compatibility_class("ClassDBTestReentrantOld", "ClassDBTestReentrant");
		declarations++;
	}
	void set_value(int p_value) {
		declare();
		value = p_value;
	}
	int get_value() const {
		declare();
		return value;
	}
	ClassDBTestReentrant() { declare(); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ClassDBTestReentrant::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ClassDBTestReentrant::get_value);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
	void _validate_property(PropertyInfo &p_property) const { declare(); }
};

class ClassDBTestVirtual : public Object {
	OVCLASS(ClassDBTestVirtual, Object);
};

} // namespace

VARIANT_ENUM_CAST(ClassDBTestBase::Shape)
VARIANT_BITFIELD_CAST(ClassDBTestBase::Flags)
VARIANT_ENUM_CAST(ClassDBTestDerived::Shape)

namespace {

void ClassDBTestBase::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_speed", "speed"), &ClassDBTestBase::set_speed);
	ClassDB::bind_method(D_METHOD("get_speed"), &ClassDBTestBase::get_speed);
	ClassDB::bind_method(D_METHOD("set_label", "label"), &ClassDBTestBase::set_label);
	ClassDB::bind_method(D_METHOD("get_label"), &ClassDBTestBase::get_label);
	ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &ClassDBTestBase::set_slot);
	ClassDB::bind_method(D_METHOD("get_slot", "index"), &ClassDBTestBase::get_slot);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	ADD_GROUP("Looks", "look_");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	ADD_SUBGROUP_INDENT("Deep", "deep_", 2);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_3"), "set_slot", "get_slot", 3);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "write_only"), "set_speed", "");
	// Declared before its accessors are bound: they are then called by name.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "late", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_late", "get_late");
	ClassDB::bind_method(D_METHOD("set_late", "late"), &ClassDBTestBase::set_late);
	ClassDB::bind_method(D_METHOD("get_late"), &ClassDBTestBase::get_late);

	ADD_SIGNAL(MethodInfo("moved", PropertyInfo(Variant::VECTOR2, "to")));
	ADD_SIGNAL(MethodInfo("stopped"));

	BIND_CONSTANT(ANSWER);
	BIND_ENUM_CONSTANT(SHAPE_ROUND);
	BIND_ENUM_CONSTANT(SHAPE_SQUARE);
	BIND_BITFIELD_FLAG(FLAG_RED);
	BIND_BITFIELD_FLAG(FLAG_BLUE);
}

void ClassDBTestDerived::_bind_methods() {
	ADD_SIGNAL(MethodInfo("sparkled"));
	BIND_CONSTANT(ANSWER);
	BIND_ENUM_CONSTANT(SHAPE_STAR);
}

class ClassDBTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<ClassDBTestBase>();
		ClassDB::register_class<ClassDBTestDerived>();
		ClassDB::register_abstract_class<ClassDBTestAbstract>();
		ClassDB::register_class<ClassDBTestVirtual>(true);
		ClassDB::register_class<ClassDBTestReentrant>();
	}
};

std::vector<std::string> class_db_test_names(const List<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).utf8().get_data());
	}
	return out;
}

std::vector<std::string> class_db_test_names(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).utf8().get_data());
	}
	return out;
}

TEST_F(ClassDBTest, InheritanceQueries) {
	EXPECT_TRUE(ClassDB::class_exists("ClassDBTestDerived"));
	EXPECT_FALSE(ClassDB::class_exists("ClassDBTestNowhere"));

	EXPECT_TRUE(ClassDB::is_parent_class("ClassDBTestDerived", "ClassDBTestDerived"));
	EXPECT_TRUE(ClassDB::is_parent_class("ClassDBTestDerived", "ClassDBTestBase"));
	EXPECT_TRUE(ClassDB::is_parent_class("ClassDBTestDerived", "Object"));
	EXPECT_FALSE(ClassDB::is_parent_class("ClassDBTestBase", "ClassDBTestDerived"));
	EXPECT_FALSE(ClassDB::is_parent_class("ClassDBTestNowhere", "ClassDBTestNowhere"));

	EXPECT_EQ(ClassDB::get_parent_class("ClassDBTestDerived"), StringName("ClassDBTestBase"));
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("Object"), StringName());

	Vector<StringName> chain;
	chain.push_back("Before");
	EXPECT_TRUE(ClassDB::get_inheritance_chain_nocheck("ClassDBTestDerived", chain));
	EXPECT_EQ(class_db_test_names(chain), (std::vector<std::string> { "Before", "ClassDBTestDerived", "ClassDBTestBase", "Object" }));
	EXPECT_FALSE(ClassDB::get_inheritance_chain_nocheck("ClassDBTestNowhere", chain));
	EXPECT_EQ(chain.size(), 4);

	List<StringName> inheriters;
	ClassDB::get_inheriters_from_class("ClassDBTestBase", &inheriters);
	EXPECT_EQ(class_db_test_names(inheriters), (std::vector<std::string> { "ClassDBTestDerived" }));

	ReportCapture capture;
	EXPECT_EQ(ClassDB::get_parent_class("ClassDBTestNowhere"), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Cannot get class 'ClassDBTestNowhere'.");
	EXPECT_EQ(capture.reports[0].file, "core/object/class_db.cpp");
}

TEST_F(ClassDBTest, ClassListSortsOldAndNewNamesTogether) {
	List<StringName> names;
	names.push_back("ZZZ last");
	names.push_back("AAA first");
	ClassDB::get_class_list(&names);
	const std::vector<std::string> sorted = class_db_test_names(names);
	ASSERT_GE(sorted.size(), 6u);
	EXPECT_EQ(sorted.front(), "AAA first");
	EXPECT_EQ(sorted.back(), "ZZZ last");
	EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
	EXPECT_NE(std::find(sorted.begin(), sorted.end(), "ClassDBTestBase"), sorted.end());
}

TEST_F(ClassDBTest, AddingAClassTwiceKeepsTheFirstRecord) {
	ClassDB::ClassInfo *before = ClassDB::classes.getptr("ClassDBTestBase");
	const MethodBind *speed = ClassDB::get_method("ClassDBTestBase", "get_speed");
	ReportCapture capture;
	ClassDB::_add_class2("ClassDBTestBase", "ClassDBTestVirtual");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"classes.has(name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBTestBase' already exists.");
	EXPECT_EQ(ClassDB::classes.getptr("ClassDBTestBase"), before);
	EXPECT_EQ(ClassDB::get_parent_class("ClassDBTestBase"), StringName("Object"));
	EXPECT_EQ(ClassDB::get_method("ClassDBTestBase", "get_speed"), speed);
}

TEST_F(ClassDBTest, RecordWithAnUnregisteredParentBehavesAsARoot) {
	ReportCapture capture;
	ClassDB::_add_class2("ClassDBTestOrphan", "ClassDBTestNowhere");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!classes.has(ti.inherits)\" is true.");
	EXPECT_TRUE(ClassDB::class_exists("ClassDBTestOrphan"));
	EXPECT_EQ(ClassDB::get_parent_class("ClassDBTestOrphan"), StringName("ClassDBTestNowhere"));
	EXPECT_FALSE(ClassDB::is_parent_class("ClassDBTestOrphan", "Object"));
	Vector<StringName> chain;
	EXPECT_TRUE(ClassDB::get_inheritance_chain_nocheck("ClassDBTestOrphan", chain));
	EXPECT_EQ(class_db_test_names(chain), (std::vector<std::string> { "ClassDBTestOrphan" }));
	// Only reached through _add_class2: no factory, not exposed.
	EXPECT_FALSE(ClassDB::is_class_exposed("ClassDBTestOrphan"));
	EXPECT_TRUE(ClassDB::is_abstract("ClassDBTestOrphan"));
}

TEST_F(ClassDBTest, InstantiateByName) {
	Object *made = ClassDB::instantiate("ClassDBTestDerived");
	ASSERT_NE(made, nullptr);
	ClassDBTestDerived *derived = Object::cast_to<ClassDBTestDerived>(made);
	ASSERT_NE(derived, nullptr);
	EXPECT_EQ(derived->post_initialize_notifications, 1);
	EXPECT_EQ(made->get_class_name(), StringName("ClassDBTestDerived"));
	memdelete(made);

	Object *raw = ClassDB::instantiate_without_postinitialization("ClassDBTestBase");
	ASSERT_NE(raw, nullptr);
	EXPECT_EQ(Object::cast_to<ClassDBTestBase>(raw)->post_initialize_notifications, 0);
	memdelete(raw);

	Object *same = ClassDB::instantiate_no_placeholders("ClassDBTestVirtual");
	ASSERT_NE(same, nullptr);
	EXPECT_TRUE(same->is_class("ClassDBTestVirtual"));
	memdelete(same);
}

TEST_F(ClassDBTest, AbstractVirtualAndUnknownClasses) {
	EXPECT_FALSE(ClassDB::can_instantiate("ClassDBTestAbstract"));
	EXPECT_TRUE(ClassDB::is_abstract("ClassDBTestAbstract"));
	EXPECT_FALSE(ClassDB::is_virtual("ClassDBTestAbstract"));
	EXPECT_TRUE(ClassDB::is_class_exposed("ClassDBTestAbstract"));

	EXPECT_TRUE(ClassDB::can_instantiate("ClassDBTestVirtual"));
	EXPECT_TRUE(ClassDB::is_virtual("ClassDBTestVirtual"));
	EXPECT_FALSE(ClassDB::is_abstract("ClassDBTestVirtual"));
	EXPECT_FALSE(ClassDB::is_virtual("ClassDBTestBase"));

	ReportCapture capture;
	EXPECT_EQ(ClassDB::instantiate("ClassDBTestAbstract"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti->creation_func\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBTestAbstract' or its base class cannot be instantiated.");

	capture.clear();
	EXPECT_EQ(ClassDB::instantiate("ClassDBTestNowhere"), nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("ClassDBTestNowhere"));
	EXPECT_FALSE(ClassDB::is_abstract("ClassDBTestNowhere"));
	EXPECT_FALSE(ClassDB::is_class_enabled("ClassDBTestNowhere"));
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: false");
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.message, "Cannot get class 'ClassDBTestNowhere'.");
	}
}

TEST_F(ClassDBTest, RetiredClassNamesAreRemapped) {
	ClassDB::add_compatibility_class("ClassDBTestOldName", "ClassDBTestDerived");
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("ClassDBTestOldName"), StringName("ClassDBTestDerived"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("ClassDBTestBase"), StringName("ClassDBTestBase"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("ClassDBTestUnmapped"), StringName("ClassDBTestUnmapped"));
	EXPECT_TRUE(ClassDB::is_class_enabled("ClassDBTestOldName"));

	Object *made = ClassDB::instantiate("ClassDBTestOldName");
	ASSERT_NE(made, nullptr);
	EXPECT_NE(Object::cast_to<ClassDBTestDerived>(made), nullptr);
	memdelete(made);

	// Messages name the class asked for, not its replacement.
	ClassDB::add_compatibility_class("ClassDBTestOldAbstract", "ClassDBTestAbstract");
	ReportCapture capture;
	EXPECT_EQ(ClassDB::instantiate("ClassDBTestOldAbstract"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBTestOldAbstract' or its base class cannot be instantiated.");
}

struct ClassDBTestPrintCapture {
	std::string text;
	PrintHandlerList handler;
	static void _print(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((ClassDBTestPrintCapture *)p_self)->text += std::string(p_string.utf8().get_data()) + "\n";
	}
	ClassDBTestPrintCapture() {
		handler.printfunc = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~ClassDBTestPrintCapture() { remove_print_handler(&handler); }
};

TEST_F(ClassDBTest, ApiTypesAndTheEndOfStartUp) {
	EXPECT_EQ(ClassDB::get_api_type("ClassDBTestBase"), ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), 0u);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EDITOR), 0u);
	{
		ReportCapture capture;
		EXPECT_EQ(ClassDB::get_api_type("ClassDBTestNowhere"), ClassDB::API_NONE);
		EXPECT_EQ(capture.count(), 1u);
	}

	{
		TestOS os;
		os.set_stdout_verbose(true);
		ClassDBTestPrintCapture prints;
		ClassDB::end_core_registration();
		EXPECT_EQ(prints.text, "CORE API HASH: 0\nEDITOR API HASH: 0\n");
	}
	ClassDB::_add_class2("ClassDBTestLate", "Object");
	EXPECT_EQ(ClassDB::get_api_type("ClassDBTestLate"), ClassDB::API_NONE);
	EXPECT_EQ(int(ClassDB::API_NONE), 4);
	ClassDB::set_current_api(ClassDB::API_CORE);

	// Without verbose output nothing is printed.
	{
		TestOS os;
		ClassDBTestPrintCapture prints;
		ClassDB::end_core_registration();
		EXPECT_EQ(prints.text, "");
	}
	ClassDB::set_current_api(ClassDB::API_CORE);
}

TEST_F(ClassDBTest, PropertiesAreSetAndReadThroughTheirAccessors) {
	ClassDBTestDerived *object = memnew(ClassDBTestDerived);
	bool valid = false;

	EXPECT_TRUE(ClassDB::set_property(object, "speed", 11, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->speed, 11);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(object, "speed", value));
	EXPECT_EQ(int(value), 11);

	// Indexed accessors take the index first.
	EXPECT_TRUE(ClassDB::set_property(object, "slot_3", 9, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->slots[3], 9);
	EXPECT_EQ(object->slots[0], 0);
	EXPECT_TRUE(ClassDB::get_property(object, "slot_3", value));
	EXPECT_EQ(int(value), 9);

	// Accessors bound after the declaration are called by name.
	EXPECT_TRUE(ClassDB::set_property(object, "late", 4, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->late, 4);
	EXPECT_TRUE(ClassDB::get_property(object, "late", value));
	EXPECT_EQ(int(value), 4);

	// No getter: found, value untouched.
	value = "untouched";
	EXPECT_TRUE(ClassDB::get_property(object, "write_only", value));
	ASSERT_EQ(value.get_type(), Variant::STRING);
	EXPECT_EQ(*VariantInternal::get_string(&value), String("untouched"));

	// Not a property: not found, valid untouched.
	valid = true;
	EXPECT_FALSE(ClassDB::set_property(object, "nowhere", 1, &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(ClassDB::get_property(object, "nowhere", value));

	EXPECT_TRUE(ClassDB::has_property("ClassDBTestDerived", "speed"));
	EXPECT_FALSE(ClassDB::has_property("ClassDBTestDerived", "speed", true));
	EXPECT_EQ(ClassDB::get_property_setter("ClassDBTestDerived", "slot_3"), StringName("set_slot"));
	EXPECT_EQ(ClassDB::get_property_getter("ClassDBTestDerived", "write_only"), StringName());

	ReportCapture capture;
	EXPECT_FALSE(ClassDB::set_property(nullptr, "speed", 1));
	EXPECT_FALSE(ClassDB::get_property(nullptr, "speed", value));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_object\" is null.");
	memdelete(object);
}

TEST_F(ClassDBTest, OtherNamesReadAsConstantsCallablesAndSignals) {
	ClassDBTestDerived *object = memnew(ClassDBTestDerived);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(object, "ANSWER", value));
	EXPECT_EQ(int64_t(value), 7); // The child's own constant comes first.

	EXPECT_TRUE(ClassDB::get_property(object, "get_speed", value));
	ASSERT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(Callable(value) == Callable(object, "get_speed"));

	EXPECT_TRUE(ClassDB::get_property(object, "moved", value));
	ASSERT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(value).get_name(), StringName("moved"));

	EXPECT_TRUE(ClassDB::get_property(object, "free", value));
	ASSERT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(Callable(value) == Callable(object, "free"));
	memdelete(object);
}

TEST_F(ClassDBTest, PropertyListKeepsGroupsInOrderAndValidatesCopies) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("ClassDBTestBase", &list, true);
	std::vector<std::string> entries;
	for (const PropertyInfo &pi : list) {
		entries.push_back(std::string(pi.name.utf8().get_data()) + "/" + pi.hint_string.utf8().get_data() + "/" + std::to_string(pi.usage));
	}
	const std::vector<std::string> declared = { "speed//6", "Looks/look_/64", "label//6", "Deep/deep_,2/256", "slot_3//6", "write_only//6", "late//0" };
	EXPECT_EQ(entries, declared);

	// The validator adjusts a copy; the stored entry stays as declared.
	ClassDBTestBase *validator = memnew(ClassDBTestBase);
	validator->hide_speed = true;
	List<PropertyInfo> validated;
	ClassDB::get_property_list("ClassDBTestBase", &validated, true, validator);
	EXPECT_EQ(validated.front()->get().usage, uint32_t(PROPERTY_USAGE_NONE));
	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info("ClassDBTestBase", "speed", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_TRUE(ClassDB::get_property_info("ClassDBTestDerived", "speed", &info, false, validator));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
	EXPECT_FALSE(ClassDB::get_property_info("ClassDBTestDerived", "speed", &info, true));
	memdelete(validator);

	// Inherited entries follow the class's own.
	List<PropertyInfo> derived;
	ClassDB::get_property_list("ClassDBTestDerived", &derived);
	EXPECT_EQ(derived.size(), list.size());
}

TEST_F(ClassDBTest, GroupsArraysAndTheirCounts) {
	ClassDB::_add_class2("ClassDBTestArrays", "Object");
	ClassDB::add_property_group("ClassDBTestArrays", "Flat", "flat_", 0);
	ClassDB::add_property_subgroup("ClassDBTestArrays", "Negative", "neg_", -1);
	ClassDB::add_property_array_count("ClassDBTestArrays", "Points", "point_count", "set_point_count", "get_point_count", "point_", PROPERTY_USAGE_STORAGE);
	ClassDB::add_property_array("ClassDBTestArrays", "points", "point_");

	List<PropertyInfo> list;
	ClassDB::get_property_list("ClassDBTestArrays", &list, true);
	ASSERT_EQ(list.size(), 4);
	EXPECT_EQ(list.get(0).hint_string, String("flat_"));
	EXPECT_EQ(list.get(1).hint_string, String("neg_"));
	EXPECT_EQ(list.get(2).type, Variant::INT);
	EXPECT_EQ(list.get(2).usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(String(list.get(2).class_name), String("Points,point_"));
	EXPECT_EQ(list.get(3).usage, uint32_t(PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(String(list.get(3).class_name), String("point_"));
	EXPECT_TRUE(ClassDB::has_property("ClassDBTestArrays", "point_count"));
	EXPECT_FALSE(ClassDB::has_property("ClassDBTestArrays", "points"));

	ReportCapture capture;
	ClassDB::add_property_group("ClassDBTestNowhere", "G", "g_");
	ClassDB::add_property("ClassDBTestNowhere", PropertyInfo(Variant::INT, "x"), "", "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"type\" is null.");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"type\" is null.");
}

TEST_F(ClassDBTest, DefaultValuesAreSampledOnceAndExplicitOnesWin) {
	ClassDB::set_property_default_value("ClassDBTestDerived", "label", "preset");
	const int constructed = ClassDBTestBase::constructed;
	bool valid = false;
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("ClassDBTestDerived", "speed", &valid)), 5);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDBTestBase::constructed, constructed + 1);
	const Variant label = ClassDB::class_get_default_property_value("ClassDBTestDerived", "label", &valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(label.get_type(), Variant::STRING);
	EXPECT_EQ(*VariantInternal::get_string(&label), String("preset"));
	// Not stored or shown: not sampled.
	ClassDB::class_get_default_property_value("ClassDBTestDerived", "late", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ClassDBTestBase::constructed, constructed + 1);

	// Set after sampling: replaces the sampled value.
	ClassDB::set_property_default_value("ClassDBTestDerived", "speed", 8);
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("ClassDBTestDerived", "speed")), 8);

	// An abstract class has no sample: nil, and it is still cached.
	valid = true;
	EXPECT_EQ(ClassDB::class_get_default_property_value("ClassDBTestAbstract", "anything", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(ClassDB::default_values_cached.has("ClassDBTestAbstract"));
}

TEST_F(ClassDBTest, DefaultValuesOfAnEngineSingletonClassAreReadFromTheSingleton) {
	ClassDBTestBase *live = memnew(ClassDBTestBase);
	live->set_speed(11);
	Engine engine;
	engine.add_singleton(Engine::Singleton("ClassDBTestBase", live));
	const int constructed = ClassDBTestBase::constructed;

	bool valid = false;
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("ClassDBTestBase", "speed", &valid)), 11);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDBTestBase::constructed, constructed) << "no second instance is made";
	EXPECT_EQ(ObjectDB::get_instance(live->get_instance_id()), live) << "the singleton is not deleted";

	ClassDB::default_values.erase("ClassDBTestBase");
	ClassDB::default_values_cached.erase("ClassDBTestBase");
	memdelete(live);
}

TEST_F(ClassDBTest, Signals) {
	EXPECT_TRUE(ClassDB::has_signal("ClassDBTestDerived", "moved"));
	EXPECT_FALSE(ClassDB::has_signal("ClassDBTestDerived", "moved", true));
	MethodInfo info;
	EXPECT_TRUE(ClassDB::get_signal("ClassDBTestDerived", "moved", &info));
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(info.arguments.front()->get().type, Variant::VECTOR2);
	EXPECT_FALSE(ClassDB::get_signal("ClassDBTestDerived", "nowhere", &info));

	List<MethodInfo> list;
	ClassDB::get_signal_list("ClassDBTestDerived", &list);
	std::vector<std::string> names;
	for (const MethodInfo &mi : list) {
		names.push_back(mi.name.utf8().get_data());
	}
	// Object's own signals come last.
	EXPECT_EQ(names, (std::vector<std::string> { "sparkled", "moved", "stopped", "script_changed", "property_list_changed" }));

	// Declared again: replaced in place.
	ClassDB::add_signal("ClassDBTestBase", MethodInfo("moved"));
	list.clear();
	ClassDB::get_signal_list("ClassDBTestBase", &list, true);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, String("moved"));
	EXPECT_EQ(list.front()->get().arguments.size(), 0);
	ClassDB::add_signal("ClassDBTestBase", MethodInfo("moved", PropertyInfo(Variant::VECTOR2, "to")));

	ReportCapture capture;
	list.clear();
	ClassDB::get_signal_list("ClassDBTestNowhere", &list);
	EXPECT_EQ(list.size(), 0);
	ClassDB::add_signal("ClassDBTestNowhere", MethodInfo("x"));
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(ClassDBTest, ConstantsEnumerationsAndBitFields) {
	bool success = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDBTestDerived", "ANSWER", &success), 7);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDBTestBase", "ANSWER"), 42);
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDBTestDerived", "SHAPE_SQUARE"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDBTestDerived", "NOWHERE", &success), 0);
	EXPECT_FALSE(success);
	EXPECT_TRUE(ClassDB::has_integer_constant("ClassDBTestDerived", "FLAG_RED"));
	EXPECT_FALSE(ClassDB::has_integer_constant("ClassDBTestDerived", "FLAG_RED", true));

	EXPECT_EQ(ClassDB::get_integer_constant_enum("ClassDBTestDerived", "SHAPE_SQUARE"), StringName("Shape"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ClassDBTestDerived", "ANSWER"), StringName());
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ClassDBTestDerived", "FLAG_BLUE"), StringName("Flags"));
	EXPECT_TRUE(ClassDB::has_enum("ClassDBTestDerived", "Shape", true));
	EXPECT_FALSE(ClassDB::has_enum("ClassDBTestDerived", "Flags", true));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ClassDBTestDerived", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("ClassDBTestDerived", "Shape"));

	// The class's own constants of an enumeration come first, then the parent's of the same name.
	List<StringName> shapes;
	ClassDB::get_enum_constants("ClassDBTestDerived", "Shape", &shapes);
	EXPECT_EQ(class_db_test_names(shapes), (std::vector<std::string> { "SHAPE_STAR", "SHAPE_ROUND", "SHAPE_SQUARE" }));

	List<String> constants;
	ClassDB::get_integer_constant_list("ClassDBTestBase", &constants, true);
	std::vector<std::string> constant_names;
	for (const String &c : constants) {
		constant_names.push_back(c.utf8().get_data());
	}
	EXPECT_EQ(constant_names, (std::vector<std::string> { "ANSWER", "SHAPE_ROUND", "SHAPE_SQUARE", "FLAG_RED", "FLAG_BLUE" }));

	List<StringName> enums;
	ClassDB::get_enum_list("ClassDBTestDerived", &enums);
	EXPECT_EQ(class_db_test_names(enums), (std::vector<std::string> { "Shape", "Shape", "Flags", "ConnectFlags" }));

	// Binding a name twice keeps the first value.
	ReportCapture capture;
	ClassDB::bind_integer_constant("ClassDBTestBase", StringName(), "ANSWER", 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDBTestBase", "ANSWER"), 42);
}

TEST_F(ClassDBTest, QualifiedAndPlainEnumerationNamesShareOneEnumeration) {
	ClassDB::_add_class2("ClassDBTestEnums", "Object");
	ClassDB::bind_integer_constant("ClassDBTestEnums", "ClassDBTestEnums.Mode", "MODE_A", 0);
	ClassDB::bind_integer_constant("ClassDBTestEnums", "Mode", "MODE_B", 1, true);
	ClassDB::bind_integer_constant("ClassDBTestEnums", "Mode", "MODE_C", 2);
	List<StringName> modes;
	ClassDB::get_enum_constants("ClassDBTestEnums", "Mode", &modes);
	EXPECT_EQ(class_db_test_names(modes), (std::vector<std::string> { "MODE_A", "MODE_B", "MODE_C" }));
	// The last binding decides whether it is a bit field.
	EXPECT_FALSE(ClassDB::is_enum_bitfield("ClassDBTestEnums", "Mode"));
	ClassDB::bind_integer_constant("ClassDBTestEnums", "Mode", "MODE_D", 4, true);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ClassDBTestEnums", "Mode"));
}

// Runs in a child process with an alarm: were a factory, accessor or validator run with the
// registry lock held, the declaration inside it would wait forever.
void class_db_test_code_the_registry_calls_may_use_the_registry() {
	alarm(10);
	ClassDBTestReentrant::declarations = 0;
	Object *object = ClassDB::instantiate("ClassDBTestReentrant");
	bool ok = object != nullptr;
	ok = ok && ClassDB::set_property(object, "value", 3);
	Variant value;
	ok = ok && ClassDB::get_property(object, "value", value) && int(value) == 3;
	List<PropertyInfo> list;
	ClassDB::get_property_list("ClassDBTestReentrant", &list, true, object);
	PropertyInfo info;
	ok = ok && ClassDB::get_property_info("ClassDBTestReentrant", "value", &info, true, object);
	ok = ok && ClassDB::class_get_default_property_value("ClassDBTestReentrant", "value").get_type() == Variant::INT;
	ok = ok && ClassDBTestReentrant::declarations >= 5;
	_exit(ok ? 0 : 1);
}

TEST_F(ClassDBTest, CodeTheRegistryCallsMayUseTheRegistry) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(class_db_test_code_the_registry_calls_may_use_the_registry(), testing::ExitedWithCode(0), "");
}

// ---- Native extension classes. ----

struct ClassDBTestExtensionFactory {
	static inline std::vector<std::string> calls;
	static void *create(void *p_userdata) {
		calls.push_back(std::string("create:") + (const char *)p_userdata);
		return memnew(ClassDBTestBase);
	}
	static void *create_notify(void *p_userdata, OVExtensionBool p_notify) {
		calls.push_back(std::string("notify:") + (const char *)p_userdata + ":" + (p_notify ? "1" : "0"));
		return memnew(ClassDBTestBase);
	}
};

ObjectOVExtension class_db_test_extension(const char *p_name, const char *p_parent, bool p_abstract, bool p_exposed) {
	ObjectOVExtension ext;
	ext.class_name = p_name;
	ext.parent_class_name = p_parent;
	ext.is_abstract = p_abstract;
	ext.is_exposed = p_exposed;
	ext.class_userdata = (void *)p_name;
	if (!p_abstract) {
		ext.create_instance_notify = &ClassDBTestExtensionFactory::create_notify;
	}
	return ext;
}

// A binder that counts its destruction.
class ClassDBTestCountingBinder : public MethodBind {
public:
	static inline int destroyed = 0;

protected:
	Variant::Type _gen_argument_type(int p_arg) const override { return Variant::NIL; }
	PropertyInfo _gen_argument_type_info(int p_arg) const override { return PropertyInfo(); }

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override { return Variant(); }
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {}
	ClassDBTestCountingBinder(const char *p_name) { set_name(p_name); }
	~ClassDBTestCountingBinder() { destroyed++; }
};

TEST_F(ClassDBTest, ExtensionClassesInheritTheNearestNativeFactory) {
	static ObjectOVExtension plain = class_db_test_extension("ClassDBTestExtPlain", "ClassDBTestBase", false, false);
	static ObjectOVExtension abstract = class_db_test_extension("ClassDBTestExtAbstract", "ClassDBTestBase", true, false);
	static ObjectOVExtension child = class_db_test_extension("ClassDBTestExtChild", "ClassDBTestExtAbstract", false, false);
	plain.editor_class = true;
	ClassDB::register_extension_class(&plain);
	ClassDB::register_extension_class(&abstract);
	ClassDB::register_extension_class(&child);

	EXPECT_EQ(ClassDB::get_api_type("ClassDBTestExtPlain"), ClassDB::API_EDITOR_EXTENSION);
	EXPECT_EQ(ClassDB::get_api_type("ClassDBTestExtChild"), ClassDB::API_EXTENSION);
	EXPECT_TRUE(ClassDB::is_parent_class("ClassDBTestExtChild", "ClassDBTestBase"));
	EXPECT_FALSE(ClassDB::can_instantiate("ClassDBTestExtAbstract"));
	EXPECT_TRUE(ClassDB::is_abstract("ClassDBTestExtAbstract"));
	EXPECT_TRUE(ClassDB::can_instantiate("ClassDBTestExtChild"));
	EXPECT_EQ(ClassDB::classes.getptr("ClassDBTestExtChild")->creation_func, ClassDB::classes.getptr("ClassDBTestBase")->creation_func);
	EXPECT_EQ(ClassDB::classes.getptr("ClassDBTestExtChild")->class_ptr, ClassDB::classes.getptr("ClassDBTestBase")->class_ptr);

	// The two-argument factory gets the flag; the one-argument factory does not.
	ClassDBTestExtensionFactory::calls.clear();
	Object *a = ClassDB::instantiate("ClassDBTestExtChild");
	Object *b = ClassDB::instantiate_without_postinitialization("ClassDBTestExtChild");
	child.create_instance_notify = nullptr;
	child.create_instance = &ClassDBTestExtensionFactory::create;
	Object *c = ClassDB::instantiate_without_postinitialization("ClassDBTestExtChild");
	EXPECT_EQ(ClassDBTestExtensionFactory::calls, (std::vector<std::string> { "notify:ClassDBTestExtChild:1", "notify:ClassDBTestExtChild:0", "create:ClassDBTestExtChild" }));
	memdelete(a);
	memdelete(b);
	memdelete(c);

	ClassDB::unregister_extension_class("ClassDBTestExtChild");
	ClassDB::unregister_extension_class("ClassDBTestExtAbstract");
	ClassDB::unregister_extension_class("ClassDBTestExtPlain");
	EXPECT_FALSE(ClassDB::class_exists("ClassDBTestExtPlain"));
}

TEST_F(ClassDBTest, ExtensionClassRefusals) {
	static ObjectOVExtension first = class_db_test_extension("ClassDBTestExtOnce", "ClassDBTestBase", false, false);
	static ObjectOVExtension again = class_db_test_extension("ClassDBTestExtOnce", "ClassDBTestDerived", false, false);
	static ObjectOVExtension orphan = class_db_test_extension("ClassDBTestExtOrphan", "ClassDBTestNowhere", false, false);
	static ObjectOVExtension on_abstract = class_db_test_extension("ClassDBTestExtOnAbstract", "ClassDBTestAbstract", false, false);

	ReportCapture capture;
	ClassDB::register_extension_class(&first);
	ClassDB::register_extension_class(&again);
	ClassDB::register_extension_class(&orphan);
	ClassDB::register_extension_class(&on_abstract);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"classes.has(p_extension->class_name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Class already registered: 'ClassDBTestExtOnce'.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!classes.has(p_extension->parent_class_name)\" is true.");
	EXPECT_EQ(capture.reports[1].message, "Parent class name for extension class not found: 'ClassDBTestNowhere'.");
	EXPECT_EQ(capture.reports[2].error, "Parameter \"concrete_ancestor->creation_func\" is null.");
	EXPECT_EQ(capture.reports[2].message, "Extension class 'ClassDBTestExtOnAbstract' cannot extend native abstract class 'ClassDBTestAbstract'.");
	EXPECT_EQ(ClassDB::get_parent_class("ClassDBTestExtOnce"), StringName("ClassDBTestBase"));
	EXPECT_FALSE(ClassDB::class_exists("ClassDBTestExtOrphan"));
	EXPECT_FALSE(ClassDB::class_exists("ClassDBTestExtOnAbstract"));

	capture.clear();
	ClassDB::unregister_extension_class("ClassDBTestExtOnce");
	ClassDB::unregister_extension_class("ClassDBTestExtOnce");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"c\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBTestExtOnce' does not exist.");
}

TEST_F(ClassDBTest, AnExposedExtensionClassExposesItsChain) {
	static ObjectOVExtension grandparent = class_db_test_extension("ClassDBTestExtGrand", "ClassDBTestBase", false, false);
	static ObjectOVExtension parent = class_db_test_extension("ClassDBTestExtParent", "ClassDBTestExtGrand", false, false);
	static ObjectOVExtension exposed = class_db_test_extension("ClassDBTestExtExposed", "ClassDBTestExtParent", false, true);
	ClassDB::register_extension_class(&grandparent);
	ClassDB::register_extension_class(&parent);
	EXPECT_FALSE(ClassDB::is_class_exposed("ClassDBTestExtGrand"));
	ClassDB::register_extension_class(&exposed);
	EXPECT_TRUE(ClassDB::is_class_exposed("ClassDBTestExtExposed"));
	EXPECT_TRUE(ClassDB::is_class_exposed("ClassDBTestExtParent"));
	EXPECT_TRUE(ClassDB::is_class_exposed("ClassDBTestExtGrand"));

	// Unregistering a parent first leaves its child a root rather than pointing at a freed record.
	ClassDB::unregister_extension_class("ClassDBTestExtParent");
	EXPECT_FALSE(ClassDB::is_parent_class("ClassDBTestExtExposed", "Object"));
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("ClassDBTestExtExposed"), StringName("ClassDBTestExtParent"));
	ClassDB::unregister_extension_class("ClassDBTestExtExposed");
	ClassDB::unregister_extension_class("ClassDBTestExtGrand");
}

TEST_F(ClassDBTest, UnregisteringFreesTheBindersOnlyWhenAsked) {
	static ObjectOVExtension keep = class_db_test_extension("ClassDBTestExtKeep", "ClassDBTestBase", false, false);
	static ObjectOVExtension drop = class_db_test_extension("ClassDBTestExtDrop", "ClassDBTestBase", false, false);
	ClassDB::register_extension_class(&keep);
	ClassDB::register_extension_class(&drop);
	ClassDBTestCountingBinder *kept = memnew(ClassDBTestCountingBinder("kept"));
	ClassDB::bind_method_custom("ClassDBTestExtKeep", kept);
	ClassDB::bind_method_custom("ClassDBTestExtDrop", memnew(ClassDBTestCountingBinder("dropped")));
	EXPECT_EQ(ClassDB::get_method("ClassDBTestExtKeep", "kept"), kept);

	ClassDB::class_get_default_property_value("ClassDBTestExtDrop", "speed");
	EXPECT_TRUE(ClassDB::default_values_cached.has("ClassDBTestExtDrop"));

	ClassDBTestCountingBinder::destroyed = 0;
	ClassDB::unregister_extension_class("ClassDBTestExtKeep", false);
	EXPECT_EQ(ClassDBTestCountingBinder::destroyed, 0);
	ClassDB::unregister_extension_class("ClassDBTestExtDrop", true);
	EXPECT_EQ(ClassDBTestCountingBinder::destroyed, 1);
	EXPECT_FALSE(ClassDB::default_values_cached.has("ClassDBTestExtDrop"));
	EXPECT_FALSE(ClassDB::default_values.has("ClassDBTestExtDrop"));
	memdelete(kept);
}

// Every step asks what the step before asked, so an answer remembered from an earlier look-up,
// on this thread or on another, would show.
TEST_F(ClassDBTest, MethodLookupsFollowEveryChangeToTheRegistry) {
	static ObjectOVExtension parent = class_db_test_extension("ClassDBTestExtLookupParent", "ClassDBTestBase", false, false);
	static ObjectOVExtension child = class_db_test_extension("ClassDBTestExtLookupChild", "ClassDBTestExtLookupParent", false, false);
	const StringName parent_name("ClassDBTestExtLookupParent");
	const StringName child_name("ClassDBTestExtLookupChild");
	const StringName probe("probe");
	ClassDBTestCountingBinder *inherited = memnew(ClassDBTestCountingBinder("probe"));
	ClassDBTestCountingBinder *own = memnew(ClassDBTestCountingBinder("probe"));

	// Another thread keeps asking the child's question between the changes made here.
	std::atomic<int> step = 0;
	std::atomic<int> answered = 0;
	std::vector<MethodBind *> other_thread_answers;
	std::thread other([&] {
		for (int i = 1; i <= 5; i++) {
			while (step.load() < i) {
				std::this_thread::yield();
			}
			other_thread_answers.push_back(ClassDB::get_method(child_name, probe));
			answered.store(i);
		}
	});
	auto ask_both = [&](int p_step) {
		MethodBind *here = ClassDB::get_method(child_name, probe);
		step.store(p_step);
		while (answered.load() < p_step) {
			std::this_thread::yield();
		}
		return here;
	};

	EXPECT_EQ(ask_both(1), nullptr); // No such class yet.
	ClassDB::register_extension_class(&parent);
	ClassDB::register_extension_class(&child);
	ClassDB::bind_method_custom("ClassDBTestExtLookupParent", inherited);
	EXPECT_EQ(ask_both(2), inherited); // Through the parent.
	ClassDB::bind_method_custom("ClassDBTestExtLookupChild", own);
	EXPECT_EQ(ask_both(3), own); // The class's own comes first.
	ClassDB::unregister_extension_class("ClassDBTestExtLookupChild", false);
	EXPECT_EQ(ask_both(4), nullptr);
	EXPECT_EQ(ClassDB::get_method(parent_name, probe), inherited);
	ClassDB::unregister_extension_class("ClassDBTestExtLookupParent", false);
	EXPECT_EQ(ClassDB::get_method(parent_name, probe), nullptr);
	EXPECT_EQ(ask_both(5), nullptr);
	other.join();

	EXPECT_EQ(other_thread_answers, (std::vector<MethodBind *> { nullptr, inherited, own, nullptr, nullptr }));
	memdelete(inherited);
	memdelete(own);
}

TEST_F(ClassDBTest, ObjectsAreTiedToTheirExtensionClass) {
	static ObjectOVExtension ext = class_db_test_extension("ClassDBTestExtTied", "ClassDBTestBase", false, false);
	ClassDB::register_extension_class(&ext);
	ClassDBTestBase *object = memnew(ClassDBTestBase);
	int instance_data = 0;

	ReportCapture capture;
	ClassDB::set_object_extension_instance(object, "ClassDBTestBase", &instance_data);
	ClassDB::set_object_extension_instance(object, "ClassDBTestNowhere", &instance_data);
	ClassDB::set_object_extension_instance(nullptr, "ClassDBTestExtTied", &instance_data);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti->ovextension\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBTestBase' has no native extension.");
	EXPECT_EQ(capture.reports[1].message, "Cannot get class 'ClassDBTestNowhere'.");
	EXPECT_EQ(capture.reports[2].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(object->_get_extension(), nullptr);

	ClassDB::set_object_extension_instance(object, "ClassDBTestExtTied", &instance_data);
	EXPECT_EQ(object->_get_extension(), &ext);
	EXPECT_EQ(object->_get_extension_instance(), &instance_data);
	EXPECT_EQ(object->get_class_name(), StringName("ClassDBTestExtTied"));
	memdelete(object);
	ClassDB::unregister_extension_class("ClassDBTestExtTied");
}

TEST_F(ClassDBTest, NativeStructuresAndResourceExtensions) {
	ClassDB::register_native_struct("ClassDBTestFrame", "float left;float right", 8);
	EXPECT_EQ(ClassDB::get_native_struct_size("ClassDBTestFrame"), 8u);
	ClassDB::register_native_struct("ClassDBTestFrame", "double left;double right", 16);
	EXPECT_EQ(ClassDB::get_native_struct_size("ClassDBTestFrame"), 16u);
	{
		ReportCapture capture;
		EXPECT_EQ(ClassDB::get_native_struct_size("ClassDBTestNoStruct"), 0u);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
	}

	ClassDB::add_resource_base_extension("cdbbase", "ClassDBTestBase");
	ClassDB::add_resource_base_extension("cdbderived", "ClassDBTestDerived");
	ClassDB::add_resource_base_extension("cdbbase", "ClassDBTestVirtual"); // The first one stays.
	EXPECT_TRUE(ClassDB::is_resource_extension("cdbbase"));
	EXPECT_FALSE(ClassDB::is_resource_extension("cdbnone"));

	auto extensions_for = [](const char *p_class) {
		List<String> list;
		ClassDB::get_extensions_for_type(p_class, &list);
		std::vector<std::string> out;
		for (const String &e : list) {
			if (e.begins_with("cdb")) {
				out.push_back(e.utf8().get_data());
			}
		}
		return out;
	};
	// Ancestors' and descendants' extensions both apply.
	EXPECT_EQ(extensions_for("ClassDBTestDerived"), (std::vector<std::string> { "cdbbase", "cdbderived" }));
	EXPECT_EQ(extensions_for("ClassDBTestBase"), (std::vector<std::string> { "cdbbase", "cdbderived" }));
	EXPECT_EQ(extensions_for("ClassDBTestVirtual"), (std::vector<std::string> {}));
}

// ---- Lock order. ----

// Each scenario runs in a child process with an alarm, so that a deadlock fails the test instead
// of hanging the run.
void class_db_test_report_while_another_thread_holds_the_global_lock() {
	alarm(10);
	std::atomic<bool> global_taken = false;
	std::thread holder([&] {
		_global_lock();
		global_taken = true;
		// Give the other thread time to reach its report.
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		// A registration step: the global lock, then the registry lock.
		ClassDB::class_exists("ClassDBTestBase");
		ClassDB::_add_class2("ClassDBTestLockHolder", "Object");
		_global_unlock();
	});
	while (!global_taken) {
		std::this_thread::yield();
	}
	// Reports (which need the global lock) from inside registry operations.
	std::thread reporter([] {
		ClassDB::_add_class2("ClassDBTestBase", "Object");
		ClassDB::instantiate("ClassDBTestAbstract");
		ClassDB::bind_integer_constant("ClassDBTestBase", StringName(), "ANSWER", 1);
	});
	reporter.join();
	holder.join();
	_exit(ClassDB::class_exists("ClassDBTestLockHolder") ? 0 : 1);
}

// An error handler runs under the global lock and may itself ask the registry.
void class_db_test_error_handler_that_queries_the_registry() {
	alarm(10);
	ErrorHandlerList handler;
	handler.errfunc = [](void *p_userdata, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
		*(bool *)p_userdata = ClassDB::class_exists("ClassDBTestBase");
	};
	bool answered = false;
	handler.userdata = &answered;
	add_error_handler(&handler);
	ClassDB::_add_class2("ClassDBTestBase", "Object");
	remove_error_handler(&handler);
	_exit(answered ? 0 : 1);
}

TEST_F(ClassDBTest, ReportsNeverWaitOnTheGlobalLockWhileHoldingTheRegistry) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(class_db_test_report_while_another_thread_holds_the_global_lock(), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(class_db_test_error_handler_that_queries_the_registry(), testing::ExitedWithCode(0), "");
}

// Shut-down frees every binder, retired ones included, and empties the tables.
void class_db_test_cleanup() {
	ClassDBTestCountingBinder::destroyed = 0;
	ClassDB::_add_class2("ClassDBTestDoomed", "Object");
	ClassDB::bind_method_custom("ClassDBTestDoomed", memnew(ClassDBTestCountingBinder("current")));
	ClassDB::_bind_method_custom("ClassDBTestDoomed", memnew(ClassDBTestCountingBinder("current")), true);
	ClassDB::add_resource_base_extension("cdbdoomed", "ClassDBTestDoomed");
	ClassDB::add_compatibility_class("ClassDBTestDoomedOld", "ClassDBTestDoomed");
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
	const bool empty = ClassDB::classes.is_empty() && !ClassDB::is_resource_extension("cdbdoomed") && ClassDB::compat_classes.is_empty();
	_exit(empty && ClassDBTestCountingBinder::destroyed == 2 ? 0 : 1);
}

TEST_F(ClassDBTest, CleanupFreesEveryBinder) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(class_db_test_cleanup(), testing::ExitedWithCode(0), "");
}

} // namespace
