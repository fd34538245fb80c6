// The language object's answers about source text: words, templates, function search and stubs,
// re-indentation, public lists, and the global class a file declares.

#include "ovscript_vm_test_support.h"

#include <gtest/gtest.h>

namespace {

class OVScriptLanguageServices : public OVScriptVMTest {
protected:
	OVScriptLanguage *language() { return OVScriptLanguage::get_singleton(); }
};

std::string joined(const List<String> &p_list) {
	String text;
	for (const String &item : p_list) {
		text += (text.is_empty() ? "" : "|") + item;
	}
	return text.utf8().get_data();
}

TEST_F(OVScriptLanguageServices, WordsAndDelimiters) {
	List<String> words;
	language()->get_reserved_words(&words);
	EXPECT_EQ(words.size(), 43);
	EXPECT_EQ(words.front()->get(), "break");
	EXPECT_EQ(words.back()->get(), "void");
	EXPECT_TRUE(language()->is_control_flow_keyword("elif"));
	EXPECT_TRUE(language()->is_control_flow_keyword("when"));
	EXPECT_FALSE(language()->is_control_flow_keyword("func"));
	EXPECT_FALSE(language()->is_control_flow_keyword("While"));

	List<String> strings;
	language()->get_string_delimiters(&strings);
	EXPECT_EQ(joined(strings), "\" \"|' '|\"\"\" \"\"\"|''' '''");

	List<Pair<String, Variant>> constants;
	language()->get_public_constants(&constants);
	ASSERT_EQ(constants.size(), 4);
	EXPECT_EQ(constants.front()->get().first, "PI");
	EXPECT_TRUE(std::isnan(double(constants.back()->get().second)));

	List<MethodInfo> functions;
	language()->get_public_functions(&functions);
	ASSERT_GE(functions.size(), 2);
	const MethodInfo &assert_info = functions.back()->get();
	EXPECT_EQ(String(assert_info.name), "assert");
	EXPECT_EQ(assert_info.default_arguments.size(), 1);
	EXPECT_EQ(String(functions.back()->prev()->get().name), "preload");
	EXPECT_EQ(functions.back()->prev()->get().return_val.hint_string, "Resource");
}

TEST_F(OVScriptLanguageServices, TemplatesLoseTypeHintsAndTakeTheClassName) {
	const Ref<Script> script = language()->make_template("extends _BASE_\nclass_name _CLASS_\nvar _CLASS_SNAKE_CASE_: int := 3\nfunc f(a: float) -> void:\n_TS_pass\n", "my thing", "Node");
	const Ref<OVScript> made = script;
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(made->get_source_code(), "extends Node\nclass_name MyThing\nvar my_thing = 3\nfunc f(a):\n\tpass\n");
}

TEST_F(OVScriptLanguageServices, FunctionsAreFoundAndMadeAtTopLevel) {
	const String code = "var a = 1\n\nfunc first():\n\tpass\n\nclass Inner:\n\tfunc hidden():\n\t\tpass\n\nfunc second(x):\n\treturn x\n";
	EXPECT_EQ(language()->find_function("first", code), 3);
	EXPECT_EQ(language()->find_function("second", code), 10);
	EXPECT_EQ(language()->find_function("hidden", code), -1);
	EXPECT_EQ(language()->find_function("missing", code), -1);

	PackedStringArray arguments;
	arguments.push_back("a:int");
	arguments.push_back("b");
	EXPECT_EQ(language()->make_function("Ignored", "step", arguments), "func step(a, b):\n\tpass # Replace with function body.\n");
}

TEST_F(OVScriptLanguageServices, IndentationIsRewrittenInTabsWithinTheRange) {
	struct Case {
		const char *name;
		const char *source;
		int from;
		int to;
		const char *expected;
	};
	const Case cases[] = {
		{ "spaces become tabs", "func f():\n  if x:\n    pass\n  return\n", 0, 100, "func f():\n\tif x:\n\t\tpass\n\treturn\n" },
		{ "comments and blank lines stay", "func f():\n  a()\n      # note\n\n  b()\n", 0, 100, "func f():\n\ta()\n      # note\n\n\tb()\n" },
		{ "only the range changes", "a\n  b\n    c\n      d\n", 2, 3, "a\n  b\n\t\tc\n\t\t\td\n" },
		{ "a dedent below every open level returns to the margin", "a\n    b\n  c\n", 0, 100, "a\n\tb\nc\n" },
		{ "a dedent to an unknown width inside a level opens one", "a\n  b\n      c\n    d\n", 0, 100, "a\n\tb\n\t\tc\n\t\td\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		String code = String::utf8(c.source);
		language()->auto_indent_code(code, c.from, c.to);
		EXPECT_EQ(std::string(code.utf8().get_data()), c.expected);
	}
}

class OVScriptGlobalClassLookup : public OVScriptFileTest {
protected:
	OVScriptLanguage *language() { return OVScriptLanguage::get_singleton(); }
	std::string base_of(const String &p_path, const char *p_name) {
		String base = "unset";
		EXPECT_EQ(language()->get_global_class_name(p_path, &base), String(p_name));
		return base.utf8().get_data();
	}
};

TEST_F(OVScriptGlobalClassLookup, BaseTypesFollowFilesAndInnerClasses) {
	const String node = write("node.ov", "@tool\nclass_name Walker extends Node\n@icon(\"res://walk.svg\")\nfunc f(:\n");
	const String plain = write("plain.ov", "class_name Plain\n");
	const String dotted = write("dotted.ov", "extends A.B\n");
	const String inner = write("inner.ov", "class_name Holder\nclass In extends Sprite:\n\tpass\nclass Other:\n\tpass\n");
	const String by_file = write("by_file.ov", "class_name ByFile extends \"" + std::string(node.utf8().get_data()) + "\"\n");
	const String by_inner = write("by_inner.ov", "class_name ByInner extends \"" + std::string(inner.utf8().get_data()) + "\".In\n");
	const String by_missing = write("by_missing.ov", "extends \"" + std::string(inner.utf8().get_data()) + "\".Nope\n");
	const String cycle_a = write("cycle_a.ov", "class_name A extends \"" + scratch + "/cycle_b.ov\"\n");
	write("cycle_b.ov", "class_name B extends \"" + std::string(cycle_a.utf8().get_data()) + "\"\n");

	String base;
	String icon;
	bool is_abstract = true;
	bool is_tool = false;
	EXPECT_EQ(language()->get_global_class_name(node, &base, &icon, &is_abstract, &is_tool), "Walker");
	EXPECT_EQ(base, "Node");
	EXPECT_FALSE(is_abstract);
	EXPECT_TRUE(is_tool) << "a file that does not parse still gives its header";

	EXPECT_EQ(base_of(plain, "Plain"), "RefCounted");
	EXPECT_EQ(base_of(dotted, ""), "unset");
	EXPECT_EQ(base_of(by_file, "ByFile"), "Node") << "the base file's own base, not its class name";
	EXPECT_EQ(base_of(by_inner, "ByInner"), "Sprite");
	EXPECT_EQ(base_of(by_missing, ""), "unset");
	EXPECT_EQ(base_of(cycle_a, "A"), "unset") << "files extending each other end the walk";

	String untouched = "kept";
	EXPECT_EQ(language()->get_global_class_name(String::utf8((scratch + "/absent.ov").c_str()), &untouched), "");
	EXPECT_EQ(untouched, "kept");
}

} // namespace
