// Script files through the engine's loader and saver: caching by requested path, reloading from
// disk, failures, saving, and scripts that extend and preload each other across files.

#include "ovscript_vm_test_support.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "tests/core/io/io_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ovscript_vm_test;

class OVScriptFiles : public OVScriptFileTest {};

TEST_F(OVScriptFiles, LoadingReusesTheCachedScriptUnlessAskedToIgnoreIt) {
	const String path = write("reuse.ov", "func value():\n\treturn 1\n");
	Error error = FAILED;
	Ref<OVScript> first = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &error);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_TRUE(first->is_valid());
	Ref<OVScript> second = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(first.ptr(), second.ptr());

	write("reuse.ov", "func value():\n\treturn 2\n");
	Ref<OVScript> reloaded = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(reloaded.is_valid());
	EXPECT_EQ(reloaded->get_source_code(), "func value():\n\treturn 2\n");
	EXPECT_EQ(int64_t(call(instantiate(reloaded), "value")), 2);
}

TEST_F(OVScriptFiles, FailuresAreReportedByKind) {
	ScriptErrorRecorder recorder;
	Error error = FAILED;
	const String broken = write("broken.ov", "func f(:\n");
	Ref<OVScript> script = ResourceLoader::load(broken, "", ResourceFormatLoader::CACHE_MODE_REUSE, &error);
	ASSERT_TRUE(script.is_valid()) << "a script that does not parse exists, invalid";
	EXPECT_EQ(error, OK);
	EXPECT_FALSE(script->is_valid());
	bool reported = false;
	for (const ScriptErrorRecorder::Report &report : recorder.reports) {
		reported = reported || report.message.find("Failed to load script") != std::string::npos;
	}
	EXPECT_TRUE(reported);

	Ref<Resource> missing = ResourceLoader::load(String::utf8((scratch + "/missing.ov").c_str()), "", ResourceFormatLoader::CACHE_MODE_REUSE, &error);
	EXPECT_TRUE(missing.is_null());
	EXPECT_NE(error, OK);

	// Binary tokens the reader refuses as a whole still give one parse error report.
	recorder.reports.clear();
	Ref<OVScript> unreadable;
	unreadable.instantiate();
	const uint8_t header[] = { 'O', 'V', 'S', 'C', 100, 0, 0, 0 };
	Vector<uint8_t> tokens;
	for (uint8_t byte : header) {
		tokens.push_back(byte);
	}
	unreadable->set_binary_tokens_source(tokens);
	EXPECT_EQ(unreadable->reload(), ERR_PARSE_ERROR);
	const std::vector<ScriptErrorRecorder::Report> parse_reports = recorder.script_errors();
	ASSERT_EQ(parse_reports.size(), 1u);
	EXPECT_EQ(parse_reports[0].message.rfind("Parse Error: The script's binary tokens cannot be read", 0), 0u) << parse_reports[0].message;
}

TEST_F(OVScriptFiles, SavedTextLoadsBack) {
	const String path = write("saved.ov", "func a():\n\treturn 1\n");
	Ref<OVScript> script = ResourceLoader::load(path);
	ASSERT_TRUE(script.is_valid());
	script->set_source_code("func a():\n\treturn 5\n");
	EXPECT_EQ(ResourceSaver::save(script, path), OK);
	EXPECT_EQ(io_test::read_bytes(scratch + "/saved.ov"), io_test::bytes_of(std::string("func a():\n\treturn 5\n")));
	Ref<OVScript> loaded = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_EQ(int64_t(call(instantiate(loaded), "a")), 5);
}

TEST_F(OVScriptFiles, ScriptWithoutSourceTextIsNotSavedOverItsFile) {
	const String path = write("tokens.ov", "keep this text\n");
	Ref<OVScript> script;
	script.instantiate();
	Vector<uint8_t> tokens;
	tokens.push_back(1);
	script->set_binary_tokens_source(tokens);
	EXPECT_NE(ResourceSaver::save(script, path), OK);
	EXPECT_EQ(io_test::read_bytes(scratch + "/tokens.ov"), io_test::bytes_of(std::string("keep this text\n")));
}

TEST_F(OVScriptFiles, ScriptsExtendAndPreloadEachOtherAcrossFiles) {
	const String base = write("base.ov", "var from_base = 3\nfunc twice(x):\n\treturn x * 2\n");
	write("helper.ov", "static func triple(x):\n\treturn x * 3\n");
	const String derived = write("derived.ov", std::string("extends \"") + (scratch + "/base.ov") + "\"\nconst Helper = preload(\"" + scratch + "/helper.ov\")\nfunc run():\n\treturn [twice(from_base), Helper.triple(2)]\n");
	Ref<OVScript> script = ResourceLoader::load(derived);
	ASSERT_TRUE(script.is_valid());
	ASSERT_TRUE(script->is_valid());
	EXPECT_EQ(text_of(call(instantiate(script), "run")), "[6, 6]");
	Ref<OVScript> base_script = ResourceLoader::load(base);
	EXPECT_EQ(script->get_base_script().ptr(), base_script.ptr()) << "the base is the cached script of its path";
}

} // namespace
