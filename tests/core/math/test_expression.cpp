#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/variant/variant_utility.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace test_expression {

// A base instance with a property, a read-only method and methods that change the object.
class ExpressionTestTarget : public Object {
	OVCLASS(ExpressionTestTarget, Object);

	Vector2 position = Vector2(3, 4);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_position", "position"), &ExpressionTestTarget::set_position);
		ClassDB::bind_method(D_METHOD("get_position"), &ExpressionTestTarget::get_position);
		ClassDB::bind_method(D_METHOD("bump"), &ExpressionTestTarget::bump);
		ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	}

public:
	int bumps = 0;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	int bump() { return ++bumps; }
};

std::string text_of(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

Array ints(std::initializer_list<int> p_values) {
	Array out;
	for (int v : p_values) {
		out.push_back(v);
	}
	return out;
}

std::string utf8_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// Parses p_text with the inputs x and y and executes it with x = 6 and y = 3, quietly.
Variant run(Expression &p_expression, const String &p_text) {
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	if (p_expression.parse(p_text, names) != OK) {
		return "parse error: " + p_expression.get_error_text();
	}
	Array inputs;
	inputs.push_back(6);
	inputs.push_back(3);
	const Variant result = p_expression.execute(inputs, nullptr, false);
	if (p_expression.has_execute_failed()) {
		return "execute error: " + p_expression.get_error_text();
	}
	return result;
}

struct ValueCase {
	const char *text;
	Variant value;
};

void expect_values(const std::vector<ValueCase> &p_cases) {
	Expression expression;
	for (const ValueCase &c : p_cases) {
		const Variant result = run(expression, String::utf8(c.text));
		EXPECT_EQ(result.get_type(), c.value.get_type()) << c.text << " gave " << text_of(result);
		EXPECT_TRUE(result == c.value) << c.text << " gave " << text_of(result) << ", expected " << text_of(c.value);
	}
}

TEST(Expression, TokensReadEveryForm) {
	expect_values({
	        // Operators written two ways give the same tokens; a single "&" or "|" is bitwise.
	        { "x&&y", true },
	        { "x and y", true },
	        { "x & y", 2 },
	        { "0||y", true },
	        { "0 or y", true },
	        { "x | y", 7 },
	        { "x ^ y", 5 },
	        { "x ** 2", 36 },
	        { "x << 1", 12 },
	        { "x >> 1", 3 },
	        { "x <= y", false },
	        { "x >= y", true },
	        { "x < y", false },
	        { "x > y", true },
	        { "x != y", true },
	        { "!(x == y)", true },
	        { "y in [1, 3]", true },
	        { "x / 4 + x % 4", 3 },
	        // Numbers.
	        { "1.5e-3", 0.0015 },
	        { "1.", 1.0 },
	        { ".5", 0.5 },
	        { "1e3", 1000.0 },
	        { "0x1F", 31 },
	        { "0X1f", 31 },
	        { "0b101", 5 },
	        { "0B11", 3 },
	        { "12345678901", int64_t(12345678901) },
	        // The exponent takes one sign before its digits; "-3" is then subtracted.
	        { "1e+-3", -2.0 },
	        // The number ends at G and the rest of the text is not read.
	        { "0x1G", 1 },
	        { "5.b", 5.0 },
	        { "1 2", 1 },
	        // Strings, escapes and surrogate pairs.
	        { "\"\\u00e9\"", String::utf8("é") },
	        { "\"\\uD83D\\uDE00\"", String::chr(0x1F600) },
	        { "\"\\U01F600\"", String::chr(0x1F600) },
	        { "'say \"hi\"'", "say \"hi\"" },
	        { "\"it's\"", "it's" },
	        { "\"a\\tb\\n\\\\\\q\\'\"", "a\tb\n\\q'" },
	        { "\"\\b\\f\\r\"", String::chr(8) + String::chr(12) + String::chr(13) },
	        { "\"\xF0\x9F\x98\x80\"", String::chr(0x1F600) },
	        // Names and constants; names are case-sensitive.
	        { "PI", Math_PI },
	        { "TAU", Math_TAU },
	        { "INF", INFINITY },
	        { "null", Variant() },
	        { "true", true },
	        { "false", false },
	        { "Vector2(1, 2).x", 1.0 },
	        { "sin(0)", 0.0 },
	        { "$1", 3 },
	        { "$0 * $1", 18 },
	        // Control characters between tokens are skipped like spaces.
	        { "\t6\n+\r\x01"
	          "1\x1f",
	                7 },
	});

	Expression expression;
	EXPECT_TRUE(std::isnan(double(run(expression, "NAN"))));
	EXPECT_EQ(text_of(run(expression, "True")), "execute error: self can't be used because instance is null (not passed)");
}

TEST(Expression, NamesAreUnicodeIdentifiers) {
	struct Case {
		const char *name;
		bool valid;
	};
	const Case cases[] = {
		{ "größe", true },
		{ "变量", true },
		{ "_x1", true },
		{ "π", true },
		{ "x١", true }, // An Arabic-Indic digit continues a name.
		{ "Ωmega_ß", true },
		{ "١x", false }, // but starts none.
		{ "€", false },
		{ "x-y", false },
	};
	for (const Case &c : cases) {
		Expression expression;
		Vector<String> names;
		names.push_back(String::utf8(c.name));
		const Error err = expression.parse(String::utf8(c.name) + " * 2", names);
		if (!c.valid) {
			// A name that is not one whole identifier either fails or reads something else.
			Array inputs;
			inputs.push_back(21);
			EXPECT_TRUE(err != OK || expression.execute(inputs, nullptr, false) != Variant(42)) << c.name;
			continue;
		}
		ASSERT_EQ(err, OK) << c.name << ": " << utf8_of(expression.get_error_text());
		Array inputs;
		inputs.push_back(21);
		EXPECT_EQ(int(expression.execute(inputs)), 42) << c.name;
	}

	Expression expression;
	EXPECT_EQ(expression.parse("€"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(utf8_of(expression.get_error_text()), "Unexpected character.");
}

TEST(Expression, OperatorsFoldByPriority) {
	expect_values({
	        { "1 + 2 * 3", 7 },
	        { "(1 + 2) * 3", 9 },
	        // Power groups from the left and binds tighter than negation.
	        { "2 ** 3 ** 2", 64 },
	        { "-2 ** 2", -4 },
	        { "10 - 2 - 3", 5 },
	        { "2 * -3", -6 },
	        { "- - 2", 2 },
	        { "1 - -2", 3 },
	        { "not 1 == 2", true },
	        { "not not true", true },
	        { "7 % 4 << 1", 6 },
	        { "1 | 2 ^ 3 & 1", 3 },
	        { "1 + 2 == 3", true },
	        { "2 in [1, 2] and 1 < 2 or false", true },
	        { "true or false and false", true },
	        { "[1, 2,]", ints({ 1, 2 }) },
	        { "[]", Array() },
	        { "{}", Dictionary() },
	        { "[[1], {\"k\": x}][1].k", 6 },
	});

	Expression expression;
	EXPECT_EQ(text_of(run(expression, "- not false")), "execute error: Invalid operands to operator " + utf8_of(Variant::get_operator_name(Variant::OP_NEGATE)) + ", bool and Nil.");
	// A repeated key keeps its first place and takes the last value.
	const Dictionary d = run(expression, "{1: 2, \"a\": 3, 1: 4,}");
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(int(d.keys()[0]), 1);
	EXPECT_EQ(int(d[1]), 4);
}

TEST(Expression, ParseErrorsKeepTheFirstMessage) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "x = 1", "Expected '='" },
		{ "(1 = 2", "Expected '='" },
		{ "$", "Expected number after '$'" },
		{ "$x", "Expected number after '$'" },
		{ "\"abc", "Unterminated String" },
		{ "\"abc\\", "Unterminated String" },
		{ "\"\\u12", "Unterminated String" },
		{ "\"\\u12G4\"", "Malformed hex constant in string" },
		{ "\"\\uDE00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "\"\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83Da\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83D\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83D\\u0041\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "#", "Unexpected character." },
		{ "2 ** -1", "Unexpected two consecutive operators." },
		{ "x * not y", "Unexpected two consecutive operators." },
		{ "+1", "Expected expression." },
		{ "~1", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ "", "Expected expression." },
		{ "[,]", "Expected expression." },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1: 2 3: 4}", "Expected ',' or '}'" },
		{ "{1 2}", "Expected ':'" },
		{ "(1", "Expected ')'" },
		{ "max(1 2)", "Expected ',' or ')'" },
		{ "sin(1, 2)", "Builtin func 'sin' expects 1 arguments." },
		{ "Vector2", "Expected '('" },
		{ "Nil", "Expected '('" },
		{ "sin", "Expected '('" },
		{ "x.", "Expected identifier after '.'" },
		{ "x.Vector2", "Expected identifier after '.'" },
		{ "x[1", "Expected ']' at end of index." },
	};
	for (const Case &c : cases) {
		Expression expression;
		Vector<String> names;
		names.push_back("x");
		names.push_back("y");
		EXPECT_EQ(expression.parse(c.text, names), ERR_INVALID_PARAMETER) << c.text;
		EXPECT_EQ(utf8_of(expression.get_error_text()), c.error) << c.text;
	}
}

