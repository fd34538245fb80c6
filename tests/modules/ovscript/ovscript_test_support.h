#pragma once

// Helpers shared by the parser tests: the error list of a parse as "line:column message" texts, and
// a compact prefix form of expression trees, so that a test compares one string per case.

#include "modules/ovscript/ovscript_parser.h"

#include <string>
#include <vector>

// Reads the parser's private state for the tests.
class OVScriptParserTestAccess {
public:
	static int open_extents(const OVScriptParser &p_parser) { return (int)p_parser.extents_tracking_stack.size(); }
	static int multiline_depth(const OVScriptParser &p_parser) { return (int)p_parser.multiline_stack.size(); }
	static int pending_annotations(const OVScriptParser &p_parser) { return p_parser.pending_annotations.size(); }
	static const OVScriptParser::ClassNode *current_class(const OVScriptParser &p_parser) { return p_parser.enclosing_class; }
	static int node_count(const OVScriptParser &p_parser) {
		int count = 0;
		for (const OVScriptParser::Node *node = p_parser.all_nodes; node != nullptr; node = node->next) {
			count++;
		}
		return count;
	}
};

namespace ovscript_test {

using Parser = OVScriptParser;
using Node = OVScriptParser::Node;

inline std::string utf8_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

inline std::vector<std::string> errors_of(const Parser &p_parser) {
	std::vector<std::string> texts;
	for (const Parser::ErrorRecord &error : p_parser.get_errors()) {
		texts.push_back(std::to_string(error.line) + ":" + std::to_string(error.column) + " " + utf8_of(error.message));
	}
	return texts;
}

inline std::vector<std::string> parse_errors(const char *p_source) {
	Parser parser;
	parser.parse(String::utf8(p_source), "res://test.ov", false);
	return errors_of(parser);
}

// The members of a class, by name; null when absent.
inline const Node *member_node(const Parser::ClassNode *p_class, const char *p_name) {
	if (!p_class->has_member(p_name)) {
		return nullptr;
	}
	return p_class->get_member(p_name).get_source_node();
}

std::string tree_of(const Node *p_node);

inline std::string type_of(const Parser::TypeNode *p_type) {
	if (p_type == nullptr) {
		return "?";
	}
	if (p_type->type_chain.is_empty()) {
		return "void";
	}
	std::string text;
	for (int i = 0; i < p_type->type_chain.size(); i++) {
		text += (i > 0 ? "." : "") + utf8_of(p_type->type_chain[i]->name);
	}
	if (!p_type->container_types.is_empty()) {
		text += "[";
		for (int i = 0; i < p_type->container_types.size(); i++) {
			text += (i > 0 ? ", " : "") + type_of(p_type->container_types[i]);
		}
		text += "]";
	}
	return text;
}

inline const char *binary_symbol(Parser::BinaryOpNode::OpType p_operation) {
	static const char *symbols[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^", "and", "or", "in", "==", "!=", "<", "<=", ">", ">=" };
	return symbols[p_operation];
}

inline const char *unary_symbol(Parser::UnaryOpNode::OpType p_operation) {
	static const char *symbols[] = { "+", "-", "~", "not" };
	return symbols[p_operation];
}

inline const char *assignment_symbol(Parser::AssignmentNode::Operation p_operation) {
	static const char *symbols[] = { "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^=" };
	return symbols[p_operation];
}

// Prefix form: (op a b), names bare, literals by their text (strings quoted), "_" for a missing
// part.
inline std::string tree_of(const Node *p_node) {
	if (p_node == nullptr) {
		return "_";
	}
	switch (p_node->type) {
		case Node::IDENTIFIER:
			return utf8_of(static_cast<const Parser::IdentifierNode *>(p_node)->name);
		case Node::LITERAL: {
			const Variant &value = static_cast<const Parser::LiteralNode *>(p_node)->value;
			if (value.get_type() == Variant::STRING) {
				return "\"" + utf8_of(value) + "\"";
			}
			return utf8_of(value);
		}
		case Node::SELF:
			return "self";
		case Node::BINARY_OPERATOR: {
			const auto *op = static_cast<const Parser::BinaryOpNode *>(p_node);
			return std::string("(") + binary_symbol(op->operation) + " " + tree_of(op->left_operand) + " " + tree_of(op->right_operand) + ")";
		}
		case Node::UNARY_OPERATOR: {
			const auto *op = static_cast<const Parser::UnaryOpNode *>(p_node);
			return std::string("(") + unary_symbol(op->operation) + " " + tree_of(op->operand) + ")";
		}
		case Node::TERNARY_OPERATOR: {
			const auto *op = static_cast<const Parser::TernaryOpNode *>(p_node);
			return "(if " + tree_of(op->condition) + " " + tree_of(op->true_expr) + " " + tree_of(op->false_expr) + ")";
		}
		case Node::ASSIGNMENT: {
			const auto *op = static_cast<const Parser::AssignmentNode *>(p_node);
			return std::string("(") + assignment_symbol(op->operation) + " " + tree_of(op->assignee) + " " + tree_of(op->assigned_value) + ")";
		}
		case Node::CAST: {
			const auto *cast = static_cast<const Parser::CastNode *>(p_node);
			return "(as " + tree_of(cast->operand) + " " + type_of(cast->cast_type) + ")";
		}
		case Node::TYPE_TEST: {
			const auto *test = static_cast<const Parser::TypeTestNode *>(p_node);
			return "(is " + tree_of(test->operand) + " " + type_of(test->test_type) + ")";
		}
		case Node::AWAIT:
			return "(await " + tree_of(static_cast<const Parser::AwaitNode *>(p_node)->to_await) + ")";
		case Node::SUBSCRIPT: {
			const auto *subscript = static_cast<const Parser::SubscriptNode *>(p_node);
			if (subscript->is_attribute) {
				return "(. " + tree_of(subscript->base) + " " + tree_of(subscript->attribute) + ")";
			}
			return "([] " + tree_of(subscript->base) + " " + tree_of(subscript->index) + ")";
		}
		case Node::CALL: {
			const auto *call = static_cast<const Parser::CallNode *>(p_node);
			std::string text = std::string("(") + (call->is_super ? "super " : "call ") + tree_of(call->callee) + " :" + utf8_of(call->function_name);
			for (const Parser::ExpressionNode *argument : call->arguments) {
				text += " " + tree_of(argument);
			}
			return text + ")";
		}
		case Node::ARRAY: {
			std::string text = "[";
			const auto *array = static_cast<const Parser::ArrayNode *>(p_node);
			for (int i = 0; i < array->elements.size(); i++) {
				text += (i > 0 ? " " : "") + tree_of(array->elements[i]);
			}
			return text + "]";
		}
		case Node::DICTIONARY: {
			const auto *dictionary = static_cast<const Parser::DictionaryNode *>(p_node);
			std::string text = dictionary->style == Parser::DictionaryNode::LUA_STYLE ? "{=" : "{:";
			for (const Parser::DictionaryNode::Pair &pair : dictionary->elements) {
				std::string key = tree_of(pair.key);
				if (pair.key->is_constant) {
					key = "&" + utf8_of(pair.key->reduced_value);
				}
				text += " " + key + " " + tree_of(pair.value);
			}
			return text + "}";
		}
		case Node::GET_NODE: {
			const auto *get_node = static_cast<const Parser::GetNodeNode *>(p_node);
			return std::string(get_node->use_dollar ? "$" : "%") + "'" + utf8_of(get_node->full_path) + "'";
		}
		case Node::PRELOAD:
			return "(preload " + tree_of(static_cast<const Parser::PreloadNode *>(p_node)->path) + ")";
		case Node::LAMBDA: {
			const auto *lambda = static_cast<const Parser::LambdaNode *>(p_node);
			std::string text = "(lambda";
			if (lambda->function->identifier != nullptr) {
				text += " " + utf8_of(lambda->function->identifier->name);
			}
			for (const Parser::ParameterNode *parameter : lambda->function->parameters) {
				text += " " + utf8_of(parameter->identifier->name);
			}
			text += " :";
			for (const Node *statement : lambda->function->body->statements) {
				text += " " + tree_of(statement);
			}
			return text + ")";
		}
		case Node::RETURN:
			return "(return " + tree_of(static_cast<const Parser::ReturnNode *>(p_node)->return_value) + ")";
		case Node::PASS:
			return "pass";
		default:
			return "<node " + std::to_string(p_node->type) + ">";
	}
}

} // namespace ovscript_test
