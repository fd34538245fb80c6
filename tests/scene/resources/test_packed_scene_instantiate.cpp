#include "scene/resources/packed_scene.h"

#include "scene/main/instance_placeholder.h"
#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace packed_scene_test;

namespace {

class InstantiateTest : public SceneFileTest {};

// Builds a state record by record; a null type makes a record of a node from an instanced scene.
struct StateBuilder {
	Ref<SceneState> s;

	StateBuilder() { s.instantiate(); }
	int name(const char *p_name) { return s->add_name(p_name); }
	int value(const Variant &p_value) { return s->add_value(p_value); }
	int path(const char *p_path) { return s->add_node_path(NodePath(p_path)); }
	int node(int p_parent, int p_owner, const char *p_type, const char *p_name, int p_instance = -1, int p_index = -1) {
		const int type = p_type ? name(p_type) : int(SceneState::TYPE_INSTANTIATED);
		return s->add_node(p_parent, p_owner, type, name(p_name), p_instance, p_index);
	}
	void prop(int p_node, const char *p_name, const Variant &p_value, bool p_deferred = false) {
		s->add_node_property(p_node, name(p_name), value(p_value), p_deferred);
	}
	void group(int p_node, const char *p_group) { s->add_node_group(p_node, name(p_group)); }
	void connect(int p_from, int p_to, const char *p_signal, const char *p_method, int p_flags, int p_unbinds, std::initializer_list<Variant> p_binds) {
		Vector<int> binds;
		for (const Variant &b : p_binds) {
			binds.push_back(value(b));
		}
		s->add_connection(p_from, p_to, name(p_signal), name(p_method), p_flags, p_unbinds, binds);
	}
	Ref<PackedScene> scene(const String &p_path = String()) {
		Ref<PackedScene> ps;
		ps.instantiate();
		ps->get_state()->copy_from(s);
		if (!p_path.is_empty()) {
			ps->set_path_cache(p_path);
		}
		return ps;
	}
};

std::vector<std::string> child_names(const Node *p_node) {
	std::vector<std::string> names;
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		names.push_back(text_of(p_node->get_child(i, true)->get_name()));
	}
	return names;
}

// A sub-scene: root "Sub" (with number 5 and a child "Inner") whose root pings Inner.
Ref<PackedScene> make_sub_scene(const String &p_path) {
	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Sub");
	b.prop(root, "number", 5);
	const int inner = b.node(root, 0, "SceneTestNode", "Inner");
	b.prop(inner, "number", 6);
	b.connect(root, inner, "pinged", "on_ping", 2, 0, {});
	return b.scene(p_path);
}

TEST_F(InstantiateTest, RecordsBecomeATreeWithPropertiesGroupsOwnersAndOrder) {
	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Root");
	b.prop(root, "number", 3);
	b.group(root, "persistent_group");
	const int a = b.node(root, 0, "SceneTestNode", "A");
	b.node(root, 0, "Node", "B");
	b.node(root, 0, "Node", "C", -1, 0); // moved first
	b.node(a, 0, "Node", "A1");
	b.node(b.path("A"), 0, "Node", "A2"); // parent found by path
	b.node(b.path("Missing"), 0, "Node", "Lost"); // no such parent: made, then freed
	Ref<PackedScene> scene = b.scene();

	const int objects = ObjectDB::get_object_count();
	Node *node = scene->instantiate();
	ASSERT_NE(node, nullptr);
	SceneTestNode *r = Object::cast_to<SceneTestNode>(node);
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(text_of(r->get_name()), "Root");
	EXPECT_EQ(r->get_number(), 3);
	EXPECT_TRUE(r->is_in_group("persistent_group"));
	EXPECT_EQ(child_names(r), (std::vector<std::string>{ "C", "A", "B" }));
	Node *a_node = r->get_node_or_null(NodePath("A"));
	ASSERT_NE(a_node, nullptr);
	EXPECT_EQ(child_names(a_node), (std::vector<std::string>{ "A1", "A2" }));
	EXPECT_EQ(a_node->get_owner(), r);
	EXPECT_EQ(r->get_node_or_null(NodePath("A/A1"))->get_owner(), r);
	EXPECT_EQ(r->get_owner(), nullptr);
	EXPECT_EQ(r->get_scene_file_path(), String()) << "a scene held in memory names no file";
	EXPECT_EQ(ObjectDB::get_object_count(), objects + 6) << "the orphan is freed";
	EXPECT_EQ(SceneTestNode::instantiated, (std::vector<std::string>{ "Root" }));
	memdelete(node);

	// Built-in and "local://" paths give no scene file path; a file of its own does.
	const struct {
		const char *path;
		const char *file_path;
	} paths[] = { { "res://scene.oscn", "res://scene.oscn" }, { "res://holder.ores::PackedScene_x", "" }, { "local://3", "" } };
	for (const auto &p : paths) {
		Ref<PackedScene> at = b.scene(p.path);
		Node *n = at->instantiate();
		ASSERT_NE(n, nullptr);
		EXPECT_EQ(text_of(n->get_scene_file_path()), p.file_path) << p.path;
		memdelete(n);
	}
}

