#include "core/object/script_instance.h"

#include "core/object/script_language.h"

#include "tests/core/object/object_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script whose members are its property defaults, with constants and the placeholder fallback
// switch of its own; it counts the placeholders that tell it they go away.
class PlaceholderTestScript : public ObjectTestScript {
	OVCLASS(PlaceholderTestScript, ObjectTestScript);

public:
	bool fallback = false;
	HashMap<StringName, Variant> script_constants;
	int placeholders_erased = 0;

	bool is_placeholder_fallback_enabled() const override { return fallback; }
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &E : script_constants) {
			p_constants->insert(E.key, E.value);
		}
	}
	void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { placeholders_erased++; }
};

// An instance that keeps the base class's argument-count lookup through the script chain.
class ChainLookupInstance : public ObjectTestScriptInstance {
public:
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid) const override {
		return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
	}
};

class PlaceholderTest : public testing::Test {
protected:
	Ref<PlaceholderTestScript> script;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		script.instantiate();
		script->members["speed"] = 1; // An int default: 1.0 is equal to it by the operator.
		script->members["name"] = String("x");
		script->methods["run"] = 2;
		placeholder = memnew(PlaceHolderScriptInstance(nullptr, script, nullptr));
	}
	void TearDown() override {
		if (placeholder) {
			memdelete(placeholder);
		}
	}
	std::vector<std::string> described() const {
		List<PropertyInfo> list;
		placeholder->get_property_list(&list);
		std::vector<std::string> names;
		for (const PropertyInfo &E : list) {
			names.push_back(E.name.utf8().get_data());
		}
		return names;
	}
};

