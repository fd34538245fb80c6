// The virtual machine: `OVScriptFunction::call` runs one function record.
//
// A fresh call checks its arguments, then builds one frame block on the calling thread's machine
// stack: the value slots (self, script, Nil, parameters, locals, temporaries) followed by the operand
// pointer array of the variable-length instructions. Dispatch is threaded: every handler ends with an
// indirect jump through the table of 156 handlers, indexed by the next opcode word, with no range check
// and no central loop (the code words come from the generator and are trusted). An operand word
// resolves to a slot with one shift, one table load, one null test and one multiply-add.
//
// Run-time errors keep the control flow of the instruction set (a failing instruction ends the
// function, which returns Nil; the failures whose result the instruction ignores go on), and each is
// reported as a script error naming the script, the line (from the record's code-position table) and
// the function, followed by a short backtrace. The backtrace comes from a per-thread chain of frame
// records that exists for reports only: a call links its record on entry and unlinks it on exit, and
// stores its position in it before it calls out.

#include "modules/ovscript/ovscript_function.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/os.h"
#include "core/variant/variant_internal.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_lambda_callable.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace {

// One active call of the virtual machine, as error reports see it.
struct OVScriptFrameRecord {
	const OVScriptFunction *function = nullptr;
	const int *code = nullptr;
	const int *ip = nullptr;
	// The frame's value slots, for the debugger's view of its locals.
	const Variant *stack = nullptr;
	OVScriptFrameRecord *prev = nullptr;
	// The instance the frame runs for, and whether it was destroyed (its owner freed) while the frame
	// called out; the frame then drops it before touching anything of it again.
	const OVScriptInstance *instance = nullptr;
	bool instance_freed = false;
	// Keeps the script of a destroyed instance (and so the running function records) alive until the
	// frame ends.
	Ref<OVScript> keep_script;
};

thread_local int tls_call_depth = 0;
// Instructions the thread may still run; negative for no limit (only fuzz builds count).
thread_local int64_t tls_instruction_budget = -1;
thread_local OVScriptFrameRecord *tls_frame_top = nullptr;
thread_local uintptr_t tls_stack_floor = 0;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVSCRIPT_SANITIZED_STACK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OVSCRIPT_SANITIZED_STACK 1
#endif

// The machine stack a script frame must leave free below it for the engine code it calls (which may
// itself parse, load or call back into scripts). Sanitized builds use far larger frames.
#ifdef OVSCRIPT_SANITIZED_STACK
constexpr uintptr_t STACK_RESERVE = 1024 * 1024;
#else
constexpr uintptr_t STACK_RESERVE = 192 * 1024;
#endif

// The lowest address a frame block may reach on this thread; 0 when the thread's stack is unknown.
uintptr_t stack_floor() {
	if (unlikely(tls_stack_floor == 0)) {
		pthread_attr_t attributes;
		uintptr_t floor = 1;
		if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
			void *address = nullptr;
			size_t size = 0;
			if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address != nullptr) {
				floor = uintptr_t(address) + STACK_RESERVE;
			}
			pthread_attr_destroy(&attributes);
		}
		tls_stack_floor = floor;
	}
	return tls_stack_floor;
}

Mutex &operator_cache_mutex() {
	static Mutex mutex;
	return mutex;
}

// Makes a slot hold the empty value of p_type unless it already holds that type; the generic operator
// writes its result through a validated evaluator, which expects the type in place.
void reinitialize_slot(Variant *p_slot, Variant::Type p_type) {
	if (p_slot->get_type() == p_type) {
		return;
	}
	p_slot->~Variant();
	memnew_placement(p_slot, Variant);
	if (p_type != Variant::NIL) {
		type_init_function_table[p_type](p_slot);
	}
}

// Makes a slot an Object value of p_object without taking a reference: the caller knows the object
// outlives the slot, which is left without being destroyed.
void borrow_object(Variant *p_slot, Object *p_object, ObjectID p_id) {
	memnew_placement(p_slot, Variant);
	VariantInternal::change_type(p_slot, Variant::OBJECT);
	Variant::ObjData &data = const_cast<Variant::ObjData &>(VariantInternal::get_object_data(p_slot));
	data.id = p_id;
	data.obj = p_object;
}

// Whether the empty value of p_type is held inline as zero bytes (Quaternion and Color are not: their
// empty values have a component 1).
constexpr bool zero_is_empty_value(Variant::Type p_type) {
	switch (p_type) {
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
			return true;
		default:
			return false;
	}
}

// Whether a value of p_type lives wholly inside the value's bytes, owning nothing: such a value is
// copied by copying its bytes and released by doing nothing. Every type whose empty value is zero
// bytes is one; so are these three, whose empty values are not.
constexpr bool holds_inline_value(Variant::Type p_type) {
	return zero_is_empty_value(p_type) || p_type == Variant::QUATERNION || p_type == Variant::COLOR || p_type == Variant::RID;
}

// Copies p_source into the unconstructed slot p_slot, without the general copy for inline values.
_FORCE_INLINE_ void copy_into_fresh_slot(Variant *p_slot, const Variant &p_source) {
	if (holds_inline_value(p_source.get_type())) {
		memcpy(static_cast<void *>(p_slot), static_cast<const void *>(&p_source), sizeof(Variant));
	} else {
		memnew_placement(p_slot, Variant(p_source));
	}
}

// Moves p_value into the constructed slot p_slot; an inline value there needs no release first.
_FORCE_INLINE_ void move_into_slot(Variant *p_slot, Variant &&p_value) {
	if (holds_inline_value(p_slot->get_type())) {
		memnew_placement(p_slot, Variant(std::move(p_value)));
	} else {
		*p_slot = std::move(p_value);
	}
}

// Assigns p_source to the slot p_slot; between inline values a byte copy does it (the two may be one).
_FORCE_INLINE_ void assign_slot(Variant *p_slot, const Variant &p_source) {
	if (holds_inline_value(p_slot->get_type()) && holds_inline_value(p_source.get_type())) {
		// Through a copy of the bytes, which the compiler keeps in registers (a call to memmove otherwise).
		unsigned char bytes[sizeof(Variant)];
		memcpy(bytes, static_cast<const void *>(&p_source), sizeof(Variant));
		memcpy(static_cast<void *>(p_slot), bytes, sizeof(Variant));
	} else {
		*p_slot = p_source;
	}
}

// Fills the still empty return value of a frame from the slot of operand word p_word: a value of the
// frame's own locals and temporaries is moved, as the frame ends right after; members, constants and
// the fixed slots (self may be borrowed) are copied.
_FORCE_INLINE_ void take_return_value(Variant &r_return_value, Variant *p_slot, int p_word) {
	if ((p_word >> OVScriptFunction::ADDRESS_BITS) == OVScriptFunction::ADDRESS_STACK && (p_word & OVScriptFunction::ADDRESS_MASK) >= OVScriptFunction::FIXED_SLOT_COUNT) {
		memnew_placement(&r_return_value, Variant(std::move(*p_slot)));
	} else {
		copy_into_fresh_slot(&r_return_value, *p_slot);
	}
}

// Gives a slot the empty value of p_type whatever it holds (the type-adjust instructions).
void adjust_slot(Variant *p_slot, Variant::Type p_type) {
	p_slot->~Variant();
	memnew_placement(p_slot, Variant);
	type_init_function_table[p_type](p_slot);
}

String function_label(const OVScriptFunction *p_function) {
	return String(p_function->name);
}

// Reports a run-time error of the frame at p_ip, then the callers of that frame.
void report_runtime_error(const OVScriptFunction *p_function, const int *p_code, const int *p_ip, const String &p_message) {
	if (!_err_reports_wanted()) {
		return;
	}
	const int line = p_function->get_line_at(int(p_ip - p_code));
	String message = p_message;
	constexpr int BACKTRACE_LIMIT = 8;
	int shown = 0;
	// The innermost record is the failing frame itself; the backtrace lists its callers, innermost first.
	OVScriptFrameRecord *record = tls_frame_top != nullptr ? tls_frame_top->prev : nullptr;
	if (record != nullptr) {
		message += "\n   Called from:";
	}
	for (; record != nullptr && shown < BACKTRACE_LIMIT; record = record->prev, shown++) {
		const int caller_line = record->ip != nullptr ? record->function->get_line_at(int(record->ip - record->code)) : record->function->initial_line;
		message += "\n      " + function_label(record->function) + " (" + String(record->function->source) + ":" + itos(caller_line) + ")";
	}
	if (record != nullptr) {
		message += "\n      ...";
	}
	const CharString function_name = String(p_function->name).utf8();
	const CharString file = String(p_function->source).utf8();
	_err_print_error(function_name.get_data(), file.get_data(), line, message, false, ERR_HANDLER_SCRIPT);
}

String type_name_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		bool was_freed = false;
		Object *object = p_value.get_validated_object_with_check(was_freed);
		if (was_freed) {
			return "previously freed";
		}
		if (object == nullptr) {
			return "null instance";
		}
		return object->get_class();
	}
	return Variant::get_type_name(p_value.get_type());
}

String call_error_message(const Variant *p_base, const StringName &p_method, const Variant **p_args, int p_argcount, const Callable::CallError &p_error) {
	Object *object = p_base != nullptr ? p_base->get_validated_object() : nullptr;
	String base_text = p_base != nullptr ? " in base '" + type_name_of(*p_base) + "'" : String();
	return "Invalid call to function '" + String(p_method) + "'" + base_text + ". " + Variant::get_call_error_text(object, p_method, p_args, p_argcount, p_error);
}

// The object named by an Object value; r_freed tells a freed object apart from a null one.
_FORCE_INLINE_ Object *object_of(const Variant *p_value, bool &r_freed) {
	r_freed = false;
	if (p_value->get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return p_value->get_validated_object_with_check(r_freed);
}

bool script_chain_has(Object *p_object, const Script *p_script) {
	if (p_object == nullptr || p_script == nullptr) {
		return false;
	}
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	Ref<Script> current = instance->get_script();
	for (int steps = 0; current.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
		if (current.ptr() == p_script) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

// The script a container type names, compared by identity: "no script" is a null Object value in
// the code's constants and in an array's type but Nil in a dictionary's type, and both mean the same.
Object *container_script_of(const Variant &p_script) {
	return p_script.get_type() == Variant::OBJECT ? p_script.operator Object *() : nullptr;
}

bool array_type_matches(const Variant *p_value, Variant::Type p_builtin, const StringName &p_class, const Variant &p_script) {
	if (p_value->get_type() != Variant::ARRAY) {
		return false;
	}
	const Array &array = *VariantInternal::get_array(p_value);
	return Variant::Type(array.get_typed_builtin()) == p_builtin && array.get_typed_class_name() == p_class && container_script_of(array.get_typed_script()) == container_script_of(p_script);
}

bool dictionary_type_matches(const Variant *p_value, Variant::Type p_key_builtin, const StringName &p_key_class, const Variant &p_key_script, Variant::Type p_value_builtin, const StringName &p_value_class, const Variant &p_value_script) {
	if (p_value->get_type() != Variant::DICTIONARY) {
		return false;
	}
	const Dictionary &dictionary = *VariantInternal::get_dictionary(p_value);
	return Variant::Type(dictionary.get_typed_key_builtin()) == p_key_builtin && dictionary.get_typed_key_class_name() == p_key_class && container_script_of(dictionary.get_typed_key_script()) == container_script_of(p_key_script) && Variant::Type(dictionary.get_typed_value_builtin()) == p_value_builtin && dictionary.get_typed_value_class_name() == p_value_class && container_script_of(dictionary.get_typed_value_script()) == container_script_of(p_value_script);
}

String typed_container_text(const Variant &p_value) {
	if (p_value.get_type() == Variant::ARRAY) {
		const Array &array = *VariantInternal::get_array(&p_value);
		if (!array.is_typed()) {
			return "Array";
		}
		return "Array[" + (array.get_typed_class_name().is_empty() ? Variant::get_type_name(Variant::Type(array.get_typed_builtin())) : String(array.get_typed_class_name())) + "]";
	}
	return type_name_of(p_value);
}

// The script-overridable iterator methods of objects.
const StringName &iter_init_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_iter_init");
}
const StringName &iter_next_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_iter_next");
}
const StringName &iter_get_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_iter_get");
}
const StringName &ready_method_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_ready");
}
const StringName &free_method_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "free");
}
const StringName &signal_callback_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "_signal_callback");
}
const StringName &completed_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "completed");
}

