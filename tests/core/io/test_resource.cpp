#include "core/io/resource.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <string>
#include <vector>

namespace {

class ResourceTestTexture : public Resource {
	OVCLASS(ResourceTestTexture, Resource);
};

class ResourceTestMesh : public Resource {
	OVCLASS(ResourceTestMesh, Resource);
};

class ResourceTestPlainObject : public Object {
	OVCLASS(ResourceTestPlainObject, Object);
};

std::vector<std::string> resource_test_extensions_for(const char *p_class) {
	List<String> list;
	ClassDB::get_extensions_for_type(p_class, &list);
	std::vector<std::string> out;
	for (const String &extension : list) {
		out.push_back(extension.utf8().get_data());
	}
	return out;
}

bool resource_test_lists(const std::vector<std::string> &p_list, const char *p_item) {
	return std::find(p_list.begin(), p_list.end(), p_item) != p_list.end();
}

} // namespace

// Registering any resource class files "res" under "Resource" itself, so the plain format serves every
// resource class; other classes add nothing.
TEST(Resource, RegistrationFilesThePlainFormatUnderResource) {
	List<String> before;
	ClassDB::get_resource_base_extensions(&before);
	ClassDB::register_class<ResourceTestPlainObject>();
	List<String> after_plain;
	ClassDB::get_resource_base_extensions(&after_plain);
	EXPECT_EQ(after_plain.size(), before.size());

	ClassDB::register_class<ResourceTestTexture>();
	ClassDB::register_class<ResourceTestMesh>();
	EXPECT_TRUE(ClassDB::is_resource_extension("res"));

	// A sibling lists "res" only when it belongs to their common ancestor, not to the class that
	// happened to register first.
	EXPECT_TRUE(resource_test_lists(resource_test_extensions_for("ResourceTestMesh"), "res"));
	EXPECT_TRUE(resource_test_lists(resource_test_extensions_for("ResourceTestTexture"), "res"));
	EXPECT_TRUE(resource_test_lists(resource_test_extensions_for("Resource"), "res"));
	EXPECT_FALSE(resource_test_lists(resource_test_extensions_for("ResourceTestPlainObject"), "res"));
}

namespace {

// A resource with one stored property of each kind that duplication treats apart.
class ResourceTestHolder : public Resource {
	OVCLASS(ResourceTestHolder, Resource);

public:
	Ref<Resource> sub;
	Ref<Resource> never;
	Ref<Resource> always;
	Array items;
	Dictionary table;
	int number = 0;
	int resets = 0;

	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }
	void set_never(const Ref<Resource> &p_res) { never = p_res; }
	Ref<Resource> get_never() const { return never; }
	void set_always(const Ref<Resource> &p_res) { always = p_res; }
	Ref<Resource> get_always() const { return always; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_table(const Dictionary &p_table) { table = p_table; }
	Dictionary get_table() const { return table; }
	void set_number(int p_number) { number = p_number; }
	int get_number() const { return number; }
	void reset_state() override { resets++; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_sub"), &ResourceTestHolder::set_sub);
		ClassDB::bind_method(D_METHOD("get_sub"), &ResourceTestHolder::get_sub);
		ClassDB::bind_method(D_METHOD("set_never"), &ResourceTestHolder::set_never);
		ClassDB::bind_method(D_METHOD("get_never"), &ResourceTestHolder::get_never);
		ClassDB::bind_method(D_METHOD("set_always"), &ResourceTestHolder::set_always);
		ClassDB::bind_method(D_METHOD("get_always"), &ResourceTestHolder::get_always);
		ClassDB::bind_method(D_METHOD("set_items"), &ResourceTestHolder::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &ResourceTestHolder::get_items);
		ClassDB::bind_method(D_METHOD("set_table"), &ResourceTestHolder::set_table);
		ClassDB::bind_method(D_METHOD("get_table"), &ResourceTestHolder::get_table);
		ClassDB::bind_method(D_METHOD("set_number"), &ResourceTestHolder::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &ResourceTestHolder::get_number);
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE), "set_never", "get_never");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE), "set_always", "get_always");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "table"), "set_table", "get_table");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_number", "get_number");
	}
};

