// The table of the language's annotations and what each does when it is applied: the export
// family fills a variable's property description, the script and member annotations set their
// flags, "@rpc" builds a function's remote-call configuration, and the warning annotations are
// accepted without effect (the run-time gives no script warnings).

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

// The remote-call modes and transfer modes of the multiplayer classes, as "@rpc" stores them.
enum OVScriptRPCMode {
	OVSCRIPT_RPC_MODE_ANY_PEER = 1,
	OVSCRIPT_RPC_MODE_AUTHORITY = 2,
};

enum OVScriptTransferMode {
	OVSCRIPT_TRANSFER_MODE_UNRELIABLE = 0,
	OVSCRIPT_TRANSFER_MODE_UNRELIABLE_ORDERED = 1,
	OVSCRIPT_TRANSFER_MODE_RELIABLE = 2,
};

static Vector<Variant> ovscript_defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

void OVScriptParser::register_annotation_table() {
	using AI = AnnotationInfo;
	const PropertyInfo string_argument(Variant::STRING, "");
	auto string_named = [](const char *p_name) { return PropertyInfo(Variant::STRING, p_name); };

	// Script annotations.
	register_annotation(MethodInfo("@tool"), AI::SCRIPT, &OVScriptParser::tool_annotation);
	register_annotation(MethodInfo("@icon", string_named("icon_path")), AI::SCRIPT, &OVScriptParser::icon_annotation);
	register_annotation(MethodInfo("@static_unload"), AI::SCRIPT, &OVScriptParser::static_unload_annotation);
	// Variable annotations.
	register_annotation(MethodInfo("@onready"), AI::VARIABLE, &OVScriptParser::onready_annotation);
	register_annotation(MethodInfo("@export"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
	register_annotation(MethodInfo("@export_enum", string_named("names")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_file", string_named("filter")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, ovscript_defaults({ "" }), true);
	register_annotation(MethodInfo("@export_dir"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_global_file", string_named("filter")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, ovscript_defaults({ "" }), true);
	register_annotation(MethodInfo("@export_global_dir"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_multiline"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_placeholder", string_named("placeholder")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_range", PropertyInfo(Variant::FLOAT, "min"), PropertyInfo(Variant::FLOAT, "max"), PropertyInfo(Variant::FLOAT, "step"), string_named("extra_hints")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, ovscript_defaults({ 1.0, "" }), true);
	register_annotation(MethodInfo("@export_exp_easing", string_named("hints")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, ovscript_defaults({ "" }), true);
	register_annotation(MethodInfo("@export_color_no_alpha"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
	register_annotation(MethodInfo("@export_node_path", string_named("type")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>, ovscript_defaults({ "" }), true);
	register_annotation(MethodInfo("@export_flags", string_named("names")), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_flags_2d_render"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_physics"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_navigation"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_render"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_physics"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_navigation"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_avoidance"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
	register_annotation(MethodInfo("@export_storage"), AI::VARIABLE, &OVScriptParser::export_storage_annotation);
	register_annotation(MethodInfo("@export_custom", PropertyInfo(Variant::INT, "hint", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "PropertyHint"), string_named("hint_string"), PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD, "PropertyUsageFlags")), AI::VARIABLE, &OVScriptParser::export_custom_annotation, ovscript_defaults({ PROPERTY_USAGE_DEFAULT }));
	register_annotation(MethodInfo("@export_tool_button", string_named("text"), string_named("icon")), AI::VARIABLE, &OVScriptParser::export_tool_button_annotation, ovscript_defaults({ "" }));
	// Export grouping annotations.
	register_annotation(MethodInfo("@export_category", string_named("name")), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
	register_annotation(MethodInfo("@export_group", string_named("name"), string_named("prefix")), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>, ovscript_defaults({ "" }));
	register_annotation(MethodInfo("@export_subgroup", string_named("name"), string_named("prefix")), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, ovscript_defaults({ "" }));
	// Warning annotations.
	register_annotation(MethodInfo("@warning_ignore", string_named("warning")), AI::CLASS_LEVEL | AI::STATEMENT, &OVScriptParser::warning_ignore_annotation, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_start", string_named("warning")), AI::STANDALONE, &OVScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_restore", string_named("warning")), AI::STANDALONE, &OVScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	// Networking.
	register_annotation(MethodInfo("@rpc", string_named("mode"), string_named("sync"), string_named("transfer_mode"), PropertyInfo(Variant::INT, "transfer_channel")), AI::FUNCTION, &OVScriptParser::rpc_annotation, ovscript_defaults({ "authority", "call_remote", "unreliable", 0 }));
}

/*************************************************************************/
/* Script and member annotations                                         */
/*************************************************************************/

bool OVScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	script_is_tool = true;
	return true;
}

bool OVScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, R"("@icon" annotation can only be applied to classes.)");
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	const String path = p_annotation->resolved_arguments[0];

	class_node->icon_path = path;

	if (path.is_empty() || path.is_absolute_path()) {
		class_node->simplified_icon_path = path.simplify_path();
	} else {
		// A relative path starts from the script's folder.
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	}

	return true;
}

bool OVScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (class_node->annotated_static_unload) {
		push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->annotated_static_unload = true;
	return true;
}

bool OVScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");

	if (enclosing_class != nullptr && !ClassDB::is_parent_class(enclosing_class->get_datatype().native_type, "Node")) {
		push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
		return false;
	}

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
		return false;
	}
	if (variable->onready) {
		push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	if (enclosing_class != nullptr) {
		enclosing_class->onready_used = true;
	}
	return true;
}

bool OVScriptParser::warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	return true;
}

bool OVScriptParser::warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	return true;
}

bool OVScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::FUNCTION, false, vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));

	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	if (function->rpc_config.get_type() != Variant::NIL) {
		push_error(R"(RPC annotations can only be used once per function.)", p_annotation);
		return false;
	}

	Dictionary rpc_config;
	rpc_config["rpc_mode"] = OVSCRIPT_RPC_MODE_AUTHORITY;
	if (!p_annotation->resolved_arguments.is_empty()) {
		// The words may come in any order; only the fourth place is the channel. A missing word
		// leaves its key out.
		unsigned char locality_args = 0;
		unsigned char permission_args = 0;
		unsigned char transfer_mode_args = 0;

		for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
			if (i == 3) {
				rpc_config["channel"] = p_annotation->resolved_arguments[i].operator int64_t();
				continue;
			}

			const String arg = p_annotation->resolved_arguments[i];
			if (arg == "call_local") {
				locality_args++;
				rpc_config["call_local"] = true;
			} else if (arg == "call_remote") {
				locality_args++;
				rpc_config["call_local"] = false;
			} else if (arg == "any_peer") {
				permission_args++;
				rpc_config["rpc_mode"] = OVSCRIPT_RPC_MODE_ANY_PEER;
			} else if (arg == "authority") {
				permission_args++;
				rpc_config["rpc_mode"] = OVSCRIPT_RPC_MODE_AUTHORITY;
			} else if (arg == "reliable") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = OVSCRIPT_TRANSFER_MODE_RELIABLE;
			} else if (arg == "unreliable") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = OVSCRIPT_TRANSFER_MODE_UNRELIABLE;
			} else if (arg == "unreliable_ordered") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = OVSCRIPT_TRANSFER_MODE_UNRELIABLE_ORDERED;
			} else {
				push_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
			}
		}

		if (locality_args > 1) {
			push_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
		} else if (permission_args > 1) {
			push_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
		} else if (transfer_mode_args > 1) {
			push_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
		}
	}
	// Stored also after the errors above, the last word of each group winning.
	function->rpc_config = rpc_config;
	return true;
}

