// Run-time data types, function records and suspended calls. The virtual machine that runs a record
// is in ovscript_vm.cpp.

#include "modules/ovscript/ovscript_function.h"

#include "core/object/class_db.h"
#include "core/variant/variant_internal.h"
#include "modules/ovscript/ovscript.h"

#include <algorithm>

/* Data type. */

namespace {

// One element type of a typed container against one element record.
bool container_element_matches(Variant::Type p_builtin, const StringName &p_class_name, const Variant &p_script, const OVScriptDataType &p_element) {
	const Script *script = Object::cast_to<Script>(p_script.get_validated_object());
	if (script != nullptr) {
		return (p_element.kind == OVScriptDataType::KIND_SCRIPT || p_element.kind == OVScriptDataType::KIND_OVSCRIPT) && p_element.script_type == script;
	}
	if (!p_class_name.is_empty()) {
		return p_element.kind == OVScriptDataType::KIND_NATIVE && p_element.native_type == p_class_name;
	}
	return p_element.kind == OVScriptDataType::KIND_BUILTIN && p_element.builtin_type == p_builtin;
}

// The object of an object value for the object kinds: r_ok false for a value that is neither Nil nor
// an object, or that names a freed object.
Object *object_of_value(const Variant &p_variant, bool &r_ok) {
	r_ok = true;
	if (p_variant.get_type() == Variant::NIL) {
		return nullptr;
	}
	if (p_variant.get_type() != Variant::OBJECT) {
		r_ok = false;
		return nullptr;
	}
	bool was_freed = false;
	Object *object = p_variant.get_validated_object_with_check(was_freed);
	if (was_freed) {
		r_ok = false;
	}
	return object;
}

} // namespace

bool OVScriptDataType::is_value_of_type(const Variant &p_variant, bool p_allow_implicit_conversion) const {
	if (!has_type) {
		return true;
	}
	switch (kind) {
		case KIND_BUILTIN: {
			const Variant::Type type = p_variant.get_type();
			if (builtin_type == Variant::ARRAY && type == Variant::ARRAY && has_container_element_types()) {
				const Array &array = *VariantInternal::get_array(&p_variant);
				if (!array.is_typed()) {
					return false;
				}
				return container_element_matches(Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), array.get_typed_script(), container_element_types[0]);
			}
			if (type != builtin_type) {
				return p_allow_implicit_conversion && Variant::can_convert_strict(type, builtin_type);
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const Dictionary &dictionary = *VariantInternal::get_dictionary(&p_variant);
				if (!dictionary.is_typed()) {
					return false;
				}
				if (dictionary.is_typed_key() && !container_element_matches(Variant::Type(dictionary.get_typed_key_builtin()), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), element_type_or_any(0))) {
					return false;
				}
				if (dictionary.is_typed_value()) {
					return container_element_matches(Variant::Type(dictionary.get_typed_value_builtin()), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), element_type_or_any(1));
				}
			}
			return true;
		}
		case KIND_NATIVE: {
			bool ok = false;
			Object *object = object_of_value(p_variant, ok);
			if (!ok) {
				return false;
			}
			if (object == nullptr) {
				return true;
			}
			return ClassDB::is_parent_class(object->get_class_name(), native_type);
		}
		case KIND_SCRIPT:
		case KIND_OVSCRIPT: {
			bool ok = false;
			Object *object = object_of_value(p_variant, ok);
			if (!ok) {
				return false;
			}
			if (object == nullptr) {
				return true;
			}
			ScriptInstance *instance = object->get_script_instance();
			if (instance == nullptr) {
				return false;
			}
			Ref<Script> current = instance->get_script();
			for (int steps = 0; current.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
				if (current.ptr() == script_type) {
					return true;
				}
				current = current->get_base_script();
			}
			return false;
		}
		case KIND_UNSET:
			break;
	}
	return false;
}

OVScriptDataType OVScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), OVScriptDataType());
	return container_element_types[p_index];
}

Variant OVScriptFunction::_get_default_variant_for_data_type(const OVScriptDataType &p_data_type) {
	if (p_data_type.kind != OVScriptDataType::KIND_BUILTIN) {
		return Variant();
	}
	if (p_data_type.builtin_type == Variant::ARRAY) {
		Array array;
		if (p_data_type.has_container_element_types()) {
			const OVScriptDataType &element = p_data_type.container_element_types[0];
			array.set_typed(element.builtin_type, element.native_type, Variant(element.script_type));
		}
		return array;
	}
	if (p_data_type.builtin_type == Variant::DICTIONARY) {
		Dictionary dictionary;
		if (p_data_type.has_container_element_types()) {
			const OVScriptDataType key = p_data_type.element_type_or_any(0);
			const OVScriptDataType value = p_data_type.element_type_or_any(1);
			dictionary.set_typed(key.builtin_type, key.native_type, Variant(key.script_type), value.builtin_type, value.native_type, Variant(value.script_type));
		}
		return dictionary;
	}
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_data_type.builtin_type, result, nullptr, 0, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, Variant());
	return result;
}

