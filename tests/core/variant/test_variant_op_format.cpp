#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

// Only an Array supplies several values; anything else, containers and packed arrays included, is one.
TEST(VariantOpFormat, ArgumentLists) {
	struct Case {
		const char *format;
		Variant values;
		const char *expected;
		bool valid;
	};
	const Case cases[] = {
		{ "%s", 5, "5", true },
		{ "%s", Variant(), "<null>", true },
		{ "abc", Array(), "abc", true },
		{ "%s-%s", variant_op_array({ 1, 2 }), "1-2", true },
		{ "%s", variant_op_array({ variant_op_array({ 1, 2 }) }), "[1, 2]", true },
		{ "%s", PackedInt32Array({ 1, 2 }), "[1, 2]", true },
		{ "%s", Dictionary(), "{  }", true },
		{ "%s %s", PackedInt32Array({ 1, 2 }), "not enough arguments for format string", false },
		{ "%s %s", String("x"), "not enough arguments for format string", false },
		{ "%d", Array(), "not enough arguments for format string", false },
		{ "%s", variant_op_array({ 1, 2 }), "not all arguments converted during string formatting", false },
		{ "abc", 5, "not all arguments converted during string formatting", false },
		{ "abc", Variant(), "not all arguments converted during string formatting", false },
	};
	for (const Case &c : cases) {
		for (const Variant &format : { Variant(String(c.format)), Variant(StringName(c.format)) }) {
			Variant result;
			bool valid = !c.valid;
			Variant::evaluate(Variant::OP_MODULE, format, c.values, result, valid);
			EXPECT_EQ(valid, c.valid) << c.format;
			EXPECT_EQ(result.get_type(), Variant::STRING);
			EXPECT_EQ(result, Variant(c.expected)) << c.format << ": " << result.stringify().utf8().get_data();
		}
	}
}

// A failure leaves the description in the checked and pointer forms; the validated form keeps the
// unformatted text and reports once.
TEST(VariantOpFormat, FailureInEachForm) {
	ReportCapture capture;
	const VariantOpForms forms = variant_op_run_forms(Variant::OP_MODULE, StringName("abc"), 5);
	EXPECT_FALSE(forms.valid);
	EXPECT_EQ(forms.checked, Variant("not all arguments converted during string formatting"));
	EXPECT_EQ(forms.validated, Variant("abc"));
	EXPECT_EQ(forms.validated.get_type(), Variant::STRING);
	EXPECT_EQ(forms.pointer, Variant("not all arguments converted during string formatting"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "validated_evaluate");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "String formatting error: not all arguments converted during string formatting.");
}

TEST(VariantOpFormat, ObjectsAreLookedUpAgain) {
	Object *object = memnew(Object);
	const Variant held = object;
	memdelete(object);
	const Variant format = "%s";
	Variant checked;
	bool valid = false;
	Variant::evaluate(Variant::OP_MODULE, format, held, checked, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(checked, Variant("<Object#null>"));
	Variant validated = String();
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::OBJECT)(&format, &held, &validated);
	EXPECT_EQ(validated, Variant("<Object#null>"));

	// The pointer form formats the pointer it is given; a null one is no object.
	Object *none = nullptr;
	VariantOpRawResult raw(Variant::STRING);
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::OBJECT)(VariantInternal::get_string(&format), &none, raw.storage);
	EXPECT_EQ(raw.take(), Variant("<Object#null>"));

	// One object is one argument: a format that wants two gives the formatting's own error text in
	// the pointer form, without a report.
	ReportCapture capture;
	const StringName two = "%s %s";
	VariantOpRawResult failed(Variant::STRING);
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING_NAME, Variant::OBJECT)(&two, &none, failed.storage);
	EXPECT_EQ(failed.take(), Variant("not enough arguments for format string"));
	EXPECT_EQ(capture.count(), 0u);
}
