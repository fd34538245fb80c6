#include "modules/ovscript/ovscript_parser.h"

#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_ovscript_parser_expressions {

using namespace ovscript_test;

struct Parsed {
	std::string tree; // The first statement of the function body.
	std::vector<std::string> errors;
};

// Parses p_statement as the body of a function, so that assignments are allowed.
Parsed parse_statement(const char *p_statement) {
	Parser parser;
	// Broken input is the script's fault, never the parser's: no engine report may come, and every
	// node's extents must be closed.
	ReportCapture capture;
	parser.parse("func f():\n\t" + String::utf8(p_statement) + "\n", "res://test.ov", false);
	EXPECT_EQ(capture.count(), 0u) << (capture.count() ? capture.reports[0].message : "");
	EXPECT_EQ(OVScriptParserTestAccess::open_extents(parser), 0);
	Parsed parsed;
	parsed.errors = errors_of(parser);
	const Parser::FunctionNode *function = static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f"));
	if (function != nullptr && function->body != nullptr && !function->body->statements.is_empty()) {
		parsed.tree = tree_of(function->body->statements[0]);
	}
	return parsed;
}

struct Case {
	const char *source;
	const char *tree;
	std::vector<std::string> errors;
};

void check_cases(const std::vector<Case> &p_cases) {
	for (const Case &c : p_cases) {
		SCOPED_TRACE(c.source);
		const Parsed parsed = parse_statement(c.source);
		EXPECT_EQ(parsed.tree, c.tree);
		EXPECT_EQ(parsed.errors, c.errors);
	}
}

TEST(OVScriptParserExpressions, OperatorsBindByPrecedenceAndAssociateLeft) {
	check_cases({
			{ "a + b * c - d", "(- (+ a (* b c)) d)", {} },
			// Power is left-associative and binds tighter than the sign.
			{ "2 ** 3 ** 2", "(** (** 2 3) 2)", {} },
			{ "x = -a ** b", "(= x (- (** a b)))", {} },
			{ "x = ~a ** b", "(= x (~ (** a b)))", {} },
			// "-2" after "=" is one signed literal, so the power applies to -2.
			{ "x = -2 ** 2", "(= x (** -2 2))", {} },
			// Comparisons do not chain.
			{ "a < b < c", "(< (< a b) c)", {} },
			{ "not a == b", "(not (== a b))", {} },
			{ "a and not b or c", "(or (and a (not b)) c)", {} },
			{ "a && b || !c", "(or (and a b) (not c))", {} },
			{ "a | b ^ c & d << e", "(| a (^ b (& c (<< d e))))", {} },
			{ "a + b % c / d", "(+ a (/ (% b c) d))", {} },
			// A type test binds tighter than power and than the sign.
			{ "x = -y is int", "(= x (- (is y int)))", {} },
			{ "a ** b is int", "(** a (is b int))", {} },
			// The ternary nests to the right; a cast takes the whole ternary.
			{ "x if c else y if d else z", "(if c x (if d y z))", {} },
			{ "x if c else y as int", "(as (if c x y) int)", {} },
			{ "a not in b", "(not (in a b))", {} },
			{ "not a in b", "(not (in a b))", {} },
			{ "x is not T", "(not (is x T))", {} },
			{ "(a)", "a", {} },
			{ "await obj.done", "(await (. obj done))", {} },
			{ "await f()", "(await (call f :f))", {} },
			{ "a.b(c)[d].e()", "(call (. ([] (call (. a b) :b c) d) e) :e)", {} },
			{ "x.class + x.signal", "(+ (. x class) (. x signal))", {} },
			{ "PI + TAU + INF + NAN", "(+ (+ (+ PI TAU) INF) NAN)", {} },
			{ "x = match + when", "(= x (+ match when))", {} },
	});
}