// One step of an object's iterator protocol (90 and 111): the method gets a one-element array with the
// counter, which it may replace; r_counter takes the element back.
bool object_iterator_step(Object *p_object, const StringName &p_method, Variant &r_counter, Variant &r_value, Callable::CallError &r_error) {
	Array holder;
	holder.push_back(r_counter);
	Variant argument = holder;
	const Variant *arguments[1] = { &argument };
	const Variant result = p_object->callp(p_method, arguments, 1, r_error);
	if (r_error.error != Callable::CallError::CALL_OK || !result.booleanize()) {
		return false;
	}
	r_counter = holder.size() > 0 ? holder[0] : Variant();
	const Variant *get_arguments[1] = { &r_counter };
	r_value = p_object->callp(iter_get_name(), get_arguments, 1, r_error);
	return r_error.error == Callable::CallError::CALL_OK;
}

// Typed writes of the typed iteration forms. A loop variable that the body gave another type gets its
// type back first, so a payload is never written under a foreign tag.
template <typename T>
_FORCE_INLINE_ void write_typed(Variant *p_slot, const T &p_value) {
	if (unlikely(p_slot->get_type() != VariantGetInternalPtr<T>::type)) {
		*p_slot = p_value;
		return;
	}
	*VariantGetInternalPtr<T>::get_ptr(p_slot) = p_value;
}

// The packed-array forms of iteration: element i of the array, in the iterator's value type.
template <typename E>
struct PackedIteration {
	using Element = E;
};

template <typename E>
_FORCE_INLINE_ const Vector<E> *packed_of(const Variant *p_value) {
	return VariantInternal::get_packed_array<E>(p_value);
}

template <typename E>
_FORCE_INLINE_ void write_packed_element(Variant *p_slot, const E &p_element) {
	if constexpr (std::is_same_v<E, uint8_t> || std::is_same_v<E, int32_t> || std::is_same_v<E, int64_t>) {
		write_typed<int64_t>(p_slot, int64_t(p_element));
	} else if constexpr (std::is_same_v<E, float> || std::is_same_v<E, double>) {
		write_typed<double>(p_slot, double(p_element));
	} else {
		write_typed<E>(p_slot, p_element);
	}
}

// The debugger's part of a line instruction: stepping, breakpoints and the poll of its events.
void line_debug_step(const OVScriptFunction *p_function, int p_line) {
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	bool do_break = false;
	if (script_debugger->get_lines_left() > 0) {
		if (script_debugger->get_depth() <= 0) {
			script_debugger->set_lines_left(script_debugger->get_lines_left() - 1);
		}
		do_break = script_debugger->get_lines_left() <= 0;
	}
	if (script_debugger->is_breakpoint(p_line, p_function->source)) {
		do_break = true;
	}
	if (do_break) {
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language != nullptr) {
			language->debug_break("Breakpoint", true);
		}
	}
	EngineDebugger::get_singleton()->line_poll();
}

} // namespace

OVScriptFunction *OVScriptFunction::find_call_target(const OVScript *p_script, const StringName &p_method, CallCache &p_cache) {
	// The generation is read before the lookup: a change made during it leaves an answer that the next
	// call looks up again.
	const uint64_t generation = function_tables_generation.load(std::memory_order_acquire);
	const uint32_t sequence = p_cache.sequence.load(std::memory_order_acquire);
	if (likely((sequence & 1) == 0)) {
		const OVScript *cached_script = p_cache.script.load(std::memory_order_relaxed);
		OVScriptFunction *cached_function = p_cache.function.load(std::memory_order_relaxed);
		const uint64_t cached_generation = p_cache.generation.load(std::memory_order_relaxed);
		std::atomic_thread_fence(std::memory_order_acquire);
		if (likely(p_cache.sequence.load(std::memory_order_relaxed) == sequence && cached_script == p_script && cached_generation == generation)) {
			return cached_function;
		}
	}

	OVScriptFunction *found = nullptr;
	for (const OVScript *current = p_script; current != nullptr; current = current->base_ptr) {
		if (!current->valid) {
			continue;
		}
		HashMap<StringName, OVScriptFunction *>::ConstIterator entry = current->member_functions.find(p_method);
		if (entry) {
			found = entry->value;
			break;
		}
	}

	// One writer at a time; a thread that finds the cache being written leaves it to the other.
	uint32_t expected = p_cache.sequence.load(std::memory_order_relaxed);
	if ((expected & 1) == 0 && p_cache.sequence.compare_exchange_strong(expected, expected + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
		std::atomic_thread_fence(std::memory_order_release);
		p_cache.script.store(p_script, std::memory_order_relaxed);
		p_cache.function.store(found, std::memory_order_relaxed);
		p_cache.generation.store(generation, std::memory_order_relaxed);
		p_cache.sequence.store(expected + 2, std::memory_order_release);
	}
	return found;
}

int OVScriptFunction::get_call_depth() {
	return tls_call_depth;
}

void OVScriptFunction::set_instruction_budget(int64_t p_budget) {
	tls_instruction_budget = p_budget;
}

bool OVScriptFunction::counts_instructions() {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
	return true;
#else
	return false;
#endif
}

void OVScriptFunction::_instance_destroyed(const OVScriptInstance *p_instance) {
	// An owner is freed on the thread that runs it: only this thread's frames can hold its instance.
	for (OVScriptFrameRecord *record = tls_frame_top; record != nullptr; record = record->prev) {
		if (record->instance == p_instance) {
			record->instance_freed = true;
			record->keep_script = p_instance->script;
		}
	}
}

int OVScriptFunction::debug_get_level_count() {
	int count = 0;
	for (const OVScriptFrameRecord *record = tls_frame_top; record != nullptr; record = record->prev) {
		count++;
	}
	return count;
}

bool OVScriptFunction::debug_get_level(int p_level, DebugLevel &r_level) {
	if (p_level < 0) {
		return false;
	}
	const OVScriptFrameRecord *record = tls_frame_top;
	for (int i = 0; i < p_level && record != nullptr; i++) {
		record = record->prev;
	}
	if (record == nullptr) {
		return false;
	}
	r_level.function = record->function;
	r_level.stack = record->stack;
	r_level.instance = record->instance_freed ? nullptr : const_cast<OVScriptInstance *>(record->instance);
	// A frame stores its position before it calls out or stops; one that has done neither is at its start.
	r_level.line = record->ip != nullptr ? record->function->get_line_at(int(record->ip - record->code)) : record->function->initial_line;
	return true;
}

Variant OVScriptFunction::call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state) {
	return _call(p_instance, p_args, p_argcount, r_err, p_state, false);
}

Variant OVScriptFunction::_call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state, bool p_owner_held) {
	if (unlikely(_code_ptr == nullptr)) {
		return _get_default_variant_for_data_type(return_type);
	}
	r_err.error = Callable::CallError::CALL_OK;

	if (unlikely(tls_call_depth >= MAX_CALL_DEPTH)) {
		if (_err_reports_wanted()) {
			const CharString function_name = String(name).utf8();
			const CharString file = String(source).utf8();
			_err_print_error(function_name.get_data(), file.get_data(), initial_line, vformat("Stack overflow (stack size: %d). Check for infinite recursion in your script.", MAX_CALL_DEPTH), false, ERR_HANDLER_SCRIPT);
		}
		return _get_default_variant_for_data_type(return_type);
	}

	Variant *stack = nullptr;
	Variant **instruction_args = nullptr;
	int frame_slots = 0;
	int frame_byte_size = 0;
	int omitted_arguments = 0;
	int start_ip = 0;
	int current_line = initial_line;
	OVScriptInstance *instance = p_instance;

	if (p_state != nullptr) {
		stack = reinterpret_cast<Variant *>(p_state->stack.ptrw());
		frame_slots = p_state->stack_size;
		frame_byte_size = p_state->frame_byte_size;
		instruction_args = reinterpret_cast<Variant **>(stack + frame_slots);
		start_ip = p_state->ip;
		current_line = p_state->current_line;
		omitted_arguments = p_state->omitted_arguments;
		instance = p_state->instance;
	} else {
		if (unlikely(p_argcount != argument_count)) {
			if (p_argcount > argument_count) {
				r_err.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_err.expected = argument_count;
				return _get_default_variant_for_data_type(return_type);
			}
			if (p_argcount < argument_count - default_arg_count) {
				r_err.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_err.expected = argument_count - default_arg_count;
				return _get_default_variant_for_data_type(return_type);
			}
			omitted_arguments = argument_count - p_argcount;
		}

		frame_slots = stack_size;
		frame_byte_size = int(sizeof(Variant)) * stack_size + int(sizeof(Variant *)) * (instruction_args_size + 3);
		const int padded_size = (frame_byte_size + 15) & ~15;
		const uintptr_t here = uintptr_t(__builtin_frame_address(0));
		const uintptr_t floor = stack_floor();
		if (unlikely(here < floor + uintptr_t(padded_size))) {
			if (_err_reports_wanted()) {
				const CharString function_name = String(name).utf8();
				const CharString file = String(source).utf8();
				_err_print_error(function_name.get_data(), file.get_data(), initial_line, vformat("Stack overflow: the frame of this function (%d bytes) does not fit in the rest of the thread's stack. Check for deep recursion in your script.", padded_size), false, ERR_HANDLER_SCRIPT);
			}
			return _get_default_variant_for_data_type(return_type);
		}
		stack = static_cast<Variant *>(alloca(padded_size));
		instruction_args = reinterpret_cast<Variant **>(stack + stack_size);

		const OVScriptDataType *types = argument_types.ptr();
		for (int i = 0; i < p_argcount; i++) {
			const OVScriptDataType &type = types[i];
			const Variant &argument = *p_args[i];
			Variant *slot = &stack[FIXED_SLOT_COUNT + i];
			// The common cases first: untyped parameters, and builtin types other than the containers
			// whose element types need the full test.
			if (!type.has_type || (type.kind == OVScriptDataType::KIND_BUILTIN && type.builtin_type == argument.get_type() && type.container_element_types.is_empty()) || type.is_value_of_type(argument)) {
				copy_into_fresh_slot(slot, argument);
				continue;
			}
			bool converted = false;
			if (type.is_value_of_type(argument, true)) {
				if (type.builtin_type == Variant::ARRAY && type.has_container_element_types()) {
					const OVScriptDataType &element = type.container_element_types[0];
					memnew_placement(slot, Variant(Array(argument.operator Array(), element.builtin_type, element.native_type, Variant(element.script_type))));
					converted = true;
				} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_types()) {
					const OVScriptDataType key = type.element_type_or_any(0);
					const OVScriptDataType value = type.element_type_or_any(1);
					memnew_placement(slot, Variant(Dictionary(argument.operator Dictionary(), key.builtin_type, key.native_type, Variant(key.script_type), value.builtin_type, value.native_type, Variant(value.script_type))));
					converted = true;
				} else {
					memnew_placement(slot, Variant);
					Callable::CallError ce;
					const Variant *one[1] = { &argument };
					Variant::construct(type.builtin_type, *slot, one, 1, ce);
					converted = ce.error == Callable::CallError::CALL_OK;
					if (!converted) {
						slot->~Variant();
					}
				}
			}
			if (!converted) {
				r_err.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
				r_err.argument = i;
				r_err.expected = type.builtin_type;
				for (int j = 0; j < i; j++) {
					stack[FIXED_SLOT_COUNT + j].~Variant();
				}
				return _get_default_variant_for_data_type(return_type);
			}
		}
		const int first_free = FIXED_SLOT_COUNT + p_argcount;
		if (stack_size > first_free) {
			memset(static_cast<void *>(&stack[first_free]), 0, sizeof(Variant) * (stack_size - first_free));
		}
		for (const Pair<int, Variant::Type> &temporary : std::as_const(temporary_slots)) {
			// The types whose empty value is all zero bytes only take their tag on the zeroed slot.
			if (zero_is_empty_value(temporary.second)) {
				VariantInternal::change_type(&stack[temporary.first], temporary.second);
			} else {
				type_init_function_table[temporary.second](&stack[temporary.first]);
			}
		}
	}

	tls_call_depth++;
	OVScriptFrameRecord frame_record;
	frame_record.function = this;
	frame_record.code = _code_ptr;
	frame_record.stack = stack;
	frame_record.prev = tls_frame_top;
	frame_record.instance = instance;
	tls_frame_top = &frame_record;

	// Self holds a counted reference to a reference-counted owner, which keeps it alive while its method
	// runs; a call made by a frame of the same instance finds it held already and borrows it. The
	// script of an instance is kept alive by the instance (and, should the instance die during the
	// call, by the frame record), so its slot borrows it too.
	bool self_borrowed = false;
	bool class_borrowed = false;
	if (instance != nullptr) {
		if (p_owner_held || !instance->base_ref_counted) {
			borrow_object(&stack[SLOT_SELF], instance->owner, instance->owner_id);
			self_borrowed = true;
		} else {
			memnew_placement(&stack[SLOT_SELF], Variant(instance->owner));
		}
		borrow_object(&stack[SLOT_CLASS], instance->script.ptr(), instance->script->get_instance_id());
		class_borrowed = true;
	} else {
		memnew_placement(&stack[SLOT_SELF], Variant);
		memnew_placement(&stack[SLOT_CLASS], Variant(static_cast<Object *>(script)));
	}
	memnew_placement(&stack[SLOT_NIL], Variant);

	Variant *spaces[3] = {
		stack,
		_constants_ptr,
		instance != nullptr ? instance->members.ptrw() : nullptr,
	};

	Variant return_value;
	int *const code = _code_ptr;
	int *ip = code + start_ip;
	String error_text;

