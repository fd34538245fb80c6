// The per-object state of an attached OVScript class: member values by index, and the entry through
// which the engine reaches the script (properties, calls, notifications, text form). Names resolve
// along the chain of classes, the instance's script first and each base class after it.

#include "modules/ovscript/ovscript.h"

#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_rpc_callable.h"

#include <algorithm>

namespace {

const StringName &ready_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_ready");
}

const StringName &to_string_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_to_string");
}

OVScriptFunction *own_function(const OVScript *p_script, const StringName &p_name) {
	HashMap<StringName, OVScriptFunction *>::ConstIterator found = p_script->get_member_functions().find(p_name);
	return found ? found->value : nullptr;
}

// Calls p_script's own function p_function with the property name as its one argument; false when the
// script has no such function or the call fails.
bool call_with_property_name(const OVScript *p_script, const StringName &p_function, const OVScriptInstance *p_instance, const StringName &p_name, Variant &r_result) {
	OVScriptFunction *function = own_function(p_script, p_function);
	if (function == nullptr) {
		return false;
	}
	const Variant name = p_name;
	const Variant *args[1] = { &name };
	Callable::CallError ce;
	r_result = function->call(const_cast<OVScriptInstance *>(p_instance), args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK;
}

// The value a typed variable takes from p_value: the value itself when it fits, else a conversion
// by construction; false when neither fits.
bool fit_value_to_type(const OVScriptDataType &p_type, const Variant &p_value, Variant &r_fitted) {
	r_fitted = p_value;
	if (!p_type.has_type || p_type.is_value_of_type(r_fitted)) {
		return true;
	}
	Callable::CallError ce;
	const Variant *one[1] = { &p_value };
	Variant::construct(p_type.builtin_type, r_fitted, one, 1, ce);
	return ce.error == Callable::CallError::CALL_OK && p_type.is_value_of_type(r_fitted);
}

} // namespace

void OVScriptInstance::_fit_members_to_script() {
	const int needed = script->member_indices.size();
	if (members.size() < needed) {
		members.resize(needed);
	}
}

bool OVScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	{
		HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = script->member_indices.find(p_name);
		if (member) {
			Variant value;
			if (!fit_value_to_type(member->value.data_type, p_value, value)) {
				return false;
			}
			if (script->valid && !member->value.setter.is_empty()) {
				Callable::CallError ce;
				const Variant *args[1] = { &value };
				callp(member->value.setter, args, 1, ce);
				return ce.error == Callable::CallError::CALL_OK;
			}
			ERR_FAIL_INDEX_V(member->value.index, members.size(), false);
			members.write[member->value.index] = value;
			return true;
		}
	}

	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		HashMap<StringName, OVScript::MemberInfo>::ConstIterator static_variable = current->static_variables_indices.find(p_name);
		if (static_variable) {
			Variant value;
			if (!fit_value_to_type(static_variable->value.data_type, p_value, value)) {
				return false;
			}
			if (current->valid && !static_variable->value.setter.is_empty()) {
				Callable::CallError ce;
				const Variant *args[1] = { &value };
				callp(static_variable->value.setter, args, 1, ce);
				return ce.error == Callable::CallError::CALL_OK;
			}
			ERR_FAIL_INDEX_V(static_variable->value.index, current->static_variables.size(), false);
			current->static_variables.write[static_variable->value.index] = value;
			return true;
		}
		if (current->valid && language != nullptr) {
			OVScriptFunction *setter = own_function(current, language->strings_set);
			if (setter != nullptr) {
				const Variant name = p_name;
				const Variant *args[2] = { &name, &p_value };
				Callable::CallError ce;
				const Variant result = setter->call(this, args, 2, ce);
				if (ce.error == Callable::CallError::CALL_OK && result.get_type() == Variant::BOOL && result.operator bool()) {
					return true;
				}
			}
		}
	}
	return false;
}

