#include "core/variant/container_type_validate.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_typed_containers {

using namespace container_test;

struct ValidateCase {
	const char *name;
	Variant::Type type;
	Variant input;
	bool accepted;
	Variant expected;
};

TEST(ContainerTypeValidate, AcceptsItsTypeAndConvertsOnlyTheNearMisses) {
	const ValidateCase cases[] = {
		{ "untyped takes an int", Variant::NIL, 5, true, 5 },
		{ "untyped takes Nil", Variant::NIL, Variant(), true, Variant() },
		{ "untyped keeps a name a name", Variant::NIL, StringName("a"), true, StringName("a") },
		{ "int takes an int", Variant::INT, 3, true, 3 },
		{ "int refuses a float", Variant::INT, 1.5, false, 1.5 },
		{ "int refuses Nil", Variant::INT, Variant(), false, Variant() },
		{ "int refuses a numeric text", Variant::INT, "3", false, "3" },
		{ "float takes 3 as 3.0", Variant::FLOAT, 3, true, 3.0 },
		{ "float rounds 16777217 through single precision", Variant::FLOAT, 16777217, true, 16777216.0 },
		{ "String takes a name as its text", Variant::STRING, StringName("x"), true, String("x") },
		{ "StringName takes a text as a name", Variant::STRING_NAME, String("x"), true, StringName("x") },
		{ "String refuses an int", Variant::STRING, 1, false, 1 },
		{ "Vector2 refuses a Vector2i", Variant::VECTOR2, Vector2i(1, 2), false, Vector2i(1, 2) },
		{ "Object takes Nil as no object", Variant::OBJECT, Variant(), true, Variant() },
		{ "Array refuses a Dictionary", Variant::ARRAY, Dictionary(), false, Dictionary() },
	};
	for (const ValidateCase &c : cases) {
		ContainerTypeValidate validator;
		validator.type = c.type;
		Variant value = c.input;
		ReportCapture capture;
		EXPECT_EQ(validator.validate(value, "push_back"), c.accepted) << c.name;
		EXPECT_EQ(value.get_type(), c.expected.get_type()) << c.name;
		EXPECT_TRUE(value == c.expected) << c.name;
		EXPECT_EQ(capture.count(), c.accepted ? 0u : 1u) << c.name;
	}
}

