// The analyzer's driver, the inheritance phase, the owners of class nodes from other trees, and the
// two member-name conflict checks.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_analyzer_environment.h"

namespace Env = OVScriptAnalyzerEnvironment;

OVScriptAnalyzer::OVScriptAnalyzer(OVScriptParser *p_parser) :
		parser(p_parser) {
}

OVScriptAnalyzer::~OVScriptAnalyzer() {
	for (KeyValue<const ClassNode *, LocalVector<ClassNode *> *> &entry : scope_classes_cache) {
		memdelete(entry.value);
	}
}

void OVScriptAnalyzer::cleanup() {
	Env::cleanup();
	cleanup_utility_infos();
}

void OVScriptAnalyzer::push_error(const String &p_message, const Node *p_origin) {
	parser->push_error(p_message, p_origin);
}

bool OVScriptAnalyzer::is_own_class(const ClassNode *p_class) {
	if (p_class == nullptr || parser->root_class == nullptr) {
		return false;
	}
	if (p_class == parser->root_class) {
		return true;
	}
	// Every class of the tree exists once the parse is done; collecting them once spares the
	// qualified-name search of the parser on every request.
	if (own_classes_root != parser->root_class) {
		own_classes.clear();
		own_classes_root = parser->root_class;
		LocalVector<const ClassNode *> pending;
		pending.push_back(parser->root_class);
		while (!pending.is_empty()) {
			const ClassNode *current = pending[pending.size() - 1];
			pending.resize(pending.size() - 1);
			own_classes.insert(current);
			for (const ClassNode::Member &member : current->members) {
				if (member.type == ClassNode::Member::CLASS) {
					pending.push_back(member.m_class);
				}
			}
		}
	}
	return own_classes.has(p_class);
}

/*************************************************************************/
/* Phases                                                                */
/*************************************************************************/

Error OVScriptAnalyzer::resolve_inheritance() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	return resolve_class_inheritance(parser->root_class, true);
}

Error OVScriptAnalyzer::resolve_interface() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	resolve_class_interface(parser->root_class, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::resolve_body() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	resolve_class_body(parser->root_class, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::resolve_dependencies() {
	// Taken first: raising another script may register more dependencies of its own, never of
	// this parser, but the table is not walked while anything runs.
	LocalVector<Ref<OVScriptParserRef>> dependencies;
	for (const KeyValue<String, Ref<OVScriptParserRef>> &entry : parser->dependency_parsers) {
		dependencies.push_back(entry.value);
	}
	for (const Ref<OVScriptParserRef> &dependency : dependencies) {
		if (dependency.is_null()) {
			return ERR_PARSE_ERROR;
		}
		dependency->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
	}
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::analyze() {
	parser->errors.clear();

	Error err = resolve_inheritance();
	if (err != OK) {
		return err;
	}
	// An interface error does not keep the bodies from being checked.
	resolve_interface();
	err = resolve_body();
	if (err != OK) {
		return err;
	}
	return resolve_dependencies();
}

/*************************************************************************/
/* Inheritance                                                           */
/*************************************************************************/

Error OVScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, bool p_recursive) {
	Error err = resolve_class_inheritance(p_class, (const Node *)nullptr);
	if (err != OK) {
		return err;
	}
	if (p_recursive) {
		for (int i = 0; i < p_class->members.size(); i++) {
			const ClassNode::Member &member = p_class->members[i];
			if (member.type == ClassNode::Member::CLASS) {
				err = resolve_class_inheritance(member.m_class, true);
				if (err != OK) {
					return err;
				}
			}
		}
	}
	return OK;
}

Error OVScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && is_own_class(p_class)) {
		p_source = p_class;
	}
	const Ref<OVScriptParserRef> parser_ref = ensure_cached_external_parser_for_class(p_class, nullptr, "Trying to resolve class inheritance", p_source);
	const Error err = resolve_class_inheritance_once(p_class, p_source, parser_ref);
	// Whatever happened, the owners of the base chain's classes from other trees are known from
	// here on.
	cache_base_chain_parsers(p_class, p_source);
	return err;
}

void OVScriptAnalyzer::cache_base_chain_parsers(ClassNode *p_class, const Node *p_source) {
	ClassNode *look = p_class;
	for (int steps = 0; look != nullptr && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		ClassNode *base = look->base_type.class_type;
		if (base == nullptr) {
			break;
		}
		ensure_cached_external_parser_for_class(base, look, "Trying to resolve class inheritance", p_source);
		look = base;
	}
}

