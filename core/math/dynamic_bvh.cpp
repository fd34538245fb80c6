#include "core/math/dynamic_bvh.h"

DynamicBVH::Volume DynamicBVH::volume_of(const AABB &p_box) {
	Volume volume;
	volume.min = p_box.position;
	volume.max = p_box.position + p_box.size;
	return volume;
}

DynamicBVH::Node *DynamicBVH::create_node(Node *p_parent, void *p_data) {
	Node *node = node_allocator.alloc();
	node->parent = p_parent;
	node->children[0] = static_cast<Node *>(p_data);
	node->children[1] = nullptr;
	return node;
}

DynamicBVH::Node *DynamicBVH::create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data) {
	Node *node = create_node(p_parent, p_data);
	node->volume = p_volume;
	return node;
}

void DynamicBVH::delete_node(Node *p_node) {
	node_allocator.free(p_node);
}

// Post-order (child 0's subtree, child 1's subtree, the node) with an explicit stack: a tree fed boxes in
// a line can be as deep as it has leaves.
void DynamicBVH::recurse_delete_node(Node *p_node) {
	LocalVector<Node *> stack;
	Node *last_done = nullptr;
	Node *node = p_node;
	while (node || !stack.is_empty()) {
		if (node) {
			stack.push_back(node);
			node = node->is_internal() ? node->children[0] : nullptr;
			continue;
		}
		Node *top = stack[stack.size() - 1];
		if (top->is_internal() && last_done != top->children[1]) {
			node = top->children[1];
			continue;
		}
		stack.remove_at(stack.size() - 1);
		if (top == bvh_root) {
			bvh_root = nullptr;
		}
		delete_node(top);
		last_done = top;
	}
}

void DynamicBVH::insert_leaf(Node *p_root, Node *p_leaf) {
	if (!bvh_root) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}
	Node *sibling = p_root;
	while (sibling->is_internal()) {
		const bool go_left = p_leaf->volume.proximity(sibling->children[0]->volume) < p_leaf->volume.proximity(sibling->children[1]->volume);
		sibling = sibling->children[go_left ? 0 : 1];
	}
	Node *prev = sibling->parent;
	Node *node = create_node_with_volume(prev, p_leaf->volume.merge(sibling->volume), nullptr);
	if (prev) {
		prev->children[sibling->get_index_in_parent()] = node;
		node->children[0] = sibling;
		sibling->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		// Refit upwards until an ancestor already holds the new box.
		do {
			if (prev->volume.contains(node->volume)) {
				break;
			}
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			node = prev;
		} while ((prev = node->parent) != nullptr);
	} else {
		node->children[0] = sibling;
		sibling->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

DynamicBVH::Node *DynamicBVH::remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return nullptr;
	}
	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (!prev) {
		bvh_root = sibling;
		sibling->parent = nullptr;
		delete_node(parent);
		return bvh_root;
	}
	prev->children[parent->get_index_in_parent()] = sibling;
	sibling->parent = prev;
	delete_node(parent);
	while (prev) {
		const Volume old_volume = prev->volume;
		prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
		if (!old_volume.differs(prev->volume)) {
			break;
		}
		prev = prev->parent;
	}
	return prev ? prev : bvh_root;
}

// One rotation: a node whose parent lies later in the pool changes places with that parent. Which nodes
// rotate therefore depends on where the pool placed them.
DynamicBVH::Node *DynamicBVH::node_sort(Node *p_n, Node *&r_root) {
	ERR_FAIL_COND_V(!p_n->is_internal(), nullptr);
	Node *p = p_n->parent;
	if (!p || reinterpret_cast<uintptr_t>(p) <= reinterpret_cast<uintptr_t>(p_n)) {
		return p_n;
	}
	const int i = p_n->get_index_in_parent();
	const int j = 1 - i;
	Node *s = p->children[j];
	Node *q = p->parent;
	ERR_FAIL_COND_V(p_n != p->children[i], nullptr);
	if (q) {
		q->children[p->get_index_in_parent()] = p_n;
	} else {
		r_root = p_n;
	}
	s->parent = p_n;
	p->parent = p_n;
	p_n->parent = q;
	p->children[0] = p_n->children[0];
	p->children[1] = p_n->children[1];
	p_n->children[0]->parent = p;
	p_n->children[1]->parent = p;
	p_n->children[i] = p;
	p_n->children[j] = s;
	SWAP(p->volume, p_n->volume);
	return p;
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = create_node_with_volume(nullptr, volume_of(p_box), p_userdata);
	insert_leaf(bvh_root, leaf);
	total_leaves++;
	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;
	const Volume volume = volume_of(p_box);
	if (leaf->volume.min.is_equal_approx(volume.min) && leaf->volume.max.is_equal_approx(volume.max)) {
		return false;
	}
	remove_leaf(leaf);
	leaf->volume = volume;
	insert_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	remove_leaf(leaf);
	delete_node(leaf);
	total_leaves--;
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = total_leaves;
	}
	for (; p_passes > 0 && bvh_root; p_passes--) {
		Node *node = bvh_root;
		unsigned int bit = 0;
		while (node->is_internal()) {
			Node *sorted = node_sort(node, bvh_root);
			if (!sorted) {
				return;
			}
			node = sorted->children[(opath >> bit) & 1];
			bit = (bit + 1) & 31;
		}
		remove_leaf(node);
		insert_leaf(bvh_root, node);
		opath++;
	}
}

void DynamicBVH::clear() {
	if (bvh_root) {
		recurse_delete_node(bvh_root);
	}
	bvh_root = nullptr;
	total_leaves = 0;
	opath = 0;
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

DynamicBVH::DynamicBVH() :
		node_allocator(4096) {}

DynamicBVH::~DynamicBVH() {
	clear();
}
