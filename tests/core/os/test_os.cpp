#include "core/os/os.h"

#include "core/config/project_settings.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_os {

class FeatureTestOS : public TestOS {
protected:
	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "pc"; }
};

bool test_os_server_feature(const String &p_feature) {
	return p_feature == "rendering_feature";
}

TEST(OS, FeatureTagsComeFromEachSourceInTurn) {
	FeatureTestOS os;
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("_custom_features", "demo");

	struct Case {
		const char *feature;
		bool expected;
	};
	const Case before[] = {
		{ "macos", true },
		{ "movie", false },
		{ "template", true },
		{ "template_release", true },
		{ "release", true },
		{ "single", true },
		{ "64", true },
		{ "universal", true },
		{ "x86_64", true },
		{ "x86", true },
		{ "threads", true },
		{ "pc", true },
		{ "demo", true },
		{ "rendering_feature", false },
		{ "debug", false },
		{ "web", false },
		{ "MACOS", false },
	};
	for (const Case &c : before) {
		EXPECT_EQ(os.has_feature(c.feature), c.expected) << c.feature;
	}

	os.set_writing_movie(true);
	os.set_has_server_feature_callback(&test_os_server_feature);
	EXPECT_TRUE(os.has_feature("movie"));
	EXPECT_TRUE(os.has_feature("rendering_feature"));

	memdelete(settings);
	EXPECT_FALSE(os.has_feature("demo")) << "no store, no custom features";
	EXPECT_EQ(os.get_identifier(), "macos");
}

} // namespace test_os
