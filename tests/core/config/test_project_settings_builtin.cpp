#include "core/config/project_settings.h"

#include "core/io/compression.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace test_project_settings_builtin {

class ListingSettings : public ProjectSettings {
public:
	using ProjectSettings::_get_property_list;

	const PropertyInfo *find(List<PropertyInfo> &r_list, const char *p_name) const {
		_get_property_list(&r_list);
		for (const PropertyInfo &info : r_list) {
			if (info.name == p_name) {
				return &info;
			}
		}
		return nullptr;
	}
};

TEST(ProjectSettingsBuiltin, EveryEngineSettingIsDeclaredInOrder) {
	TestOS os;
	ListingSettings *settings = memnew(ListingSettings);

	List<PropertyInfo> list;
	settings->_get_property_list(&list);
	EXPECT_EQ(list.size(), 94);
	EXPECT_EQ(list.front()->get().name, "application/config/name");
	EXPECT_EQ(list.back()->get().name, "internationalization/locale/translation_add_builtin_strings_to_pot");
	int order = 0;
	for (const PropertyInfo &info : list) {
		EXPECT_EQ(settings->get_order(info.name), order++) << info.name.utf8().get_data();
	}

	struct Case {
		const char *name;
		Variant value;
	};
	const Case defaults[] = {
		{ "display/window/size/viewport_width", 1152 },
		{ "display/window/size/viewport_height", 648 },
		{ "application/run/main_loop_type", "SceneTree" },
		{ "display/window/size/initial_position", Vector2i() },
		{ "display/window/stretch/scale", 1.0 },
		{ "audio/general/default_playback_type.web", 1 },
		{ "rendering/rendering_device/d3d12/agility_sdk_version", 613 },
		{ "application/config/features", PackedStringArray() },
	};
	for (const Case &c : defaults) {
		EXPECT_EQ(settings->get_setting(c.name), c.value) << c.name;
		EXPECT_EQ(settings->get_setting(c.name).get_type(), c.value.get_type()) << c.name;
		EXPECT_EQ(settings->property_get_revert(c.name), c.value) << c.name;
	}
	EXPECT_LT(settings->get_order("application/config/name"), settings->get_order("collada/use_ambient"));
	memdelete(settings);
}

TEST(ProjectSettingsBuiltin, HintsFlagsAndInformationOnlyEntries) {
	TestOS os;
	ListingSettings *settings = memnew(ListingSettings);

	struct Case {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	};
	const uint32_t basic = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_EDITOR_BASIC_SETTING;
	const uint32_t restart = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED;
	const Case cases[] = {
		{ "display/window/size/mode", Variant::INT, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", basic },
		{ "application/config/tags", Variant::STRING, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL },
		{ "application/run/main_scene", Variant::STRING, PROPERTY_HINT_FILE, "*.oscn,*.scn,*.res", basic },
		{ "application/config/use_hidden_project_data_directory", Variant::BOOL, PROPERTY_HINT_NONE, "", restart },
		{ "audio/general/default_playback_type.web", Variant::INT, PROPERTY_HINT_ENUM, "Stream,Sample", PROPERTY_USAGE_DEFAULT },
		{ "rendering/rendering_device/d3d12/max_sampler_descriptors_per_frame", Variant::INT, PROPERTY_HINT_RANGE, "256,2048", restart },
		{ "compression/formats/zstd/window_log_size", Variant::INT, PROPERTY_HINT_RANGE, "10,30,1", PROPERTY_USAGE_DEFAULT },
		{ "application/config/name_localized", Variant::DICTIONARY, PROPERTY_HINT_LOCALIZABLE_STRING, "", basic },
	};
	for (const Case &c : cases) {
		List<PropertyInfo> list;
		const PropertyInfo *info = settings->find(list, c.name);
		ASSERT_NE(info, nullptr) << c.name;
		EXPECT_EQ(info->type, c.type) << c.name;
		EXPECT_EQ(info->hint, c.hint) << c.name;
		EXPECT_EQ(info->hint_string, c.hint_string) << c.name;
		EXPECT_EQ(info->usage, c.usage) << c.name;
	}

	// The vsync mode has its information but no value until its owner declares it.
	EXPECT_FALSE(settings->has_setting("display/window/vsync/vsync_mode"));
	_GLOBAL_DEF("display/window/vsync/vsync_mode", 1);
	List<PropertyInfo> list;
	const PropertyInfo *vsync = settings->find(list, "display/window/vsync/vsync_mode");
	ASSERT_NE(vsync, nullptr);
	EXPECT_EQ(vsync->hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(vsync->hint_string, "Disabled,Enabled,Adaptive,Mailbox");

	// Input actions are kept for storage only.
	settings->set_setting("input/ui_accept", Dictionary());
	List<PropertyInfo> list2;
	const PropertyInfo *action = settings->find(list2, "input/ui_accept");
	ASSERT_NE(action, nullptr);
	EXPECT_EQ(action->usage, uint32_t(PROPERTY_USAGE_STORAGE));
	memdelete(settings);
}

TEST(ProjectSettingsBuiltin, CompressionDefaultsAreTheComponentsCurrentValues) {
	TestOS os;
	const int saved_level = Compression::zstd_level;
	Compression::zstd_level = 5;
	ProjectSettings *settings = memnew(ProjectSettings);
	Compression::zstd_level = saved_level;
	EXPECT_EQ(int(settings->get_setting("compression/formats/zstd/compression_level")), 5);
	EXPECT_EQ(int(settings->property_get_revert("compression/formats/zstd/compression_level")), 5);
	EXPECT_EQ(int(settings->get_setting("compression/formats/gzip/compression_level")), Compression::gzip_level);
	memdelete(settings);
}

TEST(ProjectSettingsBuiltin, ScriptInterface) {
	TestOS os;
	ProjectSettings *settings = memnew(ProjectSettings);
	const char *const methods[] = { "has_setting", "set_setting", "get_setting", "get_setting_with_override", "get_global_class_list", "set_order", "get_order", "set_initial_value", "set_as_basic", "set_as_internal", "add_property_info", "set_restart_if_changed", "clear", "localize_path", "globalize_path", "save", "load_resource_pack", "save_custom" };
	for (const char *method : methods) {
		EXPECT_TRUE(ClassDB::has_method("ProjectSettings", method, true)) << method;
	}
	settings->call("set_setting", "app/value", 3);
	EXPECT_EQ(int(settings->call("get_setting", "app/value")), 3);
	EXPECT_EQ(int(settings->call("get_setting", "app/none", 9)), 9);
	EXPECT_TRUE(settings->property_can_revert("app/value"));
	EXPECT_FALSE(settings->property_can_revert("app/none"));
	EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "settings_changed", true));
	memdelete(settings);
}

