#include "core/config/project_settings.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test_project_settings {

// The macOS platform answers "pc" among its own tags.
class SettingsTestOS : public TestOS {
protected:
	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "pc"; }
};

class ChangeCounter : public Object {
	OVCLASS(ChangeCounter, Object);

public:
	int changes = 0;
	void on_changed() { changes++; }
};

// Lists the store's own properties without those every object adds.
class ListingProjectSettings : public ProjectSettings {
public:
	using ProjectSettings::_get_property_list;
};

class ProjectSettingsTest : public testing::Test {
protected:
	SettingsTestOS os;
	ListingProjectSettings *settings = nullptr;
	// The keys the store declares itself; the tests look at the others.
	HashSet<String> builtin_keys;

	void SetUp() override {
		settings = memnew(ListingProjectSettings);
		List<PropertyInfo> list;
		settings->_get_property_list(&list);
		for (const PropertyInfo &info : list) {
			builtin_keys.insert(info.name);
		}
	}
	void TearDown() override { memdelete(settings); }

	// The built-in order the next declared key takes.
	int next_builtin_order() const { return builtin_keys.size(); }

	// The listed properties other than the built-in ones as "name:type:usage", in list order.
	std::vector<std::string> listing() const {
		List<PropertyInfo> list;
		settings->_get_property_list(&list);
		std::vector<std::string> lines;
		for (const PropertyInfo &info : list) {
			if (builtin_keys.has(info.name)) {
				continue;
			}
			lines.push_back(std::string(info.name.utf8().get_data()) + ":" + std::to_string(info.type) + ":" + std::to_string(info.usage));
		}
		return lines;
	}
	const PropertyInfo *listed(List<PropertyInfo> &p_list, const char *p_name) const {
		settings->_get_property_list(&p_list);
		for (const PropertyInfo &info : p_list) {
			if (info.name == p_name) {
				return &info;
			}
		}
		return nullptr;
	}
};

TEST_F(ProjectSettingsTest, TheFirstStoreStaysTheSingleton) {
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	settings->set_setting("application/config/name", "First");
	ReportCapture capture;
	ProjectSettings *second = memnew(ProjectSettings);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton != nullptr\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Instantiating a new ProjectSettings singleton is not supported.");
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	EXPECT_FALSE(second->has_setting("application/config/name")) << "the refused store declares nothing";
	memdelete(second);
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	EXPECT_EQ(String(settings->get_setting("application/config/name")), "First");
}

TEST_F(ProjectSettingsTest, FeatureOverrideWinsOnlyInTheOverrideRead) {
	settings->set_setting("app/k", 1);
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "app/k", PROPERTY_HINT_RANGE, "0,10"));
	settings->set_setting("app/k.macos", 2);

	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 2);
	EXPECT_EQ(int(settings->get_setting("app/k")), 1);
	EXPECT_EQ(int(settings->get_setting("app/k.macos")), 2);

	List<PropertyInfo> list;
	const PropertyInfo *override_info = listed(list, "app/k.macos");
	ASSERT_NE(override_info, nullptr);
	EXPECT_EQ(override_info->hint, PROPERTY_HINT_RANGE) << "an override key shows its base key's hint";
	EXPECT_EQ(override_info->hint_string, "0,10");
	EXPECT_EQ(override_info->usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR));

	// A tag the platform does not report overrides nothing.
	settings->set_setting("app/w", 1);
	settings->set_setting("app/w.web", 3);
	EXPECT_EQ(int(settings->get_setting_with_override("app/w")), 1);
}

TEST_F(ProjectSettingsTest, AnyOneOfSeveralTagsIsEnough) {
	settings->set_setting("app/k", 1);
	settings->set_setting("app/k.web . macos ", 5); // Tags are stripped of white space.
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 5);
}

TEST_F(ProjectSettingsTest, TheOverrideFirstSetWinsAndRegainsItsPlace) {
	settings->set_setting("app/k", 0);
	settings->set_setting("app/k.pc", 1);
	settings->set_setting("app/k.macos", 2);
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 1);

	settings->set_setting("app/k.pc", Variant());
	EXPECT_FALSE(settings->has_setting("app/k.pc"));
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 2);

	settings->set_setting("app/k.pc", 7);
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 7);
	// Setting the override key again and again keeps one candidate, so the answer stays the same.
	for (int i = 0; i < 3; i++) {
		settings->set_setting("app/k.macos", 2);
	}
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 7);
}