TEST(ContainerTypeValidate, RefusalNamesOperationValueTypeContainerAndType) {
	ContainerTypeValidate validator;
	validator.type = Variant::INT;
	validator.where = "TypedArray";
	Variant value = 1.5;
	ReportCapture capture;
	EXPECT_FALSE(validator.validate(value, "push_back"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "validate");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Attempted to push_back a variable of type 'float' into a TypedArray of type 'int'.");
}

// Each operation of a typed container that takes a value from outside: the words its validator
// uses, and the container's own report that follows (none for index access and getptr).
struct RefusalCase {
	const char *name;
	std::function<void()> operation;
	std::string validator_message;
	std::string container_function;
	std::string container_error;
};

TEST(TypedContainers, EveryRefusedValueIsReportedByTheValidatorThenByTheOperation) {
	Array ints = make_typed_array(Variant::INT, { 1, 2 });
	Dictionary dictionary;
	dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	dictionary[1] = 10;
	Dictionary string_keyed;
	string_keyed["x"] = 1;
	Dictionary string_valued;
	string_valued[1] = "x";
	const Variant text_key = "x";
	Callable less = make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) < int64_t(p_b); });

	const std::string array_float = "a variable of type 'float' into a TypedArray of type 'int'.";
	const std::string key_text = "a variable of type 'String' into a TypedDictionary.Key of type 'int'.";
	const std::string value_text = "a variable of type 'String' into a TypedDictionary.Value of type 'int'.";
	const RefusalCase cases[] = {
		{ "push_back", [&] { ints.push_back(1.5); }, "Attempted to push_back " + array_float, "push_back", "Condition \"!_p->typed.validate(value, \"push_back\")\" is true." },
		{ "push_front", [&] { ints.push_front(1.5); }, "Attempted to push_front " + array_float, "push_front", "Condition \"!_p->typed.validate(value, \"push_front\")\" is true." },
		{ "insert", [&] { EXPECT_EQ(ints.insert(0, 1.5), ERR_INVALID_PARAMETER); }, "Attempted to insert " + array_float, "insert", "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "set", [&] { EXPECT_FALSE(ints.set(0, 1.5)); }, "Attempted to set " + array_float, "set", "Condition \"!_p->typed.validate(value, \"set\")\" is true. Returning: false" },
		{ "fill", [&] { ints.fill(1.5); }, "Attempted to fill " + array_float, "fill", "Condition \"!_p->typed.validate(value, \"fill\")\" is true." },
		{ "erase", [&] { ints.erase(1.5); }, "Attempted to erase " + array_float, "erase", "Condition \"!_p->typed.validate(value, \"erase\")\" is true." },
		{ "append_array", [&] { ints.append_array(make_array({ 3, 1.5 })); }, "Attempted to append_array " + array_float, "append_array", "Condition \"!_p->typed.validate(validated_array.write[i], \"append_array\")\" is true." },
		{ "find", [&] { EXPECT_EQ(ints.find(1.5), -1); }, "Attempted to find " + array_float, "find", "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1" },
		{ "rfind", [&] { EXPECT_EQ(ints.rfind(1.5), -1); }, "Attempted to rfind " + array_float, "rfind", "Condition \"!_p->typed.validate(value, \"rfind\")\" is true. Returning: -1" },
		{ "count", [&] { EXPECT_EQ(ints.count(1.5), 0); }, "Attempted to count " + array_float, "count", "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0" },
		{ "has", [&] { EXPECT_FALSE(ints.has(1.5)); }, "Attempted to use 'has' " + array_float, "has", "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false" },
		{ "bsearch", [&] { EXPECT_EQ(ints.bsearch(1.5), -1); }, "Attempted to binary search " + array_float, "bsearch", "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1" },
		{ "bsearch_custom", [&] { EXPECT_EQ(ints.bsearch_custom(1.5, less), -1); }, "Attempted to custom binary search " + array_float, "bsearch_custom", "Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1" },

		{ "set key", [&] { EXPECT_FALSE(dictionary.set("x", 1)); }, "Attempted to set " + key_text, "set", "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false" },
		{ "set value", [&] { EXPECT_FALSE(dictionary.set(2, "x")); }, "Attempted to set " + value_text, "set", "Condition \"!_p->typed_value.validate(value, \"set\")\" is true. Returning: false" },
		{ "get_valid", [&] { EXPECT_EQ(dictionary.get_valid("x").get_type(), Variant::NIL); }, "Attempted to get_valid " + key_text, "get_valid", "Condition \"!_p->typed_key.validate(key, \"get_valid\")\" is true. Returning: Variant()" },
		{ "get", [&] { EXPECT_EQ(int(dictionary.get("x", 7)), 7); }, "Attempted to get " + key_text, "get", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default" },
		{ "get_or_add key", [&] { EXPECT_EQ(int(dictionary.get_or_add("x", 7)), 7); }, "Attempted to get " + key_text, "get_or_add", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default" },
		{ "get_or_add value", [&] { EXPECT_EQ(String(dictionary.get_or_add(5, "x")), String("x")); }, "Attempted to add " + value_text, "get_or_add", "Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value" },
		{ "has", [&] { EXPECT_FALSE(dictionary.has("x")); }, "Attempted to use 'has' " + key_text, "has", "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false" },
		{ "has_all", [&] { EXPECT_FALSE(dictionary.has_all(make_array({ 1, "x" }))); }, "Attempted to use 'has_all' " + key_text, "has_all", "Condition \"!_p->typed_key.validate(key, \"use 'has_all'\")\" is true. Returning: false" },
		{ "find_key", [&] { EXPECT_EQ(dictionary.find_key("x").get_type(), Variant::NIL); }, "Attempted to find_key " + value_text, "find_key", "Condition \"!_p->typed_value.validate(value, \"find_key\")\" is true. Returning: Variant()" },
		{ "erase", [&] { EXPECT_FALSE(dictionary.erase("x")); }, "Attempted to erase " + key_text, "erase", "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false" },
		{ "merge key", [&] { dictionary.merge(string_keyed); }, "Attempted to merge " + key_text, "merge", "Condition \"!_p->typed_key.validate(key, \"merge\")\" is true." },
		{ "merge value", [&] { dictionary.merge(string_valued); }, "Attempted to merge " + value_text, "merge", "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true." },
		{ "next", [&] { EXPECT_EQ(dictionary.next(&text_key), nullptr); }, "Attempted to next " + key_text, "next", "Condition \"!_p->typed_key.validate(key, \"next\")\" is true. Returning: nullptr" },
		{ "index access", [&] { EXPECT_EQ(int(dictionary["x"]), 0); }, "Attempted to use `operator[]` " + key_text, "", "" },
		{ "getptr", [&] { EXPECT_EQ(dictionary.getptr("x"), nullptr); }, "Attempted to getptr " + key_text, "", "" },
	};
	for (const RefusalCase &c : cases) {
		ReportCapture capture;
		c.operation();
		EXPECT_TRUE(has_typed_refusal(capture, c.validator_message, c.container_function, c.container_error)) << c.name;
	}
	// Nothing was changed by any refusal.
	EXPECT_TRUE(ints == make_array({ 1, 2 }));
	EXPECT_EQ(dictionary.size(), 1);
	EXPECT_EQ(int(dictionary[1]), 10);
}

TEST(TypedContainers, ConversionsReachTheContainerButNotTheCallersValue) {
	Array floats = make_typed_array(Variant::FLOAT, {});
	const Variant three = 3;
	floats.push_back(three);
	floats.push_back(16777217);
	EXPECT_EQ(three.get_type(), Variant::INT);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[0]), 3.0);
	EXPECT_EQ(double(floats[1]), 16777216.0);

	Array strings = make_typed_array(Variant::STRING, { StringName("a") });
	EXPECT_EQ(strings[0].get_type(), Variant::STRING);
	EXPECT_EQ(strings.find(StringName("a")), 0);

	Array names = make_typed_array(Variant::STRING_NAME, { String("b") });
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(names.find(String("b")), 0);

	Dictionary float_keys;
	float_keys.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(float_keys.set(1, "one"));
	EXPECT_EQ(float_keys.get_key_at_index(0).get_type(), Variant::FLOAT);
	EXPECT_TRUE(float_keys.has(1));
	EXPECT_TRUE(float_keys.has_all(make_array({ 1 })));
	EXPECT_EQ(String(float_keys[1]), String("one"));
	EXPECT_EQ(float_keys.size(), 1);
}

