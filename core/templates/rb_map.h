#pragma once

// `RBMap`: the ordered map, a red-black tree.
//
// The tree machinery (colouring, rotations, the insertion and erase repairs, the in-order thread)
// does not depend on the key or value type, so it lives once in `RBTreeBase` (rb_map.cpp) and works
// on bare `RBTreeNode` links; `RBMap` and `RBSet` add typed elements on top and cast only elements
// that are real (never the nil element or the root sentinel, which carry no key).
//
// The tree hangs below a root sentinel that is created with the first insertion: the real root is
// its left child. Absent children point at one process-wide nil element, which a correct tree
// never writes, so trees on different threads do not interfere. Besides the tree links, every
// element is threaded into a doubly linked list in key order, so next() and prev() are one read.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/pair.h"

#include <type_traits>

// Orders keys by their own less-than.
template <typename T>
struct Comparator {
	_FORCE_INLINE_ static bool compare(const T &p_a, const T &p_b) { return p_a < p_b; }
};

struct RBTreeNode {
	enum Color {
		RED = 0,
		BLACK = 1,
	};

	int color = RED;
	RBTreeNode *right = nullptr;
	RBTreeNode *left = nullptr;
	RBTreeNode *parent = nullptr;
	RBTreeNode *_next = nullptr;
	RBTreeNode *_prev = nullptr;
};

struct _GlobalNilClass {
	// Black, with every link pointing at itself.
	static RBTreeNode _nil;
};

class RBTreeBase {
protected:
	static constexpr int RED = RBTreeNode::RED;
	static constexpr int BLACK = RBTreeNode::BLACK;

	struct _Data {
		RBTreeNode *_root = nullptr;
		RBTreeNode *_nil = &_GlobalNilClass::_nil;
		int size_cache = 0;
	};

	_Data _data;

	void _set_color(RBTreeNode *p_node, int p_color);
	void _rotate_left(RBTreeNode *p_node);
	void _rotate_right(RBTreeNode *p_node);
	RBTreeNode *_successor(RBTreeNode *p_node) const;
	RBTreeNode *_predecessor(RBTreeNode *p_node) const;
	void _insert_rb_fix(RBTreeNode *p_new_node);
	void _erase_fix_rb(RBTreeNode *p_sibling);

	// Creates the root sentinel on first use: black, all links at the nil element.
	void _ensure_root(void *(*p_alloc)(size_t));
	// Frees every element through p_free_element, then the root sentinel through p_free.
	void _clear(void (*p_free_element)(RBTreeNode *), void (*p_free)(void *));
	void _free_subtree(RBTreeNode *p_node, void (*p_free_element)(RBTreeNode *));
	// Hangs a new red element below p_parent, threads it between its neighbours and rebalances.
	void _attach(RBTreeNode *p_parent, RBTreeNode *p_node, bool p_as_left);
	// Takes an element out of the tree and the thread, then hands it to p_free.
	void _erase(RBTreeNode *p_node, void (*p_free)(RBTreeNode *));

	_FORCE_INLINE_ RBTreeNode *_first_node() const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->left != _data._nil) {
			e = e->left;
		}
		return e;
	}

	_FORCE_INLINE_ RBTreeNode *_last_node() const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->right != _data._nil) {
			e = e->right;
		}
		return e;
	}

public:
	_FORCE_INLINE_ int size() const { return _data.size_cache; }
	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }
};

template <typename K, typename V, typename C = Comparator<K>, typename A = DefaultAllocator>
class RBMap : public RBTreeBase {
public:
	class Element : public RBTreeNode {
		friend class RBMap<K, V, C, A>;
		KeyValue<K, V> _kv;

	public:
		Element(const K &p_key, const V &p_value) :
				_kv(p_key, p_value) {}

