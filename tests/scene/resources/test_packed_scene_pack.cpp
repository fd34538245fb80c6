#include "scene/resources/packed_scene.h"

#include "core/object/callable_method_pointer.h"
#include "scene/property_utils.h"
#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace packed_scene_test;

namespace {

class PackTest : public SceneFileTest {};

template <typename T = Node>
T *make(const char *p_name, Node *p_parent = nullptr, Node *p_owner = nullptr) {
	T *node = memnew(T);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	if (p_owner) {
		node->set_owner(p_owner);
	}
	return node;
}

// The stored property names of a record, in order.
std::vector<std::string> property_names(const Ref<SceneState> &p_state, int p_idx) {
	std::vector<std::string> names;
	for (int i = 0; i < p_state->get_node_property_count(p_idx); i++) {
		names.push_back(text_of(p_state->get_node_property_name(p_idx, i)));
	}
	return names;
}

std::vector<std::string> record_paths(const Ref<SceneState> &p_state) {
	std::vector<std::string> paths;
	for (int i = 0; i < p_state->get_node_count(); i++) {
		paths.push_back(text_of(p_state->get_node_path(i)));
	}
	return paths;
}

TEST_F(PackTest, StoresOwnedNodesAndOnlyWhatDiffersFromTheirDefaults) {
	SceneTestNode *root = make<SceneTestNode>("Root");
	root->set_number(3);
	root->add_to_group("saved", true);
	root->add_to_group("runtime_only", false);
	SceneTestNode *a = make<SceneTestNode>("A", root, root);
	a->set_ratio(1.000001); // within the float tolerance of the default
	Node *b = make("B", root, root);
	a->set_target(b);
	Array targets;
	targets.push_back(b);
	a->set_targets(targets);
	// Pinned: stored although it equals its default.
	Array pinned;
	pinned.push_back("number");
	pinned.push_back("no_longer_a_property");
	a->set_meta("_edit_pinned_properties_", pinned);
	make("A1", a, root);
	SceneTestNode *runtime = make<SceneTestNode>("Runtime", root); // no owner: not stored
	make("UnderRuntime", runtime, root);
	runtime->connect("pinged", Callable(root, "on_ping"), Object::CONNECT_PERSIST);
	root->connect("pinged", Callable(a, "on_ping").bind(4), Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED | SceneState::CONNECT_FROM_INSTANCE);
	root->connect("pinged", Callable(b, "queue_free"), 0); // not persistent: never stored

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	const Ref<SceneState> s = scene->get_state();
	EXPECT_EQ(record_paths(s), (std::vector<std::string>{ ".", "./A", "./A/A1", "./B" }));
	EXPECT_EQ(s->get_node_index(0), -1);
	EXPECT_EQ(s->get_node_index(2), -1);
	EXPECT_EQ(s->get_node_owner_path(1), NodePath("."));
	EXPECT_EQ(s->get_node_type(1), StringName("SceneTestNode"));
	EXPECT_EQ(property_names(s, 0), (std::vector<std::string>{ "number" }));
	EXPECT_EQ(property_names(s, 1), (std::vector<std::string>{ "number", "target", "targets", "metadata/_edit_pinned_properties_" }));
	EXPECT_EQ(s->get_node_property_value(1, 1), Variant(NodePath("../B")));
	EXPECT_EQ(Array(s->get_node_property_value(1, 2))[0], Variant(NodePath("../B")));
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(1).size(), 2);
	EXPECT_EQ(Array(a->get_meta("_edit_pinned_properties_")).size(), 1) << "the pinned list loses names that are not storable";
	ASSERT_EQ(s->get_node_groups(0).size(), 1);
	EXPECT_EQ(s->get_node_groups(0)[0], StringName("saved"));

