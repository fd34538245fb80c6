#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

namespace ovscript_analyzer_test {
namespace {

class AnalyzerInheritanceTest : public AnalyzerTest {};

struct ScriptCase {
	const char *name;
	std::vector<std::pair<const char *, const char *>> others;
	const char *source;
	Errors errors;
};

TEST_F(AnalyzerInheritanceTest, BaseClassesAndTheirFailures) {
	const std::vector<ScriptCase> cases = {
		{ "native base by name", {}, "extends AnalyzerTestNative\n", {} },
		{ "base script by path", { { "res://base.ov", "var a = 1\n" } }, "extends \"res://base.ov\"\n", {} },
		{ "base script by relative path", { { "res://base.ov", "var a = 1\n" } }, "extends \"base.ov\"\n", {} },
		{ "missing path", {}, "extends \"res://missing.ov\"\n", { "1:1 Could not resolve super class path \"res://missing.ov\"." } },
		{ "base that fails to parse", { { "res://broken.ov", "var = \n" } }, "extends \"res://broken.ov\"\n", { "1:1 Could not resolve super class inheritance from \"res://broken.ov\"." } },
		{ "unknown name", {}, "extends Nowhere\n", { "1:9 Could not find base class \"Nowhere\"." } },
		{ "inner class of an inner class", {}, "class A:\n\tclass B:\n\t\tpass\nclass C extends A.B:\n\tpass\n", {} },
		{ "missing nested name", {}, "class A:\n\tpass\nclass C extends A.Nope:\n\tpass\n", { "3:19 Could not find nested type \"Nope\"." } },
		{ "nested name of a native class", {}, "class C extends AnalyzerTestNative.Mode:\n\tpass\n", { "1:36 Cannot get nested types for extension from non-OVScript type \"AnalyzerTestNative\"." } },
		{ "nested name that is no class", {}, "class A:\n\tconst K = 1\nclass C extends A.K:\n\tpass\n", { "3:19 Identifier \"K\" is not a preloaded script or class." } },
		{ "enum in the extends chain", {}, "enum E { X }\nclass C extends E:\n\tpass\n", { "2:17 Cannot use enum \"E\" in extends chain." } },
		{ "constant holding no script", {}, "const K = 5\nclass C extends K:\n\tpass\n", { "2:17 Constant \"K\" is not a preloaded script or class." } },
		{ "constant holding a preloaded script", { { "res://lib.ov", "class Inner:\n\tvar v = 1\n" } }, "const Lib = preload(\"res://lib.ov\")\nclass C extends Lib.Inner:\n\tfunc f():\n\t\treturn v\n", {} },
		{ "inner classes extending each other", {}, "class A extends B:\n\tpass\nclass B extends A:\n\tpass\n", { "1:1 Cyclic inheritance." } },
		{ "inner class extending itself", {}, "class A extends A:\n\tpass\n", { "1:1 Cyclic inheritance." } },
		{ "scripts extending each other", { { "res://other.ov", "extends \"res://main.ov\"\n" } }, "extends \"res://other.ov\"\n", { "1:1 Could not resolve super class inheritance from \"res://other.ov\"." } },
		{ "abstract native base", {}, "extends AnalyzerTestAbstract\n", {} },
	};
	for (const ScriptCase &c : cases) {
		SCOPED_TRACE(c.name);
		cache.clear();
		for (const std::pair<const char *, const char *> &other : c.others) {
			add_script(other.first, other.second);
		}
		EXPECT_EQ(errors(c.source), c.errors);
	}
}

TEST_F(AnalyzerInheritanceTest, BaseTypesAndRewrittenPaths) {
	Parser plain;
	ASSERT_EQ(analyze(plain, "var a = 1\n"), OK);
	EXPECT_EQ(plain.get_tree()->base_type.kind, DataType::NATIVE);
	EXPECT_EQ(plain.get_tree()->base_type.type_source, DataType::ANNOTATED_INFERRED);
	EXPECT_EQ(plain.get_tree()->base_type.native_type, StringName("RefCounted"));
	// The class's own type is a meta type that carries its native base.
	EXPECT_TRUE(plain.get_tree()->get_datatype().is_meta_type);
	EXPECT_EQ(plain.get_tree()->get_datatype().native_type, StringName("RefCounted"));

	Parser object;
	ASSERT_EQ(analyze(object, "extends Object\n"), OK);
	EXPECT_EQ(object.get_tree()->base_type.type_source, DataType::ANNOTATED_EXPLICIT);
	EXPECT_EQ(object.get_tree()->base_type.native_type, StringName("Object"));

	add_script("res://a/base.ov", "extends AnalyzerTestNative\n");
	add_script("res://x.ov", "pass\n");
	Parser relative;
	ASSERT_EQ(analyze(relative, "extends \"base.ov\"\n", "res://a/b.ov"), OK);
	EXPECT_EQ(utf8_of(relative.get_tree()->extends_path), "res://a/base.ov");
	EXPECT_EQ(relative.get_tree()->base_type.kind, DataType::CLASS);
	EXPECT_EQ(relative.get_tree()->get_datatype().native_type, StringName("AnalyzerTestNative"));
	Parser parent;
	ASSERT_EQ(analyze(parent, "extends \"../x.ov\"\n", "res://a/b.ov"), OK);
	EXPECT_EQ(utf8_of(parent.get_tree()->extends_path), "res://x.ov");
}

// A class the script server lists by its global name is found by that name, as a base and as a type;
// a name it does not list is not.
TEST_F(AnalyzerInheritanceTest, GlobalClassesResolveByName) {
	add_script("res://lib/global_base.ov", "class_name GlobalBase\nextends AnalyzerTestNative\nfunc twice(x):\n\treturn x * 2\n");
	ScriptServer::add_global_class("GlobalBase", "AnalyzerTestNative", "OVScript", "res://lib/global_base.ov", false, false);

	Parser derived;
	ASSERT_EQ(analyze(derived, "extends GlobalBase\nfunc f():\n\treturn twice(compute(1))\n"), OK);
	EXPECT_EQ(derived.get_tree()->base_type.kind, DataType::CLASS);
	EXPECT_EQ(utf8_of(derived.get_tree()->base_type.script_path), "res://lib/global_base.ov");
	EXPECT_EQ(derived.get_tree()->get_datatype().native_type, StringName("AnalyzerTestNative"));
	EXPECT_EQ(errors("var held: GlobalBase\nfunc f():\n\treturn held.twice(3)\n"), Errors{});
	EXPECT_EQ(errors("extends GlobalBaseMissing\n"), Errors{ "1:9 Could not find base class \"GlobalBaseMissing\"." });

	// Finishing the languages empties the server's class table.
	ScriptServer::finish_languages();
	EXPECT_EQ(errors("extends GlobalBase\n"), Errors{ "1:9 Could not find base class \"GlobalBase\"." });
}

TEST_F(AnalyzerInheritanceTest, ClassNamesThatHideOthers) {
	EXPECT_EQ(errors("class_name Vector2\n"), Errors{ "1:12 Class \"Vector2\" hides a built-in type." });
	EXPECT_EQ(errors("class_name RefCounted\n"), Errors{ "1:12 Class \"RefCounted\" hides a native class." });
	// The class is still resolved and usable.
	Parser hidden;
	analyze(hidden, "class_name Vector2\nfunc f():\n\treturn 1\n");
	EXPECT_EQ(hidden.get_tree()->base_type.native_type, StringName("RefCounted"));
	EXPECT_EQ(static_cast<const Parser::FunctionNode *>(member(hidden.get_tree(), "f"))->get_datatype().builtin_type, Variant::INT);
}

TEST_F(AnalyzerInheritanceTest, MemberNamesAgainstBaseClasses) {
	add_script("res://base.ov", "extends AnalyzerTestNative\nfunc f():\n\tpass\nvar v\nsignal s\n");
	const std::vector<ScriptCase> cases = {
		{ "function overrides a function", {}, "extends \"res://base.ov\"\nfunc f():\n\tpass\n", {} },
		{ "variable takes a function's name", {}, "extends \"res://base.ov\"\nvar f\n", { "2:1 The member \"f\" already exists in parent class res://base.ov." } },
		{ "constant takes a signal's name", {}, "extends \"res://base.ov\"\nconst s = 1\n", { "2:1 The member \"s\" already exists in parent class res://base.ov." } },
		{ "script", {}, "extends AnalyzerTestNative\nvar script\n", { "2:1 Member \"script\" redefined (original in native class 'AnalyzerTestNative')" } },
		{ "native property", {}, "extends AnalyzerTestNative\nvar size = 1\n", { "2:1 Member \"size\" redefined (original in native class 'AnalyzerTestNative')" } },
		{ "native signal through a script base", {}, "extends \"res://base.ov\"\nvar changed\n", { "2:1 Member \"changed\" redefined (original in native class 'AnalyzerTestNative')" } },
		{ "native constant", {}, "extends AnalyzerTestNative\nconst LIMIT = 2\n", { "2:1 Member \"LIMIT\" redefined (original in native class 'AnalyzerTestNative')" } },
		{ "native method", {}, "extends AnalyzerTestNative\nfunc compute(x):\n\treturn x\n", {} },
		{ "native class name", {}, "var AnalyzerTestNativeChild\n", { "1:1 The member \"AnalyzerTestNativeChild\" shadows a native class." } },
		{ "builtin type name", {}, "var Color\n", { "1:1 The member \"Color\" cannot have the same name as a builtin type." } },
	};
	for (const ScriptCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(errors(c.source), c.errors);
	}
}

TEST_F(AnalyzerInheritanceTest, PhasesStopWhereTheyShould) {
	// The inheritance phase's error ends the analysis: the body below is not looked at.
	Parser broken_base;
	EXPECT_EQ(analyze(broken_base, "extends Nowhere\nfunc f():\n\treturn undefined_name\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(ovscript_test::errors_of(broken_base), Errors{ "1:9 Could not find base class \"Nowhere\"." });

	// An interface error does not keep the bodies from being checked.
	Parser both;
	EXPECT_EQ(analyze(both, "var a: Nowhere\nfunc f():\n\treturn undefined_name\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(ovscript_test::errors_of(both), (Errors{ "1:6 Could not find type \"Nowhere\" in the current scope.", "3:12 Identifier \"undefined_name\" not declared in the current scope." }));
}

TEST_F(AnalyzerInheritanceTest, ClassesOfOtherTreesAreResolvedByTheirOwners) {
	// A base chain across three files: each file's analyzer resolves its own classes, and members
	// of the far base are reached through the chain.
	add_script("res://c.ov", "extends AnalyzerTestNative\nconst DEPTH = 3\nfunc far() -> int:\n\treturn DEPTH\n");
	add_script("res://b.ov", "extends \"res://c.ov\"\n");
	Parser parser;
	ASSERT_EQ(analyze(parser, "extends \"res://b.ov\"\nfunc f() -> int:\n\treturn far() + DEPTH + size\n"), OK) << ovscript_test::errors_of(parser)[0];
	EXPECT_EQ(parser.get_tree()->get_datatype().native_type, StringName("AnalyzerTestNative"));

	// A chain whose middle script cannot be resolved reports it in the script that asked.
	add_script("res://d.ov", "extends Nowhere\n");
	EXPECT_EQ(errors("extends \"res://d.ov\"\n"), Errors{ "1:1 Could not resolve super class inheritance from \"res://d.ov\"." });
}

TEST_F(AnalyzerInheritanceTest, DeepChainsOfScriptsStopWithAnError) {
	// Each script extends the next one: past the nesting limit the chain is refused instead of
	// exhausting the stack.
	const int depth = 200;
	for (int i = 0; i < depth; i++) {
		const std::string path = "res://chain" + std::to_string(i) + ".ov";
		const std::string source = i + 1 < depth ? "extends \"res://chain" + std::to_string(i + 1) + ".ov\"\n" : "pass\n";
		add_script(path, source);
	}
	const Errors result = errors("extends \"res://chain0.ov\"\n");
	ASSERT_EQ(result.size(), 1u);
	EXPECT_EQ(result[0], "1:1 Could not resolve super class inheritance from \"res://chain0.ov\".");
	// A chain within the limit resolves.
	EXPECT_EQ(errors("extends \"res://chain180.ov\"\n"), Errors{});
}

} // namespace
} // namespace ovscript_analyzer_test