Error OVScriptAnalyzer::resolve_class_inheritance_once(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_parser_ref) {
	if (p_class->base_type.kind == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve class "%s": Cyclic reference.)*", type_from_metatype(p_class->get_datatype()).to_string()), p_source);
		return ERR_PARSE_ERROR;
	}
	if (failed_inheritance.has(p_class)) {
		return ERR_PARSE_ERROR;
	}
	if (p_class->base_type.type_source != DataType::UNDETECTED) {
		return OK;
	}

	if (!is_own_class(p_class)) {
		if (p_parser_ref.is_null()) {
			// The owner search has reported.
			return ERR_PARSE_ERROR;
		}
		const Error err = p_parser_ref->raise_status(OVScriptParserRef::PARSED);
		if (err != OK) {
			push_error(vformat(R"*(Could not parse script "%s": %s.)*", p_class->get_datatype().script_path, error_name(err)), p_source);
			return ERR_PARSE_ERROR;
		}
		OVScriptParser *other_parser = p_parser_ref->get_parser();
		const int error_count = other_parser->errors.size();
		const Error other_err = p_parser_ref->get_analyzer()->resolve_class_inheritance(p_class, (const Node *)nullptr);
		// A class that failed before fails again without a new message of its own.
		if (other_err != OK || other_parser->errors.size() > error_count) {
			push_error(vformat(R"*(Could not resolve inheritance for class "%s".)*", p_class->fqcn), p_source);
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	ScopedRestore<ClassNode *> restore_class(parser->enclosing_class, p_class);

	if (p_class->identifier != nullptr) {
		check_class_name_conflicts(p_class);
	}

	p_class->base_type = DataType();
	p_class->base_type.kind = DataType::RESOLVING;

	// The class's own type is known before its base: a class met in scope while the base is being
	// found is then not resolved again.
	DataType class_type;
	class_type.kind = DataType::CLASS;
	class_type.type_source = DataType::ANNOTATED_EXPLICIT;
	class_type.is_constant = true;
	class_type.is_meta_type = true;
	class_type.builtin_type = Variant::OBJECT;
	class_type.class_type = p_class;
	class_type.script_path = parser->script_path;
	set_type(p_class, class_type);

	DataType result;
	Error err = resolve_class_base(p_class, result);

	if (err == OK && (!result.is_set() || result.has_no_type())) {
		push_error(vformat(R"*(Could not resolve inheritance for class "%s".)*", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_class);
		err = ERR_PARSE_ERROR;
	}

	if (err == OK) {
		const ClassNode *look = result.class_type;
		for (int steps = 0; look != nullptr && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
			if (look->fqcn == p_class->fqcn) {
				push_error("Cyclic inheritance.", p_class);
				err = ERR_PARSE_ERROR;
				break;
			}
			look = look->base_type.class_type;
		}
	}

	if (err != OK) {
		// No being-resolved mark stays behind: a later request returns the failure at once instead
		// of reporting a cycle that is not there.
		p_class->base_type = make_bad_type();
		failed_inheritance.insert(p_class);
		return err;
	}

	p_class->base_type = result;
	class_type.native_type = result.native_type;
	set_type(p_class, class_type);

	for (OVScriptParser::AnnotationNode *annotation : p_class->annotations) {
		resolve_and_apply_annotation(annotation, p_class, p_class->outer);
	}

	return OK;
}

void OVScriptAnalyzer::check_class_name_conflicts(const ClassNode *p_class) {
	const StringName &class_name = p_class->identifier->name;
	const IdentifierNode *identifier = p_class->identifier;
	if (OVScriptParser::get_builtin_type(class_name) < Variant::VARIANT_MAX) {
		push_error(vformat(R"*(Class "%s" hides a built-in type.)*", class_name), identifier);
	} else if (ClassDB::class_exists(class_name) && ClassDB::is_class_exposed(class_name)) {
		push_error(vformat(R"*(Class "%s" hides a native class.)*", class_name), identifier);
	} else if (Env::is_global_class(class_name) && (OVScriptParser::canonicalize_path(Env::get_global_class_path(class_name)) != OVScriptParser::canonicalize_path(parser->script_path) || p_class != parser->root_class)) {
		push_error(vformat(R"*(Class "%s" hides a global script class.)*", class_name), identifier);
	} else {
		ProjectSettings::AutoloadInfo autoload;
		if (Env::get_autoload(class_name, autoload) && autoload.is_singleton) {
			push_error(vformat(R"*(Class "%s" hides an autoload singleton.)*", class_name), identifier);
		}
	}
}

// The root class of another script, raised to inheritance-resolved.
Error OVScriptAnalyzer::resolve_base_from_state(const Ref<OVScriptParserRef> &p_state, DataType &r_result) {
	const Error err = p_state->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
	if (err == OK) {
		r_result = root_class_type_of(p_state);
	}
	return err;
}

Error OVScriptAnalyzer::resolve_class_base(ClassNode *p_class, DataType &r_result) {
	if (!p_class->extends_used) {
		r_result.kind = DataType::NATIVE;
		r_result.type_source = DataType::ANNOTATED_INFERRED;
		r_result.builtin_type = Variant::OBJECT;
		r_result.native_type = OVSCRIPT_NAME("RefCounted");
		return OK;
	}

	int nested_start = 0;
	if (!p_class->extends_path.is_empty()) {
		if (p_class->extends_path.is_relative_path()) {
			p_class->extends_path = parser->script_path.get_base_dir().path_join(p_class->extends_path).simplify_path();
		}
		const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(p_class->extends_path);
		if (state.is_null()) {
			push_error(vformat(R"*(Could not resolve super class path "%s".)*", p_class->extends_path), p_class);
			return ERR_PARSE_ERROR;
		}
		const Error err = resolve_base_from_state(state, r_result);
		if (err != OK) {
			push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", p_class->extends_path), p_class);
			return err;
		}
	} else {
		if (p_class->extends.is_empty()) {
			push_error("Could not resolve an empty super class path.", p_class);
			return ERR_PARSE_ERROR;
		}
		const Error err = resolve_base_by_name(p_class, r_result);
		if (err != OK) {
			return err;
		}
		nested_start = 1;
	}
	r_result.type_source = DataType::ANNOTATED_EXPLICIT;

	for (int i = nested_start; i < p_class->extends.size(); i++) {
		IdentifierNode *id = p_class->extends[i];
		if (r_result.kind != DataType::CLASS) {
			push_error(vformat(R"*(Cannot get nested types for extension from non-OVScript type "%s".)*", r_result.to_string()), id);
			return ERR_PARSE_ERROR;
		}
		reduce_identifier_from_base(id, &r_result);
		const DataType id_type = id->get_datatype();
		if (!id_type.is_set()) {
			push_error(vformat(R"*(Could not find nested type "%s".)*", id->name), id);
			return ERR_PARSE_ERROR;
		} else if (id_type.kind != DataType::SCRIPT && id_type.kind != DataType::CLASS) {
			push_error(vformat(R"*(Identifier "%s" is not a preloaded script or class.)*", id->name), id);
			return ERR_PARSE_ERROR;
		}
		r_result = id_type;
	}
	return OK;
}

Error OVScriptAnalyzer::resolve_base_by_name(ClassNode *p_class, DataType &r_result) {
	IdentifierNode *id = p_class->extends[0];
	const StringName &name = id->name;

	if (Env::is_global_class(name)) {
		const String path = Env::get_global_class_path(name);
		if (OVScriptParser::canonicalize_path(path) == OVScriptParser::canonicalize_path(parser->script_path)) {
			r_result = parser->root_class->get_datatype();
			return OK;
		}
		const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(path);
		if (state.is_null()) {
			push_error(vformat(R"*(Could not resolve super class "%s".)*", name), id);
			return ERR_PARSE_ERROR;
		}
		const Error err = resolve_base_from_state(state, r_result);
		if (err != OK) {
			push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", name), id);
		}
		return err;
	}

	ProjectSettings::AutoloadInfo autoload;
	if (Env::get_autoload(name, autoload) && autoload.is_singleton) {
		if (autoload.path.get_extension().to_lower() != "ov") {
			push_error(vformat(R"*(Singleton %s is not a OVScript.)*", autoload.name), id);
			return ERR_PARSE_ERROR;
		}
		const Ref<OVScriptParserRef> state = parser->get_depended_parser_for(autoload.path);
		if (state.is_null()) {
			push_error(vformat(R"*(Could not parse singleton from "%s".)*", autoload.path), id);
			return ERR_PARSE_ERROR;
		}
		const Error err = resolve_base_from_state(state, r_result);
		if (err != OK) {
			push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", name), id);
		}
		return err;
	}

	if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		if (Env::has_engine_singleton(name)) {
			push_error(vformat(R"*(Cannot inherit native class "%s" because it is an engine singleton.)*", name), id);
			return ERR_PARSE_ERROR;
		}
		r_result.kind = DataType::NATIVE;
		r_result.builtin_type = Variant::OBJECT;
		r_result.native_type = name;
		return OK;
	}

	LocalVector<ClassNode *> uncached;
	for (ClassNode *look_class : scope_classes_of(p_class, id, uncached)) {
		if (look_class->identifier != nullptr && look_class->identifier->name == name) {
			if (!look_class->get_datatype().is_set()) {
				const Error err = resolve_class_inheritance(look_class, id);
				if (err != OK) {
					return err;
				}
			}
			r_result = look_class->get_datatype();
			return OK;
		}
		if (look_class->has_member(name)) {
			resolve_class_member(look_class, name, id);
			const ClassNode::Member member = look_class->get_member(name);
			const DataType member_type = member.get_datatype();
			switch (member.type) {
				case ClassNode::Member::CLASS:
					break;
				case ClassNode::Member::CONSTANT:
					if (member_type.kind != DataType::SCRIPT && member_type.kind != DataType::CLASS) {
						push_error(vformat(R"*(Constant "%s" is not a preloaded script or class.)*", name), id);
						return ERR_PARSE_ERROR;
					}
					break;
				default:
					push_error(vformat(R"*(Cannot use %s "%s" in extends chain.)*", member.get_type_name(), name), id);
					return ERR_PARSE_ERROR;
			}
			r_result = member_type;
			return OK;
		}
	}

	push_error(vformat(R"*(Could not find base class "%s".)*", name), id);
	return ERR_PARSE_ERROR;
}

/*************************************************************************/
/* Classes in scope and the owners of other trees' classes               */
/*************************************************************************/

void OVScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, const Node *p_source) {
	ERR_FAIL_NULL(p_class);
	ERR_FAIL_NULL(p_list);
	HashSet<const ClassNode *> listed;
	for (const ClassNode *listed_class : *p_list) {
		listed.insert(listed_class);
	}
	add_scope_classes(p_class, p_list, listed, p_source);
}

