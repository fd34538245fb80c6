// Parses arbitrary UTF-8 as an expression and executes it with const calls only, as the engine does
// with expressions from data files, against three inputs and a base object. Parsing must end on any
// text (deep nesting and long chains are refused, not recursed into) and report failure through its
// error text alone; executing after a failed parse must not evaluate; and no evaluation may change the
// base object or free it.
//
// Calls of methods that make a value as large as a number asks (a text repeated or padded to a
// count, a buffer decompressed to a size) are parsed but not executed: a count in the billions only
// measures the machine's memory.

#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>

#include <sanitizer/lsan_interface.h>

static Object *expression_fuzz_base = nullptr;
static ObjectID expression_fuzz_base_id;
static Vector<String> expression_fuzz_names;
static Array *expression_fuzz_inputs = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	// The first objects register their classes, whose records live until the process ends.
	__lsan_disable();
	expression_fuzz_base = memnew(Object);
	expression_fuzz_base_id = expression_fuzz_base->get_instance_id();
	Ref<Expression> first;
	first.instantiate();
	first.unref();
	expression_fuzz_names.push_back("x");
	expression_fuzz_names.push_back("s");
	expression_fuzz_names.push_back("a");
	expression_fuzz_inputs = memnew(Array);
	expression_fuzz_inputs->push_back(7);
	expression_fuzz_inputs->push_back("text");
	Array a;
	a.push_back(1);
	a.push_back(2.5);
	expression_fuzz_inputs->push_back(a);
	__lsan_enable();
	return 0;
}

// Every nesting and depth bound is reached well within this; longer texts only make each run slower.
static constexpr size_t EXPRESSION_FUZZ_MAX_INPUT = 2048;

static bool expression_fuzz_sizes_by_count(const String &p_text) {
	static const char *const names[] = { "repeat", "pad", "decompress" };
	for (const char *name : names) {
		if (p_text.contains(name)) {
			return true;
		}
	}
	return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > EXPRESSION_FUZZ_MAX_INPUT) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);

	Expression expression;
	const Error err = expression.parse(text, expression_fuzz_names);
	if (err != OK && err != ERR_INVALID_PARAMETER) {
		abort();
	}
	if ((err == OK) == !expression.get_error_text().is_empty()) {
		abort();
	}

	if (err != OK) {
		// Nothing is evaluated: the result is null and the failed flag keeps its value.
		if (expression.execute(*expression_fuzz_inputs, expression_fuzz_base, false, true) != Variant() || expression.has_execute_failed()) {
			abort();
		}
		return 0;
	}
	if (expression_fuzz_sizes_by_count(text)) {
		return 0;
	}

	const Variant result = expression.execute(*expression_fuzz_inputs, expression_fuzz_base, false, true);
	if (expression.has_execute_failed() && expression.get_error_text().is_empty()) {
		abort();
	}
	// Without inputs and base, a tree that reads them fails with a message instead of reading anything.
	expression.execute(Array(), nullptr, false, true);
	if (expression.has_execute_failed() && expression.get_error_text().is_empty()) {
		abort();
	}

	// Const calls cannot free, rename or otherwise change the base object.
	if (ObjectDB::get_instance(expression_fuzz_base_id) != expression_fuzz_base) {
		abort();
	}
	List<StringName> meta;
	expression_fuzz_base->get_meta_list(&meta);
	if (!meta.is_empty() || expression_fuzz_base->get_script() != Variant()) {
		abort();
	}
	return 0;
}
