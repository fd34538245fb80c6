#include "modules/jpg/image_loader_jpg.h"
#include "modules/jpg/register_types.h"

#include "tests/core/io/io_test_support.h"
#include "tests/modules/jpg/jpg_fixtures.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace test_jpg {

typedef std::vector<uint8_t> Bytes;

Bytes bytes_of(const Ref<Image> &p_image) {
	return Bytes(p_image->ptr(), p_image->ptr() + p_image->get_data_size());
}

Bytes bytes_of(const Vector<uint8_t> &p_vector) {
	return Bytes(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

double psnr(const Bytes &p_a, const uint8_t *p_b) {
	double sum = 0;
	for (size_t i = 0; i < p_a.size(); i++) {
		const double d = double(p_a[i]) - double(p_b[i]);
		sum += d * d;
	}
	return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (sum / p_a.size()));
}

Error decode(const Bytes &p_jpeg, Ref<Image> &r_image) {
	r_image.instantiate();
	return jpeg_load_image_from_buffer(r_image.ptr(), p_jpeg.data(), int(p_jpeg.size()));
}

// A JPEG made directly with the library, for the layouts the saver never writes.
Bytes encode_with_library(int p_width, int p_height, int p_pixel_format, int p_subsampling, const Bytes &p_pixels, int p_quality = 90) {
	tjhandle handle = tjInitCompress();
	unsigned char *jpeg = nullptr;
	unsigned long size = 0;
	const int result = tjCompress2(handle, p_pixels.data(), p_width, 0, p_height, p_pixel_format, &jpeg, &size, p_subsampling, p_quality, 0);
	Bytes out = result == 0 ? Bytes(jpeg, jpeg + size) : Bytes();
	tjFree(jpeg);
	tjDestroy(handle);
	return out;
}

TEST(JPGDecode, FixturesDecodeToTheirPixelsWithinTheReferenceBound) {
	using namespace jpg_fixtures;
	const struct {
		const char *name;
		Bytes jpeg;
		Image::Format format;
		const uint8_t *pixels;
		const uint8_t *reference;
	} cases[] = {
		{ "colour baseline", Bytes(std::begin(colour_jpg), std::end(colour_jpg)), Image::FORMAT_RGB8, colour_pixels, colour_reference },
		{ "greyscale", Bytes(std::begin(grey_jpg), std::end(grey_jpg)), Image::FORMAT_L8, grey_pixels, grey_reference },
		{ "progressive", Bytes(std::begin(progressive_jpg), std::end(progressive_jpg)), Image::FORMAT_RGB8, progressive_pixels, progressive_reference },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image;
		ASSERT_EQ(decode(c.jpeg, image), OK);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_EQ(image->get_width(), WIDTH);
		EXPECT_EQ(image->get_height(), HEIGHT);
		EXPECT_FALSE(image->has_mipmaps());
		const Bytes got = bytes_of(image);
		const size_t size = size_t(WIDTH) * HEIGHT * (c.format == Image::FORMAT_L8 ? 1 : 3);
		ASSERT_EQ(got.size(), size);
		EXPECT_EQ(got, Bytes(c.pixels, c.pixels + size));
		// The floating-point transform is a decode of its own; ours stays close to it.
		EXPECT_GT(psnr(got, c.reference), 38.0);
	}
}

TEST(JPGDecode, BrokenFilesFailWithTheirErrors) {
	using namespace jpg_fixtures;
	const Bytes whole(std::begin(colour_jpg), std::end(colour_jpg));
	// The scan data follow the start-of-scan marker; the cut leaves its first bytes.
	size_t scan = 0;
	for (size_t i = 0; i + 1 < whole.size() && !scan; i++) {
		scan = whole[i] == 0xFF && whole[i + 1] == 0xDA ? i : 0;
	}
	ASSERT_GT(scan, 0u);
	Bytes cut_in_scan = whole;
	cut_in_scan.resize(scan + 40);
	Bytes cut_in_header = whole;
	cut_in_header.resize(40);
	// Four components (CMYK) are not a layout the image formats hold.
	const Bytes cmyk = encode_with_library(8, 8, TJPF_CMYK, TJSAMP_444, Bytes(8 * 8 * 4, 90));
	ASSERT_FALSE(cmyk.empty());
	// A valid header whose frame claims 65000 × 65000 pixels: within the decoder's limit, over the image's.
	Bytes huge = encode_with_library(8, 8, TJPF_GRAY, TJSAMP_GRAY, Bytes(64, 7));
	for (size_t i = 0; i + 8 < huge.size(); i++) {
		if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
			huge[i + 5] = huge[i + 7] = 0xFD;
			huge[i + 6] = huge[i + 8] = 0xE8;
			break;
		}
	}
	const struct {
		const char *name;
		Bytes jpeg;
		Error error;
	} cases[] = {
		{ "cut inside the scan data", cut_in_scan, ERR_FILE_CORRUPT },
		{ "cut inside the header", cut_in_header, ERR_CANT_OPEN },
		{ "not a JPEG", Bytes{ 'B', 'M', 1, 2, 3 }, ERR_CANT_OPEN },
		{ "empty", Bytes{}, ERR_CANT_OPEN },
		{ "four components", cmyk, ERR_FILE_CORRUPT },
		{ "over the pixel limit", huge, ERR_FILE_CORRUPT },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RG8);
		EXPECT_EQ(jpeg_load_image_from_buffer(image.ptr(), c.jpeg.data(), int(c.jpeg.size())), c.error);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RG8);
		EXPECT_EQ(image->get_width(), 2);
	}
	ReportCapture capture;
	EXPECT_TRUE(_jpegd_mem_loader_func(cut_in_scan.data(), int(cut_in_scan.size())).is_null());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(JPGEncode, QualityIsClampedAndTruncated) {
	const Ref<Image> image = Image::create_empty(16, 16, false, Image::FORMAT_RGB8);
	for (int i = 0; i < 256; i++) {
		image->set_pixel(i % 16, i / 16, Color((i * 37 % 256) / 255.0, (i * 91 % 256) / 255.0, (i % 16) / 15.0));
	}
	const struct {
		float quality;
		int library_quality;
	} cases[] = {
		{ 0.0f, 1 },
		{ -3.0f, 1 },
		{ 0.5f, 50 },
		{ 0.999f, 99 },
		{ 2.0f, 100 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.quality);
		EXPECT_EQ(bytes_of(_jpgd_buffer_save_func(image, c.quality)), encode_with_library(16, 16, TJPF_RGB, TJSAMP_420, bytes_of(image), c.library_quality));
	}
}