TEST_F(ProjectSettingsTest, CustomFeaturesAreAddedAsWrittenAndStoreNoKey) {
	settings->set_setting("_custom_features", "demo,,  spaced");
	EXPECT_TRUE(settings->has_custom_feature("demo"));
	EXPECT_TRUE(settings->has_custom_feature(""));
	EXPECT_TRUE(settings->has_custom_feature("  spaced"));
	EXPECT_FALSE(settings->has_custom_feature("spaced"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));

	settings->set_setting("_custom_features", Variant());
	EXPECT_TRUE(settings->has_custom_feature("demo"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));

	// The OS asks the store last, so custom features drive overrides.
	settings->set_setting("app/k", 1);
	settings->set_setting("app/k.demo", 9);
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 9);
}

TEST_F(ProjectSettingsTest, OrdersKeepDeclaredKeysFirst) {
	settings->set_setting("zz/plain", 1);
	settings->set_setting("aa/plain", 2);
	_GLOBAL_DEF("mm/declared", 3);
	_GLOBAL_DEF("bb/declared", 4);

	// Each built-in declaration took a plain order before moving, and plain orders only grow.
	const int first = next_builtin_order();
	const int first_plain = ProjectSettings::NO_BUILTIN_ORDER_BASE + next_builtin_order();
	EXPECT_EQ(settings->get_order("mm/declared"), first);
	EXPECT_EQ(settings->get_order("bb/declared"), first + 1);
	EXPECT_EQ(settings->get_order("zz/plain"), first_plain);
	EXPECT_EQ(settings->get_order("aa/plain"), first_plain + 1);
	EXPECT_EQ(listing(), (std::vector<std::string> { "mm/declared:2:6", "bb/declared:2:6", "zz/plain:2:6", "aa/plain:2:6" }));

	// Ties go by name.
	settings->set_order("zz/plain", first + 1);
	EXPECT_EQ(listing()[1], "bb/declared:2:6");
	EXPECT_EQ(listing()[2], "zz/plain:2:6");

	// A new value keeps the order and the flags; null erases, and the next set is a new key.
	settings->set_restart_if_changed("mm/declared", true);
	settings->set_setting("mm/declared", "text");
	EXPECT_EQ(settings->get_order("mm/declared"), first);
	EXPECT_EQ(listing()[0], "mm/declared:4:" + std::to_string(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED));
	settings->set_setting("mm/declared", Variant());
	EXPECT_FALSE(settings->has_setting("mm/declared"));
	settings->set_setting("mm/declared", 5);
	EXPECT_EQ(settings->get_order("mm/declared"), first_plain + 4);
	EXPECT_EQ(listing().back(), "mm/declared:2:6");

	// The built-in order moves only keys from the plain range.
	settings->set_order("aa/plain", 3);
	settings->set_builtin_order("aa/plain");
	EXPECT_EQ(settings->get_order("aa/plain"), 3);
	settings->set_order("aa/plain", 70000);
	settings->set_builtin_order("aa/plain");
	EXPECT_EQ(settings->get_order("aa/plain"), first + 2);
}

TEST_F(ProjectSettingsTest, ListedUsageFollowsTheFlagsAndHiddenPrefixes) {
	settings->set_setting("app/all_flags", 1);
	settings->set_as_internal("app/all_flags", true);
	settings->set_as_basic("app/all_flags", true);
	settings->set_restart_if_changed("app/all_flags", true);
	settings->set_setting("input/ui_accept", 2);
	settings->set_setting("input/internal", 3);
	settings->set_as_internal("input/internal", true);

	EXPECT_EQ(listing(), (std::vector<std::string> {
	                             "app/all_flags:2:" + std::to_string(10 + 134217728 + 2048),
	                             "input/ui_accept:2:2",
	                             "input/internal:2:10",
	                     }));
}

