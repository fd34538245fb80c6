#include "core/config/project_settings.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_project_settings_files {

std::string text_of(const std::vector<uint8_t> &p_bytes) {
	return std::string(p_bytes.begin(), p_bytes.end());
}

// Whether a report carried the text, as its message or, for a bare report, as its error text.
bool has_message(const ReportCapture &p_capture, const std::string &p_message) {
	for (const ReportCapture::Report &report : p_capture.reports) {
		if (report.message == p_message || report.error == p_message) {
			return true;
		}
	}
	return false;
}

Array sample_list() {
	Array list;
	list.push_back(1);
	list.push_back("two");
	list.push_back(Vector3(1, 2, 3));
	return list;
}

// An input event stands in for the objects that project files hold.
class SettingsTestEvent : public RefCounted {
	OVCLASS(SettingsTestEvent, RefCounted);

	int64_t keycode = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &SettingsTestEvent::set_keycode);
		ClassDB::bind_method(D_METHOD("get_keycode"), &SettingsTestEvent::get_keycode);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	}

public:
	void set_keycode(int64_t p_keycode) { keycode = p_keycode; }
	int64_t get_keycode() const { return keycode; }
};

class FilesTestOS : public io_test::FileTestOS {
public:
	String get_bundle_resource_dir() const override { return String(); }
};

// A scratch project folder and a store; reload() reads the folder into a fresh store.
class SettingsFilesTest : public testing::Test {
protected:
	FilesTestOS os;
	std::string scratch;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		io_test::register_unix_drivers();
		char templ[] = "/tmp/orvid_settings_files_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		os.temp_dir = String::utf8(scratch.c_str());
		os.user_dir = String::utf8((scratch + "/user").c_str());
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	String path(const std::string &p_name) const { return String::utf8((scratch + "/" + p_name).c_str()); }
	std::string native(const std::string &p_name) const { return scratch + "/" + p_name; }

	Error reload() {
		memdelete(settings);
		settings = memnew(ProjectSettings);
		return settings->setup(String::utf8(scratch.c_str()), "", false, false);
	}
};

const char *const SETTINGS_FILE_HEADER =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n"
		"config_version=5\n";

TEST_F(SettingsFilesTest, TextLayoutSectionsAndCustomFeatures) {
	settings->set_setting("top", 1);
	settings->set_setting("application/config/name", "Game");
	settings->set_setting("zeta/key", Vector2(1, 2));
	// Declared keys at their defaults are left out when merging.
	settings->set_setting("display/window/size/viewport_width", 1152);
	Vector<String> features;
	features.push_back(" pc ");
	features.push_back("de\"mo");
	HashMap<String, Variant> custom;
	custom["late/extra"] = true;
	ASSERT_EQ(settings->save_custom(path("project.orvid"), custom, features, true), OK);

	const std::string expected = std::string(SETTINGS_FILE_HEADER) +
			"custom_features=\"pc,demo\"\n"
			"\n"
			"top=1\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Game\"\n"
			"\n"
			"[late]\n"
			"\n"
			"extra=true\n"
			"\n"
			"[zeta]\n"
			"\n"
			"key=Vector2(1, 2)\n";
	EXPECT_EQ(text_of(io_test::read_bytes(native("project.orvid"))), expected);
	EXPECT_FALSE(settings->has_setting("late/extra")) << "custom values are written, not stored";
}

TEST_F(SettingsFilesTest, ASavedProjectReadsBackAsItWas) {
	const char *const keys[] = { "app/plain", "odd]section/k", "ends\\/k", " spaced /k", "line\nbreak/k", "/leading", "trailing/", "app/quoted key=;[x]", "app/value.demo" };
	settings->set_setting("app/value", 1);
	for (int i = 0; i < (int)std::size(keys); i++) {
		settings->set_setting(String::utf8(keys[i]), i + 10);
	}
	settings->set_setting("autoload/Main", "*res://main.ovs");
	Vector<String> features;
	features.push_back("demo");
	features.push_back("back\\slash");
	ASSERT_EQ(settings->save_custom(path("project.orvid"), HashMap<String, Variant>(), features, true), OK);

	ASSERT_EQ(reload(), OK);
	for (int i = 0; i < (int)std::size(keys); i++) {
		EXPECT_EQ(int(settings->get_setting(String::utf8(keys[i]), -1)), i + 10) << keys[i];
	}
	EXPECT_TRUE(settings->has_custom_feature("demo")) << "the project's tags survive a save";
	EXPECT_TRUE(settings->has_custom_feature("back\\slash"));
	EXPECT_FALSE(settings->has_setting("custom_features"));
	EXPECT_EQ(int(settings->get_setting_with_override("app/value")), 18) << "the override key works again";
	ASSERT_TRUE(settings->has_autoload("Main"));
	EXPECT_TRUE(settings->get_autoload("Main").is_singleton);

	// Saving the reloaded store gives the same file.
	const std::vector<uint8_t> first = io_test::read_bytes(native("project.orvid"));
	ASSERT_EQ(settings->save(), OK);
	EXPECT_EQ(io_test::read_bytes(native("project.orvid")), first);
	EXPECT_EQ(settings->get_last_saved_time(), FileAccess::get_modified_time(path("project.orvid")));
}

