#include "scene/main/multiplayer_api.h"

#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

namespace {

class MultiplayerAPITest : public testing::Test {
protected:
	SceneTestEnvironment env{ false };

	void TearDown() override {
		MultiplayerAPI::set_default_interface("MultiplayerAPIExtension");
	}
};

// Without a default class the interface answers as one with nothing connected; the default may be
// any class that extends MultiplayerAPI, and an abstract one makes nothing.
TEST_F(MultiplayerAPITest, DefaultInterfaceAnswersAndIsChosenByName) {
	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	ASSERT_TRUE(api.is_valid());
	EXPECT_EQ(api->poll(), OK);
	EXPECT_EQ(api->get_unique_id(), 1);
	EXPECT_TRUE(api->is_server());
	EXPECT_EQ(api->get_remote_sender_id(), 0);
	EXPECT_EQ(api->rpcp(nullptr, 0, "method", nullptr, 0), ERR_UNAVAILABLE);
	EXPECT_EQ(api->object_configuration_add(nullptr, NodePath("/root")), ERR_UNAVAILABLE);

	ReportCapture capture;
	MultiplayerAPI::set_default_interface("Node");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't make Node the default multiplayer interface since it does not extend MultiplayerAPI.");
	MultiplayerAPI::set_default_interface("MultiplayerAPI");
	EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName("MultiplayerAPI"));
	capture.clear();
	EXPECT_TRUE(MultiplayerAPI::create_default_interface().is_null());
}

} // namespace
