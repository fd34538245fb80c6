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

namespace test_config_file_save {

class ConfigFileSave : public io_test::FileTest {};

TEST_F(ConfigFileSave, TextLayoutAndRoundTrip) {
	Ref<ConfigFile> config;
	config.instantiate();
	config->set_value("a", "k", 1);
	config->set_value("", "top", "x");
	config->set_value("b]c", "key with space", Vector2(1, 2));
	config->set_value("b]c", "multi", Dictionary());
	config->set_value("b]c", "", 3);
	EXPECT_EQ(std::string(config->encode_to_text().utf8().get_data()),
	        "top=\"x\"\n\n[a]\n\nk=1\n\n[b\\]c]\n\n\"key with space\"=Vector2(1, 2)\nmulti={}\n=3\n");

	ASSERT_EQ(config->save(path("c.cfg")), OK);
	EXPECT_EQ(io_test::read_bytes(native("c.cfg")), io_test::bytes_of(std::string(config->encode_to_text().utf8().get_data())));
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load(path("c.cfg")), OK);
	EXPECT_EQ(back->get_value("b]c", "key with space"), Variant(Vector2(1, 2)));
	EXPECT_FALSE(back->has_section_key("b]c", "")) << "an empty key does not survive";

	// A save that cannot be made leaves the previous file whole.
	ReportCapture capture;
	EXPECT_NE(config->save(path("missing_folder/c.cfg")), OK);
	EXPECT_EQ(config->save_encrypted(path("c.cfg"), Vector<uint8_t>({ 1, 2, 3 })), ERR_INVALID_PARAMETER);
	EXPECT_EQ(back->load(path("c.cfg")), OK);
}

TEST_F(ConfigFileSave, EncryptedSavesDifferAndLoadAlike) {
	Ref<ConfigFile> config;
	config.instantiate();
	config->set_value("s", "k", "secret");
	Vector<uint8_t> key;
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(i);
	}
	ASSERT_EQ(config->save_encrypted(path("one.bin"), key), OK);
	ASSERT_EQ(config->save_encrypted(path("two.bin"), key), OK);
	EXPECT_NE(io_test::read_bytes(native("one.bin")), io_test::read_bytes(native("two.bin"))) << "a fresh vector each save";
	for (const char *name : { "one.bin", "two.bin" }) {
		Ref<ConfigFile> back;
		back.instantiate();
		ASSERT_EQ(back->load_encrypted(path(name), key), OK);
		EXPECT_EQ(String(back->get_value("s", "k")), String("secret"));
	}
	ASSERT_EQ(config->save_encrypted_pass(path("pass.bin"), "hunter2"), OK);
	Ref<ConfigFile> wrong;
	wrong.instantiate();
	ReportCapture capture;
	EXPECT_EQ(wrong->load_encrypted_pass(path("pass.bin"), "nope"), ERR_FILE_CORRUPT);
	EXPECT_FALSE(wrong->has_section("s"));
	EXPECT_EQ(wrong->load_encrypted_pass(path("pass.bin"), "hunter2"), OK);
	EXPECT_TRUE(wrong->has_section("s"));
}

} // namespace test_config_file_save