namespace ovscript_analyzer_test {
namespace {

TEST_F(AnalyzerInheritanceTest, ParseStatesRiseOneStepAtATime) {
	add_script("res://a.ov", "var a = 1\n");
	add_script("res://broken.ov", "var = 1\n");
	Error err = OK;
	const Ref<OVScriptParserRef> state = cache.get_parser("res://a.ov", OVScriptParserRef::PARSED, err, "");
	ASSERT_TRUE(state.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(state->get_status(), OVScriptParserRef::PARSED);
	EXPECT_EQ(state->get_source_hash(), String("var a = 1\n").hash());
	EXPECT_EQ(state->raise_status(OVScriptParserRef::BODY_RESOLVED), OK);
	EXPECT_EQ(state->get_status(), OVScriptParserRef::BODY_RESOLVED);
	EXPECT_EQ(member(state->get_parser()->get_tree(), "a")->get_datatype().builtin_type, Variant::INT);
	// A level already reached is not worked again.
	EXPECT_EQ(state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED), OK);

	// A failed step stays failed, and is returned to every later request.
	const Ref<OVScriptParserRef> broken = cache.get_parser("res://broken.ov", OVScriptParserRef::EMPTY, err, "");
	EXPECT_EQ(broken->raise_status(OVScriptParserRef::BODY_RESOLVED), ERR_PARSE_ERROR);
	EXPECT_EQ(broken->get_status(), OVScriptParserRef::PARSED);
	EXPECT_EQ(broken->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED), ERR_PARSE_ERROR);

