#include "core/io/resource_importer.h"

#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/os/thread.h"
#include "tests/core/io/resource_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace resource_test;

namespace {

ResourceFormatImporter::PathAndType parse_import_text(const ResourceFormatImporter &p_importer, const char *p_text, Error &r_err, bool *r_valid = nullptr) {
	VariantParser::StreamString stream;
	stream.text = String::utf8(p_text);
	ResourceFormatImporter::PathAndType pat;
	r_err = p_importer._parse_import_file(&stream, "res://icon.png", pat, r_valid);
	return pat;
}

// Only the keys before the first section other than "remap" count; the first plain or reported
// feature path wins; a file that reaches another section needs a type and a path.
TEST(ResourceFormatImporter, SideFileKeysAndTheirChecks) {
	TestOS os; // Reports the build's features, "x86_64" among them, and not "arm64".
	ResourceFormatImporter importer;
	const struct {
		const char *name;
		const char *text;
		Error err;
		const char *path;
	} cases[] = {
		{ "plain path", "[remap]\nimporter=\"texture\"\ntype=\"Texture2D\"\npath=\"res://.orvid/icon.ctex\"\n[deps]\nsource_file=\"x\"\n", OK, "res://.orvid/icon.ctex" },
		{ "reported feature", "[remap]\ntype=\"T\"\npath.arm64=\"res://arm\"\npath.x86_64=\"res://x86\"\n[deps]\n", OK, "res://x86" },
		{ "plain before feature", "type=\"T\"\npath=\"res://plain\"\npath.x86_64=\"res://x86\"\n[deps]\n", OK, "res://plain" },
		{ "feature before plain", "type=\"T\"\npath.x86_64=\"res://x86\"\npath=\"res://plain\"\n[deps]\n", OK, "res://x86" },
		{ "feature with two dots", "type=\"T\"\npath.x86_64.extra=\"res://x86\"\n[deps]\n", OK, "res://x86" },
		{ "no reported feature, another section", "type=\"T\"\nimporter=\"texture\"\npath.arm64=\"res://arm\"\n[deps]\n", ERR_FILE_CORRUPT, "" },
		{ "no reported feature, end of file", "type=\"T\"\npath.arm64=\"res://arm\"\n", OK, "" },
		{ "end of file without type", "[remap]\npath=\"res://p\"\n", OK, "res://p" },
		{ "another section without type", "[remap]\npath=\"res://p\"\n[deps]\n", ERR_FILE_CORRUPT, "res://p" },
		{ "another section first", "[params]\ntype=\"T\"\npath=\"res://p\"\n", ERR_FILE_CORRUPT, "" },
		{ "repeated remap headers", "[remap]\ntype=\"T\"\n[remap]\npath=\"res://p\"\n[deps]\n", OK, "res://p" },
	};
	for (const auto &c : cases) {
		Error err = FAILED;
		const ResourceFormatImporter::PathAndType pat = parse_import_text(importer, c.text, err);
		EXPECT_EQ(err, c.err) << c.name;
		EXPECT_EQ(pat.path, c.path) << c.name;
	}

	Error err = FAILED;
	bool valid = true;
	ResourceFormatImporter::PathAndType pat = parse_import_text(importer, "[remap]\nimporter=\"wav\"\ntype=\"AudioStream\"\nuid=\"uid://not a uid\"\ngroup_file=\"g\"\nmetadata={\"a\": 1}\nvalid=false\npath=\"res://p\"\n", err, &valid);
	EXPECT_EQ(err, OK);
	EXPECT_FALSE(valid);
	EXPECT_EQ(pat.uid, ResourceUID::INVALID_ID);
	EXPECT_EQ(pat.importer, "wav");
	EXPECT_EQ(pat.group_file, "g");
	EXPECT_EQ(pat.metadata.get_type(), Variant::DICTIONARY);
	pat = parse_import_text(importer, "uid=\"uid://d4n4ub6itg400\"\ntype=\"T\"\n", err);
	EXPECT_EQ(pat.uid, int64_t(9223372036854775807LL));

	ReportCapture capture;
	parse_import_text(importer, "path=\"unterminated", err);
	EXPECT_NE(err, OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("ResourceFormatImporter::load - res://icon.png.import:0 error: ", 0), 0u) << capture.reports[0].error;
}

class ResourceImporterTest : public io_test::FileTest {
protected:
	ProjectSettings *settings = nullptr;
	Ref<ResourceFormatImporter> importer;
	Ref<MemoryLoader> loader;

