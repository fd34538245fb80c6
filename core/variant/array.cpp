// Array: the shared record and its handles, typing, the read-only state, element access and change,
// assignment between element types, equality, ordering, hashing and iteration. Searching, sorting
// and the arrays derived from an array are in array_search.cpp and array_derived.cpp.

#include "core/variant/array.h"

#include "core/variant/array_private.h"
#include "core/variant/container_walk.h"
#include "core/variant/variant.h"

/* Sharing the record. */

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	// A record whose count reached 0 is being destroyed and must not be taken again.
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (_p == nullptr) {
		return;
	}
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

Array &Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return *this;
	}
	_ref(p_array);
	return *this;
}

Array::Array(const Array &p_from) {
	_p = nullptr;
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source was being destroyed; a handle always has a record, so it gets a new one.
		_p = memnew(ArrayPrivate);
	}
}

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
}

Array::Array() {
	_p = memnew(ArrayPrivate);
}

Array::~Array() {
	_unref();
}

/* Queries. */

uint64_t Array::id() const {
	return uint64_t(uintptr_t(_p));
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

ContainerType Array::get_element_type() const {
	return _p->typed.get_container_type();
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	// A null Object value when no script is required.
	return Variant(static_cast<const Object *>(_p->typed.script.ptr()));
}

/* The read-only state. */

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

Array Array::create_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

/* Element access. */

Variant &Array::_element_or_report(int p_idx) {
	if (_p->read_only) {
		// Writes through the reference land in the scratch value, never in the array.
		*_p->read_only = _p->array[p_idx];
		return *_p->read_only;
	}
	return _p->array.write[p_idx];
}

const Variant &Array::_const_element_or_report(int p_idx) const {
	if (_p->read_only) {
		*_p->read_only = _p->array[p_idx];
		return *_p->read_only;
	}
	return _p->array[p_idx];
}

bool Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "set"), false);
	_p->array.write[p_idx] = std::move(value);
	return true;
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[0];
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[_p->array.size() - 1];
}

/* Adding and removing. */

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (likely(_p->typed.type == Variant::NIL)) {
		_p->array.push_back(p_value); // Every value passes unchanged: no copy needed.
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, value);
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	// Shared with the source until a conversion writes into it; nothing is appended unless every
	// element passes.
	Vector<Variant> validated_array = p_array._p->array;
	if (_p->typed.type != Variant::NIL) {
		for (int i = 0; i < validated_array.size(); ++i) {
			ERR_FAIL_COND(!_p->typed.validate(validated_array.write[i], "append_array"));
		}
	}
	_p->array.append_array(validated_array);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);
	return _p->array.insert(p_pos, value);
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	// Plain equality: unlike the searches, a String does not remove a StringName of the same text.
	const int index = _p->array.find(value);
	if (index >= 0) {
		_p->array.remove_at(index);
	}
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.remove_at(p_pos);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const int old_size = _p->array.size();
	const Error err = _p->array.resize(p_new_size);
	if (err != OK) {
		return err;
	}
	// New elements are Nil; a typed array other than Object gives them its type's default value.
	const Variant::Type type = _p->typed.type;
	if (type != Variant::NIL && type != Variant::OBJECT && p_new_size > old_size) {
		const Variant initial = container_type_default_value(type);
		Variant *data = _p->array.ptrw();
		// Containers and packed arrays (the types from Dictionary on) share their records when a
		// value is copied, so each new element gets a record of its own.
		const bool fresh_per_element = type >= Variant::DICTIONARY;
		for (int i = old_size; i < p_new_size; i++) {
			data[i] = fresh_per_element ? container_type_default_value(type) : initial;
		}
	}
	return OK;
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int last = _p->array.size() - 1;
	const Variant ret = _p->array[last];
	_p->array.resize(last);
	return ret;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const Variant ret = _p->array[0];
	_p->array.remove_at(0);
	return ret;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		p_pos += _p->array.size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(),
	        "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(_p->array.size()) + " elements). Leaving the array untouched and returning `null`.");
	const Variant ret = _p->array[p_pos];
	_p->array.remove_at(p_pos);
	return ret;
}

/* Typing and assignment. */

void Array::set_typed(const ContainerType &p_element_type) {
	set_typed(p_element_type.builtin_type, p_element_type.class_name, Variant(p_element_type.script));
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	// A value that holds no Script (or a freed one) counts as no script.
	const Ref<Script> script = p_script;
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");
	// Type numbers come from scripts and files; one past the last type would index the type tables.
	ERR_FAIL_UNSIGNED_INDEX(p_type, uint32_t(Variant::VARIANT_MAX));

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.where = "TypedArray";
}

static String array_assign_cannot_message(Variant::Type p_from, Variant::Type p_to) {
	return "Cannot assign contents of \"Array[" + Variant::get_type_name(p_from) + "]\" to \"Array[" + Variant::get_type_name(p_to) + "]\".";
}