#define OVS_OPCODES(X)                                                                                                                    \
	X(OPCODE_OPERATOR)                                                                                                                    \
	X(OPCODE_OPERATOR_VALIDATED)                                                                                                          \
	X(OPCODE_TYPE_TEST_BUILTIN)                                                                                                           \
	X(OPCODE_TYPE_TEST_ARRAY)                                                                                                             \
	X(OPCODE_TYPE_TEST_DICTIONARY)                                                                                                        \
	X(OPCODE_TYPE_TEST_NATIVE)                                                                                                            \
	X(OPCODE_TYPE_TEST_SCRIPT)                                                                                                            \
	X(OPCODE_SET_KEYED)                                                                                                                   \
	X(OPCODE_SET_KEYED_VALIDATED)                                                                                                         \
	X(OPCODE_SET_INDEXED_VALIDATED)                                                                                                       \
	X(OPCODE_GET_KEYED)                                                                                                                   \
	X(OPCODE_GET_KEYED_VALIDATED)                                                                                                         \
	X(OPCODE_GET_INDEXED_VALIDATED)                                                                                                       \
	X(OPCODE_SET_NAMED)                                                                                                                   \
	X(OPCODE_SET_NAMED_VALIDATED)                                                                                                         \
	X(OPCODE_GET_NAMED)                                                                                                                   \
	X(OPCODE_GET_NAMED_VALIDATED)                                                                                                         \
	X(OPCODE_SET_MEMBER)                                                                                                                  \
	X(OPCODE_GET_MEMBER)                                                                                                                  \
	X(OPCODE_SET_STATIC_VARIABLE)                                                                                                         \
	X(OPCODE_GET_STATIC_VARIABLE)                                                                                                         \
	X(OPCODE_ASSIGN)                                                                                                                      \
	X(OPCODE_ASSIGN_NULL)                                                                                                                 \
	X(OPCODE_ASSIGN_TRUE)                                                                                                                 \
	X(OPCODE_ASSIGN_FALSE)                                                                                                                \
	X(OPCODE_ASSIGN_TYPED_BUILTIN)                                                                                                        \
	X(OPCODE_ASSIGN_TYPED_ARRAY)                                                                                                          \
	X(OPCODE_ASSIGN_TYPED_DICTIONARY)                                                                                                     \
	X(OPCODE_ASSIGN_TYPED_NATIVE)                                                                                                         \
	X(OPCODE_ASSIGN_TYPED_SCRIPT)                                                                                                         \
	X(OPCODE_CAST_TO_BUILTIN)                                                                                                             \
	X(OPCODE_CAST_TO_NATIVE)                                                                                                              \
	X(OPCODE_CAST_TO_SCRIPT)                                                                                                              \
	X(OPCODE_CONSTRUCT)                                                                                                                   \
	X(OPCODE_CONSTRUCT_VALIDATED)                                                                                                         \
	X(OPCODE_CONSTRUCT_ARRAY)                                                                                                             \
	X(OPCODE_CONSTRUCT_TYPED_ARRAY)                                                                                                       \
	X(OPCODE_CONSTRUCT_DICTIONARY)                                                                                                        \
	X(OPCODE_CONSTRUCT_TYPED_DICTIONARY)                                                                                                  \
	X(OPCODE_CALL)                                                                                                                        \
	X(OPCODE_CALL_RETURN)                                                                                                                 \
	X(OPCODE_CALL_ASYNC)                                                                                                                  \
	X(OPCODE_CALL_UTILITY)                                                                                                                \
	X(OPCODE_CALL_UTILITY_VALIDATED)                                                                                                      \
	X(OPCODE_CALL_OVSCRIPT_UTILITY)                                                                                                       \
	X(OPCODE_CALL_BUILTIN_TYPE_VALIDATED)                                                                                                 \
	X(OPCODE_CALL_SUPER)                                                                                                                  \
	X(OPCODE_CALL_METHOD_BIND)                                                                                                            \
	X(OPCODE_CALL_METHOD_BIND_RETURN)                                                                                                     \
	X(OPCODE_CALL_BUILTIN_STATIC)                                                                                                         \
	X(OPCODE_CALL_NATIVE_STATIC)                                                                                                          \
	X(OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN)                                                                                         \
	X(OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN)                                                                                      \
	X(OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN)                                                                                           \
	X(OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN)                                                                                        \
	X(OPCODE_AWAIT)                                                                                                                       \
	X(OPCODE_AWAIT_RESUME)                                                                                                                \
	X(OPCODE_CREATE_LAMBDA)                                                                                                               \
	X(OPCODE_CREATE_SELF_LAMBDA)                                                                                                          \
	X(OPCODE_JUMP)                                                                                                                        \
	X(OPCODE_JUMP_IF)                                                                                                                     \
	X(OPCODE_JUMP_IF_NOT)                                                                                                                 \
	X(OPCODE_JUMP_TO_DEF_ARGUMENT)                                                                                                        \
	X(OPCODE_JUMP_IF_SHARED)                                                                                                              \
	X(OPCODE_RETURN)                                                                                                                      \
	X(OPCODE_RETURN_TYPED_BUILTIN)                                                                                                        \
	X(OPCODE_RETURN_TYPED_ARRAY)                                                                                                          \
	X(OPCODE_RETURN_TYPED_DICTIONARY)                                                                                                     \
	X(OPCODE_RETURN_TYPED_NATIVE)                                                                                                         \
	X(OPCODE_RETURN_TYPED_SCRIPT)                                                                                                         \
	X(OPCODE_ITERATE_BEGIN)                                                                                                               \
	X(OPCODE_ITERATE_BEGIN_INT)                                                                                                           \
	X(OPCODE_ITERATE_BEGIN_FLOAT)                                                                                                         \
	X(OPCODE_ITERATE_BEGIN_VECTOR2)                                                                                                       \
	X(OPCODE_ITERATE_BEGIN_VECTOR2I)                                                                                                      \
	X(OPCODE_ITERATE_BEGIN_VECTOR3)                                                                                                       \
	X(OPCODE_ITERATE_BEGIN_VECTOR3I)                                                                                                      \
	X(OPCODE_ITERATE_BEGIN_STRING)                                                                                                        \
	X(OPCODE_ITERATE_BEGIN_DICTIONARY)                                                                                                    \
	X(OPCODE_ITERATE_BEGIN_ARRAY)                                                                                                         \
	X(OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY)                                                                                             \
	X(OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY)                                                                                            \
	X(OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY)                                                                                            \
	X(OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY)                                                                                          \
	X(OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY)                                                                                          \
	X(OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY)                                                                                           \
	X(OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY)                                                                                          \
	X(OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY)                                                                                          \
	X(OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY)                                                                                            \
	X(OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY)                                                                                          \
	X(OPCODE_ITERATE_BEGIN_OBJECT)                                                                                                        \
	X(OPCODE_ITERATE)                                                                                                                     \
	X(OPCODE_ITERATE_INT)                                                                                                                 \
	X(OPCODE_ITERATE_FLOAT)                                                                                                               \
	X(OPCODE_ITERATE_VECTOR2)                                                                                                             \
	X(OPCODE_ITERATE_VECTOR2I)                                                                                                            \
	X(OPCODE_ITERATE_VECTOR3)                                                                                                             \
	X(OPCODE_ITERATE_VECTOR3I)                                                                                                            \
	X(OPCODE_ITERATE_STRING)                                                                                                              \
	X(OPCODE_ITERATE_DICTIONARY)                                                                                                          \
	X(OPCODE_ITERATE_ARRAY)                                                                                                               \
	X(OPCODE_ITERATE_PACKED_BYTE_ARRAY)                                                                                                   \
	X(OPCODE_ITERATE_PACKED_INT32_ARRAY)                                                                                                  \
	X(OPCODE_ITERATE_PACKED_INT64_ARRAY)                                                                                                  \
	X(OPCODE_ITERATE_PACKED_FLOAT32_ARRAY)                                                                                                \
	X(OPCODE_ITERATE_PACKED_FLOAT64_ARRAY)                                                                                                \
	X(OPCODE_ITERATE_PACKED_STRING_ARRAY)                                                                                                 \
	X(OPCODE_ITERATE_PACKED_VECTOR2_ARRAY)                                                                                                \
	X(OPCODE_ITERATE_PACKED_VECTOR3_ARRAY)                                                                                                \
	X(OPCODE_ITERATE_PACKED_COLOR_ARRAY)                                                                                                  \
	X(OPCODE_ITERATE_PACKED_VECTOR4_ARRAY)                                                                                                \
	X(OPCODE_ITERATE_OBJECT)                                                                                                              \
	X(OPCODE_STORE_GLOBAL)                                                                                                                \
	X(OPCODE_STORE_NAMED_GLOBAL)                                                                                                          \
	X(OPCODE_TYPE_ADJUST_BOOL)                                                                                                            \
	X(OPCODE_TYPE_ADJUST_INT)                                                                                                             \
	X(OPCODE_TYPE_ADJUST_FLOAT)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_STRING)                                                                                                          \
	X(OPCODE_TYPE_ADJUST_VECTOR2)                                                                                                         \
	X(OPCODE_TYPE_ADJUST_VECTOR2I)                                                                                                        \
	X(OPCODE_TYPE_ADJUST_RECT2)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_RECT2I)                                                                                                          \
	X(OPCODE_TYPE_ADJUST_VECTOR3)                                                                                                         \
	X(OPCODE_TYPE_ADJUST_VECTOR3I)                                                                                                        \
	X(OPCODE_TYPE_ADJUST_TRANSFORM2D)                                                                                                     \
	X(OPCODE_TYPE_ADJUST_VECTOR4)                                                                                                         \
	X(OPCODE_TYPE_ADJUST_VECTOR4I)                                                                                                        \
	X(OPCODE_TYPE_ADJUST_PLANE)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_QUATERNION)                                                                                                      \
	X(OPCODE_TYPE_ADJUST_AABB)                                                                                                            \
	X(OPCODE_TYPE_ADJUST_BASIS)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_TRANSFORM3D)                                                                                                     \
	X(OPCODE_TYPE_ADJUST_PROJECTION)                                                                                                      \
	X(OPCODE_TYPE_ADJUST_COLOR)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_STRING_NAME)                                                                                                     \
	X(OPCODE_TYPE_ADJUST_NODE_PATH)                                                                                                       \
	X(OPCODE_TYPE_ADJUST_RID)                                                                                                             \
	X(OPCODE_TYPE_ADJUST_OBJECT)                                                                                                          \
	X(OPCODE_TYPE_ADJUST_CALLABLE)                                                                                                        \
	X(OPCODE_TYPE_ADJUST_SIGNAL)                                                                                                          \
	X(OPCODE_TYPE_ADJUST_DICTIONARY)                                                                                                      \
	X(OPCODE_TYPE_ADJUST_ARRAY)                                                                                                           \
	X(OPCODE_TYPE_ADJUST_PACKED_BYTE_ARRAY)                                                                                               \
	X(OPCODE_TYPE_ADJUST_PACKED_INT32_ARRAY)                                                                                              \
	X(OPCODE_TYPE_ADJUST_PACKED_INT64_ARRAY)                                                                                              \
	X(OPCODE_TYPE_ADJUST_PACKED_FLOAT32_ARRAY)                                                                                            \
	X(OPCODE_TYPE_ADJUST_PACKED_FLOAT64_ARRAY)                                                                                            \
	X(OPCODE_TYPE_ADJUST_PACKED_STRING_ARRAY)                                                                                             \
	X(OPCODE_TYPE_ADJUST_PACKED_VECTOR2_ARRAY)                                                                                            \
	X(OPCODE_TYPE_ADJUST_PACKED_VECTOR3_ARRAY)                                                                                            \
	X(OPCODE_TYPE_ADJUST_PACKED_COLOR_ARRAY)                                                                                              \
	X(OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY)                                                                                            \
	X(OPCODE_ASSERT)                                                                                                                      \
	X(OPCODE_BREAKPOINT)                                                                                                                  \
	X(OPCODE_LINE)                                                                                                                        \
	X(OPCODE_END)