class TypedObjectContainers : public ::testing::Test {
protected:
	ContainerTestNode *node = nullptr;
	ContainerTestNode2D *node_2d = nullptr;
	Ref<ContainerTestResource> resource;

	void SetUp() override {
		node = memnew(ContainerTestNode);
		node_2d = memnew(ContainerTestNode2D);
		resource.instantiate();
	}
	void TearDown() override {
		memdelete(node);
		memdelete(node_2d);
	}

	static Array node_array() {
		Array array;
		array.set_typed(Variant::OBJECT, "ContainerTestNode", Variant());
		return array;
	}
};

TEST_F(TypedObjectContainers, ClassTypedArrayTakesTheClassItsSubclassesAndNothing) {
	Array nodes = node_array();
	ReportCapture capture;
	nodes.push_back(Variant());
	nodes.push_back(Variant(static_cast<Object *>(nullptr)));
	nodes.push_back(node);
	nodes.push_back(node_2d);
	EXPECT_EQ(nodes.size(), 4);
	EXPECT_EQ(capture.count(), 0u);

	nodes.push_back(resource);
	EXPECT_EQ(nodes.size(), 4);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "validate_object");
	EXPECT_EQ(capture.reports[0].error, "Condition \"!ClassDB::is_parent_class(object->get_class_name(), class_name)\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Attempted to push_back an object of type 'ContainerTestResource' into a TypedArray, which does not inherit from 'ContainerTestNode'.");
	EXPECT_EQ(capture.reports[1].function, "push_back");
}

TEST_F(TypedObjectContainers, FreedObjectIsTakenAsNoObjectWithoutBeingRead) {
	Array nodes = node_array();
	ContainerTestNode *plain = memnew(ContainerTestNode);
	const Variant stale = plain;
	memdelete(plain);
	// A freed object is never read (the sanitizer would stop a read), and counts as no object.
	ReportCapture capture;
	nodes.push_back(stale);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(nodes.size(), 1);
}

TEST_F(TypedObjectContainers, ValidatorEqualityIgnoresWhereAndReferenceFollowsTheClassChain) {
	auto validator = [](Variant::Type p_type, const char *p_class, const char *p_where) {
		ContainerTypeValidate v;
		v.type = p_type;
		v.class_name = p_class;
		v.where = p_where;
		return v;
	};
	const ContainerTypeValidate any_object = validator(Variant::OBJECT, "", "container");
	const ContainerTypeValidate nodes = validator(Variant::OBJECT, "ContainerTestNode", "TypedArray");
	const ContainerTypeValidate nodes_elsewhere = validator(Variant::OBJECT, "ContainerTestNode", "TypedDictionary.Key");
	const ContainerTypeValidate nodes_2d = validator(Variant::OBJECT, "ContainerTestNode2D", "TypedArray");

	EXPECT_TRUE(nodes == nodes_elsewhere);
	EXPECT_FALSE(nodes == nodes_2d);
	EXPECT_FALSE(nodes == any_object);

	expect_reference_table({
	        { "a base class takes a subclass", nodes, nodes_2d, true },
	        { "a subclass does not take its base", nodes_2d, nodes, false },
	        { "any object takes any class", any_object, nodes_2d, true },
	        { "a class does not take any object", nodes, any_object, false },
	        { "a class takes itself", nodes, nodes_elsewhere, true },
	});
}

TEST_F(TypedObjectContainers, DictionaryValidatorsNameTheirSide) {
	Dictionary dictionary;
	dictionary.set_typed(Variant::OBJECT, "ContainerTestNode", Variant(), Variant::OBJECT, "ContainerTestNode", Variant());
	ReportCapture capture;
	EXPECT_TRUE(dictionary.set(node, node_2d));
	EXPECT_FALSE(dictionary.set(resource, node));
	EXPECT_FALSE(dictionary.set(node, resource));
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to set an object of type 'ContainerTestResource' into a TypedDictionary.Key, which does not inherit from 'ContainerTestNode'.");
	EXPECT_EQ(capture.reports[2].message, "Attempted to set an object of type 'ContainerTestResource' into a TypedDictionary.Value, which does not inherit from 'ContainerTestNode'.");
}

} // namespace test_typed_containers
