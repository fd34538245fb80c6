// Parses arbitrary UTF-8 as one expression of a plural rule and evaluates it for several counts, the
// extreme ones included. Parsing must end on any text (deep nesting and long chains are refused, not
// recursed into), a failed parse must make every evaluation fail, and evaluation must never trap on
// overflow or division by zero.
//
// The same text then goes through a PO translation, both as the rule of a header and as a whole header
// line: splitting the conditionals must end on any text (a "?" without its ":" and deep nesting are
// refused), and every plural lookup must give one of the message's forms or the empty name.

#include "core/object/class_db.h"
#include "core/string/plural_rule_expression.h"
#include "core/string/string_name.h"
#include "core/string/translation_po.h"
#include "fuzz/fuzz_quiet.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

// The class registry keeps the binders of the translation classes until it is cleaned up, and the
// names go last, as at the engine's shut-down.
static void plural_rule_fuzz_shutdown() {
	ClassDB::cleanup();
	StringName::cleanup();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	// The first object registers its class and makes the class's static names; made before the exit
	// step is installed, they outlive it.
	Ref<TranslationPO> first;
	first.instantiate();
	first.unref();
	atexit(&plural_rule_fuzz_shutdown);
	return 0;
}

// Every depth and nesting bound is reached well within this; longer texts only make each run slower.
static constexpr size_t PLURAL_RULE_FUZZ_MAX_INPUT = 1024;

static const int64_t plural_rule_fuzz_counts[] = { 0, 1, 2, 3, 5, 11, 21, 101, 1000000, -1, INT32_MAX, INT64_MIN, INT64_MAX };

static void plural_rule_fuzz_expression(const String &p_text) {
	PluralRuleExpression expression;
	const Error err = expression.parse(p_text);
	if (err != OK && err != ERR_INVALID_PARAMETER) {
		abort();
	}
	if ((err == OK) == !expression.get_error_text().is_empty()) {
		abort();
	}

	for (int64_t n : plural_rule_fuzz_counts) {
		expression.execute(n);
		if (err != OK && !expression.has_execute_failed()) {
			abort();
		}
	}
}

static void plural_rule_fuzz_translation(const String &p_header) {
	Ref<TranslationPO> po;
	po.instantiate();
	po->set_plural_rule(p_header);

	// A header may ask for any number of forms; a few are enough to check the lookups.
	const int forms = po->get_plural_forms();
	if (forms < 1 || forms > 8) {
		return;
	}
	Vector<String> texts;
	for (int i = 0; i < forms; i++) {
		texts.push_back(itos(i));
	}
	po->add_plural_message("m", texts);

	for (int64_t n : plural_rule_fuzz_counts) {
		if (n < 0 || n > INT32_MAX) {
			continue;
		}
		const String form = po->get_plural_message("m", "", (int)n);
		if (!form.is_empty() && !texts.has(form)) {
			abort();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > PLURAL_RULE_FUZZ_MAX_INPUT) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	plural_rule_fuzz_expression(text);
	plural_rule_fuzz_translation("Plural-Forms: nplurals=3; plural=" + text + ";");
	plural_rule_fuzz_translation(text);
	return 0;
}
