#include "core/io/resource.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <algorithm>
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
