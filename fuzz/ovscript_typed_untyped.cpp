// Writes a program from the input bytes in two copies, one with type annotations on every variable,
// parameter and return and one without, and runs both: the typed copy runs on the validated
// instructions, the untyped one on the generic ones, and when neither reports a run-time error both
// must return the same value. Every expression has exactly the type it is declared with, so the
// annotations never convert anything.

#include "fuzz/ovscript_vm_fuzz_support.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_vm_fuzz_setup();
	return 0;
}

namespace {

enum FuzzType {
	FUZZ_INT,
	FUZZ_FLOAT,
	FUZZ_BOOL,
	FUZZ_STRING,
	FUZZ_VECTOR2,
	FUZZ_TYPE_COUNT,
};

const char *const fuzz_type_names[FUZZ_TYPE_COUNT] = { "int", "float", "bool", "String", "Vector2" };

// Annotations are written between these marks: the typed copy keeps what they enclose, the untyped
// copy drops it.
constexpr char MARK_OPEN = '\x01';
constexpr char MARK_CLOSE = '\x02';

struct FuzzFunction {
	std::string name;
	std::vector<FuzzType> parameters;
	FuzzType result;
};

class FuzzProgramWriter {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;
	int names = 0;
	std::vector<std::vector<std::pair<std::string, FuzzType>>> scopes;
	std::vector<FuzzFunction> functions;

	int choose(int p_count) {
		const uint8_t byte = pos < size ? data[pos++] : 0;
		return byte % p_count;
	}
	static std::string annotation(FuzzType p_type) { return std::string(1, MARK_OPEN) + ": " + fuzz_type_names[p_type] + MARK_CLOSE; }
	static std::string indent(int p_level) { return std::string(p_level, '\t'); }

	const std::pair<std::string, FuzzType> *pick_variable(FuzzType p_type) {
		std::vector<const std::pair<std::string, FuzzType> *> found;
		for (const auto &scope : scopes) {
			for (const auto &variable : scope) {
				if (variable.second == p_type) {
					found.push_back(&variable);
				}
			}
		}
		return found.empty() ? nullptr : found[choose(int(found.size()))];
	}

	std::string literal(FuzzType p_type) {
		switch (p_type) {
			case FUZZ_INT: {
				static const char *const values[] = { "0", "1", "2", "7", "-3", "100", "1099511627776", "9223372036854775807" };
				return values[choose(8)];
			}
			case FUZZ_FLOAT: {
				static const char *const values[] = { "0.0", "0.5", "1.0", "-2.25", "3.0e10", "INF", "PI" };
				return values[choose(7)];
			}
			case FUZZ_BOOL:
				return choose(2) ? "true" : "false";
			case FUZZ_STRING: {
				static const char *const values[] = { "\"\"", "\"a\"", "\"xyz\"", "\"\\u00e9t\\u00e9\"" };
				return values[choose(4)];
			}
			default:
				return "Vector2(" + literal(FUZZ_FLOAT) + ", " + literal(FUZZ_FLOAT) + ")";
		}
	}

	std::string call(FuzzType p_type, int p_depth) {
		std::vector<const FuzzFunction *> found;
		for (const FuzzFunction &function : functions) {
			if (function.result == p_type) {
				found.push_back(&function);
			}
		}
		if (found.empty()) {
			return literal(p_type);
		}
		const FuzzFunction &function = *found[choose(int(found.size()))];
		std::string text = function.name + "(";
		for (size_t i = 0; i < function.parameters.size(); i++) {
			text += (i > 0 ? ", " : "") + expression(function.parameters[i], p_depth + 1);
		}
		return text + ")";
	}

