#include "scene/main/node.h"

#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> bind_test_method_names(const char *p_class) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(method.name.utf8().get_data());
	}
	return names;
}

class NodeBindTest : public testing::Test {
protected:
	SceneTestEnvironment env;
};

TEST_F(NodeBindTest, NodeRegistersItsMethodsConstantsSignalsAndEnumerations) {
	const std::vector<std::string> methods = bind_test_method_names("Node");
	ASSERT_EQ(methods.size(), 119u);
	EXPECT_EQ(methods.front(), "print_orphan_nodes");
	EXPECT_EQ(methods[4], "add_child");
	EXPECT_EQ(methods[110], "rpc");
	EXPECT_EQ(methods.back(), "notify_thread_safe");

	List<String> constants;
	ClassDB::get_integer_constant_list("Node", &constants, true);
	EXPECT_EQ(constants.size(), 43 + 5 + 3 + 3 + 3 + 4 + 3 + 3);
	List<StringName> enums;
	ClassDB::get_enum_list("Node", &enums, true);
	EXPECT_EQ(enums.size(), 7);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Node", "ProcessThreadMessages", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Node", "ProcessMode", true));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("Node", &signals, true);
	EXPECT_EQ(signals.size(), 11);

	// Enumerations travel as integers that carry their dotted class name.
	MethodBind *set_process_mode = ClassDB::get_method("Node", "set_process_mode");
	ASSERT_NE(set_process_mode, nullptr);
	const PropertyInfo mode = set_process_mode->get_argument_info(0);
	EXPECT_EQ(mode.type, Variant::INT);
	EXPECT_EQ(String(mode.class_name), "Node.ProcessMode");
	EXPECT_EQ(mode.usage, 65542u);

	MethodBind *get_child = ClassDB::get_method("Node", "get_child");
	EXPECT_EQ(String(get_child->get_return_info().class_name), "Node");
	EXPECT_EQ(get_child->get_argument_info(0).type, Variant::INT);
	EXPECT_EQ(get_child->get_argument_info(1).type, Variant::BOOL);

	// The remote calls answer an error code; the thread calls any value.
	const PropertyInfo rpc_result = ClassDB::get_method("Node", "rpc")->get_return_info();
	EXPECT_EQ(rpc_result.type, Variant::INT);
	EXPECT_EQ(String(rpc_result.class_name), "Error");
	EXPECT_EQ(rpc_result.usage, 65542u);
	EXPECT_EQ(ClassDB::get_method("Node", "call_thread_safe")->get_return_info().usage, 131078u);
}

TEST_F(NodeBindTest, PropertyListFiltersThreadGroupPropertiesAndNoSetterRefuses) {
	Node *node = memnew(Node);
	auto usage_of = [&](const char *p_name) {
		List<PropertyInfo> properties;
		node->get_property_list(&properties);
		EXPECT_EQ(properties.front()->get().name, "Node");
		EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
		for (const PropertyInfo &property : properties) {
			if (property.name == p_name) {
				return int(property.usage);
			}
		}
		return -1;
	};
	EXPECT_EQ(usage_of("process_thread_group_order"), 0);
	EXPECT_EQ(usage_of("process_thread_messages"), 0);
	node->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	EXPECT_EQ(usage_of("process_thread_group_order"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("name"), 0);
	EXPECT_EQ(usage_of("unique_name_in_owner"), PROPERTY_USAGE_STORAGE);

	bool valid = true;
	node->set("multiplayer", Variant(), &valid);
	EXPECT_FALSE(valid);
	memdelete(node);
}

// Defaults fill the arguments a script leaves out.
TEST_F(NodeBindTest, CallsThroughTheBindersUseTheDefaults) {
	Node *parent = memnew(Node);
	Node *child = memnew(Node);
	child->set_name("Child");
	Callable::CallError error;
	const Variant child_value = child;
	const Variant *args[] = { &child_value };
	parent->callp("add_child", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(child->get_parent(), parent);
	EXPECT_FALSE(child->is_internal());

	// An object that is no node arrives as null, which add_child reports.
	Object *not_a_node = memnew(Object);
	const Variant object_value = not_a_node;
	const Variant *object_args[] = { &object_value };
	ReportCapture capture;
	parent->callp("add_child", object_args, 1, error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_child\" is null.");
	memdelete(not_a_node);

	ClassDB::register_class<Node>();
	Variant copy = parent->callp("duplicate", nullptr, 0, error);
	Node *duplicate = Object::cast_to<Node>(copy.get_validated_object());
	ASSERT_NE(duplicate, nullptr);
	EXPECT_EQ(duplicate->get_child_count(), 1);
	memdelete(duplicate);
	memdelete(parent);
}

TEST_F(NodeBindTest, SceneTreeRegistersItsInterface) {
	EXPECT_EQ(bind_test_method_names("SceneTree").size(), 44u);
	EXPECT_EQ(bind_test_method_names("SceneTree").front(), "get_root");
	EXPECT_EQ(bind_test_method_names("SceneTree").back(), "is_multiplayer_poll_enabled");

	List<PropertyInfo> properties;
	ClassDB::get_property_list("SceneTree", &properties, true);
	EXPECT_EQ(properties.size(), 11);
	List<MethodInfo> signals;
	ClassDB::get_signal_list("SceneTree", &signals, true);
	EXPECT_EQ(signals.size(), 8);

	MethodBind *call_group = ClassDB::get_method("SceneTree", "call_group");
	EXPECT_TRUE(call_group->is_vararg());
	EXPECT_EQ(call_group->get_argument_count(), 2);

	// The debug hints are fixed in the run-time.
	env.tree->set("debug_collisions_hint", true);
	EXPECT_EQ(env.tree->get("debug_collisions_hint"), Variant(false));
}

// The tree's settings get their defaults when the project lacks them.
TEST_F(NodeBindTest, TreeDeclaresItsSettings) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const std::pair<const char *, Variant> defaults[] = {
		{ "debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42) },
		{ "debug/shapes/paths/geometry_width", 2.0 },
		{ "debug/shapes/collision/max_contacts_displayed", 10000 },
		{ "physics/common/physics_interpolation", false },
		{ "rendering/anti_aliasing/quality/screen_space_aa", 0 },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_size", 4096 },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", 2048 },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", 4 },
		{ "rendering/2d/sdf/scale", 1 },
		{ "rendering/environment/defaults/default_environment", String() },
		{ "physics/common/enable_object_picking", true },
	};
	for (const auto &[key, value] : defaults) {
		EXPECT_EQ(settings->get_setting(key), value) << key;
	}
	EXPECT_EQ(env.root()->get_positional_shadow_atlas_size(), 4096);
	EXPECT_EQ(env.root()->get_positional_shadow_atlas_quadrant_subdiv(2), 3);
	EXPECT_EQ(String(env.root()->get_name()), "root");
	EXPECT_EQ(env.root()->get_min_size(), Vector2i(64, 64));
}

} // namespace
