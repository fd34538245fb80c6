#include "core/variant/variant.h"

#include "core/object/class_db.h"
#include "tests/core/variant/variant_op_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class InTestObject : public Object {
	OVCLASS(InTestObject, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("get_empty"), &InTestObject::get_empty);
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "empty"), "", "get_empty");
	}

public:
	Variant get_empty() const { return Variant(); }

	static void register_once() {
		static const bool registered = (ClassDB::register_class<InTestObject>(), true);
		(void)registered;
	}
};

} // namespace

TEST(VariantOpIn, Table) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	Dictionary with_nil_key;
	with_nil_key[Variant()] = 1;
	struct Case {
		const char *what;
		Variant needle;
		Variant container;
		bool found;
	};
	const Case cases[] = {
		{ "an empty text is never found", String(), String("abc"), false },
		{ "not even in an empty text", String(), String(), false },
		{ "an empty name neither", StringName(), StringName("abc"), false },
		{ "nothing is in an empty text", String("a"), String(), false },
		{ "case matters", String("B"), String("abc"), false },
		{ "a substring", String("bc"), String("abc"), true },
		{ "a name in a text", StringName("ab"), String("cab"), true },
		{ "a text in a name", String("ab"), StringName("ab"), true },
		{ "a Nil key", Variant(), with_nil_key, true },
		{ "a Nil element", Variant(), variant_op_array({ Variant() }), true },
		{ "nothing in an empty array", Variant(), Array(), false },
		{ "an int is no float element", 1, variant_op_array({ 1.0 }), false },
		{ "a text finds a name element", String("n"), variant_op_array({ StringName("n") }), true },
		{ "an int keeps its low 8 bits", 257, PackedByteArray({ 1 }), true },
		{ "minus one is byte 255", -1, PackedByteArray({ 255 }), true },
		{ "floats truncate", 1.9, PackedInt32Array({ 1 }), true },
		{ "toward zero", -1.9, PackedInt64Array({ -1 }), true },
		{ "an int keeps its low 32 bits", int64_t(4294967297), PackedInt32Array({ 1 }), true },
		{ "NaN is never equal", nan, PackedFloat64Array({ nan }), false },
		{ "the zeros find each other", -0.0, PackedFloat32Array({ 0.0f }), true },
		{ "an int rounds to the nearest float", 16777217, PackedFloat32Array({ 16777216.0f }), true },
		{ "NaN becomes the smallest int32", nan, PackedInt32Array({ INT32_MIN }), true },
		{ "whose low 8 bits are 0", nan, PackedByteArray({ 0 }), true },
		{ "beyond range becomes the smallest int64", 1e300, PackedInt64Array({ std::numeric_limits<int64_t>::min() }), true },
		{ "an int in a float array converts", 1, PackedFloat64Array({ 1.0 }), true },
		{ "a name in a string array", StringName("b"), PackedStringArray({ String("a"), String("b") }), true },
		{ "a colour", Color(1, 0, 0, 1), PackedColorArray({ Color(1, 0, 0, 0.999) }), false },
	};
	for (const Case &c : cases) {
		const VariantOpForms forms = variant_op_run_forms(Variant::OP_IN, c.needle, c.container);
		EXPECT_TRUE(forms.valid) << c.what;
		EXPECT_EQ(forms.checked, Variant(c.found)) << c.what;
		EXPECT_EQ(forms.validated, Variant(c.found)) << c.what << " (validated)";
		EXPECT_EQ(forms.pointer, Variant(c.found)) << c.what << " (pointer)";
	}
}

TEST(VariantOpIn, ObjectProperties) {
	InTestObject::register_once();
	InTestObject *object = memnew(InTestObject);
	const Variant held = object;

	// A property that reads as null is still there.
	for (const Variant &name : { Variant(String("empty")), Variant(StringName("empty")) }) {
		const VariantOpForms forms = variant_op_run_forms(Variant::OP_IN, name, held);
		EXPECT_EQ(forms.checked, Variant(true));
		EXPECT_EQ(forms.validated, Variant(true));
		EXPECT_EQ(forms.pointer, Variant(true));
	}
	EXPECT_EQ(Variant::evaluate(Variant::OP_IN, String("missing"), held), Variant(false));

	memdelete(object);
	ReportCapture capture;
	Variant result;
	bool valid = true;
	Variant::evaluate(Variant::OP_IN, String("empty"), held, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result, Variant("Invalid base object for 'in'"));
	EXPECT_EQ(capture.count(), 0u);

	const Variant name = String("empty");
	result = true;
	Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&name, &held, &result);
	EXPECT_EQ(result, Variant(false));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid base object for 'in'.");

	// The pointer form is given no object: false, nothing read.
	Object *none = nullptr;
	bool found = true;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(VariantInternal::get_string(&name), &none, &found);
	EXPECT_FALSE(found);
}