	std::string operation(FuzzType p_type, int p_depth) {
		const auto sub = [&](FuzzType p_sub) { return expression(p_sub, p_depth + 1); };
		switch (p_type) {
			case FUZZ_INT: {
				static const char *const operators[] = { " + ", " - ", " * ", " / ", " % ", " << ", " & " };
				switch (choose(6)) {
					case 0:
						return "(" + sub(FUZZ_INT) + operators[choose(7)] + sub(FUZZ_INT) + ")";
					case 1:
						return "-" + sub(FUZZ_INT);
					case 2:
						return sub(FUZZ_STRING) + ".length()";
					case 3:
						return "int(" + sub(FUZZ_FLOAT) + ")";
					case 4:
						return "(" + sub(FUZZ_INT) + " if " + sub(FUZZ_BOOL) + " else " + sub(FUZZ_INT) + ")";
					default:
						return "mini(" + sub(FUZZ_INT) + ", " + sub(FUZZ_INT) + ")";
				}
			}
			case FUZZ_FLOAT: {
				static const char *const operators[] = { " + ", " - ", " * ", " / " };
				switch (choose(6)) {
					case 0:
						return "(" + sub(FUZZ_FLOAT) + operators[choose(4)] + sub(FUZZ_FLOAT) + ")";
					case 1:
						return "(" + sub(FUZZ_FLOAT) + operators[choose(4)] + sub(FUZZ_INT) + ")";
					case 2:
						return "float(" + sub(FUZZ_INT) + ")";
					case 3:
						return sub(FUZZ_VECTOR2) + (choose(2) ? ".x" : ".length()");
					case 4:
						return "absf(" + sub(FUZZ_FLOAT) + ")";
					default:
						return "-" + sub(FUZZ_FLOAT);
				}
			}
			case FUZZ_BOOL: {
				static const char *const comparisons[] = { " < ", " <= ", " == ", " != ", " > " };
				switch (choose(5)) {
					case 0:
						return "(" + sub(FUZZ_INT) + comparisons[choose(5)] + sub(FUZZ_INT) + ")";
					case 1:
						return "(" + sub(FUZZ_FLOAT) + comparisons[choose(5)] + sub(FUZZ_INT) + ")";
					case 2:
						return "(" + sub(FUZZ_STRING) + (choose(2) ? " == " : " < ") + sub(FUZZ_STRING) + ")";
					case 3:
						return "(" + sub(FUZZ_BOOL) + (choose(2) ? " and " : " or ") + sub(FUZZ_BOOL) + ")";
					default:
						return "not " + sub(FUZZ_BOOL);
				}
			}
			case FUZZ_STRING:
				switch (choose(4)) {
					case 0:
						return "(" + sub(FUZZ_STRING) + " + " + sub(FUZZ_STRING) + ")";
					case 1:
						return "str(" + sub(FuzzType(choose(FUZZ_TYPE_COUNT))) + ")";
					case 2:
						return sub(FUZZ_STRING) + ".to_upper()";
					default:
						return sub(FUZZ_STRING) + ".repeat(" + std::to_string(choose(3)) + ")";
				}
			default:
				switch (choose(4)) {
					case 0:
						return "(" + sub(FUZZ_VECTOR2) + (choose(2) ? " + " : " - ") + sub(FUZZ_VECTOR2) + ")";
					case 1:
						return "(" + sub(FUZZ_VECTOR2) + " * " + sub(choose(2) ? FUZZ_FLOAT : FUZZ_INT) + ")";
					case 2:
						return "Vector2(" + sub(FUZZ_FLOAT) + ", " + sub(FUZZ_FLOAT) + ")";
					default:
						return sub(FUZZ_VECTOR2) + ".normalized()";
				}
		}
	}

public:
	std::string text;

	FuzzProgramWriter(const uint8_t *p_data, size_t p_size) :
			data(p_data), size(p_size) {}

	std::string expression(FuzzType p_type, int p_depth = 0) {
		const int form = p_depth >= 4 ? choose(2) : choose(6);
		if (form == 0) {
			return literal(p_type);
		}
		if (form == 1) {
			const std::pair<std::string, FuzzType> *variable = pick_variable(p_type);
			return variable != nullptr ? variable->first : literal(p_type);
		}
		if (form == 2) {
			return call(p_type, p_depth);
		}
		return operation(p_type, p_depth);
	}

	void block(int p_level, int p_depth) {
		scopes.emplace_back();
		const int count = 1 + choose(p_depth > 1 ? 2 : 4);
		for (int i = 0; i < count; i++) {
			statement(p_level, p_depth);
		}
		scopes.pop_back();
	}