// Looks itself up in the cache from its own destructor, when its count is already zero and the
// base class has not yet unregistered it.
class ResourceTestDying : public Resource {
	OVCLASS(ResourceTestDying, Resource);

public:
	bool *found_by_get_ref = nullptr;
	bool *found_by_has = nullptr;
	String *path_seen_after = nullptr;
	~ResourceTestDying() override {
		const String path = get_path();
		*found_by_has = ResourceCache::has(path);
		*found_by_get_ref = ResourceCache::get_ref(path).is_valid();
		*path_seen_after = get_path();
	}
};

class ResourceTestPathWatcher : public Resource {
	OVCLASS(ResourceTestPathWatcher, Resource);

public:
	int changes = 0;

protected:
	void _resource_path_changed() override { changes++; }
};

struct ResourceTestCounter : public Object {
	OVCLASS(ResourceTestCounter, Object);

public:
	int calls = 0;
	void hit() { calls++; }
};

} // namespace

// A path is held by at most one live resource: a second claim is refused unless it takes the path
// over, and a resource leaves the registry when its path changes or it dies.
TEST(ResourceCache, PathsAreRegisteredTakenOverAndReleased) {
	Ref<ResourceTestPathWatcher> a;
	a.instantiate();
	a->set_path("res://cache_a.res");
	EXPECT_EQ(a->changes, 1);
	a->set_path("res://cache_a.res");
	EXPECT_EQ(a->changes, 1); // The same path again changes nothing.
	EXPECT_EQ(ResourceCache::get_ref("res://cache_a.res").ptr(), a.ptr());
	EXPECT_TRUE(ResourceCache::has("res://cache_a.res"));
	EXPECT_TRUE(ResourceCache::get_ref("").is_null());

	Ref<ResourceTestPathWatcher> b;
	b.instantiate();
	b->set_path("res://old_b.res");
	{
		ReportCapture capture;
		b->set_path("res://cache_a.res");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Another resource is loaded from path 'res://cache_a.res' (possible cyclic resource inclusion).");
	}
	// The refused resource has lost its old path as well.
	EXPECT_EQ(b->get_path(), "");
	EXPECT_FALSE(ResourceCache::has("res://old_b.res"));
	EXPECT_EQ(b->changes, 1);

	b->set_path("res://cache_a.res", true);
	EXPECT_EQ(a->get_path(), "");
	EXPECT_EQ(ResourceCache::get_ref("res://cache_a.res").ptr(), b.ptr());
	a.unref(); // Its destruction leaves b's entry alone.
	EXPECT_EQ(ResourceCache::get_ref("res://cache_a.res").ptr(), b.ptr());

	Ref<Resource> hidden;
	hidden.instantiate();
	hidden->set_path_cache("res://hidden.res");
	EXPECT_EQ(hidden->get_path(), "res://hidden.res");
	EXPECT_FALSE(ResourceCache::has("res://hidden.res"));

	const int count = ResourceCache::get_cached_resource_count();
	b.unref();
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), count - 1);
	EXPECT_FALSE(ResourceCache::has("res://cache_a.res"));
}

// A lookup that meets a resource whose count already reached zero purges the entry and empties the
// dying resource's path instead of handing it out.
TEST(ResourceCache, LookupsPurgeAResourceThatIsBeingDestroyed) {
	bool by_get_ref = true;
	bool by_has = true;
	String path_after = "unset";
	{
		Ref<ResourceTestDying> dying;
		dying.instantiate();
		dying->found_by_get_ref = &by_get_ref;
		dying->found_by_has = &by_has;
		dying->path_seen_after = &path_after;
		dying->set_path("res://dying.res");
	}
	EXPECT_FALSE(by_has);
	EXPECT_FALSE(by_get_ref);
	EXPECT_EQ(path_after, "");
	EXPECT_FALSE(ResourceCache::has("res://dying.res"));

	// A path whose holder is dying can be claimed without a report.
	Ref<Resource> next;
	next.instantiate();
	next->set_path("res://dying.res");
	EXPECT_EQ(ResourceCache::get_ref("res://dying.res"), next);
}

