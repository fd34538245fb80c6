#include "modules/webp/image_loader_webp.h"
#include "modules/webp/register_types.h"
#include "modules/webp/resource_saver_webp.h"
#include "modules/webp/webp_common.h"

#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

namespace test_webp {

typedef std::vector<uint8_t> Bytes;

Bytes bytes_of(const Vector<uint8_t> &p_vector) {
	return Bytes(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

Bytes bytes_of(const Ref<Image> &p_image) {
	return Bytes(p_image->ptr(), p_image->ptr() + p_image->get_data_size());
}

Vector<uint8_t> vec(const Bytes &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

// The same encoding made directly with the library: the configuration the packer is meant to use.
Bytes encode_with_library(const Ref<Image> &p_rgb_or_rgba, float p_quality, bool p_lossless, int p_method) {
	WebPConfig config;
	WebPPicture pic;
	WebPConfigInit(&config);
	WebPPictureInit(&pic);
	config.lossless = p_lossless;
	config.exact = p_lossless;
	config.method = p_method;
	config.quality = p_quality;
	config.use_sharp_yuv = 1;
	pic.use_argb = 1;
	pic.width = p_rgb_or_rgba->get_width();
	pic.height = p_rgb_or_rgba->get_height();
	WebPMemoryWriter writer;
	WebPMemoryWriterInit(&writer);
	pic.writer = WebPMemoryWrite;
	pic.custom_ptr = &writer;
	if (p_rgb_or_rgba->get_format() == Image::FORMAT_RGB8) {
		WebPPictureImportRGB(&pic, p_rgb_or_rgba->ptr(), pic.width * 3);
	} else {
		WebPPictureImportRGBA(&pic, p_rgb_or_rgba->ptr(), pic.width * 4);
	}
	WebPEncode(&config, &pic);
	WebPPictureFree(&pic);
	Bytes out(writer.mem, writer.mem + writer.size);
	WebPMemoryWriterClear(&writer);
	return out;
}

Ref<Image> noise_image(int p_width, int p_height, Image::Format p_format) {
	const Ref<Image> image = Image::create_empty(p_width, p_height, false, p_format);
	uint32_t seed = 7;
	for (int i = 0; i < p_width * p_height; i++) {
		seed = seed * 1103515245 + 12345;
		image->set_pixel(i % p_width, i / p_width, Color(((seed >> 8) & 255) / 255.0, ((seed >> 16) & 255) / 255.0, (i % 7) / 6.0, ((seed >> 24) & 255) / 255.0));
	}
	return image;
}

TEST(WebPPack, LossyQualityIsScaledAndClamped) {
	const Ref<Image> image = noise_image(12, 10, Image::FORMAT_RGB8);
	const struct {
		float quality;
		float library_quality;
	} cases[] = {
		{ 0.75f, 75 },
		{ 1.5f, 100 },
		{ -0.2f, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.quality);
		// Without project settings the method is its default, 2.
		EXPECT_EQ(bytes_of(WebPCommon::_webp_lossy_pack(image, c.quality)), encode_with_library(image, c.library_quality, false, 2));
	}
	ReportCapture capture;
	EXPECT_TRUE(WebPCommon::_webp_lossy_pack(Ref<Image>(), 0.5f).is_empty());
	EXPECT_TRUE(WebPCommon::_webp_lossless_pack(memnew(Image)).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(WebPPack, AlphaDecidesTheLayoutAndLosslessKeepsEveryByte) {
	const auto la8 = [](uint8_t p_lowest_alpha) {
		Bytes pixels;
		for (int i = 0; i < 6; i++) {
			pixels.insert(pixels.end(), { uint8_t(40 * i), uint8_t(i == 3 ? p_lowest_alpha : 255 - (i % 2)) });
		}
		return memnew(Image(3, 2, false, Image::FORMAT_LA8, vec(pixels)));
	};
	const struct {
		const char *name;
		Ref<Image> image;
		Image::Format unpacked;
	} cases[] = {
		{ "LA8 with alpha 254 and 255", la8(254), Image::FORMAT_RGB8 },
		{ "LA8 with one alpha of 253", la8(253), Image::FORMAT_RGBA8 },
		// Alpha detection reports none for half floats.
		{ "RGBAH", Image::create_empty(3, 2, false, Image::FORMAT_RGBAH), Image::FORMAT_RGB8 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes before = bytes_of(c.image);
		const Vector<uint8_t> pack = WebPCommon::_webp_lossless_pack(c.image);
		EXPECT_EQ(bytes_of(c.image), before);
		const Ref<Image> back = WebPCommon::_webp_unpack(pack);
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_format(), c.unpacked);
		EXPECT_EQ(back->get_width(), 3);
		EXPECT_EQ(back->get_height(), 2);
	}

	// Fully transparent pixels keep their colour through a lossless pack.
	const Ref<Image> rgba = noise_image(9, 5, Image::FORMAT_RGBA8);
	rgba->set_pixel(2, 2, Color(0.5, 0.25, 1.0, 0.0));
	const Ref<Image> back = WebPCommon::_webp_unpack(WebPCommon::_webp_lossless_pack(rgba));
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(bytes_of(back), bytes_of(rgba));
}

TEST(WebPUnpack, WhatIsNotWebPIsRefused) {
	const Ref<Image> image = noise_image(4, 4, Image::FORMAT_RGB8);
	Bytes wave = bytes_of(WebPCommon::_webp_lossless_pack(image));
	memcpy(&wave[8], "WAVE", 4);
	Bytes cut = bytes_of(WebPCommon::_webp_lossless_pack(image));
	cut.resize(cut.size() / 2);
	const struct {
		const char *name;
		Bytes data;
		const char *message;
	} cases[] = {
		{ "empty", {}, "" },
		{ "RIFF WAVE", wave, "" },
		{ "shorter than the tags", { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B' }, "" },
		{ "RIFF WEBP with no chunk", { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P' }, "Error unpacking WebP image." },
		{ "cut in half", cut, "Failed decoding WebP image." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		EXPECT_TRUE(WebPCommon::_webp_unpack(vec(c.data)).is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	// The buffer loader leaves the image as it was.
	ReportCapture capture;
	Ref<Image> kept = Image::create_empty(1, 1, false, Image::FORMAT_R8);
	EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(kept.ptr(), cut.data(), int(cut.size())), ERR_FILE_CORRUPT);
	EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(kept.ptr(), wave.data(), int(wave.size())), ERR_FILE_CORRUPT);
	EXPECT_EQ(kept->get_format(), Image::FORMAT_R8);
}

class WebPModuleTest : public io_test::FileTest {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		io_test::FileTest::SetUp();
		Thread::make_main_thread();
		io_test::write_bytes(native("project.orvid"), { 'c', 'o', 'n', 'f', 'i', 'g', '_', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=', '5', '\n' });
		settings = memnew(ProjectSettings);
		settings->setup(String::utf8(scratch.c_str()), String());
		initialize_webp_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	}
	void TearDown() override {
		uninitialize_webp_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		memdelete(settings);
		io_test::FileTest::TearDown();
		Image::_webp_mem_loader_func = nullptr;
		Image::webp_lossy_packer = nullptr;
		Image::webp_lossless_packer = nullptr;
		Image::webp_unpacker = nullptr;
		Image::save_webp_func = nullptr;
		Image::save_webp_buffer_func = nullptr;
	}
};

TEST_F(WebPModuleTest, SettingsAreReadOnEveryPackAndClamped) {
	const Ref<Image> image = noise_image(12, 10, Image::FORMAT_RGBA8);
	const struct {
		int method;
		float factor;
		int library_method;
		float library_factor;
	} cases[] = {
		{ 9, 25, 6, 25 },
		{ -1, 25, 0, 25 },
		{ 4, 140, 4, 100 },
		{ 3, -5, 3, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		settings->set_setting("rendering/textures/webp_compression/compression_method", c.method);
		settings->set_setting("rendering/textures/webp_compression/lossless_compression_factor", c.factor);
		EXPECT_EQ(bytes_of(Image::webp_lossless_packer(image)), encode_with_library(image, c.library_factor, true, c.library_method));
	}
}

TEST_F(WebPModuleTest, FilesAndBuffersGoThroughTheHooks) {
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	List<String> extensions;
	ImageLoader::recognize("WebP")->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "webp");

	const Ref<Image> image = noise_image(7, 3, Image::FORMAT_RGBA8);
	ASSERT_EQ(image->save_webp(path("out.webp")), OK);
	const Vector<uint8_t> lossless = image->save_webp_to_buffer();
	EXPECT_EQ(bytes_of(lossless), io_test::read_bytes(native("out.webp")));
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load(path("out.webp")), OK);
	EXPECT_EQ(bytes_of(loaded), bytes_of(image));
	Ref<Image> from_buffer;
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_webp_from_buffer(image->save_webp_to_buffer(true, 0.9f)), OK);
	EXPECT_EQ(from_buffer->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(from_buffer->get_width(), 7);
	// The buffer constructor reaches WebP after PNG and JPEG.
	const Ref<Image> constructed = memnew(Image(lossless.ptr(), int(lossless.size())));
	EXPECT_EQ(bytes_of(constructed), bytes_of(image));

	ReportCapture capture;
	EXPECT_NE(image->save_webp(path("missing/out.webp")), OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Can't save WebP at path: '" + scratch + "/missing/out.webp'.");
	Ref<ResourceSaverWebP> saver;
	saver.instantiate();
	EXPECT_FALSE(saver->recognize(image));
	EXPECT_EQ(saver->save(image, path("x.webp")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Can't save invalid texture as WebP.");
	io_test::write_bytes(native("empty.webp"), {});
	EXPECT_EQ(loaded->load(path("empty.webp")), ERR_FILE_CORRUPT);
}

} // namespace test_webp