	ASSERT_EQ(s->get_connection_count(), 2);
	EXPECT_EQ(s->get_connection_method(0), StringName("on_ping"));
	EXPECT_EQ(s->get_connection_flags(0), 3) << "the instance flag is never stored";
	EXPECT_EQ(int(s->get_connection_binds(0)[0]), 4);
	EXPECT_EQ(s->get_connection_source(1), NodePath("Runtime")) << "a node without a record is named by path";

	// Packing again gives identical tables; so does packing what the scene instantiates.
	Ref<PackedScene> again;
	again.instantiate();
	ASSERT_EQ(again->pack(root), OK);
	EXPECT_TRUE(again->get_state()->get_bundled_scene() == s->get_bundled_scene());
	memdelete(runtime);
	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	Ref<PackedScene> repacked;
	repacked.instantiate();
	ASSERT_EQ(repacked->pack(copy), OK);
	const Ref<SceneState> rs = repacked->get_state();
	EXPECT_EQ(record_paths(rs), record_paths(s));
	EXPECT_EQ(property_names(rs, 0), property_names(s, 0));
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackTest, SubScenesStoreTheirReferenceAndOverridesOnly) {
	Ref<PackedScene> sub;
	sub.instantiate();
	{
		SceneTestNode *sub_root = make<SceneTestNode>("Sub");
		sub_root->set_number(5);
		SceneTestNode *inner = make<SceneTestNode>("Inner", sub_root, sub_root);
		inner->set_number(6);
		sub_root->connect("pinged", Callable(inner, "on_ping"), Object::CONNECT_PERSIST);
		ASSERT_EQ(sub->pack(sub_root), OK);
		memdelete(sub_root);
	}
	sub->set_path("res://sub.oscn"); // known to the loader through the cache

	Node *main = make("Main");
	Node *instance = sub->instantiate();
	ASSERT_NE(instance, nullptr);
	main->add_child(instance);
	instance->set_owner(main);
	instance->set("ratio", 7.0);
	Object::cast_to<SceneTestNode>(instance->get_node_or_null(NodePath("Inner")))->set_number(66);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(main), OK);
	Ref<SceneState> s = scene->get_state();
	EXPECT_EQ(record_paths(s), (std::vector<std::string>{ ".", "./Sub" })) << "the inside of a sub-scene is its own";
	EXPECT_EQ(s->get_node_instance(1), sub);
	EXPECT_EQ(property_names(s, 1), (std::vector<std::string>{ "ratio" })) << "number equals the sub-scene's own value";
	EXPECT_EQ(s->get_connection_count(), 0) << "the sub-scene makes its own connection";

	// Made editable, the changed inner node gets a record of its own.
	main->set_editable_instance(instance, true);
	ASSERT_EQ(scene->pack(main), OK);
	s = scene->get_state();
	EXPECT_EQ(record_paths(s), (std::vector<std::string>{ ".", "./Sub", "./Sub/Inner" }));
	EXPECT_EQ(s->get_node_type(2), StringName());
	EXPECT_EQ(property_names(s, 2), (std::vector<std::string>{ "number" }));
	ASSERT_EQ(s->get_editable_instances().size(), 1);
	EXPECT_EQ(s->get_editable_instances()[0], NodePath("Sub"));

	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(int64_t(copy->get_node_or_null(NodePath("Sub/Inner"))->get("number")), 66);
	EXPECT_EQ(double(copy->get_node_or_null(NodePath("Sub"))->get("ratio")), 7.0);
	EXPECT_EQ(copy->get_node_or_null(NodePath("Sub"))->get_child_count(), 1);
	memdelete(copy);

	// A placeholder stores the path without loading; a sub-scene that does not load fails the pack.
	instance->set_scene_instance_load_placeholder(true);
	ASSERT_EQ(scene->pack(main), OK);
	EXPECT_TRUE(scene->get_state()->is_node_instance_placeholder(1));
	EXPECT_EQ(scene->get_state()->get_node_instance_placeholder(1), "res://sub.oscn");
	instance->set_scene_instance_load_placeholder(false);
	instance->set_scene_file_path("res://missing.oscn");
	ReportCapture capture;
	EXPECT_EQ(scene->pack(main), ERR_CANT_OPEN);
	EXPECT_EQ(scene->get_state()->get_node_count(), 0);
	memdelete(main);
}