TEST(ResourceCache, ClearReportsWhatIsLeft) {
	Ref<Resource> left;
	left.instantiate();
	left->set_path("res://left_over.res");
	const int count = ResourceCache::get_cached_resource_count();
	ReportCapture capture;
	ResourceCache::clear();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, std::to_string(count) + " resources still in use at exit (run with --verbose for details).");
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
	// The resource keeps its path; its destruction finds no entry of its own.
	EXPECT_EQ(left->get_path(), "res://left_over.res");
}

TEST(Resource, BuiltInPathsAndSceneUniqueIds) {
	Ref<Resource> res;
	res.instantiate();
	const struct {
		const char *path;
		bool built_in;
	} cases[] = { { "", true }, { "res://scene.res::Mesh_1", true }, { "local://3", true }, { "res://own.res", false } };
	for (const auto &c : cases) {
		res->set_path_cache(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}

	for (int i = 0; i < 50; i++) {
		const String id = Resource::generate_scene_unique_id();
		ASSERT_EQ(id.length(), 5);
		for (int j = 0; j < id.length(); j++) {
			EXPECT_TRUE(String("abcdefghijklmnopqrstuvwxy012345678").find_char(id[j]) != -1) << id.utf8().get_data();
		}
	}
	Resource::seed_scene_unique_id(1234);
	const String first = Resource::generate_scene_unique_id();
	const String second = Resource::generate_scene_unique_id();
	Resource::seed_scene_unique_id(1234);
	// Seeding and drawing on another thread leaves this thread's sequence alone.
	std::thread([] {
		Resource::seed_scene_unique_id(99);
		Resource::generate_scene_unique_id();
	}).join();
	EXPECT_EQ(Resource::generate_scene_unique_id(), first);
	EXPECT_EQ(Resource::generate_scene_unique_id(), second);

	res->set_scene_unique_id("");
	EXPECT_EQ(res->get_scene_unique_id(), "");
	res->set_scene_unique_id("Mesh_9a");
	EXPECT_EQ(res->get_scene_unique_id(), "Mesh_9a");
	ReportCapture capture;
	res->set_scene_unique_id("bad id");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_valid\" is true.");
	EXPECT_EQ(capture.reports[0].message, "The scene unique ID must contain only letters, numbers, and underscores.");
	EXPECT_EQ(res->get_scene_unique_id().length(), 5);
	EXPECT_NE(res->get_scene_unique_id(), "bad id");
}

