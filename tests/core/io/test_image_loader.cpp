#include "core/io/image_loader.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_image_loader {

// A loader for one extension that reads one byte and answers with a fixed result; on success the byte
// becomes a 1 × 1 image, so the tests see where in the file each loader started.
class ByteLoader : public ImageFormatLoader {
public:
	String extension;
	Error result = OK;
	int calls = 0;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override {
		calls++;
		const uint8_t byte = p_file->get_8();
		if (result == OK) {
			Vector<uint8_t> data;
			data.push_back(byte);
			p_image->set_data(1, 1, false, Image::FORMAT_R8, data);
		}
		return result;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
};

Ref<ByteLoader> make_loader(const char *p_extension, Error p_result) {
	Ref<ByteLoader> loader;
	loader.instantiate();
	loader->extension = p_extension;
	loader->result = p_result;
	return loader;
}

class ImageLoaderTest : public io_test::FileTest {
protected:
	void TearDown() override {
		ImageLoader::cleanup();
		io_test::FileTest::TearDown();
	}
};

TEST_F(ImageLoaderTest, LoadersAreChosenByExtensionInOrder) {
	io_test::write_bytes(native("a.PNG"), { 11, 22 });
	const Ref<ByteLoader> first = make_loader("png", ERR_FILE_UNRECOGNIZED);
	const Ref<ByteLoader> second = make_loader("png", OK);
	const Ref<ByteLoader> other = make_loader("jpg", OK);
	ImageLoader::add_image_format_loader(other);
	ImageLoader::add_image_format_loader(first);
	ImageLoader::add_image_format_loader(second);

	Ref<Image> image;
	image.instantiate();
	ReportCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path("a.PNG"), image), OK);
	EXPECT_EQ(other->calls, 0);
	EXPECT_EQ(first->calls, 1);
	EXPECT_EQ(second->calls, 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Error loading image: '" + scratch + "/a.PNG'.");
	// The fallback loader reads from the start of the file, not where the first one stopped.
	EXPECT_EQ(image->get_pixel(0, 0).r, 11 / 255.0f);

	// A real failure ends the search.
	first->result = ERR_FILE_CORRUPT;
	EXPECT_EQ(ImageLoader::load_image(path("a.PNG"), image), ERR_FILE_CORRUPT);
	EXPECT_EQ(second->calls, 1);

	// Removing keeps the order of the rest; removing an absent loader does nothing.
	ImageLoader::remove_image_format_loader(first);
	ImageLoader::remove_image_format_loader(first);
	EXPECT_EQ(ImageLoader::get_loader_count(), 2);
	EXPECT_EQ(ImageLoader::load_image(path("a.PNG"), image), OK);
	EXPECT_EQ(second->calls, 2);
}

TEST_F(ImageLoaderTest, FailuresBeforeAnyLoaderRuns) {
	io_test::write_bytes(native("a.tga"), { 1 });
	ImageLoader::add_image_format_loader(make_loader("png", OK));
	Ref<Image> image;
	image.instantiate();
	ReportCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path("a.tga"), image), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_NE(ImageLoader::load_image(path("missing.png"), image), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Error opening file '" + scratch + "/missing.png'.");
	EXPECT_EQ(ImageLoader::load_image(path("a.tga"), Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Can't load an image: invalid Image object.");
}

std::vector<uint8_t> image_resource(const char *p_magic, const std::string &p_extension, const std::vector<uint8_t> &p_body) {
	std::vector<uint8_t> out(p_magic, p_magic + 4);
	const uint32_t n = p_extension.size();
	for (int i = 0; i < 4; i++) {
		out.push_back((n >> (8 * i)) & 0xFF);
	}
	out.insert(out.end(), p_extension.begin(), p_extension.end());
	out.insert(out.end(), p_body.begin(), p_body.end());
	return out;
}

TEST_F(ImageLoaderTest, ImageResourceFileNamesItsEmbeddedFormat) {
	const Ref<ByteLoader> png = make_loader("PNG", OK);
	ImageLoader::add_image_format_loader(png);
	Ref<ResourceFormatLoaderImage> loader;
	loader.instantiate();

	const struct {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
		int reports;
	} cases[] = {
		{ "good.image", image_resource("OVIM", "png", { 77 }), OK, 0 },
		{ "magic.image", image_resource("OVIX", "png", { 77 }), ERR_FILE_UNRECOGNIZED, 1 },
		{ "format.image", image_resource("OVIM", "bmp", { 77 }), ERR_FILE_UNRECOGNIZED, 1 },
		{ "short.image", { 'O', 'V' }, ERR_FILE_UNRECOGNIZED, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		io_test::write_bytes(native(c.name), c.bytes);
		ReportCapture capture;
		Error err = FAILED;
		const Ref<Image> image = loader->load(path(c.name), "", &err);
		EXPECT_EQ(err, c.error);
		EXPECT_EQ(int(capture.count()), c.reports);
		EXPECT_EQ(image.is_valid(), c.error == OK);
		if (image.is_valid()) {
			// The loader was handed the file on the first byte after the format string.
			EXPECT_EQ(image->get_pixel(0, 0).r, 77 / 255.0f);
		}
	}
	png->result = ERR_FILE_CORRUPT;
	Error err = OK;
	EXPECT_TRUE(loader->load(path("good.image"), "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(loader->load(path("none.image"), "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);

	EXPECT_EQ(loader->get_resource_type("a/b.IMAGE"), "Image");
	EXPECT_EQ(loader->get_resource_type("a/b.png"), "");
	EXPECT_TRUE(loader->handles_type("Image"));
}

TEST(ImageFormatLoaderExtension, WithoutOverridesItRecognizesNothing) {
	Ref<ImageFormatLoaderExtension> loader;
	loader.instantiate();
	EXPECT_FALSE(loader->recognize("png"));
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(loader->load_image(image, Ref<FileAccess>()), ERR_UNAVAILABLE);
	loader->add_format_loader();
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	loader->remove_format_loader();
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
}

} // namespace test_image_loader
