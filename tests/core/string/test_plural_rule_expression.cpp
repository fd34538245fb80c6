#include "core/string/plural_rule_expression.h"

#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <climits>

namespace test_plural_rule_expression {

using ustring_test_support::utf8_of;

TEST(PluralRuleExpression, EvaluatesWithCPrecedence) {
	struct Case {
		const char *expression;
		int64_t n;
		int64_t value;
	};
	const Case cases[] = {
		{ "0", 5, 0 },
		{ "n", 42, 42 },
		{ "n != 1", 1, 0 },
		{ "n != 1", 5, 1 },
		{ "n>1", 2, 1 },
		{ "1 + 2 * 3", 0, 7 },
		{ "(1 + 2) * 3", 0, 9 },
		{ "10 - 4 - 3", 0, 3 },
		{ "100 / 10 / 5", 0, 2 },
		{ "n % 10", 123, 3 },
		{ "n % 10", -123, -3 },
		{ "-n / 2", 7, -3 },
		{ "- -n", 7, 7 },
		{ "+n", 7, 7 },
		{ "!n", 0, 1 },
		{ "!n", 3, 0 },
		{ "!!n", 3, 1 },
		{ "n == 1 || n == 2", 2, 1 },
		{ "n == 1 || n == 2", 3, 0 },
		{ "1 || 0 && 0", 0, 1 },
		{ "(1 || 0) && 0", 0, 0 },
		{ "2 < 3 == 1", 0, 1 },
		{ "n <= 4 && n >= 2", 3, 1 },
		{ "n <= 4 && n >= 2", 5, 0 },
		{ "3 > 2 > 1", 0, 0 },
		// Comparisons and logical operators give 0 or 1, which arithmetic then uses.
		{ "(n == 1) + (n > 1) * 2", 5, 2 },
		{ "(n == 1) + (n > 1) * 2", 1, 1 },
		// The right side of a decided "&&" or "||" is not evaluated, so it cannot fail.
		{ "n != 0 && 10 % n == 0", 0, 0 },
		{ "n == 0 || 10 / n > 1", 0, 1 },
		// Polish, few forms.
		{ "n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)", 22, 1 },
		{ "n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)", 12, 0 },
		{ " \t\n n\r\n", 3, 3 },
		// Overflow wraps instead of being undefined.
		{ "9223372036854775807 + 1", 0, INT64_MIN },
		{ "-9223372036854775807 - 1", 0, INT64_MIN },
		{ "(-9223372036854775807 - 1) / -1", 0, INT64_MIN },
		{ "(-9223372036854775807 - 1) % -1", 0, 0 },
		{ "n * n", 4294967296LL, 0 },
	};
	for (const Case &c : cases) {
		PluralRuleExpression expression;
		ASSERT_EQ(expression.parse(String(c.expression)), OK) << c.expression << ": " << utf8_of(expression.get_error_text());
		EXPECT_EQ(expression.execute(c.n), c.value) << c.expression << " with n = " << c.n;
		EXPECT_FALSE(expression.has_execute_failed()) << c.expression;
	}
}

TEST(PluralRuleExpression, RefusesWhatIsNotARuleExpression) {
	const char *cases[] = {
		"",
		"   ",
		"(n",
		"n)",
		"n +",
		"n = 1",
		"n & 1",
		"n | 1",
		"n << 1",
		"n ? 1 : 2",
		"x",
		"nn",
		"n2",
		"N",
		"1.5",
		"0x10",
		"99999999999999999999",
		"n é",
	};
	for (const char *text : cases) {
		PluralRuleExpression expression;
		EXPECT_EQ(expression.parse(String::utf8(text)), ERR_INVALID_PARAMETER) << text;
		EXPECT_FALSE(expression.get_error_text().is_empty()) << text;

		// Executing after a failed parse fails with a report and yields 0.
		ReportCapture capture;
		EXPECT_EQ(expression.execute(1), 0) << text;
		EXPECT_TRUE(expression.has_execute_failed()) << text;
		ASSERT_EQ(capture.count(), 1u) << text;
		EXPECT_EQ(capture.reports[0].error, "There was previously a parse error: " + utf8_of(expression.get_error_text()) + ".") << text;
	}
}

TEST(PluralRuleExpression, DivisionByZeroFailsTheEvaluationOnly) {
	PluralRuleExpression expression;
	ASSERT_EQ(expression.parse("10 / n + 10 % n"), OK);
	EXPECT_EQ(expression.execute(3), 4);
	EXPECT_FALSE(expression.has_execute_failed());
	{
		ReportCapture capture;
		EXPECT_EQ(expression.execute(0), 0);
		EXPECT_TRUE(expression.has_execute_failed());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Division by zero error");
	}
	{
		// Without p_show_error the failure is only recorded.
		ReportCapture capture;
		EXPECT_EQ(expression.execute(0, false), 0);
		EXPECT_TRUE(expression.has_execute_failed());
		EXPECT_EQ(capture.count(), 0u);
	}
	// The parsed tree stays usable after a failed evaluation.
	EXPECT_EQ(expression.execute(5), 2);
	EXPECT_FALSE(expression.has_execute_failed());

	ASSERT_EQ(expression.parse("n % 0"), OK);
	ReportCapture capture;
	EXPECT_EQ(expression.execute(5), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Modulo by zero error");
}

TEST(PluralRuleExpression, NestingAndTreeDepthAreBounded) {
	const int nesting = PluralRuleExpression::MAX_NESTING;
	struct Case {
		String text;
		bool parses;
	};
	const Case cases[] = {
		{ String("(").repeat(nesting) + "n" + String(")").repeat(nesting), true },
		{ String("(").repeat(nesting + 1) + "n" + String(")").repeat(nesting + 1), false },
		{ String("!").repeat(nesting) + "n", true },
		{ String("-").repeat(nesting + 1) + "n", false },
		{ String("(").repeat(100000), false },
		{ "n" + String("+n").repeat(PluralRuleExpression::MAX_TREE_DEPTH - 1), true },
		{ "n" + String("+n").repeat(PluralRuleExpression::MAX_TREE_DEPTH), false },
		{ "n" + String("+n").repeat(100000), false },
	};
	for (const Case &c : cases) {
		PluralRuleExpression expression;
		EXPECT_EQ(expression.parse(c.text) == OK, c.parses) << c.text.length() << " characters: " << utf8_of(expression.get_error_text());
	}

	PluralRuleExpression chain;
	ASSERT_EQ(chain.parse("n" + String("+n").repeat(PluralRuleExpression::MAX_TREE_DEPTH - 1)), OK);
	EXPECT_EQ(chain.execute(2), 2 * PluralRuleExpression::MAX_TREE_DEPTH);
}

TEST(PluralRuleExpression, ParsingAgainReplacesTheTree) {
	PluralRuleExpression expression;
	ASSERT_EQ(expression.parse("n + 1"), OK);
	EXPECT_EQ(expression.execute(1), 2);
	ASSERT_EQ(expression.parse("n * 3"), OK);
	EXPECT_EQ(expression.execute(2), 6);
	EXPECT_EQ(expression.parse("n +"), ERR_INVALID_PARAMETER);
	ReportCapture capture;
	EXPECT_EQ(expression.execute(2), 0);
	EXPECT_TRUE(expression.has_execute_failed());
}

} // namespace test_plural_rule_expression
