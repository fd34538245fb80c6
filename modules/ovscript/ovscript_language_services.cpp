// What the language object tells editors and tools about source text: its words and delimiters,
// templates, function search and stubs, re-indentation, the public functions, constants and
// annotations, and the global class a file declares, read from the parser alone.

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_tokenizer.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"

#include <cmath>
#include <limits>

void OVScriptLanguage::get_reserved_words(List<String> *p_words) const {
	static const char *const words[] = {
		// Control flow.
		"break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while",
		// Declarations.
		"class", "class_name", "const", "enum", "extends", "func", "namespace", "signal", "static", "trait", "var",
		// Other keywords.
		"await", "breakpoint", "self", "super", "yield",
		// Operators.
		"and", "as", "in", "is", "not", "or",
		// Named values.
		"false", "null", "true", "INF", "NAN", "PI", "TAU",
		// Keywords that look like functions.
		"assert", "preload",
		// Types.
		"void"
	};
	for (const char *word : words) {
		p_words->push_back(word);
	}
}

bool OVScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	static const char *const words[] = { "break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while" };
	for (const char *word : words) {
		if (p_keyword == word) {
			return true;
		}
	}
	return false;
}

void OVScriptLanguage::get_comment_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("#");
}

void OVScriptLanguage::get_doc_comment_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("##");
}

void OVScriptLanguage::get_string_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("\" \"");
	p_delimiters->push_back("' '");
	p_delimiters->push_back("\"\"\" \"\"\"");
	p_delimiters->push_back("''' '''");
}

void OVScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ov");
}

Ref<Script> OVScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<OVScript> script;
	script.instantiate();
	// No editor settings ask for type hints in this build, so templates lose theirs.
	static const char *const hints[] = { ": int", ": Shader.Mode", ": VisualShader.Type", ": float", ": String", ": Array[String]", ": Node", ": CharFXTransform" };
	static const char *const returns[] = { " -> void", " -> bool", " -> int", " -> PortType", " -> String", " -> Object" };
	String text = p_template;
	for (const char *hint : hints) {
		text = text.replace(hint, "");
	}
	text = text.replace(":=", "=");
	for (const char *hint : returns) {
		text = text.replace(hint, "");
	}
	// The longer placeholder first, so that "_CLASS_" does not cut it.
	text = text.replace("_BASE_", p_base_class_name)
				   .replace("_CLASS_SNAKE_CASE_", p_class_name.to_snake_case().validate_unicode_identifier())
				   .replace("_CLASS_", p_class_name.to_pascal_case().validate_unicode_identifier())
				   .replace("_TS_", _get_indentation());
	script->set_source_code(text);
	return script;
}

int OVScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	int depth = 0;
	for (OVScriptTokenizer::Token token = tokenizer.scan(); token.type != OVScriptTokenizer::Token::TK_EOF && token.type != OVScriptTokenizer::Token::ERROR; token = tokenizer.scan()) {
		switch (token.type) {
			case OVScriptTokenizer::Token::INDENT:
				depth++;
				break;
			case OVScriptTokenizer::Token::DEDENT:
				depth--;
				break;
			case OVScriptTokenizer::Token::FUNC:
				if (depth == 0) {
					const OVScriptTokenizer::Token name = tokenizer.scan();
					if (name.type == OVScriptTokenizer::Token::IDENTIFIER && String(name.literal) == p_function) {
						return name.start_line;
					}
				}
				break;
			default:
				break;
		}
	}
	return -1;
}

String OVScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String arguments;
	for (int i = 0; i < p_args.size(); i++) {
		if (i > 0) {
			arguments += ", ";
		}
		arguments += p_args[i].get_slicec(':', 0);
	}
	return "func " + p_name + "(" + arguments + "):\n" + _get_indentation() + "pass # Replace with function body.\n";
}

void OVScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	Vector<String> lines = p_code.split("\n");
	List<int> widths;
	for (int i = 0; i < lines.size(); i++) {
		const String &line = lines[i];
		int width = 0;
		while (width < line.length() && (line[width] == ' ' || line[width] == '\t')) {
			width++;
		}
		const String content = line.strip_edges();
		if (content.is_empty() || content.begins_with("#")) {
			continue;
		}
		const int top = widths.is_empty() ? 0 : widths.back()->get();
		if (width > top) {
			widths.push_back(width);
		} else if (width < top) {
			while (!widths.is_empty() && widths.back()->get() > width) {
				widths.erase(widths.back());
			}
			if (!widths.is_empty() && widths.back()->get() != width) {
				widths.push_back(width);
			}
		}
		if (i > p_to_line) {
			break;
		}
		if (i >= p_from_line) {
			lines.write[i] = _get_indentation().repeat(widths.size()) + content;
		}
	}
	p_code = String("\n").join(lines);
}

void OVScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
	List<StringName> names;
	OVScriptUtilityFunctions::get_function_list(&names);
	for (const StringName &name : names) {
		p_functions->push_back(OVScriptUtilityFunctions::get_function_info(name));
	}

	MethodInfo preload;
	preload.name = "preload";
	preload.arguments.push_back(PropertyInfo(Variant::STRING, "path"));
	preload.return_val = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	p_functions->push_back(preload);

	MethodInfo assert_function;
	assert_function.name = "assert";
	assert_function.return_val.type = Variant::NIL;
	assert_function.arguments.push_back(PropertyInfo(Variant::BOOL, "condition"));
	assert_function.arguments.push_back(PropertyInfo(Variant::STRING, "message"));
	assert_function.default_arguments.push_back(String());
	p_functions->push_back(assert_function);
}

