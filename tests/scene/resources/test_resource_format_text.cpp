#include "scene/resources/resource_format_text.h"

#include "core/io/resource_uid.h"
#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace packed_scene_test;

namespace {

class TextFormatTest : public SceneFileTest {
protected:
	Ref<Resource> load(const char *p_path, Error *r_error = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		return ResourceLoader::load(p_path, "", p_mode, r_error);
	}
	// The messages of the reports, joined, for checking that one was made.
	static std::string messages(const ReportCapture &p_capture) {
		std::string all;
		for (const ReportCapture::Report &r : p_capture.reports) {
			all += r.error + " " + r.message + "\n";
		}
		return all;
	}
	// Loads p_path expecting it to fail with p_code and, when given, a report holding p_message.
	void expect_load_fails(const char *p_what, const char *p_path, Error p_code, const char *p_message) {
		ReportCapture capture;
		Error err = OK;
		EXPECT_TRUE(load(p_path, &err).is_null()) << p_what;
		EXPECT_EQ(err, p_code) << p_what;
		if (p_message) {
			EXPECT_NE(messages(capture).find(p_message), std::string::npos) << p_what << ": " << messages(capture);
		}
	}
	std::vector<std::string> files() const {
		std::vector<std::string> names;
		for (const auto &entry : std::filesystem::directory_iterator(scratch)) {
			names.push_back(entry.path().filename().string());
		}
		std::sort(names.begin(), names.end());
		return names;
	}
};

TEST_F(TextFormatTest, ResourceFilesLoadWithSubResourcesCommentsAndQuotedKeys) {
	write_text("r.ores",
			"[ov_resource type=\"SceneTestResource\" load_steps=3 format=3]\n"
			"\n"
			"[sub_resource type=\"SceneTestResource\" id=2]\n"
			"value = 7\n"
			"\n"
			"[sub_resource type=\"SceneTestResource\" id=\"named\"]\n"
			"; a comment, with \"quotes\" = 1\n"
			"child = SubResource(2)\n"
			"\"metadata/k\" = 3\n"
			"val\n"
			"ue = 8\n"
			"\n"
			"[sub_resource type=\"SceneTestResource\" id=\"self\"]\n"
			"child = SubResource(\"self\")\n"
			"\n"
			"[resource]\n"
			"child = SubResource(\"named\")\n"
			"metadata/self = SubResource(\"self\")\n"
			"items = [1, 2]\n"
			"metadata/text = \"line\n"
			"break\"\n");
	Error err = FAILED;
	Ref<SceneTestResource> main = load("res://r.ores", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(main.is_valid());
	EXPECT_EQ(main->get_path(), "res://r.ores");
	Ref<SceneTestResource> named = main->get_child();
	ASSERT_TRUE(named.is_valid());
	EXPECT_EQ(named->get_value(), 8) << "a bare key skips line ends inside it";
	EXPECT_EQ(int(named->get_meta("k")), 3) << "a quoted key";
	EXPECT_EQ(named->get_path(), "res://r.ores::named");
	EXPECT_EQ(named->get_scene_unique_id(), "named");
	Ref<SceneTestResource> numbered = named->get_child();
	ASSERT_TRUE(numbered.is_valid()) << "a numeric id matches its decimal text";
	EXPECT_EQ(numbered->get_value(), 7);
	EXPECT_EQ(main->get_items().get_typed_builtin(), Variant::INT) << "a plain array takes the property's element type";
	EXPECT_EQ(main->get_items().size(), 2);
	EXPECT_EQ(String(main->get_meta("text")), "line\nbreak");
	// A sub-resource that names itself would keep itself alive: the reference reads as null.
	const Ref<SceneTestResource> self = main->get_meta("self");
	ASSERT_TRUE(self.is_valid());
	EXPECT_TRUE(self->get_child().is_null());
}

TEST_F(TextFormatTest, FaultyFilesFailWithTheirCodeAndLine) {
	const struct {
		const char *what;
		const char *text;
		Error code;
		const char *message;
	} cases[] = {
		{ "empty file", "", ERR_FILE_EOF, nullptr },
		{ "header only", "[ov_resource type=\"SceneTestResource\"]\n", ERR_FILE_CORRUPT, "res://bad.ores:2 - Parse Error: Unexpected end of file." },
		{ "newer format", "[ov_resource type=\"SceneTestResource\" format=5]\n[resource]\n", ERR_FILE_UNRECOGNIZED, "res://bad.ores:1 - Parse Error: Saved with newer format version." },
		{ "unknown header", "[ov_thing]\n[resource]\n", ERR_PARSE_ERROR, "res://bad.ores:1 - Parse Error: Unrecognized file type 'ov_thing'." },
		{ "header without type", "[ov_resource]\n[resource]\n", ERR_PARSE_ERROR, "res://bad.ores:1 - Parse Error: Missing 'type' field in 'ov_resource' tag." },
		{ "external without id", "[ov_resource type=\"SceneTestResource\"]\n[ext_resource type=\"X\" path=\"res://x.ores\"]\n", ERR_FILE_CORRUPT, "res://bad.ores:2 - Parse Error: Missing 'id' in external resource tag." },
		{ "not a resource class", "[ov_resource type=\"SceneTestResource\"]\n[sub_resource type=\"SceneTestPlainObject\" id=\"1\"]\n", ERR_FILE_CORRUPT, "res://bad.ores:2 - Parse Error: Can't create sub resource of type 'SceneTestPlainObject' as it's not a resource type." },
		{ "unknown class", "[ov_resource type=\"NoSuchResource\"]\n[resource]\n", ERR_FILE_CORRUPT, nullptr },
		{ "later sub-resource", "[ov_resource type=\"SceneTestResource\"]\n[sub_resource type=\"SceneTestResource\" id=\"1\"]\nchild = SubResource(\"2\")\n[sub_resource type=\"SceneTestResource\" id=\"2\"]\n[resource]\n", ERR_INVALID_PARAMETER, nullptr },
		{ "unknown external id", "[ov_resource type=\"SceneTestResource\"]\n[resource]\n\nchild = ExtResource(\"9\")\n", ERR_PARSE_ERROR, "res://bad.ores:4 - Parse Error: Can't load cached ext-resource id: 9." },
		{ "node in a resource", "[ov_resource type=\"SceneTestResource\"]\n[node name=\"x\"]\n", ERR_FILE_CORRUPT, "res://bad.ores:2 - Parse Error: Unexpected 'node' tag in a resource file." },
		{ "tag after the resource", "[ov_resource type=\"SceneTestResource\"]\n[resource]\nvalue = 1\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ores:4 - Parse Error: Extra tag found when parsing main resource file." },
		{ "property without name", "[ov_resource type=\"SceneTestResource\"]\n[resource]\n= 1\n", ERR_PARSE_ERROR, "res://bad.ores:3 - Parse Error: Property line without a name." },
		{ "object nothing would own", "[ov_resource type=\"SceneTestResource\"]\n[resource]\nmetadata/o = Object(Node,\"name\":\"x\")\n", ERR_UNAUTHORIZED, "Only reference-counted objects can be read here: can't create Object() of type 'Node'" },
		{ "bad value", "[ov_resource type=\"SceneTestResource\"]\n[resource]\nvalue = Vector2(1,\n", ERR_PARSE_ERROR, nullptr },
	};
	for (const auto &c : cases) {
		write_text("bad.ores", c.text);
		SceneTestPlainObject::made = 0;
		expect_load_fails(c.what, "res://bad.ores", c.code, c.message);
		EXPECT_EQ(SceneTestPlainObject::made, 0) << c.what;
	}
}

TEST_F(TextFormatTest, SceneTagsFillTheStateAndInstantiate) {
	write_text("sub.oscn",
			"[ov_scene format=3]\n\n"
			"[node name=\"Sub\" type=\"SceneTestNode\"]\n\n"
			"[node name=\"Inner\" type=\"SceneTestNode\" parent=\".\"]\n");
	write_text("main.oscn",
			"[ov_scene load_steps=2 format=3]\n"
			"\n"
			"[ext_resource type=\"PackedScene\" path=\"sub.oscn\" id=\"1\"]\n"
			"\n"
			"[node name=\"Root\" type=\"SceneTestNode\"]\n"
			"number = 3\n"
			"\n"
			"[node name=\"A\" type=\"SceneTestNode\" parent=\".\" node_paths=PackedStringArray(\"target\") groups=[\"g\", \"h\"]]\n"
			"target = NodePath(\"../B\")\n"
			"number = 4\n"
			"\n"
			"[node name=\"Sub\" parent=\".\" instance=ExtResource(\"1\")]\n"
			"\n"
			"[node name=\"Inner\" parent=\"Sub\"]\n"
			"number = 9\n"
			"\n"
			"[connection signal=\"pinged\" from=\"A\" to=\".\" method=\"on_ping\"]\n"
			"\n"
			"[editable path=\"Sub\"]\n"
			"\n"
			"[node name=\"B\" type=\"Node\" parent=\".\" index=\"0\"]\n");
	Error err = FAILED;
	Ref<PackedScene> scene = load("res://main.oscn", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(scene.is_valid());
	const Ref<SceneState> s = scene->get_state();
	EXPECT_EQ(s->get_path(), "res://main.oscn");
	ASSERT_EQ(s->get_node_count(), 5);
	const char *const owners[] = { "", ".", ".", "", "." };
	const char *const parents[] = { "", ".", ".", "./Sub", "." };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(text_of(s->get_node_owner_path(i)), owners[i]) << i;
		EXPECT_EQ(text_of(s->get_node_path(i, true)), parents[i]) << i;
	}
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(1).size(), 1);
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(3).size(), 0);
	EXPECT_EQ(s->get_node_index(4), 0);
	EXPECT_TRUE(s->get_node_instance(2).is_valid());
	EXPECT_EQ(s->get_node_type(3), StringName());
	EXPECT_EQ(s->get_connection_flags(0), 2);
	EXPECT_EQ(s->get_connection_unbinds(0), 0);
	EXPECT_EQ(s->get_editable_instances().size(), 1);
	// Names the file repeats are stored once, so node names stay within the record encoding.
	const Vector<String> names = s->get_bundled_scene()["names"];
	EXPECT_EQ(names.count("number"), 1);
	EXPECT_EQ(names.count("SceneTestNode"), 1);

