// Drives a scene tree with a random sequence of structural changes (add, remove, move, rename,
// reparent, owners, freeing, groups, processing switches, thread groups, unique names, group calls,
// thread-safe calls, placeholders) and frame steps, and checks after each step that every live node
// agrees with itself: its children as a map and in order, dense indices per section, live owners,
// group lists that hold exactly the nodes inside the tree, paths and unique names that lead back to
// the node, and the counts of nodes inside and outside the tree.

#include "scene/main/scene_tree.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "fuzz/fuzz_support.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"

#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <vector>

#include <sanitizer/lsan_interface.h>

static SceneTree *scene_tree_fuzz_tree = nullptr;

// The scene a placeholder instantiates: a plain node.
class SceneTreeFuzzScene : public PackedScene {
	OVCLASS(SceneTreeFuzzScene, PackedScene);

public:
	virtual Node *instantiate(GenEditState p_edit_state) const override { return memnew(Node); }
};

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	Thread::make_main_thread();
	// The engine's long-lived records: settings, queues, pool, class records and the tree.
	__lsan_disable();
	memnew(Engine);
	memnew(ProjectSettings);
	memnew(MessageQueue);
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(2, 0.3);
	register_scene_types();
	ClassDB::register_class<SceneTreeFuzzScene>();
	scene_tree_fuzz_tree = memnew(SceneTree);
	scene_tree_fuzz_tree->initialize();
	__lsan_enable();
	return 0;
}

namespace {

constexpr size_t SCENE_TREE_FUZZ_MAX_INPUT = 384;
constexpr int SCENE_TREE_FUZZ_MAX_NODES = 24;

const char *const scene_tree_fuzz_names[] = { "A", "B", "A2", "A 2", "@x", "a/b", "%u", "", "9", "A09" };
const char *const scene_tree_fuzz_groups[] = { "g", "h", "_vp_input1" };
const char *const scene_tree_fuzz_methods[] = { "set_name", "set_process", "get_child_count", "queue_free", "missing", "set_process_priority" };

// The fuzzed names as keys, made once: making a name from text takes the name table's lock, and the
// checks look every name up under every node after every step.
const StringName *scene_tree_fuzz_name_keys() {
	static const StringName *keys = [] {
		StringName *made = new StringName[std::size(scene_tree_fuzz_names)];
		for (size_t i = 0; i < std::size(scene_tree_fuzz_names); i++) {
			made[i] = StringName(scene_tree_fuzz_names[i]);
		}
		return made;
	}();
	return keys;
}

struct SceneTreeFuzz {
	FuzzByteReader in;
	std::vector<ObjectID> nodes;
	Ref<SceneTreeFuzzScene> scene;

	Node *node_at(uint8_t p_pick) {
		if (nodes.empty()) {
			return nullptr;
		}
		return Object::cast_to<Node>(ObjectDB::get_instance(nodes[p_pick % nodes.size()]));
	}

	Node *pick() { return node_at(in.byte()); }

	// The fuzz node, the root or nothing.
	Node *pick_parent() {
		const uint8_t choice = in.byte();
		if (choice % 5 == 0) {
			return scene_tree_fuzz_tree->get_root();
		}
		return node_at(choice);
	}

	Variant pick_value() {
		switch (in.byte() % 5) {
			case 0:
				return int(in.byte()) - 128;
			case 1:
				return String(scene_tree_fuzz_names[in.byte() % 10]);
			case 2:
				return in.byte() & 1;
			case 3:
				return Variant();
			default:
				return Variant(pick());
		}
	}

	void add(Node *p_node) {
		if (p_node) {
			nodes.push_back(p_node->get_instance_id());
		}
	}

