#include "core/templates/rb_map.h"

// The nil element is constant-initialized, so it is ready before any static tree is built.
RBTreeNode _GlobalNilClass::_nil = { RBTreeNode::BLACK, &_GlobalNilClass::_nil, &_GlobalNilClass::_nil, &_GlobalNilClass::_nil, nullptr, nullptr };

void RBTreeBase::_set_color(RBTreeNode *p_node, int p_color) {
	// The nil element is shared by every tree; it must stay black.
	ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
	p_node->color = p_color;
}

// Rotations relink the element, its child that moves up and the grandchild that changes sides. The
// root sentinel takes part as an ordinary parent; the nil element is never written.
void RBTreeBase::_rotate_left(RBTreeNode *p_node) {
	RBTreeNode *r = p_node->right;
	p_node->right = r->left;
	if (r->left != _data._nil) {
		r->left->parent = p_node;
	}
	r->parent = p_node->parent;
	if (p_node == p_node->parent->left) {
		p_node->parent->left = r;
	} else {
		p_node->parent->right = r;
	}
	r->left = p_node;
	p_node->parent = r;
}

void RBTreeBase::_rotate_right(RBTreeNode *p_node) {
	RBTreeNode *l = p_node->left;
	p_node->left = l->right;
	if (l->right != _data._nil) {
		l->right->parent = p_node;
	}
	l->parent = p_node->parent;
	if (p_node == p_node->parent->right) {
		p_node->parent->right = l;
	} else {
		p_node->parent->left = l;
	}
	l->right = p_node;
	p_node->parent = l;
}

RBTreeNode *RBTreeBase::_successor(RBTreeNode *p_node) const {
	RBTreeNode *node = p_node;
	if (node->right != _data._nil) {
		node = node->right;
		while (node->left != _data._nil) {
			node = node->left;
		}
		return node;
	}
	// Climb until arriving from a left child; arriving at the root sentinel means there is none.
	while (node == node->parent->right) {
		node = node->parent;
	}
	if (node->parent == _data._root) {
		return nullptr;
	}
	return node->parent;
}

RBTreeNode *RBTreeBase::_predecessor(RBTreeNode *p_node) const {
	RBTreeNode *node = p_node;
	if (node->left != _data._nil) {
		node = node->left;
		while (node->right != _data._nil) {
			node = node->right;
		}
		return node;
	}
	// Climb until arriving from a right child. The real root is the sentinel's left child, so
	// arriving there from the left means there is no smaller element.
	while (node == node->parent->left) {
		if (node->parent == _data._root) {
			return nullptr;
		}
		node = node->parent;
	}
	if (node->parent == _data._root) {
		return nullptr;
	}
	return node->parent;
}

void RBTreeBase::_insert_rb_fix(RBTreeNode *p_new_node) {
	RBTreeNode *node = p_new_node;
	RBTreeNode *nparent = node->parent;
	RBTreeNode *ngrand_parent = nullptr;

	// The root sentinel is black, so the walk stops below it.
	while (nparent->color == RED) {
		ngrand_parent = nparent->parent;

		if (nparent == ngrand_parent->left) {
			if (ngrand_parent->right->color == RED) {
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent->right, BLACK);
				_set_color(ngrand_parent, RED);
				node = ngrand_parent;
				nparent = node->parent;
			} else {
				if (node == nparent->right) {
					_rotate_left(nparent);
					node = nparent;
					nparent = node->parent;
				}
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent, RED);
				_rotate_right(ngrand_parent);
			}
		} else {
			if (ngrand_parent->left->color == RED) {
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent->left, BLACK);
				_set_color(ngrand_parent, RED);
				node = ngrand_parent;
				nparent = node->parent;
			} else {
				if (node == nparent->left) {
					_rotate_right(nparent);
					node = nparent;
					nparent = node->parent;
				}
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent, RED);
				_rotate_left(ngrand_parent);
			}
		}
	}

	_set_color(_data._root->left, BLACK);
}

