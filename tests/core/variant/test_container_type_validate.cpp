// Typed containers whose objects must carry a script: the validator's script checks and reports,
// reference between script-typed validators, and how arrays and dictionaries set, describe and
// assign such types.

#include "core/variant/container_type_validate.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_container_type_validate {

using namespace container_test;

// Two scripts where one derives from the other, one unrelated script, and nodes carrying each.
class ScriptTypedContainers : public ::testing::Test {
protected:
	Ref<ObjectTestScript> base_script;
	Ref<ObjectTestScript> derived_script;
	Ref<ObjectTestScript> other_script;

	ContainerTestNode *plain = nullptr;
	ContainerTestNode *with_base = nullptr;
	ContainerTestNode2D *with_derived = nullptr;
	ContainerTestNode *with_other = nullptr;

	static Ref<ObjectTestScript> make_script(const Ref<Script> &p_base) {
		Ref<ObjectTestScript> script;
		script.instantiate();
		script->instantiable = false; // Attaching gives no instance: only the script slot matters here.
		script->base = p_base;
		return script;
	}

	template <typename T>
	static T *make_node(const Ref<ObjectTestScript> &p_script) {
		T *node = memnew(T);
		if (p_script.is_valid()) {
			node->set_script(p_script);
		}
		return node;
	}

	void SetUp() override {
		base_script = make_script(Ref<Script>());
		derived_script = make_script(base_script);
		other_script = make_script(Ref<Script>());
		plain = make_node<ContainerTestNode>(Ref<ObjectTestScript>());
		with_base = make_node<ContainerTestNode>(base_script);
		with_derived = make_node<ContainerTestNode2D>(derived_script);
		with_other = make_node<ContainerTestNode>(other_script);
	}
	void TearDown() override {
		memdelete(plain);
		memdelete(with_base);
		memdelete(with_derived);
		memdelete(with_other);
	}

	static ContainerTypeValidate validator(const char *p_class, const Ref<ObjectTestScript> &p_script) {
		ContainerTypeValidate v;
		v.type = Variant::OBJECT;
		v.class_name = p_class;
		v.script = p_script;
		return v;
	}

	Array base_scripted_nodes() const {
		Array array;
		array.set_typed(Variant::OBJECT, "ContainerTestNode", base_script);
		return array;
	}
};

TEST_F(ScriptTypedContainers, ObjectsMustCarryTheScriptOrOneDerivedFromIt) {
	const std::string refusal = "Attempted to push_back an object into a TypedArray, that does not inherit from 'ObjectTestScript'.";
	struct PushCase {
		const char *name;
		Variant value;
		const char *error; // Empty when accepted.
	};
	const PushCase cases[] = {
		{ "Nil stands for no object", Variant(), "" },
		{ "the required script", with_base, "" },
		{ "a script derived from it, on a subclass", with_derived, "" },
		{ "no script at all", plain, "Condition \"other_script.is_null()\" is true. Returning: false" },
		{ "an unrelated script", with_other, "Condition \"!other_script->inherits_script(script)\" is true. Returning: false" },
	};
	for (const PushCase &c : cases) {
		Array nodes = base_scripted_nodes();
		ReportCapture capture;
		nodes.push_back(c.value);
		if (c.error[0] == '\0') {
			EXPECT_EQ(nodes.size(), 1) << c.name;
			EXPECT_EQ(capture.count(), 0u) << c.name;
			continue;
		}
		EXPECT_EQ(nodes.size(), 0) << c.name;
		ASSERT_TRUE(has_typed_refusal(capture, refusal, "push_back", "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.")) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
	}
}

TEST_F(ScriptTypedContainers, TheClassIsCheckedBeforeTheScript) {
	Array array;
	array.set_typed(Variant::OBJECT, "ContainerTestNode2D", base_script);
	ReportCapture capture;
	array.push_back(with_base); // The right script on a base-class node.
	EXPECT_EQ(array.size(), 0);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to push_back an object of type 'ContainerTestNode' into a TypedArray, which does not inherit from 'ContainerTestNode2D'.");
}

