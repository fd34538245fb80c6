#include "scene/resources/packed_scene.h"

#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace packed_scene_test;

namespace {

class SceneStateTest : public SceneFileTest {};

Vector<int32_t> ints(std::initializer_list<int32_t> p_values) {
	Vector<int32_t> v;
	for (int32_t x : p_values) {
		v.push_back(x);
	}
	return v;
}

// A dictionary written word by word: root "R" (Node), child "A" at index 0 with the deferred property
// "p" and group "g", child "B" under the stored path "X/Y", one connection from A to the root.
Dictionary hand_made_dictionary() {
	Dictionary d;
	Vector<String> names;
	for (const char *n : { "R", "Node", "A", "p", "g", "B", "sig", "meth" }) {
		names.push_back(n);
	}
	d["names"] = names;
	Array variants;
	variants.push_back(NodePath("../B"));
	variants.push_back(5);
	d["variants"] = variants;
	d["node_count"] = 3;
	d["nodes"] = ints({ -1, -1, 1, 0, -1, 0, 0, //
			0, 0, 1, 2 | (1 << 18), -1, 1, 3 | SceneState::FLAG_DEFERRED_NODE_PATH, 0, 1, 4, //
			SceneState::FLAG_NODE_PATH_ID, 0, 1, 5, -1, 0, 0 });
	d["conn_count"] = 1;
	d["conns"] = ints({ 1, 0, 6, 7, 3, 1, 1, 0 });
	Array paths;
	paths.push_back(NodePath("X/Y"));
	d["node_paths"] = paths;
	Array editable;
	editable.push_back(NodePath("X"));
	d["editable_instances"] = editable;
	d["version"] = 3;
	return d;
}

TEST_F(SceneStateTest, DictionaryReadsIntoQueriesAndWritesBackTheSameWords) {
	Ref<SceneState> state;
	state.instantiate();
	const Dictionary d = hand_made_dictionary();
	state->set_bundled_scene(d);

	ASSERT_EQ(state->get_node_count(), 3);
	EXPECT_EQ(state->get_node_name(1), StringName("A"));
	EXPECT_EQ(state->get_node_index(1), 0);
	EXPECT_EQ(state->get_node_index(2), -1);
	EXPECT_EQ(state->get_node_type(0), StringName("Node"));
	EXPECT_EQ(state->get_node_path(0), NodePath("."));
	EXPECT_EQ(state->get_node_path(0, true), NodePath());
	EXPECT_EQ(String(state->get_node_path(1)), "./A");
	EXPECT_EQ(state->get_node_path(1, true), NodePath("."));
	EXPECT_EQ(String(state->get_node_path(2)), "X/Y/B");
	EXPECT_EQ(String(state->get_node_path(2, true)), "X/Y");
	EXPECT_EQ(state->get_node_owner_path(1), NodePath("."));
	EXPECT_EQ(state->get_node_owner_path(0), NodePath());
	EXPECT_EQ(state->get_node_property_name(1, 0), StringName("p"));
	EXPECT_EQ(state->get_node_property_value(1, 0), Variant(NodePath("../B")));
	ASSERT_EQ(state->get_node_deferred_nodepath_properties(1).size(), 1);
	EXPECT_EQ(state->get_node_groups(1)[0], StringName("g"));
	EXPECT_EQ(String(state->get_connection_source(0)), "./A");
	EXPECT_EQ(state->get_connection_target(0), NodePath("."));
	EXPECT_EQ(state->get_connection_signal(0), StringName("sig"));
	EXPECT_EQ(state->get_connection_method(0), StringName("meth"));
	EXPECT_EQ(state->get_connection_flags(0), 3);
	EXPECT_EQ(int(state->get_connection_binds(0)[0]), 5);
	EXPECT_EQ(state->get_connection_unbinds(0), 0);
	EXPECT_EQ(state->get_editable_instances().size(), 1);

	// Written back: the same words, the keys in their stored order.
	const Dictionary back = state->get_bundled_scene();
	const char *const keys[] = { "names", "variants", "node_count", "nodes", "conn_count", "conns", "node_paths", "editable_instances", "version" };
	ASSERT_EQ(back.size(), 9) << "no base scene key without a base scene";
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(String(back.get_key_at_index(i)), keys[i]);
	}
	EXPECT_EQ(Vector<int32_t>(back["nodes"]), Vector<int32_t>(d["nodes"]));
	EXPECT_EQ(Vector<int32_t>(back["conns"]), Vector<int32_t>(d["conns"]));
	EXPECT_EQ(Vector<String>(back["names"]), Vector<String>(d["names"]));