TEST(Expression, ParserBugsAlsoReport) {
	Expression expression;
	ReportCapture capture;
	EXPECT_EQ(expression.parse("a ~ b"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(utf8_of(expression.get_error_text()), "Yet another parser bug....");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");

	// Executing after a failed parse reports and returns null without touching the failed flag.
	EXPECT_EQ(expression.execute(), Variant());
	EXPECT_FALSE(expression.has_execute_failed());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "There was previously a parse error: Yet another parser bug.....");
}

TEST(Expression, NestingIsBoundedWithoutOverflowingTheStack) {
	struct Case {
		std::string text;
		bool parses;
	};
	auto repeat = [](const char *p_piece, int p_count) {
		std::string out;
		for (int i = 0; i < p_count; i++) {
			out += p_piece;
		}
		return out;
	};
	const int nesting = Expression::MAX_NESTING;
	const int depth = Expression::MAX_TREE_DEPTH;
	const Case cases[] = {
		{ repeat("(", nesting - 1) + "1" + repeat(")", nesting - 1), true },
		{ repeat("(", nesting) + "1" + repeat(")", nesting), false },
		{ repeat("[", 100000), false },
		{ repeat("sin(", 100000), false },
		{ "1" + repeat(" + 1", depth - 1), true },
		{ "1" + repeat(" + 1", depth), false },
		{ repeat("-", depth - 1) + "1", true },
		{ repeat("-", 100000) + "1", false },
		{ "x" + repeat(".y", 100000), false },
		{ "x" + repeat("[0]", 100000), false },
		{ "x" + repeat(".y()", 100000), false },
	};
	for (const Case &c : cases) {
		Expression expression;
		Vector<String> names;
		names.push_back("x");
		const Error err = expression.parse(String::utf8(c.text.c_str()), names);
		EXPECT_EQ(err == OK, c.parses) << c.text.substr(0, 40) << ": " << utf8_of(expression.get_error_text());
		if (!c.parses) {
			EXPECT_TRUE(expression.get_error_text().begins_with("Expression is too deeply nested")) << utf8_of(expression.get_error_text());
		}
	}

	// The deepest accepted tree evaluates.
	Expression expression;
	ASSERT_EQ(expression.parse(String::utf8(("1" + repeat(" + 1", depth - 1)).c_str())), OK);
	EXPECT_EQ(int(expression.execute()), depth);
}

TEST(Expression, ExecutionFailuresNameTheirCause) {
	Expression expression;
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	ASSERT_EQ(expression.parse("x + y", names), OK);
	EXPECT_EQ(int(expression.execute(ints({ 1, 2 }))), 3);

	{
		ReportCapture capture;
		EXPECT_EQ(expression.execute(), Variant());
		EXPECT_TRUE(expression.has_execute_failed());
		EXPECT_EQ(utf8_of(expression.get_error_text()), "Invalid input 0 (not passed) in expression");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Invalid input 0 (not passed) in expression");
		// Without show error nothing is printed.
		expression.execute(ints({ 1 }), nullptr, false);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(utf8_of(expression.get_error_text()), "Invalid input 1 (not passed) in expression");
	}

	// A success clears the failed flag but keeps the message; a new parse clears the message.
	EXPECT_EQ(int(expression.execute(ints({ 2, 2 }))), 4);
	EXPECT_FALSE(expression.has_execute_failed());
	EXPECT_EQ(utf8_of(expression.get_error_text()), "Invalid input 1 (not passed) in expression");
	ASSERT_EQ(expression.parse("1"), OK);
	EXPECT_TRUE(expression.get_error_text().is_empty());

	const std::string add = utf8_of(Variant::get_operator_name(Variant::OP_ADD));
	struct Case {
		const char *text;
		std::string error;
	};
	const Case cases[] = {
		{ "self", "self can't be used because instance is null (not passed)" },
		{ "position", "self can't be used because instance is null (not passed)" },
		{ "5[0]", "Invalid index of type int for base type int" },
		{ "(5).b", "Invalid named index 'b' for base type int" },
		{ "Vector2(1, 2, 3)", "Invalid arguments to construct 'Vector2'" },
		// Both sides of "and" are evaluated, so the right side fails although the left is false.
		{ "false and (1 + \"a\")", "Invalid operands to operator " + add + ", int and String." },
		{ "[1, 2].nope()", "On call to 'nope':" },
		{ "$7", "Invalid input 7 (not passed) in expression" },
		{ "$99999999999999999999", "Invalid input 2147483647 (not passed) in expression" },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(expression.parse(c.text), OK) << c.text;
		EXPECT_EQ(expression.execute(Array(), nullptr, false), Variant()) << c.text;
		EXPECT_TRUE(expression.has_execute_failed()) << c.text;
		EXPECT_EQ(utf8_of(expression.get_error_text()), c.error) << c.text;
	}

	// A variadic function's argument count is checked only when it runs.
	ASSERT_EQ(expression.parse("max(1)"), OK);
	expression.execute(Array(), nullptr, false);
	EXPECT_TRUE(expression.get_error_text().begins_with("Builtin call failed: ")) << utf8_of(expression.get_error_text());
	EXPECT_GT(expression.get_error_text().length(), String("Builtin call failed: ").length());
}

TEST(Expression, BaseInstanceAndConstCalls) {
	ExpressionTestTarget *target = memnew(ExpressionTestTarget);
	Expression expression;

	struct Case {
		const char *text;
		bool const_calls_only;
		Variant value;
	};
	const Case cases[] = {
		{ "position", true, Vector2(3, 4) },
		{ "self.position.y", true, 4.0 },
		{ "get_position()", true, Vector2(3, 4) },
		{ "self.get_position().x", true, 3.0 },
		{ "[1, 2].size()", true, 2 },
		{ "\"abc\".length()", true, 3 },
		{ "set_position(Vector2(1, 2))", false, Variant() },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(expression.parse(c.text), OK) << c.text;
		const Variant result = expression.execute(Array(), target, true, c.const_calls_only);
		EXPECT_FALSE(expression.has_execute_failed()) << c.text << ": " << utf8_of(expression.get_error_text());
		EXPECT_TRUE(result == c.value) << c.text << " gave " << text_of(result);
	}
	EXPECT_EQ(target->get_position(), Vector2(1, 2));

	// With const calls only, methods that change their object are refused, on objects and on values.
	// Callables and signals would call any method, so they are refused as bases and arguments alike.
	const char *changing[] = {
		"set_position(Vector2(5, 5))",
		"bump()",
		"self.bump()",
		"call(\"bump\")",
		"callv(\"bump\", [])",
		"set(\"position\", Vector2(5, 5))",
		"free()",
		"Callable(self, \"bump\").call()",
		"Callable(self, \"free\").callv([])",
		"Callable(self, \"bump\").call_deferred()",
		"Signal(self, \"script_changed\").emit()",
		"[1].map(Callable(self, \"bump\"))",
		"[1].push_back(2)",
		"{}.clear()",
	};
	for (const char *text : changing) {
		ASSERT_EQ(expression.parse(text), OK) << text;
		expression.execute(Array(), target, false, true);
		EXPECT_TRUE(expression.has_execute_failed()) << text;
		EXPECT_TRUE(expression.get_error_text().begins_with("On call to '")) << text << ": " << utf8_of(expression.get_error_text());
	}
	EXPECT_EQ(target->get_position(), Vector2(1, 2));
	EXPECT_EQ(target->bumps, 0);
	EXPECT_EQ(text_of(expression.get_error_text()), "On call to 'clear':");

	// "or" evaluates its right side even when the left decides.
	ASSERT_EQ(expression.parse("true or bump()"), OK);
	EXPECT_EQ(expression.execute(Array(), target), Variant(true));
	EXPECT_EQ(target->bumps, 1);

	memdelete(target);
}

TEST(Expression, ExecutingWithoutAParseReports) {
	Expression expression;
	ReportCapture capture;
	EXPECT_EQ(expression.execute(), Variant());
	EXPECT_FALSE(expression.has_execute_failed());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(Expression, ScriptInterface) {
	ClassDB::register_class<Expression>();
	for (const char *method : { "parse", "execute", "has_execute_failed", "get_error_text" }) {
		EXPECT_TRUE(ClassDB::has_method("Expression", method)) << method;
	}
	Object *object = ClassDB::instantiate("Expression");
	ASSERT_NE(object, nullptr);
	Ref<Expression> expression(Object::cast_to<Expression>(object));
	ASSERT_TRUE(expression.is_valid());

	PackedStringArray names;
	names.push_back("n");
	EXPECT_EQ(int(expression->call("parse", "n * 2", names)), int(OK));
	EXPECT_EQ(int(expression->call("execute", ints({ 21 }))), 42);
	// Every argument of execute has a default, and so does the input list of parse.
	EXPECT_EQ(int(expression->call("parse", "40 + 2")), int(OK));
	EXPECT_EQ(int(expression->call("execute")), 42);
	EXPECT_EQ(bool(expression->call("has_execute_failed")), false);
	EXPECT_EQ(int(expression->call("parse", "?")), int(ERR_INVALID_PARAMETER));
	EXPECT_EQ(text_of(expression->call("get_error_text")), "Unexpected character.");
	EXPECT_EQ(expression->call("execute", Array(), Variant(), false, true), Variant());
}

} // namespace test_expression
