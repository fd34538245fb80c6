#include "core/object/script_language.h"

#include "core/variant/typed_array.h"

#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_script_language {

// A chain of three scripts, each built on the one before.
static Ref<ObjectTestScript> script_language_test_script(const Ref<Script> &p_base) {
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->base = p_base;
	return script;
}

TEST(Script, InheritsItselfAndEveryScriptAlongItsBaseChain) {
	const Ref<ObjectTestScript> root = script_language_test_script(Ref<Script>());
	const Ref<ObjectTestScript> middle = script_language_test_script(root);
	const Ref<ObjectTestScript> leaf = script_language_test_script(middle);
	const Ref<ObjectTestScript> unrelated = script_language_test_script(Ref<Script>());

	struct InheritsCase {
		const char *name;
		const Ref<ObjectTestScript> &script;
		Ref<Script> base;
		bool expected;
	};
	const InheritsCase cases[] = {
		{ "itself", leaf, leaf, true },
		{ "its base", leaf, middle, true },
		{ "the root, two steps up", leaf, root, true },
		{ "not a script built on it", root, leaf, false },
		{ "not an unrelated script", leaf, unrelated, false },
		{ "not no script", leaf, Ref<Script>(), false },
	};
	for (const InheritsCase &c : cases) {
		EXPECT_EQ(c.script->inherits_script(c.base), c.expected) << c.name;
	}
}

TEST(Script, ABaseChainThatLoopsEndsTheSearch) {
	const Ref<ObjectTestScript> first = script_language_test_script(Ref<Script>());
	const Ref<ObjectTestScript> second = script_language_test_script(first);
	first->base = second; // Each names the other as its base.
	const Ref<ObjectTestScript> unrelated = script_language_test_script(Ref<Script>());

	EXPECT_TRUE(first->inherits_script(second));
	EXPECT_FALSE(first->inherits_script(unrelated));
	first->base = Ref<Script>(); // Lets the two be freed.
}

} // namespace test_script_language

