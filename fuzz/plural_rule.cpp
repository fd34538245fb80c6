// Parses arbitrary UTF-8 as one expression of a plural rule and evaluates it for several counts, the
// extreme ones included. Parsing must end on any text (deep nesting and long chains are refused, not
// recursed into), a failed parse must make every evaluation fail, and evaluation must never trap on
// overflow or division by zero.

#include "core/core_globals.h"
#include "core/string/plural_rule_expression.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	// Invalid UTF-8 and failed evaluations are reported; the reports are expected here.
	CoreGlobals::print_error_enabled = false;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	PluralRuleExpression expression;
	const Error err = expression.parse(text);
	if (err != OK && err != ERR_INVALID_PARAMETER) {
		abort();
	}
	if ((err == OK) == !expression.get_error_text().is_empty()) {
		abort();
	}

	const int64_t counts[] = { 0, 1, 2, 3, 5, 11, 21, 101, 1000000, -1, INT32_MAX, INT64_MIN, INT64_MAX };
	for (int64_t n : counts) {
		expression.execute(n);
		if (err != OK && !expression.has_execute_failed()) {
			abort();
		}
	}
	return 0;
}