	// Cleared, the state starts again from nothing.
	broken->clear();
	EXPECT_EQ(broken->get_status(), OVScriptParserRef::EMPTY);
	EXPECT_EQ(broken->get_source_hash(), 0u);
	cache.sources["res://broken.ov"] = "var fixed = 1\n";
	EXPECT_EQ(broken->raise_status(OVScriptParserRef::INTERFACE_RESOLVED), OK);

	// Binary token files are read as such: an empty one does not parse.
	cache.binary_tokens["res://tokens.ovc"] = Vector<uint8_t>();
	const Ref<OVScriptParserRef> tokens = cache.get_parser("res://tokens.ovc", OVScriptParserRef::PARSED, err, "");
	EXPECT_NE(err, OK);
}

TEST_F(AnalyzerInheritanceTest, ScriptsThatPreloadEachOther) {
	// Each is raised only as far as the other needs: no cycle is reported.
	add_script("res://b.ov", "const A = preload(\"res://main.ov\")\nvar from_b = A\n");
	EXPECT_EQ(errors("const B = preload(\"res://b.ov\")\nfunc f():\n\treturn B.new()\n"), Errors{});
}

TEST_F(AnalyzerInheritanceTest, AFailedResolutionLeavesNoMarkBehind) {
	Parser parser;
	parser.parse("class A extends Nowhere:\n\tpass\n", "res://main.ov", false);
	OVScriptAnalyzer analyzer(&parser);
	Parser::ClassNode *a = static_cast<Parser::ClassNode *>(member(parser.get_tree(), "A"));
	const Parser::ClassNode *current_before = OVScriptParserTestAccess::current_class(parser);
	EXPECT_EQ(OVScriptAnalyzerTestAccess::resolve_class_inheritance(analyzer, a), ERR_PARSE_ERROR);
	EXPECT_EQ(OVScriptParserTestAccess::current_class(parser), current_before);
	EXPECT_NE(a->base_type.kind, DataType::RESOLVING);
	// Asked again, the failure is returned without a false cycle.
	EXPECT_EQ(OVScriptAnalyzerTestAccess::resolve_class_inheritance(analyzer, a), ERR_PARSE_ERROR);
	EXPECT_EQ(ovscript_test::errors_of(parser), Errors{ "1:17 Could not find base class \"Nowhere\"." });
}

TEST_F(AnalyzerInheritanceTest, AClassWithoutAKnownOwnerIsReportedOnce) {
	Parser stranger;
	stranger.parse("class S:\n\tpass\n", "res://stranger.ov", false);
	Parser parser;
	parser.parse("var a = 1\n", "res://main.ov", false);
	OVScriptAnalyzer analyzer(&parser);
	const Parser::ClassNode *s = static_cast<const Parser::ClassNode *>(member(stranger.get_tree(), "S"));
	EXPECT_TRUE(OVScriptAnalyzerTestAccess::find_owner(analyzer, s).is_null());
	EXPECT_TRUE(OVScriptAnalyzerTestAccess::find_owner(analyzer, s).is_null());
	EXPECT_EQ(ovscript_test::errors_of(parser), Errors{ "1:10 Parser bug (please report): Could not find external parser for class \"res://stranger.ov::S\". (Testing)" });
}

} // namespace
} // namespace ovscript_analyzer_test