TEST(OVScriptParserExpressions, AssignmentsOnlyAtTheTopOfAStatement) {
	check_cases({
			{ "a = 1", "(= a 1)", {} },
			{ "a.b += 2", "(+= (. a b) 2)", {} },
			// "**=" is the power operation, not the one after "*=" in the token order.
			{ "a **= 2", "(**= a 2)", {} },
			{ "a /= 2", "(/= a 2)", {} },
			{ "a %= 2", "(%= a 2)", {} },
			{ "a[0] <<= 1", "(<<= ([] a 0) 1)", {} },
			{ "a = b = c", "(= a c)", { "2:11 Assignment is not allowed inside an expression." } },
			{ "f() = 1", "1", { "2:9 Only identifier, attribute access, and subscription access can be used as assignment target." } },
			{ "print(a = 1)", "(call print :print 1)", { "2:13 Assignment is not allowed inside an expression." } },
			{ "a =", "(= a _)", { "2:7 Expected an expression after \"=\"." } },
	});

	Parser parser;
	parser.parse("func f():\n\ta **= 2\n\ta = 1\n", "res://test.ov", false);
	const auto *function = static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f"));
	const auto *power = static_cast<const Parser::AssignmentNode *>(function->body->statements[0]);
	EXPECT_EQ(power->operation, Parser::AssignmentNode::OP_POWER);
	EXPECT_EQ(power->variant_op, Variant::OP_POWER);
	const auto *plain = static_cast<const Parser::AssignmentNode *>(function->body->statements[1]);
	EXPECT_EQ(plain->operation, Parser::AssignmentNode::OP_NONE);
	EXPECT_EQ(plain->variant_op, Variant::OP_MAX);
}

TEST(OVScriptParserExpressions, ContainersGroupingAndTheirFaults) {
	check_cases({
			{ "x = [1, 2,]", "(= x [1 2])", {} },
			{ "x = []", "(= x [])", {} },
			{ "x = [,]", "(= x [])", { "2:9 Expected expression as array element." } },
			{ "x = [\n\t\t1,\n2\n\t]", "(= x [1 2])", {} },
			{ "x = {}", "(= x {:})", {} },
			// In "{ a = 1 }" the key is the name "a", never the value of a variable "a".
			{ "x = {a = 1, \"b\" = 2}", "(= x {= &a 1 &b 2})", {} },
			{ "x = {a: 1,}", "(= x {: a 1})", {} },
			// The refused key still stands: the pair is kept with the literal as its key.
			{ "x = {1 = 2}", "(= x {= 1 2})", { "2:10 Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\")." } },
			{ "x = {a: 1, b = 2}", "(= x {: a 1 b 2})", { "2:18 Expected \":\" after dictionary key. Mixing dictionary styles is not allowed." } },
			{ "x = {a = 1, b: 2}", "(= x {= &a 1 &b 2})", { "2:18 Expected \"=\" after dictionary key. Mixing dictionary styles is not allowed." } },
			{ "x = {a 1}", "(= x {: a 1})", { "2:10 Expected \":\" or \"=\" after dictionary key.", "2:10 Expected \":\" after dictionary key." } },
			{ "x = ()", "(= x _)", { "2:9 Expected grouping expression.", "2:9 Expected an expression after \"=\".", "2:9 Expected end of statement after expression, found \")\" instead." } },
			// An open bracket at the end of the body hides its line break.
			{ "x = (1", "(= x 1)", { "2:10 Expected closing \")\" after grouping expression.", "2:10 Expected end of statement after expression, found \"Dedent\" instead." } },
			{ "x = a[", "(= x ([] a _))", { "2:10 Expected expression after \"[\".", "2:10 Expected \"]\" after subscription index.", "2:10 Expected end of statement after expression, found \"Dedent\" instead." } },
			// Without a name the access keeps only its base and is not marked as an attribute.
			{ "x = a.", "(= x ([] a _))", { "2:10 Expected identifier after \".\" for attribute access." } },
	});
}

TEST(OVScriptParserExpressions, OperatorFaults) {
	check_cases({
			{ "x = a +", "(= x (+ a _))", { "2:11 Expected expression after \"+\" operator." } },
			{ "x = a and", "(= x (and a _))", { "2:11 Expected expression after \"and\" operator." } },
			{ "x = not", "(= x (not _))", { "2:9 Expected expression after \"not\" operator." } },
			{ "x = !", "(= x (not _))", { "2:9 Expected expression after \"!\" operator." } },
			{ "x = -", "(= x (- _))", { "2:9 Expected expression after \"-\" operator." } },
			{ "a not b", "(not _)", { "2:7 Expected \"in\" after \"not\" in content-test operator." } },
			{ "x = a if b", "(= x (if b a _))", { "2:14 Expected \"else\" after ternary operator condition.", "2:14 Expected expression after \"else\"." } },
			{ "x is", "(is x ?)", { "2:7 Expected type specifier after \"is\"." } },
			{ "x is not", "(not (is x ?))", { "2:10 Expected type specifier after \"is not\"." } },
			{ "x as", "x", { "2:7 Expected type specifier after \"as\"." } },
			{ "a ? b : c", "a", { "2:7 Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\".", "2:7 Expected end of statement after expression, found \"Identifier\" instead." } },
			// The statement then passes the token after "yield".
			{ "yield(x)", "", { "2:5 \"yield\" was removed in Orvid 4. Use \"await\" instead.", "2:10 Expected statement, found \"(\" instead." } },
			{ "await", "(await _)", { "2:5 Expected signal or coroutine after \"await\"." } },
	});

	// Outside a function "await" marks nothing; inside, the function becomes a coroutine.
	Parser parser;
	parser.parse("func f():\n\tawait g()\nfunc h():\n\tpass\n", "res://test.ov", false);
	EXPECT_TRUE(static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f"))->is_coroutine);
	EXPECT_FALSE(static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "h"))->is_coroutine);
}

