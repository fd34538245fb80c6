// The class registry's refusals that the registry's own tests leave out: disabled classes, the
// names every instantiation form reports under, and requests for classes that do not exist. Each
// refusal reports once and leaves the registry as it was.

#include "core/object/class_db.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class ClassDBReportsDisabled : public Object {
	OVCLASS(ClassDBReportsDisabled, Object);
};

// Registers the class once and marks it disabled for the duration of a test.
struct ClassDBReports : public testing::Test {
	ClassDB::ClassInfo *info = nullptr;

	void SetUp() override {
		ClassDB::register_class<ClassDBReportsDisabled>();
		info = ClassDB::classes.getptr("ClassDBReportsDisabled");
		ASSERT_NE(info, nullptr);
		info->disabled = true;
	}
	void TearDown() override { info->disabled = false; }
};

TEST_F(ClassDBReports, EveryInstantiationFormRefusesADisabledClass) {
	const std::function<Object *()> forms[] = {
		[]() { return ClassDB::instantiate("ClassDBReportsDisabled"); },
		[]() { return ClassDB::instantiate_no_placeholders("ClassDBReportsDisabled"); },
		[]() { return ClassDB::instantiate_without_postinitialization("ClassDBReportsDisabled"); },
	};
	const int objects_before = ObjectDB::get_object_count();
	for (const std::function<Object *()> &form : forms) {
		ReportCapture capture;
		EXPECT_EQ(form(), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "_instantiate_internal");
		EXPECT_EQ(capture.reports[0].file, "core/object/class_db.cpp");
		EXPECT_EQ(capture.reports[0].error, "Condition \"ti->disabled\" is true. Returning: nullptr");
		EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBReportsDisabled' is disabled.");
	}
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);

	EXPECT_FALSE(ClassDB::is_class_enabled("ClassDBReportsDisabled"));
	info->disabled = false;
	Object *made = ClassDB::instantiate("ClassDBReportsDisabled");
	EXPECT_NE(made, nullptr);
	memdelete(made);
}

TEST_F(ClassDBReports, ExtensionInstanceOfADisabledClassIsNotSet) {
	Object *obj = memnew(Object);
	int instance_data = 0;

	ReportCapture capture;
	ClassDB::set_object_extension_instance(obj, "ClassDBReportsDisabled", &instance_data);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "set_object_extension_instance");
	EXPECT_EQ(capture.reports[0].error, "Condition \"ti->disabled\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ClassDBReportsDisabled' is disabled.");
	EXPECT_EQ(obj->_get_extension(), nullptr);
	EXPECT_EQ(obj->_get_extension_instance(), nullptr);

	memdelete(obj);
}

TEST_F(ClassDBReports, RequestsForClassesThatDoNotExist) {
	ReportCapture capture;

	EXPECT_FALSE(ClassDB::is_class_enabled("ClassDBReportsNowhere"));
	ClassDB::add_extension_class_virtual_method("ClassDBReportsNowhere", nullptr);
	ClassDB::add_virtual_method("ClassDBReportsNowhere", MethodInfo("_hook"));

	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "is_class_enabled");
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Cannot get class 'ClassDBReportsNowhere'.");
	for (int i = 1; i < 3; i++) {
		EXPECT_EQ(capture.reports[i].error, "Condition \"!classes.has(p_class)\" is true.");
		EXPECT_EQ(capture.reports[i].message, "Request for nonexistent class 'ClassDBReportsNowhere'.");
	}
	EXPECT_EQ(capture.reports[1].function, "add_extension_class_virtual_method");
	EXPECT_EQ(capture.reports[2].function, "add_virtual_method");
	EXPECT_FALSE(ClassDB::class_exists("ClassDBReportsNowhere"));
}

} // namespace