#define OVS_LABEL_ADDRESS(m_name) &&L_##m_name,
	static const void *const dispatch_table[OPCODE_MAX] = { OVS_OPCODES(OVS_LABEL_ADDRESS) };
#undef OVS_LABEL_ADDRESS

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
	// Fuzzed programs may loop forever and compiler faults may jump anywhere: every dispatch checks the
	// position and spends one unit of the thread's budget.
	const int *const code_end = code + this->code.size();
#define DISPATCH()                                                                     \
	{                                                                                  \
		CRASH_COND_MSG(ip < code || ip >= code_end, "Jump outside the function's code."); \
		if (unlikely(tls_instruction_budget == 0)) {                                   \
			error_text = "The instruction budget is spent.";                           \
			goto runtime_error;                                                        \
		}                                                                              \
		if (tls_instruction_budget > 0) {                                              \
			tls_instruction_budget--;                                                  \
		}                                                                              \
		goto *dispatch_table[*ip];                                                     \
	}
#else
#define DISPATCH() goto *dispatch_table[*ip]
#endif
#define NEXT(m_length) \
	ip += (m_length);  \
	DISPATCH()
#define OPCODE(m_name) L_##m_name:
// Handlers that hold values with destructors do their work inside a do-while block and leave it with
// ADVANCE or JUMP_TO, so that the values are destroyed before the indirect jump to the next handler.
#define ADVANCE(m_length)        \
	{                            \
		advance_ = (m_length);   \
		break;                   \
	}
#define JUMP_TO(m_position)           \
	{                                 \
		ip = code + (m_position);     \
		advance_ = 0;                 \
		break;                        \
	}
// Resolves operand word m_offset of the current instruction into m_var.
#define RESOLVE(m_var, m_offset)                                      \
	Variant *m_var;                                                   \
	{                                                                 \
		const int word_ = ip[m_offset];                               \
		Variant *base_ = spaces[word_ >> ADDRESS_BITS];               \
		if (unlikely(base_ == nullptr)) {                             \
			goto no_instance_error;                                   \
		}                                                             \
		m_var = base_ + (word_ & ADDRESS_MASK);                       \
	}
// Resolves the count word and the N address words of a variable-length instruction into
// instruction_args; m_count receives N.
#define RESOLVE_INSTRUCTION_ARGS(m_count)                        \
	const int m_count = ip[1];                                   \
	for (int i_ = 0; i_ < m_count; i_++) {                       \
		const int word_ = ip[2 + i_];                            \
		Variant *base_ = spaces[word_ >> ADDRESS_BITS];          \
		if (unlikely(base_ == nullptr)) {                        \
			goto no_instance_error;                              \
		}                                                        \
		instruction_args[i_] = base_ + (word_ & ADDRESS_MASK);   \
	}
#define ARGS(m_index) (const_cast<const Variant **>(instruction_args) + (m_index))
#define SAVE_IP() frame_record.ip = ip
// After a call out: an owner freed by the call takes its instance with it, so the frame stops using
// both (members are then out of reach and self is null) and goes on.
#define CHECK_INSTANCE()                                            \
	if (unlikely(frame_record.instance_freed)) {                   \
		frame_record.instance_freed = false;                       \
		frame_record.instance = nullptr;                           \
		instance = nullptr;                                        \
		spaces[ADDRESS_MEMBER] = nullptr;                          \
		if (!self_borrowed) {                                      \
			stack[SLOT_SELF].~Variant();                           \
		}                                                          \
		memnew_placement(&stack[SLOT_SELF], Variant);              \
		self_borrowed = true;                                      \
	}
#define FAIL(m_text)          \
	{                         \
		error_text = (m_text); \
		goto runtime_error;   \
	}