TEST_F(ScriptTypedContainers, ValidatorsDifferByScriptAndReferenceFollowsTheScriptChain) {
	const ContainerTypeValidate nodes_any_script = validator("ContainerTestNode", Ref<ObjectTestScript>());
	const ContainerTypeValidate nodes_base = validator("ContainerTestNode", base_script);
	const ContainerTypeValidate nodes_derived = validator("ContainerTestNode", derived_script);
	const ContainerTypeValidate nodes_2d_derived = validator("ContainerTestNode2D", derived_script);
	const ContainerTypeValidate nodes_other = validator("ContainerTestNode", other_script);

	EXPECT_TRUE(nodes_base == validator("ContainerTestNode", base_script));
	EXPECT_FALSE(nodes_base == nodes_derived);
	EXPECT_FALSE(nodes_base == nodes_any_script);

	expect_reference_table({
	        { "the same script", nodes_base, validator("ContainerTestNode", base_script), true },
	        { "a derived script on a subclass", nodes_base, nodes_2d_derived, true },
	        { "a base script into a derived one", nodes_derived, nodes_base, false },
	        { "no script into a required one", nodes_base, nodes_any_script, false },
	        { "a script into no requirement", nodes_any_script, nodes_derived, true },
	        { "an unrelated script", nodes_base, nodes_other, false },
	});
}

TEST_F(ScriptTypedContainers, ArraysKeepAndDescribeTheirScript) {
	Array nodes = base_scripted_nodes();
	EXPECT_EQ(nodes.get_typed_script().get_validated_object(), base_script.ptr());
	EXPECT_EQ(nodes.get_element_type().script, Ref<Script>(base_script));

	// A script without a class name is refused; a value that is no script counts as none.
	struct SetCase {
		const char *name;
		const char *class_name;
		Variant script;
		const char *message;
	};
	const SetCase cases[] = {
		{ "script without class", "", Variant(base_script), "Script class can only be set together with base class name" },
		{ "an int is no script", "", Variant(5), "" },
		{ "a plain object is no script", "ContainerTestNode", Variant(plain), "" },
	};
	for (const SetCase &c : cases) {
		Array array;
		ReportCapture capture;
		array.set_typed(Variant::OBJECT, c.class_name, c.script);
		if (c.message[0] != '\0') {
			ASSERT_EQ(capture.count(), 1u) << c.name;
			EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
			EXPECT_FALSE(array.is_typed()) << c.name;
			continue;
		}
		EXPECT_EQ(capture.count(), 0u) << c.name;
		EXPECT_TRUE(array.is_typed()) << c.name;
		const Variant script = array.get_typed_script();
		EXPECT_EQ(script.get_type(), Variant::OBJECT) << c.name;
		EXPECT_EQ(script.get_validated_object(), nullptr) << c.name;
	}

	// The public description carries the script both ways; derived arrays keep it.
	Array from_description;
	from_description.set_typed(nodes.get_element_type());
	EXPECT_TRUE(from_description.is_same_typed(nodes));
	nodes.push_back(with_derived);
	EXPECT_TRUE(nodes.duplicate().is_same_typed(nodes));
	EXPECT_TRUE(nodes.slice(0).is_same_typed(nodes));

	Array unscripted;
	unscripted.set_typed(Variant::OBJECT, "ContainerTestNode", Variant());
	EXPECT_FALSE(unscripted.is_same_typed(nodes));
}