TEST_F(ProjectSettingsTest, MissingKeysAreReported) {
	ReportCapture capture;
	EXPECT_TRUE(settings->get_setting_with_override("no/such/key").is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_TRUE(capture.has_error("Property not found: 'no/such/key'.")) << capture.reports[0].error;
	capture.clear();

	// The override read names the key it fell back to.
	EXPECT_EQ(int(settings->get_setting("no/such/key", 42)), 42);
	EXPECT_EQ(capture.count(), 0u);

	const std::function<void()> operations[] = {
		[&]() { settings->clear("no/key"); },
		[&]() { settings->set_initial_value("no/key", 1); },
		[&]() { settings->set_restart_if_changed("no/key", true); },
		[&]() { settings->set_as_basic("no/key", true); },
		[&]() { settings->set_as_internal("no/key", true); },
		[&]() { settings->set_ignore_value_in_docs("no/key", true); },
		[&]() { settings->set_order("no/key", 3); },
		[&]() { settings->set_builtin_order("no/key"); },
		[&]() { EXPECT_EQ(settings->get_order("no/key"), -1); },
	};
	for (const std::function<void()> &operation : operations) {
		operation();
	}
	ASSERT_EQ(capture.count(), std::size(operations));
	for (size_t i = 0; i < capture.count(); i++) {
		EXPECT_EQ(capture.reports[i].error.rfind("Condition \"!props.has(p_name)\" is true.", 0), 0u) << i;
		EXPECT_EQ(capture.reports[i].message, "Request for nonexistent project setting: 'no/key'.") << i;
	}
	EXPECT_FALSE(settings->has_setting("no/key"));
	EXPECT_TRUE(listing().empty());
}

// Refusals are reported after the store's lock is released: a handler may have another thread read a
// setting while the report is made.
TEST_F(ProjectSettingsTest, ReportsComeAfterTheStoreLockIsReleased) {
	settings->set_setting("some/key", 1);
	ReportCapture capture;
	ProjectSettings *store = settings;
	const std::function<void()> operations[] = {
		[&]() { settings->get_setting_with_override("no/key"); },
		[&]() { settings->clear("no/key"); },
		[&]() { settings->set_initial_value("no/key", 1); },
		[&]() { settings->set_builtin_order("no/key"); },
		[&]() { settings->get_order("no/key"); },
		[&]() { settings->add_hidden_prefix("input/"); },
		[&]() { settings->set_custom_property_info(PropertyInfo(Variant::INT, "no/key")); },
		[&]() { settings->set_setting("autoload/", "res://a.gd"); },
		[&]() { settings->set_setting("global_group/", "a group"); },
	};
	{
		ReportQueryFromAnotherThread probe([store]() { store->has_setting("some/key"); });
		for (const std::function<void()> &operation : operations) {
			operation();
		}
		EXPECT_EQ(probe.reports, int(std::size(operations)));
		EXPECT_EQ(probe.answered, probe.reports);
	}
	ASSERT_EQ(capture.count(), std::size(operations));
	EXPECT_EQ(capture.reports[6].error, "Condition \"!props.has(prop_name)\" is true.");
	EXPECT_EQ(capture.reports[7].message, "Trying to add autoload with no name.");
	EXPECT_EQ(capture.reports[8].message, "Trying to add global group with no name.");
	// The nameless keys are stored as settings all the same.
	EXPECT_TRUE(settings->has_setting("autoload/"));
	EXPECT_TRUE(settings->get_autoload_list().is_empty());
}

TEST_F(ProjectSettingsTest, HiddenPrefixesAreListedOnce) {
	ReportCapture capture;
	settings->add_hidden_prefix("editor/");
	settings->add_hidden_prefix("editor/");
	// The store hides the input actions itself.
	settings->add_hidden_prefix("input/");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Hidden prefix 'editor/' already exists.");
	EXPECT_EQ(capture.reports[1].message, "Hidden prefix 'input/' already exists.");
}

TEST_F(ProjectSettingsTest, ClearRemovesOnlyTheKey) {
	settings->set_setting("app/k", 1);
	settings->set_setting("app/k.macos", 2);
	settings->clear("app/k.macos");
	EXPECT_FALSE(settings->has_setting("app/k.macos"));
	EXPECT_EQ(int(settings->get_setting_with_override("app/k")), 1);
}

TEST_F(ProjectSettingsTest, PropertyInformationFromScripts) {
	settings->set_setting("app/k", 1);
	struct Case {
		const char *what;
		Dictionary info;
		const char *error; // The failed condition; null when the record is taken.
	};
	Dictionary no_name;
	no_name["type"] = Variant::INT;
	Dictionary no_type;
	no_type["name"] = "app/k";
	Dictionary unknown_key;
	unknown_key["name"] = "app/other";
	unknown_key["type"] = Variant::INT;
	Dictionary bad_type;
	bad_type["name"] = "app/k";
	bad_type["type"] = 39;
	Dictionary negative_type;
	negative_type["name"] = "app/k";
	negative_type["type"] = -1;
	const Case cases[] = {
		{ "no name", no_name, "Condition \"!p_info.has(\"name\")\" is true." },
		{ "no type", no_type, "Condition \"!p_info.has(\"type\")\" is true." },
		{ "unknown key", unknown_key, "Condition \"!props.has(name)\" is true." },
		{ "type past the last", bad_type, "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "negative type", negative_type, "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 39)." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		settings->_add_property_info_bind(c.info);
		ASSERT_EQ(capture.count(), 1u) << c.what;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.what;
	}
	List<PropertyInfo> untouched;
	EXPECT_EQ(listed(untouched, "app/k")->hint, PROPERTY_HINT_NONE);

	Dictionary good;
	good["name"] = "app/k";
	good["type"] = Variant::FLOAT;
	good["hint"] = PROPERTY_HINT_RANGE;
	good["hint_string"] = "0,1";
	good["usage"] = 0; // Ignored.
	settings->_add_property_info_bind(good);
	List<PropertyInfo> list;
	const PropertyInfo *info = listed(list, "app/k");
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->type, Variant::FLOAT);
	EXPECT_EQ(info->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(info->hint_string, "0,1");
	EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	ReportCapture capture;
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "app/missing"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!props.has(prop_name)\" is true.");
}