TEST(JPGEncode, EveryFormatIsWrittenAsThreeChannelsAndTheCallersImageIsKept) {
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_RGBA8, Image::FORMAT_RGBAF, Image::FORMAT_RGB8 };
	for (Image::Format format : formats) {
		SCOPED_TRACE(format);
		const Ref<Image> image = Image::create_empty(9, 7, true, format);
		image->fill(Color(0.2, 0.6, 0.8, 0.0));
		const Bytes before = bytes_of(image);
		const Vector<uint8_t> jpeg = _jpgd_buffer_save_func(image, 0.9f);
		ASSERT_GT(jpeg.size(), 0);
		EXPECT_EQ(bytes_of(image), before);
		EXPECT_EQ(image->get_format(), format);
		Ref<Image> back;
		ASSERT_EQ(decode(bytes_of(jpeg), back), OK);
		// Alpha is dropped: a transparent fill comes back opaque, and greyscale becomes three channels.
		EXPECT_EQ(back->get_format(), Image::FORMAT_RGB8);
		EXPECT_EQ(back->get_width(), 9);
		EXPECT_EQ(back->get_height(), 7);
		const Color expected = image->get_pixel(4, 3);
		const Color got = back->get_pixel(4, 3);
		EXPECT_NEAR(got.r, expected.r, 0.03);
		EXPECT_NEAR(got.g, expected.g, 0.03);
		EXPECT_NEAR(got.b, expected.b, 0.03);
	}
	ReportCapture capture;
	EXPECT_TRUE(_jpgd_buffer_save_func(Ref<Image>(), 0.5f).is_empty());
	EXPECT_TRUE(_jpgd_buffer_save_func(memnew(Image), 0.5f).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

class JPGFileTest : public io_test::FileTest {
protected:
	void SetUp() override {
		io_test::FileTest::SetUp();
		initialize_jpg_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	}
	void TearDown() override {
		uninitialize_jpg_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		io_test::FileTest::TearDown();
		Image::_jpg_mem_loader_func = nullptr;
		Image::save_jpg_func = nullptr;
		Image::save_jpg_buffer_func = nullptr;
	}
};

TEST_F(JPGFileTest, TheModuleLoadsAndSavesThroughTheImageHooks) {
	// The loader acts at the scene level only.
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	initialize_jpg_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	List<String> extensions;
	ImageLoader::recognize("JPEG")->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "jpg");
	EXPECT_EQ(extensions.back()->get(), "jpeg");

	const Ref<Image> image = Image::create_empty(10, 6, false, Image::FORMAT_RGB8);
	image->fill(Color(1, 0.5, 0));
	ASSERT_EQ(image->save_jpg(path("out.JPEG"), 0.8f), OK);
	const Vector<uint8_t> buffer = image->save_jpg_to_buffer(0.8f);
	EXPECT_EQ(bytes_of(buffer), io_test::read_bytes(native("out.JPEG")));
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load(path("out.JPEG")), OK);
	Ref<Image> from_buffer;
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_jpg_from_buffer(buffer), OK);
	EXPECT_EQ(bytes_of(loaded), bytes_of(from_buffer));
	EXPECT_EQ(loaded->get_width(), 10);
	// The buffer constructor tries JPEG after PNG.
	const Ref<Image> constructed = memnew(Image(buffer.ptr(), int(buffer.size())));
	EXPECT_EQ(bytes_of(constructed), bytes_of(loaded));

	ReportCapture capture;
	EXPECT_NE(image->save_jpg(path("missing/out.jpg")), OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Can't save JPG at path: '" + scratch + "/missing/out.jpg'.");
	io_test::write_bytes(native("empty.jpg"), {});
	EXPECT_EQ(loaded->load(path("empty.jpg")), ERR_FILE_CORRUPT);
}

} // namespace test_jpg
