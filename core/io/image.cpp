#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/variant.h"

namespace {

// Per format: pixel size in bytes, right shift of a level's byte count, block edge in pixels.
struct FormatShape {
	int pixel_size;
	int rshift;
	int block;
};

const FormatShape format_shapes[Image::FORMAT_MAX] = {
	{ 1, 0, 1 }, // L8
	{ 2, 0, 1 }, // LA8
	{ 1, 0, 1 }, // R8
	{ 2, 0, 1 }, // RG8
	{ 3, 0, 1 }, // RGB8
	{ 4, 0, 1 }, // RGBA8
	{ 2, 0, 1 }, // RGBA4444
	{ 2, 0, 1 }, // RGB565
	{ 4, 0, 1 }, // RF
	{ 8, 0, 1 }, // RGF
	{ 12, 0, 1 }, // RGBF
	{ 16, 0, 1 }, // RGBAF
	{ 2, 0, 1 }, // RH
	{ 4, 0, 1 }, // RGH
	{ 6, 0, 1 }, // RGBH
	{ 8, 0, 1 }, // RGBAH
	{ 4, 0, 1 }, // RGBE9995
	{ 1, 1, 4 }, // DXT1
	{ 1, 0, 4 }, // DXT3
	{ 1, 0, 4 }, // DXT5
	{ 1, 1, 4 }, // RGTC_R
	{ 1, 0, 4 }, // RGTC_RG
	{ 1, 0, 4 }, // BPTC_RGBA
	{ 1, 0, 4 }, // BPTC_RGBF
	{ 1, 0, 4 }, // BPTC_RGBFU
	{ 1, 1, 4 }, // ETC
	{ 1, 1, 4 }, // ETC2_R11
	{ 1, 1, 4 }, // ETC2_R11S
	{ 1, 0, 4 }, // ETC2_RG11
	{ 1, 0, 4 }, // ETC2_RG11S
	{ 1, 1, 4 }, // ETC2_RGB8
	{ 1, 0, 4 }, // ETC2_RGBA8
	{ 1, 1, 4 }, // ETC2_RGB8A1
	{ 1, 0, 4 }, // ETC2_RA_AS_RG
	{ 1, 0, 4 }, // DXT5_RA_AS_RG
	{ 1, 0, 4 }, // ASTC_4x4
	{ 1, 0, 4 }, // ASTC_4x4_HDR
	{ 1, 2, 8 }, // ASTC_8x8
	// Stored images give each 8 × 8 HDR block 64 bytes, so this format keeps shift 0.
	{ 1, 0, 8 }, // ASTC_8x8_HDR
};

// The byte count of one level: its edges rounded up to whole blocks.
int64_t level_byte_count(int p_width, int p_height, const FormatShape &p_shape) {
	// Unsigned, so that any edges a script passes give a defined (if meaningless) count.
	const uint64_t b = p_shape.block;
	const uint64_t w = uint64_t(int64_t(p_width));
	const uint64_t h = uint64_t(int64_t(p_height));
	const uint64_t bw = w % b ? w + b - w % b : w;
	const uint64_t bh = h % b ? h + b - h % b : h;
	return int64_t((bw * bh * uint64_t(p_shape.pixel_size)) >> p_shape.rshift);
}

} // namespace

const char *Image::format_names[Image::FORMAT_MAX] = {
	"Lum8",
	"LumAlpha8",
	"Red8",
	"RedGreen",
	"RGB8",
	"RGBA8",
	"RGBA4444",
	"RGBA5551",
	"RFloat",
	"RGFloat",
	"RGBFloat",
	"RGBAFloat",
	"RHalf",
	"RGHalf",
	"RGBHalf",
	"RGBAHalf",
	"RGBE9995",
	"DXT1 RGB8",
	"DXT3 RGBA8",
	"DXT5 RGBA8",
	"RGTC Red8",
	"RGTC RedGreen8",
	"BPTC_RGBA",
	"BPTC_RGBF",
	"BPTC_RGBFU",
	"ETC",
	"ETC2_R11",
	"ETC2_R11S",
	"ETC2_RG11",
	"ETC2_RG11S",
	"ETC2_RGB8",
	"ETC2_RGBA8",
	"ETC2_RGB8A1",
	"ETC2_RA_AS_RG",
	"FORMAT_DXT5_RA_AS_RG",
	"ASTC_4x4",
	"ASTC_4x4_HDR",
	"ASTC_8x8",
	"ASTC_8x8_HDR",
};