	// An empty state writes empty tables, and reads back as one.
	Ref<SceneState> empty;
	empty.instantiate();
	const Dictionary e = empty->get_bundled_scene();
	EXPECT_EQ(int(e["node_count"]), 0);
	EXPECT_EQ(int(e["version"]), 3);
	EXPECT_FALSE(e.has("base_scene"));
	Ref<SceneState> again;
	again.instantiate();
	again->set_bundled_scene(e);
	EXPECT_EQ(again->get_node_count(), 0);
	EXPECT_TRUE(again->get_base_scene_state().is_null());
}

TEST_F(SceneStateTest, ChildIndexFitsTheNameWordUpToItsLimit) {
	const struct {
		int index;
		uint32_t upper_bits;
		int read_back;
	} cases[] = {
		{ -1, 0, -1 },
		{ 0, 1, 0 },
		{ 16382, 16383, 16382 },
		{ 16383, 0, -1 }, // too large for the word: not stored
	};
	for (const auto &c : cases) {
		Ref<SceneState> state;
		state.instantiate();
		const int name = state->add_name("N");
		state->add_node(-1, -1, state->add_name("Node"), name, -1, c.index);
		const Dictionary d = state->get_bundled_scene();
		const uint32_t word = uint32_t(Vector<int32_t>(d["nodes"])[3]);
		EXPECT_EQ(word >> 18, c.upper_bits) << c.index;
		EXPECT_EQ(word & 0x3FFFF, uint32_t(name)) << c.index;
		Ref<SceneState> back;
		back.instantiate();
		back->set_bundled_scene(d);
		EXPECT_EQ(back->get_node_index(0), c.read_back) << c.index;
	}
}

TEST_F(SceneStateTest, VersionsBeforeThreeStoreNoUnbindCount) {
	Dictionary d = hand_made_dictionary();
	d.erase("version");
	// Without the trailing unbind word.
	d["conns"] = ints({ 1, 0, 6, 7, 3, 1, 1 });
	Ref<SceneState> state;
	state.instantiate();
	state->set_bundled_scene(d);
	ASSERT_EQ(state->get_connection_count(), 1);
	EXPECT_EQ(state->get_connection_unbinds(0), 0);
	EXPECT_EQ(int(state->get_connection_binds(0)[0]), 5);

	d["version"] = 3;
	d["base_scene"] = 1;
	d["conns"] = ints({ 1, 0, 6, 7, 3, 0, 2 });
	state->set_bundled_scene(d);
	EXPECT_EQ(state->get_connection_unbinds(0), 2);
	EXPECT_EQ(int(state->get_bundled_scene()["base_scene"]), 1);
}