namespace {

std::vector<int64_t> script_language_test_ints(const Array &p_array) {
	std::vector<int64_t> values;
	for (const Variant &v : p_array) {
		values.push_back(int64_t(v));
	}
	return values;
}

TEST(CodeCompletionOption, CharacteristicsRankMatches) {
	struct RankCase {
		const char *what;
		const char *display;
		std::vector<std::pair<int, int>> matches;
		const char *typed;
		std::vector<int64_t> expected;
	};
	const RankCase cases[] = {
		{ "nothing typed: the location alone", "abc", {}, "", { 1024 } },
		{ "a match inside the text, one case mismatch", "xAbc", { { 1, 3 } }, "abc", { 1, 1, 1, 1024, 1 } },
		{ "a match at the start", "abcd", { { 0, 3 } }, "abc", { 1, 0, 0, 1024, 0 } },
		{ "typed text is consumed across pairs", "abXXe", { { 0, 2 }, { 4, 1 } }, "abe", { 2, 0, 0, 1024, 0 } },
		{ "pairs without length consume nothing", "abXXe", { { 0, 2 }, { 3, 0 }, { 4, 1 } }, "abe", { 3, 0, 0, 1024, 0 } },
		{ "a pair past the display counts as mismatches, not a read", "ab", { { 1, 4 } }, "bcde", { 1, 1, 3, 1024, 1 } },
	};
	for (const RankCase &c : cases) {
		ScriptLanguage::CodeCompletionOption option;
		option.display = c.display;
		for (const std::pair<int, int> &m : c.matches) {
			option.matches.push_back(Pair<int, int>(m.first, m.second));
		}
		EXPECT_EQ(script_language_test_ints(option.get_option_characteristics(c.typed)), c.expected) << c.what;
		EXPECT_EQ(option.cached_matches, option.matches) << c.what;
	}
}

TEST(CodeCompletionOption, CachedCharacteristicsWarnWhenStale) {
	ScriptLanguage::CodeCompletionOption option;
	option.display = "abcd";
	option.matches.push_back(Pair<int, int>(0, 3));
	const Array first = option.get_option_characteristics("abc");
	ScriptLanguage::CodeCompletionOption copy = option;
	EXPECT_EQ(copy.get_option_characteristics("zzz"), first) << "unchanged matches: no recomputation";

	option.matches.push_back(Pair<int, int>(3, 1));
	ReportCapture capture;
	EXPECT_EQ(script_language_test_ints(option.get_option_cached_characteristics()), (std::vector<int64_t> { 1, 0, 0, 1024, 0 }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Characteristics are not up to date.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);

	// Recomputing empties the shared array in place: the copy sees the new ranking.
	option.get_option_characteristics("abcd");
	EXPECT_EQ(script_language_test_ints(copy.characteristics), (std::vector<int64_t> { 2, 0, 0, 1024, 0 }));

	capture.clear();
	option.clear_characteristics();
	EXPECT_TRUE(option.get_option_cached_characteristics().is_empty());
	EXPECT_TRUE(option.get_option_characteristics("abcd").is_empty()) << "the matches did not change";
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(copy.characteristics.size(), 5) << "clearing gives the option a new array";
}

// Records the state flag a reload was asked with.
class ReloadRecordingScript : public ObjectTestScript {
	OVCLASS(ReloadRecordingScript, ObjectTestScript);

public:
	int keep_state = -1;
	Error reload(bool p_keep_state) override {
		keep_state = p_keep_state;
		return ERR_BUSY;
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override { p_constants->insert("LIMIT", 3); }
};

TEST(Script, ScriptVisibleMethodsConvertListsAndDefaults) {
	ClassDB::register_class<ReloadRecordingScript>();
	Ref<ReloadRecordingScript> script;
	script.instantiate();
	script->members["speed"] = 2;
	script->methods["run"] = 1;

	EXPECT_EQ(int(script->call("reload")), int(ERR_BUSY));
	EXPECT_EQ(script->keep_state, 0) << "reload without argument keeps no state";

	const Array properties = script->call("get_script_property_list");
	EXPECT_EQ(properties.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(Dictionary(properties[0])["name"], Variant("speed"));
	EXPECT_EQ(Array(script->call("get_script_signal_list")).get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	const Dictionary constants = script->call("get_script_constant_map");
	ASSERT_EQ(constants.size(), 1);
	EXPECT_EQ(constants.keys()[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(script->call("get_property_default_value", "speed"), Variant(2));
	EXPECT_EQ(script->call("get_property_default_value", "missing"), Variant());

	// The base count comes from the method's description.
	bool valid = true;
	EXPECT_EQ(script->Script::get_script_method_argument_count("missing", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->Script::get_script_method_argument_count("run", &valid), 0) << "described without arguments";
	EXPECT_TRUE(valid);

	List<PropertyInfo> class_properties;
	ClassDB::get_property_list("Script", &class_properties, true);
	ASSERT_FALSE(class_properties.is_empty());
	EXPECT_EQ(class_properties.back()->get().name, "source_code");
	EXPECT_EQ(class_properties.back()->get().usage, uint32_t(PROPERTY_USAGE_NONE));
}

TEST(ScriptLanguage, BindsTheNameCasingEnumeration) {
	ClassDB::register_abstract_class<ScriptLanguage>();
	struct ConstantCase {
		const char *name;
		int64_t value;
	};
	const ConstantCase cases[] = {
		{ "SCRIPT_NAME_CASING_AUTO", 0 },
		{ "SCRIPT_NAME_CASING_PASCAL_CASE", 1 },
		{ "SCRIPT_NAME_CASING_SNAKE_CASE", 2 },
		{ "SCRIPT_NAME_CASING_KEBAB_CASE", 3 },
	};
	for (const ConstantCase &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("ScriptLanguage", c.name), StringName("ScriptNameCasing")) << c.name;
	}
}

} // namespace
