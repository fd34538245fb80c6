// Services of the parser beside the grammar: code-completion bookkeeping, the built-in type names,
// the parse states of the scripts this one depends on, and inner classes by qualified name.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "modules/ovscript/ovscript_cache.h"

#include <atomic>

/*************************************************************************/
/* Completion                                                            */
/*************************************************************************/

bool OVScriptParser::is_cursor_at_previous_or_current(bool p_only_start_of_current) const {
	if (previous.cursor_place == OVScriptTokenizer::CURSOR_MIDDLE || previous.cursor_place == OVScriptTokenizer::CURSOR_END) {
		return true;
	}
	if (p_only_start_of_current) {
		return current.cursor_place == OVScriptTokenizer::CURSOR_BEGINNING;
	}
	return current.cursor_place != OVScriptTokenizer::CURSOR_NONE;
}

OVScriptParser::CompletionContext OVScriptParser::new_completion_context(CompletionType p_type) {
	CompletionContext context;
	context.kind = p_type;
	context.context_class = enclosing_class;
	context.context_function = enclosing_function;
	context.context_suite = enclosing_suite;
	context.cursor_line = tokenizer->get_cursor_line();
	context.parser = this;
	return context;
}

bool OVScriptParser::can_record_completion(bool p_force) const {
	// The first context found wins unless forced, and only where the cursor is.
	if (!completion_mode || (!p_force && completion_context.kind != COMPLETION_NONE)) {
		return false;
	}
	return is_cursor_at_previous_or_current(false);
}

void OVScriptParser::record_completion_context(CompletionType p_type, Node *p_node, int p_argument, bool p_force) {
	if (!can_record_completion(p_force)) {
		return;
	}
	completion_context = new_completion_context(p_type);
	completion_context.argument_index = p_argument;
	completion_context.node = p_node;
}

void OVScriptParser::record_completion_context(CompletionType p_type, Variant::Type p_builtin_type, bool p_force) {
	if (!can_record_completion(p_force)) {
		return;
	}
	completion_context = new_completion_context(p_type);
	completion_context.builtin_type = p_builtin_type;
}

void OVScriptParser::replace_completion_context(const Node *p_for_node, CompletionType p_type, Node *p_node, int p_argument) {
	// A rule that learns more about an expression replaces the context an inner rule recorded for it.
	if (!completion_mode || completion_context.node == nullptr || completion_context.node != p_for_node) {
		return;
	}
	completion_context = new_completion_context(p_type);
	completion_context.argument_index = p_argument;
	completion_context.node = p_node;
}

void OVScriptParser::record_completion_call(Node *p_call) {
	CompletionCall completion;
	completion.call = p_call;
	completion.argument = 0;
	completion_call_stack.push_back(completion);
	if (is_cursor_at_previous_or_current(true)) {
		completion_call = completion;
	}
}

void OVScriptParser::pop_completion_call() {
	if (!completion_mode) {
		return;
	}
	ERR_FAIL_COND_MSG(completion_call_stack.is_empty(), "Trying to pop empty completion call stack");
	completion_call_stack.erase(completion_call_stack.back());
}

void OVScriptParser::set_last_completion_call_arg(int p_argument) {
	// Once the stream is past the cursor the completion call is fixed.
	if (!completion_mode || cursor_passed) {
		return;
	}
	ERR_FAIL_COND_MSG(completion_call_stack.is_empty(), "Trying to set argument on empty completion call stack");
	completion_call_stack.back()->get().argument = p_argument;
}

/*************************************************************************/
/* Built-in type names                                                   */
/*************************************************************************/

HashMap<StringName, Variant::Type> OVScriptParser::builtin_type_table;

// The two process-wide tables are filled once, under this lock, by whichever thread needs them
// first; afterwards they are only read, with no lock.
static Mutex ovscript_parser_tables_mutex;
static std::atomic<bool> ovscript_builtin_types_ready = false;