static String array_assign_index_message(int p_index, Variant::Type p_from, Variant::Type p_to) {
	return "Unable to convert array index " + itos(p_index) + " from \"" + Variant::get_type_name(p_from) + "\" to \"" + Variant::get_type_name(p_to) + "\".";
}

void Array::assign(const Array &p_array) {
	// Replacing the contents is a change like any other: a read-only array keeps what it holds.
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &typed_src = p_array._p->typed;

	if (typed == typed_src || typed.type == Variant::NIL || (typed_src.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed.can_reference(typed_src))) {
		// Every source element is acceptable as it stands: share the buffer.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int size = p_array._p->array.size();

	if ((typed_src.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_src.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed_src.can_reference(typed))) {
		// The elements may or may not be acceptable objects: check each, then share the buffer.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == Variant::NIL) {
				continue;
			}
			if (element.get_type() != Variant::OBJECT || !typed.validate_object(element, "assign")) {
				ERR_FAIL_MSG(array_assign_index_message(i, element.get_type(), typed.type));
			}
		}
		_p->array = p_array._p->array;
		return;
	}

	if (typed_src.type == Variant::OBJECT || typed.type == Variant::OBJECT) {
		// Objects never convert to other types, nor other types to objects.
		ERR_FAIL_MSG(array_assign_cannot_message(typed_src.type, typed.type));
	}

	Vector<Variant> array;
	array.resize(size);
	Variant *data = array.ptrw();

	if (typed_src.type == Variant::NIL) {
		// Untyped source: each element on its own merits.
		for (int i = 0; i < size; i++) {
			const Variant *value = source + i;
			if (value->get_type() == typed.type) {
				data[i] = *value;
				continue;
			}
			if (!Variant::can_convert_strict(value->get_type(), typed.type)) {
				ERR_FAIL_MSG(array_assign_index_message(i, value->get_type(), typed.type));
			}
			Callable::CallError ce;
			Variant::construct(typed.type, data[i], &value, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, array_assign_index_message(i, value->get_type(), typed.type));
		}
	} else if (Variant::can_convert_strict(typed_src.type, typed.type)) {
		// Typed source: the whole type converts, element by element.
		for (int i = 0; i < size; i++) {
			const Variant *value = source + i;
			Callable::CallError ce;
			Variant::construct(typed.type, data[i], &value, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, array_assign_index_message(i, value->get_type(), typed.type));
		}
	} else {
		ERR_FAIL_MSG(array_assign_cannot_message(typed_src.type, typed.type));
	}

	_p->array = array;
}

/* Equality, ordering and hashing. */

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int size = a1.size();
	if (size != a2.size()) {
		return false;
	}
	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return true;
	}

	ContainerWalk walk(ContainerWalk::KIND_EQUAL, _p, p_array._p, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return *remembered;
	}
	bool equal = true;
	recursion_count++;
	for (int i = 0; i < size; i++) {
		if (!a1[i].hash_compare(a2[i], recursion_count, false)) {
			equal = false;
			break;
		}
	}
	walk.remember(equal);
	return equal;
}

bool Array::operator<(const Array &p_array) const {
	// Nested arrays are ordered through the value operators, which carry no depth: the depth is the
	// number of array orderings this thread is already inside. Arrays that hold themselves would
	// otherwise descend until the stack runs out. Past the limit the two count as equal.
	const int recursion_count = int(ContainerWalk::get_active_count(ContainerWalk::KIND_LESS));
	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return false;
	}
	ContainerWalk walk(ContainerWalk::KIND_LESS, _p, p_array._p, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return *remembered;
	}

	// Read straight from the buffers: the same values the element access gives, without touching
	// the scratch value of a read-only array.
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int a_len = a1.size();
	const int b_len = a2.size();
	const int min_cmp = MIN(a_len, b_len);
	bool less = a_len < b_len;
	for (int i = 0; i < min_cmp; i++) {
		if (a1[i] < a2[i]) {
			less = true;
			break;
		} else if (a2[i] < a1[i]) {
			less = false;
			break;
		}
	}
	walk.remember(less);
	return less;
}

bool Array::operator<=(const Array &p_array) const {
	return !operator>(p_array);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

static_assert(hash_murmur3_one_32(Variant::ARRAY) == 0x4516F40E, "The hash of an array starts from its type number.");

uint32_t Array::recursive_hash(int recursion_count) const {
	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	ContainerWalk walk(ContainerWalk::KIND_HASH, _p, nullptr, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return uint32_t(int64_t(*remembered));
	}
	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
	recursion_count++;
	for (const Variant &element : _p->array) {
		h = hash_murmur3_one_32(element.recursive_hash(recursion_count), h);
	}
	h = hash_fmix32(h);
	walk.remember(int64_t(h));
	return h;
}