void OVScriptLanguage::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	p_constants->push_back(Pair<String, Variant>("PI", Math_PI));
	p_constants->push_back(Pair<String, Variant>("TAU", Math_TAU));
	p_constants->push_back(Pair<String, Variant>("INF", std::numeric_limits<double>::infinity()));
	p_constants->push_back(Pair<String, Variant>("NAN", std::numeric_limits<double>::quiet_NaN()));
}

void OVScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	OVScriptParser parser;
	parser.get_annotation_list(p_annotations);
}

namespace {

// The global class lookup of one file. p_visited holds the files the lookup of the first file has
// read, so that bases extending each other end the walk instead of repeating it.
String global_class_name_of(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, HashSet<String> &p_visited) {
	p_visited.insert(p_path);
	Error error = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &error);
	if (error != OK || file.is_null()) {
		return String();
	}
	const String source = file->get_as_utf8_string();

	OVScriptParser parser;
	parser.parse(source, p_path, false, false);
	const OVScriptParser::ClassNode *root = parser.get_tree();
	if (root == nullptr) {
		return String();
	}

	if (r_base_type != nullptr) {
		// The base files a walk through inner classes opens are parsed whole by a second parser.
		OVScriptParser base_parser;
		const OVScriptParser::ClassNode *current = root;
		String current_path = p_path;
		while (current != nullptr) {
			if (!current->extends_used) {
				*r_base_type = "RefCounted";
				break;
			}
			if (!current->extends_path.is_empty()) {
				if (current->extends.is_empty()) {
					if (!p_visited.has(current->extends_path)) {
						global_class_name_of(current->extends_path, r_base_type, nullptr, nullptr, nullptr, p_visited);
					}
					break;
				}
				Vector<StringName> chain;
				for (const OVScriptParser::IdentifierNode *identifier : current->extends) {
					chain.push_back(identifier->name);
				}
				const Ref<FileAccess> base_file = FileAccess::open(current->extends_path, FileAccess::READ);
				if (base_file.is_null()) {
					break;
				}
				const String base_source = base_file->get_as_utf8_string();
				if (base_source.is_empty()) {
					break;
				}
				String sub_path = current->extends_path;
				if (sub_path.is_relative_path()) {
					sub_path = current_path.get_base_dir().path_join(sub_path).simplify_path();
				}
				if (p_visited.has(sub_path)) {
					break;
				}
				p_visited.insert(sub_path);
				if (base_parser.parse(base_source, sub_path, false) != OK) {
					break;
				}
				current_path = sub_path;
				current = base_parser.get_tree();
				while (current != nullptr && !chain.is_empty()) {
					const OVScriptParser::ClassNode *found = nullptr;
					for (const OVScriptParser::ClassNode::Member &member : current->members) {
						if (member.type == OVScriptParser::ClassNode::Member::CLASS && member.m_class->identifier != nullptr && member.m_class->identifier->name == chain[0]) {
							found = member.m_class;
							break;
						}
					}
					if (found != nullptr) {
						chain.remove_at(0);
					}
					current = found;
				}
				continue;
			}
			if (current->extends.size() == 1) {
				*r_base_type = current->extends[0]->name;
			}
			break;
		}
	}
	if (r_icon_path != nullptr) {
		*r_icon_path = root->simplified_icon_path;
	}
	if (r_is_abstract != nullptr) {
		*r_is_abstract = false;
	}
	if (r_is_tool != nullptr) {
		*r_is_tool = parser.is_tool();
	}
	return root->identifier != nullptr ? String(root->identifier->name) : String();
}

} // namespace

String OVScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	HashSet<String> visited;
	return global_class_name_of(p_path, r_base_type, r_icon_path, r_is_abstract, r_is_tool, visited);
}

namespace {

// Enters each function by its start line, inner classes' functions under their dotted class names.
void collect_functions(const OVScriptParser::ClassNode *p_class, const String &p_prefix, HashMap<int, String> &r_functions) {
	for (const OVScriptParser::ClassNode::Member &member : p_class->members) {
		if (member.type == OVScriptParser::ClassNode::Member::FUNCTION) {
			const String name = member.get_name();
			r_functions[member.function->start_line] = p_prefix.is_empty() ? name : p_prefix + "." + name;
		} else if (member.type == OVScriptParser::ClassNode::Member::CLASS) {
			const String name = member.get_name();
			collect_functions(member.m_class, p_prefix.is_empty() ? name : p_prefix + "." + name, r_functions);
		}
	}
}

void append_errors(const OVScriptParser &p_parser, const String &p_path, List<ScriptLanguage::ScriptError> *r_errors) {
	for (const OVScriptParser::ErrorRecord &error : p_parser.get_errors()) {
		ScriptLanguage::ScriptError record;
		record.path = p_path;
		record.line = error.line;
		record.column = error.column;
		record.message = error.message;
		r_errors->push_back(record);
	}
}

} // namespace

bool OVScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	ERR_FAIL_NULL_V(r_functions, false);
	OVScriptParser parser;
	OVScriptAnalyzer analyzer(&parser);
	Error err = parser.parse(p_script, p_path, false);
	if (err == OK) {
		err = analyzer.analyze();
	}
	if (err != OK) {
		if (r_errors) {
			append_errors(parser, p_path, r_errors);
			for (const KeyValue<String, Ref<OVScriptParserRef>> &E : *parser.get_depended_parsers()) {
				if (E.value.is_valid() && E.value->get_parser() != nullptr) {
					append_errors(*E.value->get_parser(), E.key, r_errors);
				}
			}
		}
		return false;
	}
	HashMap<int, String> functions;
	if (parser.get_tree() != nullptr) {
		collect_functions(parser.get_tree(), String(), functions);
	}
	for (const KeyValue<int, String> &E : functions) {
		r_functions->push_back(E.value + ":" + itos(E.key));
	}
	return true;
}

Script *OVScriptLanguage::create_script() const {
	return memnew(OVScript);
}