TEST_F(SettingsFilesTest, ObjectValuesReadAndWriteBack) {
	static const bool registered = (ClassDB::register_class<SettingsTestEvent>(), true);
	ASSERT_TRUE(registered);
	io_test::write_bytes(native("project.orvid"), io_test::bytes_of(std::string("[input]\njump={\"deadzone\": 0.5, \"events\": [Object(SettingsTestEvent,\"keycode\":32)]}\n")));
	ASSERT_EQ(reload(), OK);
	const auto first_event = [this]() -> Ref<SettingsTestEvent> {
		const Dictionary jump = settings->get_setting("input/jump");
		const Array events = jump["events"];
		return events.is_empty() ? Ref<SettingsTestEvent>() : Ref<SettingsTestEvent>(events[0]);
	};
	ASSERT_TRUE(first_event().is_valid()) << "an object in the project file is made";
	EXPECT_EQ(first_event()->get_keycode(), 32);

	ASSERT_EQ(settings->save(), OK);
	ASSERT_EQ(reload(), OK);
	ASSERT_TRUE(first_event().is_valid()) << "and written so that it is made again";
	EXPECT_EQ(first_event()->get_keycode(), 32);
}

TEST_F(SettingsFilesTest, OverrideFilesAreWrittenInTheTextForm) {
	io_test::write_bytes(native("project.orvid"), io_test::bytes_of(std::string("[app]\nv=1\nw=1\n")));
	HashMap<String, Variant> custom;
	custom["app/v"] = 2;
	ASSERT_EQ(settings->save_custom(path("override.cfg"), custom, Vector<String>(), false), OK);
	ASSERT_EQ(reload(), OK);
	EXPECT_EQ(int(settings->get_setting("app/v")), 2);
	EXPECT_EQ(int(settings->get_setting("app/w")), 1);
}

TEST_F(SettingsFilesTest, RefusedAndFailedSavesLeaveFilesAlone) {
	ReportCapture capture;
	EXPECT_EQ(settings->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(settings->save_custom(path("other.cfg")), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Project settings save path cannot be empty.");
	EXPECT_EQ(capture.reports[1].message, "Unknown config file format: '" + native("other.cfg") + "'.");
	EXPECT_FALSE(std::filesystem::exists(native("other.cfg")));

	// A target that cannot be replaced stays as it was, and no temporary file is left beside it.
	std::filesystem::create_directory(native("taken.orvid"));
	EXPECT_NE(settings->save_custom(path("taken.orvid")), OK);
	EXPECT_TRUE(std::filesystem::is_directory(native("taken.orvid")));
	int entries = 0;
	for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(scratch)) {
		entries++;
	}
	EXPECT_EQ(entries, 1);
}

// Little-endian building blocks of a binary settings file, written by hand so the reader is not only
// checked against our own writer.
struct BinaryBytes {
	std::vector<uint8_t> bytes;

	BinaryBytes &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(p_value >> (8 * i)));
		}
		return *this;
	}
	BinaryBytes &text(const std::string &p_text) {
		bytes.insert(bytes.end(), p_text.begin(), p_text.end());
		return *this;
	}
	// A key and its value's bytes, each after its length.
	BinaryBytes &entry(const std::string &p_key, const BinaryBytes &p_value) {
		u32(uint32_t(p_key.size())).text(p_key);
		u32(uint32_t(p_value.bytes.size()));
		bytes.insert(bytes.end(), p_value.bytes.begin(), p_value.bytes.end());
		return *this;
	}
};

