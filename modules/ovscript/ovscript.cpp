// The script resource of one OVScript class: its queries, its object-level properties, its source,
// instantiation, static state, the function pointers that survive a recompilation, dependencies and
// teardown. Reloading (parse, analysis, compilation) is in ovscript_reload.cpp.

#include "modules/ovscript/ovscript.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_rpc_callable.h"

#include <algorithm>

/* Construction. */

OVScript::OVScript() :
		script_list(this) {
	path = "ovscript://" + String::num_uint64(uint64_t(get_instance_id())) + ".ov";
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr) {
		MutexLock lock(language->mutex);
		language->script_list.add(&script_list);
	}
}

void OVScript::_bind_methods() {
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &OVScript::_new, MethodInfo("new"));
}

/* Paths and names. */

String OVScript::get_script_path() const {
	if (!path_valid && !get_path().is_empty()) {
		return get_path();
	}
	return path;
}

String OVScript::_get_debug_path() const {
	const String resource_path = get_path();
	const bool built_in = resource_path.is_empty() || resource_path.contains("::") || resource_path.begins_with("local://");
	if (built_in && !get_name().is_empty()) {
		return vformat("%s(%s)", get_name(), get_script_path());
	}
	return get_script_path();
}

String OVScript::canonicalize_path(const String &p_path) {
	const int dot = p_path.rfind(".");
	if (dot >= 0 && p_path.substr(dot + 1) == "ovc") {
		return p_path.substr(0, dot) + ".ov";
	}
	return p_path;
}

OVScript *OVScript::_get_ovscript_from_variant(const Variant &p_variant) {
	if (p_variant.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	Object *object = p_variant.get_validated_object();
	if (object == nullptr || object->get_instance_id().is_null()) {
		return nullptr;
	}
	return Object::cast_to<OVScript>(object);
}

OVScript *OVScript::find_class(const String &p_qualified_name) {
	String first = p_qualified_name.get_slice("::", 0);
	Vector<String> class_names;
	OVScript *result = nullptr;
	if (first.is_empty() || first == String(global_name)) {
		class_names = p_qualified_name.split("::");
		result = this;
	} else {
		OVScript *root = this;
		while (root->outer != nullptr) {
			root = root->outer;
		}
		if (!root->path.is_empty() && p_qualified_name.begins_with(root->path)) {
			class_names = p_qualified_name.substr(root->path.length()).split("::");
			result = root;
		} else if (subclasses.has(StringName(first))) {
			class_names = p_qualified_name.split("::");
			result = subclasses[StringName(first)].ptr();
		} else if (outer != nullptr) {
			return outer->find_class(p_qualified_name);
		} else {
			return nullptr;
		}
	}
	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		HashMap<StringName, Ref<OVScript>>::Iterator found = result->subclasses.find(StringName(class_names[i]));
		if (!found) {
			return nullptr;
		}
		result = found->value.ptr();
	}
	return result;
}

bool OVScript::has_class(const OVScript *p_script) {
	const String &qualified = p_script->fully_qualified_name;
	if (fully_qualified_name.is_empty() && qualified.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	if (qualified.begins_with(fully_qualified_name)) {
		return find_class(qualified.trim_prefix(fully_qualified_name)) == p_script;
	}
	return false;
}

/* Script interface queries. */

Ref<Script> OVScript::get_base_script() const {
	if (base_ptr != nullptr) {
		return Ref<OVScript>(base_ptr);
	}
	return Ref<Script>();
}

StringName OVScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base.is_valid() && base->is_valid()) {
		return base->get_instance_base_type();
	}
	return StringName();
}

bool OVScript::inherits_script(const Ref<Script> &p_script) const {
	const OVScript *other = Object::cast_to<OVScript>(p_script.ptr());
	if (other == nullptr) {
		return false;
	}
	for (const OVScript *current = this; current != nullptr; current = current->base_ptr) {
		if (current == other) {
			return true;
		}
	}
	return false;
}

bool OVScript::instance_has(const Object *p_this) const {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return instances.has(const_cast<Object *>(p_this));
	}
	MutexLock lock(language->mutex);
	return instances.has(const_cast<Object *>(p_this));
}

bool OVScript::has_script_signal(const StringName &p_signal) const {
	if (signals.has(p_signal)) {
		return true;
	}
	if (base.is_valid()) {
		return base->has_script_signal(p_signal);
	}
	return false;
}

void OVScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const KeyValue<StringName, MethodInfo> &signal : signals) {
		r_signals->push_back(signal.value);
	}
	if (base.is_valid()) {
		base->get_script_signal_list(r_signals);
	}
}

bool OVScript::has_method(const StringName &p_method) const {
	return member_functions.has(p_method);
}

bool OVScript::has_static_method(const StringName &p_method) const {
	HashMap<StringName, OVScriptFunction *>::ConstIterator found = member_functions.find(p_method);
	return found && found->value->is_static;
}

int OVScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	HashMap<StringName, OVScriptFunction *>::ConstIterator found = member_functions.find(p_method);
	if (!found) {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = true;
	}
	return found->value->argument_count;
}

MethodInfo OVScript::get_method_info(const StringName &p_method) const {
	HashMap<StringName, OVScriptFunction *>::ConstIterator found = member_functions.find(p_method);
	if (!found) {
		return MethodInfo();
	}
	return found->value->method_info;
}

void OVScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const OVScript *current = this; current != nullptr; current = current->base_ptr) {
		for (const KeyValue<StringName, OVScriptFunction *> &function : current->member_functions) {
			p_list->push_back(function.value->method_info);
		}
	}
}

void OVScript::_get_script_property_list(List<PropertyInfo> *p_list, bool p_include_base) const {
	for (const OVScript *current = this; current != nullptr; current = p_include_base ? current->base_ptr : nullptr) {
		LocalVector<Pair<int, StringName>> own;
		for (const KeyValue<StringName, MemberInfo> &member : current->member_indices) {
			if (current->members.has(member.key)) {
				own.push_back(Pair<int, StringName>(member.value.index, member.key));
			}
		}
		std::sort(own.begin(), own.end(), [](const Pair<int, StringName> &a, const Pair<int, StringName> &b) { return a.first < b.first; });
		for (const Pair<int, StringName> &entry : own) {
			p_list->push_back(current->member_indices[entry.second].property_info);
		}
	}
}

void OVScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	_get_script_property_list(p_list, true);
}

void OVScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	if (p_constants == nullptr) {
		return;
	}
	for (const KeyValue<StringName, Variant> &constant : constants) {
		(*p_constants)[constant.key] = constant.value;
	}
}

void OVScript::get_members(HashSet<StringName> *p_members) {
	if (p_members == nullptr) {
		return;
	}
	for (const StringName &member : members) {
		p_members->insert(member);
	}
}

void OVScript::set_source_code(const String &p_code) {
	if (source == p_code) {
		return;
	}
	source = p_code;
}

/* The class as an object. */

bool OVScript::_get(const StringName &p_name, Variant &r_ret) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr && p_name == language->strings_script_source) {
		r_ret = get_source_code();
		return true;
	}
	for (const OVScript *current = this; current != nullptr; current = current->base_ptr) {
		HashMap<StringName, Variant>::ConstIterator constant = current->constants.find(p_name);
		if (constant) {
			r_ret = constant->value;
			return true;
		}
		HashMap<StringName, MemberInfo>::ConstIterator static_variable = current->static_variables_indices.find(p_name);
		if (static_variable) {
			if (current->valid && !static_variable->value.getter.is_empty()) {
				Callable::CallError ce;
				const Variant result = const_cast<OVScript *>(this)->callp(static_variable->value.getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? result : Variant();
			} else {
				const int index = static_variable->value.index;
				ERR_FAIL_INDEX_V(index, current->static_variables.size(), false);
				r_ret = current->static_variables[index];
			}
			return true;
		}
		if (current->valid) {
			HashMap<StringName, OVScriptFunction *>::ConstIterator function = current->member_functions.find(p_name);
			if (function && function->value->is_static) {
				if (current->rpc_config.has(p_name)) {
					r_ret = Callable(memnew(OVScriptRPCCallable(const_cast<OVScript *>(current), p_name)));
				} else {
					r_ret = Callable(const_cast<OVScript *>(current), p_name);
				}
				return true;
			}
		}
		HashMap<StringName, Ref<OVScript>>::ConstIterator subclass = current->subclasses.find(p_name);
		if (subclass) {
			r_ret = subclass->value;
			return true;
		}
	}
	return false;
}