int Image::get_format_pixel_size(Format p_format) {
	return uint32_t(p_format) < FORMAT_MAX ? format_shapes[p_format].pixel_size : 0;
}

int Image::get_format_pixel_rshift(Format p_format) {
	return uint32_t(p_format) < FORMAT_MAX ? format_shapes[p_format].rshift : 0;
}

int Image::get_format_block_size(Format p_format) {
	return uint32_t(p_format) < FORMAT_MAX ? format_shapes[p_format].block : 1;
}

void Image::get_format_min_pixel_size(Format p_format, int &r_w, int &r_h) {
	r_w = get_format_block_size(p_format);
	r_h = r_w;
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return format_names[p_format];
}

int64_t Image::_get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps, int *r_mm_width, int *r_mm_height) {
	const FormatShape shape = uint32_t(p_format) < FORMAT_MAX ? format_shapes[p_format] : FormatShape{ 0, 0, 1 };
	int w = p_width;
	int h = p_height;
	uint64_t total = 0;
	int mm = 0;
	while (true) {
		total += uint64_t(level_byte_count(w, h, shape));
		if (p_mipmaps < 0 && w == 1 && h == 1) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		if (r_mm_width) {
			*r_mm_width = w;
		}
		if (r_mm_height) {
			*r_mm_height = h;
		}
		if (p_mipmaps >= 0 && mm == p_mipmaps) {
			break;
		}
		mm++;
	}
	r_mipmaps = mm;
	return int64_t(total);
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
	int mm;
	_get_dst_image_size(p_width, p_height, p_format, mm, -1);
	return mm;
}

int64_t Image::get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1);
}

int64_t Image::get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h) {
	if (p_mipmap <= 0) {
		r_w = p_width;
		r_h = p_height;
		return 0;
	}
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1, &r_w, &r_h);
}

void Image::_get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_size, int &r_width, int &r_height) const {
	const FormatShape shape = format_shapes[format];
	int w = width;
	int h = height;
	int64_t offset = 0;
	for (int i = 0; i < p_mipmap; i++) {
		offset += level_byte_count(w, h, shape);
		w = MAX(shape.block, w >> 1);
		h = MAX(shape.block, h >> 1);
	}
	r_offset = offset;
	r_size = level_byte_count(w, h, shape);
	r_width = w;
	r_height = h;
}

int Image::get_mipmap_count() const {
	return mipmaps ? get_image_required_mipmaps(width, height, format) : 0;
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t offset, size;
	int w, h;
	_get_mipmap_offset_and_size(p_mipmap, offset, size, w, h);
	return offset;
}

void Image::get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w, h;
	_get_mipmap_offset_and_size(p_mipmap, r_ofs, r_size, w, h);
}

void Image::get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const {
	_get_mipmap_offset_and_size(p_mipmap, r_ofs, r_size, r_w, r_h);
}

Ref<Image> Image::get_image_from_mipmap(int p_mipmap) const {
	// A level outside the chain would read past the bytes.
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	int64_t offset, size;
	int w, h;
	_get_mipmap_offset_and_size(p_mipmap, offset, size, w, h);
	Ref<Image> image;
	image.instantiate();
	if (offset + size > data.size()) {
		return image;
	}
	Vector<uint8_t> level;
	level.resize(size);
	if (size > 0) {
		memcpy(level.ptrw(), data.ptr() + offset, size);
	}
	image->_replace(w, h, false, format, level);
	return image;
}

