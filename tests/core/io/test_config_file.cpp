#include "core/io/config_file.h"

#include "core/io/file_access_encrypted.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_config_file {

std::vector<std::string> sections_of(const Ref<ConfigFile> &p_config) {
	List<String> sections;
	p_config->get_sections(&sections);
	std::vector<std::string> out;
	for (const String &section : sections) {
		out.push_back(section.utf8().get_data());
	}
	return out;
}

TEST(ConfigFile, ParsingMergesSectionsInOrder) {
	Ref<ConfigFile> config;
	config.instantiate();
	ASSERT_EQ(config->parse("top=1\n[b]\nx=2\ny=\"text\"\n[a\\]c]\nk=3\n[empty]\n; only a comment\n[b]\n\"quoted key\"=4\nx=null\n"), OK);
	EXPECT_EQ(sections_of(config), (std::vector<std::string> { "", "b", "a]c" })) << "an empty section is not kept";
	EXPECT_EQ(int(config->get_value("", "top")), 1);
	EXPECT_FALSE(config->has_section_key("b", "x")) << "a null value erases the key";
	EXPECT_EQ(int(config->get_value("b", "quoted key")), 4);
	EXPECT_EQ(int(config->get_value("a]c", "k")), 3);

	// A later parse merges: its values win, new keys go last.
	ASSERT_EQ(config->parse("[b]\ny=5\nz=6\n"), OK);
	List<String> keys;
	config->get_section_keys("b", &keys);
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys.front()->get(), "y");
	EXPECT_EQ(int(config->get_value("b", "y")), 5);

	// The nameless section goes first even when it is made last.
	Ref<ConfigFile> late;
	late.instantiate();
	late->set_value("s", "k", 1);
	late->set_value("", "k", 2);
	EXPECT_EQ(sections_of(late), (std::vector<std::string> { "", "s" }));
	late->set_value("s", "k", Variant());
	EXPECT_EQ(sections_of(late), (std::vector<std::string> { "" })) << "the last key takes its section along";
	EXPECT_EQ(config->parse(" \n; nothing\n"), OK);
}

TEST(ConfigFile, MissingSectionsAndKeysAreReported) {
	Ref<ConfigFile> config;
	config.instantiate();
	config->set_value("s", "k", 1);
	ReportCapture capture;
	EXPECT_EQ(int(config->get_value("s", "none", 7)), 7);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(config->get_value("x", "y").is_null());
	List<String> keys;
	config->get_section_keys("x", &keys);
	config->erase_section("x");
	config->erase_section_key("x", "k");
	config->erase_section_key("s", "z");
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "Couldn't find the given section \"x\" and key \"y\", and no default was given.");
	EXPECT_EQ(capture.reports[1].message, "Cannot get keys from nonexistent section \"x\".");
	EXPECT_EQ(capture.reports[2].message, "Cannot erase nonexistent section \"x\".");
	EXPECT_EQ(capture.reports[3].message, "Cannot erase key \"k\" from nonexistent section \"x\".");
	EXPECT_EQ(capture.reports[4].error, "Condition \"!values[p_section].has(p_key)\" is true.");
	EXPECT_EQ(capture.reports[4].message, "Cannot erase nonexistent key \"z\" from section \"s\".");
}

TEST(ConfigFile, ParseErrorsNameTheLineAndKeepWhatCameBefore) {
	Ref<ConfigFile> config;
	config.instantiate();
	ReportCapture capture;
	EXPECT_EQ(config->parse("good=1\n\nbad=Vector2(1,\n"), ERR_PARSE_ERROR);
	EXPECT_TRUE(config->has_section_key("", "good"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("ConfigFile parse error at <string>:", 0), 0u) << capture.reports[0].error;
	capture.clear();
	EXPECT_EQ(config->parse("[unterminated"), ERR_PARSE_ERROR);
}

class ConfigFileFiles : public io_test::FileTest {};

TEST_F(ConfigFileFiles, LoadsPlainAndEncryptedFiles) {
	io_test::write_bytes(native("plain.cfg"), io_test::bytes_of(std::string("[s]\nk=\"v\"\n")));
	Ref<ConfigFile> config;
	config.instantiate();
	EXPECT_EQ(config->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(config->load(path("plain.cfg")), OK);
	EXPECT_EQ(String(config->get_value("s", "k")), "v");

	Vector<uint8_t> key;
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(i * 7);
	}
	{
		Ref<FileAccess> f = FileAccess::open(path("secret.cfg"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ASSERT_EQ(fae->open_and_parse(f, key, FileAccessEncrypted::MODE_WRITE), OK);
		fae->store_string("[hidden]\nvalue=42\n");
		fae->close();
	}
	Ref<ConfigFile> secret;
	secret.instantiate();
	Vector<uint8_t> short_key = key;
	short_key.resize(16);
	EXPECT_NE(secret->load_encrypted(path("secret.cfg"), short_key), OK);
	EXPECT_TRUE(secret->get_value("hidden", "value", -1) == Variant(-1));
	ASSERT_EQ(secret->load_encrypted(path("secret.cfg"), key), OK);
	EXPECT_EQ(int(secret->get_value("hidden", "value")), 42);
}

} // namespace test_config_file