/* Slot initializers. */

namespace {

template <Variant::Type T>
void init_tagged(Variant *p_slot) {
	VariantInternal::change_type(p_slot, T);
}

template <typename T>
void init_assigned(Variant *p_slot) {
	*p_slot = T();
}

} // namespace

const OVScriptTypeInitializer type_init_function_table[Variant::VARIANT_MAX] = {
	nullptr, // NIL
	&init_tagged<Variant::BOOL>,
	&init_tagged<Variant::INT>,
	&init_tagged<Variant::FLOAT>,
	&init_tagged<Variant::STRING>,
	&init_tagged<Variant::VECTOR2>,
	&init_tagged<Variant::VECTOR2I>,
	&init_tagged<Variant::RECT2>,
	&init_tagged<Variant::RECT2I>,
	&init_tagged<Variant::VECTOR3>,
	&init_tagged<Variant::VECTOR3I>,
	&init_tagged<Variant::TRANSFORM2D>,
	&init_tagged<Variant::VECTOR4>,
	&init_tagged<Variant::VECTOR4I>,
	&init_tagged<Variant::PLANE>,
	&init_tagged<Variant::QUATERNION>,
	&init_tagged<Variant::AABB>,
	&init_tagged<Variant::BASIS>,
	&init_tagged<Variant::TRANSFORM3D>,
	&init_tagged<Variant::PROJECTION>,
	&init_tagged<Variant::COLOR>,
	&init_tagged<Variant::STRING_NAME>,
	&init_tagged<Variant::NODE_PATH>,
	&init_tagged<Variant::RID>,
	&init_tagged<Variant::OBJECT>,
	&init_tagged<Variant::CALLABLE>,
	&init_tagged<Variant::SIGNAL>,
	&init_assigned<Dictionary>,
	&init_assigned<Array>,
	&init_assigned<PackedByteArray>,
	&init_assigned<PackedInt32Array>,
	&init_assigned<PackedInt64Array>,
	&init_assigned<PackedFloat32Array>,
	&init_assigned<PackedFloat64Array>,
	&init_assigned<PackedStringArray>,
	&init_assigned<PackedVector2Array>,
	&init_assigned<PackedVector3Array>,
	&init_assigned<PackedColorArray>,
	&init_assigned<PackedVector4Array>,
};

/* Function record. */

OVScriptFunction::OVScriptFunction() :
		name("<anonymous>") {
	_function_tables_changed();
}

OVScriptFunction::~OVScriptFunction() {
	// Before anything else: no call cache may hand out this record from now on.
	_function_tables_changed();
	if (call_caches != nullptr) {
		memdelete_arr(call_caches);
	}
	if (script != nullptr) {
		// Only this record's own entry goes: a newer record of the same name stays in the table.
		HashMap<StringName, OVScriptFunction *>::Iterator entry = script->member_functions.find(name);
		if (entry && entry->value == this) {
			script->member_functions.erase(name);
		}
	}
	for (OVScriptFunction *lambda : lambdas) {
		memdelete(lambda);
	}
	lambdas.clear();
	for (OVScriptDataType &type : argument_types) {
		type.script_type_ref = Ref<Script>();
	}
	return_type.script_type_ref = Ref<Script>();
}

int OVScriptFunction::get_line_at(int p_ip) const {
	// code_lines holds (position, line) pairs sorted by position; the line of an instruction is the
	// one of the last pair at or before it.
	const int pairs = code_lines.size() / 2;
	const int *lines = code_lines.ptr();
	int low = 0;
	int high = pairs;
	while (low < high) {
		const int mid = (low + high) / 2;
		if (lines[mid * 2] <= p_ip) {
			low = mid + 1;
		} else {
			high = mid;
		}
	}
	if (low == 0) {
		return initial_line;
	}
	return lines[(low - 1) * 2 + 1];
}

