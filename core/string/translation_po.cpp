#include "core/string/translation_po.h"

#include "core/object/class_db.h"

// Messages by context and source text, the plural rule's tree and the plural lookups.

// The p_length characters of p_text from p_from; empty for a non-positive length (substr would read a
// length of -1 as "to the end").
static String _translation_po_cut(const String &p_text, int p_from, int p_length) {
	return p_length > 0 ? p_text.substr(p_from, p_length) : String();
}

Vector<String> TranslationPO::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);

	Vector<String> result;
	for (const StringName &E : messages) {
		result.push_back(E);
	}
	return result;
}

Dictionary TranslationPO::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<StringName, HashMap<StringName, Vector<StringName>>> &E : translation_map) {
		Dictionary context_messages;
		for (const KeyValue<StringName, Vector<StringName>> &F : E.value) {
			context_messages[F.key] = F.value;
		}
		messages[E.key] = context_messages;
	}
	return messages;
}

// Replaces each named context's messages as a whole; contexts that are not named keep theirs.
void TranslationPO::_set_messages(const Dictionary &p_messages) {
	for (const Variant *key = p_messages.next(); key; key = p_messages.next(key)) {
		const Dictionary context_messages = p_messages[*key];
		HashMap<StringName, Vector<StringName>> messages;
		for (const Variant *source = context_messages.next(); source; source = context_messages.next(source)) {
			const Vector<StringName> forms = context_messages[*source];
			messages[StringName(*source)] = forms;
		}
		translation_map[StringName(*key)] = messages;
	}
}

void TranslationPO::set_plural_rule(const String &p_plural_rule) {
	// The header reads like "Plural-Forms: nplurals=2; plural=(n != 1);".
	const int first_semi_col = p_plural_rule.find(";");
	const int first_equal = p_plural_rule.find("=");
	plural_forms = (int)_translation_po_cut(p_plural_rule, first_equal + 1, first_semi_col - (first_equal + 1)).to_int();

	const int expression_start = p_plural_rule.find("=", first_semi_col) + 1;
	const int last_semi_col = p_plural_rule.rfind(";");
	plural_rule = _translation_po_cut(p_plural_rule, expression_start, last_semi_col - expression_start).strip_edges();

	plural_tests.clear();
	plural_tests.push_back(EQNode());
	if (!_cache_plural_tests(plural_rule, 0, 0)) {
		// Without a usable rule every count takes the first form.
		ERR_PRINT("Invalid plural rule \"" + plural_rule + "\" for locale \"" + get_locale() + "\": a conditional \"?\" has no \":\" at its level, or conditionals nest deeper than " + itos(MAX_PLURAL_RULE_DEPTH) + ".");
		plural_tests.clear();
		plural_rule = String();
		return;
	}
	for (EQNode &node : plural_tests) {
		node.parse_error = node.expression.parse(node.test);
	}
}

bool TranslationPO::_cache_plural_tests(const String &p_rule, uint32_t p_node, int p_depth) {
	if (p_depth > MAX_PLURAL_RULE_DEPTH) {
		return false;
	}

	String rule = p_rule;
	// One pair of parentheses around the whole rule is dropped; "(a) ? (b) : (c)" begins and ends with
	// parentheses that do not enclose it, which the depth going negative shows.
	if (rule.begins_with("(") && rule.ends_with(")")) {
		int depth = 0;
		for (int i = 1; i < rule.length() - 1 && depth >= 0; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			rule = _translation_po_cut(rule, 1, rule.length() - 2);
		}
	}

	const int q = _find_unquoted(rule, '?');
	const int c = _find_unquoted(rule, ':');
	if (q == -1) {
		plural_tests[p_node].test = rule.strip_edges();
		return true;
	}
	// The false branch would be the whole text again, without end.
	if (c == -1) {
		return false;
	}

	plural_tests[p_node].test = _translation_po_cut(rule, 0, q).strip_edges();
	const String true_rule = _translation_po_cut(rule, q + 1, c - q - 1).strip_edges();
	const String false_rule = rule.substr(c + 1).strip_edges();

	// Nodes are added before they are filled, so indices are taken, never references kept.
	const uint32_t on_true = plural_tests.size();
	plural_tests.push_back(EQNode());
	plural_tests[p_node].on_true = (int32_t)on_true;
	if (!_cache_plural_tests(true_rule, on_true, p_depth + 1)) {
		return false;
	}
	const uint32_t on_false = plural_tests.size();
	plural_tests.push_back(EQNode());
	plural_tests[p_node].on_false = (int32_t)on_false;
	return _cache_plural_tests(false_rule, on_false, p_depth + 1);
}

// Parentheses are not counted: after two opening ones the first closing one already ends the skipped
// stretch. Rules as catalogues write them depend on nothing more.
int TranslationPO::_find_unquoted(const String &p_src, char32_t p_character) {
	const int len = p_src.length();
	if (len == 0) {
		return -1;
	}

	const char32_t *src = p_src.get_data();
	bool in_parentheses = false;
	for (int i = 0; i < len; i++) {
		if (in_parentheses) {
			if (src[i] == ')') {
				in_parentheses = false;
			}
		} else {
			if (src[i] == '(') {
				in_parentheses = true;
			} else if (src[i] == p_character) {
				return i;
			}
		}
	}
	return -1;
}

