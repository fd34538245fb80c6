#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "tests/core/io/resource_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace resource_test;

namespace {

// A project in a scratch folder (res:// is that folder), a translation server and one in-memory
// loader of ".mem" paths.
class ResourceRemapTest : public io_test::FileTest {
protected:
	ProjectSettings *settings = nullptr;
	TranslationServer *translation_server = nullptr;
	Ref<MemoryLoader> loader;

	void SetUp() override {
		io_test::FileTest::SetUp();
		Thread::make_main_thread();
		write("project.orvid", "config_version=5\n");
		settings = memnew(ProjectSettings);
		settings->setup(String::utf8(scratch.c_str()), String());
		translation_server = memnew(TranslationServer);
		translation_server->set_locale("en");
		loader = Ref<MemoryLoader>(memnew(MemoryLoader({ "mem" })));
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceLoader::clear_translation_remaps();
		ResourceLoader::clear_path_remaps();
		ResourceLoader::clear_thread_load_tasks();
		memdelete(translation_server);
		memdelete(settings);
		io_test::FileTest::TearDown();
	}

	void write(const char *p_name, const char *p_text) {
		std::ofstream(native(p_name)) << p_text;
	}
	// A ".mem" file that exists on disk, so that remaps to it are taken, and that loads as p_value.
	void add_file(const char *p_name, int p_value) {
		write(p_name, "");
		loader->values[String("res://") + p_name] = p_value;
	}
	int value_of(const String &p_path) {
		Ref<MemoryResource> res = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		return res.is_valid() ? res->value : -1;
	}
};

// A ".remap" side file redirects the read when its "path" key comes before any other section; the
// resource still reports the path that was asked for.
TEST_F(ResourceRemapTest, RemapSideFilesRedirectTheRead) {
	add_file("real.mem", 1);
	const struct {
		const char *text;
		int expected;
	} cases[] = {
		{ "[remap]\n\npath=\"res://real.mem\"\n", 1 },
		{ "path=\"res://real.mem\"\n", 1 }, // No header at all.
		{ "[remap]\n; a comment\nother=1\npath=\"res://real.mem\"\n", -1 }, // Another key first ends the read.
		{ "[other]\npath=\"res://real.mem\"\n", -1 },
	};
	loader->values["res://asked.mem"] = -1;
	for (const auto &c : cases) {
		write("asked.mem.remap", c.text);
		EXPECT_EQ(value_of("res://asked.mem"), c.expected) << c.text;
	}

	write("asked.mem.remap", "[remap]\npath=\"res://real.mem\"\n");
	Ref<MemoryResource> res = ResourceLoader::load("res://asked.mem", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_path(), "res://asked.mem");

	ReportCapture capture;
	write("asked.mem.remap", "[remap]\n\npath=\"unterminated\n");
	EXPECT_EQ(ResourceLoader::path_remap("res://asked.mem"), "res://asked.mem");
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports[0].error.rfind("Parse error: res://asked.mem.remap:", 0), 0u) << capture.reports[0].error;
}

// The project's remap table wins over a ".remap" file; an odd-sized table is refused.
TEST_F(ResourceRemapTest, PathRemapTableComesBeforeSideFiles) {
	write("asked.mem.remap", "[remap]\npath=\"res://from_file.mem\"\n");
	PackedStringArray table;
	table.push_back("res://asked.mem");
	table.push_back("res://from_table.mem");
	settings->set_setting("path_remap/remapped_paths", table);
	ResourceLoader::load_path_remaps();
	EXPECT_EQ(ResourceLoader::path_remap("res://asked.mem"), "res://from_table.mem");

	ResourceLoader::clear_path_remaps();
	EXPECT_EQ(ResourceLoader::path_remap("res://asked.mem"), "res://from_file.mem");
	table.push_back("res://odd.mem");
	settings->set_setting("path_remap/remapped_paths", table);
	ReportCapture capture;
	ResourceLoader::load_path_remaps();
	EXPECT_TRUE(capture.has_error("Condition \"rc & 1\" is true."));
	EXPECT_EQ(ResourceLoader::path_remap("res://asked.mem"), "res://from_file.mem");
}