	void SetUp() override {
		io_test::FileTest::SetUp();
		Thread::make_main_thread();
		std::ofstream(native("project.orvid")) << "config_version=5\n";
		settings = memnew(ProjectSettings);
		settings->setup(String::utf8(scratch.c_str()), String());
		importer.instantiate();
		ResourceLoader::add_resource_format_loader(importer);
		loader = Ref<MemoryLoader>(memnew(MemoryLoader({ "ctex" })));
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceLoader::remove_resource_format_loader(importer);
		ResourceLoader::clear_thread_load_tasks();
		memdelete(settings);
		io_test::FileTest::TearDown();
	}
};

// A source path with a side file loads the imported copy under the source path, and the loader's
// queries answer from the side file.
TEST_F(ResourceImporterTest, SourcePathsLoadTheImportedCopy) {
	std::ofstream(native("icon.png.import")) << "[remap]\n\nimporter=\"texture\"\ntype=\"MemoryResource\"\nuid=\"uid://ba\"\npath=\"res://icon.ctex\"\ngroup_file=\"res://atlas\"\nvalid=false\n\n[deps]\nsource_file=\"res://icon.png\"\n";
	loader->values["res://icon.ctex"] = 12;

	EXPECT_TRUE(importer->recognize_path("res://icon.png"));
	EXPECT_TRUE(importer->is_imported_source("res://icon.png"));
	EXPECT_FALSE(importer->recognize_path("res://other.png"));
	EXPECT_TRUE(importer->handles_type(""));
	EXPECT_EQ(importer->get_resource_type("res://icon.png"), "MemoryResource");
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 34);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://icon.png"), 34);
	EXPECT_EQ(importer->get_internal_resource_path("res://icon.png"), "res://icon.ctex");
	EXPECT_EQ(ResourceLoader::import_remap("res://icon.png"), "res://icon.ctex");
	EXPECT_EQ(ResourceLoader::import_remap("res://other.png"), "res://other.png");
	EXPECT_FALSE(importer->is_import_valid("res://icon.png"));
	EXPECT_EQ(importer->get_import_group_file("res://icon.png"), "");
	EXPECT_EQ(importer->get_import_order("res://icon.png"), 0);
	EXPECT_TRUE(ResourceLoader::exists("res://icon.png"));

	// Marked invalid, it still loads.
	Ref<MemoryResource> res = ResourceLoader::load("res://icon.png");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->value, 12);
	EXPECT_EQ(res->get_path(), "res://icon.png");

	// Without a side file the importer does not take the path, and the load reports no loader.
	Error err = OK;
	ReportCapture capture;
	EXPECT_TRUE(ResourceLoader::load("res://other.png", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(importer->is_import_valid("res://other.png"));
}

// Rewriting the id of a side file replaces only "uid" in "remap" and keeps every other key.
TEST_F(ResourceImporterTest, ImporterSaverRewritesOnlyTheUid) {
	std::ofstream(native("icon.png.import")) << "[remap]\n; generated\nimporter=\"texture\"\ntype=\"MemoryResource\"\nuid=\"uid://ba\"\npath=\"res://icon.ctex\"\n\n[deps]\nsource_file=\"res://icon.png\"\nuid=\"kept\"\n";
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	const int64_t uid = 9223372036854775807LL;
	ASSERT_EQ(saver->set_uid("res://icon.png", uid), OK);

	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), uid);
	EXPECT_EQ(importer->get_internal_resource_path("res://icon.png"), "res://icon.ctex");
	Ref<ConfigFile> side_file;
	side_file.instantiate();
	ASSERT_EQ(side_file->load("res://icon.png.import"), OK);
	EXPECT_EQ(side_file->get_value("remap", "uid"), Variant(ResourceUID::id_to_text(uid)));
	EXPECT_EQ(side_file->get_value("remap", "importer"), Variant("texture"));
	EXPECT_EQ(side_file->get_value("remap", "type"), Variant("MemoryResource"));
	EXPECT_EQ(side_file->get_value("remap", "path"), Variant("res://icon.ctex"));
	EXPECT_EQ(side_file->get_value("deps", "source_file"), Variant("res://icon.png"));
	EXPECT_EQ(side_file->get_value("deps", "uid"), Variant("kept"));
	List<String> keys;
	side_file->get_section_keys("remap", &keys);
	EXPECT_EQ(keys.size(), 4);

	// Without a side file the open error comes back and no side file is made.
	EXPECT_EQ(saver->set_uid("res://other.png", uid), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(std::filesystem::exists(native("other.png.import")));
	// A side file that does not parse is left as it was.
	std::ofstream(native("bad.png.import")) << "[remap\nuid=\"uid://ba\"\n";
	EXPECT_NE(saver->set_uid("res://bad.png", uid), OK);
	std::ifstream bad(native("bad.png.import"));
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "[remap\nuid=\"uid://ba\"\n");
}

// The importer saver takes no save, even of a resource at a path with a side file.
TEST_F(ResourceImporterTest, ResourceSaverNeverChoosesTheImporterSaver) {
	std::ofstream(native("icon.png.import")) << "[remap]\ntype=\"MemoryResource\"\npath=\"res://icon.ctex\"\n";
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	ResourceSaver::add_resource_format_saver(saver);
	Ref<MemoryResource> res;
	res.instantiate();
	for (const char *path : { "res://icon.png", "res://icon.png.import", "res://icon.ctex" }) {
		EXPECT_EQ(ResourceSaver::save(res, path), ERR_FILE_UNRECOGNIZED) << path;
	}
	ResourceSaver::remove_resource_format_saver(saver);
	EXPECT_TRUE(std::filesystem::exists(native("icon.png.import")));
	EXPECT_FALSE(std::filesystem::exists(native("icon.ctex")));
}

} // namespace