TEST(ProjectSettingsBuiltin, AutoloadsAndGlobalGroupsFollowTheirSettings) {
	TestOS os;
	ProjectSettings *settings = memnew(ProjectSettings);

	settings->set_setting("autoload/B", "res://b.gd");
	settings->set_setting("autoload/A", "*res://scripts/../a.gd");
	ASSERT_TRUE(settings->has_autoload("A"));
	EXPECT_TRUE(settings->get_autoload("A").is_singleton);
	EXPECT_EQ(settings->get_autoload("A").path, "res://a.gd");
	EXPECT_EQ(String(settings->get_setting("autoload/A")), "*res://scripts/../a.gd") << "the setting keeps its text";

	// Replacing keeps the place; the list runs in the order the keys were first set.
	settings->set_setting("autoload/B", "*res://c.gd");
	const HashMap<StringName, ProjectSettings::AutoloadInfo> &list = settings->get_autoload_list();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list.begin()->key, StringName("B"));
	EXPECT_TRUE(list.begin()->value.is_singleton);

	ReportCapture capture;
	settings->set_setting("autoload/A", Variant());
	EXPECT_FALSE(settings->has_autoload("A"));
	EXPECT_EQ(settings->get_autoload("A").path, "");
	settings->set_setting("autoload/Z", Variant()); // Names no autoload: nothing is reported.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Trying to get non-existent autoload.");

	settings->set_setting("global_group/enemies/extra", "Things to hit");
	EXPECT_TRUE(settings->has_global_group("enemies"));
	EXPECT_EQ(settings->get_global_groups_list()["enemies"], "Things to hit");
	settings->set_setting("global_group/enemies/extra", Variant());
	EXPECT_FALSE(settings->has_global_group("enemies"));

	capture.clear();
	settings->add_autoload(ProjectSettings::AutoloadInfo());
	settings->remove_autoload("missing");
	settings->add_global_group(StringName(), "x");
	settings->remove_global_group("missing");
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Trying to add autoload with no name.");
	EXPECT_EQ(capture.reports[1].message, "Trying to remove non-existent autoload.");
	EXPECT_EQ(capture.reports[2].message, "Trying to add global group with no name.");
	EXPECT_EQ(capture.reports[3].message, "Trying to remove non-existent global group.");
	memdelete(settings);
}

} // namespace test_project_settings_builtin