TEST_F(SceneStateTest, RefusedDictionariesLeaveTheStateAsItWas) {
	struct Case {
		const char *what;
		void (*edit)(Dictionary &);
		const char *report;
	};
	const Case cases[] = {
		{ "no names", [](Dictionary &d) { d.erase("names"); }, "Condition \"!p_dictionary.has(\"names\")\" is true." },
		{ "no conns", [](Dictionary &d) { d.erase("conns"); }, "Condition \"!p_dictionary.has(\"conns\")\" is true." },
		{ "newer version", [](Dictionary &d) { d["version"] = 4; }, "Condition \"version > 3\" is true." },
		{ "short node list", [](Dictionary &d) { d["node_count"] = 25; }, "Condition \"snodes.size() < node_count\" is true." },
		{ "short connection list", [](Dictionary &d) { d["conn_count"] = 9; }, "Condition \"sconns.size() < conn_count\" is true." },
		{ "negative count", [](Dictionary &d) { d["conn_count"] = -1; }, nullptr },
		{ "record cut short", [](Dictionary &d) { d["node_count"] = 4; d["nodes"] = ints({ -1, -1, 1, 0, -1, 0, 0, -1, -1, 1, 0, -1, 0, 0, -1, -1, 1, 0, -1, 0, 0, -1, -1, 1, 0, -1, 5 }); }, nullptr },
		{ "name outside the table", [](Dictionary &d) { Vector<int32_t> n = d["nodes"]; n.write[3] = 99; d["nodes"] = n; }, nullptr },
		{ "parent after its child", [](Dictionary &d) { Vector<int32_t> n = d["nodes"]; n.write[7] = 2; d["nodes"] = n; }, nullptr },
		{ "parent is itself", [](Dictionary &d) { Vector<int32_t> n = d["nodes"]; n.write[7] = 1; d["nodes"] = n; }, nullptr },
		{ "path outside the table", [](Dictionary &d) { Vector<int32_t> n = d["nodes"]; n.write[17] = SceneState::FLAG_NODE_PATH_ID | 3; d["nodes"] = n; }, nullptr },
		{ "value outside the table", [](Dictionary &d) { Vector<int32_t> n = d["nodes"]; n.write[14] = 7; d["nodes"] = n; }, nullptr },
		{ "bind outside the table", [](Dictionary &d) { d["conns"] = ints({ 1, 0, 6, 7, 3, 1, 9, 0 }); }, nullptr },
		{ "connection end outside", [](Dictionary &d) { d["conns"] = ints({ 5, 0, 6, 7, 3, 0, 0 }); }, nullptr },
		{ "base scene outside", [](Dictionary &d) { d["base_scene"] = 2; }, nullptr },
	};
	for (const Case &c : cases) {
		Ref<SceneState> state;
		state.instantiate();
		state->set_bundled_scene(hand_made_dictionary());
		const Dictionary before = state->get_bundled_scene();
		Dictionary d = hand_made_dictionary();
		c.edit(d);
		ReportCapture capture;
		state->set_bundled_scene(d);
		EXPECT_EQ(capture.count(), 1u) << c.what;
		if (c.report && capture.count() == 1) {
			EXPECT_EQ(capture.reports[0].error.substr(0, strlen(c.report)), c.report) << c.what;
		}
		EXPECT_TRUE(state->get_bundled_scene() == before) << c.what;
	}
}

TEST_F(SceneStateTest, QueriesReportBadIndicesAndNeverLeaveTheirTables) {
	Ref<SceneState> state;
	state.instantiate();
	// Records as no loader would make them: a parent that is the record itself, a type, name and
	// instance far outside the tables, an owner path that does not exist.
	state->add_name("N");
	state->add_node(-1, -1, 0, 0, -1, -1);
	state->add_node(1, SceneState::FLAG_NODE_PATH_ID | 40, 77, 88, 99, -1);
	state->add_connection(SceneState::FLAG_NODE_PATH_ID | 5, 30, 0, 0, 0, 0, Vector<int>());

	ReportCapture capture;
	EXPECT_EQ(state->get_node_type(1), StringName());
	EXPECT_EQ(state->get_node_name(1), StringName());
	EXPECT_TRUE(state->get_node_instance(1).is_null());
	EXPECT_EQ(state->get_node_path(1), NodePath()) << "a parent that is not earlier has no path";
	EXPECT_EQ(state->get_node_owner_path(1), NodePath());
	EXPECT_EQ(state->get_connection_source(0), NodePath());
	EXPECT_EQ(state->get_connection_target(0), NodePath());
	EXPECT_FALSE(state->is_valid());
	capture.clear();

	const struct {
		const char *what;
		bool (*call)(const Ref<SceneState> &);
		const char *error;
	} reported[] = {
		{ "name", [](const Ref<SceneState> &s) { return s->get_node_name(2) == StringName(); }, "Index p_idx = 2 is out of bounds (nodes.size() = 2)." },
		{ "index", [](const Ref<SceneState> &s) { return s->get_node_index(-1) == -1; }, "Index p_idx = -1 is out of bounds (nodes.size() = 2)." },
		{ "property", [](const Ref<SceneState> &s) { return s->get_node_property_name(0, 0) == StringName(); }, "Index p_prop = 0 is out of bounds (nodes[p_idx].properties.size() = 0)." },
		{ "flags", [](const Ref<SceneState> &s) { return s->get_connection_flags(1) == -1; }, "Index p_idx = 1 is out of bounds (connections.size() = 1)." },
		{ "deferred", [](const Ref<SceneState> &s) { return s->get_node_deferred_nodepath_properties(-1).is_empty(); }, "Condition \"p_idx < 0\" is true. Returning: ret" },
	};
	for (const auto &r : reported) {
		capture.clear();
		EXPECT_TRUE(r.call(state)) << r.what;
		ASSERT_EQ(capture.count(), 1u) << r.what;
		EXPECT_EQ(capture.reports[0].error, r.error) << r.what;
	}
}