bool OVScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	{
		HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = script->member_indices.find(p_name);
		if (member) {
			if (script->valid && !member->value.getter.is_empty()) {
				Callable::CallError ce;
				const Variant result = const_cast<OVScriptInstance *>(this)->callp(member->value.getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? result : Variant();
				return true;
			}
			ERR_FAIL_INDEX_V(member->value.index, members.size(), false);
			r_ret = members[member->value.index];
			return true;
		}
	}

	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		HashMap<StringName, Variant>::ConstIterator constant = current->constants.find(p_name);
		if (constant) {
			r_ret = constant->value;
			return true;
		}
		HashMap<StringName, OVScript::MemberInfo>::ConstIterator static_variable = current->static_variables_indices.find(p_name);
		if (static_variable) {
			if (current->valid && !static_variable->value.getter.is_empty()) {
				Callable::CallError ce;
				const Variant result = current->callp(static_variable->value.getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? result : Variant();
			} else {
				ERR_FAIL_INDEX_V(static_variable->value.index, current->static_variables.size(), false);
				r_ret = current->static_variables[static_variable->value.index];
			}
			return true;
		}
		if (current->signals.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (current->valid && current->member_functions.has(p_name)) {
			if (current->rpc_config.has(p_name)) {
				r_ret = Callable(memnew(OVScriptRPCCallable(owner, p_name)));
			} else {
				r_ret = Callable(owner, p_name);
			}
			return true;
		}
		HashMap<StringName, Ref<OVScript>>::ConstIterator subclass = current->subclasses.find(p_name);
		if (subclass) {
			r_ret = subclass->value;
			return true;
		}
		if (current->valid && language != nullptr) {
			Variant result;
			if (call_with_property_name(current, language->strings_get, this, p_name, result) && result.get_type() != Variant::NIL) {
				r_ret = result;
				return true;
			}
		}
	}
	return false;
}

Variant::Type OVScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	HashMap<StringName, OVScript::MemberInfo>::ConstIterator member = script->member_indices.find(p_name);
	if (member) {
		if (r_is_valid != nullptr) {
			*r_is_valid = true;
		}
		return member->value.property_info.type;
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

void OVScriptInstance::validate_property(PropertyInfo &p_property) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		if (!current->valid) {
			continue;
		}
		OVScriptFunction *validator = own_function(current, language->strings_validate_property);
		if (validator == nullptr) {
			continue;
		}
		Variant property = Dictionary(p_property);
		const Variant *args[1] = { &property };
		Callable::CallError ce;
		validator->call(const_cast<OVScriptInstance *>(this), args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			p_property = PropertyInfo::from_dict(property);
			return;
		}
	}
}

void OVScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		List<PropertyInfo> working;
		if (current->valid && language != nullptr) {
			OVScriptFunction *lister = own_function(current, language->strings_get_property_list);
			if (lister != nullptr) {
				Callable::CallError ce;
				const Variant result = lister->call(const_cast<OVScriptInstance *>(this), nullptr, 0, ce);
				if (ce.error == Callable::CallError::CALL_OK) {
					ERR_FAIL_COND_MSG(result.get_type() != Variant::ARRAY, "Wrong type for _get_property_list, must be an array of dictionaries.");
					const Array entries = result;
					for (int i = 0; i < entries.size(); i++) {
						const Dictionary d = entries[i];
						ERR_CONTINUE(!d.has("name"));
						ERR_CONTINUE(!d.has("type"));
						PropertyInfo pinfo;
						pinfo.name = d["name"];
						pinfo.type = Variant::Type(d["type"].operator int());
						if (d.has("hint")) {
							pinfo.hint = PropertyHint(d["hint"].operator int());
						}
						if (d.has("hint_string")) {
							pinfo.hint_string = d["hint_string"];
						}
						if (d.has("usage")) {
							pinfo.usage = d["usage"];
						}
						if (d.has("class_name")) {
							pinfo.class_name = d["class_name"];
						}
						ERR_CONTINUE(pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE));
						ERR_CONTINUE(pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX);
						working.push_back(pinfo);
					}
				}
			}
		}
		LocalVector<Pair<int, StringName>> own;
		for (const KeyValue<StringName, OVScript::MemberInfo> &member : current->member_indices) {
			if (current->members.has(member.key)) {
				own.push_back(Pair<int, StringName>(member.value.index, member.key));
			}
		}
		std::sort(own.begin(), own.end(), [](const Pair<int, StringName> &a, const Pair<int, StringName> &b) { return a.first < b.first; });
		for (int i = int(own.size()) - 1; i >= 0; i--) {
			working.push_front(current->member_indices[own[i].second].property_info);
		}
		for (PropertyInfo &property : working) {
			validate_property(property);
			p_properties->push_back(property);
		}
	}
}