TEST_F(InstantiateTest, SubScenesArriveCompleteAndTheirChangedNodesAreFoundByName) {
	Ref<PackedScene> sub = make_sub_scene("res://sub.oscn");
	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Main");
	const int instance = b.node(root, 0, "SceneTestNode", "Sub", b.value(sub));
	b.prop(instance, "ratio", 2.5);
	const int inner = b.node(b.path("Sub"), -1, nullptr, "Inner");
	b.prop(inner, "number", 60);
	// A node the sub-scene no longer has: its record and the record below it are dropped.
	const int gone = b.node(b.path("Sub"), -1, nullptr, "Gone");
	b.prop(gone, "number", 1);
	b.node(b.path("Sub/Gone"), 0, "Node", "UnderGone");
	b.s->add_editable_instance(NodePath("Sub"));
	Ref<PackedScene> scene = b.scene("res://main.oscn");

	const int objects = ObjectDB::get_object_count();
	ReportCapture capture;
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	EXPECT_EQ(capture.count(), 0u);
	SceneTestNode *sub_root = Object::cast_to<SceneTestNode>(main->get_node_or_null(NodePath("Sub")));
	ASSERT_NE(sub_root, nullptr);
	EXPECT_EQ(sub_root->get_number(), 5) << "the sub-scene's own value";
	EXPECT_EQ(sub_root->get_ratio(), 2.5) << "the enclosing scene's override";
	EXPECT_EQ(sub_root->get_scene_file_path(), "res://sub.oscn");
	EXPECT_EQ(sub_root->get_owner(), main);
	EXPECT_EQ(sub_root->get_scene_instance_state(), sub->get_state());
	SceneTestNode *inner_node = Object::cast_to<SceneTestNode>(sub_root->get_node_or_null(NodePath("Inner")));
	ASSERT_NE(inner_node, nullptr);
	EXPECT_EQ(inner_node->get_number(), 60);
	EXPECT_EQ(inner_node->get_owner(), sub_root) << "nodes of the sub-scene stay the sub-scene's";
	EXPECT_EQ(child_names(sub_root), (std::vector<std::string>{ "Inner" }));
	EXPECT_TRUE(main->is_editable_instance(sub_root));
	EXPECT_EQ(ObjectDB::get_object_count(), objects + 3);
	EXPECT_EQ(SceneTestNode::instantiated, (std::vector<std::string>{ "Sub", "Main" })) << "sub-scene roots first, each root once";

	// The sub-scene's own connection came with it.
	sub_root->emit_signal("pinged", 1);
	EXPECT_EQ(inner_node->pings.size(), 1);
	memdelete(main);
}