#define REPORT(m_text)                                                  \
	if (_err_reports_wanted()) {                                        \
		report_runtime_error(this, code, ip, (m_text));                 \
	}

	DISPATCH();

	OPCODE(OPCODE_OPERATOR) {
		int advance_ = 0;
		do {
			RESOLVE(left, 1);
			RESOLVE(right, 2);
			RESOLVE(target, 3);
			const Variant::Operator op = Variant::Operator(ip[4]);
			const int signature = (int(left->get_type()) << 8) | int(right->get_type());
			const int cached = __atomic_load_n(&ip[5], __ATOMIC_ACQUIRE);
			if (likely(cached == signature && cached != 0)) {
				const Variant::Type result_type = Variant::Type(ip[6]);
				Variant::ValidatedOperatorEvaluator evaluator;
				memcpy(&evaluator, &ip[7], sizeof(evaluator));
				if (unlikely(target->get_type() != result_type)) {
					// The target may also be an operand: the result is made apart and moved in.
					Variant result;
					if (result_type != Variant::NIL) {
						type_init_function_table[result_type](&result);
					}
					evaluator(left, right, &result);
					move_into_slot(target, std::move(result));
				} else {
					evaluator(left, right, target);
				}
			} else if (cached == 0) {
				SAVE_IP();
				MutexLock lock(operator_cache_mutex());
				const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(op, left->get_type(), right->get_type());
				if (evaluator == nullptr) {
					FAIL("Invalid operands '" + type_name_of(*left) + "' and '" + type_name_of(*right) + "' in operator '" + Variant::get_operator_name(op) + "'.");
				}
				const Variant::Type result_type = Variant::get_operator_return_type(op, left->get_type(), right->get_type());
				Variant result;
				if (result_type != Variant::NIL) {
					type_init_function_table[result_type](&result);
				}
				evaluator(left, right, &result);
				*target = std::move(result);
				if (ip[5] == 0 && signature != 0) {
					ip[6] = result_type;
					memcpy(&ip[7], &evaluator, sizeof(evaluator));
					__atomic_store_n(&ip[5], signature, __ATOMIC_RELEASE);
				}
			} else {
				SAVE_IP();
				bool valid = true;
				Variant result;
				Variant::evaluate(op, *left, *right, result, valid);
				if (!valid) {
					REPORT("Invalid operands '" + type_name_of(*left) + "' and '" + type_name_of(*right) + "' in operator '" + Variant::get_operator_name(op) + "'.");
				}
				*target = std::move(result);
			}
			ADVANCE(9);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_OPERATOR_VALIDATED) {
		RESOLVE(left, 1);
		RESOLVE(right, 2);
		RESOLVE(target, 3);
		_operator_funcs_ptr[ip[4]](left, right, target);
		NEXT(5);
	}

	OPCODE(OPCODE_TYPE_TEST_BUILTIN) {
		RESOLVE(target, 1);
		RESOLVE(value, 2);
		*target = value->get_type() == Variant::Type(ip[3]);
		NEXT(4);
	}

	OPCODE(OPCODE_TYPE_TEST_ARRAY) {
		RESOLVE(target, 1);
		RESOLVE(value, 2);
		RESOLVE(script_value, 3);
		*target = array_type_matches(value, Variant::Type(ip[4]), _global_names_ptr[ip[5]], *script_value);
		NEXT(6);
	}

	OPCODE(OPCODE_TYPE_TEST_DICTIONARY) {
		RESOLVE(target, 1);
		RESOLVE(value, 2);
		RESOLVE(key_script, 3);
		RESOLVE(value_script, 4);
		*target = dictionary_type_matches(value, Variant::Type(ip[5]), _global_names_ptr[ip[6]], *key_script, Variant::Type(ip[7]), _global_names_ptr[ip[8]], *value_script);
		NEXT(9);
	}

	OPCODE(OPCODE_TYPE_TEST_NATIVE) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(value, 2);
			bool freed = false;
			Object *object = object_of(value, freed);
			if (freed) {
				FAIL("Left operand of 'is' is a previously freed instance.");
			}
			*target = object != nullptr && ClassDB::is_parent_class(object->get_class_name(), _global_names_ptr[ip[3]]);
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_TYPE_TEST_SCRIPT) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(value, 2);
			RESOLVE(script_value, 3);
			const Script *tested = Object::cast_to<Script>(script_value->get_validated_object());
			bool freed = false;
			Object *object = object_of(value, freed);
			if (freed) {
				FAIL("Left operand of 'is' is a previously freed instance.");
			}
			*target = tested != nullptr && script_chain_has(object, tested);
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_SET_KEYED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(key, 2);
			RESOLVE(value, 3);
			SAVE_IP();
			bool valid = true;
			container->set(*key, *value, &valid);
			if (!valid) {
				REPORT("Invalid assignment of index '" + key->stringify() + "' (on base: '" + type_name_of(*container) + "') with value of type '" + type_name_of(*value) + "'.");
			}
			ADVANCE(4);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_SET_KEYED_VALIDATED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(key, 2);
			RESOLVE(value, 3);
			bool valid = true;
			_keyed_setters_ptr[ip[4]](container, key, value, &valid);
			if (!valid) {
				REPORT("Invalid assignment of index '" + key->stringify() + "' (on base: '" + type_name_of(*container) + "') with value of type '" + type_name_of(*value) + "'.");
			}
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_SET_INDEXED_VALIDATED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(index, 2);
			RESOLVE(value, 3);
			bool out_of_bounds = false;
			const int64_t position = *VariantInternal::get_int(index);
			_indexed_setters_ptr[ip[4]](container, position, value, &out_of_bounds);
			if (out_of_bounds) {
				REPORT("Out of bounds set index '" + itos(position) + "' (on base: '" + type_name_of(*container) + "')");
			}
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_KEYED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(key, 2);
			RESOLVE(target, 3);
			SAVE_IP();
			bool valid = true;
			Variant result = container->get(*key, &valid);
			if (!valid) {
				REPORT("Invalid access to property or key '" + key->stringify() + "' on a base object of type '" + type_name_of(*container) + "'.");
			}
			*target = std::move(result);
			ADVANCE(4);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_KEYED_VALIDATED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(key, 2);
			RESOLVE(target, 3);
			bool valid = true;
			_keyed_getters_ptr[ip[4]](container, key, target, &valid);
			if (!valid) {
				REPORT("Invalid access to property or key '" + key->stringify() + "' on a base object of type '" + type_name_of(*container) + "'.");
			}
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_INDEXED_VALIDATED) {
		int advance_ = 0;
		do {
			RESOLVE(container, 1);
			RESOLVE(index, 2);
			RESOLVE(target, 3);
			bool out_of_bounds = false;
			const int64_t position = *VariantInternal::get_int(index);
			_indexed_getters_ptr[ip[4]](container, position, target, &out_of_bounds);
			if (out_of_bounds) {
				REPORT("Out of bounds get index '" + itos(position) + "' (on base: '" + type_name_of(*container) + "')");
			}
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_SET_NAMED) {
		int advance_ = 0;
		do {
			RESOLVE(object, 1);
			RESOLVE(value, 2);
			SAVE_IP();
			const StringName &member = _global_names_ptr[ip[3]];
			bool valid = true;
			object->set_named(member, *value, valid);
			if (!valid) {
				REPORT("Invalid assignment of property or key '" + String(member) + "' with value of type '" + type_name_of(*value) + "' on a base object of type '" + type_name_of(*object) + "'.");
			}
			ADVANCE(4);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_SET_NAMED_VALIDATED) {
		RESOLVE(object, 1);
		RESOLVE(value, 2);
		_setters_ptr[ip[3]](object, value);
		NEXT(4);
	}

	OPCODE(OPCODE_GET_NAMED) {
		int advance_ = 0;
		do {
			RESOLVE(object, 1);
			RESOLVE(target, 2);
			SAVE_IP();
			const StringName &member = _global_names_ptr[ip[3]];
			bool valid = true;
			Variant result = object->get_named(member, valid);
			if (!valid) {
				REPORT("Invalid access to property or key '" + String(member) + "' on a base object of type '" + type_name_of(*object) + "'.");
			}
			*target = std::move(result);
			ADVANCE(4);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_NAMED_VALIDATED) {
		RESOLVE(object, 1);
		RESOLVE(target, 2);
		_getters_ptr[ip[3]](object, target);
		NEXT(4);
	}

	OPCODE(OPCODE_SET_MEMBER) {
		int advance_ = 0;
		do {
			RESOLVE(value, 1);
			if (instance == nullptr) {
				goto no_instance_error;
			}
			SAVE_IP();
			const StringName &property = _global_names_ptr[ip[2]];
			bool valid = true;
			ClassDB::set_property(instance->owner, property, *value, &valid);
			if (!valid) {
				REPORT("Invalid assignment of property '" + String(property) + "' with value of type '" + type_name_of(*value) + "'.");
			}
			ADVANCE(3);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_MEMBER) {
		RESOLVE(target, 1);
		if (instance == nullptr) {
			goto no_instance_error;
		}
		SAVE_IP();
		ClassDB::get_property(instance->owner, _global_names_ptr[ip[2]], *target);
		CHECK_INSTANCE();
		NEXT(3);
	}

	OPCODE(OPCODE_SET_STATIC_VARIABLE) {
		int advance_ = 0;
		do {
			RESOLVE(value, 1);
			RESOLVE(class_value, 2);
			OVScript *owner_script = Object::cast_to<OVScript>(class_value->get_validated_object());
			const int index = ip[3];
			if (owner_script == nullptr || index < 0 || index >= owner_script->static_variables.size()) {
				FAIL("Invalid static variable access: the class no longer holds this static variable.");
			}
			owner_script->static_variables.ptrw()[index] = *value;
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_GET_STATIC_VARIABLE) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(class_value, 2);
			OVScript *owner_script = Object::cast_to<OVScript>(class_value->get_validated_object());
			const int index = ip[3];
			if (owner_script == nullptr || index < 0 || index >= owner_script->static_variables.size()) {
				FAIL("Invalid static variable access: the class no longer holds this static variable.");
			}
			*target = owner_script->static_variables[index];
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ASSIGN) {
		RESOLVE(target, 1);
		RESOLVE(source, 2);
		assign_slot(target, *source);
		NEXT(3);
	}

	OPCODE(OPCODE_ASSIGN_NULL) {
		RESOLVE(target, 1);
		if (holds_inline_value(target->get_type())) {
			memnew_placement(target, Variant);
		} else {
			*target = Variant();
		}
		NEXT(2);
	}

	OPCODE(OPCODE_ASSIGN_TRUE) {
		RESOLVE(target, 1);
		*target = true;
		NEXT(2);
	}

	OPCODE(OPCODE_ASSIGN_FALSE) {
		RESOLVE(target, 1);
		*target = false;
		NEXT(2);
	}

	OPCODE(OPCODE_ASSIGN_TYPED_BUILTIN) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(source, 2);
			const Variant::Type type = Variant::Type(ip[3]);
			if (source->get_type() == type) {
				assign_slot(target, *source);
			} else {
				Variant converted;
				Callable::CallError ce;
				const Variant *one[1] = { source };
				Variant::construct(type, converted, one, 1, ce);
				if (ce.error == Callable::CallError::CALL_OK) {
					*target = std::move(converted);
				} else {
					REPORT("Trying to assign value of type '" + type_name_of(*source) + "' to a variable of type '" + Variant::get_type_name(type) + "'.");
					// A typed slot keeps a value of its type, so that the validated instructions that read
					// it never meet another type.
					if (target->get_type() != type) {
						reinitialize_slot(target, type);
					}
				}
			}
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ASSIGN_TYPED_ARRAY) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(source, 2);
			RESOLVE(script_value, 3);
			if (!array_type_matches(source, Variant::Type(ip[4]), _global_names_ptr[ip[5]], *script_value)) {
				FAIL("Trying to assign an array of type '" + typed_container_text(*source) + "' to a variable of type 'Array[" + (_global_names_ptr[ip[5]].is_empty() ? Variant::get_type_name(Variant::Type(ip[4])) : String(_global_names_ptr[ip[5]])) + "]'.");
			}
			*target = *source;
			ADVANCE(6);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ASSIGN_TYPED_DICTIONARY) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(source, 2);
			RESOLVE(key_script, 3);
			RESOLVE(value_script, 4);
			if (!dictionary_type_matches(source, Variant::Type(ip[5]), _global_names_ptr[ip[6]], *key_script, Variant::Type(ip[7]), _global_names_ptr[ip[8]], *value_script)) {
				FAIL("Trying to assign a dictionary of type '" + typed_container_text(*source) + "' to a variable of a differently typed dictionary.");
			}
			*target = *source;
			ADVANCE(9);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ASSIGN_TYPED_NATIVE) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(source, 2);
			RESOLVE(class_value, 3);
			// The value must be Nil or a live object of the class: a typed object slot never holds a
			// number, a text or a freed object.
			if (source->get_type() != Variant::NIL) {
				bool freed = false;
				Object *object = object_of(source, freed);
				const OVScriptNativeClass *native_class = Object::cast_to<OVScriptNativeClass>(class_value->get_validated_object());
				if (source->get_type() != Variant::OBJECT || freed || (object != nullptr && native_class != nullptr && !ClassDB::is_parent_class(object->get_class_name(), native_class->get_name()))) {
					FAIL("Trying to assign value of type '" + type_name_of(*source) + "' to a variable of type '" + (native_class != nullptr ? String(native_class->get_name()) : String("Object")) + "'.");
				}
			}
			*target = *source;
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ASSIGN_TYPED_SCRIPT) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			RESOLVE(source, 2);
			RESOLVE(script_value, 3);
			if (source->get_type() != Variant::NIL) {
				bool freed = false;
				Object *object = object_of(source, freed);
				const Script *required = Object::cast_to<Script>(script_value->get_validated_object());
				if (source->get_type() != Variant::OBJECT || freed || (object != nullptr && required != nullptr && !script_chain_has(object, required))) {
					FAIL("Trying to assign value of type '" + type_name_of(*source) + "' to a variable of a script type it does not have.");
				}
			}
			*target = *source;
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CAST_TO_BUILTIN) {
		int advance_ = 0;
		do {
			RESOLVE(source, 1);
			RESOLVE(target, 2);
			const Variant::Type type = Variant::Type(ip[3]);
			Variant converted;
			Callable::CallError ce;
			const Variant *one[1] = { source };
			Variant::construct(type, converted, one, 1, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				*target = std::move(converted);
			} else {
				REPORT("Invalid cast: could not convert value of type '" + type_name_of(*source) + "' to '" + Variant::get_type_name(type) + "'.");
				if (target->get_type() != type) {
					reinitialize_slot(target, type);
				}
			}
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CAST_TO_NATIVE) {
		int advance_ = 0;
		do {
			RESOLVE(source, 1);
			RESOLVE(target, 2);
			RESOLVE(class_value, 3);
			bool freed = false;
			Object *object = object_of(source, freed);
			if (freed) {
				FAIL("Trying to cast a previously freed instance.");
			}
			const OVScriptNativeClass *native_class = Object::cast_to<OVScriptNativeClass>(class_value->get_validated_object());
			if (object != nullptr && native_class != nullptr && !ClassDB::is_parent_class(object->get_class_name(), native_class->get_name())) {
				*target = Variant();
			} else {
				*target = *source;
			}
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CAST_TO_SCRIPT) {
		int advance_ = 0;
		do {
			RESOLVE(source, 1);
			RESOLVE(target, 2);
			RESOLVE(script_value, 3);
			bool freed = false;
			Object *object = object_of(source, freed);
			if (freed) {
				FAIL("Trying to cast a previously freed instance.");
			}
			const Script *required = Object::cast_to<Script>(script_value->get_validated_object());
			if (required != nullptr && script_chain_has(object, required)) {
				*target = *source;
			} else {
				*target = Variant();
			}
			ADVANCE(4);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CONSTRUCT) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			const Variant::Type type = Variant::Type(ip[3 + count]);
			SAVE_IP();
			Variant result;
			Callable::CallError ce;
			Variant::construct(type, result, ARGS(0), argc, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				*instruction_args[argc] = std::move(result);
			} else {
				REPORT("Invalid arguments to construct '" + Variant::get_type_name(type) + "'.");
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CONSTRUCT_VALIDATED) {
		RESOLVE_INSTRUCTION_ARGS(count);
		const int argc = ip[2 + count];
		_constructors_ptr[ip[3 + count]](instruction_args[argc], ARGS(0));
		NEXT(4 + count);
	}

	OPCODE(OPCODE_CONSTRUCT_ARRAY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			Array array;
			array.resize(argc);
			for (int i = 0; i < argc; i++) {
				array[i] = *instruction_args[i];
			}
			Variant *target = instruction_args[argc];
			*target = Variant();
			*target = array;
			ADVANCE(3 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CONSTRUCT_TYPED_ARRAY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			const Variant::Type element_type = Variant::Type(ip[3 + count]);
			const StringName &element_class = _global_names_ptr[ip[4 + count]];
			Array array;
			array.resize(argc);
			for (int i = 0; i < argc; i++) {
				array[i] = *instruction_args[i];
			}
			Variant *target = instruction_args[argc];
			*target = Variant();
			*target = Array(array, element_type, element_class, *instruction_args[argc + 1]);
			ADVANCE(5 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CONSTRUCT_DICTIONARY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int pairs = ip[2 + count];
			Dictionary dictionary;
			for (int i = 0; i < pairs; i++) {
				dictionary[*instruction_args[i * 2]] = *instruction_args[i * 2 + 1];
			}
			Variant *target = instruction_args[pairs * 2];
			*target = Variant();
			*target = dictionary;
			ADVANCE(3 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CONSTRUCT_TYPED_DICTIONARY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int pairs = ip[2 + count];
			const Variant::Type key_type = Variant::Type(ip[3 + count]);
			const StringName &key_class = _global_names_ptr[ip[4 + count]];
			const Variant::Type value_type = Variant::Type(ip[5 + count]);
			const StringName &value_class = _global_names_ptr[ip[6 + count]];
			Dictionary dictionary;
			for (int i = 0; i < pairs; i++) {
				dictionary[*instruction_args[i * 2]] = *instruction_args[i * 2 + 1];
			}
			Variant *target = instruction_args[pairs * 2];
			*target = Variant();
			*target = Dictionary(dictionary, key_type, key_class, *instruction_args[pairs * 2 + 1], value_type, value_class, *instruction_args[pairs * 2 + 2]);
			ADVANCE(7 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL)
	OPCODE(OPCODE_CALL_RETURN)
	OPCODE(OPCODE_CALL_ASYNC) {
		int advance_ = 0;
		do {
			const bool keep_result = *ip != OPCODE_CALL;
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			const StringName &method = _global_names_ptr[ip[3 + count]];
			Variant *base = instruction_args[argc];
			SAVE_IP();
			Variant result;
			Callable::CallError ce;
			// A call on a script instance finds the function through the instruction's cache, without
			// the object's call path (which would reach it first anyway). The callee borrows an owner
			// that this frame holds: its self, or a reference-counted object in one of its own slots,
			// which nothing but this frame can overwrite during the call.
			OVScriptInstance *callee_instance = nullptr;
			bool owner_held = false;
			if (method != ready_method_name() && method != free_method_name()) {
				const int base_word = ip[2 + argc];
				if (base_word == SLOT_SELF) {
					callee_instance = instance;
					owner_held = true;
				} else if (base->get_type() == Variant::OBJECT) {
					// A reference-counted object stays alive while a value holds it: no lookup of its id.
					const Variant::ObjData &data = VariantInternal::get_object_data(base);
					if (data.id.is_ref_counted() && data.obj != nullptr) {
						ScriptInstance *script_instance = data.obj->get_script_instance();
						if (script_instance != nullptr && script_instance->get_language() == OVScriptLanguage::get_singleton() && !script_instance->is_placeholder_instance()) {
							callee_instance = static_cast<OVScriptInstance *>(script_instance);
							owner_held = (base_word >> ADDRESS_BITS) == ADDRESS_STACK;
						}
					}
				}
			}
			OVScriptFunction *own = nullptr;
			if (callee_instance != nullptr) {
				own = find_call_target(callee_instance->script.ptr(), method, call_caches[ip[4 + count]]);
			}
			if (own != nullptr) {
				// The result is still empty: constructed in place, without the general assignment.
				memnew_placement(&result, Variant(own->_call(callee_instance, ARGS(0), argc, ce, nullptr, owner_held)));
			} else {
				base->callp(method, ARGS(0), argc, result, ce);
			}
			if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
				REPORT(call_error_message(base, method, ARGS(0), argc, ce));
			}
			if (keep_result) {
				move_into_slot(instruction_args[argc + 1], std::move(result));
			}
			ADVANCE(5 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_UTILITY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			const StringName function = _global_names_ptr[ip[3 + count]];
			SAVE_IP();
			Callable::CallError ce;
			Variant::call_utility_function(function, instruction_args[argc], ARGS(0), argc, ce);
			if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
				REPORT(call_error_message(nullptr, function, ARGS(0), argc, ce));
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_UTILITY_VALIDATED) {
		RESOLVE_INSTRUCTION_ARGS(count);
		const int argc = ip[2 + count];
		SAVE_IP();
		_utilities_ptr[ip[3 + count]](instruction_args[argc], ARGS(0), argc);
		CHECK_INSTANCE();
		NEXT(4 + count);
	}

	OPCODE(OPCODE_CALL_OVSCRIPT_UTILITY) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			SAVE_IP();
			Callable::CallError ce;
			Variant *result = instruction_args[argc];
			_script_utilities_ptr[ip[3 + count]](result, ARGS(0), argc, ce);
			if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
				// The language's functions put the text of their failure in the result.
				REPORT("Error calling built-in function: " + (result->get_type() == Variant::STRING ? result->operator String() : Variant::get_call_error_text(StringName(), ARGS(0), argc, ce)));
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_BUILTIN_TYPE_VALIDATED) {
		RESOLVE_INSTRUCTION_ARGS(count);
		const int argc = ip[2 + count];
		SAVE_IP();
		_builtin_methods_ptr[ip[3 + count]](instruction_args[argc], ARGS(0), argc, instruction_args[argc + 1]);
		CHECK_INSTANCE();
		NEXT(4 + count);
	}

	OPCODE(OPCODE_CALL_SUPER) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			const StringName &method = _global_names_ptr[ip[3 + count]];
			Variant *result = instruction_args[argc];
			SAVE_IP();
			Callable::CallError ce;
			bool called = false;
			OVScript *last = script;
			for (OVScript *base_script = script != nullptr ? script->base_ptr : nullptr; base_script != nullptr; base_script = base_script->base_ptr) {
				last = base_script;
				HashMap<StringName, OVScriptFunction *>::ConstIterator found = base_script->member_functions.find(method);
				if (found) {
					*result = found->value->call(instance, ARGS(0), argc, ce);
					called = true;
					break;
				}
			}
			if (!called) {
				OVScriptLanguage *language = OVScriptLanguage::get_singleton();
				if (language != nullptr && method == language->strings_init) {
					ADVANCE(4 + count);
				}
				MethodBind *bind = nullptr;
				if (last != nullptr && last->native.is_valid()) {
					bind = ClassDB::get_method(last->native->get_name(), method);
				}
				if (bind != nullptr) {
					if (instance == nullptr || ObjectDB::get_instance(instance->owner_id) == nullptr) {
						FAIL("Invalid super call to '" + String(method) + "': there is no instance.");
					}
					*result = bind->call(instance->owner, ARGS(0), argc, ce);
				} else {
					ce.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
				}
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				if (ce.error == Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT && (ce.argument < 0 || ce.argument >= argc || instruction_args[ce.argument] == nullptr)) {
					_err_print_error("_get_call_error", "modules/ovscript/ovscript_vm", 163, "Condition \"p_err.argument < 0 || p_argptrs[p_err.argument] == nullptr\" is true. Returning: \"Bug: Invalid CallError argument index or null pointer.\"", "Bug: Invalid CallError argument index or null pointer.");
					FAIL("Invalid super call to '" + String(method) + "'.");
				}
				FAIL("Invalid super call: " + Variant::get_call_error_text(instance != nullptr ? instance->owner : nullptr, method, ARGS(0), argc, ce));
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_METHOD_BIND)
	OPCODE(OPCODE_CALL_METHOD_BIND_RETURN) {
		int advance_ = 0;
		do {
			const bool keep_result = *ip == OPCODE_CALL_METHOD_BIND_RETURN;
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			MethodBind *method = _methods_ptr[ip[3 + count]];
			Variant *base = instruction_args[argc];
			bool freed = false;
			Object *object = object_of(base, freed);
			if (freed) {
				FAIL("Invalid call to function '" + String(method->get_name()) + "' in base 'previously freed'.");
			}
			SAVE_IP();
			Callable::CallError ce;
			Variant result = method->call(object, ARGS(0), argc, ce);
			if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
				REPORT(call_error_message(base, method->get_name(), ARGS(0), argc, ce));
			}
			if (keep_result) {
				*instruction_args[argc + 1] = std::move(result);
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_BUILTIN_STATIC) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const Variant::Type type = Variant::Type(ip[2 + count]);
			const StringName &method = _global_names_ptr[ip[3 + count]];
			const int argc = ip[4 + count];
			SAVE_IP();
			Callable::CallError ce;
			Variant::call_static(type, method, ARGS(0), argc, *instruction_args[argc], ce);
			if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
				REPORT(call_error_message(nullptr, method, ARGS(0), argc, ce));
			}
			ADVANCE(5 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_NATIVE_STATIC) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			MethodBind *method = _methods_ptr[ip[2 + count]];
			const int argc = ip[3 + count];
			SAVE_IP();
			Callable::CallError ce;
			*instruction_args[argc] = method->call(nullptr, ARGS(0), argc, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				if (ce.error == Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT && (ce.argument < 0 || ce.argument >= argc || instruction_args[ce.argument] == nullptr)) {
					_err_print_error("_get_call_error", "modules/ovscript/ovscript_vm", 163, "Condition \"p_err.argument < 0 || p_argptrs[p_err.argument] == nullptr\" is true. Returning: \"Bug: Invalid CallError argument index or null pointer.\"", "Bug: Invalid CallError argument index or null pointer.");
					FAIL("Invalid call to static function '" + String(method->get_name()) + "'.");
				}
				FAIL(call_error_message(nullptr, method->get_name(), ARGS(0), argc, ce));
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			MethodBind *method = _methods_ptr[ip[3 + count]];
			for (int i = 0; i < argc; i++) {
				if (instruction_args[i]->get_type() == Variant::OBJECT) {
					bool freed = false;
					instruction_args[i]->get_validated_object_with_check(freed);
					if (freed) {
						FAIL("Invalid call to function '" + String(method->get_name()) + "': argument " + itos(i + 1) + " is a previously freed instance.");
					}
				}
			}
			SAVE_IP();
			method->validated_call(nullptr, ARGS(0), instruction_args[argc]);
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			MethodBind *method = _methods_ptr[ip[3 + count]];
			for (int i = 0; i < argc; i++) {
				if (instruction_args[i]->get_type() == Variant::OBJECT) {
					bool freed = false;
					instruction_args[i]->get_validated_object_with_check(freed);
					if (freed) {
						FAIL("Invalid call to function '" + String(method->get_name()) + "': argument " + itos(i + 1) + " is a previously freed instance.");
					}
				}
			}
			*instruction_args[argc] = Variant();
			SAVE_IP();
			method->validated_call(nullptr, ARGS(0), nullptr);
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN)
	OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN) {
		int advance_ = 0;
		do {
			const bool has_return = *ip == OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN;
			RESOLVE_INSTRUCTION_ARGS(count);
			const int argc = ip[2 + count];
			MethodBind *method = _methods_ptr[ip[3 + count]];
			Variant *base = instruction_args[argc];
			// The engine method reads its object and object arguments without a test, so a null or freed
			// object is caught here, through its id.
			bool freed = false;
			Object *object = object_of(base, freed);
			if (unlikely(object == nullptr)) {
				FAIL("Invalid call to function '" + String(method->get_name()) + "' in base '" + (freed ? String("previously freed") : (base->get_type() == Variant::OBJECT ? String("null instance") : Variant::get_type_name(base->get_type()))) + "'.");
			}
			for (int i = 0; i < argc; i++) {
				if (instruction_args[i]->get_type() == Variant::OBJECT) {
					bool argument_freed = false;
					instruction_args[i]->get_validated_object_with_check(argument_freed);
					if (argument_freed) {
						FAIL("Invalid call to function '" + String(method->get_name()) + "': argument " + itos(i + 1) + " is a previously freed instance.");
					}
				}
			}
			SAVE_IP();
			if (has_return) {
				method->validated_call(object, ARGS(0), instruction_args[argc + 1]);
			} else {
				*instruction_args[argc + 1] = Variant();
				method->validated_call(object, ARGS(0), nullptr);
			}
			ADVANCE(4 + count);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_AWAIT) {
		int advance_ = 0;
		do {
			RESOLVE(awaited, 1);
			Variant awaited_value = *awaited;
			if (awaited->get_type() == Variant::OBJECT) {
				bool freed = false;
				Object *object = awaited->get_validated_object_with_check(freed);
				if (freed) {
					FAIL("Trying to await a previously freed instance.");
				}
				if (object != nullptr && object->has_class_ptr(OVScriptFunctionState::get_class_ptr_static())) {
					awaited_value = Signal(object, completed_name());
				}
			}
			if (awaited_value.get_type() != Variant::SIGNAL) {
				RESOLVE(target, 3);
				*target = awaited_value;
				ADVANCE(4);
			}

			Ref<OVScriptFunctionState> state;
			state.instantiate();
			state->function = this;
			state->state.stack.resize(frame_byte_size);
			Variant *saved = reinterpret_cast<Variant *>(state->state.stack.ptrw());
			for (int i = FIXED_SLOT_COUNT; i < frame_slots; i++) {
				memnew_placement(&saved[i], Variant(stack[i]));
			}
			state->state.stack_size = frame_slots;
			state->state.frame_byte_size = frame_byte_size;
			state->state.ip = int(ip - code) + 2;
			state->state.current_line = current_line;
			state->state.script = script;
			{
				OVScriptLanguage *language = OVScriptLanguage::get_singleton();
				if (language == nullptr || script == nullptr) {
					FAIL("Cannot await outside a loaded script.");
				}
				MutexLock lock(language->mutex);
				script->pending_func_states.add(&state->scripts_list);
				if (instance != nullptr) {
					state->state.instance = instance;
					instance->pending_func_states.add(&state->instances_list);
				} else {
					state->state.instance = nullptr;
				}
			}
			state->state.omitted_arguments = omitted_arguments;
			return_value = state;
			Signal signal = awaited_value;
			SAVE_IP();
			const Error connected = signal.connect(Callable(state.ptr(), signal_callback_name()).bind(return_value), Object::CONNECT_ONE_SHOT);
			if (connected != OK) {
				REPORT("Error connecting to signal '" + String(signal.get_name()) + "' during await.");
			}
			goto exit;
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_AWAIT_RESUME) {
		int advance_ = 0;
		do {
			if (p_state == nullptr) {
				FAIL("Invalid resume: the function was not resumed from an await.");
			}
			RESOLVE(target, 1);
			*target = p_state->result;
			ADVANCE(2);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CREATE_LAMBDA) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int captures_count = ip[2 + count];
			OVScriptFunction *lambda = _lambdas_ptr[ip[3 + count]];
			Vector<Variant> captures;
			captures.resize(captures_count);
			for (int i = 0; i < captures_count; i++) {
				captures.write[i] = *instruction_args[i];
			}
			Ref<OVScript> lambda_script = instance != nullptr ? instance->script : Ref<OVScript>(script);
			OVScriptLambdaCallable *callable = memnew(OVScriptLambdaCallable(lambda_script, lambda, captures));
			*instruction_args[captures_count] = Callable(callable);
			ADVANCE(4 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_CREATE_SELF_LAMBDA) {
		int advance_ = 0;
		do {
			RESOLVE_INSTRUCTION_ARGS(count);
			const int captures_count = ip[2 + count];
			OVScriptFunction *lambda = _lambdas_ptr[ip[3 + count]];
			if (instance == nullptr || ObjectDB::get_instance(instance->owner_id) == nullptr) {
				FAIL("Cannot create a lambda that uses 'self' without an instance.");
			}
			Vector<Variant> captures;
			captures.resize(captures_count);
			for (int i = 0; i < captures_count; i++) {
				captures.write[i] = *instruction_args[i];
			}
			OVScriptLambdaSelfCallable *callable;
			if (instance->base_ref_counted) {
				callable = memnew(OVScriptLambdaSelfCallable(Ref<RefCounted>(static_cast<RefCounted *>(instance->owner)), lambda, captures));
			} else {
				callable = memnew(OVScriptLambdaSelfCallable(instance->owner, lambda, captures));
			}
			*instruction_args[captures_count] = Callable(callable);
			ADVANCE(4 + count);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_JUMP) {
		ip = code + ip[1];
		DISPATCH();
	}

	OPCODE(OPCODE_JUMP_IF) {
		RESOLVE(condition, 1);
		if (condition->get_type() == Variant::BOOL ? *VariantInternal::get_bool(condition) : condition->booleanize()) {
			ip = code + ip[2];
			DISPATCH();
		}
		NEXT(3);
	}

	OPCODE(OPCODE_JUMP_IF_NOT) {
		RESOLVE(condition, 1);
		if (!(condition->get_type() == Variant::BOOL ? *VariantInternal::get_bool(condition) : condition->booleanize())) {
			ip = code + ip[2];
			DISPATCH();
		}
		NEXT(3);
	}

	OPCODE(OPCODE_JUMP_TO_DEF_ARGUMENT) {
		ip = code + _default_arg_ptr[omitted_arguments];
		DISPATCH();
	}

	OPCODE(OPCODE_JUMP_IF_SHARED) {
		RESOLVE(value, 1);
		if (value->is_shared()) {
			ip = code + ip[2];
			DISPATCH();
		}
		NEXT(3);
	}

	OPCODE(OPCODE_RETURN) {
		RESOLVE(value, 1);
		take_return_value(return_value, value, ip[1]);
		goto exit;
	}

	OPCODE(OPCODE_RETURN_TYPED_BUILTIN) {
		RESOLVE(value, 1);
		const Variant::Type type = Variant::Type(ip[2]);
		if (value->get_type() == type) {
			take_return_value(return_value, value, ip[1]);
		} else {
			Callable::CallError ce;
			if (Variant::can_convert_strict(value->get_type(), type)) {
				const Variant *one[1] = { value };
				Variant::construct(type, return_value, one, 1, ce);
			} else {
				Variant::construct(type, return_value, nullptr, 0, ce);
			}
		}
		goto exit;
	}

	OPCODE(OPCODE_RETURN_TYPED_ARRAY) {
		RESOLVE(value, 1);
		RESOLVE(script_value, 2);
		if (array_type_matches(value, Variant::Type(ip[3]), _global_names_ptr[ip[4]], *script_value)) {
			return_value = *value;
		} else {
			REPORT("Trying to return an array of type '" + typed_container_text(*value) + "' where an array of type 'Array[" + (_global_names_ptr[ip[4]].is_empty() ? Variant::get_type_name(Variant::Type(ip[3])) : String(_global_names_ptr[ip[4]])) + "]' is expected.");
		}
		goto exit;
	}

	OPCODE(OPCODE_RETURN_TYPED_DICTIONARY) {
		RESOLVE(value, 1);
		RESOLVE(key_script, 2);
		RESOLVE(value_script, 3);
		if (dictionary_type_matches(value, Variant::Type(ip[4]), _global_names_ptr[ip[5]], *key_script, Variant::Type(ip[6]), _global_names_ptr[ip[7]], *value_script)) {
			return_value = *value;
		} else {
			REPORT("Trying to return a dictionary of type '" + typed_container_text(*value) + "' where a differently typed dictionary is expected.");
		}
		goto exit;
	}

	OPCODE(OPCODE_RETURN_TYPED_NATIVE) {
		RESOLVE(value, 1);
		RESOLVE(class_value, 2);
		const OVScriptNativeClass *native_class = Object::cast_to<OVScriptNativeClass>(class_value->get_validated_object());
		if (value->get_type() == Variant::NIL) {
			return_value = *value;
		} else if (value->get_type() == Variant::OBJECT) {
			bool freed = false;
			Object *object = value->get_validated_object_with_check(freed);
			if (freed) {
				FAIL("Trying to return a previously freed instance.");
			}
			if (object == nullptr || (native_class != nullptr && ClassDB::is_parent_class(object->get_class_name(), native_class->get_name()))) {
				return_value = *value;
			} else {
				REPORT("Trying to return value of type '" + type_name_of(*value) + "' from a function whose return type is '" + (native_class != nullptr ? String(native_class->get_name()) : String("Object")) + "'.");
			}
		} else {
			REPORT("Trying to return value of type '" + type_name_of(*value) + "' from a function whose return type is '" + (native_class != nullptr ? String(native_class->get_name()) : String("Object")) + "'.");
		}
		goto exit;
	}

	OPCODE(OPCODE_RETURN_TYPED_SCRIPT) {
		RESOLVE(value, 1);
		RESOLVE(script_value, 2);
		const Script *required = Object::cast_to<Script>(script_value->get_validated_object());
		if (value->get_type() == Variant::NIL) {
			return_value = *value;
		} else if (value->get_type() == Variant::OBJECT) {
			bool freed = false;
			Object *object = value->get_validated_object_with_check(freed);
			if (freed) {
				FAIL("Trying to return a previously freed instance.");
			}
			if (object == nullptr || script_chain_has(object, required)) {
				return_value = *value;
			} else {
				REPORT("Trying to return value of type '" + type_name_of(*value) + "' from a function that returns another script type.");
			}
		} else {
			REPORT("Trying to return value of type '" + type_name_of(*value) + "' from a function that returns a script type.");
		}
		goto exit;
	}

	// Iteration. Begin instructions: counter, container, iterator, end position.

	OPCODE(OPCODE_ITERATE_BEGIN) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			SAVE_IP();
			*counter = Variant();
			bool valid = true;
			if (!container->iter_init(*counter, valid)) {
				if (!valid) {
					REPORT("Unable to iterate on object of type '" + type_name_of(*container) + "'.");
				}
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			*iterator = container->iter_get(*counter, valid);
			ADVANCE(5);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_INT) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const int64_t size = *VariantInternal::get_int(container);
		*counter = int64_t(0);
		if (size <= 0) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = int64_t(0);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_FLOAT) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const double size = *VariantInternal::get_float(container);
		*counter = 0.0;
		if (!(size > 0.0)) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = 0.0;
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const Vector2 &bounds = *VariantInternal::get_vector2(container);
		*counter = double(bounds.x);
		if (!(bounds.y > bounds.x)) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = double(bounds.x);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2I) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const Vector2i &bounds = *VariantInternal::get_vector2i(container);
		*counter = int64_t(bounds.x);
		if (!(bounds.x < bounds.y)) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = int64_t(bounds.x);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const Vector3 &range = *VariantInternal::get_vector3(container);
		*counter = double(range.x);
		const bool starts = range.x != range.y && (range.x < range.y ? range.z > 0 : range.z < 0);
		if (!starts) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = double(range.x);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3I) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const Vector3i &range = *VariantInternal::get_vector3i(container);
		*counter = int64_t(range.x);
		const bool starts = range.x != range.y && (range.x < range.y ? range.z > 0 : range.z < 0);
		if (!starts) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = int64_t(range.x);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_STRING) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const String &text = *VariantInternal::get_string(container);
		*counter = int64_t(0);
		if (text.is_empty()) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = text.substr(0, 1);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_DICTIONARY) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			const Dictionary &dictionary = *VariantInternal::get_dictionary(container);
			if (dictionary.is_empty()) {
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			const Variant first = dictionary.next(nullptr) != nullptr ? *dictionary.next(nullptr) : Variant();
			*counter = first;
			*iterator = first;
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ITERATE_BEGIN_ARRAY) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		const Array &array = *VariantInternal::get_array(container);
		*counter = int64_t(0);
		if (array.is_empty()) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = array[0];
		NEXT(5);
	}

#define OVS_ITERATE_BEGIN_PACKED(m_opcode, m_element)          \
	OPCODE(m_opcode) {                                         \
		RESOLVE(counter, 1);                                   \
		RESOLVE(container, 2);                                 \
		const Vector<m_element> &array = *packed_of<m_element>(container); \
		*counter = int64_t(0);                                 \
		if (array.is_empty()) {                                \
			ip = code + ip[4];                                 \
			DISPATCH();                                        \
		}                                                      \
		RESOLVE(iterator, 3);                                  \
		write_packed_element<m_element>(iterator, array[0]);   \
		NEXT(5);                                               \
	}

	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY, uint8_t)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY, int32_t)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY, int64_t)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY, float)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY, double)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY, String)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY, Vector2)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY, Vector3)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY, Color)
	OVS_ITERATE_BEGIN_PACKED(OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY, Vector4)