namespace ovscript_analyzer_test {
namespace {

TEST_F(AnalyzerInheritanceTest, AutoloadSingletons) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->add_autoload({ "Game", "res://game.ov", true });
	settings->add_autoload({ "Plain", "res://plain.ov", false });
	settings->add_autoload({ "Picture", "res://picture.png", true });
	add_script("res://game.ov", "var score = 1\n");
	add_script("res://plain.ov", "var score = 1\n");

	const std::vector<ErrorCase> cases = {
		{ "member of a singleton", "func f():\n\treturn Game.score\n", {} },
		{ "singleton as a base", "extends Game\nfunc f():\n\treturn score\n", {} },
		{ "singleton as a type", "var v: Game\n", {} },
		{ "class named like a singleton", "class_name Game\n", { "1:12 Class \"Game\" hides an autoload singleton." } },
		{ "autoload that is no singleton", "extends Plain\n", { "1:9 Could not find base class \"Plain\"." } },
		{ "singleton of another kind", "extends Picture\n", { "1:9 Singleton Picture is not a OVScript." } },
	};
	expect_errors(cases);

	// The singleton is the script's class as an instance, and a constant.
	Parser parser;
	ASSERT_EQ(analyze(parser, "var v = Game\n"), OK);
	const DataType game = static_cast<const Parser::VariableNode *>(member(parser.get_tree(), "v"))->initializer->get_datatype();
	EXPECT_EQ(game.kind, DataType::CLASS);
	EXPECT_FALSE(game.is_meta_type);
	EXPECT_TRUE(game.is_constant);
	memdelete(settings);
}

} // namespace
} // namespace ovscript_analyzer_test