TEST_F(ScriptTypedContainers, AssignSharesDownTheScriptChainAndChecksUpIt) {
	Array derived_nodes;
	derived_nodes.set_typed(Variant::OBJECT, "ContainerTestNode", derived_script);
	derived_nodes.push_back(with_derived);

	Array base_nodes = base_scripted_nodes();
	base_nodes.assign(derived_nodes);
	ASSERT_EQ(base_nodes.size(), 1);
	EXPECT_EQ(base_nodes[0].get_validated_object(), with_derived);

	// The other way every element is checked: one carrying only the base script is refused.
	base_nodes.push_back(with_base);
	Array target;
	target.set_typed(Variant::OBJECT, "ContainerTestNode", derived_script);
	ReportCapture capture;
	target.assign(base_nodes);
	EXPECT_EQ(target.size(), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to assign an object into a TypedArray, that does not inherit from 'ObjectTestScript'.");
	EXPECT_EQ(capture.reports[1].message, "Unable to convert array index 1 from \"Object\" to \"Object\".");
}

TEST_F(ScriptTypedContainers, DictionariesTypeEachSideWithItsOwnScript) {
	ContainerType key_type;
	key_type.builtin_type = Variant::OBJECT;
	key_type.class_name = "ContainerTestNode";
	key_type.script = other_script;
	ContainerType value_type = key_type;
	value_type.script = base_script;

	Dictionary dictionary;
	dictionary.set_typed(key_type, value_type);
	EXPECT_EQ(dictionary.get_typed_key_script().get_validated_object(), other_script.ptr());
	EXPECT_EQ(dictionary.get_typed_value_script().get_validated_object(), base_script.ptr());
	EXPECT_EQ(dictionary.get_value_type().script, Ref<Script>(base_script));

	ReportCapture capture;
	EXPECT_TRUE(dictionary.set(with_other, with_derived));
	EXPECT_FALSE(dictionary.set(with_other, with_other));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to set an object into a TypedDictionary.Value, that does not inherit from 'ObjectTestScript'.");

	// The listings are typed like their side, script included.
	const Array values = dictionary.values();
	EXPECT_EQ(values.get_typed_script().get_validated_object(), base_script.ptr());
	EXPECT_EQ(dictionary.keys().get_typed_script().get_validated_object(), other_script.ptr());

	Dictionary untyped;
	EXPECT_EQ(untyped.get_typed_key_script().get_type(), Variant::NIL);
}

TEST_F(ScriptTypedContainers, DictionaryAssignChecksValuesUpTheScriptChain) {
	Dictionary derived_values;
	derived_values.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "ContainerTestNode", derived_script);
	derived_values.set(1, with_derived);

	Dictionary base_values;
	base_values.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "ContainerTestNode", base_script);
	base_values.assign(derived_values);
	ASSERT_EQ(base_values.size(), 1);
	EXPECT_EQ(base_values[1].get_validated_object(), with_derived);

	base_values.set(2, with_base);
	ReportCapture capture;
	derived_values.assign(base_values);
	EXPECT_EQ(derived_values.size(), 1); // Unchanged.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to assign an object into a TypedDictionary.Value, that does not inherit from 'ObjectTestScript'.");
	EXPECT_EQ(capture.reports[1].message, "Unable to convert value at key \"2\" from \"Object\" to \"Object\".");
}

TEST_F(ScriptTypedContainers, DictionaryRefusesAScriptWithoutItsClass) {
	struct SetCase {
		const char *name;
		const char *key_class;
		Variant key_script;
		const char *value_class;
		Variant value_script;
	};
	const SetCase cases[] = {
		{ "key script without class", "", Variant(base_script), "ContainerTestNode", Variant(base_script) },
		{ "value script without class", "ContainerTestNode", Variant(base_script), "", Variant(base_script) },
	};
	for (const SetCase &c : cases) {
		Dictionary dictionary;
		ReportCapture capture;
		dictionary.set_typed(Variant::OBJECT, c.key_class, c.key_script, Variant::OBJECT, c.value_class, c.value_script);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, "Script class can only be set together with base class name.") << c.name;
		EXPECT_FALSE(dictionary.is_typed()) << c.name;
	}
}

} // namespace test_container_type_validate