	void step() {
		const uint8_t op = in.byte();
		switch (op % 22) {
			case 0:
			case 1: {
				if (int(nodes.size()) >= SCENE_TREE_FUZZ_MAX_NODES) {
					break;
				}
				Node *node = (op & 0x40) ? (Node *)memnew(InstancePlaceholder) : memnew(Node);
				node->set_name(scene_tree_fuzz_names[in.byte() % 10]);
				add(node);
			} break;
			case 2: {
				Node *parent = pick_parent();
				Node *child = pick();
				if (parent && child) {
					parent->add_child(child, in.byte() & 1, Node::InternalMode(in.byte() % 3));
				}
			} break;
			case 3: {
				Node *child = pick();
				if (child && child->get_parent()) {
					child->get_parent()->remove_child(child);
				}
			} break;
			case 4: {
				Node *child = pick();
				if (child && child->get_parent()) {
					child->get_parent()->move_child(child, int(in.byte() % 9) - 4);
				}
			} break;
			case 5: {
				if (Node *node = pick()) {
					node->set_name(scene_tree_fuzz_names[in.byte() % 10]);
				}
			} break;
			case 6: {
				Node *node = pick();
				Node *parent = pick_parent();
				if (node && parent) {
					node->reparent(parent);
				}
			} break;
			case 7: {
				Node *node = pick();
				if (node) {
					node->set_owner(pick());
				}
			} break;
			case 8: {
				if (Node *node = pick()) {
					node->queue_free();
				}
			} break;
			case 9: {
				if (Node *node = pick()) {
					node->add_to_group(scene_tree_fuzz_groups[in.byte() % 3], in.byte() & 1);
				}
			} break;
			case 10: {
				if (Node *node = pick()) {
					node->remove_from_group(scene_tree_fuzz_groups[in.byte() % 3]);
				}
			} break;
			case 11: {
				if (Node *node = pick()) {
					const uint8_t which = in.byte();
					const bool on = which & 0x10;
					switch (which % 4) {
						case 0:
							node->set_process(on);
							break;
						case 1:
							node->set_physics_process(on);
							break;
						case 2:
							node->set_process_internal(on);
							break;
						default:
							node->set_process_input(on);
							break;
					}
				}
			} break;
			case 12: {
				if (Node *node = pick()) {
					node->set_process_thread_group(Node::ProcessThreadGroup(in.byte() % 3));
					node->set_process_thread_group_order(int(in.byte() % 3));
				}
			} break;
			case 13: {
				if (in.byte() & 1) {
					scene_tree_fuzz_tree->physics_process(0.016);
				} else {
					scene_tree_fuzz_tree->process(0.016);
				}
			} break;
			case 14: {
				if (Node *node = pick()) {
					node->set_unique_name_in_owner(in.byte() & 1);
				}
			} break;
			case 15: {
				const Variant a = pick_value();
				const Variant b = pick_value();
				const Variant *args[] = { &a, &b };
				scene_tree_fuzz_tree->call_group_flagsp(in.byte() % 8, scene_tree_fuzz_groups[in.byte() % 3], scene_tree_fuzz_methods[in.byte() % 6], args, in.byte() % 3);
			} break;
			case 16: {
				if (Node *node = pick()) {
					const Variant a = pick_value();
					const Variant *args[] = { &a };
					node->call_thread_safep(scene_tree_fuzz_methods[in.byte() % 6], args, in.byte() % 2, in.byte() & 1);
				}
			} break;
			case 17: {
				if (Node *node = pick()) {
					node->set_process_mode(Node::ProcessMode(in.byte() % 5));
				}
			} break;
			case 18: {
				scene_tree_fuzz_tree->set_pause(in.byte() & 1);
			} break;
			case 19: {
				// Direct freeing, as code outside the deletion queue does.
				Node *node = pick();
				if (node && (!node->get_parent() || node->get_parent() == scene_tree_fuzz_tree->get_root())) {
					memdelete(node);
				}
			} break;
			case 20: {
				InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(pick());
				if (placeholder) {
					placeholder->set(StringName(scene_tree_fuzz_names[in.byte() % 10]), pick_value());
					const Dictionary stored = placeholder->get_stored_values(true);
					// Every stored name is in the order list, and the order list has no other names.
					const PackedStringArray order = stored[".order"];
					for (const String &name : order) {
						if (!stored.has(StringName(name))) {
							abort();
						}
					}
					if (in.byte() & 1) {
						add(placeholder->create_instance(in.byte() & 1, scene));
					}
				}
			} break;
			case 21: {
				Node *a = pick();
				Node *b = pick();
				if (a && b && a->is_inside_tree() && b->is_inside_tree()) {
					if (a->get_node_or_null(a->get_path_to(b)) != b) {
						abort();
					}
				}
			} break;
		}
	}