#undef OVS_ITERATE_BEGIN_PACKED

	OPCODE(OPCODE_ITERATE_BEGIN_OBJECT) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			bool freed = false;
			Object *object = object_of(container, freed);
			if (object == nullptr) {
				FAIL(freed ? String("Trying to iterate over a previously freed instance.") : String("Trying to iterate over a null instance."));
			}
			SAVE_IP();
			*counter = Variant();
			Variant value;
			Callable::CallError ce;
			if (!object_iterator_step(object, iter_init_name(), *counter, value, ce)) {
				if (ce.error != Callable::CallError::CALL_OK) {
					REPORT("Unable to iterate on object of type '" + type_name_of(*container) + "': " + Variant::get_call_error_text(object, iter_init_name(), nullptr, 1, ce));
				}
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			*iterator = std::move(value);
			ADVANCE(5);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_ITERATE) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			SAVE_IP();
			bool valid = true;
			if (!container->iter_next(*counter, valid)) {
				if (!valid) {
					REPORT("Unable to iterate on object of type '" + type_name_of(*container) + "'.");
				}
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			*iterator = container->iter_get(*counter, valid);
			ADVANCE(5);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_ITERATE_INT) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		int64_t *position = VariantInternal::get_int(counter);
		const int64_t size = *VariantInternal::get_int(container);
		(*position)++;
		if (*position >= size) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<int64_t>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_FLOAT) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		double *position = VariantInternal::get_float(counter);
		const double size = *VariantInternal::get_float(container);
		*position += 1.0;
		if (*position >= size) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<double>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_VECTOR2) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		double *position = VariantInternal::get_float(counter);
		const Vector2 &bounds = *VariantInternal::get_vector2(container);
		*position += 1.0;
		if (*position >= double(bounds.y)) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<double>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_VECTOR2I) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		int64_t *position = VariantInternal::get_int(counter);
		const Vector2i &bounds = *VariantInternal::get_vector2i(container);
		(*position)++;
		if (*position >= int64_t(bounds.y)) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<int64_t>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_VECTOR3) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		double *position = VariantInternal::get_float(counter);
		const Vector3 &range = *VariantInternal::get_vector3(container);
		const double step = double(range.z);
		*position += step;
		if ((step < 0 && *position <= double(range.y)) || (step > 0 && *position >= double(range.y))) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<double>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_VECTOR3I) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		int64_t *position = VariantInternal::get_int(counter);
		const Vector3i &range = *VariantInternal::get_vector3i(container);
		const int64_t step = int64_t(range.z);
		*position += step;
		if ((step < 0 && *position <= int64_t(range.y)) || (step > 0 && *position >= int64_t(range.y))) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		write_typed<int64_t>(iterator, *position);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_STRING) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		int64_t *position = VariantInternal::get_int(counter);
		const String &text = *VariantInternal::get_string(container);
		(*position)++;
		if (*position >= text.length()) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = text.substr(*position, 1);
		NEXT(5);
	}

	OPCODE(OPCODE_ITERATE_DICTIONARY) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			const Dictionary &dictionary = *VariantInternal::get_dictionary(container);
			const Variant *next = dictionary.next(counter);
			if (next == nullptr) {
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			const Variant key = *next;
			*counter = key;
			*iterator = key;
			ADVANCE(5);
		} while (false);
		NEXT(advance_);
	}

	OPCODE(OPCODE_ITERATE_ARRAY) {
		RESOLVE(counter, 1);
		RESOLVE(container, 2);
		int64_t *position = VariantInternal::get_int(counter);
		const Array &array = *VariantInternal::get_array(container);
		(*position)++;
		if (*position >= array.size()) {
			ip = code + ip[4];
			DISPATCH();
		}
		RESOLVE(iterator, 3);
		*iterator = array[*position];
		NEXT(5);
	}

