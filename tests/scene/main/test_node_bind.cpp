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
	const std::vector<std::string> expected_methods = {
		"print_orphan_nodes", "add_sibling", "set_name", "get_name", "add_child", "remove_child", "reparent", "get_child_count", "get_children",
		"get_child", "has_node", "get_node", "get_node_or_null", "get_parent", "find_child", "find_children", "find_parent",
		"has_node_and_resource", "get_node_and_resource", "is_inside_tree", "is_part_of_edited_scene", "is_ancestor_of", "is_greater_than",
		"get_path", "get_path_to", "add_to_group", "remove_from_group", "is_in_group", "move_child", "get_groups", "set_owner", "get_owner",
		"get_index", "print_tree", "print_tree_pretty", "get_tree_string", "get_tree_string_pretty", "set_scene_file_path",
		"get_scene_file_path", "propagate_notification", "propagate_call", "set_physics_process", "get_physics_process_delta_time",
		"is_physics_processing", "get_process_delta_time", "set_process", "set_process_priority", "get_process_priority",
		"set_physics_process_priority", "get_physics_process_priority", "is_processing", "set_process_input", "is_processing_input",
		"set_process_shortcut_input", "is_processing_shortcut_input", "set_process_unhandled_input", "is_processing_unhandled_input",
		"set_process_unhandled_key_input", "is_processing_unhandled_key_input", "set_process_mode", "get_process_mode", "can_process",
		"set_process_thread_group", "get_process_thread_group", "set_process_thread_messages", "get_process_thread_messages",
		"set_process_thread_group_order", "get_process_thread_group_order", "set_display_folded", "is_displayed_folded", "set_process_internal",
		"is_processing_internal", "set_physics_process_internal", "is_physics_processing_internal", "set_physics_interpolation_mode",
		"get_physics_interpolation_mode", "is_physics_interpolated", "is_physics_interpolated_and_enabled", "reset_physics_interpolation",
		"set_auto_translate_mode", "get_auto_translate_mode", "set_translation_domain_inherited", "get_window", "get_last_exclusive_window",
		"get_tree", "create_tween", "duplicate", "replace_by", "set_scene_instance_load_placeholder", "get_scene_instance_load_placeholder",
		"set_editable_instance", "is_editable_instance", "get_viewport", "queue_free", "request_ready", "is_node_ready",
		"set_multiplayer_authority", "get_multiplayer_authority", "is_multiplayer_authority", "get_multiplayer", "rpc_config", "get_rpc_config",
		"set_editor_description", "get_editor_description", "_set_import_path", "_get_import_path", "set_unique_name_in_owner",
		"is_unique_name_in_owner", "atr", "atr_n", "rpc", "rpc_id", "update_configuration_warnings", "call_deferred_thread_group",
		"set_deferred_thread_group", "notify_deferred_thread_group", "call_thread_safe", "set_thread_safe", "notify_thread_safe"
	};
	EXPECT_EQ(methods, expected_methods);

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
	std::vector<std::string> signal_names;
	for (const MethodInfo &signal : signals) {
		signal_names.push_back(String(signal.name).utf8().get_data());
	}
	const std::vector<std::string> expected_signals = { "ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree", "child_exiting_tree", "child_order_changed", "replacing_by", "editor_description_changed", "editor_state_changed" };
	EXPECT_EQ(signal_names, expected_signals);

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
	const std::vector<std::string> expected_methods = {
		"get_root", "has_group", "is_auto_accept_quit", "set_auto_accept_quit", "is_quit_on_go_back", "set_quit_on_go_back",
		"set_debug_collisions_hint", "is_debugging_collisions_hint", "set_debug_paths_hint", "is_debugging_paths_hint",
		"set_debug_navigation_hint", "is_debugging_navigation_hint", "set_edited_scene_root", "get_edited_scene_root", "set_pause", "is_paused",
		"create_timer", "create_tween", "get_processed_tweens", "get_node_count", "get_frame", "quit", "set_physics_interpolation_enabled",
		"is_physics_interpolation_enabled", "queue_delete", "call_group_flags", "notify_group_flags", "set_group_flags", "call_group",
		"notify_group", "set_group", "get_nodes_in_group", "get_first_node_in_group", "get_node_count_in_group", "set_current_scene",
		"get_current_scene", "change_scene_to_file", "change_scene_to_packed", "reload_current_scene", "unload_current_scene", "set_multiplayer",
		"get_multiplayer", "set_multiplayer_poll_enabled", "is_multiplayer_poll_enabled"
	};
	EXPECT_EQ(bind_test_method_names("SceneTree"), expected_methods);

	List<PropertyInfo> properties;
	ClassDB::get_property_list("SceneTree", &properties, true);
	EXPECT_EQ(properties.size(), 11);
	std::vector<std::string> property_names;
	for (const PropertyInfo &property : properties) {
		property_names.push_back(String(property.name).utf8().get_data());
	}
	const std::vector<std::string> expected_properties = { "auto_accept_quit", "quit_on_go_back", "debug_collisions_hint", "debug_paths_hint", "debug_navigation_hint", "paused", "edited_scene_root", "current_scene", "root", "multiplayer_poll", "physics_interpolation" };
	EXPECT_EQ(property_names, expected_properties);
	List<MethodInfo> signals;
	ClassDB::get_signal_list("SceneTree", &signals, true);
	EXPECT_EQ(signals.size(), 8);
	std::vector<std::string> signal_names;
	for (const MethodInfo &signal : signals) {
		signal_names.push_back(String(signal.name).utf8().get_data());
	}
	const std::vector<std::string> expected_signals = { "tree_changed", "tree_process_mode_changed", "node_added", "node_removed", "node_renamed", "node_configuration_warning_changed", "process_frame", "physics_frame" };
	EXPECT_EQ(signal_names, expected_signals);

	MethodBind *call_group = ClassDB::get_method("SceneTree", "call_group");
	EXPECT_TRUE(call_group->is_vararg());
	EXPECT_EQ(call_group->get_argument_count(), 2);

	// The debug hints are fixed in the run-time.
	env.tree->set("debug_collisions_hint", true);
	EXPECT_EQ(env.tree->get("debug_collisions_hint"), Variant(false));
}

