#pragma once

// Array: the general sequence of values. A handle on a shared record; copying the handle shares the
// record, so a change through one handle is seen through all of them. The elements live in a
// copy-on-write vector, so separate records may share one element buffer until one of them writes.
// An array may carry an element type, which every value entering it is checked against, and may be
// made read-only, after which element access hands out copies.

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <climits>

class ArrayPrivate;
class Callable;
class Object;
class StringName;
class Variant;
struct ContainerType;

// The leading fields of an array's shared record: the ones that the size and element access read.
// The record itself (ArrayPrivate, seen only by the array's own sources) derives from this as its
// only base and adds the element type. Keeping these fields visible lets the element access be
// inlined into the loops that walk arrays.
class ArrayPrivateElements {
public:
	// The handles that share the record; the last one to let go frees it.
	SafeRefCount refcount;
	// The elements, in a copy-on-write buffer that several records may share until one writes.
	Vector<Variant> array;
	// Null while writable. Once set the array is read-only for good, and element access hands out
	// copies through this one scratch value instead of references to the elements.
	Variant *read_only = nullptr;
};

class Array {
	mutable ArrayPrivate *_p;
	void _ref(const Array &p_from) const;
	void _unref() const;

	// The record's leading fields. The record is an ArrayPrivateElements at its own address (its
	// only base, without virtual functions), which array_private.h checks.
	_FORCE_INLINE_ ArrayPrivateElements *_elements() const { return reinterpret_cast<ArrayPrivateElements *>(_p); }
	// The element access of a read-only array (a copy in the scratch value) or of an index out of
	// range (a fatal report), the cases that the inlined access leaves to these.
	Variant &_element_or_report(int p_idx);
	const Variant &_const_element_or_report(int p_idx) const;

public:
	// An element position and the record's read-only scratch value (null for a writable array).
	// Reading through an iterator of a read-only array copies the element into the scratch value.
	struct ConstIterator {
		_FORCE_INLINE_ const Variant &operator*() const;
		_FORCE_INLINE_ const Variant *operator->() const;
		_FORCE_INLINE_ ConstIterator &operator++();
		_FORCE_INLINE_ ConstIterator &operator--();
		bool operator==(const ConstIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const ConstIterator &p_other) const { return element_ptr != p_other.element_ptr; }

		ConstIterator(const Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}
		ConstIterator() {}

	private:
		const Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ Variant &operator*() const;
		_FORCE_INLINE_ Variant *operator->() const;
		_FORCE_INLINE_ Iterator &operator++();
		_FORCE_INLINE_ Iterator &operator--();
		bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }
		operator ConstIterator() const { return ConstIterator(element_ptr, read_only); }

		Iterator(Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}
		Iterator() {}

	private:
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	// Element access and iteration need the complete value type: array_inline.h, which variant.h
	// includes at its end, defines them.
	_FORCE_INLINE_ Iterator begin();
	_FORCE_INLINE_ Iterator end();
	_FORCE_INLINE_ ConstIterator begin() const;
	_FORCE_INLINE_ ConstIterator end() const;

	_FORCE_INLINE_ Variant &operator[](int p_idx);
	_FORCE_INLINE_ const Variant &operator[](int p_idx) const;

	// False, with a report, when the array is read-only or its element type refuses the value.
	bool set(int p_idx, const Variant &p_value);
	_FORCE_INLINE_ const Variant &get(int p_idx) const;

	_FORCE_INLINE_ int size() const { return int(_elements()->array.size()); }
	_FORCE_INLINE_ bool is_empty() const { return _elements()->array.is_empty(); }
	void clear();

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int recursion_count) const;
	Array &operator=(const Array &p_array);

	void assign(const Array &p_array);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void append_array(const Array &p_array);
	Error resize(int p_new_size);

	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	void fill(const Variant &p_value);

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	void sort();
	void sort_custom(const Callable &p_callable);
	void shuffle();
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	void reverse();

	int find(const Variant &p_value, int p_from = 0) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;

	void erase(const Variant &p_value);

	void push_front(const Variant &p_value);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	Array duplicate(bool p_deep = false) const;
	Array recursive_duplicate(bool p_deep, int recursion_count) const;

	Array slice(int p_begin, int p_end = INT_MAX, int p_step = 1, bool p_deep = false) const;
	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;

	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	Variant min() const;
	Variant max() const;

	// Identifies the record: two handles have the same id exactly when they share one.
	uint64_t id() const;

	bool is_same_typed(const Array &p_other) const;
	bool is_same_instance(const Array &p_other) const;

	ContainerType get_element_type() const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;

	void set_typed(const ContainerType &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);

	bool is_typed() const;
	void make_read_only();
	_FORCE_INLINE_ bool is_read_only() const { return _elements()->read_only != nullptr; }
	static Array create_read_only();

	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(const Array &p_from);
	Array();
	~Array();
};
