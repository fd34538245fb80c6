#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"

#include "tests/core/templates/templates_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

// Walks a tree's links and checks every red-black and threading rule; returns the first fault.
template <typename Tree>
class RBTreeTestInspector : public Tree {
	std::string fault;

	// Returns the black height of the subtree, or -1 after recording a fault.
	int _check_subtree(const RBTreeNode *p_node, const RBTreeNode *p_parent, std::vector<const RBTreeNode *> &r_in_order) {
		const RBTreeNode *nil = this->_data._nil;
		if (p_node == nil) {
			return 1;
		}
		if (p_node->parent != p_parent) {
			fault = "parent link broken";
			return -1;
		}
		if (p_node->color == RBTreeNode::RED && (p_node->left->color == RBTreeNode::RED || p_node->right->color == RBTreeNode::RED)) {
			fault = "red element with a red child";
			return -1;
		}
		const int left = _check_subtree(p_node->left, p_node, r_in_order);
		r_in_order.push_back(p_node);
		const int right = _check_subtree(p_node->right, p_node, r_in_order);
		if (left < 0 || right < 0) {
			return -1;
		}
		if (left != right) {
			fault = "black heights differ";
			return -1;
		}
		return left + (p_node->color == RBTreeNode::BLACK ? 1 : 0);
	}

public:
	std::string check() {
		fault.clear();
		const RBTreeNode *nil = this->_data._nil;
		if (nil->color != RBTreeNode::BLACK || nil->left != nil || nil->right != nil || nil->parent != nil) {
			return "nil element changed";
		}
		if (!this->_data._root) {
			return this->size() == 0 ? "" : "size without a root sentinel";
		}
		const RBTreeNode *root = this->_data._root;
		if (root->color != RBTreeNode::BLACK || root->right != nil || root->parent != nil) {
			return "root sentinel changed";
		}
		if (root->left != nil && root->left->color != RBTreeNode::BLACK) {
			return "red root";
		}
		std::vector<const RBTreeNode *> in_order;
		if (_check_subtree(root->left, root, in_order) < 0) {
			return fault;
		}
		if (int(in_order.size()) != this->size()) {
			return "size differs from the element count";
		}
		// The thread must visit the same elements as the in-order walk, both ways.
		for (size_t i = 0; i < in_order.size(); i++) {
			const RBTreeNode *expected_next = i + 1 < in_order.size() ? in_order[i + 1] : nullptr;
			const RBTreeNode *expected_prev = i > 0 ? in_order[i - 1] : nullptr;
			if (in_order[i]->_next != expected_next || in_order[i]->_prev != expected_prev) {
				return "thread differs from the tree order";
			}
		}
		return "";
	}
};

TEST(RBMap, NewMapHasNothing) {
	RBTreeTestInspector<RBMap<int, int>> map;
	EXPECT_EQ(map.size(), 0);
	EXPECT_EQ(map.front(), nullptr);
	EXPECT_EQ(map.find(1), nullptr);
	EXPECT_FALSE(map.erase(1));
	map.clear();
	EXPECT_EQ(map.check(), "");
}

TEST(RBMap, RandomInsertAndEraseKeepTheInvariantsAgainstAModel) {
	for (uint32_t seed : { 1u, 2u, 3u }) {
		std::mt19937 rng(seed);
		RBTreeTestInspector<RBMap<int, int>> map;
		std::map<int, int> model;
		for (int op = 0; op < 4000; op++) {
			const int key = int(rng() % 300);
			if (rng() % 5 < 3) {
				map.insert(key, op);
				model[key] = op;
			} else {
				ASSERT_EQ(map.erase(key), model.erase(key) == 1);
			}
			if (op % 50 == 0) {
				ASSERT_EQ(map.check(), "") << "seed " << seed << " op " << op;
				ASSERT_EQ(map.size(), int(model.size()));
				auto it = model.begin();
				for (const RBMap<int, int>::Element *e = map.front(); e; e = e->next(), ++it) {
					ASSERT_NE(it, model.end());
					ASSERT_EQ(e->key(), it->first);
					ASSERT_EQ(e->value(), it->second);
				}
				ASSERT_EQ(it, model.end());
			}
		}
		// Drain completely: the tree must stay valid down to empty.
		while (map.front()) {
			map.erase(map.front()->key());
			ASSERT_EQ(map.check(), "");
		}
	}
}