TEST_F(InstantiateTest, InheritedScenesStartFromTheirBaseAndCopyItsContainers) {
	StateBuilder base_builder;
	const int base_root = base_builder.node(-1, -1, "SceneTestNode", "Base");
	Array items;
	items.push_back(1);
	base_builder.prop(base_root, "items", items);
	base_builder.node(base_root, 0, "Node", "Child");
	Ref<PackedScene> base = base_builder.scene("res://base.oscn");

	StateBuilder b;
	b.s->set_base_scene(b.value(base));
	const int root = b.node(-1, -1, nullptr, "Derived");
	Array derived_items;
	derived_items.push_back(2);
	b.prop(root, "items", derived_items);
	b.node(root, 0, "Node", "Extra");
	Ref<PackedScene> scene = b.scene("res://derived.oscn");

	Node *first = scene->instantiate();
	Node *second = scene->instantiate();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(text_of(first->get_name()), "Derived");
	EXPECT_EQ(child_names(first), (std::vector<std::string>{ "Child", "Extra" }));
	EXPECT_EQ(first->get_scene_file_path(), "res://derived.oscn");
	EXPECT_EQ(first->get_scene_inherited_state(), base->get_state());
	const Array first_items = first->get("items");
	EXPECT_EQ(int(first_items[0]), 2);
	EXPECT_NE(first_items.id(), Array(second->get("items")).id()) << "instances of an inherited scene never share a container";
	EXPECT_EQ(SceneTestNode::instantiated, (std::vector<std::string>{ "Base", "Derived", "Base", "Derived" }));
	memdelete(first);
	memdelete(second);
}

TEST_F(InstantiateTest, ClassesThatAreNotNodesGetAPlainNodeInTheirPlace) {
	StateBuilder b;
	const int root = b.node(-1, -1, "Node", "Root");
	const int a = b.node(root, 0, "NoSuchClass", "A");
	b.prop(a, "number", 4); // ignored by the stand-in
	b.node(root, 0, "SceneTestPlainObject", "B");
	b.node(root, 0, "SceneTestResource", "C");
	Ref<PackedScene> scene = b.scene();

	SceneTestPlainObject::made = 0;
	ReportCapture capture;
	Node *node = scene->instantiate();
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(SceneTestPlainObject::made, 0) << "a class that is not a node is never made from scene data";
	ASSERT_EQ(child_names(node), (std::vector<std::string>{ "A", "B", "C" }));
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(node->get_child(i)->get_class(), "Node");
	}
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Node A of type NoSuchClass cannot be created. A placeholder will be created instead.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	memdelete(node);
}

TEST_F(InstantiateTest, NodePathPropertiesResolveOnceEveryNodeExists) {
	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Root");
	// Root names nodes made after it.
	b.prop(root, "target", NodePath("Later"), true);
	Array paths;
	paths.push_back(NodePath("Later"));
	paths.push_back(NodePath("Nowhere"));
	b.prop(root, "targets", paths, true);
	Dictionary keyed;
	keyed[NodePath("Later")] = 7;
	b.prop(root, "by_node", keyed, true);
	Dictionary untyped;
	untyped[NodePath("Later")] = NodePath("Later");
	b.prop(root, "table", untyped, true);
	b.prop(root, "not_a_property", paths, true);
	b.node(root, 0, "Node", "Later");
	const int placeholder = b.node(root, 0, nullptr, "Deferred", b.value("res://elsewhere.oscn") | SceneState::FLAG_PLACEHOLDER_INSTANCE);
	b.prop(placeholder, "target", NodePath("../Later"), true);
	Ref<PackedScene> scene = b.scene();

	ReportCapture capture;
	Node *node = scene->instantiate();
	ASSERT_NE(node, nullptr);
	SceneTestNode *r = Object::cast_to<SceneTestNode>(node);
	Node *later = r->get_node_or_null(NodePath("Later"));
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(r->get_target(), later);
	const Array targets = r->get_targets();
	ASSERT_EQ(targets.size(), 2);
	EXPECT_EQ(targets.get_typed_class_name(), StringName("Node"));
	EXPECT_EQ(Object::cast_to<Node>(targets[0].get_validated_object()), later);
	EXPECT_EQ(targets[1].get_validated_object(), nullptr);
	const Dictionary by_node = r->get_by_node();
	EXPECT_EQ(int(by_node[later]), 7) << "keys typed as nodes become nodes";
	const Dictionary table = r->get_table();
	EXPECT_EQ(table[NodePath("Later")], Variant(NodePath("Later"))) << "an untyped dictionary keeps its paths";
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Failed to get property 'not_a_property' from node 'Root'.");

	InstancePlaceholder *ip = Object::cast_to<InstancePlaceholder>(r->get_node_or_null(NodePath("Deferred")));
	ASSERT_NE(ip, nullptr);
	EXPECT_EQ(ip->get_instance_path(), "res://elsewhere.oscn");
	EXPECT_TRUE(ip->get_scene_instance_load_placeholder());
	EXPECT_EQ(ip->get("target"), Variant(NodePath("../Later"))) << "a placeholder keeps the path for the scene it loads";
	memdelete(node);
}