#define OVS_ITERATE_PACKED(m_opcode, m_element)                \
	OPCODE(m_opcode) {                                         \
		RESOLVE(counter, 1);                                   \
		RESOLVE(container, 2);                                 \
		int64_t *position = VariantInternal::get_int(counter); \
		const Vector<m_element> &array = *packed_of<m_element>(container); \
		(*position)++;                                         \
		if (*position >= array.size()) {                       \
			ip = code + ip[4];                                 \
			DISPATCH();                                        \
		}                                                      \
		RESOLVE(iterator, 3);                                  \
		write_packed_element<m_element>(iterator, array[*position]); \
		NEXT(5);                                               \
	}

	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_BYTE_ARRAY, uint8_t)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_INT32_ARRAY, int32_t)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_INT64_ARRAY, int64_t)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_FLOAT32_ARRAY, float)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_FLOAT64_ARRAY, double)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_STRING_ARRAY, String)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_VECTOR2_ARRAY, Vector2)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_VECTOR3_ARRAY, Vector3)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_COLOR_ARRAY, Color)
	OVS_ITERATE_PACKED(OPCODE_ITERATE_PACKED_VECTOR4_ARRAY, Vector4)
#undef OVS_ITERATE_PACKED

	OPCODE(OPCODE_ITERATE_OBJECT) {
		int advance_ = 0;
		do {
			RESOLVE(counter, 1);
			RESOLVE(container, 2);
			bool freed = false;
			Object *object = object_of(container, freed);
			if (object == nullptr) {
				FAIL(freed ? String("Trying to iterate over a previously freed instance.") : String("Trying to iterate over a null instance."));
			}
			SAVE_IP();
			Variant value;
			Callable::CallError ce;
			if (!object_iterator_step(object, iter_next_name(), *counter, value, ce)) {
				if (ce.error != Callable::CallError::CALL_OK) {
					REPORT("Unable to iterate on object of type '" + type_name_of(*container) + "': " + Variant::get_call_error_text(object, iter_next_name(), nullptr, 1, ce));
				}
				JUMP_TO(ip[4]);
			}
			RESOLVE(iterator, 3);
			*iterator = std::move(value);
			ADVANCE(5);
		} while (false);
		CHECK_INSTANCE();
		NEXT(advance_);
	}

	OPCODE(OPCODE_STORE_GLOBAL) {
		RESOLVE(target, 1);
		const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		*target = language->get_global_array()[ip[2]];
		NEXT(3);
	}

	OPCODE(OPCODE_STORE_NAMED_GLOBAL) {
		int advance_ = 0;
		do {
			RESOLVE(target, 1);
			const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
			const StringName &global = _global_names_ptr[ip[2]];
			HashMap<StringName, Variant>::ConstIterator found = language->get_named_globals_map().find(global);
			if (!found) {
				FAIL("Identifier '" + String(global) + "' is not a named global any more.");
			}
			*target = found->value;
			ADVANCE(3);
		} while (false);
		NEXT(advance_);
	}