Variant::Type OVScriptParser::get_builtin_type(const StringName &p_type) {
	if (unlikely(!ovscript_builtin_types_ready.load(std::memory_order_acquire))) {
		MutexLock lock(ovscript_parser_tables_mutex);
		if (builtin_type_table.is_empty()) {
			// Nil and Object are no type names for scripts.
			for (int i = 1; i < Variant::VARIANT_MAX; i++) {
				if (i == Variant::OBJECT) {
					continue;
				}
				builtin_type_table[Variant::get_type_name((Variant::Type)i)] = (Variant::Type)i;
			}
		}
		ovscript_builtin_types_ready.store(true, std::memory_order_release);
	}

	const Variant::Type *type = builtin_type_table.getptr(p_type);
	return type != nullptr ? *type : Variant::VARIANT_MAX;
}

/*************************************************************************/
/* Registry set-up and clean-up                                          */
/*************************************************************************/

HashMap<StringName, OVScriptParser::AnnotationInfo> OVScriptParser::valid_annotations;
static std::atomic<bool> ovscript_annotations_ready = false;

void OVScriptParser::register_annotations() {
	if (likely(ovscript_annotations_ready.load(std::memory_order_acquire))) {
		return;
	}
	MutexLock lock(ovscript_parser_tables_mutex);
	if (valid_annotations.is_empty()) {
		register_annotation_table();
	}
	ovscript_annotations_ready.store(true, std::memory_order_release);
}

void OVScriptParser::cleanup() {
	MutexLock lock(ovscript_parser_tables_mutex);
	valid_annotations.clear();
	builtin_type_table.clear();
	ovscript_annotations_ready.store(false, std::memory_order_release);
	ovscript_builtin_types_ready.store(false, std::memory_order_release);
}

/*************************************************************************/
/* Other scripts and inner classes                                       */
/*************************************************************************/

Ref<OVScriptParserRef> OVScriptParser::get_depended_parser_for(const String &p_path) {
	const Ref<OVScriptParserRef> *known = dependency_parsers.getptr(p_path);
	if (known != nullptr) {
		return *known;
	}
	// The cache records that this script depends on that one. A script it cannot provide (one that
	// does not exist, say) is asked for again next time.
	Error err = OK;
	Ref<OVScriptParserRef> ref = OVScriptCache::get_parser(p_path, OVScriptParserRef::EMPTY, err, script_path);
	if (ref.is_valid()) {
		dependency_parsers[p_path] = ref;
	}
	return ref;
}

OVScriptParser::ClassNode *OVScriptParser::find_class(const String &p_qualified_name) const {
	if (root_class == nullptr) {
		return nullptr;
	}
	const String first = p_qualified_name.get_slice("::", 0);

	Vector<String> class_names;
	ClassNode *result = nullptr;
	// A qualified name may start with "::", the root's class name, the script path, or the name of
	// an inner class of the root.
	if (first.is_empty() || (root_class->identifier != nullptr && first == String(root_class->identifier->name))) {
		class_names = p_qualified_name.split("::");
		result = root_class;
	} else if (p_qualified_name.begins_with(script_path)) {
		class_names = p_qualified_name.trim_prefix(script_path).split("::");
		result = root_class;
	} else if (root_class->has_member(first)) {
		class_names = p_qualified_name.split("::");
		const ClassNode::Member member = root_class->get_member(first);
		if (member.type == ClassNode::Member::CLASS) {
			result = member.m_class;
		}
	}

	// The first segment is taken; the others name inner classes of inner classes.
	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		const StringName current_name = class_names[i];
		ClassNode *next = nullptr;
		if (result->has_member(current_name)) {
			const ClassNode::Member member = result->get_member(current_name);
			if (member.type == ClassNode::Member::CLASS) {
				next = member.m_class;
			}
		}
		result = next;
	}

	return result;
}

bool OVScriptParser::has_class(const ClassNode *p_class) const {
	if (root_class == nullptr || p_class == nullptr) {
		return false;
	}
	if (root_class->fqcn.is_empty() && p_class->fqcn.get_slice("::", 0).is_empty()) {
		return p_class == root_class;
	} else if (p_class->fqcn.begins_with(root_class->fqcn)) {
		return find_class(p_class->fqcn.trim_prefix(root_class->fqcn)) == p_class;
	}
	return false;
}