TEST_F(PackTest, AnInheritedTreeStoresOnlyWhatItAddsOrChanges) {
	Ref<PackedScene> base;
	base.instantiate();
	{
		Node *base_root = make<SceneTestNode>("Base");
		make<SceneTestNode>("Kept", base_root, base_root);
		make<SceneTestNode>("Changed", base_root, base_root);
		ASSERT_EQ(base->pack(base_root), OK);
		memdelete(base_root);
	}
	base->set_path("res://base.oscn");

	Ref<PackedScene> derived;
	derived.instantiate();
	Ref<SceneState> ds = derived->get_state();
	ds->set_base_scene(ds->add_value(base));
	ds->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, ds->add_name("Derived"), -1, -1);
	derived->set_path("res://derived.oscn");

	Node *tree = derived->instantiate();
	ASSERT_NE(tree, nullptr);
	tree->get_node_or_null(NodePath("Changed"))->set("number", 8);
	make("Added", tree, tree);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(tree), OK);
	const Ref<SceneState> s = scene->get_state();
	EXPECT_EQ(s->get_base_scene_state(), base->get_state());
	EXPECT_EQ(record_paths(s), (std::vector<std::string>{ ".", "./Changed", "./Added" }));
	EXPECT_EQ(s->get_node_type(1), StringName()) << "a node of the base scene is not made again";
	EXPECT_EQ(s->get_node_type(2), StringName("Node"));
	EXPECT_EQ(s->get_node_index(2), 2) << "in an inherited scene every node keeps its place";

	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_child_count(), 3) << "no node of the base scene is instanced twice";
	EXPECT_EQ(int64_t(copy->get_node_or_null(NodePath("Changed"))->get("number")), 8);
	memdelete(copy);
	memdelete(tree);
}

TEST_F(PackTest, DefaultsComeFromScenesThenClassWithAFloatTolerance) {
	const struct {
		Variant a;
		Variant b;
		bool different;
	} cases[] = {
		{ 1.0, 1.000001, false },
		{ 1.0, 1.0001, true },
		{ 0.0, 0.000005, false },
		{ std::nan(""), std::nan(""), true },
		{ Variant(), Variant((Object *)nullptr), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(PropertyUtils::is_property_value_different(nullptr, c.a, c.b), c.different) << text_of(String(c.a)) << " " << text_of(String(c.b));
	}

	Node *root = make("Root");
	Node *child = make<SceneTestNode>("Child", root, root);
	Array paths;
	paths.push_back(NodePath("Child"));
	Array nodes;
	nodes.push_back(child);
	EXPECT_FALSE(PropertyUtils::is_property_value_different(root, NodePath("Child"), child));
	EXPECT_FALSE(PropertyUtils::is_property_value_different(root, paths, nodes));
	nodes[0] = root;
	EXPECT_TRUE(PropertyUtils::is_property_value_different(root, paths, nodes));

	bool valid = false;
	bool class_default = false;
	EXPECT_EQ(double(PropertyUtils::get_property_default_value(child, "ratio", &valid, nullptr, false, nullptr, &class_default)), 1.0);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(class_default);
	const struct {
		const char *name;
		bool valid;
	} numbered[] = { { "points/12", true }, { "points/x1", false }, { "points/", false }, { "points", false } };
	for (const auto &n : numbered) {
		PropertyUtils::get_property_default_value(child, n.name, &valid);
		EXPECT_EQ(valid, n.valid) << n.name;
	}
	memdelete(root);
}

TEST_F(PackTest, ANullRootIsRefused) {
	Ref<PackedScene> scene;
	scene.instantiate();
	ReportCapture capture;
	EXPECT_EQ(scene->pack(nullptr), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_scene\" is null.");
}

} // namespace
