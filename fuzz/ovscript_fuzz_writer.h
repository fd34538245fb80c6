#pragma once

// The structure-aware script writer of the script front end's fuzz targets: it writes OVScript
// from the input bytes, well-formed (every name new) or mutated (a token dropped, one inserted, a
// line indented wrongly). With `typed` set it also writes what the analyzer has to work through:
// typed members, inner classes extending one another, enums whose values use their siblings,
// lambdas, and uses of the names declared before.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static constexpr size_t FUZZ_SCRIPT_MAX_CHOICES = 256;

// Writes OVScript from the input bytes: each choice takes one byte (0 once the input is used up,
// which always picks the simplest form, so every script ends).
class FuzzScriptWriter {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;
	bool mutate;
	int names = 0;
	int depth = 0;
	bool typed = false;
	// Names declared so far, by what they name, for the typed productions to use.
	std::vector<std::string> classes;
	std::vector<std::string> constants;
	std::vector<std::string> functions;

	const std::string &pick(const std::vector<std::string> &p_names, const std::string &p_otherwise) {
		return p_names.empty() ? p_otherwise : p_names[choose((int)p_names.size())];
	}

public:
	std::string text;

	FuzzScriptWriter(const uint8_t *p_data, size_t p_size, bool p_mutate, bool p_typed = false) :
			data(p_data), size(p_size), mutate(p_mutate), typed(p_typed) {}

	int choose(int p_count) {
		const uint8_t byte = pos < size ? data[pos++] : 0;
		return byte % p_count;
	}
	bool exhausted() const { return pos >= size; }
	std::string new_name() { return "n" + std::to_string(names++); }

	std::string literal() {
		switch (choose(10)) {
			case 0:
				return std::to_string(choose(256));
			case 1:
				return "1.5e3";
			case 2:
				return "0x1F_FF";
			case 3:
				return "\"text \\u00e9 \\n\"";
			case 4:
				return "&\"name\"";
			case 5:
				return "^\"Path/To:prop\"";
			case 6:
				return "r\"raw\\d\"";
			case 7:
				return "\"\"\"multi\nline\"\"\"";
			case 8:
				return choose(2) ? "true" : "null";
			default:
				return "PI";
		}
	}

	std::string typed_expression(const std::string &p_local) {
		static const char *types[] = { "int", "float", "String", "Vector2", "Array", "Object", "RefCounted" };
		switch (choose(9)) {
			case 0:
				return pick(constants, "1") + " + " + expression(p_local);
			case 1:
				return pick(functions, "str") + "(" + expression(p_local) + ")";
			case 2:
				return pick(classes, "RefCounted") + ".new()";
			case 3:
				return "(" + expression(p_local) + " as " + types[choose(7)] + ")";
			case 4:
				return "(" + expression(p_local) + " is " + types[choose(7)] + ")";
			case 5:
				return "len([" + expression(p_local) + ", 2])";
			case 6:
				return "range(" + expression(p_local) + ")";
			case 7:
				return "-9223372036854775807 - 1 " + std::string(choose(2) ? "/" : "<<") + " " + literal();
			default:
				return "g(func(x: int) -> int: return x + " + p_local + ")";
		}
	}