// Repairs the black height after a black element without children left the tree. The hole may be
// the nil element, whose parent link must not be written, so the walk starts from the hole's
// sibling (which a correct tree guarantees to be a real element) and keeps the parent itself.
void RBTreeBase::_erase_fix_rb(RBTreeNode *p_sibling) {
	RBTreeNode *parent = p_sibling->parent;
	RBTreeNode *node = (p_sibling == parent->right) ? parent->left : parent->right;
	RBTreeNode *sibling = p_sibling;

	while (node != _data._root->left && node->color == BLACK) {
		if (node == parent->left) {
			sibling = parent->right;
			if (sibling->color == RED) {
				_set_color(sibling, BLACK);
				_set_color(parent, RED);
				_rotate_left(parent);
				sibling = parent->right;
			}
			if (sibling->left->color == BLACK && sibling->right->color == BLACK) {
				_set_color(sibling, RED);
				node = parent;
				parent = node->parent;
			} else {
				if (sibling->right->color == BLACK) {
					_set_color(sibling->left, BLACK);
					_set_color(sibling, RED);
					_rotate_right(sibling);
					sibling = parent->right;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->right, BLACK);
				_rotate_left(parent);
				node = _data._root->left;
			}
		} else {
			sibling = parent->left;
			if (sibling->color == RED) {
				_set_color(sibling, BLACK);
				_set_color(parent, RED);
				_rotate_right(parent);
				sibling = parent->left;
			}
			if (sibling->left->color == BLACK && sibling->right->color == BLACK) {
				_set_color(sibling, RED);
				node = parent;
				parent = node->parent;
			} else {
				if (sibling->left->color == BLACK) {
					_set_color(sibling->right, BLACK);
					_set_color(sibling, RED);
					_rotate_left(sibling);
					sibling = parent->left;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->left, BLACK);
				_rotate_right(parent);
				node = _data._root->left;
			}
		}
	}

	if (node != _data._nil) {
		_set_color(node, BLACK);
	}
}

void RBTreeBase::_ensure_root(void *(*p_alloc)(size_t)) {
	if (_data._root) {
		return;
	}
	RBTreeNode *root = new (p_alloc) RBTreeNode;
	CRASH_COND_MSG(root == nullptr, "Out of memory.");
	root->color = BLACK;
	root->parent = _data._nil;
	root->left = _data._nil;
	root->right = _data._nil;
	_data._root = root;
}

void RBTreeBase::_free_subtree(RBTreeNode *p_node, void (*p_free_element)(RBTreeNode *)) {
	// The depth is bounded by twice the logarithm of the size, so recursion is safe here.
	if (p_node == _data._nil) {
		return;
	}
	_free_subtree(p_node->left, p_free_element);
	_free_subtree(p_node->right, p_free_element);
	p_free_element(p_node);
}

void RBTreeBase::_clear(void (*p_free_element)(RBTreeNode *), void (*p_free)(void *)) {
	if (!_data._root) {
		return;
	}
	_free_subtree(_data._root->left, p_free_element);
	_data._root->left = _data._nil;
	_data.size_cache = 0;
	p_free(_data._root); // A bare link record: nothing to destroy.
	_data._root = nullptr;
}

void RBTreeBase::_attach(RBTreeNode *p_parent, RBTreeNode *p_node, bool p_as_left) {
	p_node->color = RED;
	p_node->parent = p_parent;
	p_node->left = _data._nil;
	p_node->right = _data._nil;
	if (p_as_left) {
		p_parent->left = p_node;
	} else {
		p_parent->right = p_node;
	}

	p_node->_next = _successor(p_node);
	p_node->_prev = _predecessor(p_node);
	if (p_node->_next) {
		p_node->_next->_prev = p_node;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node;
	}

	_data.size_cache++;
	_insert_rb_fix(p_node);
}

void RBTreeBase::_erase(RBTreeNode *p_node, void (*p_free)(RBTreeNode *)) {
	// The element that really leaves its place has at most one child: the element itself, or else
	// its in-order successor, which then takes the erased element's place.
	RBTreeNode *rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
	RBTreeNode *node = (rp->left == _data._nil) ? rp->right : rp->left;

	RBTreeNode *sibling = nullptr;
	if (rp == rp->parent->left) {
		rp->parent->left = node;
		sibling = rp->parent->right;
	} else {
		rp->parent->right = node;
		sibling = rp->parent->left;
	}

	if (node->color == RED) {
		node->parent = rp->parent;
		_set_color(node, BLACK);
	} else if (rp->color == BLACK && rp->parent != _data._root) {
		_erase_fix_rb(sibling);
	}

	if (rp != p_node) {
		ERR_FAIL_COND(rp == _data._nil);

		rp->left = p_node->left;
		rp->right = p_node->right;
		rp->parent = p_node->parent;
		_set_color(rp, p_node->color);
		if (p_node->left != _data._nil) {
			p_node->left->parent = rp;
		}
		if (p_node->right != _data._nil) {
			p_node->right->parent = rp;
		}
		if (p_node == p_node->parent->left) {
			p_node->parent->left = rp;
		} else {
			p_node->parent->right = rp;
		}
	}

	if (p_node->_next) {
		p_node->_next->_prev = p_node->_prev;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node->_next;
	}
	p_free(p_node);
	_data.size_cache--;

	ERR_FAIL_COND(_data._nil->color == RED);
}