TEST_F(InstantiateTest, ConnectionsAreMadeLastWithInstanceFlagsAndBindsOrUnbinds) {
	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Root");
	const int a = b.node(root, 0, "SceneTestNode", "A");
	b.connect(root, a, "pinged", "on_ping", 2, 0, { 10, 20 });
	b.connect(a, root, "pinged", "on_ping", 1 | 2, 1, { 99 }); // unbinding wins, binds ignored
	b.connect(b.path("Missing"), root, "pinged", "on_ping", 2, 0, {}); // skipped
	Ref<PackedScene> scene = b.scene();

	Node *node = scene->instantiate();
	ASSERT_NE(node, nullptr);
	SceneTestNode *r = Object::cast_to<SceneTestNode>(node);
	SceneTestNode *an = Object::cast_to<SceneTestNode>(r->get_node_or_null(NodePath("A")));
	List<Object::Connection> conns;
	r->get_signal_connection_list("pinged", &conns);
	ASSERT_EQ(conns.size(), 1);
	EXPECT_EQ(conns.front()->get().flags, uint32_t(2 | SceneState::CONNECT_FROM_INSTANCE));
	conns.clear();
	an->get_signal_connection_list("pinged", &conns);
	ASSERT_EQ(conns.size(), 1);
	EXPECT_EQ(conns.front()->get().flags, uint32_t(1 | 2 | SceneState::CONNECT_FROM_INSTANCE));

	r->emit_signal("pinged", 1);
	ASSERT_EQ(an->pings.size(), 1);
	EXPECT_EQ(an->pings[0].size(), 3);
	EXPECT_EQ(int(an->pings[0][1]), 10);
	EXPECT_EQ(int(an->pings[0][2]), 20);
	an->emit_signal("pinged", 2);
	MessageQueue::get_singleton()->flush();
	ASSERT_EQ(r->pings.size(), 1);
	EXPECT_TRUE(r->pings[0].is_empty());
	memdelete(node);
}