bool Image::_check_shape(int p_width, int p_height, Format p_format) const {
	ERR_FAIL_COND_V_MSG(p_width <= 0, false, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_V_MSG(p_height <= 0, false, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_V_MSG(p_width > MAX_WIDTH, false, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));
	ERR_FAIL_COND_V_MSG(p_height > MAX_HEIGHT, false, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT));
	ERR_FAIL_COND_V_MSG(int64_t(p_width) * int64_t(p_height) > MAX_PIXELS, false, vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));
	ERR_FAIL_INDEX_V_MSG(p_format, FORMAT_MAX, false, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format));
	return true;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	if (!_check_shape(p_width, p_height, p_format)) {
		return;
	}
	Vector<uint8_t> bytes;
	ERR_FAIL_COND(bytes.resize_zeroed(get_image_data_size(p_width, p_height, p_format, p_use_mipmaps)) != OK);
	_replace(p_width, p_height, p_use_mipmaps, p_format, bytes);
}

void Image::_replace(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	width = p_width;
	height = p_height;
	mipmaps = p_mipmaps;
	format = p_format;
	data = p_data;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	if (!_check_shape(p_width, p_height, p_format)) {
		return;
	}
	const int64_t expected = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (p_data.size() != expected) {
		String mipmap_text;
		if (p_use_mipmaps) {
			const int count = get_image_required_mipmaps(p_width, p_height, p_format);
			mipmap_text = count == 1 ? String("with 1 mipmap") : vformat("with %d mipmaps", count);
		} else {
			mipmap_text = "without mipmaps";
		}
		const String description = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_pixel_size(p_format), get_format_name(p_format) + " " + mipmap_text);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", description, expected, p_data.size()));
	}
	_replace(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	_replace(p_image->width, p_image->height, p_image->mipmaps, p_image->format, p_image->data);
}

Ref<Resource> Image::duplicate(bool p_subresources) const {
	Ref<Image> copy;
	copy.instantiate();
	copy->_replace(width, height, mipmaps, format, data);
	return copy;
}

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];

	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == get_format_name(Format(i))) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);

	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

Image::Image3DValidateError Image::validate_3d_image(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	int64_t index = 0;
	int w = p_width;
	int h = p_height;
	int d = p_depth;
	while (true) {
		for (int i = 0; i < d; i++) {
			if (index >= p_images.size()) {
				return IMAGE_3D_MISSING_IMAGES;
			}
			const Ref<Image> &image = p_images[index];
			if (image.is_null() || image->is_empty()) {
				return IMAGE_3D_EMPTY_IMAGE;
			}
			if (image->get_format() != p_format) {
				return IMAGE_3D_FORMAT_MISMATCH;
			}
			if (image->get_width() != w || image->get_height() != h) {
				return IMAGE_3D_SIZE_MISMATCH;
			}
			if (image->has_mipmaps()) {
				return IMAGE_3D_HAS_MIPMAPS;
			}
			index++;
		}
		if (!p_mipmaps || (w <= 1 && h <= 1 && d <= 1)) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		d = MAX(1, d >> 1);
	}
	return index == p_images.size() ? IMAGE_3D_VALID : IMAGE_3D_TOO_MANY_IMAGES;
}