		_FORCE_INLINE_ const Element *next() const { return static_cast<const Element *>(_next); }
		_FORCE_INLINE_ Element *next() { return static_cast<Element *>(_next); }
		_FORCE_INLINE_ const Element *prev() const { return static_cast<const Element *>(_prev); }
		_FORCE_INLINE_ Element *prev() { return static_cast<Element *>(_prev); }
		_FORCE_INLINE_ KeyValue<K, V> &key_value() { return _kv; }
		_FORCE_INLINE_ const KeyValue<K, V> &key_value() const { return _kv; }
		_FORCE_INLINE_ const K &key() const { return _kv.key; }
		_FORCE_INLINE_ V &value() { return _kv.value; }
		_FORCE_INLINE_ const V &value() const { return _kv.value; }
		_FORCE_INLINE_ V &get() { return _kv.value; }
		_FORCE_INLINE_ const V &get() const { return _kv.value; }
	};

private:
	_FORCE_INLINE_ static Element *_as_element(RBTreeNode *p_node) {
		return p_node ? static_cast<Element *>(p_node) : nullptr;
	}

	static void _free_element(RBTreeNode *p_node) {
		memdelete_allocator<Element, A>(static_cast<Element *>(p_node));
	}

	// The element with the key, or null with r_parent set to the element below which it belongs.
	Element *_find_or_parent(const K &p_key, RBTreeNode *&r_parent) const {
		r_parent = _data._root;
		RBTreeNode *node = _data._root->left;
		while (node != _data._nil) {
			Element *e = static_cast<Element *>(node);
			if (C::compare(p_key, e->_kv.key)) {
				r_parent = node;
				node = node->left;
			} else if (C::compare(e->_kv.key, p_key)) {
				r_parent = node;
				node = node->right;
			} else {
				return e; // Neither is less: the keys are equal.
			}
		}
		return nullptr;
	}

	Element *_find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *parent = nullptr;
		return _find_or_parent(p_key, parent);
	}

	Element *_insert(const K &p_key, const V &p_value) {
		RBTreeNode *new_parent = nullptr;
		Element *e = _find_or_parent(p_key, new_parent);
		if (e) {
			e->_kv.value = p_value;
			return e;
		}

		Element *new_node = memnew_allocator(Element(p_key, p_value), A);
		CRASH_COND_MSG(new_node == nullptr, "Out of memory.");
		const bool as_left = new_parent == _data._root || C::compare(p_key, static_cast<Element *>(new_parent)->_kv.key);
		_attach(new_parent, new_node, as_left);
		return new_node;
	}

	void _copy_from(const RBMap &p_other) {
		clear();
		for (const Element *e = p_other.front(); e; e = e->next()) {
			insert(e->_kv.key, e->_kv.value);
		}
	}

public:
	const Element *find(const K &p_key) const { return _find(p_key); }
	Element *find(const K &p_key) { return _find(p_key); }
	bool has(const K &p_key) const { return _find(p_key) != nullptr; }

	// Adds the key, or overwrites the value of the key that is already there.
	Element *insert(const K &p_key, const V &p_value) {
		_ensure_root(A::alloc);
		return _insert(p_key, p_value);
	}

	void erase(Element *p_element) {
		if (!_data._root || !p_element) {
			return;
		}
		_erase(p_element, &_free_element);
	}

	bool erase(const K &p_key) {
		Element *e = _find(p_key);
		if (!e) {
			return false;
		}
		erase(e);
		return true;
	}

	// Inserts a default value when the key is absent.
	V &operator[](const K &p_key) {
		_ensure_root(A::alloc);
		Element *e = _find(p_key);
		if (!e) {
			e = _insert(p_key, V());
		}
		return e->_kv.value;
	}

	Element *front() const { return _as_element(_first_node()); }
	Element *back() const { return _as_element(_last_node()); }

	void clear() { _clear(&_free_element, A::free); }

	/* Iteration, in key order. */

	template <bool IS_CONST>
	struct IteratorBase {
		using E = std::conditional_t<IS_CONST, const Element, Element>;
		using KV = std::conditional_t<IS_CONST, const KeyValue<K, V>, KeyValue<K, V>>;

		_FORCE_INLINE_ KV &operator*() const { return element->key_value(); }
		_FORCE_INLINE_ KV *operator->() const { return &element->key_value(); }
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
		_FORCE_INLINE_ explicit operator bool() const { return element != nullptr; }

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

	RBMap(const RBMap &p_other) { _copy_from(p_other); }

	void operator=(const RBMap &p_other) {
		if (this != &p_other) {
			_copy_from(p_other);
		}
	}

	RBMap() {}

	~RBMap() { clear(); }
};