const LocalVector<OVScriptParser::ClassNode *> &OVScriptAnalyzer::scope_classes_of(ClassNode *p_class, const Node *p_source, LocalVector<ClassNode *> &r_uncached) {
	if (LocalVector<ClassNode *> *const *cached = scope_classes_cache.getptr(p_class)) {
		return **cached;
	}
	List<ClassNode *> classes;
	get_class_node_current_scope_classes(p_class, &classes, p_source);
	bool complete = true;
	r_uncached.clear();
	for (ClassNode *scope_class : classes) {
		r_uncached.push_back(scope_class);
		complete = complete && scope_class->base_type.kind != DataType::RESOLVING && !scope_class->base_type.has_no_type();
	}
	if (!complete) {
		return r_uncached;
	}
	LocalVector<ClassNode *> *list = memnew(LocalVector<ClassNode *>(r_uncached));
	scope_classes_cache.insert(p_class, list);
	return *list;
}

void OVScriptAnalyzer::add_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, HashSet<const ClassNode *> &r_listed, const Node *p_source) {
	if (r_listed.has(p_class)) {
		return;
	}
	r_listed.insert(p_class);
	p_list->push_back(p_class);

	// The base chain first, then the outer classes, each with what is visible from it.
	if (p_class->base_type.class_type != nullptr) {
		ClassNode *base = p_class->base_type.class_type;
		ensure_cached_external_parser_for_class(base, p_class, "Trying to fetch classes in the current scope", p_source);
		add_scope_classes(base, p_list, r_listed, p_source);
	}
	if (p_class->outer != nullptr) {
		ensure_cached_external_parser_for_class(p_class->outer, p_class, "Trying to fetch classes in the current scope", p_source);
		add_scope_classes(p_class->outer, p_list, r_listed, p_source);
	}
}

