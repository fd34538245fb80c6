#include "core/io/resource_loader.h"

#include "tests/core/io/resource_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

using namespace resource_test;

namespace {

class ResourceLoaderTest : public ResourceListsTest {};

// Counts its constructions: a class that is not a resource must not even be made when a file names it.
class LoaderTestPlainObject : public Object {
	OVCLASS(LoaderTestPlainObject, Object);

public:
	static inline int made = 0;
	LoaderTestPlainObject() { made++; }
};

// A loader that recognizes a path but returns nothing lets the next one try; with no recognizing
// loader the error is ERR_FILE_UNRECOGNIZED and the report names the expected type, with a failing
// one it is the loader's own error and the report speaks of importing.
TEST_F(ResourceLoaderTest, DispatchGoesToTheFirstLoaderThatReturnsAResource) {
	Ref<MemoryLoader> first = add_loader({ "mem" });
	Ref<MemoryLoader> second = add_loader({ "MEM" });
	second->values["res://a.mem"] = 7;

	Error err = FAILED;
	Ref<MemoryResource> res = ResourceLoader::load("a.mem", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(res->value, 7);
	EXPECT_EQ(first->load_count, 1);
	EXPECT_EQ(res->get_path(), "res://a.mem");

	ReportCapture capture;
	res = ResourceLoader::load("res://b.other", "Texture2D", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_TRUE(res.is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "No loader found for resource: res://b.other (expected type: Texture2D)");

	capture.clear();
	second->values["res://broken.mem"] = -1;
	res = ResourceLoader::load("res://broken.mem", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_TRUE(res.is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().error, "Condition \"found\" is true. Returning: Ref<Resource>()");
}

TEST_F(ResourceLoaderTest, RecognizesExtensionsWithoutCaseAndOnlyAtTheEnd) {
	Ref<MemoryLoader> loader = add_loader({ "png" });
	EXPECT_TRUE(loader->recognize_path("res://icon.PNG"));
	EXPECT_FALSE(loader->recognize_path("res://icon.png.bak"));
	EXPECT_FALSE(loader->recognize_path("res://icon"));
	// A type the loader does not handle hides its extensions; an empty type shows them all.
	EXPECT_FALSE(loader->recognize_path("res://icon.png", "AudioStream"));
	EXPECT_TRUE(loader->recognize_path("res://icon.png", "MemoryResource"));
	List<String> all;
	loader->get_recognized_extensions_for_type("", &all);
	EXPECT_EQ(all.size(), 1);

	Ref<MemoryLoader> bare = add_loader({ "" });
	EXPECT_TRUE(bare->recognize_path("res://icon"));
}

TEST_F(ResourceLoaderTest, ListKeepsOrderRefusesTheSixtyFifthAndRemovesOneRegistration) {
	Ref<MemoryLoader> back = add_loader({ "mem" });
	back->values["res://x.mem"] = 1;
	Ref<MemoryLoader> front = add_loader({ "mem" }, true);
	front->values["res://x.mem"] = 2;
	Ref<MemoryResource> res = ResourceLoader::load("res://x.mem", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->value, 2);

	ReportCapture capture;
	Ref<MemoryLoader> stranger = memnew(MemoryLoader({ "mem" }));
	ResourceLoader::remove_resource_format_loader(stranger);
	EXPECT_TRUE(capture.has_error("Condition \"i >= loader_count\" is true."));
	EXPECT_EQ(ResourceLoader::get_loader_count(), 2);

	// The same object twice: removing it drops the first registration only.
	ResourceLoader::add_resource_format_loader(front);
	ResourceLoader::remove_resource_format_loader(front);
	EXPECT_EQ(ResourceLoader::get_loader(0).ptr(), back.ptr());
	EXPECT_EQ(ResourceLoader::get_loader(1).ptr(), front.ptr());

	while (ResourceLoader::get_loader_count() < ResourceLoader::MAX_LOADERS) {
		ResourceLoader::add_resource_format_loader(back);
	}
	capture.clear();
	ResourceLoader::add_resource_format_loader(front);
	EXPECT_TRUE(capture.has_error("Condition \"loader_count >= MAX_LOADERS\" is true."));
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
}

TEST_F(ResourceLoaderTest, QueriesAskLoadersInOrder) {
	Ref<MemoryLoader> first = add_loader({ "mem" });
	Ref<MemoryLoader> second = add_loader({ "mem", "txt" });
	second->values["res://b.mem"] = 1;
	EXPECT_EQ(ResourceLoader::get_resource_type("b.mem"), "MemoryResource");
	EXPECT_EQ(ResourceLoader::get_resource_type("res://none.mem"), "");

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	EXPECT_EQ(extensions.size(), 3); // Duplicates stay.

	HashSet<StringName> classes;
	ResourceLoader::get_classes_used("res://b.mem", &classes);
	// Only the first recognizing loader is asked, and it knows nothing of the path.
	EXPECT_TRUE(classes.is_empty());
}

TEST_F(ResourceLoaderTest, OverridesForTheOuterLoadExistOnlyInsideALoad) {
	ReportCapture capture;
	EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://a.mem", "MemoryResource").is_null());
	EXPECT_TRUE(capture.has_error("Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()"));

	ClassDB::register_class<MemoryResource>();
	Ref<MemoryLoader> outer = add_loader({ "outer" });
	outer->values["res://scene.outer"] = 1;
	Ref<Resource> made;
	Ref<Resource> seen_by_outer;
	Ref<MemoryLoader> inner = add_loader({ "inner" });
	inner->values["res://script.inner"] = 2;
	inner->on_load = [&](const String &) {
		made = ResourceLoader::ensure_resource_ref_override_for_outer_load("dep.mem", "MemoryResource");
		EXPECT_EQ(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://dep.mem", "MemoryResource"), made);
	};
	outer->on_load = [&](const String &) {
		ResourceLoader::load("res://script.inner", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		seen_by_outer = ResourceLoader::get_resource_ref_override("res://dep.mem");
	};
	ASSERT_TRUE(ResourceLoader::load("res://scene.outer", "", ResourceFormatLoader::CACHE_MODE_IGNORE).is_valid());
	ASSERT_TRUE(made.is_valid());
	// A class named by a file is created only when it is a resource class.
	ClassDB::register_class<LoaderTestPlainObject>();
	Ref<Resource> not_a_resource;
	outer->on_load = [&](const String &) {
		inner->on_load = [&](const String &) {
			not_a_resource = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://other.mem", "LoaderTestPlainObject");
		};
		ResourceLoader::load("res://script.inner", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	};
	capture.clear();
	ASSERT_TRUE(ResourceLoader::load("res://scene.outer", "", ResourceFormatLoader::CACHE_MODE_IGNORE).is_valid());
	EXPECT_TRUE(not_a_resource.is_null());
	EXPECT_TRUE(capture.has_error("Method/function failed. Returning: Ref<Resource>()"));
	EXPECT_EQ(LoaderTestPlainObject::made, 0);
	EXPECT_EQ(seen_by_outer, made);
	EXPECT_TRUE(ResourceLoader::get_resource_ref_override("res://dep.mem").is_null());
}

} // namespace