TEST_F(ProjectSettingsTest, DeclarationsKeepAStoredValueAndRecordTheDefault) {
	settings->set_setting("app/existing", 7);
	EXPECT_EQ(int(_GLOBAL_DEF("app/existing", 1, true, false, true, false)), 7);
	EXPECT_EQ(int(_GLOBAL_DEF("app/fresh", 2)), 2);
	EXPECT_EQ(int(settings->property_get_revert("app/existing")), 1);
	EXPECT_EQ(int(settings->property_get_revert("app/fresh")), 2);
	EXPECT_TRUE(settings->property_get_revert("app/absent").is_null());
	EXPECT_EQ(listing(), (std::vector<std::string> { "app/existing:2:" + std::to_string(6 + 2048 + 134217728), "app/fresh:2:6" }));

	// The declaration answers with overrides applied.
	settings->set_setting("app/tuned.macos", 11);
	EXPECT_EQ(int(_GLOBAL_DEF("app/tuned", 3)), 11);

	// The revert value is a copy: changing the default's contents later does not reach it.
	Array defaults;
	defaults.push_back(1);
	_GLOBAL_DEF("app/list", defaults);
	defaults.push_back(2);
	EXPECT_EQ(Array(settings->property_get_revert("app/list")).size(), 1);

	_GLOBAL_DEF(PropertyInfo(Variant::INT, "app/ranged", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), 32, true);
	List<PropertyInfo> list;
	const PropertyInfo *info = listed(list, "app/ranged");
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->hint_string, "1,512,1,or_greater");
	EXPECT_EQ(info->usage, uint32_t(6 + 2048));
}

TEST(ProjectSettingsDeclaration, WithoutAStoreTheDefaultIsReported) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	ReportCapture capture;
	EXPECT_EQ(int(_GLOBAL_DEF("app/k", 5)), 5);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(ProjectSettingsTest, ChangesBeforeAFlushEmitOnce) {
	ChangeCounter *counter = memnew(ChangeCounter);
	settings->connect("settings_changed", callable_mp(counter, &ChangeCounter::on_changed));
	{
		// Nothing has ever been queued: nobody would flush, so nothing is queued.
		MessageQueue queue;
		settings->set_setting("app/a", 1);
		EXPECT_EQ(queue.get_max_buffer_usage(), 0u);
		queue.flush();
		EXPECT_EQ(counter->changes, 0);
	}
	{
		MessageQueue queue;
		queue.push_callable(Callable()); // Any message marks the queue as in use.
		queue.flush();
		settings->set_setting("app/a", 2);
		settings->set_setting("app/b", 3);
		settings->set_setting("app/a", Variant());
		settings->set_setting("_custom_features", "x");
		queue.flush();
		EXPECT_EQ(counter->changes, 1);
		settings->set_setting("app/b", 4);
		queue.flush();
		EXPECT_EQ(counter->changes, 2);
	}
	memdelete(counter);
}

TEST_F(ProjectSettingsTest, ThreadsReadAndWriteConcurrently) {
	constexpr int THREADS = 4;
	constexpr int KEYS = 300;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([this, t]() {
			for (int i = 0; i < KEYS; i++) {
				const String key = "thread" + itos(t) + "/key" + itos(i);
				settings->set_setting(key, i);
				settings->set_setting(key + ".macos", i + 1);
				EXPECT_EQ(int(settings->get_setting_with_override(key)), i + 1);
				List<PropertyInfo> list;
				if (i % 50 == 0) {
					settings->get_property_list(&list);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(listing().size(), size_t(THREADS * KEYS * 2));
}

} // namespace test_project_settings