String Image::get_3d_image_validation_error_text(Image3DValidateError p_error) {
	switch (p_error) {
		case IMAGE_3D_VALID:
			return "Ok";
		case IMAGE_3D_EMPTY_IMAGE:
			return "Empty Image found";
		case IMAGE_3D_MISSING_IMAGES:
			return "Missing Images";
		case IMAGE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case IMAGE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case IMAGE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case IMAGE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_mipmaps;
	initialize_data(p_width, p_height, p_mipmaps, p_format, p_data);
}

Image::Image(const uint8_t *p_mem_png_jpg, int p_len) {
	if (_png_mem_loader_func) {
		copy_internals_from(_png_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _jpg_mem_loader_func) {
		copy_internals_from(_jpg_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _webp_mem_loader_func) {
		copy_internals_from(_webp_mem_loader_func(p_mem_png_jpg, p_len));
	}
}

// Loading and saving through the codec slots.

Error Image::load(const String &p_path) {
	return ImageLoader::load_image(ResourceUID::ensure_path(p_path), this);
}

Ref<Image> Image::load_from_file(const String &p_path) {
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(ResourceUID::ensure_path(p_path), image);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), vformat("Failed to load image. Error %d", err));
	return image;
}

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	// The loaders take an int length; a larger buffer cannot be a file they read.
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	const Ref<Image> image = p_loader(p_array.ptr(), int(buffer_size));
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "The TGA module isn't enabled. Recompile the Orvid editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, "The BMP module isn't enabled. Recompile the Orvid editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, "The KTX module isn't enabled. Recompile the Orvid editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Orvid editor or export template binary with the `module_svg_enabled=yes` SCons option.");
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);
	const Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), int(buffer_size), p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharString utf8 = p_svg_str.utf8();
	Vector<uint8_t> bytes;
	bytes.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
	}
	return load_svg_from_buffer(bytes, p_scale);
}

Error Image::save_png(const String &p_path) const {
	if (!save_png_func) {
		return ERR_UNAVAILABLE;
	}
	return save_png_func(p_path, Ref<Image>((Image *)this));
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (!save_jpg_func) {
		return ERR_UNAVAILABLE;
	}
	return save_jpg_func(p_path, Ref<Image>((Image *)this), p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	if (!save_exr_func) {
		return ERR_UNAVAILABLE;
	}
	return save_exr_func(p_path, Ref<Image>((Image *)this), p_grayscale);
}

Error Image::save_webp(const String &p_path, const bool p_lossy, const float p_quality) const {
	if (!save_webp_func) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_func(p_path, Ref<Image>((Image *)this), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (!save_png_buffer_func) {
		return Vector<uint8_t>();
	}
	return save_png_buffer_func(Ref<Image>((Image *)this));
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (!save_jpg_buffer_func) {
		return Vector<uint8_t>();
	}
	return save_jpg_buffer_func(Ref<Image>((Image *)this), p_quality);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	if (!save_exr_buffer_func) {
		return Vector<uint8_t>();
	}
	return save_exr_buffer_func(Ref<Image>((Image *)this), p_grayscale);
}

Vector<uint8_t> Image::save_webp_to_buffer(const bool p_lossy, const float p_quality) const {
	if (!save_webp_buffer_func) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_buffer_func(Ref<Image>((Image *)this), p_lossy, p_quality);
}

// Compression.

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	// Declared with the default true by the rendering server; without settings the default holds.
	bool gpu_compress = true;
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		const Variant value = settings->get_setting_with_override("rendering/textures/vram_compression/compress_with_gpu");
		if (value.get_type() != Variant::NIL) {
			gpu_compress = value;
		}
	}

	switch (p_mode) {
		case COMPRESS_S3TC: {
			if (gpu_compress && _image_compress_bc_rd_func && _image_compress_bc_rd_func(this, p_channels) == OK) {
				return OK;
			}
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
		} break;
		case COMPRESS_ETC: {
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
		} break;
		case COMPRESS_ETC2: {
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
		} break;
		case COMPRESS_BPTC: {
			const bool hdr = format >= FORMAT_RF && format <= FORMAT_RGBE9995;
			if (gpu_compress && hdr && _image_compress_bptc_rd_func && _image_compress_bptc_rd_func(this, p_channels) == OK) {
				return OK;
			}
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels);
		} break;
		case COMPRESS_ASTC: {
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
		} break;
		default:
			// An unknown mode compressed nothing, so it is not reported as done.
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	return OK;
}

Error Image::decompress() {
	void (*decoder)(Image *) = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		decoder = _image_decompress_bc;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		decoder = _image_decompress_bptc;
	} else if (format == FORMAT_ETC) {
		decoder = _image_decompress_etc1;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		decoder = _image_decompress_etc2;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		decoder = _image_decompress_astc;
	}
	if (!decoder) {
		return ERR_UNAVAILABLE;
	}
	decoder(this);
	return OK;
}
