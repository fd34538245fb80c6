#include "servers/text_server.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_text_server {

TEST(TextServerDummy, ShapesNothingAndMeasuresZeroWithoutAReport) {
	TestOS os;
	ReportCapture reports;
	Ref<TextServerDummy> server;
	server.instantiate();
	EXPECT_EQ(server->get_name(), "Dummy");
	EXPECT_FALSE(server->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA));

	const RID font = server->create_font();
	EXPECT_FALSE(font.is_valid());
	TypedArray<RID> fonts;
	fonts.push_back(font);
	const RID shaped = server->create_shaped_text();
	EXPECT_FALSE(shaped.is_valid());
	EXPECT_FALSE(server->shaped_text_add_string(shaped, "Hello", fonts, 16));
	EXPECT_FALSE(server->shaped_text_shape(shaped));
	EXPECT_FALSE(server->shaped_text_is_ready(shaped));
	EXPECT_EQ(server->shaped_text_get_size(shaped), Size2());
	EXPECT_EQ(server->shaped_text_get_glyph_count(shaped), 0);
	EXPECT_EQ(server->shaped_text_get_glyphs(shaped), nullptr);
	// Positions that mean "none" are -1, not 0.
	EXPECT_EQ(server->shaped_text_get_trim_pos(shaped), -1);
	EXPECT_EQ(server->shaped_text_get_ellipsis_pos(shaped), -1);
	EXPECT_EQ(server->shaped_text_get_object_glyph(shaped, "icon"), -1);

	// What is set is not kept: there is no font to keep it in.
	server->font_set_ascent(font, 16, 12.0);
	server->font_set_fixed_size(font, 8);
	EXPECT_EQ(server->font_get_ascent(font, 16), 0.0);
	EXPECT_EQ(server->font_get_fixed_size(font), 0);
	EXPECT_FALSE(server->font_has_char(font, 'A'));
	EXPECT_EQ(server->font_get_size_cache_list(font).size(), 0);
	Ref<Image> atlas = Image::create_empty(4, 4, false, Image::FORMAT_L8);
	server->font_set_texture_image(font, Vector2i(16, 0), 0, atlas);
	EXPECT_EQ(server->font_get_texture_count(font, Vector2i(16, 0)), 0);
	EXPECT_TRUE(server->font_get_texture_image(font, Vector2i(16, 0), 0).is_null());
	server->free_rid(shaped);
	EXPECT_EQ(reports.count(), 0u);
}

} // namespace test_text_server
