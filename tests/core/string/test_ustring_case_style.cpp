#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_case_style {

std::string utf8(const String &p_str) {
	return p_str.utf8().get_data();
}

TEST(StringCaseStyle, WordBoundaries) {
	struct Case {
		const char32_t *text;
		const char32_t *expected;
	};
	const Case cases[] = {
		{ U"HelloWorld", U"hello_world" },
		{ U"helloWorld", U"hello_world" },
		{ U"XMLParser", U"xml_parser" }, // ABc
		{ U"IDs", U"i_ds" },
		{ U"ABC", U"abc" },
		{ U"Vector2D", U"vector_2d" },          // a1, and no cut in 2D at the end
		{ U"Node3DEditor", U"node_3d_editor" }, // No cut before D, whose next letter is upper case; ABc cuts before E
		{ U"2Dsprite", U"2_dsprite" },          // 1Bc
		{ U"var2name", U"var_2_name" },         // a1 and 1bc
		{ U"a1b", U"a_1b" },                    // 1bc needs a second lower-case letter
		{ U"ABC123", U"abc_123" },              // A1
		{ U"snake_case_name", U"snake_case_name" },
		{ U"foo-barBaz", U"foo-bar_baz" }, // Punctuation neither cuts nor prevents a cut after it.
		{ U"a_B", U"a_b" },                // "_" breaks the aB condition.
		{ U"space name", U"space name" },
		{ U"\u00C9coleNormale", U"\u00E9cole_normale" },
		{ U"\u0391\u03BB\u03C6\u03B1\u0392\u03AE\u03C4\u03B1", U"\u03B1\u03BB\u03C6\u03B1_\u03B2\u03AE\u03C4\u03B1" },
		{ U"a\u01C5b", U"a\u01C6b" }, // A title-case letter is neither upper nor lower case.
		{ U"X", U"x" },
		{ U"_", U"_" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text)._camelcase_to_underscore()), utf8(String(c.expected))) << utf8(String(c.text));
	}
	const String empty;
	EXPECT_EQ(empty._camelcase_to_underscore().ptr(), nullptr);
}

TEST(StringCaseStyle, AllStyles) {
	struct Case {
		const char32_t *text;
		const char32_t *capitalized;
		const char32_t *pascal;
		const char32_t *camel;
		const char32_t *snake;
	};
	const Case cases[] = {
		{ U"HelloWorld", U"Hello World", U"HelloWorld", U"helloWorld", U"hello_world" },
		{ U"XMLParser", U"Xml Parser", U"XmlParser", U"xmlParser", U"xml_parser" },
		{ U"Vector2D", U"Vector 2d", U"Vector2d", U"vector2d", U"vector_2d" },
		{ U"2Dsprite", U"2 Dsprite", U"2Dsprite", U"2Dsprite", U"2_dsprite" },
		{ U"snake_case_name", U"Snake Case Name", U"SnakeCaseName", U"snakeCaseName", U"snake_case_name" },
		{ U"a__b", U"A B", U"AB", U"aB", U"a__b" },
		{ U"_private", U"Private", U"Private", U"private", U"_private" },
		{ U"space name", U"Space Name", U"SpaceName", U"spaceName", U"space_name" },
		{ U"  two   spaces  ", U"Two Spaces", U"TwoSpaces", U"twoSpaces", U"__two___spaces__" },
		{ U"\u00C9coleNormale", U"\u00C9cole Normale", U"\u00C9coleNormale", U"\u00E9coleNormale", U"\u00E9cole_normale" },
		{ U"stra\u00DFeName", U"Stra\u00DFe Name", U"Stra\u00DFeName", U"stra\u00DFeName", U"stra\u00DFe_name" },
		{ U"\u00DFig", U"\u00DFig", U"\u00DFig", U"\u00DFig", U"\u00DFig" }, // U+00DF has no simple upper case.
		{ U"tab\tinside", U"Tab\tinside", U"Tab\tinside", U"tab\tinside", U"tab\tinside" },
		{ U"\tedges_\n", U"Edges", U"Edges", U"edges", U"edges_" },
		{ U"_", U"", U"", U"", U"_" },
		{ U"___", U"", U"", U"", U"___" },
		{ U"", U"", U"", U"", U"" },
	};
	for (const Case &c : cases) {
		const String s = c.text;
		EXPECT_EQ(utf8(s.capitalize()), utf8(String(c.capitalized))) << "capitalize of " << utf8(s);
		EXPECT_EQ(utf8(s.to_pascal_case()), utf8(String(c.pascal))) << "to_pascal_case of " << utf8(s);
		EXPECT_EQ(utf8(s.to_camel_case()), utf8(String(c.camel))) << "to_camel_case of " << utf8(s);
		EXPECT_EQ(utf8(s.to_snake_case()), utf8(String(c.snake))) << "to_snake_case of " << utf8(s);
	}
}

} // namespace test_ustring_case_style