// The tree's settings get their defaults when the project lacks them, with their hints and basic
// flags, in the order the tree declares them.
TEST_F(NodeBindTest, TreeDeclaresItsSettings) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	struct Row {
		const char *key;
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		bool basic;
	};
	const char *subdiv = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
	const Row rows[] = {
		{ "debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42), PROPERTY_HINT_NONE, "", false },
		{ "debug/shapes/collision/contact_color", Color(1.0, 0.2, 0.1, 0.8), PROPERTY_HINT_NONE, "", false },
		{ "debug/shapes/paths/geometry_color", Color(0.1, 1.0, 0.7, 0.4), PROPERTY_HINT_NONE, "", false },
		{ "debug/shapes/paths/geometry_width", 2.0, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", false },
		{ "debug/shapes/collision/max_contacts_displayed", 10000, PROPERTY_HINT_RANGE, "0,20000,1", false },
		{ "debug/shapes/collision/draw_2d_outlines", true, PROPERTY_HINT_NONE, "", false },
		{ "physics/common/physics_interpolation", false, PROPERTY_HINT_NONE, "", false },
		{ "rendering/viewport/transparent_background", false, PROPERTY_HINT_NONE, "", false },
		{ "rendering/anti_aliasing/quality/screen_space_aa", 0, PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast)", true },
		{ "rendering/anti_aliasing/quality/use_taa", false, PROPERTY_HINT_NONE, "", true },
		{ "rendering/anti_aliasing/quality/use_debanding", false, PROPERTY_HINT_NONE, "", false },
		{ "rendering/occlusion_culling/use_occlusion_culling", false, PROPERTY_HINT_NONE, "", false },
		{ "rendering/mesh_lod/lod_change/threshold_pixels", 1.0, PROPERTY_HINT_RANGE, "0,1024,0.1", false },
		{ "rendering/2d/snap/snap_2d_transforms_to_pixel", false, PROPERTY_HINT_NONE, "", true },
		{ "rendering/2d/snap/snap_2d_vertices_to_pixel", false, PROPERTY_HINT_NONE, "", false },
		{ "rendering/vrs/mode", 0, PROPERTY_HINT_ENUM, "Disabled,Texture,XR", false },
		{ "rendering/vrs/texture", String(), PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp", false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_size", 4096, PROPERTY_HINT_RANGE, "256,16384", false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", 2048, PROPERTY_HINT_RANGE, "256,16384", false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_0_subdiv", 2, PROPERTY_HINT_ENUM, subdiv, false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_1_subdiv", 2, PROPERTY_HINT_ENUM, subdiv, false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_2_subdiv", 3, PROPERTY_HINT_ENUM, subdiv, false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", 4, PROPERTY_HINT_ENUM, subdiv, false },
		{ "rendering/2d/sdf/oversize", 1, PROPERTY_HINT_ENUM, "100%,120%,150%,200%", false },
		{ "rendering/2d/sdf/scale", 1, PROPERTY_HINT_ENUM, "100%,50%,25%", false },
		{ "rendering/environment/defaults/default_environment", String(), PROPERTY_HINT_FILE, nullptr, false },
		{ "physics/common/enable_object_picking", true, PROPERTY_HINT_NONE, "", false },
	};
	List<PropertyInfo> listed;
	settings->get_property_list(&listed);
	int previous_order = -1;
	for (const Row &row : rows) {
		EXPECT_EQ(settings->get_setting(row.key), row.value) << row.key;
		const int order = settings->get_order(row.key);
		EXPECT_GT(order, previous_order) << row.key;
		previous_order = order;
		const PropertyInfo *info = nullptr;
		for (const PropertyInfo &property : listed) {
			if (property.name == row.key) {
				info = &property;
			}
		}
		ASSERT_NE(info, nullptr) << row.key;
		EXPECT_EQ(info->hint, row.hint) << row.key;
		if (row.hint_string) {
			EXPECT_EQ(info->hint_string, row.hint_string) << row.key;
		}
		EXPECT_EQ(bool(info->usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), row.basic) << row.key;
		EXPECT_FALSE(info->usage & (PROPERTY_USAGE_RESTART_IF_CHANGED | PROPERTY_USAGE_INTERNAL)) << row.key;
	}
	EXPECT_EQ(env.root()->get_positional_shadow_atlas_size(), 4096);
	EXPECT_EQ(env.root()->get_positional_shadow_atlas_quadrant_subdiv(2), 3);
	EXPECT_EQ(String(env.root()->get_name()), "root");
	EXPECT_EQ(env.root()->get_min_size(), Vector2i(64, 64));
}

} // namespace