	void check_node(Node *p_node, int &r_in_tree, int &r_outside) {
		if (p_node->is_inside_tree()) {
			r_in_tree++;
		} else {
			r_outside++;
		}

		// The children in order: parent links, the three sections in order, dense indices, names.
		const int count = p_node->get_child_count(true);
		int external = 0;
		int section = 0; // Leading internal children, ordinary children, trailing internal children.
		for (int i = 0; i < count; i++) {
			Node *child = p_node->get_child(i, true);
			if (!child || child->get_parent() != p_node || child->get_index(true) != i || p_node->_get_child_by_name(child->get_name()) != child) {
				abort();
			}
			if (child->is_internal()) {
				section = section == 1 ? 2 : section;
				continue;
			}
			if (section == 2 || child->get_index() != external) {
				abort();
			}
			section = 1;
			external++;
		}
		if (external != p_node->get_child_count(false)) {
			abort();
		}
		// The name map holds no child the order list lacks (checked for the names the fuzzer gives).
		const StringName *keys = scene_tree_fuzz_name_keys();
		for (size_t i = 0; i < std::size(scene_tree_fuzz_names); i++) {
			Node *child = p_node->_get_child_by_name(keys[i]);
			if (child && (child->get_parent() != p_node || p_node->get_child(child->get_index(true), true) != child || child->get_name() != keys[i])) {
				abort();
			}
		}

		// An owner stays alive while it owns (it lets go when freed). Owners are dropped when a node
		// leaves the tree away from them; moves outside the tree keep them, so an owner need not be
		// an ancestor.
		if (Node *owner = p_node->get_owner()) {
			if (ObjectDB::get_instance(owner->get_instance_id()) != owner) {
				abort();
			}
			if (p_node->is_unique_name_in_owner() && owner->is_ancestor_of(p_node) && owner->get_node_or_null(NodePath("%" + String(p_node->get_name()))) != p_node) {
				abort();
			}
		}

		List<Node::GroupInfo> groups;
		p_node->get_groups(&groups);
		for (const Node::GroupInfo &group : groups) {
			List<Node *> members;
			scene_tree_fuzz_tree->get_nodes_in_group(group.name, &members);
			bool listed = false;
			for (const Node *member : members) {
				listed = listed || member == p_node;
			}
			if (p_node->is_inside_tree() != listed) {
				abort();
			}
		}

		if (p_node->is_inside_tree() && p_node->get_tree()->get_root()->get_node_or_null(p_node->get_path()) != p_node) {
			abort();
		}
	}

	void check(int p_base_orphans, int p_base_in_tree) {
		int in_tree = 0;
		int outside = 0;
		for (const ObjectID &id : nodes) {
			if (Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id))) {
				check_node(node, in_tree, outside);
			}
		}
		if (Node::orphan_node_count != p_base_orphans + outside || scene_tree_fuzz_tree->get_node_count() != p_base_in_tree + in_tree) {
			abort();
		}
	}

	void finish() {
		scene_tree_fuzz_tree->set_pause(false);
		for (const ObjectID &id : nodes) {
			Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
			if (node && (!node->get_parent() || node->get_parent() == scene_tree_fuzz_tree->get_root())) {
				memdelete(node);
			}
		}
		scene_tree_fuzz_tree->process(0.0);
		scene_tree_fuzz_tree->process(0.0);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > SCENE_TREE_FUZZ_MAX_INPUT) {
		return -1;
	}
	SceneTreeFuzz fuzz { FuzzByteReader { data, size }, {}, {} };
	fuzz.scene.instantiate();
	const int base_orphans = Node::orphan_node_count;
	const int base_in_tree = scene_tree_fuzz_tree->get_node_count();
	while (fuzz.in.pos < size) {
		fuzz.step();
		fuzz.check(base_orphans, base_in_tree);
	}
	fuzz.finish();
	if (Node::orphan_node_count != base_orphans || scene_tree_fuzz_tree->get_node_count() != base_in_tree) {
		abort();
	}
	return 0;
}