TEST(RBMap, AscendingInsertionStaysBalancedAndThreaded) {
	RBTreeTestInspector<RBMap<int, int>> map;
	for (int i = 0; i < 1024; i++) {
		map.insert(i, i * 2);
	}
	ASSERT_EQ(map.check(), "");
	int expected = 0;
	for (const KeyValue<int, int> &kv : map) {
		EXPECT_EQ(kv.key, expected);
		EXPECT_EQ(kv.value, expected * 2);
		expected++;
	}
	EXPECT_EQ(expected, 1024);
	int back = 1023;
	for (const RBMap<int, int>::Element *e = map.back(); e; e = e->prev()) {
		EXPECT_EQ(e->key(), back--);
	}
	EXPECT_EQ(back, -1);
}

TEST(RBMap, ErasingKeepsOtherElementsInPlace) {
	RBTreeTestInspector<RBMap<int, std::string>> map;
	std::map<int, RBMap<int, std::string>::Element *> elements;
	for (int i = 0; i < 200; i++) {
		elements[i] = map.insert(i, std::to_string(i));
	}
	// Smallest, largest, then elements with two children.
	std::vector<int> erased = { 0, 199 };
	for (int i = 1; i < 199; i++) {
		RBMap<int, std::string>::Element *e = elements[i];
		if (e->left != &_GlobalNilClass::_nil && e->right != &_GlobalNilClass::_nil && erased.size() < 40) {
			erased.push_back(i);
		}
	}
	for (int k : erased) {
		map.erase(elements[k]);
		elements.erase(k);
		ASSERT_EQ(map.check(), "");
	}
	for (const auto &[key, element] : elements) {
		ASSERT_EQ(map.find(key), element);
		ASSERT_EQ(element->value(), std::to_string(key));
	}
}

TEST(RBMap, IndexingInsertsDefaultsAndInsertOverwrites) {
	RBMap<int, int> map;
	EXPECT_EQ(map[5], 0);
	EXPECT_EQ(map.size(), 1);
	map[5] = 9;
	RBMap<int, int>::Element *e = map.insert(5, 10);
	EXPECT_EQ(e, map.find(5));
	EXPECT_EQ(e->value(), 10);
	EXPECT_EQ(map.size(), 1);

	RBMap<int, int> copy(map);
	copy[6] = 1;
	EXPECT_EQ(copy.size(), 2);
	EXPECT_EQ(map.size(), 1);
	map = copy;
	EXPECT_EQ(map.size(), 2);
	EXPECT_EQ(map[6], 1);
}

TEST(RBSet, ExistingKeysAreReturnedUnchanged) {
	RBTreeTestInspector<RBSet<std::string>> set;
	RBSet<std::string>::Element *b = set.insert("b");
	set.insert("a");
	set.insert("c");
	EXPECT_EQ(set.insert("b"), b);
	EXPECT_EQ(set.size(), 3);
	std::vector<std::string> keys;
	for (const std::string &k : set) {
		keys.push_back(k);
	}
	EXPECT_EQ(keys, std::vector<std::string>({ "a", "b", "c" }));
	EXPECT_EQ(set.check(), "");
}

TEST(RBSet, RandomInsertAndEraseKeepTheInvariantsAgainstAModel) {
	std::mt19937 rng(11);
	RBTreeTestInspector<RBSet<int>> set;
	std::set<int> model;
	for (int op = 0; op < 4000; op++) {
		const int key = int(rng() % 200);
		if (rng() % 2) {
			set.insert(key);
			model.insert(key);
		} else {
			ASSERT_EQ(set.erase(key), model.erase(key) == 1);
		}
		if (op % 50 == 0) {
			ASSERT_EQ(set.check(), "") << op;
			std::vector<int> keys;
			for (int k : set) {
				keys.push_back(k);
			}
			ASSERT_EQ(keys, std::vector<int>(model.begin(), model.end()));
		}
	}
}
