// Annotations as the parser meets them: the registry entries, reading an annotation with its
// arguments, checking where it stands and how many arguments it has, applying it once, and
// reporting the ones that precede no valid target.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"

bool OVScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));

	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	for (int i = 0; i < p_default_arguments.size(); i++) {
		new_annotation.info.default_arguments.push_back(p_default_arguments[i]);
	}
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;

	valid_annotations[p_info.name] = new_annotation;
	return true;
}

void OVScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) const {
	for (const KeyValue<StringName, AnnotationInfo> &E : valid_annotations) {
		r_annotations->push_back(E.value.info);
	}
}

bool OVScriptParser::AnnotationNode::apply(OVScriptParser *p_this, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	// Marked first, so that a failing handler is never run again.
	is_applied = true;
	const AnnotationInfo *entry = valid_annotations.getptr(name);
	ERR_FAIL_NULL_V(entry, false);
	return (p_this->*(entry->apply))(this, p_target, p_class);
}

OVScriptParser::AnnotationNode *OVScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = make_node<AnnotationNode>();
	annotation->name = previous.literal;

	make_completion_context(COMPLETION_ANNOTATION, annotation, -1, true);

	bool valid = true;

	AnnotationInfo *info = valid_annotations.getptr(annotation->name);
	if (info == nullptr) {
		// Three words are tags of documentation comments, not annotations: say where they belong.
		if (annotation->name == "@deprecated") {
			push_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (annotation->name == "@experimental") {
			push_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (annotation->name == "@tutorial") {
			push_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			push_error(vformat(R"(Unrecognized annotation: "%s".)", annotation->name));
		}
		valid = false;
	} else {
		annotation->info = info;
		if (!annotation->applies_to(p_valid_targets)) {
			if (annotation->applies_to(AnnotationInfo::SCRIPT)) {
				push_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
			}
			valid = false;
		}
	}

	// The argument list must start on the annotation's line. The arguments of a refused annotation
	// are read all the same, so that parsing goes on after them.
	if (check(Token::PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		push_completion_call(annotation);
		int argument_index = 0;
		do {
			make_completion_context(COMPLETION_ANNOTATION_ARGUMENTS, annotation, argument_index, true);
			set_last_completion_call_arg(argument_index);
			if (check(Token::PARENTHESIS_CLOSE)) {
				// An empty list, or a trailing comma.
				break;
			}

			ExpressionNode *argument = parse_expression(false);

			if (argument == nullptr) {
				push_error("Expected expression as the annotation argument.");
				valid = false;
			} else {
				annotation->arguments.push_back(argument);

				if (argument->type == Node::LITERAL) {
					override_completion_context(argument, COMPLETION_ANNOTATION_ARGUMENTS, annotation, argument_index);
				}
			}

			argument_index++;
		} while (match(Token::COMMA) && !is_at_end());

		pop_multiline();
		expect(Token::PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
		pop_completion_call();
	}
	complete_extents(annotation);

	// A line break right after the annotation belongs to it.
	match(Token::NEWLINE);

	if (valid) {
		valid = validate_annotation_arguments(annotation);
	}

	return valid ? annotation : nullptr;
}

bool OVScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	ERR_FAIL_COND_V_MSG(!valid_annotations.has(p_annotation->name), false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));

	const MethodInfo &info = valid_annotations[p_annotation->name].info;

	const int declared = info.arguments.size();
	const int optional = info.default_arguments.size();
	const int given = p_annotation->arguments.size();

	if ((info.flags & METHOD_FLAG_VARARG) == 0 && given > declared) {
		push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, declared, given));
		return false;
	}

	if (given < declared - optional) {
		push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, declared - optional, given));
		return false;
	}

	// These three are needed while parsing, before the analyzer resolves arguments, so they must
	// be plain strings.
	if (p_annotation->name == "@icon" || p_annotation->name == "@warning_ignore_start" || p_annotation->name == "@warning_ignore_restore") {
		for (int i = 0; i < given; i++) {
			ExpressionNode *argument = p_annotation->arguments[i];
			if (argument->type != Node::LITERAL || static_cast<LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
				push_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument);
				return false;
			}
			p_annotation->resolved_arguments.push_back(static_cast<LiteralNode *>(argument)->value);
		}
		// The analyzer leaves them as they are.
		p_annotation->is_resolved = true;
	}

	return true;
}

void OVScriptParser::clear_unused_annotations() {
	for (const AnnotationNode *annotation : pending_annotations) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}

	pending_annotations.clear();
}
