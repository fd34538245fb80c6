#pragma once

// `RBSet`: the ordered set, a red-black tree of keys. It shares the tree machinery of `RBMap`
// (`RBTreeBase`, rb_map.cpp) and differs only in carrying a key without a value.

#include "core/templates/rb_map.h"

template <typename T, typename C = Comparator<T>, typename A = DefaultAllocator>
class RBSet : public RBTreeBase {
public:
	class Element : public RBTreeNode {
		friend class RBSet<T, C, A>;
		T value;

	public:
		explicit Element(const T &p_value) :
				value(p_value) {}

		_FORCE_INLINE_ const Element *next() const { return static_cast<const Element *>(_next); }
		_FORCE_INLINE_ Element *next() { return static_cast<Element *>(_next); }
		_FORCE_INLINE_ const Element *prev() const { return static_cast<const Element *>(_prev); }
		_FORCE_INLINE_ Element *prev() { return static_cast<Element *>(_prev); }
		_FORCE_INLINE_ const T &get() const { return value; }
	};

private:
	_FORCE_INLINE_ static Element *_as_element(RBTreeNode *p_node) {
		return p_node ? static_cast<Element *>(p_node) : nullptr;
	}

	static void _free_element(RBTreeNode *p_node) {
		memdelete_allocator<Element, A>(static_cast<Element *>(p_node));
	}

	// The element with the key, or null with r_parent set to the element below which it belongs.
	Element *_find_or_parent(const T &p_value, RBTreeNode *&r_parent) const {
		r_parent = _data._root;
		RBTreeNode *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = static_cast<Element *>(node);
			if (C::compare(p_value, e->value)) {
				r_parent = node;
				node = node->left;
			} else if (C::compare(e->value, p_value)) {
				r_parent = node;
				node = node->right;
			} else {
				return e; // Neither is less: the keys are equal.
			}
		}
		return nullptr;
	}

	Element *_find(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *parent = nullptr;
		return _find_or_parent(p_value, parent);
	}

	void _copy_from(const RBSet &p_other) {
		clear();
		for (const Element *e = p_other.front(); e; e = e->next()) {
			insert(e->value);
		}
	}

public:
	const Element *find(const T &p_value) const { return _find(p_value); }
	Element *find(const T &p_value) { return _find(p_value); }
	bool has(const T &p_value) const { return _find(p_value) != nullptr; }

	// Adds the key; a key that is already there is returned unchanged.
	Element *insert(const T &p_value) {
		_ensure_root(A::alloc);
		RBTreeNode *new_parent = nullptr;
		Element *e = _find_or_parent(p_value, new_parent);
		if (e) {
			return e;
		}

		Element *new_node = memnew_allocator(Element(p_value), A);
		CRASH_COND_MSG(new_node == nullptr, "Out of memory.");
		const bool as_left = new_parent == _data._root || C::compare(p_value, static_cast<Element *>(new_parent)->value);
		_attach(new_parent, new_node, as_left);
		return new_node;
	}

	void erase(Element *p_element) {
		if (!_data._root || !p_element) {
			return;
		}
		_erase(p_element, &_free_element);
	}

	bool erase(const T &p_value) {
		Element *e = _find(p_value);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	Element *front() const { return _as_element(_first_node()); }
	Element *back() const { return _as_element(_last_node()); }

	void clear() { _clear(&_free_element, A::free); }

	/* Iteration, in key order. */

	struct Iterator {
		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			E = E->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return E == b.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return E != b.E; }
		explicit operator bool() const { return E != nullptr; }

		Iterator(const Element *p_E) { E = p_E; }
		Iterator() {}

	private:
		const Element *E = nullptr;
	};

	// Keys are never written through an iterator, so one iterator serves both.
	using ConstIterator = Iterator;

	_FORCE_INLINE_ Iterator begin() const { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(nullptr); }

	/* Construction. */

	RBSet(const RBSet &p_other) { _copy_from(p_other); }

	void operator=(const RBSet &p_other) {
		if (this != &p_other) {
			_copy_from(p_other);
		}
	}

	RBSet() {}

	~RBSet() { clear(); }
};