bool OVScript::_set(const StringName &p_name, const Variant &p_value) {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr && p_name == language->strings_script_source) {
		set_source_code(p_value);
		reload(true);
		return true;
	}
	for (OVScript *current = this; current != nullptr; current = current->base_ptr) {
		HashMap<StringName, MemberInfo>::Iterator static_variable = current->static_variables_indices.find(p_name);
		if (!static_variable) {
			continue;
		}
		const MemberInfo &member = static_variable->value;
		Variant value = p_value;
		if (member.data_type.has_type && !member.data_type.is_value_of_type(value)) {
			Callable::CallError ce;
			const Variant *one[1] = { &p_value };
			Variant::construct(member.data_type.builtin_type, value, one, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK || !member.data_type.is_value_of_type(value)) {
				return false;
			}
		}
		if (current->valid && !member.setter.is_empty()) {
			Callable::CallError ce;
			const Variant *args[1] = { &value };
			callp(member.setter, args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(member.index, current->static_variables.size(), false);
		current->static_variables.write[member.index] = value;
		return true;
	}
	return false;
}

void OVScript::_get_property_list(List<PropertyInfo> *p_properties) const {
	p_properties->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NO_EDITOR | PROPERTY_USAGE_INTERNAL));
	List<const OVScript *> chain;
	for (const OVScript *current = this; current != nullptr; current = current->base_ptr) {
		chain.push_front(current);
	}
	for (const OVScript *current : chain) {
		LocalVector<Pair<int, StringName>> ordered;
		for (const KeyValue<StringName, MemberInfo> &entry : current->static_variables_indices) {
			ordered.push_back(Pair<int, StringName>(entry.value.index, entry.key));
		}
		std::sort(ordered.begin(), ordered.end(), [](const Pair<int, StringName> &a, const Pair<int, StringName> &b) { return a.first < b.first; });
		for (const Pair<int, StringName> &entry : ordered) {
			p_properties->push_back(current->static_variables_indices[entry.second].property_info);
		}
	}
}

/* Instantiation. */

void OVScript::_super_implicit_constructor(OVScript *p_script, OVScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->base_ptr != nullptr) {
		_super_implicit_constructor(p_script->base_ptr, p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	ERR_FAIL_NULL(p_script->implicit_initializer);
	if (p_script->valid) {
		p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	}
}

OVScriptInstance *OVScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, bool p_is_ref_counted, Callable::CallError &r_error) {
	OVScriptInstance *instance = memnew(OVScriptInstance);
	instance->base_ref_counted = p_is_ref_counted;
	instance->members.resize(member_indices.size());
	instance->script = Ref<OVScript>(this);
	instance->owner = p_owner;
	instance->owner_id = p_owner->get_instance_id();
	p_owner->set_script_instance(instance);

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	{
		MutexLock lock(language->mutex);
		instances.insert(p_owner);
	}

	const auto fail = [&](const StringName &p_method, const Variant **p_failed_args, int p_failed_count) {
		const String text = Variant::get_call_error_text(p_owner, p_method, p_failed_args, p_failed_count, r_error);
		instance->script = Ref<OVScript>();
		p_owner->set_script_instance(nullptr);
		{
			MutexLock lock(language->mutex);
			instances.erase(p_owner);
		}
		ERR_PRINT("Error constructing a OVScriptInstance: " + text);
	};

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		static StaticNameCache implicit_new;
		fail(ovscript_static_name(implicit_new, "@implicit_new"), nullptr, 0);
		return nullptr;
	}

	OVScriptFunction *constructor = nullptr;
	for (OVScript *current = this; current != nullptr; current = current->base_ptr) {
		if (current->valid && current->initializer != nullptr) {
			constructor = current->initializer;
			break;
		}
	}
	if (constructor == nullptr) {
		return instance;
	}
	constructor->call(instance, p_args, p_argcount, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		fail(language->strings_init, p_args, p_argcount);
		return nullptr;
	}
	return instance;
}

ScriptInstance *OVScript::instance_create(Object *p_this) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, "Script is invalid!");
	OVScript *top = this;
	while (top->base_ptr != nullptr) {
		top = top->base_ptr;
	}
	if (top->native.is_valid() && !ClassDB::is_parent_class(p_this->get_class_name(), top->native->get_name())) {
		ERR_FAIL_V_MSG(nullptr, "Script inherits from native type '" + String(top->native->get_name()) + "', so it can't be assigned to an object of type '" + p_this->get_class() + "'.");
	}
	Callable::CallError unchecked_error;
	return _create_instance(nullptr, 0, p_this, Object::cast_to<RefCounted>(p_this) != nullptr, unchecked_error);
}

