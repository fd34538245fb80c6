#include "modules/ovscript/ovscript_analyzer.h"
#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/modules/ovscript_runtime/ovscript_vm_test_support.h"

#include <cmath>

namespace {

// With the language object up, the analyzer reaches the language's own globals and scripts.
class OVScriptAnalyzerLanguageTest : public ovscript_vm_test::OVScriptVMTest {};

TEST_F(OVScriptAnalyzerLanguageTest, LanguageGlobalsFold) {
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("const A = PI\nconst B = TAU\nconst C = INF\nconst D = NAN\n", "res://globals.ov", false), OK);
	OVScriptAnalyzer analyzer(&parser);
	ASSERT_EQ(analyzer.analyze(), OK) << ovscript_test::errors_of(parser)[0];
	auto value_of = [&](const char *p_name) {
		return double(parser.get_tree()->get_member(p_name).constant->initializer->reduced_value);
	};
	EXPECT_DOUBLE_EQ(value_of("A"), 3.141592653589793);
	EXPECT_DOUBLE_EQ(value_of("B"), 6.283185307179586);
	EXPECT_TRUE(std::isinf(value_of("C")));
	EXPECT_TRUE(std::isnan(value_of("D")));
	EXPECT_EQ(parser.get_tree()->get_member("A").constant->get_datatype().builtin_type, Variant::FLOAT);
}

} // namespace