TEST_F(InstantiateTest, BadStatesFailWithTheirReportsAndFreeWhatWasMade) {
	Ref<PackedScene> sub = make_sub_scene("res://sub.oscn");
	struct Case {
		const char *what;
		void (*build)(StateBuilder &, const Ref<PackedScene> &);
		const char *error;
	};
	const Case cases[] = {
		{ "no records", [](StateBuilder &, const Ref<PackedScene> &) {}, "Condition \"nc == 0\" is true. Returning: nullptr" },
		{ "child without parent", [](StateBuilder &b, const Ref<PackedScene> &) {
			 b.node(-1, -1, "Node", "R");
			 b.node(-1, 0, "Node", "C");
		 },
				nullptr },
		{ "root with parent", [](StateBuilder &b, const Ref<PackedScene> &) { b.node(0, -1, "Node", "R"); }, nullptr },
		{ "instanced root without base", [](StateBuilder &b, const Ref<PackedScene> &) { b.node(-1, -1, nullptr, "R"); }, nullptr },
		{ "parent index out of range", [](StateBuilder &b, const Ref<PackedScene> &s) {
			 const int r = b.node(-1, -1, "Node", "R");
			 b.node(r, 0, "SceneTestNode", "Made", b.value(s));
			 b.node(7, 0, "Node", "C");
		 },
				"Index n.parent &FLAG_MASK = 7 is out of bounds (nc = 3)." },
		{ "sub-scene not a scene", [](StateBuilder &b, const Ref<PackedScene> &) {
			 const int r = b.node(-1, -1, "Node", "R");
			 b.node(r, 0, "Node", "C", b.value(5));
		 },
				"Method/function failed. Returning: false" },
		{ "empty sub-scene", [](StateBuilder &b, const Ref<PackedScene> &) {
			 const int r = b.node(-1, -1, "Node", "R");
			 Ref<PackedScene> empty;
			 empty.instantiate();
			 b.node(r, 0, "Node", "C", b.value(empty));
		 },
				nullptr },
		{ "type outside the names", [](StateBuilder &b, const Ref<PackedScene> &s) {
			 const int r = b.node(-1, -1, "Node", "R");
			 b.node(r, 0, "SceneTestNode", "Made", b.value(s));
			 b.s->add_node(r, 0, 99, 0, -1, -1);
		 },
				nullptr },
		{ "connection end out of range", [](StateBuilder &b, const Ref<PackedScene> &s) {
			 const int r = b.node(-1, -1, "Node", "R");
			 b.node(r, 0, "SceneTestNode", "Made", b.value(s));
			 b.connect(9, r, "pinged", "on_ping", 2, 0, {});
		 },
				"Index c.from &FLAG_MASK = 9 is out of bounds (nc = 2)." },
	};
	for (const Case &c : cases) {
		StateBuilder b;
		c.build(b, sub);
		Ref<PackedScene> scene = b.scene();
		const int objects = ObjectDB::get_object_count();
		ReportCapture capture;
		Node *node = scene->instantiate();
		EXPECT_EQ(node, nullptr) << c.what;
		EXPECT_EQ(ObjectDB::get_object_count(), objects) << c.what << ": what was made is freed";
		EXPECT_GE(capture.count(), 1u) << c.what;
		if (c.error && capture.count() > 0) {
			EXPECT_EQ(capture.reports.back().error, c.error) << c.what;
		}
		if (node) {
			memdelete(node);
		}
	}
}

TEST_F(InstantiateTest, ASceneThatInstancesItselfIsRefused) {
	Ref<PackedScene> scene;
	scene.instantiate();
	Ref<SceneState> s = scene->get_state();
	const int root = s->add_node(-1, -1, s->add_name("Node"), s->add_name("R"), -1, -1);
	s->add_node(root, 0, s->add_name("Node"), s->add_name("Again"), s->add_value(scene), -1);

	const int objects = ObjectDB::get_object_count();
	ReportCapture capture;
	EXPECT_EQ(scene->instantiate(), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), objects);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports[0].message, "Scene '' instances itself.");
	// The value table holds the scene itself; dropping it breaks the cycle for the leak check.
	s->clear();

	// A chain of distinct scenes deeper than the limit is refused as well.
	Ref<PackedScene> inner = make_sub_scene("");
	const int before_chain = ObjectDB::get_object_count();
	for (int i = 0; i < SceneState::MAX_INSTANCE_DEPTH; i++) {
		StateBuilder b;
		const int r = b.node(-1, -1, "Node", "R");
		b.node(r, 0, "Node", "I", b.value(inner));
		inner = b.scene();
	}
	capture.clear();
	const int chain_objects = ObjectDB::get_object_count();
	EXPECT_GT(chain_objects, before_chain);
	EXPECT_EQ(inner->instantiate(), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), chain_objects);
	EXPECT_FALSE(capture.reports.empty());
}

