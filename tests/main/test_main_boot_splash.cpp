#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "core/io/resource_uid.h"
#include "drivers/png/image_loader_png.h"
#include "main/startup_values.h"
#include "servers/rendering_server.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_main_boot_splash {

class BootSplashTest : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;
	ResourceUID uids;
	RenderingServer rendering;

	void SetUp() override {
		Image::_png_mem_loader_func = &ImageLoaderPNG::load_mem_png;
		settings.set_setting("application/boot_splash/bg_color", Color(0.5, 0.25, 0.125));
		settings.set_setting("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3));
		settings.set_setting("application/boot_splash/fullsize", false);
		settings.set_setting("application/boot_splash/use_filter", false);
	}
	void TearDown() override { Image::_png_mem_loader_func = nullptr; }
};

TEST_F(BootSplashTest, TheProjectImageATransparentPixelOrTheBuiltInPicture) {
	const ResourceUID::ID known = 4242;
	uids.add_id(known, "  res://from_uid.png  ");
	struct Case {
		bool show_image;
		const char *path;
		const char *report; // Empty when nothing is reported.
		int width; // Of the image handed over: 1 for the hidden splash, 800 for the built-in one.
		bool scale;
		bool filter;
	};
	const Case cases[] = {
		// The built-in picture is never scaled and always filtered, whatever the settings say.
		{ true, "", "", 800, false, true },
		{ true, "res://missing.png", "Non-existing or invalid boot splash at 'res://missing.png'.  Loading default splash.", 800, false, true },
		{ true, "res://missing.jpg", "Non-existing or invalid boot splash at 'res://missing.jpg'. The only supported format is PNG. Loading default splash.", 800, false, true },
		{ true, "uid://unknown", "", 800, false, true },
		// A hidden splash keeps the project's marks and loads nothing.
		{ false, "res://missing.png", "", 1, false, false },
	};
	for (const Case &c : cases) {
		settings.set_setting("application/boot_splash/show_image", c.show_image);
		settings.set_setting("application/boot_splash/image", c.path);
		ReportCapture reports;
		Main::setup_boot_logo();
		EXPECT_EQ(reports.has_error(c.report), c.report[0] != '\0') << c.path;
		if (c.report[0] == '\0') {
			EXPECT_EQ(reports.count(), 0u) << c.path;
		}
		const Ref<Image> image = rendering.get_boot_image();
		ASSERT_TRUE(image.is_valid()) << c.path;
		EXPECT_EQ(image->get_width(), c.width) << c.path;
		if (c.width == 1) {
			EXPECT_EQ(image->get_pixel(0, 0), Color(0, 0, 0, 0));
		}
		EXPECT_EQ(rendering.get_boot_image_color(), Color(0.5, 0.25, 0.125)) << c.path;
		EXPECT_EQ(rendering.is_boot_image_scaled(), c.scale) << c.path;
		EXPECT_EQ(rendering.is_boot_image_filtered(), c.filter) << c.path;
		// After the splash the project's clear colour holds again.
		EXPECT_EQ(rendering.get_default_clear_color(), Color(0.3, 0.3, 0.3)) << c.path;
	}

	// A known id is loaded from its path, blanks at its ends stripped.
	settings.set_setting("application/boot_splash/show_image", true);
	settings.set_setting("application/boot_splash/image", ResourceUID::get_singleton()->id_to_text(known));
	ReportCapture reports;
	Main::setup_boot_logo();
	EXPECT_TRUE(reports.has_error("Non-existing or invalid boot splash at 'res://from_uid.png'.  Loading default splash."));
}

} // namespace test_main_boot_splash