Variant OVScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	OVScript *top = this;
	while (top->base_ptr != nullptr) {
		top = top->base_ptr;
	}
	ERR_FAIL_COND_V(top->native.is_null(), Variant());
	Object *owner = top->native->instantiate();
	ERR_FAIL_NULL_V_MSG(owner, Variant(), "Can't inherit from a virtual class.");

	RefCounted *ref_counted = Object::cast_to<RefCounted>(owner);
	Ref<RefCounted> held;
	if (ref_counted != nullptr) {
		held = Ref<RefCounted>(ref_counted);
	}
	// A count of -1 asks for an object whose members get their initial values but whose constructor
	// does not run (the instance dictionary restores the members itself).
	OVScriptInstance *instance;
	if (p_argcount < 0) {
		instance = _create_instance(nullptr, 0, owner, ref_counted != nullptr, r_error);
		if (instance != nullptr && r_error.error != Callable::CallError::CALL_OK) {
			instance = nullptr;
		}
	} else {
		instance = _create_instance(p_args, p_argcount, owner, ref_counted != nullptr, r_error);
	}
	if (instance == nullptr) {
		if (ref_counted == nullptr) {
			memdelete(owner);
		}
		return Variant();
	}
	if (held.is_valid()) {
		return held;
	}
	return owner;
}

Variant OVScript::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (OVScript *current = this; current != nullptr; current = current->base_ptr) {
		if (!current->valid) {
			continue;
		}
		HashMap<StringName, OVScriptFunction *>::Iterator found = current->member_functions.find(p_method);
		if (found) {
			ERR_FAIL_COND_V_MSG(!found->value->is_static, Variant(), "Can't call non-static function '" + String(p_method) + "' in script.");
			return found->value->call(nullptr, p_args, p_argcount, r_error);
		}
	}
	return Script::callp(p_method, p_args, p_argcount, r_error);
}

/* Static state. */

Error OVScript::_static_init() {
	if (valid && static_initializer != nullptr) {
		Callable::CallError ce;
		static_initializer->call(nullptr, nullptr, 0, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return ERR_CANT_CREATE;
		}
	}
	for (KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		const Error error = subclass.value->_static_init();
		if (error != OK) {
			return error;
		}
	}
	return OK;
}

void OVScript::_static_default_init() {
	for (const KeyValue<StringName, MemberInfo> &entry : static_variables_indices) {
		const OVScriptDataType &type = entry.value.data_type;
		if (!type.has_type || type.kind != OVScriptDataType::KIND_BUILTIN) {
			continue;
		}
		ERR_CONTINUE(entry.value.index < 0 || entry.value.index >= static_variables.size());
		static_variables.write[entry.value.index] = OVScriptFunction::_get_default_variant_for_data_type(type);
	}
}

/* Function pointers that survive a recompilation. */

OVScript::UpdatableFuncPtr::UpdatableFuncPtr(OVScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	target_function = p_function;
	script = p_function->script;
	ERR_FAIL_NULL(script);
	MutexLock lock(script->func_ptrs_to_update_mutex);
	list_element = script->func_ptrs_to_update.push_back(this);
}

OVScript::UpdatableFuncPtr::~UpdatableFuncPtr() {
	if (list_element == nullptr) {
		return;
	}
	ERR_FAIL_NULL(script);
	MutexLock lock(script->func_ptrs_to_update_mutex);
	script->func_ptrs_to_update.erase(list_element);
	list_element = nullptr;
}

void OVScript::_recurse_replace_function_ptrs(const HashMap<OVScriptFunction *, OVScriptFunction *> &p_replacements) const {
	MutexLock lock(const_cast<Mutex &>(func_ptrs_to_update_mutex));
	for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
		HashMap<OVScriptFunction *, OVScriptFunction *>::ConstIterator replacement = p_replacements.find(updatable->target_function);
		updatable->target_function = replacement ? replacement->value : nullptr;
	}
	for (const KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		subclass.value->_recurse_replace_function_ptrs(p_replacements);
	}
}

/* Dependencies. */

