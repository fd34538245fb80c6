#pragma once

// Fakes shared by the object tests: a script that declares members, methods and signals in plain
// tables, the instance it gives each object, which answers for those members and methods and
// records every call it serves, and a handler callable that logs its calls and runs an action.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant_internal.h"

#include <functional>
#include <string>
#include <vector>

// The text of the argument values the fakes log: integers and texts as themselves.
inline std::string object_test_text(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::INT:
			return std::to_string(*VariantInternal::get_int(&p_value));
		case Variant::STRING:
			return VariantInternal::get_string(&p_value)->utf8().get_data();
		case Variant::STRING_NAME:
			return String(*VariantInternal::get_string_name(&p_value)).utf8().get_data();
		default:
			return "<" + std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + ">";
	}
}

class ObjectTestScript : public Script {
	OVCLASS(ObjectTestScript, Script);

public:
	bool abstract = false;
	bool instantiable = true;
	Ref<Script> base;

	// Members with their initial values, in declaration order.
	HashMap<StringName, Variant> members;
	// Methods with their argument counts. A method named "fail" reports a conversion error.
	HashMap<StringName, int> methods;
	// What a method returns; a method not listed returns its argument count.
	HashMap<StringName, Variant> results;
	HashSet<StringName> static_methods;
	HashSet<StringName> signals;

	// "method:arg,arg" for every call served, by any instance of this script.
	std::vector<std::string> calls;
	int instances_created = 0;

	ObjectTestScript() { set_path("res://object_test.ov"); }

	bool is_abstract() const override { return abstract; }
	bool can_instantiate() const override { return instantiable; }
	ScriptInstance *instance_create(Object *p_this) override;
	Ref<Script> get_base_script() const override { return base; }
	bool has_script_signal(const StringName &p_signal) const override { return signals.has(p_signal); }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const StringName &name : signals) {
			r_signals->push_back(MethodInfo(String(name)));
		}
	}
	bool has_static_method(const StringName &p_method) const override { return static_methods.has(p_method); }
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const override {
		const int *count = methods.getptr(p_method);
		if (r_is_valid) {
			*r_is_valid = count != nullptr;
		}
		return count ? *count : 0;
	}

	// The rest of the script interface answers neutrally.
	StringName get_global_name() const override { return StringName(); }
	StringName get_instance_base_type() const override { return StringName(); }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override { return methods.has(p_method) ? MethodInfo(String(p_method)) : MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = members.getptr(p_property);
		if (value) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, int> &E : methods) {
			p_list->push_back(MethodInfo(String(E.key)));
		}
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const KeyValue<StringName, Variant> &E : members) {
			p_list->push_back(PropertyInfo(E.value.get_type(), E.key));
		}
	}
	int get_member_line(const StringName &p_member) const override { return -1; }
	void get_constants(HashMap<StringName, Variant> *p_constants) override {}
	void get_members(HashSet<StringName> *p_members) override {
		for (const KeyValue<StringName, Variant> &E : members) {
			p_members->insert(E.key);
		}
	}
	Variant get_rpc_config() const override { return Variant(); }
};

class ObjectTestScriptInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<ObjectTestScript> script;
	HashMap<StringName, Variant> values;

	bool set(const StringName &p_name, const Variant &p_value) override {
		Variant *value = values.getptr(p_name);
		if (!value) {
			return false;
		}
		*value = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = values.getptr(p_name);
		if (!value) {
			return false;
		}
		r_ret = *value;
		return true;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_properties->push_back(PropertyInfo(E.value.get_type(), E.key));
		}
	}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		const Variant *value = values.getptr(p_name);
		if (r_is_valid) {
			*r_is_valid = value != nullptr;
		}
		return value ? value->get_type() : Variant::NIL;
	}
	Object *get_owner() override { return owner; }
	ScriptLanguage *get_language() override { return nullptr; }
	// The script marks every property it sees last, so tests can tell that it came last.
	void validate_property(PropertyInfo &p_property) const override { p_property.hint_string += "+script"; }
	bool property_can_revert(const StringName &p_name) const override { return values.has(p_name); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		const Variant *initial = script->members.getptr(p_name);
		if (!initial) {
			return false;
		}
		r_ret = *initial;
		return true;
	}

	void get_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, int> &E : script->methods) {
			p_list->push_back(MethodInfo(String(E.key)));
		}
	}
	bool has_method(const StringName &p_method) const override { return script->methods.has(p_method); }
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid) const override {
		return script->get_script_method_argument_count(p_method, r_is_valid);
	}

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (!script->methods.has(p_method)) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		std::string entry = std::string(String(p_method).utf8().get_data()) + ":";
		for (int i = 0; i < p_argcount; i++) {
			entry += (i ? "," : "") + object_test_text(*p_args[i]);
		}
		script->calls.push_back(entry);
		if (p_method == StringName("fail")) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::INT;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		const Variant *result = script->results.getptr(p_method);
		return result ? *result : Variant(p_argcount);
	}
	Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		return callp(p_method, p_args, p_argcount, r_error);
	}

	void notification(int p_notification, bool p_reversed) override {}
	String to_string(bool *r_valid) override {
		*r_valid = false;
		return String();
	}
	Ref<Script> get_script() const override { return script; }
};

inline ScriptInstance *ObjectTestScript::instance_create(Object *p_this) {
	ObjectTestScriptInstance *instance = memnew(ObjectTestScriptInstance);
	instance->owner = p_this;
	instance->script = Ref<ObjectTestScript>(this);
	instance->values = members;
	instances_created++;
	return instance;
}

// A handler that does whatever the test gives it. Handlers with the same key are the same
// connection. A handler may name an object, which then has it among its incoming connections and
// whose death makes the handler invalid.
class ObjectTestHandler : public CallableCustom {
public:
	int key = 0;
	ObjectID object;
	std::vector<std::string> *log = nullptr;
	std::function<void(const Variant **, int)> action;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const ObjectTestHandler *>(p_a)->key == static_cast<const ObjectTestHandler *>(p_b)->key;
	}
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const ObjectTestHandler *>(p_a)->key < static_cast<const ObjectTestHandler *>(p_b)->key;
	}

	uint32_t hash() const override { return uint32_t(key) * 2654435761u; }
	String get_as_text() const override { return "Handler" + itos(key); }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	bool is_valid() const override { return object.is_null() || ObjectDB::get_instance(object) != nullptr; }
	ObjectID get_object() const override { return object; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::string entry = "h" + std::to_string(key);
		for (int i = 0; i < p_argcount; i++) {
			entry += (i ? "," : ":") + object_test_text(*p_arguments[i]);
		}
		log->push_back(entry);
		r_call_error.error = Callable::CallError::CALL_OK;
		if (action) {
			action(p_arguments, p_argcount);
		}
	}
};

// A handler logging into p_log; with p_object, it targets that object.
inline Callable object_test_handler(std::vector<std::string> *p_log, int p_key, std::function<void(const Variant **, int)> p_action = nullptr, const Object *p_object = nullptr) {
	ObjectTestHandler *h = memnew(ObjectTestHandler);
	h->key = p_key;
	h->log = p_log;
	h->action = p_action;
	if (p_object) {
		h->object = p_object->get_instance_id();
	}
	return Callable(h);
}

// Calls a method by name with the given values, as scripts do.
inline Variant object_test_call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<Variant> values(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &value : values) {
		pointers.push_back(&value);
	}
	return p_object->callp(p_method, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), r_error);
}
