#pragma once

// Image: the engine's in-memory picture. One grid of pixels in one of 39 formats (17 uncompressed, 22
// block-compressed), optionally followed by its whole mipmap chain down to 1 × 1, all in one contiguous
// copy-on-write byte vector with no header and no gaps. Decoders, textures and stored resources rely on
// that byte layout exactly.
//
// Image knows no file format: codec modules plug in through the static hook slots below (loaders,
// savers, block compressors and decompressors, packers and unpackers), which are written only while
// modules initialise and uninitialise and read without locks. Every operation checks its preconditions
// first, reports a failed one and returns with the image unchanged: format, size, mipmap flag and data
// are always replaced together.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class Image;

typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_png, int p_size);
typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);
typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, const bool p_lossy, const float p_quality);
typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, const bool p_lossy, const float p_quality);
typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);

class Image : public Resource {
	OVCLASS(Image, Resource);

public:
	static constexpr int MAX_WIDTH = (1 << 24);
	static constexpr int MAX_HEIGHT = (1 << 24);
	static constexpr int MAX_PIXELS = 268435456;

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_MAX
	};

	enum Interpolation : int32_t {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum Image3DValidateError : int32_t {
		IMAGE_3D_VALID,
		IMAGE_3D_EMPTY_IMAGE,
		IMAGE_3D_MISSING_IMAGES,
		IMAGE_3D_TOO_MANY_IMAGES,
		IMAGE_3D_SIZE_MISMATCH,
		IMAGE_3D_FORMAT_MISMATCH,
		IMAGE_3D_HAS_MIPMAPS,
	};

	enum CompressMode : int32_t {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum CompressSource : int32_t {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX,
	};

	enum AlphaMode : int32_t {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND,
	};

	enum UsedChannels : int32_t {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum ASTCFormat : int32_t {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	static const char *format_names[FORMAT_MAX];

	// The codec hook slots, null until a module stores its function.
	static inline SavePNGFunc save_png_func = nullptr;
	static inline SaveJPGFunc save_jpg_func = nullptr;
	static inline SaveEXRFunc save_exr_func = nullptr;
	static inline SaveWebPFunc save_webp_func = nullptr;
	static inline SavePNGBufferFunc save_png_buffer_func = nullptr;
	static inline SaveJPGBufferFunc save_jpg_buffer_func = nullptr;
	static inline SaveEXRBufferFunc save_exr_buffer_func = nullptr;
	static inline SaveWebPBufferFunc save_webp_buffer_func = nullptr;

	static inline ImageMemLoadFunc _png_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _png_mem_unpacker_func = nullptr;
	static inline ImageMemLoadFunc _jpg_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _webp_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _tga_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _bmp_mem_loader_func = nullptr;
	static inline ScalableImageMemLoadFunc _svg_scalable_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _ktx_mem_loader_func = nullptr;

	static inline void (*_image_compress_bc_func)(Image *, UsedChannels) = nullptr;
	static inline void (*_image_compress_bptc_func)(Image *, UsedChannels) = nullptr;
	static inline void (*_image_compress_etc1_func)(Image *) = nullptr;
	static inline void (*_image_compress_etc2_func)(Image *, UsedChannels) = nullptr;
	static inline void (*_image_compress_astc_func)(Image *, ASTCFormat) = nullptr;
	static inline Error (*_image_compress_bptc_rd_func)(Image *, UsedChannels) = nullptr;
	static inline Error (*_image_compress_bc_rd_func)(Image *, UsedChannels) = nullptr;

	static inline void (*_image_decompress_bc)(Image *) = nullptr;
	static inline void (*_image_decompress_bptc)(Image *) = nullptr;
	static inline void (*_image_decompress_etc1)(Image *) = nullptr;
	static inline void (*_image_decompress_etc2)(Image *) = nullptr;
	static inline void (*_image_decompress_astc)(Image *) = nullptr;

	static inline Vector<uint8_t> (*webp_lossy_packer)(const Ref<Image> &p_image, float p_quality) = nullptr;
	static inline Vector<uint8_t> (*webp_lossless_packer)(const Ref<Image> &p_image) = nullptr;
	static inline Vector<uint8_t> (*png_packer)(const Ref<Image> &p_image) = nullptr;
	static inline Vector<uint8_t> (*basis_universal_packer)(const Ref<Image> &p_image, UsedChannels p_channels) = nullptr;
	static inline Ref<Image> (*webp_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*png_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*basis_universal_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*basis_universal_unpacker_ptr)(const uint8_t *p_data, int p_size) = nullptr;

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	// Level offset, byte count and dimensions with the smallest level edge clamped to the format's
	// block, the form every per-image offset query reports.
	void _get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_size, int &r_width, int &r_height) const;
	// Sets the five fields together, so that the size invariant holds after every operation.
	void _replace(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	bool _check_shape(int p_width, int p_height, Format p_format) const;
	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);

	// One 2 × 2 box reduction of a level into the next, by the format's own rule or, for the packed
	// 16-bit formats, through their colours.
	void _reduce_level(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height, bool p_renormalize);
	void _reduce_level_through_colors(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height);

	bool _can_modify(Format p_format) const;
	bool _check_turn() const;
	void _flip(bool p_horizontal);
	static void _copy_pixel(const uint8_t *p_src, int64_t p_src_index, uint8_t *p_dst, int64_t p_dst_index, int p_pixel_size);
	void _copy_rect(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void _blend_pixels(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void _repeat_pixel(uint8_t *p_bytes, int64_t p_start, int64_t p_count, const Color &p_color);

protected:
	static void _bind_methods();

public:
	// Pixel codecs over one level's bytes; p_ofs is the pixel index.
	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);

	static int get_format_pixel_size(Format p_format);
	static int get_format_pixel_rshift(Format p_format);
	static int get_format_block_size(Format p_format);
	static void get_format_min_pixel_size(Format p_format, int &r_w, int &r_h);
	static bool is_format_compressed(Format p_format) { return p_format > FORMAT_RGBE9995; }
	static String get_format_name(Format p_format);

	static int64_t _get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1, int *r_mm_width = nullptr, int *r_mm_height = nullptr);
	static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
	static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
	static int64_t get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h);

	static Image3DValidateError validate_3d_image(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_image_validation_error_text(Image3DValidateError p_error);

	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

	int get_width() const { return width; }
	int get_height() const { return height; }
	Size2i get_size() const { return Size2i(width, height); }
	Format get_format() const { return format; }
	bool has_mipmaps() const { return mipmaps; }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return format > FORMAT_RGBE9995; }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }

	int get_mipmap_count() const;
	int64_t get_mipmap_offset(int p_mipmap) const;
	void get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const;
	Ref<Image> get_image_from_mipmap(int p_mipmap) const;

	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void copy_internals_from(const Ref<Image> &p_image);
	Ref<Resource> duplicate(bool p_subresources = false) const override;

	Dictionary _get_data() const;
	void _set_data(const Dictionary &p_data);

	// Pixel access and conversion.
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Point2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Point2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }
	void convert(Format p_new_format);
	void convert_ra_rgba8_to_rg();

	// Resizing.
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);

	// Mipmaps.
	static void average_4_half(uint16_t &r_out, const uint16_t &p_a, const uint16_t &p_b, const uint16_t &p_c, const uint16_t &p_d);
	static void average_4_rgbe9995(uint32_t &r_out, const uint32_t &p_a, const uint32_t &p_b, const uint32_t &p_c, const uint32_t &p_d);
	static void renormalize_uint8(uint8_t *p_rgb);
	static void renormalize_float(float *p_rgb);
	static void renormalize_half(uint16_t *p_rgb);
	Error generate_mipmaps(bool p_renormalize = false);
	void shrink_x2();
	void clear_mipmaps();

	// Geometric editing of the base level.
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void crop(int p_width, int p_height);
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	Rect2i get_used_rect() const;
	Ref<Image> get_region(const Rect2i &p_region) const;
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);

	// Colour processing.
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void fix_alpha_edges();
	void premultiply_alpha();
	void srgb_to_linear();
	void linear_to_srgb();
	void normal_map_to_xy();
	Ref<Image> rgbe_to_srgb();
	void bump_map_to_normal_map(float p_bump_scale = 1.0);

	// Analysis used by compression and the encoders.
	AlphaMode detect_alpha() const;
	bool is_invisible() const;
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

	// Loading and saving through the codec slots.
	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);
	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);

	Error save_png(const String &p_path) const;
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Error save_webp(const String &p_path, const bool p_lossy = false, const float p_quality = 0.75) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Vector<uint8_t> save_webp_to_buffer(const bool p_lossy = false, const float p_quality = 0.75) const;

	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error decompress();

	Image() {}
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Decodes an encoded file in memory, trying the PNG, JPEG and WebP loaders in that order.
	Image(const uint8_t *p_mem_png_jpg, int p_len = -1);
	~Image() override {}
};

VARIANT_ENUM_CAST(Image::Format);
VARIANT_ENUM_CAST(Image::Interpolation);
VARIANT_ENUM_CAST(Image::Image3DValidateError);
VARIANT_ENUM_CAST(Image::CompressMode);
VARIANT_ENUM_CAST(Image::CompressSource);
VARIANT_ENUM_CAST(Image::UsedChannels);
VARIANT_ENUM_CAST(Image::AlphaMode);
VARIANT_ENUM_CAST(Image::ASTCFormat);