bool OVScriptInstance::property_can_revert(const StringName &p_name) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return false;
	}
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		Variant result;
		if (current->valid && call_with_property_name(current, language->strings_property_can_revert, this, p_name, result) && result.get_type() == Variant::BOOL && result.operator bool()) {
			return true;
		}
	}
	return false;
}

bool OVScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return false;
	}
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		Variant result;
		if (current->valid && call_with_property_name(current, language->strings_property_get_revert, this, p_name, result) && result.get_type() != Variant::NIL) {
			r_ret = result;
			return true;
		}
	}
	return false;
}

void OVScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		for (const KeyValue<StringName, OVScriptFunction *> &function : current->member_functions) {
			p_list->push_back(function.value->method_info);
		}
	}
}

bool OVScriptInstance::has_method(const StringName &p_method) const {
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		if (current->member_functions.has(p_method)) {
			return true;
		}
	}
	return false;
}

int OVScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	for (const OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		OVScriptFunction *function = own_function(current, p_method);
		if (function != nullptr) {
			if (r_is_valid != nullptr) {
				*r_is_valid = true;
			}
			return function->argument_count;
		}
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return 0;
}

void OVScriptInstance::_call_implicit_ready_recursively(OVScript *p_script) {
	if (p_script->base_ptr != nullptr) {
		_call_implicit_ready_recursively(p_script->base_ptr);
	}
	if (p_script->valid && p_script->implicit_ready != nullptr) {
		Callable::CallError ce;
		p_script->implicit_ready->call(this, nullptr, 0, ce);
	}
}

Variant OVScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_method == ready_name())) {
		_call_implicit_ready_recursively(script.ptr());
	}
	for (OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		if (!current->valid) {
			continue;
		}
		HashMap<StringName, OVScriptFunction *>::Iterator found = current->member_functions.find(p_method);
		if (found) {
			return found->value->call(this, p_args, p_argcount, r_error);
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

Variant OVScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

void OVScriptInstance::notification(int p_notification, bool p_reversed) {
	if (!script->valid) {
		return;
	}
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language == nullptr) {
		return;
	}
	List<OVScript *> chain;
	for (OVScript *current = script.ptr(); current != nullptr; current = current->base_ptr) {
		if (p_reversed) {
			chain.push_back(current);
		} else {
			chain.push_front(current);
		}
	}
	const Variant what = p_notification;
	const Variant *args[1] = { &what };
	// A handler may free the owner, and this instance with it: the walk stops then. The script is
	// held, since the instance's reference goes with it.
	const ObjectID id = owner_id;
	const Ref<OVScript> held = script;
	for (OVScript *current : chain) {
		if (!current->valid) {
			continue;
		}
		OVScriptFunction *handler = own_function(current, language->strings_notification);
		if (handler != nullptr) {
			Callable::CallError ce;
			handler->call(this, args, 1, ce);
			if (ObjectDB::get_instance(id) == nullptr) {
				return;
			}
		}
	}
}

String OVScriptInstance::to_string(bool *r_valid) {
	if (has_method(to_string_name())) {
		Callable::CallError ce;
		const Variant result = callp(to_string_name(), nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if (result.get_type() == Variant::STRING) {
				if (r_valid != nullptr) {
					*r_valid = true;
				}
				return result;
			}
			if (r_valid != nullptr) {
				*r_valid = false;
			}
			ERR_FAIL_V_MSG(String(), "Wrong type for " + String(to_string_name()) + ", must be a String.");
		}
	}
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	return String();
}

Ref<Script> OVScriptInstance::get_script() const {
	return script;
}

Variant OVScriptInstance::get_rpc_config() const {
	return script->get_rpc_config();
}

ScriptLanguage *OVScriptInstance::get_language() {
	return OVScriptLanguage::get_singleton();
}

OVScriptInstance::~OVScriptInstance() {
	OVScriptFunction::_instance_destroyed(this);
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
		if (ObjectDB::get_instance(state_id) != nullptr) {
			state->_clear_stack();
		}
	}
	if (script.is_valid() && owner != nullptr) {
		script->instances.erase(owner);
	}
}