/*************************************************************************/
/* Export annotations                                                    */
/*************************************************************************/

// The argument that produced resolved value p_index, or the annotation when there is none.
static const OVScriptParser::Node *ovscript_argument_origin(const OVScriptParser::AnnotationNode *p_annotation, int p_index) {
	if (p_index < p_annotation->arguments.size()) {
		return p_annotation->arguments[p_index];
	}
	return p_annotation;
}

// The hint string form of a property description: type, "/" and hint when there is one, ":" and
// the hint string.
static String ovscript_type_string(const PropertyInfo &p_info) {
	String text = itos(p_info.type);
	if (p_info.hint != PROPERTY_HINT_NONE) {
		text += "/" + itos(p_info.hint);
	}
	return text + ":" + p_info.hint_string;
}

bool OVScriptParser::export_type_info(AnnotationNode *p_annotation, ClassNode *p_class, const DataType &p_type, PropertyInfo &r_info) {
	switch (p_type.kind) {
		case DataType::BUILTIN:
			r_info.type = p_type.builtin_type;
			r_info.hint = PROPERTY_HINT_NONE;
			r_info.hint_string = String();
			break;
		case DataType::NATIVE:
		case DataType::SCRIPT:
		case DataType::CLASS: {
			const StringName class_name = _find_narrowest_native_or_global_class(p_type);
			if (ClassDB::is_parent_class(p_type.native_type, "Resource")) {
				r_info.type = Variant::OBJECT;
				r_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
				r_info.hint_string = class_name;
			} else if (ClassDB::is_parent_class(p_type.native_type, "Node")) {
				r_info.type = Variant::OBJECT;
				r_info.hint = PROPERTY_HINT_NODE_TYPE;
				r_info.hint_string = class_name;
			} else {
				push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
				return false;
			}
		} break;
		case DataType::ENUM: {
			if (p_type.is_meta_type) {
				// The variable holds the enumeration itself.
				r_info.type = Variant::DICTIONARY;
			} else {
				r_info.type = Variant::INT;
				r_info.hint = PROPERTY_HINT_ENUM;

				String enum_hint_string;
				bool first = true;
				for (const KeyValue<StringName, int64_t> &E : *p_type.enum_values) {
					if (!first) {
						enum_hint_string += ",";
					}
					first = false;
					enum_hint_string += String(E.key).capitalize().xml_escape();
					enum_hint_string += ":";
					enum_hint_string += String::num_int64(E.value).xml_escape();
				}

				r_info.hint_string = enum_hint_string;
				r_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				r_info.class_name = String(p_type.native_type).replace("::", ".");
			}
		} break;
		default:
			push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
			return false;
	}

	if (r_info.hint == PROPERTY_HINT_NODE_TYPE && !ClassDB::is_parent_class(p_class->base_type.native_type, "Node")) {
		push_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)", p_class->base_type.to_string()), p_annotation);
		return false;
	}
	return true;
}