TEST(OVScriptParserExpressions, CallsSuperAndSelf) {
	check_cases({
			{ "f()", "(call f :f)", {} },
			{ "f(a, b,)", "(call f :f a b)", {} },
			{ "f(,)", "(call f :f)", { "2:6 Expected expression as the function argument." } },
			{ "obj.method(1)", "(call (. obj method) :method 1)", {} },
			// Parentheses leave no node, so "(f)(1)" calls f.
			{ "(f)(1)", "(call f :f 1)", {} },
			{ "a[0](1)", "(call ([] a 0) : 1)", { "2:9 Cannot call on an expression. Use \".call()\" if it's a Callable." } },
			{ "f()(1)", "(call (call f :f) : 1)", { "2:8 Cannot call on an expression. Use \".call()\" if it's a Callable." } },
			{ "super(1)", "(super _ :f 1)", {} },
			{ "super.foo(1)", "(super foo :foo 1)", {} },
			{ "super.(1)", "", { "2:10 Expected function name after \".\".", "2:11 Expected statement, found \"(\" instead." } },
			{ "f(1", "(call f :f 1)", { "2:7 Expected closing \")\" after call arguments.", "2:7 Expected end of statement after expression, found \"Dedent\" instead." } },
	});

	const std::vector<std::string> outside = parse_errors("var x = super(1)\n");
	EXPECT_EQ(outside, (std::vector<std::string>{ "1:14 Cannot use implicit \"super\" call outside of a function.", "1:14 Expected expression for variable initial value after \"=\".", "1:14 Expected end of statement after variable declaration, found \"Literal\" instead." }));
	EXPECT_EQ(parse_errors("static func f():\n\treturn self\n"), (std::vector<std::string>{ "2:12 Cannot use \"self\" inside a static function." }));
}

TEST(OVScriptParserExpressions, NodePathsPreloadAndTheirFaults) {
	check_cases({
			{ "x = $Player", "(= x $'Player')", {} },
			{ "x = $Root/Child", "(= x $'Root/Child')", {} },
			{ "x = %Unique", "(= x %'%Unique')", {} },
			{ "x = $%Unique/Child", "(= x $'%Unique/Child')", {} },
			{ "x = $/root/Main", "(= x $'/root/Main')", {} },
			{ "x = $Player/%Hud", "(= x $'Player/%Hud')", {} },
			{ "x = $\"../Sibling\"", "(= x $'../Sibling')", {} },
			{ "x = $class", "(= x $'class')", {} },
			// After a node path, "/" and "%" continue the path; between operands "%" is the modulo.
			{ "x = a % b", "(= x (% a b))", {} },
			{ "x = $A % 2", "(= x _)", { "2:12 \"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\")", "2:12 Expected an expression after \"=\".", "2:12 Expected end of statement after expression, found \"Literal\" instead." } },
			{ "x = $A / 2", "(= x _)", { "2:14 Expected node path as string or identifier after \"/\".", "2:14 Expected an expression after \"=\"." } },
			{ "x = $A//B", "(= x _)", { "2:12 \"/\" is only valid at the beginning of the path or after a node name.", "2:12 Expected an expression after \"=\".", "2:12 Expected end of statement after expression, found \"Identifier\" instead." } },
			{ "x = $5", "(= x _)", { "2:9 Expected node path as string or identifier after \"$\".", "2:9 Expected an expression after \"=\".", "2:9 Expected end of statement after expression, found \"Literal\" instead." } },
			// The failed path consumes nothing more, so the climbing loop goes on with "+".
			{ "x = $A/+", "(+ (= x _) _)", { "2:11 Unexpected \"+\" in node path.", "2:11 Expected an expression after \"=\".", "2:12 Expected expression after \"+\" operator." } },
			{ "x = preload(\"res://a.ov\")", "(= x (preload \"res://a.ov\"))", {} },
			{ "x = preload(path)", "(= x (preload path))", {} },
			{ "x = preload", "(= x (preload _))", { "2:9 Expected \"(\" after \"preload\".", "2:9 Expected resource path after \"(\".", "2:9 Expected \")\" after preload path.", "2:9 Missing unindent at the end of function declaration." } },
	});
}