void OVScript::_collect_function_dependencies(OVScriptFunction *p_func, RBSet<OVScript *> &p_dependencies, const OVScript *p_except) {
	if (p_func == nullptr) {
		return;
	}
	for (OVScriptFunction *lambda : p_func->lambdas) {
		_collect_function_dependencies(lambda, p_dependencies, p_except);
	}
	for (const Variant &constant : p_func->constants) {
		OVScript *script = _get_ovscript_from_variant(constant);
		if (script != nullptr && script != p_except) {
			script->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

void OVScript::_collect_dependencies(RBSet<OVScript *> &p_dependencies, const OVScript *p_except) {
	if (p_dependencies.has(this)) {
		return;
	}
	if (this != p_except) {
		p_dependencies.insert(this);
	}
	for (const KeyValue<StringName, OVScriptFunction *> &function : member_functions) {
		_collect_function_dependencies(function.value, p_dependencies, p_except);
	}
	_collect_function_dependencies(implicit_initializer, p_dependencies, p_except);
	_collect_function_dependencies(implicit_ready, p_dependencies, p_except);
	_collect_function_dependencies(static_initializer, p_dependencies, p_except);
	for (KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		if (subclass.value.ptr() != p_except) {
			subclass.value->_collect_dependencies(p_dependencies, p_except);
		}
	}
	for (const KeyValue<StringName, Variant> &constant : constants) {
		OVScript *script = _get_ovscript_from_variant(constant.value);
		if (script != nullptr && script != p_except) {
			script->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

RBSet<OVScript *> OVScript::get_dependencies() {
	RBSet<OVScript *> dependencies;
	_collect_dependencies(dependencies, this);
	dependencies.erase(this);
	return dependencies;
}

HashMap<OVScript *, RBSet<OVScript *>> OVScript::get_all_dependencies() {
	HashMap<OVScript *, RBSet<OVScript *>> all;
	LocalVector<Ref<OVScript>> scripts;
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	{
		MutexLock lock(language->mutex);
		// Strong references taken under the lock keep every listed script alive for the walk; a script
		// already being destroyed cannot be referenced again and is skipped.
		for (SelfList<OVScript> *element = language->script_list.first(); element != nullptr; element = element->next()) {
			OVScript *script = element->self();
			if (script->destructing) {
				continue;
			}
			Ref<OVScript> held(script);
			if (held.is_valid()) {
				scripts.push_back(held);
			}
		}
	}
	for (const Ref<OVScript> &script : scripts) {
		all.insert(script.ptr(), script->get_dependencies());
	}
	return all;
}

RBSet<OVScript *> OVScript::get_must_clear_dependencies() {
	RBSet<OVScript *> dependencies = get_dependencies();
	HashMap<OVScript *, RBSet<OVScript *>> all = get_all_dependencies();
	RBSet<OVScript *> cant_clear;
	for (KeyValue<OVScript *, RBSet<OVScript *>> &entry : all) {
		if (dependencies.has(entry.key)) {
			continue;
		}
		for (OVScript *used : entry.value) {
			if (dependencies.has(used)) {
				cant_clear.insert(used);
			}
		}
	}
	RBSet<OVScript *> must_clear;
	for (OVScript *dependency : dependencies) {
		if (cant_clear.has(dependency) || _is_global_class_name(dependency->fully_qualified_name)) {
			continue;
		}
		must_clear.insert(dependency);
	}
	return must_clear;
}

/* Teardown. */

bool OVScript::_is_global_class_name(const String &p_name) {
	// Global classes are registered by name with the script server; until a script server is set
	// up no class is global.
	return false;
}

void OVScript::_cancel_pending_func_states() {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	MutexLock lock(language->mutex);
	while (pending_func_states.first() != nullptr) {
		SelfList<OVScriptFunctionState> *element = pending_func_states.first();
		OVScriptFunctionState *state = element->self();
		pending_func_states.remove(element);
		const ObjectID state_id = state->get_instance_id();
		state->_clear_connections();
		// Disconnecting may have dropped the last reference to the state.
		if (ObjectDB::get_instance(state_id) != nullptr) {
			state->_clear_stack();
			state->function = nullptr;
		}
	}
}

void OVScript::_save_orphaned_subclasses(ClearData *p_clear_data) {
	struct ClassRefWithName {
		ObjectID id;
		String fully_qualified_name;
	};
	LocalVector<ClassRefWithName> weak_subclasses;
	for (KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		subclass.value->outer = nullptr;
		weak_subclasses.push_back({ subclass.value->get_instance_id(), subclass.value->fully_qualified_name });
		p_clear_data->scripts.insert(subclass.value);
	}
	subclasses.clear();
	for (KeyValue<StringName, Variant> &constant : constants) {
		OVScript *script = _get_ovscript_from_variant(constant.value);
		if (script != nullptr) {
			p_clear_data->scripts.insert(Ref<OVScript>(script));
		}
	}
	constants.clear();
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	MutexLock lock(language->mutex);
	for (const ClassRefWithName &weak : weak_subclasses) {
		if (ObjectDB::get_instance(weak.id) != nullptr) {
			language->orphan_subclasses[weak.fully_qualified_name] = weak.id;
		}
	}
}

void OVScript::clear(ClearData *p_clear_data) {
	if (clearing) {
		return;
	}
	clearing = true;

	ClearData local;
	const bool is_root = p_clear_data == nullptr;
	ClearData *clear_data = is_root ? &local : p_clear_data;

	{
		MutexLock lock(func_ptrs_to_update_mutex);
		for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
			updatable->target_function = nullptr;
		}
	}

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr || !language->finishing) {
		RBSet<OVScript *> must_clear = get_must_clear_dependencies();
		for (OVScript *script : must_clear) {
			clear_data->scripts.insert(Ref<OVScript>(script));
			script->clear(clear_data);
		}
	}

	// The function records are about to go: suspended calls of this script can no longer resume.
	_cancel_pending_func_states();

	for (const KeyValue<StringName, OVScriptFunction *> &function : member_functions) {
		clear_data->functions.insert(function.value);
	}
	member_functions.clear();
	OVScriptFunction::_function_tables_changed();

	for (KeyValue<StringName, MemberInfo> &member : member_indices) {
		clear_data->scripts.insert(member.value.data_type.script_type_ref);
		member.value.data_type.script_type_ref = Ref<Script>();
	}
	for (KeyValue<StringName, MemberInfo> &member : static_variables_indices) {
		clear_data->scripts.insert(member.value.data_type.script_type_ref);
		member.value.data_type.script_type_ref = Ref<Script>();
	}
	static_variables.clear();
	static_variables_indices.clear();

	if (implicit_initializer != nullptr) {
		clear_data->functions.insert(implicit_initializer);
		implicit_initializer = nullptr;
	}
	if (implicit_ready != nullptr) {
		clear_data->functions.insert(implicit_ready);
		implicit_ready = nullptr;
	}
	if (static_initializer != nullptr) {
		clear_data->functions.insert(static_initializer);
		static_initializer = nullptr;
	}
	initializer = nullptr;

	_save_orphaned_subclasses(clear_data);

	if (is_root) {
		for (OVScriptFunction *function : clear_data->functions) {
			memdelete(function);
		}
		for (const Ref<Script> &script : clear_data->scripts) {
			if (Object::cast_to<OVScript>(script.ptr()) != nullptr) {
				OVScriptCache::remove_script(script->get_path());
			}
		}
		clear_data->functions.clear();
		clear_data->scripts.clear();
	}
}

ScriptLanguage *OVScript::get_language() const {
	return OVScriptLanguage::get_singleton();
}

OVScript::~OVScript() {
	// Call caches key on script addresses, which a new script may reuse.
	OVScriptFunction::_function_tables_changed();
	if (destructing) {
		return;
	}
	destructing = true;

	if (is_print_verbose_enabled()) {
		MutexLock lock(func_ptrs_to_update_mutex);
		if (!func_ptrs_to_update.is_empty()) {
			print_line(vformat("OVScript: %d orphaned lambdas becoming invalid at destruction of script '%s'.", func_ptrs_to_update.size(), fully_qualified_name));
		}
	}

	clear();

	{
		MutexLock lock(func_ptrs_to_update_mutex);
		// Lambdas that outlive the script keep their pointer records; they no longer belong to a list.
		for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
			updatable->list_element = nullptr;
			updatable->target_function = nullptr;
		}
		func_ptrs_to_update.clear();
	}

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr) {
		_cancel_pending_func_states();
		MutexLock lock(language->mutex);
		if (script_list.in_list()) {
			language->script_list.remove(&script_list);
		}
	}
}