TEST_F(InstantiateTest, LocalToSceneResourcesGetOneCopyPerInstance) {
	Ref<SceneTestResource> local;
	local.instantiate();
	local->set_local_to_scene(true);
	local->set_value(9);
	Ref<SceneTestResource> shared;
	shared.instantiate();

	StateBuilder b;
	const int root = b.node(-1, -1, "SceneTestNode", "Root");
	b.prop(root, "res", local);
	const int a = b.node(root, 0, "SceneTestNode", "A");
	Array items;
	items.push_back(local);
	Array nested;
	nested.push_back(local);
	items.push_back(nested);
	items.push_back(shared);
	b.prop(a, "items", items);
	Dictionary table;
	table["k"] = local;
	b.prop(a, "table", table);
	const int c = b.node(root, 0, "SceneTestNode", "C");
	b.prop(c, "res", shared);
	Ref<PackedScene> scene = b.scene();
	const Dictionary stored = scene->get_state()->get_bundled_scene();

	Node *first = scene->instantiate();
	Node *second = scene->instantiate();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	const Ref<Resource> first_copy = first->get("res");
	const Ref<Resource> second_copy = second->get("res");
	ASSERT_TRUE(first_copy.is_valid());
	EXPECT_NE(first_copy.ptr(), local.ptr());
	EXPECT_NE(first_copy, second_copy);
	EXPECT_EQ(first_copy->get_local_scene(), first);
	EXPECT_EQ(int(first_copy->get("value")), 9);
	const Array first_items = first->get_node_or_null(NodePath("A"))->get("items");
	EXPECT_EQ(Ref<Resource>(first_items[0]), first_copy) << "one copy per instance, shared by its nodes";
	EXPECT_EQ(Ref<Resource>(Array(first_items[1])[0]).ptr(), local.ptr()) << "only the array's own elements are replaced";
	EXPECT_EQ(Ref<Resource>(first_items[2]).ptr(), shared.ptr());
	const Dictionary first_table = first->get_node_or_null(NodePath("A"))->get("table");
	EXPECT_EQ(Ref<Resource>(first_table["k"]), first_copy);
	EXPECT_EQ(Ref<Resource>(first->get_node_or_null(NodePath("C"))->get("res")).ptr(), shared.ptr()) << "a resource not local to the scene is shared";
	EXPECT_TRUE(scene->get_state()->get_bundled_scene() == stored) << "instantiating never changes the stored values";
	EXPECT_EQ(Ref<Resource>(items[0]).ptr(), local.ptr());
	memdelete(first);
	memdelete(second);
}

TEST_F(InstantiateTest, AnOverrideOnASubSceneRootReusesTheSubScenesCopy) {
	Ref<SceneTestResource> sub_local;
	sub_local.instantiate();
	sub_local->set_local_to_scene(true);
	sub_local->set_value(1);
	StateBuilder sb;
	const int sub_root = sb.node(-1, -1, "SceneTestNode", "Sub");
	sb.prop(sub_root, "res", sub_local);
	const int user = sb.node(sub_root, 0, "SceneTestNode", "User");
	sb.prop(user, "res", sub_local);
	Ref<PackedScene> sub = sb.scene("res://sub.oscn");

	Ref<SceneTestResource> override_res;
	override_res.instantiate();
	override_res->set_local_to_scene(true);
	override_res->set_value(2);
	override_res->set_scene_unique_id("over_1");
	StateBuilder b;
	const int root = b.node(-1, -1, "Node", "Main");
	const int instance = b.node(root, 0, "SceneTestNode", "Sub", b.value(sub));
	b.prop(instance, "res", override_res);
	Ref<PackedScene> scene = b.scene();

	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	Node *sub_node = main->get_node_or_null(NodePath("Sub"));
	const Ref<Resource> on_root = sub_node->get("res");
	const Ref<Resource> on_user = sub_node->get_node_or_null(NodePath("User"))->get("res");
	EXPECT_EQ(on_root, on_user) << "the sub-scene's copy keeps its identity";
	EXPECT_EQ(int(on_root->get("value")), 2);
	EXPECT_EQ(on_root->get_scene_unique_id(), "over_1");
	EXPECT_NE(on_root.ptr(), override_res.ptr());
	memdelete(main);
}

} // namespace