TEST_F(PlaceholderTest, SetKeepsOnlyValuesThatDifferFromTheDefaults) {
	struct SetCase {
		const char *what;
		const char *name;
		Variant value;
		bool taken;
		Variant read_back; // Nil: get answers false.
	};
	const SetCase cases[] = {
		{ "a value other than the default is stored", "speed", 5, true, 5 },
		{ "the default by the operator (1.0 == 1) removes it", "speed", 1.0, true, 1 },
		{ "the default when nothing is stored stores nothing", "speed", 1, true, 1 },
		{ "another property", "name", String("y"), true, String("y") },
		{ "a name without default is not the script's", "other", 3, false, Variant() },
	};
	for (const SetCase &c : cases) {
		EXPECT_EQ(placeholder->set(c.name, c.value), c.taken) << c.what;
		Variant read;
		EXPECT_EQ(placeholder->get(c.name, read), c.read_back.get_type() != Variant::NIL) << c.what;
		EXPECT_EQ(read, c.read_back) << c.what;
		EXPECT_EQ(read.get_type(), c.read_back.get_type()) << c.what;
	}
	Callable::CallError error;
	EXPECT_EQ(placeholder->callp("run", nullptr, 0, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("run", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->has_method("run"));
	EXPECT_TRUE(placeholder->is_placeholder_instance());
}

TEST_F(PlaceholderTest, FallbackKeepsAnyValueButNoDefaultsOrMethods) {
	script->fallback = true;
	script->script_constants["LIMIT"] = 10;
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());

	EXPECT_FALSE(placeholder->set("speed", 7));
	Variant read;
	EXPECT_FALSE(placeholder->get("speed", read)) << "defaults are not answered";
	EXPECT_TRUE(placeholder->get("LIMIT", read));
	EXPECT_EQ(read, Variant(10));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);
	EXPECT_FALSE(placeholder->has_method("run"));

	Object *node = memnew(Object);
	bool valid = true;
	placeholder->property_set_fallback("target", node, &valid);
	EXPECT_FALSE(valid) << "the placeholder never counts as having taken the value";
	placeholder->property_set_fallback("target", 4, &valid);
	placeholder->property_set_fallback("count", 4, nullptr);
	EXPECT_EQ(described(), (std::vector<std::string> { "target", "count" })) << "one description per name";
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.front()->get().hint, PROPERTY_HINT_NONE) << "an object that is no node";
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
	EXPECT_EQ(list.front()->get().type, Variant::OBJECT);

	EXPECT_EQ(placeholder->property_get_fallback("target", &valid), Variant(4));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("LIMIT", &valid), Variant(10));
	EXPECT_EQ(placeholder->property_get_fallback("nothing", &valid), Variant());
	EXPECT_FALSE(valid);
	memdelete(node);

	script->fallback = false;
	placeholder->property_set_fallback("late", 1, &valid);
	EXPECT_EQ(described().size(), 2u) << "without the fallback the call changes nothing";
	EXPECT_EQ(placeholder->property_get_fallback("target", &valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, UpdatePrunesAndRefillsValues) {
	ASSERT_TRUE(placeholder->set("speed", 5));
	ASSERT_TRUE(placeholder->set("name", String("kept")));
	script->members["gone"] = 0;
	ASSERT_TRUE(placeholder->set("gone", 9));
	script->script_constants["LIMIT"] = 10;

	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
	properties.push_back(PropertyInfo(Variant::FLOAT, "speed")); // Stored as int: replaced when given.
	properties.push_back(PropertyInfo(Variant::STRING, "name"));
	properties.push_back(PropertyInfo(Variant::BOOL, "fresh"));
	HashMap<StringName, Variant> given;
	given["speed"] = 2.5;
	given["name"] = String("ignored"); // Stored with the described type: kept.
	given["fresh"] = true;
	given["Group"] = 1;
	placeholder->update(properties, given);

	EXPECT_EQ(described(), (std::vector<std::string> { "Group", "speed", "name", "fresh" }));
	Variant read;
	EXPECT_TRUE(placeholder->get("speed", read));
	EXPECT_EQ(read, Variant(2.5));
	EXPECT_TRUE(placeholder->get("name", read));
	EXPECT_EQ(read, Variant(String("kept")));
	EXPECT_TRUE(placeholder->get("fresh", read));
	EXPECT_FALSE(placeholder->get("Group", read)) << "groups never get values";
	EXPECT_TRUE(placeholder->get("gone", read));
	EXPECT_EQ(read, Variant(0)) << "no longer described: the stored value is dropped for the default";
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("LIMIT", &valid), Variant::INT) << "constants refreshed";
	EXPECT_TRUE(valid);

	// A value given equal to the default is dropped again by the same update.
	HashMap<StringName, Variant> defaults;
	List<PropertyInfo> only_name;
	only_name.push_back(PropertyInfo(Variant::STRING, "name"));
	placeholder->set("name", String("x")); // Back to the default: removed.
	placeholder->update(only_name, defaults);
	EXPECT_EQ(placeholder->get_property_type("name", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, PropertyStateListsStoredPropertiesThatAnswer) {
	script->members["hidden"] = 3;
	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::INT, "speed"));
	properties.push_back(PropertyInfo(Variant::INT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	properties.push_back(PropertyInfo(Variant::INT, "unknown"));
	placeholder->update(properties, HashMap<StringName, Variant>());
	placeholder->set("speed", 4);

	List<Pair<StringName, Variant>> state;
	placeholder->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().first, StringName("speed"));
	EXPECT_EQ(state.front()->get().second, Variant(4));
}

TEST_F(PlaceholderTest, DestructionTellsTheScript) {
	memdelete(placeholder);
	placeholder = nullptr;
	EXPECT_EQ(script->placeholders_erased, 1);
}

TEST(ScriptInstance, ArgumentCountIsFoundAlongTheBaseScripts) {
	Ref<ObjectTestScript> base;
	base.instantiate();
	base->methods["inherited"] = 3;
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->base = base;
	script->methods["own"] = 1;

	ChainLookupInstance instance;
	instance.script = script;
	struct CountCase {
		const char *method;
		int count;
		bool valid;
	};
	const CountCase cases[] = { { "own", 1, true }, { "inherited", 3, true }, { "missing", 0, false } };
	for (const CountCase &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(instance.get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
	}
	EXPECT_EQ(instance.ScriptInstance::get_rpc_config(), Variant());
	bool valid = true;
	EXPECT_EQ(instance.ScriptInstance::to_string(&valid), String());
	EXPECT_FALSE(valid);
}

} // namespace