#define OVS_TYPE_ADJUST_KEEPING(m_opcode, m_type)   \
	OPCODE(m_opcode) {                              \
		RESOLVE(slot, 1);                           \
		if (slot->get_type() != m_type) {           \
			adjust_slot(slot, m_type);              \
		}                                           \
		NEXT(2);                                    \
	}
#define OVS_TYPE_ADJUST_REPLACING(m_opcode, m_type) \
	OPCODE(m_opcode) {                              \
		RESOLVE(slot, 1);                           \
		adjust_slot(slot, m_type);                  \
		NEXT(2);                                    \
	}

	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_BOOL, Variant::BOOL)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_INT, Variant::INT)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_FLOAT, Variant::FLOAT)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_STRING, Variant::STRING)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR2, Variant::VECTOR2)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR2I, Variant::VECTOR2I)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_RECT2, Variant::RECT2)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_RECT2I, Variant::RECT2I)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR3, Variant::VECTOR3)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR3I, Variant::VECTOR3I)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_TRANSFORM2D, Variant::TRANSFORM2D)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR4, Variant::VECTOR4)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_VECTOR4I, Variant::VECTOR4I)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_PLANE, Variant::PLANE)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_QUATERNION, Variant::QUATERNION)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_AABB, Variant::AABB)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_BASIS, Variant::BASIS)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_TRANSFORM3D, Variant::TRANSFORM3D)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_PROJECTION, Variant::PROJECTION)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_COLOR, Variant::COLOR)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_STRING_NAME, Variant::STRING_NAME)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_NODE_PATH, Variant::NODE_PATH)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_RID, Variant::RID)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_OBJECT, Variant::OBJECT)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_CALLABLE, Variant::CALLABLE)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_SIGNAL, Variant::SIGNAL)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_DICTIONARY, Variant::DICTIONARY)
	OVS_TYPE_ADJUST_KEEPING(OPCODE_TYPE_ADJUST_ARRAY, Variant::ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_BYTE_ARRAY, Variant::PACKED_BYTE_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_INT64_ARRAY, Variant::PACKED_INT64_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT32_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_FLOAT64_ARRAY, Variant::PACKED_FLOAT64_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_STRING_ARRAY, Variant::PACKED_STRING_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR2_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR3_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_COLOR_ARRAY, Variant::PACKED_COLOR_ARRAY)
	OVS_TYPE_ADJUST_REPLACING(OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY, Variant::PACKED_VECTOR4_ARRAY)
#undef OVS_TYPE_ADJUST_KEEPING
#undef OVS_TYPE_ADJUST_REPLACING

	OPCODE(OPCODE_ASSERT) {
		NEXT(3);
	}

	OPCODE(OPCODE_BREAKPOINT) {
		NEXT(1);
	}

	OPCODE(OPCODE_LINE) {
		current_line = ip[1];
		if (unlikely(EngineDebugger::is_active())) {
			SAVE_IP();
			line_debug_step(this, current_line);
			CHECK_INSTANCE();
		}
		NEXT(2);
	}

	OPCODE(OPCODE_END) {
		goto exit;
	}

no_instance_error:
	error_text = "Invalid access to a member variable or property: the function runs without an instance.";

runtime_error:
	report_runtime_error(this, code, ip, error_text);

exit:
	(void)current_line;
	for (int i = FIXED_SLOT_COUNT; i < frame_slots; i++) {
		stack[i].~Variant();
	}
	stack[SLOT_NIL].~Variant();
	if (!class_borrowed) {
		stack[SLOT_CLASS].~Variant();
	}
	if (!self_borrowed) {
		stack[SLOT_SELF].~Variant();
	}
	if (p_state != nullptr) {
		p_state->stack_size = 0;
	}
	tls_frame_top = frame_record.prev;
	tls_call_depth--;
	return return_value;

#undef OVS_OPCODES
#undef DISPATCH
#undef NEXT
#undef OPCODE
#undef ADVANCE
#undef JUMP_TO
#undef RESOLVE
#undef RESOLVE_INSTRUCTION_ARGS
#undef ARGS
#undef SAVE_IP
#undef CHECK_INSTANCE
#undef FAIL
#undef REPORT
}