Ref<OVScriptParserRef> OVScriptAnalyzer::ensure_cached_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const char *p_context, const Node *p_source) {
	if (p_class == nullptr) {
		return Ref<OVScriptParserRef>();
	}
	if (const Ref<OVScriptParserRef> *cached = external_parser_cache.getptr(p_class)) {
		return *cached;
	}
	if (is_own_class(p_class)) {
		return Ref<OVScriptParserRef>();
	}

	const ClassNode *look_class = p_from_class != nullptr ? p_from_class : parser->root_class;
	Ref<OVScriptParserRef> result;
	for (int steps = 0; look_class != nullptr && result.is_null() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (is_own_class(look_class)) {
			result = find_cached_external_parser_for_class(p_class, parser);
		}
		if (result.is_null()) {
			if (const Ref<OVScriptParserRef> *cached = external_parser_cache.getptr(look_class)) {
				result = find_cached_external_parser_for_class(p_class, *cached);
			}
		}
		if (result.is_null()) {
			if (const Ref<OVScriptParserRef> *depended = parser->dependency_parsers.getptr(look_class->get_datatype().script_path)) {
				result = find_cached_external_parser_for_class(p_class, *depended);
			}
		}
		look_class = look_class->base_type.class_type;
	}

	if (result.is_null()) {
		push_error(vformat(R"*(Parser bug (please report): Could not find external parser for class "%s". (%s))*", p_class->fqcn, p_context), p_source);
	}
	// A failed search is kept too, so that it is reported once.
	external_parser_cache.insert(p_class, result);
	return result;
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_cached_external_parser_for_class(const ClassNode *p_class, OVScriptParser *p_dependant_parser) {
	if (p_dependant_parser == nullptr) {
		return Ref<OVScriptParserRef>();
	}
	const Ref<OVScriptParserRef> *state = p_dependant_parser->dependency_parsers.getptr(p_class->get_datatype().script_path);
	if (state != nullptr && state->is_valid()) {
		(*state)->raise_status(OVScriptParserRef::PARSED);
		if ((*state)->get_parser()->has_class(p_class)) {
			return *state;
		}
	}
	return Ref<OVScriptParserRef>();
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_cached_external_parser_for_class(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_dependant_parser) {
	if (p_dependant_parser.is_null()) {
		return Ref<OVScriptParserRef>();
	}
	const Ref<OVScriptParserRef> *cached = p_dependant_parser->get_analyzer()->external_parser_cache.getptr(p_class);
	if (cached != nullptr && cached->is_valid()) {
		(*cached)->raise_status(OVScriptParserRef::PARSED);
		if ((*cached)->get_parser()->has_class(p_class)) {
			return *cached;
		}
	}
	if (p_dependant_parser->get_parser()->has_class(p_class)) {
		return p_dependant_parser;
	}
	p_dependant_parser->raise_status(OVScriptParserRef::PARSED);
	return find_cached_external_parser_for_class(p_class, p_dependant_parser->get_parser());
}

Ref<Script> OVScriptAnalyzer::get_depended_shallow_script(const String &p_path, Error &r_error) {
	const String path = ResourceUID::ensure_path(p_path);
	// Registered so that nodes of that script's tree can be resolved through its parse state.
	parser->get_depended_parser_for(path);
	return OVScriptCache::get_shallow_script(path, r_error, parser->script_path);
}

/*************************************************************************/
/* Member name conflicts                                                 */
/*************************************************************************/

Error OVScriptAnalyzer::check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node) {
	const DataType *base = &p_class->base_type;
	for (int steps = 0; base->kind == DataType::CLASS && base->class_type != nullptr && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		const ClassNode *base_class = base->class_type;
		if (base_class->has_member(p_member_name)) {
			const ClassNode::Member member = base_class->get_member(p_member_name);
			bool clash = false;
			switch (member.type) {
				case ClassNode::Member::CLASS:
				case ClassNode::Member::CONSTANT:
				case ClassNode::Member::SIGNAL:
				case ClassNode::Member::VARIABLE:
				case ClassNode::Member::ENUM:
				case ClassNode::Member::ENUM_VALUE:
					clash = true;
					break;
				case ClassNode::Member::FUNCTION:
					// A function may override a base function; nothing else may take its name.
					clash = p_member_node->type != Node::FUNCTION;
					break;
				case ClassNode::Member::GROUP:
				case ClassNode::Member::UNDEFINED:
					break;
			}
			if (clash) {
				const String base_name = base_class->identifier != nullptr ? String(base_class->identifier->name) : base_class->fqcn;
				push_error(vformat(R"*(The member "%s" already exists in parent class %s.)*", p_member_name, base_name), p_member_node);
				return ERR_PARSE_ERROR;
			}
		}
		base = &base_class->base_type;
	}
	if (base->kind == DataType::NATIVE && base->native_type != StringName()) {
		return check_native_member_name_conflict(p_member_name, p_member_node, base->native_type);
	}
	return OK;
}

Error OVScriptAnalyzer::check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string) {
	if (ClassDB::has_signal(p_native_type_string, p_member_name) || ClassDB::has_property(p_native_type_string, p_member_name) || ClassDB::has_integer_constant(p_native_type_string, p_member_name) || p_member_name == OVSCRIPT_NAME("script")) {
		push_error(vformat(R"*(Member "%s" redefined (original in native class '%s'))*", p_member_name, p_native_type_string), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (ClassDB::class_exists(p_member_name) && ClassDB::is_class_exposed(p_member_name)) {
		push_error(vformat(R"*(The member "%s" shadows a native class.)*", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (OVScriptParser::get_builtin_type(p_member_name) < Variant::VARIANT_MAX) {
		push_error(vformat(R"*(The member "%s" cannot have the same name as a builtin type.)*", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	return OK;
}