	std::string expression(const std::string &p_local) {
		if (depth > 12 || exhausted()) {
			return choose(2) ? p_local : literal();
		}
		if (typed && choose(4) == 0) {
			depth++;
			const std::string result = typed_expression(p_local);
			depth--;
			return result;
		}
		depth++;
		std::string result;
		static const char *binary[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^", "and", "or", "in", "not in", "==", "!=", "<", "<=", ">", ">=", "&&", "||" };
		switch (choose(16)) {
			case 0:
				result = literal();
				break;
			case 1:
				result = p_local;
				break;
			case 2:
				result = expression(p_local) + " " + binary[choose(23)] + " " + expression(p_local);
				break;
			case 3:
				result = std::string(choose(2) ? "-" : "not ") + expression(p_local);
				break;
			case 4:
				result = "(" + expression(p_local) + ")";
				break;
			case 5:
				result = "f(" + expression(p_local) + ", " + expression(p_local) + ")";
				break;
			case 6:
				result = p_local + "." + (choose(2) ? "size()" : "x");
				break;
			case 7:
				result = p_local + "[" + expression(p_local) + "]";
				break;
			case 8:
				result = "[" + expression(p_local) + ", " + expression(p_local) + ",]";
				break;
			case 9:
				result = choose(2) ? "{\"k\": " + expression(p_local) + "}" : "{k = " + expression(p_local) + "}";
				break;
			case 10:
				result = expression(p_local) + " if " + expression(p_local) + " else " + expression(p_local);
				break;
			case 11:
				// A cast binds loosest of all: inside a larger expression it needs brackets.
				result = choose(2) ? "(" + expression(p_local) + " as int)" : expression(p_local) + " is not Node";
				break;
			case 12:
				// A node path takes a "%" that follows it as its own: it needs brackets too.
				result = choose(2) ? "($Path/%Unique)" : "preload(\"res://a.ov\")";
				break;
			case 13:
				result = "func(a): return a + " + expression(p_local);
				result = "g(" + result + ")";
				break;
			case 14:
				result = "await " + p_local;
				break;
			default:
				result = "Vector2(" + expression(p_local) + ", 1).length()";
				break;
		}
		depth--;
		return result;
	}

	void line(int p_indent, const std::string &p_code) {
		if (mutate && choose(16) == 0) {
			// A wrong indentation, or a stray token.
			switch (choose(3)) {
				case 0:
					p_indent = p_indent > 0 ? p_indent - 1 : p_indent + 1;
					break;
				case 1:
					text += std::string(p_indent, '\t') + p_code + " )\n";
					return;
				default:
					text += std::string(p_indent, '\t') + p_code.substr(0, p_code.size() / 2) + "\n";
					return;
			}
		}
		text += std::string(p_indent, '\t') + p_code + "\n";
	}

	void block(int p_indent, const std::string &p_local, bool p_in_loop, int p_statements) {
		for (int i = 0; i < p_statements; i++) {
			statement(p_indent, p_local, p_in_loop);
		}
	}

	void statement(int p_indent, const std::string &p_local, bool p_in_loop) {
		if (depth > 8 || exhausted()) {
			line(p_indent, "pass");
			return;
		}
		depth++;
		switch (choose(12)) {
			case 0:
				line(p_indent, "var " + new_name() + " := " + expression(p_local));
				break;
			case 1:
				line(p_indent, "if " + expression(p_local) + ":");
				block(p_indent + 1, p_local, p_in_loop, 1 + choose(2));
				if (choose(2)) {
					line(p_indent, "elif " + expression(p_local) + ":");
					block(p_indent + 1, p_local, p_in_loop, 1);
				}
				line(p_indent, "else:");
				block(p_indent + 1, p_local, p_in_loop, 1);
				break;
			case 2: {
				const std::string iterator = new_name();
				line(p_indent, "for " + iterator + (choose(2) ? ": int" : "") + " in " + expression(p_local) + ":");
				block(p_indent + 1, iterator, true, 1 + choose(2));
			} break;
			case 3:
				line(p_indent, "while " + expression(p_local) + ":");
				block(p_indent + 1, p_local, true, 1);
				break;
			case 4: {
				line(p_indent, "match " + expression(p_local) + ":");
				line(p_indent + 1, "1, 2:");
				block(p_indent + 2, p_local, p_in_loop, 1);
				const std::string bind = new_name();
				line(p_indent + 1, "[var " + bind + ", ..]:");
				block(p_indent + 2, bind, p_in_loop, 1);
				line(p_indent + 1, "{\"k\": _, ..}:");
				line(p_indent + 2, "pass");
				const std::string guarded = new_name();
				line(p_indent + 1, "var " + guarded + " when " + guarded + " > 1:");
				line(p_indent + 2, "pass");
			} break;
			case 5:
				line(p_indent, "return " + (choose(4) ? expression(p_local) : "$Path/%Unique"));
				break;
			case 6:
				line(p_indent, "assert(" + expression(p_local) + ", \"message\")");
				break;
			case 7:
				line(p_indent, p_in_loop ? (choose(2) ? "break" : "continue") : "pass");
				break;
			case 8:
				line(p_indent, p_local + (choose(2) ? " += " : " = ") + expression(p_local));
				break;
			case 9:
				// A lambda over several lines inside the brackets of a call.
				line(p_indent, "h(func(a):");
				line(p_indent + 2, "var " + new_name() + " = a");
				line(p_indent + 2, "return a");
				line(p_indent, ", 2)");
				break;
			case 10:
				line(p_indent, "@warning_ignore(\"unused\")");
				line(p_indent, "var " + new_name() + ": Array[int] = []");
				break;
			default:
				line(p_indent, expression(p_local));
				break;
		}
		depth--;
	}

	void typed_member() {
		static const char *types[] = { "int", "float", "String", "Array[int]", "Dictionary[String, int]", "Vector2", "Variant" };
		switch (choose(6)) {
			case 0:
				line(0, "var " + new_name() + ": " + types[choose(7)] + " = " + expression("1"));
				break;
			case 1: {
				const std::string name = new_name();
				line(0, "class " + name + " extends " + pick(classes, "RefCounted") + ":");
				line(1, "func " + new_name() + "(x: int) -> int:");
				line(2, "return x");
				classes.push_back(name);
			} break;
			case 2: {
				const std::string first = new_name();
				line(0, "enum " + new_name() + " { " + first + " = " + literal() + ", " + new_name() + " = " + first + " + 1 }");
			} break;
			case 3: {
				const std::string name = new_name();
				line(0, "const " + name + " = " + pick(constants, "2") + " * " + expression("3"));
				constants.push_back(name);
			} break;
			case 4: {
				const std::string name = new_name();
				const std::string parameter = new_name();
				line(0, std::string(choose(2) ? "static " : "") + "func " + name + "(" + parameter + ": int = 1) -> int:");
				line(1, "var l = func(): return " + parameter);
				line(1, "return l.call()");
				functions.push_back(name);
			} break;
			default:
				line(0, "var " + new_name() + " := " + expression("2"));
				break;
		}
	}

	void member() {
		if (typed && choose(3) == 0) {
			typed_member();
			return;
		}
		switch (choose(9)) {
			case 0:
				line(0, "@export var " + new_name() + ": int = " + literal());
				break;
			case 1:
				line(0, "const " + new_name() + " = " + expression("PI"));
				break;
			case 2:
				line(0, "signal " + new_name() + "(a: int, b)");
				break;
			case 3:
				line(0, "enum " + new_name() + " { " + new_name() + ", " + new_name() + " = 2 }");
				break;
			case 4: {
				line(0, "var " + new_name() + ": int:");
				line(1, "get:");
				line(2, "return 1");
				line(1, "set(value):");
				line(2, "pass");
			} break;
			case 5:
				line(0, "class " + new_name() + " extends RefCounted:");
				line(1, "var " + new_name() + " = 1");
				break;
			case 6:
				line(0, "@export_group(\"Group\")");
				break;
			case 7:
				line(0, std::string(choose(2) ? "static " : "") + "func " + new_name() + "(p = 1) -> void:");
				block(1, "p", false, 1 + choose(4));
				break;
			default: {
				line(0, "@rpc(\"any_peer\")");
				const std::string parameter = new_name();
				line(0, "func " + new_name() + "(" + parameter + "):");
				block(1, parameter, false, 1 + choose(4));
			} break;
		}
	}

	void script() {
		if (choose(2)) {
			line(0, "@tool");
		}
		// The analyzer needs a base the engine has.
		line(0, "class_name " + new_name() + (typed ? " extends RefCounted" : " extends Node"));
		while (!exhausted()) {
			member();
		}
	}
};

