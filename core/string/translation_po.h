#pragma once

// TranslationPO: the translation that holds a gettext PO or MO catalogue. Messages are keyed by an
// optional context and by their source text, and each has one or more translated forms; the
// catalogue's plural rule (its "Plural-Forms" header) maps a count to the index of a form.
//
// The rule is a C expression over "n" whose conditional operators are split off into a tree of tests
// once, when the rule is set; each test and each leaf is parsed once into a PluralRuleExpression. A
// plural lookup then evaluates only the nodes on one path from the root to a leaf, and a one-entry
// cache serves a repeated lookup of the same message and count without evaluating anything.

#include "core/os/mutex.h"
#include "core/string/plural_rule_expression.h"
#include "core/string/translation.h"
#include "core/templates/local_vector.h"

class TranslationPO : public Translation {
	OVCLASS(TranslationPO, Translation);

public:
	// Deepest nesting of conditional operators a rule may have. The rule comes from the catalogue, so
	// its splitting recursion must be bounded; real rules nest six deep at most.
	static constexpr int MAX_PLURAL_RULE_DEPTH = 64;

private:
	// One test of the plural rule: an inner node selects a branch by its test, a leaf (with no
	// branches) gives the form index.
	struct EQNode {
		String test;
		PluralRuleExpression expression;
		Error parse_error = OK;
		int32_t on_true = -1;
		int32_t on_false = -1;
	};

	HashMap<StringName, HashMap<StringName, Vector<StringName>>> translation_map;
	int plural_forms = 0;
	String plural_rule;
	// The rule's tree, root first; empty while no usable rule is set. Evaluating records its failure
	// in the expressions, hence mutable.
	mutable LocalVector<EQNode> plural_tests;

	// Plural lookups come from every thread that translates, and each writes the cache below and the
	// failure state of the rule's expressions; this lock keeps one lookup at a time. Recursive, since an
	// error handler called from a report may translate again.
	mutable Mutex plural_mutex;
	// The last successful plural lookup; a count of -1 matches nothing.
	mutable StringName plural_cache_key;
	mutable StringName plural_cache_context;
	mutable int plural_cache_count = -1;
	mutable int plural_cache_index = 0;

	// Splits p_rule into node p_node and its branches; false when the rule has a conditional without
	// its ":" or nests too deep.
	bool _cache_plural_tests(const String &p_rule, uint32_t p_node, int p_depth);
	// The first p_character outside parentheses, or -1.
	static int _find_unquoted(const String &p_src, char32_t p_character);
	int _eq_test(uint32_t p_node, int64_t p_n) const;
	int _get_plural_index(int p_n) const;

protected:
	static void _bind_methods();

public:
	// Reads the number of forms and the rule from the "Plural-Forms" header line of the catalogue.
	void set_plural_rule(const String &p_plural_rule);
	int get_plural_forms() const { return plural_forms; }
	String get_plural_rule() const { return plural_rule; }

	virtual Vector<String> _get_message_list() const override;
	virtual Dictionary _get_messages() const override;
	virtual void _set_messages(const Dictionary &p_messages) override;

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName()) override;
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName()) override;
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName()) override;
	virtual void get_message_list(List<StringName> *r_messages) const override;
	virtual int get_message_count() const override;
	virtual Vector<String> get_translated_message_list() const override;

	TranslationPO() {}
};
