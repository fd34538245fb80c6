// Folds constant expressions over the integer and float extremes (the smallest and largest ints,
// shift counts around 64, floats far outside the integer range) and checks that the analyzer's
// value is exactly the one the engine's evaluator and constructors give for the same tree, and
// that no folding step is undefined behaviour (the sanitizers watch every one).

#include "fuzz/ovscript_analyzer_fuzz_support.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_analyzer_fuzz_setup();
	return 0;
}

struct FuzzConstant {
	std::string text;
	Variant value;
	bool valid = true;
};

static FuzzConstant fuzz_operand(FuzzScriptWriter &p_writer) {
	static const char *texts[] = { "0", "1", "-1", "2", "63", "64", "65", "-64", "9223372036854775807", "(-9223372036854775807 - 1)", "4294967296", "1e300", "-1e300", "0.5", "-0.0" };
	const Variant values[] = { 0, 1, -1, 2, 63, 64, 65, -64, INT64_MAX, INT64_MIN, int64_t(4294967296), 1e300, -1e300, 0.5, -0.0 };
	const int index = p_writer.choose(15);
	return { texts[index], values[index] };
}

static FuzzConstant fuzz_constant(FuzzScriptWriter &p_writer, int p_depth) {
	if (p_depth > 5 || p_writer.exhausted()) {
		return fuzz_operand(p_writer);
	}
	static const char *binary[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^" };
	static const Variant::Operator binary_ops[] = { Variant::OP_ADD, Variant::OP_SUBTRACT, Variant::OP_MULTIPLY, Variant::OP_DIVIDE, Variant::OP_MODULE, Variant::OP_POWER, Variant::OP_SHIFT_LEFT, Variant::OP_SHIFT_RIGHT, Variant::OP_BIT_AND, Variant::OP_BIT_OR, Variant::OP_BIT_XOR };
	switch (p_writer.choose(5)) {
		case 0:
			return fuzz_operand(p_writer);
		case 1:
		case 2: {
			const int index = p_writer.choose(11);
			const FuzzConstant a = fuzz_constant(p_writer, p_depth + 1);
			const FuzzConstant b = fuzz_constant(p_writer, p_depth + 1);
			FuzzConstant result;
			result.text = "(" + a.text + " " + binary[index] + " " + b.text + ")";
			result.valid = a.valid && b.valid;
			if (result.valid) {
				Variant::evaluate(binary_ops[index], a.value, b.value, result.value, result.valid);
			}
			return result;
		}
		case 3: {
			const bool negate = p_writer.choose(2);
			const FuzzConstant a = fuzz_constant(p_writer, p_depth + 1);
			FuzzConstant result;
			result.text = std::string(negate ? "(-(" : "(~(") + a.text + "))";
			result.valid = a.valid;
			if (result.valid) {
				Variant::evaluate(negate ? Variant::OP_NEGATE : Variant::OP_BIT_NEGATE, a.value, Variant(), result.value, result.valid);
			}
			return result;
		}
		default: {
			const bool to_int = p_writer.choose(2);
			const FuzzConstant a = fuzz_constant(p_writer, p_depth + 1);
			FuzzConstant result;
			result.text = std::string(to_int ? "int" : "float") + "(" + a.text + ")";
			result.valid = a.valid;
			if (result.valid) {
				const Variant *args[1] = { &a.value };
				Callable::CallError ce;
				Variant::construct(to_int ? Variant::INT : Variant::FLOAT, result.value, args, 1, ce);
				result.valid = ce.error == Callable::CallError::CALL_OK;
			}
			return result;
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 128) {
		return 0;
	}
	FuzzScriptWriter writer(p_data, p_size, false);
	const FuzzConstant constant = fuzz_constant(writer, 0);
	const std::string source = "const K = " + constant.text + "\n";
	if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
		fprintf(stderr, "%s", source.c_str());
	}

	OVScriptParser parser;
	ovscript_fuzz_check(parser.parse(String(source.c_str()), "res://constants.ov", false) == OK);
	OVScriptAnalyzer analyzer(&parser);
	const Error err = analyzer.analyze();
	if (err == OK && constant.valid) {
		const OVScriptParser::ConstantNode *k = static_cast<const OVScriptParser::ConstantNode *>(parser.get_tree()->get_member("K").constant);
		ovscript_fuzz_check(k->initializer->is_constant);
		// The same value, NaN included.
		ovscript_fuzz_check(k->initializer->reduced_value.hash_compare(constant.value));
	}
	// A tree the engine cannot evaluate is reported, never folded silently.
	ovscript_fuzz_check(constant.valid || err != OK);
	return 0;
}
