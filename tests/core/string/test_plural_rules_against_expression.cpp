// The translations' own plural-rule evaluator (PluralRuleExpression, with the conditional split off by
// TranslationPO) against the general Expression evaluator, over the plural rules that gettext catalogues
// commonly use, for every count from 0 to 200. The two share no code: the rules are rewritten for
// Expression with a conditional written as an indexed array, `[(else), (then)][int(test)]`, and the
// whole rule taken as an int.

#include "core/math/expression.h"
#include "core/string/plural_rule_expression.h"
#include "core/string/translation_po.h"

#include <gtest/gtest.h>

#include <string>

namespace test_plural_rules_against_expression {

// The index of the top-level "?" or ":" of p_rule matching the first top-level "?", or npos.
size_t find_top_level(const std::string &p_rule, char p_what) {
	int depth = 0;
	int open_conditionals = 0;
	for (size_t i = 0; i < p_rule.size(); i++) {
		const char c = p_rule[i];
		if (c == '(') {
			depth++;
		} else if (c == ')') {
			depth--;
		} else if (depth == 0 && c == '?') {
			if (p_what == '?') {
				return i;
			}
			open_conditionals++;
		} else if (depth == 0 && c == ':' && p_what == ':') {
			// The first "?" is before p_rule's start here: the caller passes the text after it.
			if (open_conditionals == 0) {
				return i;
			}
			open_conditionals--;
		}
	}
	return std::string::npos;
}

std::string strip_outer_parentheses(std::string p_rule) {
	while (p_rule.size() >= 2 && p_rule.front() == '(' && p_rule.back() == ')') {
		int depth = 0;
		bool encloses = true;
		for (size_t i = 0; i + 1 < p_rule.size(); i++) {
			depth += p_rule[i] == '(' ? 1 : (p_rule[i] == ')' ? -1 : 0);
			if (depth == 0) {
				encloses = false;
				break;
			}
		}
		if (!encloses) {
			break;
		}
		p_rule = p_rule.substr(1, p_rule.size() - 2);
	}
	return p_rule;
}

// Rewrites C's right-associative conditional, which Expression does not have, as array indexing.
std::string to_expression(const std::string &p_rule) {
	const std::string rule = strip_outer_parentheses(p_rule);
	const size_t q = find_top_level(rule, '?');
	if (q == std::string::npos) {
		return "(" + rule + ")";
	}
	const std::string rest = rule.substr(q + 1);
	const size_t c = find_top_level(rest, ':');
	EXPECT_NE(c, std::string::npos) << p_rule;
	const std::string test = rule.substr(0, q);
	const std::string on_true = rest.substr(0, c);
	const std::string on_false = rest.substr(c + 1);
	return "[" + to_expression(on_false) + ", " + to_expression(on_true) + "][int(" + to_expression(test) + ")]";
}

struct Rule {
	const char *language;
	int forms;
	const char *rule;
};

const Rule common_rules[] = {
	{ "Japanese", 1, "0" },
	{ "English", 2, "(n != 1)" },
	{ "French", 2, "(n > 1)" },
	{ "Icelandic", 2, "(n%10!=1 || n%100==11)" },
	{ "Macedonian", 2, "n==1 || n%10==1 ? 0 : 1" },
	{ "Latvian", 3, "(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2)" },
	{ "Russian", 3, "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)" },
	{ "Polish", 3, "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)" },
	{ "Czech", 3, "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2" },
	{ "Lithuanian", 3, "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2)" },
	{ "Romanian", 3, "(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2)" },
	{ "Slovenian", 4, "(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3)" },
	{ "Scottish Gaelic", 4, "(n==1 || n==11) ? 0 : (n==2 || n==12) ? 1 : (n > 2 && n < 20) ? 2 : 3" },
	{ "Irish", 5, "n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4" },
	{ "Arabic", 6, "(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)" },
	{ "Welsh", 4, "(n==1) ? 0 : (n==2) ? 1 : (n != 8 && n != 11) ? 2 : 3" },
};

int translation_form(TranslationPO &p_po, int p_n) {
	return String(p_po.get_plural_message("m", "ms", p_n)).to_int();
}

TEST(PluralRulesAgainstExpression, CommonRulesAgreeForEveryCount) {
	for (const Rule &rule : common_rules) {
		Ref<TranslationPO> po;
		po.instantiate();
		po->set_plural_rule(String("Plural-Forms: nplurals=") + itos(rule.forms) + "; plural=" + rule.rule + ";");
		ASSERT_EQ(po->get_plural_forms(), rule.forms) << rule.language;
		Vector<String> texts;
		for (int i = 0; i < rule.forms; i++) {
			texts.push_back(itos(i));
		}
		po->add_plural_message("m", texts);

		// A rule without a conditional is a test, whose bool is the form.
		const std::string rewritten = "int(" + to_expression(rule.rule) + ")";
		Expression expression;
		Vector<String> names;
		names.push_back("n");
		ASSERT_EQ(expression.parse(String::utf8(rewritten.c_str()), names), OK) << rule.language << ": " << rewritten << ": " << expression.get_error_text().utf8().get_data();

		for (int n = 0; n <= 200; n++) {
			Array inputs;
			inputs.push_back(n);
			const Variant form = expression.execute(inputs, nullptr, true, true);
			ASSERT_FALSE(expression.has_execute_failed()) << rule.language << " n=" << n;
			ASSERT_EQ(form.get_type(), Variant::INT) << rule.language << " n=" << n;
			ASSERT_EQ(translation_form(**po, n), int(form)) << rule.language << " n=" << n << ": " << rewritten;
		}
	}
}

// Known forms, so that the two evaluators cannot agree on a wrong reading of a rule.
TEST(PluralRulesAgainstExpression, KnownForms) {
	struct Case {
		const char *language;
		int n;
		int form;
	};
	const Case cases[] = {
		{ "English", 1, 0 },
		{ "English", 0, 1 },
		{ "Russian", 1, 0 },
		{ "Russian", 11, 2 },
		{ "Russian", 21, 0 },
		{ "Russian", 22, 1 },
		{ "Russian", 112, 2 },
		{ "Polish", 1, 0 },
		{ "Polish", 21, 2 },
		{ "Polish", 24, 1 },
		{ "Czech", 4, 1 },
		{ "Czech", 5, 2 },
		{ "Irish", 7, 3 },
		{ "Irish", 11, 4 },
		{ "Arabic", 0, 0 },
		{ "Arabic", 103, 3 },
		{ "Arabic", 111, 4 },
		{ "Arabic", 200, 5 },
	};
	for (const Case &c : cases) {
		const Rule *rule = nullptr;
		for (const Rule &r : common_rules) {
			if (std::string(r.language) == c.language) {
				rule = &r;
			}
		}
		ASSERT_NE(rule, nullptr) << c.language;
		Expression expression;
		Vector<String> names;
		names.push_back("n");
		ASSERT_EQ(expression.parse(String::utf8(("int(" + to_expression(rule->rule) + ")").c_str()), names), OK);
		Array inputs;
		inputs.push_back(c.n);
		EXPECT_EQ(int(expression.execute(inputs)), c.form) << c.language << " n=" << c.n;
	}
}

// The tests and leaves of the rules, and integer arithmetic around them, one piece at a time: the
// translations' evaluator gives C's 0 or 1 where Expression gives a bool.
TEST(PluralRulesAgainstExpression, PiecesAgree) {
	const char *pieces[] = {
		"n != 1",
		"n%10==1 && n%100!=11",
		"n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)",
		"n==0 || (n%100 > 0 && n%100 < 20)",
		"n%100>=3 && n%100<=10",
		"(n>2 && n<7)",
		"n % 7 * 3 + n / 5 - 2",
		"-n + 200 / (n % 9 + 1)",
		"(n + 13) % 10 == 3 || n == 0",
	};
	for (const char *piece : pieces) {
		PluralRuleExpression plural;
		ASSERT_EQ(plural.parse(piece), OK) << piece;
		Expression expression;
		Vector<String> names;
		names.push_back("n");
		ASSERT_EQ(expression.parse(piece, names), OK) << piece;
		for (int n = 0; n <= 200; n++) {
			Array inputs;
			inputs.push_back(n);
			const Variant value = expression.execute(inputs, nullptr, true, true);
			ASSERT_TRUE(value.get_type() == Variant::INT || value.get_type() == Variant::BOOL) << piece;
			ASSERT_EQ(plural.execute(n), int64_t(value)) << piece << " n=" << n;
		}
	}
}

} // namespace test_plural_rules_against_expression