// A translation remap picks the best entry for the locale (an exact one at once, the later of
// equal partial ones), falls back when the file is missing, and a translated resource reloads when
// the locale changes.
TEST_F(ResourceRemapTest, TranslationRemapsFollowTheLocale) {
	add_file("greeting.mem", 1);
	add_file("greeting_de.mem", 2);
	add_file("greeting_de_AT.mem", 3);
	add_file("greeting_fr.mem", 4);
	Dictionary remaps;
	Array entries;
	entries.push_back("res://greeting_de_AT.mem:de_AT");
	entries.push_back("res://greeting_de.mem:de");
	entries.push_back("res://greeting_fr.mem: fr ");
	entries.push_back("res://no_colon.mem");
	entries.push_back("res://missing_it.mem:it");
	remaps["res://greeting.mem"] = entries;
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();

	const struct {
		const char *locale;
		const char *expected;
	} cases[] = {
		{ "de_AT", "res://greeting_de_AT.mem" },
		{ "de_CH", "res://greeting_de.mem" },
		{ "fr", "res://greeting_fr.mem" },
		{ "ja", "res://greeting.mem" },
		{ "it", "res://greeting.mem" }, // Missing file: a warning and the path itself.
	};
	for (const auto &c : cases) {
		translation_server->set_locale(c.locale);
		bool remapped = false;
		EXPECT_EQ(ResourceLoader::_path_remap("res://greeting.mem", &remapped), c.expected) << c.locale;
		EXPECT_TRUE(remapped);
	}

	translation_server->set_locale("de_AT");
	Ref<MemoryResource> greeting = ResourceLoader::load("res://greeting.mem");
	ASSERT_TRUE(greeting.is_valid());
	EXPECT_EQ(greeting->get_path(), "res://greeting.mem");
	EXPECT_EQ(greeting->get_name(), "3");
	EXPECT_TRUE(greeting->is_translation_remapped());
	translation_server->set_locale("fr");
	EXPECT_EQ(greeting->get_name(), "4"); // Reloaded in place for the new locale.
	EXPECT_EQ(ResourceCache::get_ref("res://greeting.mem").ptr(), greeting.ptr());
}

// Serves translations whose locale is the file name without extension; any other name loads as a
// plain resource.
class RemapTestTranslationLoader : public ResourceFormatLoader {
	OVCLASS(RemapTestTranslationLoader, ResourceFormatLoader);

public:
	Vector<String> asked;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		asked.push_back(p_path);
		if (r_error) {
			*r_error = OK;
		}
		const String name = p_path.get_file().get_basename();
		if (name == "plain") {
			Ref<Resource> plain;
			plain.instantiate();
			return plain;
		}
		Ref<Translation> translation;
		translation.instantiate();
		translation->set_locale(name);
		return translation;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("tr"); }
};

// The translation server loads the translation lists of the project: the common list, then those
// of the language and of the full locale, keeping what loads as a translation.
TEST_F(ResourceRemapTest, TranslationServerLoadsTheProjectsLists) {
	Ref<RemapTestTranslationLoader> translations = memnew(RemapTestTranslationLoader);
	ResourceLoader::add_resource_format_loader(translations);
	const struct {
		const char *setting;
		const char *path;
	} lists[] = {
		{ "internationalization/locale/translations", "res://plain.tr" },
		{ "internationalization/locale/translations_de", "res://de.tr" },
		{ "internationalization/locale/translations_de_AT", "res://de_AT.tr" },
		{ "internationalization/locale/translations_fr", "res://fr.tr" },
	};
	for (const auto &list : lists) {
		PackedStringArray paths;
		paths.push_back(list.path);
		settings->set_setting(list.setting, paths);
	}
	translation_server->set_locale("de_AT");
	translation_server->load_translations();
	ASSERT_EQ(translations->asked.size(), 3);
	EXPECT_EQ(translations->asked[0], "res://plain.tr");
	EXPECT_EQ(translations->asked[1], "res://de.tr");
	EXPECT_EQ(translations->asked[2], "res://de_AT.tr");
	const Vector<String> locales = translation_server->get_loaded_locales();
	EXPECT_EQ(locales.size(), 2);
	EXPECT_TRUE(locales.has("de"));
	EXPECT_TRUE(locales.has("de_AT"));
	EXPECT_FALSE(translation_server->_load_translations("internationalization/locale/translations_it"));
	translation_server->clear();
	ResourceLoader::remove_resource_format_loader(translations);
}

TEST_F(ResourceRemapTest, AnInvalidLocaleStopsEveryRemap) {
	write("asked.mem.remap", "[remap]\npath=\"res://from_file.mem\"\n");
	Dictionary remaps;
	Array entries;
	entries.push_back("res://other.mem:de");
	remaps["res://asked.mem"] = entries;
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();
	translation_server->set_locale("");
	if (translation_server->get_locale().length() >= 2) {
		GTEST_SKIP() << "The server standardizes the empty locale to a valid one.";
	}
	ReportCapture capture;
	EXPECT_EQ(ResourceLoader::path_remap("res://asked.mem"), "res://asked.mem");
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports[0].message, "Could not remap path 'res://asked.mem' for translation as configured locale '' is invalid.");
}

} // namespace