BinaryBytes encoded_int(int32_t p_value) {
	return BinaryBytes().u32(2).u32(uint32_t(p_value));
}

BinaryBytes encoded_string(const std::string &p_text) {
	BinaryBytes b;
	b.u32(4).u32(uint32_t(p_text.size())).text(p_text);
	while (b.bytes.size() % 4) {
		b.bytes.push_back(0);
	}
	return b;
}

TEST_F(SettingsFilesTest, BinaryFilesReadEntryByEntry) {
	BinaryBytes file;
	file.text("ECFG").u32(4);
	file.entry("_custom_features", encoded_string("pc,demo"));
	file.entry("app/v", encoded_int(7));
	file.entry("app/bad", BinaryBytes().u32(200));
	file.entry("app/after", encoded_int(-3));
	io_test::write_bytes(native("project.binary"), file.bytes);
	io_test::write_bytes(native("project.orvid"), io_test::bytes_of(std::string("[app]\nv=1\ntext_only=1\n")));

	ReportCapture capture;
	ASSERT_EQ(reload(), OK);
	EXPECT_EQ(int(settings->get_setting("app/v")), 7) << "the binary file wins";
	EXPECT_FALSE(settings->has_setting("app/text_only")) << "and the text file is not read";
	EXPECT_FALSE(settings->has_setting("app/bad"));
	EXPECT_EQ(int(settings->get_setting("app/after")), -3) << "a bad entry is skipped, not the rest";
	EXPECT_TRUE(settings->has_custom_feature("demo"));
	EXPECT_TRUE(has_message(capture, "Error decoding property: 'app/bad'."));

	// A damaged header or entry count: reported, and the text file is read instead.
	const struct {
		const char *name;
		BinaryBytes bytes;
		const char *report;
	} damaged[] = {
		{ "magic", BinaryBytes().text("ECFX").u32(0), "Corrupted header in binary project.binary (not ECFG)." },
		{ "count beyond the file", BinaryBytes().text("ECFG").u32(0xFFFFFFFF), nullptr },
		{ "key beyond the file", BinaryBytes().text("ECFG").u32(1).u32(1000).text("app/v"), nullptr },
		{ "value beyond the file", BinaryBytes().text("ECFG").u32(1).u32(5).text("app/v").u32(0x7FFFFFF0), nullptr },
	};
	for (const auto &d : damaged) {
		io_test::write_bytes(native("project.binary"), d.bytes.bytes);
		ReportCapture damaged_capture;
		ASSERT_EQ(reload(), OK) << d.name;
		EXPECT_EQ(int(settings->get_setting("app/v")), 1) << d.name;
		EXPECT_TRUE(has_message(damaged_capture, "Couldn't load file '" + native("project.binary") + "', error code 16.")) << d.name;
		if (d.report) {
			EXPECT_TRUE(has_message(damaged_capture, d.report)) << d.name;
		}
	}
}

TEST_F(SettingsFilesTest, BinaryFilesWriteWhatTheyRead) {
	settings->set_setting("app/name", "Game");
	settings->set_setting("app/list", sample_list());
	settings->set_setting("top", 5);
	Vector<String> features;
	features.push_back(" pc");
	ASSERT_EQ(settings->save_custom(path("project.binary"), HashMap<String, Variant>(), features, true), OK);

	const std::vector<uint8_t> bytes = io_test::read_bytes(native("project.binary"));
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ECFG");
	EXPECT_EQ(bytes[4], 4) << "three keys and the feature tags";
	EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 28), "_custom_features") << "the tags come first";

	ASSERT_EQ(reload(), OK);
	EXPECT_EQ(String(settings->get_setting("app/name")), "Game");
	EXPECT_EQ(Array(settings->get_setting("app/list")), sample_list());
	EXPECT_EQ(int(settings->get_setting("top")), 5);
	EXPECT_TRUE(settings->has_custom_feature("pc"));

	// A value that cannot be encoded fails the save and leaves the previous file as it was.
	Array looped;
	looped.push_back(looped);
	settings->set_setting("app/looped", looped);
	ReportCapture capture;
	EXPECT_EQ(settings->save_custom(path("project.binary")), ERR_INVALID_DATA);
	EXPECT_TRUE(has_message(capture, "Error when trying to encode Variant."));
	EXPECT_EQ(io_test::read_bytes(native("project.binary")), bytes);
	looped.clear();
}

} // namespace test_project_settings_files
