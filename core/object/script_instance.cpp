#include "core/object/script_instance.h"

#include "core/object/script_language.h"

void ScriptInstance::get_property_state(List<Pair<StringName, Variant>> &r_state) {
	List<PropertyInfo> list;
	get_property_list(&list);
	for (const PropertyInfo &E : list) {
		if (E.usage & PROPERTY_USAGE_STORAGE) {
			Pair<StringName, Variant> p;
			p.first = E.name;
			if (get(p.first, p.second)) {
				r_state.push_back(p);
			}
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	// The walk is bounded: scripts loaded from files may name one another as bases in a cycle.
	Ref<Script> script = get_script();
	for (int steps = 0; script.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		bool found = false;
		const int count = script->get_script_method_argument_count(p_method, &found);
		if (found) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		script = script->get_base_script();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

void ScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
}

Variant ScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

Variant ScriptInstance::get_rpc_config() const {
	Ref<Script> script = get_script();
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

// ---- PlaceHolderScriptInstance ----

namespace {

bool placeholder_evaluates_true(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return result.booleanize();
}

} // namespace

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner),
		language(p_language),
		script(p_script) {
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->_placeholder_erased(this);
	}
}

// The extension interface may hand over a placeholder without a script: it then has no defaults and
// no fallback.
bool PlaceHolderScriptInstance::_fallback_enabled() const {
	return script.is_valid() && script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::_script_default(const StringName &p_name, Variant &r_value) const {
	return script.is_valid() && script->get_property_default_value(p_name, r_value);
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_fallback_enabled()) {
		return false;
	}
	// Equality here is the operator's (so 1 equals 1.0), not the plain comparison of values.
	Variant def;
	if (values.has(p_name)) {
		if (_script_default(p_name, def) && placeholder_evaluates_true(Variant::OP_EQUAL, def, p_value)) {
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (_script_default(p_name, def)) {
		if (placeholder_evaluates_true(Variant::OP_NOT_EQUAL, def, p_value)) {
			values[p_name] = p_value;
		}
		return true;
	}
	return false;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *stored = values.getptr(p_name)) {
		r_ret = *stored;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (!_fallback_enabled()) {
		Variant def;
		if (_script_default(p_name, def)) {
			r_ret = def;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &E : properties) {
		p_properties->push_back(E);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *found = values.getptr(p_name);
	if (!found) {
		found = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = found != nullptr;
	}
	return found ? found->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_fallback_enabled()) {
		return;
	}
	if (script.is_valid()) {
		script->get_script_method_list(p_list);
	}
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_fallback_enabled()) {
		return false;
	}
	Ref<Script> current = script;
	for (int steps = 0; current.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (current->has_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> current_names;
	for (const PropertyInfo &E : p_properties) {
		if (E.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = E.name;
		current_names.insert(name);
		const Variant *stored = values.getptr(name);
		if (!stored || stored->get_type() != E.type) {
			if (const Variant *given = p_values.getptr(name)) {
				values[name] = *given;
			}
		}
	}

	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &E : values) {
		if (!current_names.has(E.key)) {
			to_remove.push_back(E.key);
		}
		Variant def;
		if (_script_default(E.key, def) && def == E.value) {
			to_remove.push_back(E.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_fallback_enabled()) {
		values[p_name] = p_value;
		bool described = false;
		for (const PropertyInfo &E : properties) {
			if (E.name == String(p_name)) {
				described = true;
				break;
			}
		}
		if (!described) {
			Object *object = p_value.get_validated_object();
			const bool is_node = object && object->is_class("Node");
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, is_node ? PROPERTY_HINT_NODE_TYPE : PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_fallback_enabled()) {
		const Variant *found = values.getptr(p_name);
		if (!found) {
			found = constants.getptr(p_name);
		}
		if (found) {
			if (r_valid) {
				*r_valid = true;
			}
			return *found;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}
