#include "core/variant/typed_array.h"

#include "core/object/method_bind.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_typed_array {

using namespace container_test;

TEST(TypedArray, TheNativeTypeGivesTheElementType) {
	struct ElementCase {
		const char *name;
		Array array;
		Variant::Type type;
		const char *class_name;
		const char *hint_name;
	};
	const ElementCase cases[] = {
		{ "int", TypedArray<int>(), Variant::INT, "", "int" },
		{ "64-bit int", TypedArray<int64_t>(), Variant::INT, "", "int" },
		{ "Dictionary", TypedArray<Dictionary>(), Variant::DICTIONARY, "", "Dictionary" },
		{ "StringName", TypedArray<StringName>(), Variant::STRING_NAME, "", "StringName" },
		{ "an engine class", TypedArray<ContainerTestNode>(), Variant::OBJECT, "ContainerTestNode", "ContainerTestNode" },
		{ "any value", TypedArray<Variant>(), Variant::NIL, "", "Nil" },
	};
	for (const ElementCase &c : cases) {
		EXPECT_EQ(c.array.get_typed_builtin(), uint32_t(c.type)) << c.name;
		EXPECT_EQ(c.array.get_typed_class_name(), StringName(c.class_name)) << c.name;
		EXPECT_TRUE(c.array.is_empty()) << c.name;
	}

	const PropertyInfo info = GetTypeInfo<TypedArray<Dictionary>>::type_property_info();
	EXPECT_EQ(info.type, Variant::ARRAY);
	EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(info.hint_string, "Dictionary");
	EXPECT_EQ(GetTypeInfo<TypedArray<ContainerTestNode>>::type_property_info().hint_string, "ContainerTestNode");
}

TEST(TypedArray, AnArrayOfTheSameTypeIsSharedAndAnyOtherConverted) {
	Array ints = make_typed_array(Variant::INT, { 1, 2 });
	const TypedArray<int> shared(ints);
	EXPECT_TRUE(shared.is_same_instance(ints));

	struct ConvertCase {
		const char *name;
		Array source;
		Array expected;
		size_t reports;
	};
	const ConvertCase cases[] = {
		{ "untyped ints", make_array({ 1, 2 }), make_array({ 1, 2 }), 0 },
		{ "floats truncate", make_typed_array(Variant::FLOAT, { 1.5, -2.5 }), make_array({ 1, -2 }), 0 },
		{ "a text is refused and nothing taken", make_array({ 1, "a" }), Array(), 1 },
	};
	for (const ConvertCase &c : cases) {
		ReportCapture capture;
		const TypedArray<int> converted(c.source);
		EXPECT_FALSE(converted.is_same_instance(c.source)) << c.name;
		EXPECT_EQ(converted.get_typed_builtin(), uint32_t(Variant::INT)) << c.name;
		EXPECT_EQ(converted, c.expected) << c.name;
		EXPECT_EQ(capture.count(), c.reports) << c.name;
	}
	// The source is never changed by being taken.
	EXPECT_FALSE(cases[0].source.is_typed());
}

TEST(TypedArray, AssigningRepointsTheHandleAndLeavesOtherHandlesAlone) {
	TypedArray<int> numbers;
	numbers.push_back(7);
	const Array other_handle = numbers;

	numbers = make_array({ 1, 2, 3 });
	EXPECT_EQ(numbers.size(), 3);
	EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(other_handle, make_array({ 7 }));
	EXPECT_FALSE(numbers.is_same_instance(other_handle));

	// A value that is no array gives an empty typed array; a packed array gives its elements.
	EXPECT_TRUE(TypedArray<int>(Variant(5)).is_empty());
	PackedInt32Array packed;
	packed.push_back(4);
	const TypedArray<int> from_packed(Variant { packed });
	EXPECT_EQ(from_packed, make_array({ 4 }));
}

TEST(TypedArray, BindersReceiveTypedArraysOnEveryPath) {
	const Variant untyped = make_array({ 1, 2 });
	const TypedArray<int> by_value = VariantCaster<TypedArray<int>>::cast(untyped);
	EXPECT_EQ(by_value.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(by_value, make_array({ 1, 2 }));

	const TypedArray<int> validated = VariantInternalAccessor<TypedArray<int>>::get(&untyped);
	EXPECT_EQ(validated.get_typed_builtin(), uint32_t(Variant::INT));

	const Array raw = make_array({ 3 });
	const TypedArray<int> by_pointer = PtrToArg<TypedArray<int>>::convert(&raw);
	EXPECT_EQ(by_pointer.get_typed_builtin(), uint32_t(Variant::INT));
	Array written;
	PtrToArg<TypedArray<int>>::encode(by_pointer, &written);
	EXPECT_TRUE(written.is_same_instance(by_pointer));
}

// A method that takes and returns typed arrays, for the binder test below.
class TypedArrayBindTester : public Object {
	OVCLASS(TypedArrayBindTester, Object);

public:
	TypedArray<StringName> names_of(const TypedArray<int> &p_numbers) const {
		TypedArray<StringName> names;
		for (int i = 0; i < p_numbers.size(); i++) {
			// The parameter arrives typed, so every element is an int.
			names.push_back(StringName(itos(int64_t(p_numbers[i])) + ":" + Variant::get_type_name(p_numbers[i].get_type())));
		}
		return names;
	}
};

TEST(TypedArray, BoundMethodsDescribeAndConvertTheirTypedArrays) {
	MethodBind *method = create_method_binder(&TypedArrayBindTester::names_of);
	const PropertyInfo result = method->get_return_info();
	EXPECT_EQ(result.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(result.hint_string, "StringName");
	EXPECT_EQ(method->get_argument_info(0).hint_string, "int");

	TypedArrayBindTester *object = memnew(TypedArrayBindTester);
	const Variant floats = make_array({ 1.5, 2 });
	const Variant *args[] = { &floats };
	Callable::CallError error;
	const Variant ret = method->call(object, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	const Array names = ret;
	EXPECT_EQ(names.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	EXPECT_EQ(names, make_array({ StringName("1:int"), StringName("2:int") }));
	memdelete(object);
	memdelete(method);
}

} // namespace test_typed_array
