#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_image_bind {

class ImageBindTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
	}

	static Variant call(const Ref<Image> &p_image, const char *p_method, const std::vector<Variant> &p_args) {
		MethodBind *bind = ClassDB::get_method("Image", p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (!bind) {
			return Variant();
		}
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		const Variant result = bind->call(p_image.ptr(), ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	}
};

TEST_F(ImageBindTest, MethodsComeInRegistrationOrder) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Image", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(String(method.name).utf8().get_data());
		for (const PropertyInfo &argument : method.arguments) {
			EXPECT_TRUE(String(argument.name).is_empty()) << names.back();
		}
	}
	const std::vector<std::string> expected = { "get_width", "get_height", "get_size", "has_mipmaps", "get_format", "get_data", "get_data_size",
		"convert", "get_mipmap_count", "get_mipmap_offset", "resize_to_po2", "resize", "shrink_x2", "crop", "flip_x", "flip_y", "generate_mipmaps",
		"clear_mipmaps", "create", "create_empty", "create_from_data", "set_data", "is_empty", "load", "load_from_file", "save_png",
		"save_png_to_buffer", "save_jpg", "save_jpg_to_buffer", "save_exr", "save_exr_to_buffer", "save_webp", "save_webp_to_buffer",
		"detect_alpha", "is_invisible", "detect_used_channels", "compress", "compress_from_channels", "decompress", "is_compressed", "rotate_90",
		"rotate_180", "fix_alpha_edges", "premultiply_alpha", "srgb_to_linear", "linear_to_srgb", "normal_map_to_xy", "rgbe_to_srgb",
		"bump_map_to_normal_map", "compute_image_metrics", "blit_rect", "blit_rect_mask", "blend_rect", "blend_rect_mask", "fill", "fill_rect",
		"get_used_rect", "get_region", "copy_from", "_set_data", "_get_data", "get_pixelv", "get_pixel", "set_pixelv", "set_pixel", "adjust_bcs",
		"load_png_from_buffer", "load_jpg_from_buffer", "load_webp_from_buffer", "load_tga_from_buffer", "load_bmp_from_buffer",
		"load_ktx_from_buffer", "load_svg_from_buffer", "load_svg_from_string" };
	EXPECT_EQ(names, expected);

	List<StringName> interpolation;
	ClassDB::get_enum_constants("Image", "Interpolation", &interpolation, true);
	std::vector<std::string> constants;
	for (const StringName &name : interpolation) {
		constants.push_back(String(name).utf8().get_data());
	}
	EXPECT_EQ(constants, (std::vector<std::string>{ "INTERPOLATE_NEAREST", "INTERPOLATE_BILINEAR", "INTERPOLATE_CUBIC", "INTERPOLATE_TRILINEAR", "INTERPOLATE_LANCZOS" }));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "INTERPOLATE_LANCZOS", &valid), 4);
	EXPECT_TRUE(valid);

	MethodBind *resize = ClassDB::get_method("Image", "resize");
	ASSERT_NE(resize, nullptr);
	EXPECT_EQ(String(resize->get_argument_info(2).class_name), "Image.Interpolation");
	EXPECT_EQ(resize->get_argument_info(2).usage, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM);
	MethodBind *metrics = ClassDB::get_method("Image", "compute_image_metrics");
	ASSERT_NE(metrics, nullptr);
	EXPECT_EQ(metrics->get_default_argument_count(), 0);
	EXPECT_FALSE(metrics->is_const());
	EXPECT_TRUE(ClassDB::get_method("Image", "is_invisible")->is_const());
	EXPECT_FALSE(ClassDB::get_method("Image", "rgbe_to_srgb")->is_const());
}

TEST_F(ImageBindTest, DefaultsReachTheOperations) {
	// resize(w, h) is bilinear: the row 0, 255 enlarged to four pixels.
	Vector<uint8_t> row;
	row.push_back(0);
	row.push_back(255);
	const Ref<Image> image = Image::create_from_data(2, 1, false, Image::FORMAT_L8, row);
	call(image, "resize", { 4, 1 });
	EXPECT_EQ(image->get_pixel(1, 0).r, 63 / 255.0f);

	// resize_to_po2() is not square.
	const Ref<Image> po2 = Image::create_empty(5, 3, false, Image::FORMAT_RGB8);
	call(po2, "resize_to_po2", {});
	EXPECT_EQ(po2->get_size(), Size2i(8, 4));

	// bump_map_to_normal_map() scales by 1.
	Vector<uint8_t> ramp;
	ramp.push_back(0);
	ramp.push_back(255);
	const Ref<Image> bump = Image::create_from_data(2, 1, false, Image::FORMAT_L8, ramp);
	call(bump, "bump_map_to_normal_map", {});
	EXPECT_EQ(bump->get_data()[0], 37);

	// The remaining entries answer through their operations.
	EXPECT_EQ(call(bump, "is_invisible", {}), Variant(false));
	const Dictionary metrics = call(bump, "compute_image_metrics", { bump, false });
	EXPECT_EQ(double(metrics["max"]), 0.0);
	const Variant converted = call(Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995), "rgbe_to_srgb", {});
	EXPECT_EQ(Ref<Image>(converted)->get_format(), Image::FORMAT_RGB8);

	// A number where an image is expected arrives as no image.
	ReportCapture capture;
	const Dictionary refused = call(bump, "compute_image_metrics", { 5, false });
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(std::isinf(double(refused["mean"])));
}

} // namespace test_image_bind