TEST_F(SceneStateTest, BuildingChecksIndicesAndCopiesAndClears) {
	Ref<SceneState> state;
	state.instantiate();
	EXPECT_EQ(state->add_node_path(NodePath("a")), SceneState::FLAG_NODE_PATH_ID);
	EXPECT_EQ(state->add_node_path(NodePath("b")), SceneState::FLAG_NODE_PATH_ID + 1);
	const int name = state->add_name("n");
	EXPECT_EQ(state->add_name("n"), name + 1) << "equal names are not merged";
	const int value = state->add_value(1);
	state->add_node(-1, -1, name, name, -1, -1);

	ReportCapture capture;
	Vector<int> binds;
	binds.push_back(value);
	binds.push_back(value + 1);
	state->add_connection(0, 0, name, name, 2, 0, binds);
	EXPECT_EQ(state->get_connection_count(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_binds[i] = 1 is out of bounds (variants.size() = 1).");
	state->add_connection(0, 0, name, name, 2, 0, Vector<int>());
	EXPECT_EQ(state->get_connection_count(), 1);

	state->add_node_property(0, name, value, true);
	EXPECT_EQ(state->get_node_property_name(0, 0), StringName("n"));
	EXPECT_EQ(state->get_node_deferred_nodepath_properties(0).size(), 1);
	EXPECT_EQ(int(Vector<int32_t>(state->get_bundled_scene()["nodes"])[6]), name | SceneState::FLAG_DEFERRED_NODE_PATH);

	capture.clear();
	EXPECT_EQ(state->copy_from(Ref<SceneState>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_scene_state.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	Ref<SceneState> copy;
	copy.instantiate();
	ASSERT_EQ(copy->copy_from(state), OK);
	EXPECT_TRUE(copy->get_bundled_scene() == state->get_bundled_scene());

	state->set_path("res://kept.oscn");
	Ref<PackedScene> base;
	base.instantiate();
	state->set_base_scene(state->add_value(base));
	EXPECT_TRUE(state->get_base_scene_state().is_valid());
	EXPECT_EQ(state->get_node_instance(0), base) << "an inherited root answers its base scene";
	state->clear();
	EXPECT_EQ(state->get_path(), "res://kept.oscn");
	EXPECT_TRUE(state->get_base_scene_state().is_null());
	EXPECT_EQ(state->get_node_count(), 0);
}

TEST_F(SceneStateTest, PackedSceneWrapsItsStateAndBundledProperty) {
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_FALSE(scene->can_instantiate());
	EXPECT_EQ(scene->get_state(), scene->get_state());
	EXPECT_TRUE(Dictionary(scene->get("_bundled")) == scene->get_state()->get_bundled_scene());

	scene->set("_bundled", hand_made_dictionary());
	EXPECT_TRUE(scene->can_instantiate());
	scene->set_path_cache("res://w.oscn");
	EXPECT_EQ(scene->get_state()->get_path(), "res://w.oscn");

	List<PropertyInfo> properties;
	scene->get_property_list(&properties);
	const PropertyInfo *previous = nullptr;
	const PropertyInfo *bundled = nullptr;
	for (const PropertyInfo &pi : properties) {
		if (pi.name == "_bundled") {
			bundled = &pi;
			break;
		}
		previous = &pi;
	}
	ASSERT_NE(bundled, nullptr);
	EXPECT_EQ(bundled->usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	ASSERT_NE(previous, nullptr);
	EXPECT_EQ(previous->name, "PackedScene");
	EXPECT_EQ(previous->usage, uint32_t(PROPERTY_USAGE_CATEGORY));

	// Script-visible calls take their defaults.
	EXPECT_EQ(scene->get_state()->call("get_node_path", 1), Variant(NodePath("./A")));
	scene->reset_state();
	EXPECT_FALSE(scene->can_instantiate());
}

} // namespace
