// The records nested in syntax tree nodes: class members, block locals, pattern binds and the
// group members that property-group annotations become.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"

/*************************************************************************/
/* Class members                                                         */
/*************************************************************************/

String OVScriptParser::ClassNode::Member::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined member>";
		case CLASS:
			// Only named members are added to a class.
			return m_class->identifier->name;
		case CONSTANT:
			return constant->identifier->name;
		case FUNCTION:
			return function->identifier->name;
		case SIGNAL:
			return signal->identifier->name;
		case VARIABLE:
			return variable->identifier->name;
		case ENUM:
			return m_enum->identifier->name;
		case ENUM_VALUE:
			return enum_value.identifier->name;
		case GROUP:
			return annotation->export_info.name;
	}
	return "";
}

String OVScriptParser::ClassNode::Member::get_type_name() const {
	switch (type) {
		case UNDEFINED:
			return "???";
		case CLASS:
			return "class";
		case CONSTANT:
			return "constant";
		case FUNCTION:
			return "function";
		case SIGNAL:
			return "signal";
		case VARIABLE:
			return "variable";
		case ENUM:
			return "enum";
		case ENUM_VALUE:
			return "enum value";
		case GROUP:
			return "group";
	}
	return "";
}

OVScriptParser::DataType OVScriptParser::ClassNode::Member::get_datatype() const {
	switch (type) {
		case UNDEFINED:
		case GROUP:
			return DataType();
		case CLASS:
			return m_class->get_datatype();
		case CONSTANT:
			return constant->get_datatype();
		case FUNCTION:
			return function->get_datatype();
		case SIGNAL:
			return signal->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case ENUM:
			return m_enum->get_datatype();
		case ENUM_VALUE:
			return enum_value.identifier->get_datatype();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

OVScriptParser::Node *OVScriptParser::ClassNode::Member::get_source_node() const {
	switch (type) {
		case UNDEFINED:
			return nullptr;
		case CLASS:
			return m_class;
		case CONSTANT:
			return constant;
		case FUNCTION:
			return function;
		case SIGNAL:
			return signal;
		case VARIABLE:
			return variable;
		case ENUM:
			return m_enum;
		case ENUM_VALUE:
			return enum_value.identifier;
		case GROUP:
			return annotation;
	}
	ERR_FAIL_V_MSG(nullptr, "Reaching unhandled type.");
}

void OVScriptParser::ClassNode::add_member(const EnumNode::Value &p_enum_value) {
	members_indices[p_enum_value.identifier->name] = members.size();
	members.push_back(Member(p_enum_value));
}

void OVScriptParser::ClassNode::add_group_member(AnnotationNode *p_annotation_node) {
	// The count in the key keeps two groups of the same name apart, and "@" keeps every group key
	// apart from the names a script declares. The group name is still empty here: the analyzer
	// fills it when it applies the annotation.
	const String name = vformat("@group_%d_%s", members.size(), p_annotation_node->export_info.name);
	members_indices[name] = members.size();
	members.push_back(Member(p_annotation_node));
}

/*************************************************************************/
/* Block locals                                                          */
/*************************************************************************/

// A local takes the six extents of its declaring node.
template <typename T>
static void ovscript_copy_extents(OVScriptParser::SuiteNode::Local &r_local, const T *p_node) {
	r_local.start_line = p_node->start_line;
	r_local.end_line = p_node->end_line;
	r_local.start_column = p_node->start_column;
	r_local.end_column = p_node->end_column;
	r_local.leftmost_column = p_node->leftmost_column;
	r_local.rightmost_column = p_node->rightmost_column;
}

OVScriptParser::SuiteNode::Local::Local(ConstantNode *p_constant, FunctionNode *p_source_function) :
		type(CONSTANT), constant(p_constant), name(p_constant->identifier->name), source_function(p_source_function) {
	ovscript_copy_extents(*this, p_constant);
}

OVScriptParser::SuiteNode::Local::Local(VariableNode *p_variable, FunctionNode *p_source_function) :
		type(VARIABLE), variable(p_variable), name(p_variable->identifier->name), source_function(p_source_function) {
	ovscript_copy_extents(*this, p_variable);
}

OVScriptParser::SuiteNode::Local::Local(ParameterNode *p_parameter, FunctionNode *p_source_function) :
		type(PARAMETER), parameter(p_parameter), name(p_parameter->identifier->name), source_function(p_source_function) {
	ovscript_copy_extents(*this, p_parameter);
}

OVScriptParser::SuiteNode::Local::Local(Type p_type, IdentifierNode *p_identifier, FunctionNode *p_source_function) :
		type(p_type), bind(p_identifier), name(p_identifier->name), source_function(p_source_function) {
	ovscript_copy_extents(*this, p_identifier);
}

String OVScriptParser::SuiteNode::Local::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined>";
		case CONSTANT:
			return "constant";
		case VARIABLE:
			return "variable";
		case PARAMETER:
			return "parameter";
		case FOR_VARIABLE:
			return "for loop iterator";
		case PATTERN_BIND:
			return "pattern bind";
	}
	return "";
}

OVScriptParser::DataType OVScriptParser::SuiteNode::Local::get_datatype() const {
	switch (type) {
		case CONSTANT:
			return constant->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case PARAMETER:
			return parameter->get_datatype();
		case FOR_VARIABLE:
		case PATTERN_BIND:
			return bind->get_datatype();
		case UNDEFINED:
			return DataType();
	}
	return DataType();
}

bool OVScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	return get_local(p_name).type != Local::UNDEFINED;
}

void OVScriptParser::SuiteNode::add_local(const Local &p_local) {
	const int index = locals.size();
	locals.push_back(p_local);
	if (index == INDEXED_LOCALS) {
		// In order, so that a name declared twice maps to its later local, as a scan finds it.
		for (int i = 0; i <= index; i++) {
			locals_indices[locals[i].name] = i;
		}
	} else if (index > INDEXED_LOCALS) {
		locals_indices[p_local.name] = index;
	}
}

const OVScriptParser::SuiteNode::Local &OVScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	for (const SuiteNode *suite = this; suite != nullptr; suite = suite->parent_block) {
		const int count = suite->locals.size();
		if (count > INDEXED_LOCALS) {
			const int *index = suite->locals_indices.getptr(p_name);
			if (index != nullptr) {
				return suite->locals[*index];
			}
			continue;
		}
		// The latest of two locals of one name, as the map keeps it.
		const Local *locals = suite->locals.ptr();
		for (int i = count - 1; i >= 0; i--) {
			if (locals[i].name == p_name) {
				return locals[i];
			}
		}
	}
	return empty;
}

/*************************************************************************/
/* Annotations on nodes                                                  */
/*************************************************************************/

bool OVScriptParser::AnnotationNode::applies_to(uint32_t p_target_kinds) const {
	return info != nullptr && (info->target_kind & p_target_kinds) != 0;
}
