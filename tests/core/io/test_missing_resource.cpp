#include "core/io/missing_resource.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

// While recording, every unknown property is kept in first-set order; once settled, only the kept
// names may change, and the class name saved is the one from the file.
TEST(MissingResource, RecordsPropertiesThenKeepsTheirSet) {
	ClassDB::register_class<MissingResource>();
	Ref<MissingResource> missing;
	missing.instantiate();
	EXPECT_EQ(missing->get_save_class(), "");
	missing->set_original_class("ExtensionMesh");
	missing->set_recording_properties(true);
	missing->set("size", 3);
	missing->set("colour", "red");
	missing->set("size", 4); // Same place, new value.
	missing->set("resource_name", "named"); // Handled by Resource itself.
	missing->set_recording_properties(false);

	EXPECT_EQ(missing->get_class(), "MissingResource");
	EXPECT_EQ(missing->get_save_class(), "ExtensionMesh");
	EXPECT_EQ(missing->get_name(), "named");
	EXPECT_EQ(int(missing->get("size")), 4);

	bool valid = true;
	missing->set("unknown", 1, &valid);
	EXPECT_FALSE(valid);
	missing->set("size", 1.5); // A known name may change type.

	List<PropertyInfo> list;
	missing->get_property_list(&list);
	std::vector<std::string> stored;
	for (const PropertyInfo &info : list) {
		if (info.name == "original_class" || info.name == "recording_properties") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
		}
		if (info.name == "size") {
			EXPECT_EQ(info.type, Variant::FLOAT);
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
		if (info.name == "size" || info.name == "colour") {
			stored.push_back(info.name.utf8().get_data());
		}
	}
	EXPECT_EQ(stored, (std::vector<std::string>{ "size", "colour" }));

	// A duplicate is not recording, so it keeps nothing of the stored set.
	Ref<MissingResource> copy = missing->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_original_class(), "");
	EXPECT_EQ(copy->get("size").get_type(), Variant::NIL);
}