TEST(OVScriptParserExpressions, LambdasEndWithTheirLineOrTheirBlock) {
	check_cases({
			{ "var f = func(): return 1", "<node 38>", {} },
			{ "call(func(): pass, 2)", "(call call :call (lambda : pass) 2)", {} },
			{ "x = func named(a): return a", "(= x (lambda named a : (return a)))", {} },
			// A multi-line lambda inside brackets measures its body against the saved levels; the
			// call goes on after its last line.
			{ "f(func(a):\n\t\tvar b = a\n\t\treturn b\n\t, 2)", "(call f :f (lambda a : <node 38> (return b)) 2)", {} },
			{ "x = [func():\n\t\t\tpass\n\t, func(): pass]", "(= x [(lambda : pass) (lambda : pass)])", {} },
			{ "x = func(: pass", "(= x (lambda : pass))", { "2:13 Expected parameter name.", "2:13 Expected closing \")\" after lambda parameters." } },
			{ "x = func: pass", "(= x (lambda : pass))", { "2:9 Expected opening \"(\" after \"func\".", "2:9 Expected parameter name.", "2:9 Expected closing \")\" after lambda parameters." } },
	});

	// A lambda written in a static function is static; "break" in its body cannot reach a loop
	// around the lambda.
	Parser parser;
	parser.parse("static func f():\n\tvar g = func(): pass\nfunc h():\n\tfor i in x:\n\t\tvar g = func(): break\n", "res://test.ov", false);
	EXPECT_EQ(errors_of(parser), (std::vector<std::string>{ "5:25 Cannot use \"break\" outside of a loop." }));
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f"));
	const auto *variable = static_cast<const Parser::VariableNode *>(f->body->statements[0]);
	EXPECT_TRUE(static_cast<const Parser::LambdaNode *>(variable->initializer)->function->is_static);
}

TEST(OVScriptParserExpressions, NamesFindTheirLocals) {
	Parser parser;
	parser.parse("func f(p):\n\tconst C = 1\n\tvar v = p + C\n\tfor i in v:\n\t\tmatch i:\n\t\t\tvar b:\n\t\t\t\treturn b + i + member\n", "res://test.ov", false);
	ASSERT_TRUE(parser.get_errors().is_empty());
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f"));
	const auto *for_node = static_cast<const Parser::ForNode *>(f->body->statements[2]);
	const auto *match = static_cast<const Parser::MatchNode *>(for_node->loop->statements[0]);
	const auto *ret = static_cast<const Parser::ReturnNode *>(match->branches[0]->block->statements[0]);
	// "b + i + member" is "(b + i) + member".
	ASSERT_EQ(tree_of(ret), "(return (+ (+ b i) member))");
	const auto *outer = static_cast<const Parser::BinaryOpNode *>(ret->return_value);
	const auto *inner = static_cast<const Parser::BinaryOpNode *>(outer->left_operand);
	const auto *bind = static_cast<const Parser::IdentifierNode *>(inner->left_operand);
	const auto *iterator = static_cast<const Parser::IdentifierNode *>(inner->right_operand);
	const auto *member = static_cast<const Parser::IdentifierNode *>(outer->right_operand);
	EXPECT_EQ(bind->source, Parser::IdentifierNode::LOCAL_BIND);
	EXPECT_EQ(iterator->source, Parser::IdentifierNode::LOCAL_ITERATOR);
	EXPECT_EQ(iterator->bind_source, for_node->variable);
	EXPECT_EQ(for_node->variable->usages, 2); // "match i" and "b + i".
	EXPECT_EQ(member->source, Parser::IdentifierNode::UNDEFINED_SOURCE);
	EXPECT_EQ(f->parameters[0]->usages, 1);
	EXPECT_EQ(static_cast<const Parser::ConstantNode *>(f->body->statements[0])->usages, 1);
	EXPECT_EQ(bind->source_function, f);
}

} // namespace test_ovscript_parser_expressions
