#include "core/object/script_language.h"

#include "tests/core/object/object_test_support.h"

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