TEST(Resource, DuplicateFollowsStoredPropertiesAndTheirUsage) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<ResourceTestHolder>();
	Ref<ResourceTestHolder> original;
	original.instantiate();
	Ref<Resource> sub, never, always;
	sub.instantiate();
	never.instantiate();
	always.instantiate();
	original->set_name("orig");
	original->set_local_to_scene(true);
	original->set_path("res://holder.res");
	original->set_scene_unique_id("abc");
	original->sub = sub;
	original->never = never;
	original->always = always;
	original->items.push_back(sub);
	original->number = 5; // Not stored: the copy keeps its own.

	Ref<ResourceTestHolder> shallow = original->duplicate(false);
	ASSERT_TRUE(shallow.is_valid());
	EXPECT_EQ(shallow->get_name(), "orig");
	EXPECT_TRUE(shallow->is_local_to_scene());
	EXPECT_EQ(shallow->get_path(), "");
	EXPECT_EQ(shallow->get_scene_unique_id(), "");
	EXPECT_EQ(shallow->number, 0);
	EXPECT_EQ(shallow->sub, sub);
	EXPECT_EQ(shallow->never, never);
	EXPECT_NE(shallow->always, always); // Always duplicated, even in a shallow copy.
	EXPECT_TRUE(shallow->always.is_valid());
	EXPECT_NE(shallow->items.id(), original->items.id()); // A new array holding the same sub-resource.
	EXPECT_EQ(Ref<Resource>(shallow->items[0]), sub);

	Ref<ResourceTestHolder> deep = original->duplicate(true);
	EXPECT_NE(deep->sub, sub);
	EXPECT_TRUE(deep->sub.is_valid());
	EXPECT_EQ(deep->never, never);

	// copy_from resets first, copies stored values (shared) and never the path.
	Ref<ResourceTestHolder> target;
	target.instantiate();
	target->set_path("res://target.res");
	EXPECT_EQ(target->copy_from(original), OK);
	EXPECT_EQ(target->resets, 1);
	EXPECT_EQ(target->get_path(), "res://target.res");
	EXPECT_EQ(target->sub, sub);
	EXPECT_EQ(target->items.id(), original->items.id());
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_EQ(target->copy_from(plain), ERR_INVALID_PARAMETER);
	EXPECT_EQ(target->resets, 1);
	ReportCapture capture;
	EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.has_error("Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER"));
}

// Local-to-scene sub-resources are copied once per instantiation: two properties that share one end
// up sharing its copy, and a dictionary key is replaced by its copy, carrying its value along.
TEST(Resource, DuplicateForLocalSceneSharesOneCopyPerSubresource) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<ResourceTestHolder>();
	Ref<ResourceTestHolder> holder;
	holder.instantiate();
	Ref<Resource> local;
	local.instantiate();
	local->set_local_to_scene(true);
	Ref<Resource> shared;
	shared.instantiate();
	holder->sub = local;
	holder->items.push_back(local);
	holder->items.push_back(shared);
	holder->table[local] = 7;

	Node scene_root;
	Resource::LocalSceneRemap remap;
	Ref<ResourceTestHolder> copy = holder->duplicate_for_local_scene(&scene_root, remap);
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_local_scene(), &scene_root);
	ASSERT_TRUE(copy->sub.is_valid());
	EXPECT_NE(copy->sub, local);
	EXPECT_EQ(copy->sub->get_local_scene(), &scene_root);
	EXPECT_EQ(Ref<Resource>(copy->items[0]), copy->sub);
	EXPECT_EQ(Ref<Resource>(copy->items[1]), shared); // Not local to scene: still shared.
	EXPECT_EQ(copy->table.size(), 1);
	EXPECT_TRUE(copy->table.has(copy->sub));
	EXPECT_EQ(int(copy->table[copy->sub]), 7);
	EXPECT_EQ(remap[local], copy->sub);
	// The original is untouched.
	EXPECT_EQ(holder->sub, local);
	EXPECT_TRUE(holder->table.has(local));

	// Configuring for editing works in place and enters each local resource as itself.
	Resource::LocalSceneRemap edit_remap;
	holder->configure_for_local_scene(&scene_root, edit_remap);
	EXPECT_EQ(holder->get_local_scene(), &scene_root);
	EXPECT_EQ(local->get_local_scene(), &scene_root);
	EXPECT_EQ(edit_remap[local], local);
	EXPECT_FALSE(edit_remap.has(shared));
}

TEST(Resource, ChangedSignalOnTheMainThread) {
	Thread::make_main_thread();
	Ref<Resource> res;
	res.instantiate();
	ResourceTestCounter counter;
	const Callable hit = callable_mp(&counter, &ResourceTestCounter::hit);
	res->connect_changed(hit);
	res->connect_changed(hit); // Connected once.
	res->set_name("renamed");
	EXPECT_EQ(counter.calls, 1);
	res->emit_changed();
	EXPECT_EQ(counter.calls, 2);
	res->disconnect_changed(hit);
	res->disconnect_changed(hit); // Not connected: no report.
	res->emit_changed();
	EXPECT_EQ(counter.calls, 2);
}