	Node *root = scene->instantiate();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(root->get_scene_file_path(), "res://main.oscn");
	EXPECT_EQ(text_of(root->get_child(0)->get_name()), "B");
	SceneTestNode *a = Object::cast_to<SceneTestNode>(root->get_node_or_null(NodePath("A")));
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->get_target(), root->get_node_or_null(NodePath("B")));
	EXPECT_TRUE(a->is_in_group("h"));
	EXPECT_EQ(int64_t(root->get_node_or_null(NodePath("Sub/Inner"))->get("number")), 9);
	EXPECT_EQ(root->get_node_or_null(NodePath("Sub"))->get_scene_file_path(), "res://sub.oscn");
	a->emit_signal("pinged", 5);
	EXPECT_EQ(Object::cast_to<SceneTestNode>(root)->pings.size(), 1);
	memdelete(root);
}

TEST_F(TextFormatTest, SceneTagFaultsAndInheritance) {
	const struct {
		const char *what;
		const char *text;
		Error code;
		const char *message;
	} cases[] = {
		{ "node without name", "[ov_scene]\n[node type=\"Node\"]\n", ERR_PARSE_ERROR, "Missing 'name' field in node tag" },
		{ "placeholder first", "[ov_scene]\n[node name=\"R\" parent=\".\" instance_placeholder=\"res://x.oscn\"]\n", ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance" },
		{ "editable without path", "[ov_scene]\n[node name=\"R\" type=\"Node\"]\n[editable]\n", ERR_FILE_CORRUPT, "Missing 'path' field from editable tag" },
		{ "sub-resource after nodes", "[ov_scene]\n[node name=\"R\" type=\"Node\"]\n[sub_resource type=\"SceneTestResource\" id=\"1\"]\n", ERR_FILE_CORRUPT, "Unknown tag 'sub_resource' in file" },
		{ "bad property", "[ov_scene]\n[node name=\"R\" type=\"Node\"]\n\nx = (\n", ERR_PARSE_ERROR, "Parse Error: Parse error. [Resource file res://bad.oscn:4]" },
	};
	for (const auto &c : cases) {
		write_text("bad.oscn", c.text);
		expect_load_fails(c.what, "res://bad.oscn", c.code, c.message);
	}

	// A connection without its source fails with no report of its own.
	write_text("bad.oscn", "[ov_scene]\n[node name=\"R\" type=\"Node\"]\n[connection signal=\"s\" to=\".\" method=\"m\"]\n");
	{
		ReportCapture capture;
		ResourceFormatLoaderText loader;
		Error err = OK;
		EXPECT_TRUE(loader.load("res://bad.oscn", "", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.count(), 0u);
	}

	// A first node with an instance and no parent inherits that scene.
	write_text("base.oscn", "[ov_scene]\n[node name=\"Base\" type=\"SceneTestNode\"]\nnumber = 1\n[node name=\"C\" type=\"Node\" parent=\".\"]\n");
	write_text("derived.oscn",
			"[ov_scene load_steps=2 format=3]\n"
			"[ext_resource type=\"PackedScene\" path=\"res://base.oscn\" id=\"b\"]\n"
			"[node name=\"Derived\" instance=ExtResource(\"b\")]\n"
			"ratio = 3.0\n"
			"[node name=\"D\" type=\"Node\" parent=\".\"]\n");
	Ref<PackedScene> derived = load("res://derived.oscn");
	ASSERT_TRUE(derived.is_valid());
	EXPECT_TRUE(derived->get_state()->get_base_scene_state().is_valid());
	EXPECT_FALSE(derived->get_state()->get_node_instance(0).is_null());
	EXPECT_EQ(derived->get_state()->get_node_owner_path(1), NodePath("."));
	Node *root = derived->instantiate();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(text_of(root->get_name()), "Derived");
	EXPECT_EQ(root->get_child_count(), 2);
	EXPECT_EQ(int64_t(root->get("number")), 1);
	EXPECT_EQ(double(root->get("ratio")), 3.0);
	memdelete(root);
}

TEST_F(TextFormatTest, CacheModesDecideWhatHappensToCachedSubResources) {
	const char *file =
			"[ov_resource type=\"SceneTestResource\" format=3]\n"
			"[sub_resource type=\"SceneTestResource\" id=\"s\"]\n"
			"value = %d\n"
			"[resource]\n"
			"child = SubResource(\"s\")\n";
	auto write_value = [&](int p_value) {
		write_text("c.ores", String(file).replace("%d", itos(p_value)).utf8().get_data());
	};
	write_value(1);
	Ref<SceneTestResource> sub = Ref<SceneTestResource>(load("res://c.ores", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE))->get_child();
	ASSERT_TRUE(sub.is_valid());
	ASSERT_TRUE(ResourceCache::has("res://c.ores::s"));

	// The main resource is gone, its sub-resource still cached: reuse takes it as it is.
	write_value(2);
	Ref<SceneTestResource> main = load("res://c.ores", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(main->get_child().ptr(), sub.ptr());
	EXPECT_EQ(sub->get_value(), 1);
	main.unref();

	// Replace fills the cached one again in place.
	main = load("res://c.ores", nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(main->get_child().ptr(), sub.ptr());
	EXPECT_EQ(sub->get_value(), 2);

	// Ignore makes new ones that do not enter the cache.
	write_value(3);
	Ref<SceneTestResource> fresh = load("res://c.ores", nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	Ref<SceneTestResource> fresh_sub = fresh->get_child();
	EXPECT_NE(fresh_sub.ptr(), sub.ptr());
	EXPECT_EQ(fresh_sub->get_value(), 3);
	EXPECT_EQ(fresh_sub->get_path(), "res://c.ores::s");
	EXPECT_EQ(ResourceCache::get_ref("res://c.ores::s").ptr(), sub.ptr());
}

TEST_F(TextFormatTest, MissingDependenciesReadAsNullAndTheLoadSucceeds) {
	write_text("ext.ores", "[ov_resource type=\"SceneTestResource\" format=3]\n[resource]\nvalue = 5\n");
	write_text("user.ores",
			"[ov_resource type=\"SceneTestResource\" load_steps=7 format=3]\n"
			"[ext_resource type=\"SceneTestResource\" path=\"res://missing.ores\" id=\"1\"]\n"
			"[ext_resource type=\"SceneTestResource\" path=\"ext.ores\" id=\"2\"]\n"
			"[sub_resource type=\"SceneTestResource\" id=\"s\"]\n"
			"child = ExtResource(\"1\")\n"
			"[resource]\n"
			"child = ExtResource(\"2\")\n"
			"metadata/s = SubResource(\"s\")\n");
	{
		ReportCapture capture;
		Error err = FAILED;
		float progress = 0.0f;
		Ref<SceneTestResource> res = ResourceFormatLoaderText::singleton->load("res://user.ores", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_EQ(err, OK);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(Ref<SceneTestResource>(res->get_child())->get_value(), 5) << "a relative path is relative to the file";
		EXPECT_TRUE(Ref<SceneTestResource>(res->get_meta("s"))->get_child().is_null());
		EXPECT_NE(messages(capture).find("res://user.ores:5 - Parse Error: [ext_resource] referenced non-existent resource at: res://missing.ores."), std::string::npos) << messages(capture);
		// Progress counts what the file builds: two of load_steps 7 less the two external tags.
		EXPECT_FLOAT_EQ(progress, 2.0f / 5.0f);
	}
	ResourceLoader::set_abort_on_missing_resources(false);
	{
		ReportCapture capture;
		Error err = FAILED;
		EXPECT_TRUE(load("res://user.ores", &err).is_valid());
		EXPECT_EQ(err, OK);
		EXPECT_EQ(messages(capture).find("referenced non-existent"), std::string::npos);
	}
	ResourceLoader::set_abort_on_missing_resources(true);
}

TEST_F(TextFormatTest, SavedResourcesHaveTheirExactLayoutAndStableIds) {
	Ref<SceneTestResource> ext;
	ext.instantiate();
	ext->set_value(1);
	ASSERT_EQ(ResourceSaver::save(ext, "res://ext.ores"), OK);
	ext->set_path("res://ext.ores");

	Ref<SceneTestResource> kept;
	kept.instantiate();
	kept->set_value(2);
	kept->set_scene_unique_id("keep_1");
	kept->set_child(ext);
	Ref<SceneTestResource> fresh;
	fresh.instantiate();
	Ref<SceneTestResource> skipped;
	skipped.instantiate();
	skipped->set_meta("_skip_save_", true);
	Ref<SceneTestResource> main;
	main.instantiate();
	main->set_value(4);
	main->set_child(kept);
	main->set_meta("fresh", fresh);
	main->set_meta("skipped", skipped);

	ASSERT_EQ(ResourceSaver::save(main, "res://saved.ores"), OK);
	const std::string text = read_text("saved.ores");
	const std::regex expected(
			"\\[ov_resource type=\"SceneTestResource\" load_steps=4 format=3\\]\n"
			"\n"
			"\\[ext_resource type=\"SceneTestResource\" path=\"res://ext.ores\" id=\"1\"\\]\n"
			"\n"
			"\\[sub_resource type=\"SceneTestResource\" id=\"keep_1\"\\]\n"
			"value = 2\n"
			"child = ExtResource\\(\"1\"\\)\n"
			"\n"
			"\\[sub_resource type=\"SceneTestResource\" id=\"(SceneTestResource_[a-y0-8]{5})\"\\]\n"
			"\n"
			"\\[resource\\]\n"
			"value = 4\n"
			"child = SubResource\\(\"keep_1\"\\)\n"
			"metadata/fresh = SubResource\\(\"\\1\"\\)\n"
			"metadata/skipped = null\n");
	EXPECT_TRUE(std::regex_match(text, expected)) << text;
	EXPECT_EQ(read_text("ext.ores"), "[ov_resource type=\"SceneTestResource\" format=3]\n\n[resource]\nvalue = 1\n");

	// The same content saved again to the same path is the same file; loaded and saved again too.
	const String drawn = fresh->get_scene_unique_id();
	fresh->set_scene_unique_id("");
	ASSERT_EQ(ResourceSaver::save(main, "res://saved.ores"), OK);
	EXPECT_EQ(read_text("saved.ores"), text);
	EXPECT_EQ(fresh->get_scene_unique_id(), drawn);
	Ref<Resource> loaded = load("res://saved.ores");
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_EQ(ResourceSaver::save(loaded, "res://saved.ores"), OK);
	// What was skipped reads back as nothing and is no longer written.
	EXPECT_EQ(read_text("saved.ores"), text.substr(0, text.find("metadata/skipped = null\n")));

	// Of two sub-resources carrying one id, the later draws a new one.
	fresh->set_scene_unique_id("keep_1");
	ASSERT_EQ(ResourceSaver::save(main, "res://dup.ores"), OK);
	EXPECT_EQ(kept->get_scene_unique_id(), "keep_1");
	EXPECT_NE(fresh->get_scene_unique_id(), "keep_1");
}

TEST_F(TextFormatTest, LargeByteArraysAndFourVectorsNeedTheNewerFormat) {
	const struct {
		const char *what;
		Variant value;
		int format;
		const char *written;
	} cases[] = {
		{ "64 bytes", [] { PackedByteArray b; b.resize(64); b.fill(0); return Variant(b); }(), 3, "PackedByteArray(0, 0," },
		{ "65 bytes", [] { PackedByteArray b; b.resize(65); b.fill(0); return Variant(b); }(), 4, "PackedByteArray(\"AAAA" },
		{ "four-vectors", [] { PackedVector4Array v; v.push_back(Vector4(1, 2, 3, 4)); return Variant(v); }(), 4, "PackedVector4Array(1, 2, 3, 4)" },
	};
	for (const auto &c : cases) {
		Ref<SceneTestResource> res;
		res.instantiate();
		Array nested;
		nested.push_back(c.value);
		res->set_meta("data", nested);
		ASSERT_EQ(ResourceSaver::save(res, "res://f.ores"), OK) << c.what;
		const std::string text = read_text("f.ores");
		EXPECT_NE(text.find("format=" + std::to_string(c.format) + "]"), std::string::npos) << c.what << text;
		EXPECT_NE(text.find(c.written), std::string::npos) << c.what << text;
		Ref<Resource> back = load("res://f.ores");
		ASSERT_TRUE(back.is_valid()) << c.what;
		EXPECT_EQ(Array(back->get_meta("data"))[0], c.value) << c.what;
	}
}

TEST_F(TextFormatTest, RefusedSavesLeaveTheTargetAlone) {
	write_text("self.ores", "old");
	Ref<SceneTestResource> main;
	main.instantiate();
	main->set_path("res://self.ores");
	Ref<SceneTestResource> child;
	child.instantiate();
	child->set_child(main);
	main->set_child(child);
	{
		ReportCapture capture;
		EXPECT_EQ(ResourceSaver::save(main, "res://self.ores"), ERR_CYCLIC_LINK);
		EXPECT_NE(messages(capture).find("Circular reference to resource being saved found: 'res://self.ores'"), std::string::npos) << messages(capture);
	}
	EXPECT_EQ(read_text("self.ores"), "old");
	child->set_child(Ref<Resource>());

	write_text("scene.oscn", "old");
	EXPECT_EQ(ResourceFormatSaverText::singleton->save(child, "res://scene.oscn"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(read_text("scene.oscn"), "old");
	EXPECT_EQ(files(), (std::vector<std::string>{ "project.orvid", "scene.oscn", "self.ores" })) << "no temporary file is left";

	// A scene under a path in capitals is still written as a scene.
	Ref<PackedScene> scene;
	scene.instantiate();
	Node *root = memnew(Node);
	root->set_name("R");
	ASSERT_EQ(scene->pack(root), OK);
	memdelete(root);
	ASSERT_EQ(ResourceSaver::save(scene, "res://Upper.OSCN"), OK);
	EXPECT_EQ(read_text("Upper.OSCN"), "[ov_scene format=3]\n\n[node name=\"R\" type=\"Node\"]\n");
	List<String> extensions;
	ResourceFormatSaverText::singleton->get_recognized_extensions(scene, &extensions);
	EXPECT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "oscn");
}

TEST_F(TextFormatTest, SavedScenesHaveTheirExactLayoutAndRoundTrip) {
	Ref<PackedScene> sub;
	sub.instantiate();
	{
		Node *sub_root = memnew(SceneTestNode);
		sub_root->set_name("Sub");
		ASSERT_EQ(sub->pack(sub_root), OK);
		memdelete(sub_root);
	}
	ASSERT_EQ(ResourceSaver::save(sub, "res://sub.oscn"), OK);
	sub->set_path("res://sub.oscn");

	Ref<SceneTestResource> shared;
	shared.instantiate();
	shared->set_scene_unique_id("res_1");
	shared->set_value(3);
	SceneTestNode *root = memnew(SceneTestNode);
	root->set_name("Root");
	root->set_res(shared);
	root->add_to_group("b_group", true);
	root->add_to_group("a \"group\"", true);
	SceneTestNode *a = memnew(SceneTestNode);
	a->set_name("A");
	root->add_child(a);
	a->set_owner(root);
	a->set_target(root);
	Node *instance = sub->instantiate();
	root->add_child(instance);
	instance->set_owner(root);
	root->connect("pinged", Callable(a, "on_ping").bind(1), Object::CONNECT_PERSIST);
	a->connect("pinged", Callable(root, "on_ping").unbind(1), 0 | Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED);
	root->set_editable_instance(instance, true);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	memdelete(root);
	ASSERT_EQ(ResourceSaver::save(scene, "res://scene.oscn"), OK);
	const std::string expected =
			"[ov_scene load_steps=3 format=3]\n"
			"\n"
			"[ext_resource type=\"PackedScene\" path=\"res://sub.oscn\" id=\"1\"]\n"
			"\n"
			"[sub_resource type=\"SceneTestResource\" id=\"res_1\"]\n"
			"value = 3\n"
			"\n"
			"[node name=\"Root\" type=\"SceneTestNode\" groups=[\"a \\\"group\\\"\", \"b_group\"]]\n"
			"res = SubResource(\"res_1\")\n"
			"\n"
			"[node name=\"A\" type=\"SceneTestNode\" parent=\".\" node_paths=PackedStringArray(\"target\")]\n"
			"target = NodePath(\"..\")\n"
			"\n"
			"[node name=\"Sub\" parent=\".\" instance=ExtResource(\"1\")]\n"
			"\n"
			"[connection signal=\"pinged\" from=\".\" to=\"A\" method=\"on_ping\" binds= [1]]\n"
			"[connection signal=\"pinged\" from=\"A\" to=\".\" method=\"on_ping\" flags=3 unbinds=1]\n"
			"\n"
			"[editable path=\"Sub\"]\n";
	EXPECT_EQ(read_text("scene.oscn"), expected);

	Ref<PackedScene> loaded = load("res://scene.oscn");
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_EQ(ResourceSaver::save(loaded, "res://again.oscn"), OK);
	EXPECT_EQ(read_text("again.oscn"), expected) << "save, load and save give the same bytes";
}

TEST_F(TextFormatTest, DependencyRewritesCopyTheRestAndReplaceTheFileWhenDone) {
	const std::string rest =
			"\n[node name=\"R\" type=\"Node\"]\n"
			"x = ExtResource(\"1\")\n";
	const std::string uid = text_of(ResourceUID::id_to_text(123456789));
	const std::string header = "[ov_scene load_steps=3 format=3 uid=\"" + uid + "\"]\n";
	write_text("dir/scene.oscn", header + "\n" + "[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n" + "[ext_resource type=\"PackedScene\" path=\"near.oscn\" id=\"2_x\"]\n" + rest);
	HashMap<String, String> map;
	map["res://dir/near.oscn"] = "res://dir/sub/near.oscn";
	map["res://other.png"] = "res://unused.png";
	ASSERT_EQ(ResourceLoader::get_loader(0)->rename_dependencies("res://dir/scene.oscn", map), OK);
	EXPECT_EQ(read_text("dir/scene.oscn"), header + "\n" + "[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n" + "[ext_resource type=\"PackedScene\" path=\"sub/near.oscn\" id=\"2_x\"]\n" + rest);

	// The dependency list: absolute paths, types when asked.
	List<String> deps;
	ResourceLoader::get_dependencies("res://dir/scene.oscn", &deps, true);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps.front()->get(), "res://a.png::Texture2D");
	EXPECT_EQ(deps.back()->get(), "res://dir/sub/near.oscn::PackedScene");

	// Nothing to rename: the file is left as it was. A file that ends after its external tags is
	// corrupt and left as it was too.
	const std::string plain = "[ov_resource type=\"SceneTestResource\"]\n[resource]\n";
	write_text("plain.ores", plain);
	EXPECT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies("res://plain.ores", map), OK);
	EXPECT_EQ(read_text("plain.ores"), plain);
	const std::string cut = "[ov_resource type=\"SceneTestResource\"]\n[ext_resource type=\"X\" path=\"res://other.png\" id=\"1\"]\n";
	write_text("cut.ores", cut);
	ReportCapture capture;
	EXPECT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies("res://cut.ores", map), ERR_FILE_CORRUPT);
	EXPECT_EQ(read_text("cut.ores"), cut);
	EXPECT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies("res://none.ores", map), ERR_CANT_OPEN);
	EXPECT_EQ(files(), (std::vector<std::string>{ "cut.ores", "dir", "plain.ores", "project.orvid" }));
}

TEST_F(TextFormatTest, UidRewritesAndHeaderQueries) {
	const std::string body = "\n\n[resource]\nvalue = 1\n";
	write_text("u.ores", "[ov_resource type=\"SceneTestResource\" script_class=\"Thing\" load_steps=2 format=3]" + body);
	ASSERT_EQ(ResourceFormatSaverText::singleton->set_uid("res://u.ores", 42), OK);
	const std::string uid = ResourceUID::id_to_text(42).utf8().get_data();
	EXPECT_EQ(read_text("u.ores"), "[ov_resource type=\"SceneTestResource\" script_class=\"Thing\" load_steps=2 format=3 uid=\"" + uid + "\"]" + body);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://u.ores"), 42);
	EXPECT_EQ(ResourceFormatSaverText::singleton->set_uid("res://u.res", 42), ERR_FILE_UNRECOGNIZED);
	write_text("S.OSCN", "[ov_scene]\n[node name=\"R\" type=\"Node\"]\n");
	EXPECT_EQ(ResourceFormatSaverText::singleton->set_uid("res://S.OSCN", 7), OK);
	EXPECT_EQ(read_text("S.OSCN"), "[ov_scene load_steps=0 format=4 uid=\"" + std::string(ResourceUID::id_to_text(7).utf8().get_data()) + "\"]\n[node name=\"R\" type=\"Node\"]\n");

	// Quotes and line ends inside the header's strings are written back escaped, so the rewritten
	// header still reads and holds the new UID.
	write_text("q.ores", "[ov_resource type=\"A\\\"B\\nC\" script_class=\"S\\\"\" format=3]\n[resource]\n");
	ASSERT_EQ(ResourceFormatSaverText::singleton->set_uid("res://q.ores", 43), OK);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://q.ores"), 43);
	EXPECT_EQ(ResourceFormatLoaderText::singleton->get_resource_script_class("res://q.ores"), "S\"");
	write_text("qd.ores", "[ov_resource type=\"X\"]\n[ext_resource type=\"T\\\"x\" path=\"res://a.png\" id=\"1\"]\n[resource]\n");
	HashMap<String, String> map;
	map["res://a.png"] = "res://b.png";
	ASSERT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies("res://qd.ores", map), OK);
	List<String> deps;
	ResourceLoader::get_dependencies("res://qd.ores", &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), "res://b.png::T\"x");

	ResourceFormatLoaderText *loader = ResourceFormatLoaderText::singleton;
	EXPECT_EQ(loader->get_resource_type("res://nowhere.oscn"), "PackedScene");
	EXPECT_EQ(loader->get_resource_type("res://u.ores"), "SceneTestResource");
	EXPECT_EQ(loader->get_resource_script_class("res://u.ores"), "Thing");
	EXPECT_EQ(loader->get_resource_script_class("res://S.OSCN"), "");
	EXPECT_EQ(loader->get_resource_uid("res://u.res"), ResourceUID::INVALID_ID);
	write_text("newer.ores", "[ov_resource type=\"SceneTestResource\" format=5]\n");
	{
		ReportCapture capture;
		EXPECT_EQ(loader->get_resource_type("res://newer.ores"), "");
		EXPECT_NE(messages(capture).find("Saved with newer format version"), std::string::npos);
	}
	HashSet<StringName> classes;
	loader->get_classes_used("res://S.OSCN", &classes);
	EXPECT_TRUE(classes.has("PackedScene"));
	EXPECT_TRUE(classes.has("Node"));

	const struct {
		const char *type;
		std::vector<std::string> extensions;
	} types[] = { { "", { "oscn", "ores" } }, { "Resource", { "oscn", "ores" } }, { "PackedScene", { "oscn" } }, { "SceneTestResource", { "ores" } }, { "OVExtension", {} } };
	for (const auto &t : types) {
		List<String> extensions;
		loader->get_recognized_extensions_for_type(t.type, &extensions);
		std::vector<std::string> got;
		for (const String &e : extensions) {
			got.push_back(text_of(e));
		}
		EXPECT_EQ(got, t.extensions) << t.type;
	}
}

} // namespace