bool OVScriptParser::check_export_target(AnnotationNode *p_annotation, VariableNode *p_variable) {
	if (p_variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	// The export annotations share the one "exported" flag: at most one per variable.
	if (p_variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	return true;
}

template <PropertyHint t_hint, Variant::Type t_type>
bool OVScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_export_target(p_annotation, variable)) {
		return false;
	}

	// These stay set even when a later step fails.
	variable->exported = true;
	variable->export_info.type = t_type;
	variable->export_info.hint = t_hint;

	String hint_string;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		const String arg_string = String(p_annotation->resolved_arguments[i]);
		const Node *origin = ovscript_argument_origin(p_annotation, i);

		if (p_annotation->name != "@export_placeholder") {
			if (arg_string.is_empty()) {
				push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), origin);
				return false;
			}
			if (arg_string.find(",") != -1) {
				push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, p_annotation->name), origin);
				return false;
			}
		}

		if (p_annotation->name == "@export_flags") {
			// A flag is a name, optionally followed by ":" and its value; from the 33rd on the value
			// must be written.
			static constexpr int64_t MAX_FLAGS = 32;
			const Vector<String> flag = arg_string.split(":", true, 1);
			if (flag[0].is_empty()) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), origin);
				return false;
			}
			if (flag.size() == 2) {
				if (flag[1].is_empty()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), origin);
					return false;
				}
				if (!flag[1].is_valid_int()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), origin);
					return false;
				}
				const int64_t value = String::to_int(flag[1].get_data(), -1, true);
				if (value < 1 || value >= (1LL << MAX_FLAGS)) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, MAX_FLAGS), origin);
					return false;
				}
			} else if (i >= MAX_FLAGS) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, MAX_FLAGS + 1), origin);
				return false;
			}
		} else if (p_annotation->name == "@export_node_path") {
			// A global script class stands for the engine class it finally extends.
			String native_class = arg_string;
			if (ScriptServer::is_global_class(native_class)) {
				native_class = ScriptServer::get_global_class_native_base(native_class);
			}
			if (!ClassDB::class_exists(native_class)) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found in the global scope.)", i + 1, arg_string), origin);
				return false;
			} else if (!ClassDB::is_parent_class(native_class, "Node")) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not inherit "Node".)", i + 1, arg_string), origin);
				return false;
			}
		}

		if (i > 0) {
			hint_string += ",";
		}
		hint_string += arg_string;
	}
	variable->export_info.hint_string = hint_string;

	// The analyzer has resolved the variable's type by now. An untyped variable takes the type of
	// its initializer.
	DataType export_type = variable->get_datatype();
	if (export_type.is_variant() && variable->initializer != nullptr && variable->initializer->datatype->is_set()) {
		export_type = variable->initializer->get_datatype();
		export_type.type_source = DataType::INFERRED;
	}

	const Variant::Type original_export_type_builtin = export_type.builtin_type;

	// Arrays and packed arrays are tested and described by their element type.
	bool is_array = false;
	if (export_type.builtin_type == Variant::ARRAY && export_type.has_container_element_types()) {
		is_array = true;
		export_type = export_type.get_container_element_type(0);
	} else if (export_type.is_typed_container_type()) {
		is_array = true;
		export_type = export_type.get_typed_container_type();
		export_type.type_source = variable->datatype->type_source;
	}

	// A typed dictionary: the tests see its key type; the plain export describes both.
	bool is_dict = false;
	DataType dictionary_value_type;
	if (export_type.builtin_type == Variant::DICTIONARY && export_type.has_container_element_types()) {
		is_dict = true;
		dictionary_value_type = export_type.get_container_element_type_or_variant(1);
		export_type = export_type.get_container_element_type_or_variant(0);
	}

	bool use_default_variable_type_check = true;

	if (p_annotation->name == "@export_range") {
		if (export_type.builtin_type == Variant::INT) {
			variable->export_info.type = Variant::INT;
		}
	} else if (p_annotation->name == "@export_multiline") {
		use_default_variable_type_check = false;

		if (export_type.builtin_type != Variant::STRING && export_type.builtin_type != Variant::DICTIONARY) {
			Vector<Variant::Type> expected_types = { Variant::STRING, Variant::DICTIONARY };
			push_error(_get_annotation_error_string(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
			return false;
		}

		if (export_type.builtin_type == Variant::DICTIONARY) {
			variable->export_info.type = Variant::DICTIONARY;
		}
	} else if (p_annotation->name == "@export") {
		use_default_variable_type_check = false;

		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}

		if (export_type.is_variant() || export_type.has_no_type()) {
			if (is_dict) {
				// An untyped key or value side of a typed dictionary reads as its built-in type.
				export_type.kind = DataType::BUILTIN;
			} else {
				push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
				return false;
			}
		}

		if (!export_type_info(p_annotation, p_class, export_type, variable->export_info)) {
			return false;
		}

		if (is_dict) {
			const String key_part = ovscript_type_string(variable->export_info);

			DataType value_type = dictionary_value_type;
			if (value_type.is_variant() || value_type.has_no_type()) {
				value_type.kind = DataType::BUILTIN;
			}
			PropertyInfo value_info;
			if (!export_type_info(p_annotation, p_class, value_type, value_info)) {
				return false;
			}

			variable->export_info.type = Variant::DICTIONARY;
			variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
			variable->export_info.hint_string = key_part + ";" + ovscript_type_string(value_info);
			variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
			variable->export_info.class_name = StringName();
		}
	} else if (p_annotation->name == "@export_enum") {
		use_default_variable_type_check = false;

		Variant::Type enum_type = Variant::INT;

		if (export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::STRING) {
			enum_type = Variant::STRING;
		}

		variable->export_info.type = enum_type;

		if (!export_type.is_variant() && (export_type.kind != DataType::BUILTIN || export_type.builtin_type != enum_type)) {
			Vector<Variant::Type> expected_types = { Variant::INT, Variant::STRING };
			push_error(_get_annotation_error_string(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
			return false;
		}
	}

	if (use_default_variable_type_check) {
		// Integers and floats may stand for one another.
		if (!export_type.is_variant() && (export_type.kind != DataType::BUILTIN || export_type.builtin_type != t_type)) {
			if ((t_type != Variant::FLOAT || export_type.builtin_type != Variant::INT) && (t_type != Variant::INT || export_type.builtin_type != Variant::FLOAT)) {
				Vector<Variant::Type> expected_types = { t_type };
				push_error(_get_annotation_error_string(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
				return false;
			}
		}
	}

	if (is_array) {
		const String element_part = ovscript_type_string(variable->export_info);

		variable->export_info.type = original_export_type_builtin;
		variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
		variable->export_info.hint_string = element_part;
		variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
		variable->export_info.class_name = StringName();
	}

	return true;
}

bool OVScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_export_target(p_annotation, variable)) {
		return false;
	}

	variable->exported = true;

	// Stored with the object but not offered for editing.
	variable->export_info = variable->get_datatype().to_property_info(variable->identifier->name);
	variable->export_info.usage |= PROPERTY_USAGE_STORAGE;

	return true;
}

bool OVScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V_MSG(p_annotation->resolved_arguments.size() < 2, false, R"(Annotation "@export_custom" requires 2 arguments.)");

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_export_target(p_annotation, variable)) {
		return false;
	}

	variable->exported = true;

	// The values are taken as given, untested.
	DataType export_type = variable->get_datatype();

	variable->export_info.type = export_type.builtin_type;
	variable->export_info.hint = static_cast<PropertyHint>(p_annotation->resolved_arguments[0].operator int64_t());
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];

	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = p_annotation->resolved_arguments[2].operator int64_t();
	}
	return true;
}

bool OVScriptParser::export_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	// Tool buttons belong to the editor, which the run-time does not have.
	return true;
}

template <PropertyUsageFlags t_usage>
bool OVScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	p_annotation->export_info.name = p_annotation->resolved_arguments[0];

	switch (t_usage) {
		case PROPERTY_USAGE_CATEGORY: {
			p_annotation->export_info.usage = t_usage;
		} break;

		case PROPERTY_USAGE_GROUP:
		case PROPERTY_USAGE_SUBGROUP: {
			p_annotation->export_info.usage = t_usage;
			// The prefix of the properties that belong to the group.
			if (p_annotation->resolved_arguments.size() == 2) {
				p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
			}
		} break;

		default:
			break;
	}

	return true;
}
