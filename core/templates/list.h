#pragma once

// `List`: the doubly linked list.
//
// An empty list is one null pointer: the header (first, last, count) is allocated with the first
// element and freed again with the last. Each element is allocated on its own and stays at its
// address until erased, so element pointers serve as stable handles that erase in constant time.
// Every element records the header of its list, which lets erase refuse an element of another list.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <type_traits>

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

	public:
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }
		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ T *operator->() { return &value; }
		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ void set(const T &p_value) { value = p_value; }

		explicit Element(const T &p_value) :
				value(p_value) {}
	};

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		bool erase(Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}

			memdelete_allocator<Element, A>(p_I);
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	// Orders element pointers by their values.
	template <typename C>
	struct AuxiliaryComparator {
		C compare;
		_FORCE_INLINE_ bool operator()(const Element *p_a, const Element *p_b) const { return compare(p_a->value, p_b->value); }
	};

	void _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(_Data, A);
			CRASH_COND_MSG(_data == nullptr, "Out of memory.");
		}
	}

	void _copy_from(const List &p_other) {
		for (const Element *it = p_other.front(); it; it = it->next()) {
			push_back(it->value);
		}
	}

public:
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }
	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }

	Element *push_back(const T &p_value) {
		_ensure_data();

		Element *n = memnew_allocator(Element(p_value), A);
		CRASH_COND_MSG(n == nullptr, "Out of memory.");
		n->prev_ptr = _data->last;
		n->next_ptr = nullptr;
		n->data = _data;

		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	Element *push_front(const T &p_value) {
		_ensure_data();

		Element *n = memnew_allocator(Element(p_value), A);
		CRASH_COND_MSG(n == nullptr, "Out of memory.");
		n->prev_ptr = nullptr;
		n->next_ptr = _data->first;
		n->data = _data;

		if (_data->first) {
			_data->first->prev_ptr = n;
		}
		_data->first = n;
		if (!_data->last) {
			_data->last = n;
		}
		_data->size_cache++;
		return n;
	}

	// False for a null element, an empty list or an element of another list (the last reported).
	bool erase(Element *p_I) {
		if (_data && p_I) {
			const bool ret = _data->erase(p_I);
			if (_data->size_cache == 0) {
				memdelete_allocator<_Data, A>(_data);
				_data = nullptr;
			}
			return ret;
		}
		return false;
	}

	void clear() {
		while (front()) {
			erase(front());
		}
	}

	// The value at a position, reached by walking from the first element. Out of range is fatal.
	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	/* Sorting: the elements are reordered, the values stay where they are. */

	void sort() { sort_custom<_DefaultComparator<T>>(); }

	// Sorts pointers to the elements in a temporary array, then relinks the elements in that order.
	// The sort never leaves the array, whatever the comparator answers; with Validate it also
	// reports a comparator that is not a consistent order.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		const int s = size();
		if (s < 2) {
			return;
		}

		Element **aux_buffer = memnew_arr(Element *, s);
		if (aux_buffer == nullptr) {
			return; // The array allocation has reported the failure.
		}
		int idx = 0;
		for (Element *E = front(); E; E = E->next_ptr) {
			aux_buffer[idx++] = E;
		}

		SortArray<Element *, AuxiliaryComparator<C>, Validate> sorter { AuxiliaryComparator<C> { C { std::forward<Args>(p_args)... } } };
		sorter.sort(aux_buffer, s);

		_data->first = aux_buffer[0];
		_data->last = aux_buffer[s - 1];
		for (int i = 0; i < s; i++) {
			aux_buffer[i]->prev_ptr = i > 0 ? aux_buffer[i - 1] : nullptr;
			aux_buffer[i]->next_ptr = i + 1 < s ? aux_buffer[i + 1] : nullptr;
		}

		memdelete_arr(aux_buffer);
	}

	/* Iteration. */

	template <bool IS_CONST>
	struct IteratorBase {
		using E = std::conditional_t<IS_CONST, const Element, Element>;
		using R = std::conditional_t<IS_CONST, const T, T>;

		_FORCE_INLINE_ R &operator*() const { return element->get(); }
		_FORCE_INLINE_ R *operator->() const { return &element->get(); }
		_FORCE_INLINE_ IteratorBase &operator++() {
			element = element->next();
			return *this;
		}
		_FORCE_INLINE_ IteratorBase &operator--() {
			element = element->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorBase &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const IteratorBase &p_other) const { return element != p_other.element; }

		_FORCE_INLINE_ IteratorBase(E *p_element) :
				element(p_element) {}
		_FORCE_INLINE_ IteratorBase() {}

	private:
		E *element = nullptr;
	};

	using Iterator = IteratorBase<false>;
	using ConstIterator = IteratorBase<true>;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	/* Construction. */

	void operator=(const List &p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_copy_from(p_other);
	}

	List(const List &p_other) { _copy_from(p_other); }

	List() {}

	~List() {
		clear();
		if (_data) {
			// Only an inconsistent header is left after clear(): it is reported and not freed.
			ERR_FAIL_COND(_data->size_cache);
			memdelete_allocator<_Data, A>(_data);
		}
	}
};