	void statement(int p_level, int p_depth) {
		const FuzzType type = FuzzType(choose(FUZZ_TYPE_COUNT));
		const std::pair<std::string, FuzzType> *variable = pick_variable(type);
		switch (p_depth > 2 ? choose(4) : choose(7)) {
			case 0: {
				const std::string name = "v" + std::to_string(names++);
				text += indent(p_level) + "var " + name + annotation(type) + " = " + expression(type) + "\n";
				scopes.back().emplace_back(name, type);
				break;
			}
			case 1:
				if (variable != nullptr) {
					text += indent(p_level) + variable->first + " = " + expression(type) + "\n";
					break;
				}
				[[fallthrough]];
			case 2:
				if (variable != nullptr && type != FUZZ_BOOL) {
					text += indent(p_level) + variable->first + " += " + expression(type) + "\n";
					break;
				}
				[[fallthrough]];
			case 3:
				text += indent(p_level) + "out.append(" + expression(type) + ")\n";
				break;
			case 4:
				text += indent(p_level) + "if " + expression(FUZZ_BOOL) + ":\n";
				block(p_level + 1, p_depth + 1);
				if (choose(2)) {
					text += indent(p_level) + "else:\n";
					block(p_level + 1, p_depth + 1);
				}
				break;
			case 5: {
				const std::string name = "i" + std::to_string(names++);
				text += indent(p_level) + "for " + name + " in range(" + std::to_string(choose(4)) + "):\n";
				scopes.emplace_back();
				scopes.back().emplace_back(name, FUZZ_INT);
				block(p_level + 1, p_depth + 1);
				scopes.pop_back();
				break;
			}
			default: {
				const std::string name = "w" + std::to_string(names++);
				text += indent(p_level) + "var " + name + annotation(FUZZ_INT) + " = 0\n";
				text += indent(p_level) + "while " + name + " < " + std::to_string(choose(4)) + ":\n";
				text += indent(p_level + 1) + name + " += 1\n";
				block(p_level + 1, p_depth + 1);
				break;
			}
		}
	}

	// Helper functions that call only those written before them, then "run", which returns "out".
	void program() {
		const int helpers = choose(4);
		for (int f = 0; f < helpers; f++) {
			FuzzFunction function;
			function.name = "f" + std::to_string(f);
			function.result = FuzzType(choose(FUZZ_TYPE_COUNT));
			const int parameters = choose(4);
			scopes.emplace_back();
			text += "func " + function.name + "(";
			for (int p = 0; p < parameters; p++) {
				const FuzzType type = FuzzType(choose(FUZZ_TYPE_COUNT));
				const std::string name = "p" + std::to_string(p);
				function.parameters.push_back(type);
				scopes.back().emplace_back(name, type);
				text += (p > 0 ? ", " : "") + name + annotation(type);
			}
			text += ")" + std::string(1, MARK_OPEN) + " -> " + fuzz_type_names[function.result] + MARK_CLOSE + ":\n";
			text += "\tvar out = []\n";
			block(1, 1);
			text += "\treturn " + expression(function.result) + "\n\n";
			scopes.pop_back();
			functions.push_back(function);
		}
		text += "func run():\n\tvar out = []\n";
		scopes.emplace_back();
		block(1, 0);
		scopes.pop_back();
		text += "\treturn out\n";
	}
};

// The copy with the marked annotations kept (typed) or dropped.
std::string copy_of(const std::string &p_marked, bool p_typed) {
	std::string result;
	bool inside = false;
	for (const char c : p_marked) {
		if (c == MARK_OPEN) {
			inside = true;
		} else if (c == MARK_CLOSE) {
			inside = false;
		} else if (p_typed || !inside) {
			result += c;
		}
	}
	return result;
}

// What "run" returns as text, or nothing when the script does not compile or reports an error.
bool run_copy(const std::string &p_source, std::string &r_result) {
	const Ref<OVScript> script = ovscript_vm_fuzz_compile(String::utf8(p_source.c_str()));
	if (script.is_null()) {
		return false;
	}
	const int errors = ovscript_vm_fuzz_script_errors;
	const Variant result = ovscript_vm_fuzz_run(script);
	if (ovscript_vm_fuzz_script_errors != errors) {
		return false;
	}
	r_result = result.stringify().utf8().get_data();
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 512) {
		return 0;
	}
	FuzzProgramWriter writer(p_data, p_size);
	writer.program();
	const std::string typed = copy_of(writer.text, true);
	const std::string untyped = copy_of(writer.text, false);
	std::string typed_result;
	std::string untyped_result;
	if (!run_copy(typed, typed_result) || !run_copy(untyped, untyped_result)) {
		return 0;
	}
	if (typed_result != untyped_result) {
		fprintf(stderr, "typed:\n%s\nreturned %s\nuntyped returned %s\n", typed.c_str(), typed_result.c_str(), untyped_result.c_str());
		abort();
	}
	return 0;
}