int TranslationPO::_eq_test(uint32_t p_node, int64_t p_n) const {
	// The tree's depth is bounded when it is built, so the walk is a plain loop.
	uint32_t index = p_node;
	while (true) {
		EQNode &node = plural_tests[index];
		const Error err = node.parse_error;
		ERR_FAIL_COND_V_MSG(err != OK, 0, "Cannot parse expression \"" + node.test + "\". Error: " + node.expression.get_error_text());

		PluralRuleExpression *expr = &node.expression;
		const int64_t result = expr->execute(p_n, true);
		ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, "Cannot evaluate expression \"" + node.test + "\".");

		if (node.on_true < 0) {
			// A leaf's value is the form index, taken as a 32-bit integer.
			return (int)(int32_t)result;
		}
		index = (uint32_t)(result != 0 ? node.on_true : node.on_false);
	}
}

int TranslationPO::_get_plural_index(int p_n) const {
	if (plural_tests.is_empty()) {
		return 0;
	}
	return _eq_test(0, p_n);
}

void TranslationPO::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	HashMap<StringName, Vector<StringName>> &map_id_str = translation_map[p_context];

	Vector<StringName> *forms = map_id_str.getptr(p_src_text);
	if (forms) {
		WARN_PRINT("Double translations for \"" + String(p_src_text) + "\" under the same context \"" + String(p_context) + "\" for locale \"" + get_locale() + "\".\nThere should only be one unique translation for a given string under the same context.");
		forms->set(0, p_xlated_text);
	} else {
		Vector<StringName> new_forms;
		new_forms.push_back(p_xlated_text);
		map_id_str.insert(p_src_text, new_forms);
	}
}

void TranslationPO::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.size() != plural_forms, "Trying to add plural texts that don't match the required number of plural forms for locale \"" + get_locale() + "\".");

	HashMap<StringName, Vector<StringName>> &map_id_str = translation_map[p_context];

	Vector<StringName> *forms = map_id_str.getptr(p_src_text);
	if (forms) {
		WARN_PRINT("Double translations for \"" + String(p_src_text) + "\" under the same context \"" + String(p_context) + "\" for locale " + get_locale() + ".\nThere should only be one unique translation for a given string under the same context.");
		forms->clear();
	} else {
		forms = &map_id_str[p_src_text];
	}
	for (const String &text : p_plural_xlated_texts) {
		forms->push_back(StringName(text));
	}
}

StringName TranslationPO::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const HashMap<StringName, Vector<StringName>> *context_messages = translation_map.getptr(p_context);
	if (!context_messages) {
		return StringName();
	}
	const Vector<StringName> *forms = context_messages->getptr(p_src_text);
	if (!forms) {
		return StringName();
	}
	if (unlikely(forms->is_empty())) {
		// The check is made again in the words of its report.
		ERR_FAIL_COND_V_MSG(translation_map[p_context][p_src_text].is_empty(), StringName(), "Source text \"" + String(p_src_text) + "\" is registered but doesn't have a translation. Please report this bug.");
	}
	return (*forms)[0];
}

StringName TranslationPO::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for the documentation on translating negative numbers.");

	MutexLock lock(plural_mutex);
	const HashMap<StringName, Vector<StringName>> *context_messages = translation_map.getptr(p_context);
	const Vector<StringName> *forms = context_messages ? context_messages->getptr(p_src_text) : nullptr;

	// The cache is trusted only while its entry still has the cached form.
	if (p_n == plural_cache_count && p_context == plural_cache_context && p_src_text == plural_cache_key && forms && plural_cache_index < forms->size()) {
		return (*forms)[plural_cache_index];
	}

	if (!forms) {
		return StringName();
	}
	if (unlikely(forms->is_empty())) {
		ERR_FAIL_COND_V_MSG(translation_map[p_context][p_src_text].is_empty(), StringName(), "Source text \"" + String(p_src_text) + "\" is registered but doesn't have a translation. Please report this bug.");
	}

	// 64 bits, so that the bound below cannot overflow for any index a rule yields.
	const int64_t plural_index = _get_plural_index(p_n);
	if (unlikely(plural_index < 0 || forms->size() < plural_index + 1)) {
		ERR_FAIL_COND_V_MSG(plural_index < 0 || translation_map[p_context][p_src_text].size() < plural_index + 1, StringName(), "Plural index returned or number of plural translations is not valid. Please report this bug.");
	}

	plural_cache_key = p_src_text;
	plural_cache_context = p_context;
	plural_cache_count = p_n;
	plural_cache_index = (int)plural_index;
	return (*forms)[plural_index];
}

void TranslationPO::erase_message(const StringName &p_src_text, const StringName &p_context) {
	HashMap<StringName, Vector<StringName>> *context_messages = translation_map.getptr(p_context);
	if (context_messages) {
		// The context stays, possibly empty.
		context_messages->erase(p_src_text);
	}
}

void TranslationPO::get_message_list(List<StringName> *r_messages) const {
	// Only messages without a context are listed.
	const HashMap<StringName, Vector<StringName>> *context_messages = translation_map.getptr(StringName());
	if (!context_messages) {
		return;
	}
	for (const KeyValue<StringName, Vector<StringName>> &E : *context_messages) {
		r_messages->push_back(E.key);
	}
}

int TranslationPO::get_message_count() const {
	int count = 0;
	for (const KeyValue<StringName, HashMap<StringName, Vector<StringName>>> &E : translation_map) {
		count += E.value.size();
	}
	return count;
}

Vector<String> TranslationPO::get_translated_message_list() const {
	Vector<String> messages;
	const HashMap<StringName, Vector<StringName>> *context_messages = translation_map.getptr(StringName());
	if (!context_messages) {
		return messages;
	}
	for (const KeyValue<StringName, Vector<StringName>> &E : *context_messages) {
		for (const StringName &form : E.value) {
			messages.push_back(form);
		}
	}
	return messages;
}

void TranslationPO::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_plural_forms"), &TranslationPO::get_plural_forms);
	ClassDB::bind_method(D_METHOD("get_plural_rule"), &TranslationPO::get_plural_rule);
}
