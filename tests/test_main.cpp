// Entry point shared by every test binary.
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

// The engine's start-up and shut-down steps that every test relies on.
class EngineTestEnvironment : public testing::Environment {
public:
	void SetUp() override {
		StringName::setup();
		Variant::register_types();
	}
	void TearDown() override {
		// The core shut-down order: the default-value cache, then the objects that tests leaked (while
		// their class names can still be printed), then the class registry with its binders, then the
		// value tables, then the names.
		ClassDB::cleanup_defaults();
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	}
};

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	testing::AddGlobalTestEnvironment(new EngineTestEnvironment);
	return RUN_ALL_TESTS();
}