void OVScriptFunction::debug_get_stack_member_state(int p_line, List<Pair<StringName, int>> *r_stackvars) const {
	struct Entry {
		int order = 0;
		LocalVector<int> slots;
	};
	HashMap<StringName, Entry> map;
	int order = 0;
	for (const StackDebug &record : stack_debug) {
		if (record.line >= p_line) {
			break;
		}
		if (record.added) {
			HashMap<StringName, Entry>::Iterator entry = map.find(record.identifier);
			if (!entry) {
				Entry fresh;
				fresh.order = order++;
				fresh.slots.push_back(record.pos);
				map.insert(record.identifier, fresh);
			} else {
				entry->value.slots.push_back(record.pos);
			}
		} else {
			HashMap<StringName, Entry>::Iterator entry = map.find(record.identifier);
			if (!entry) {
				ERR_CONTINUE(!map.has(record.identifier));
			}
			entry->value.slots.resize(entry->value.slots.size() - 1);
			if (entry->value.slots.is_empty()) {
				map.erase(record.identifier);
			}
		}
	}
	LocalVector<Pair<int, Pair<StringName, int>>> visible;
	for (const KeyValue<StringName, Entry> &entry : map) {
		visible.push_back(Pair<int, Pair<StringName, int>>(entry.value.order, Pair<StringName, int>(entry.key, entry.value.slots[entry.value.slots.size() - 1])));
	}
	std::sort(visible.begin(), visible.end(), [](const Pair<int, Pair<StringName, int>> &a, const Pair<int, Pair<StringName, int>> &b) { return a.first < b.first; });
	for (const Pair<int, Pair<StringName, int>> &entry : visible) {
		r_stackvars->push_back(entry.second);
	}
}

/* Suspended call. */

namespace {

const StringName &_completed_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "completed");
}

} // namespace

OVScriptFunctionState::OVScriptFunctionState() :
		scripts_list(this),
		instances_list(this) {
}

OVScriptFunctionState::~OVScriptFunctionState() {
	{
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language != nullptr) {
			MutexLock lock(language->mutex);
			_unlink();
		} else {
			_unlink();
		}
	}
	// A state dropped before it resumed still owns copies of the frame's values.
	_clear_stack();
}

void OVScriptFunctionState::_unlink() {
	// A linked state's script and instance are alive: each unlinks its states before it goes.
	if (scripts_list.in_list()) {
		state.script->pending_func_states.remove(&scripts_list);
	}
	if (instances_list.in_list()) {
		state.instance->pending_func_states.remove(&instances_list);
	}
}

void OVScriptFunctionState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resume"), &OVScriptFunctionState::resume, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("is_valid"), &OVScriptFunctionState::is_valid, DEFVAL(false));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &OVScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	ADD_SIGNAL(MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT)));
}

Variant OVScriptFunctionState::_signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	Variant arg;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	} else if (p_argcount == 2) {
		arg = *p_args[0];
	} else if (p_argcount > 2) {
		Array extra;
		for (int i = 0; i < p_argcount - 1; i++) {
			extra.push_back(*p_args[i]);
		}
		arg = extra;
	}
	Ref<OVScriptFunctionState> self = *p_args[p_argcount - 1];
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	return resume(arg);
}

bool OVScriptFunctionState::is_valid(bool p_extended_check) const {
	if (function == nullptr) {
		return false;
	}
	if (p_extended_check) {
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language == nullptr) {
			return false;
		}
		MutexLock lock(language->mutex);
		if (!scripts_list.in_list()) {
			return false;
		}
		if (state.instance != nullptr && !instances_list.in_list()) {
			return false;
		}
	}
	return true;
}

Variant OVScriptFunctionState::resume(const Variant &p_arg) {
	ERR_FAIL_NULL_V(function, Variant());
	{
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		ERR_FAIL_NULL_V(language, Variant());
		MutexLock lock(language->mutex);
		if (!scripts_list.in_list()) {
			return Variant();
		}
		if (state.instance != nullptr && !instances_list.in_list()) {
			return Variant();
		}
		_unlink();
	}

	state.result = p_arg;
	Callable::CallError err;
	// Keeps this state alive while its function runs: the resumed code may drop the last reference.
	Ref<OVScriptFunctionState> self_ref(this);
	Variant ret = function->call(nullptr, nullptr, 0, err, &state);

	bool completed = true;
	if (ret.get_type() == Variant::OBJECT) {
		Ref<OVScriptFunctionState> next = ret;
		if (next.is_valid() && next->function == function) {
			completed = false;
			next->first_state = first_state.is_valid() ? first_state : Ref<OVScriptFunctionState>(this);
		}
	}
	function = nullptr;
	state.result = Variant();
	if (completed) {
		if (first_state.is_valid()) {
			first_state->emit_signal(_completed_name(), ret);
		} else {
			emit_signal(_completed_name(), ret);
		}
	}
	return ret;
}

void OVScriptFunctionState::_clear_stack() {
	if (state.stack_size != 0) {
		Variant *slots = reinterpret_cast<Variant *>(state.stack.ptrw());
		for (int i = OVScriptFunction::FIXED_SLOT_COUNT; i < state.stack_size; i++) {
			slots[i].~Variant();
		}
		state.stack_size = 0;
	}
}

void OVScriptFunctionState::_clear_connections() {
	List<Object::Connection> connections;
	get_signals_connected_to_this(&connections);
	for (const Object::Connection &connection : connections) {
		Signal signal = connection.signal;
		signal.disconnect(connection.callable);
	}
}
