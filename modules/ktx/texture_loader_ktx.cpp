#include "modules/ktx/texture_loader_ktx.h"

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "modules/ktx/ktx_container.h"

namespace {

struct FormatEntry {
	uint32_t value;
	Image::Format format;
	bool srgb;
};

// The OpenGL internal formats of KTX 1. The plain ASTC forms are low dynamic range: the same GL value
// covers both profiles, and a file that does not say otherwise is LDR.
const FormatEntry KTX1_FORMATS[] = {
	{ 0x1909, Image::FORMAT_L8, false }, // LUMINANCE
	{ 0x190A, Image::FORMAT_LA8, false }, // LUMINANCE_ALPHA
	{ 0x8051, Image::FORMAT_RGB8, false }, // RGB8
	{ 0x8056, Image::FORMAT_RGBA4444, false }, // RGBA4
	{ 0x8058, Image::FORMAT_RGBA8, false }, // RGBA8
	{ 0x8229, Image::FORMAT_R8, false }, // R8
	{ 0x822B, Image::FORMAT_RG8, false }, // RG8
	{ 0x822D, Image::FORMAT_RH, false }, // R16F
	{ 0x822E, Image::FORMAT_RF, false }, // R32F
	{ 0x822F, Image::FORMAT_RGH, false }, // RG16F
	{ 0x8230, Image::FORMAT_RGF, false }, // RG32F
	{ 0x8232, Image::FORMAT_R8, false }, // R8UI
	{ 0x83F0, Image::FORMAT_DXT1, false }, // COMPRESSED_RGB_S3TC_DXT1
	{ 0x83F1, Image::FORMAT_DXT1, false }, // COMPRESSED_RGBA_S3TC_DXT1
	{ 0x83F2, Image::FORMAT_DXT3, false }, // COMPRESSED_RGBA_S3TC_DXT3
	{ 0x83F3, Image::FORMAT_DXT5, false }, // COMPRESSED_RGBA_S3TC_DXT5
	{ 0x8814, Image::FORMAT_RGBAF, false }, // RGBA32F
	{ 0x8815, Image::FORMAT_RGBF, false }, // RGB32F
	{ 0x881A, Image::FORMAT_RGBAH, false }, // RGBA16F
	{ 0x881B, Image::FORMAT_RGBH, false }, // RGB16F
	{ 0x8C3D, Image::FORMAT_RGBE9995, false }, // RGB9_E5
	{ 0x8C41, Image::FORMAT_RGB8, true }, // SRGB8
	{ 0x8C43, Image::FORMAT_RGBA8, true }, // SRGB8_ALPHA8
	{ 0x8D62, Image::FORMAT_RGB565, false }, // RGB565
	{ 0x8D64, Image::FORMAT_ETC, false }, // ETC1_RGB8
	{ 0x8DBB, Image::FORMAT_RGTC_R, false }, // COMPRESSED_RED_RGTC1
	{ 0x8DBD, Image::FORMAT_RGTC_RG, false }, // COMPRESSED_RG_RGTC2
	{ 0x8E8C, Image::FORMAT_BPTC_RGBA, false }, // COMPRESSED_RGBA_BPTC_UNORM
	{ 0x8E8F, Image::FORMAT_BPTC_RGBFU, false }, // COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT
	{ 0x9270, Image::FORMAT_ETC2_R11, false }, // COMPRESSED_R11_EAC
	{ 0x9272, Image::FORMAT_ETC2_RG11, false }, // COMPRESSED_RG11_EAC
	{ 0x9274, Image::FORMAT_ETC2_RGB8, false }, // COMPRESSED_RGB8_ETC2
	{ 0x9278, Image::FORMAT_ETC2_RGBA8, false }, // COMPRESSED_RGBA8_ETC2_EAC
	{ 0x93B0, Image::FORMAT_ASTC_4x4, false }, // COMPRESSED_RGBA_ASTC_4x4
	{ 0x93B7, Image::FORMAT_ASTC_8x8, false }, // COMPRESSED_RGBA_ASTC_8x8
	{ 0x93D0, Image::FORMAT_ASTC_4x4, false }, // COMPRESSED_SRGB8_ALPHA8_ASTC_4x4
	{ 0x93D7, Image::FORMAT_ASTC_8x8, false }, // COMPRESSED_SRGB8_ALPHA8_ASTC_8x8
};

// The Vulkan formats of KTX 2. UNORM ASTC is low dynamic range; only the SFLOAT forms are HDR.
const FormatEntry KTX2_FORMATS[] = {
	{ 2, Image::FORMAT_RGBA4444, false }, // R4G4B4A4_UNORM_PACK16
	{ 4, Image::FORMAT_RGB565, false }, // R5G6B5_UNORM_PACK16
	{ 9, Image::FORMAT_L8, false }, // R8_UNORM
	{ 13, Image::FORMAT_R8, false }, // R8_UINT
	{ 16, Image::FORMAT_LA8, false }, // R8G8_UNORM
	{ 20, Image::FORMAT_RG8, false }, // R8G8_UINT
	{ 27, Image::FORMAT_RGB8, false }, // R8G8B8_UINT
	{ 29, Image::FORMAT_RGB8, true }, // R8G8B8_SRGB
	{ 37, Image::FORMAT_RGBA8, false }, // R8G8B8A8_UNORM
	{ 41, Image::FORMAT_RGBA8, false }, // R8G8B8A8_UINT
	{ 43, Image::FORMAT_RGBA8, true }, // R8G8B8A8_SRGB
	{ 76, Image::FORMAT_RH, false }, // R16_SFLOAT
	{ 83, Image::FORMAT_RGH, false }, // R16G16_SFLOAT
	{ 90, Image::FORMAT_RGBH, false }, // R16G16B16_SFLOAT
	{ 97, Image::FORMAT_RGBAH, false }, // R16G16B16A16_SFLOAT
	{ 100, Image::FORMAT_RF, false }, // R32_SFLOAT
	{ 103, Image::FORMAT_RGF, false }, // R32G32_SFLOAT
	{ 106, Image::FORMAT_RGBF, false }, // R32G32B32_SFLOAT
	{ 109, Image::FORMAT_RGBAF, false }, // R32G32B32A32_SFLOAT
	{ 123, Image::FORMAT_RGBE9995, false }, // E5B9G9R9_UFLOAT_PACK32
	{ 131, Image::FORMAT_DXT1, false }, // BC1_RGB_UNORM_BLOCK
	{ 133, Image::FORMAT_DXT1, false }, // BC1_RGBA_UNORM_BLOCK
	{ 135, Image::FORMAT_DXT3, false }, // BC2_UNORM_BLOCK
	{ 137, Image::FORMAT_DXT5, false }, // BC3_UNORM_BLOCK
	{ 139, Image::FORMAT_RGTC_R, false }, // BC4_UNORM_BLOCK
	{ 141, Image::FORMAT_RGTC_RG, false }, // BC5_UNORM_BLOCK
	{ 143, Image::FORMAT_BPTC_RGBFU, false }, // BC6H_UFLOAT_BLOCK
	{ 144, Image::FORMAT_BPTC_RGBF, false }, // BC6H_SFLOAT_BLOCK
	{ 145, Image::FORMAT_BPTC_RGBA, false }, // BC7_UNORM_BLOCK
	{ 147, Image::FORMAT_ETC2_RGB8, false }, // ETC2_R8G8B8_UNORM_BLOCK
	{ 151, Image::FORMAT_ETC2_RGBA8, false }, // ETC2_R8G8B8A8_UNORM_BLOCK
	{ 153, Image::FORMAT_ETC2_R11, false }, // EAC_R11_UNORM_BLOCK
	{ 155, Image::FORMAT_ETC2_RG11, false }, // EAC_R11G11_UNORM_BLOCK
	{ 157, Image::FORMAT_ASTC_4x4, false }, // ASTC_4x4_UNORM_BLOCK
	{ 158, Image::FORMAT_ASTC_4x4, false }, // ASTC_4x4_SRGB_BLOCK
	{ 171, Image::FORMAT_ASTC_8x8, false }, // ASTC_8x8_UNORM_BLOCK
	{ 172, Image::FORMAT_ASTC_8x8, false }, // ASTC_8x8_SRGB_BLOCK
	{ 1000066000, Image::FORMAT_ASTC_4x4_HDR, false }, // ASTC_4x4_SFLOAT_BLOCK
	{ 1000066007, Image::FORMAT_ASTC_8x8_HDR, false }, // ASTC_8x8_SFLOAT_BLOCK
};

template <size_t N>
const FormatEntry *find_format(const FormatEntry (&p_table)[N], uint32_t p_value) {
	for (const FormatEntry &entry : p_table) {
		if (entry.value == p_value) {
			return &entry;
		}
	}
	return nullptr;
}

// How many of the container's levels make the image: all when every level has the unpadded size the
// format gives, level 0 alone when a later one does not, none when level 0 does not.
uint32_t count_levels(const KTXContainer &p_ktx, Image::Format p_format) {
	const int pixel_size = Image::get_format_pixel_size(p_format);
	const int pixel_rshift = Image::get_format_pixel_rshift(p_format);
	const int block = Image::get_format_block_size(p_format);
	int min_w, min_h;
	Image::get_format_min_pixel_size(p_format, min_w, min_h);
	int64_t w = p_ktx.width;
	int64_t h = p_ktx.height;
	for (uint32_t i = 0; i < p_ktx.get_level_count(); i++) {
		const int64_t bw = (w + block - 1) / block * block;
		const int64_t bh = (h + block - 1) / block * block;
		const uint64_t expected = uint64_t(bw * pixel_size * bh) >> pixel_rshift;
		if (expected != p_ktx.get_level(i).size) {
			return i == 0 ? 0 : 1;
		}
		w = MAX(w >> 1, int64_t(min_w));
		h = MAX(h >> 1, int64_t(min_h));
	}
	return p_ktx.get_level_count();
}

// sRGB-encoded 8-bit colour channels to linear, alpha untouched, over every level. Truncated from the
// exact curve, with 255 kept at 255.
void srgb_to_linear(const Ref<Image> &p_image) {
	uint8_t table[256];
	for (int c = 0; c < 256; c++) {
		const double v = c / 255.0;
		const double linear = v <= 0.04045 ? v / 12.92 : Math::pow((v + 0.055) / 1.055, 2.4);
		table[c] = c == 255 ? 255 : uint8_t(linear * 255.0);
	}
	const int channels = p_image->get_format() == Image::FORMAT_RGBA8 ? 4 : 3;
	Vector<uint8_t> data = p_image->get_data();
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < data.size(); i++) {
		if (i % channels < 3) {
			w[i] = table[w[i]];
		}
	}
	p_image->set_data(p_image->get_width(), p_image->get_height(), p_image->has_mipmaps(), p_image->get_format(), data);
}

} // namespace

Ref<Image> load_from_file_access(Ref<FileAccess> p_file, Error *r_error) {
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Image>());
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	const uint64_t size = length > position ? length - position : 0;
	Vector<uint8_t> bytes;
	ERR_FAIL_COND_V_MSG(bytes.resize(size) != OK, Ref<Image>(), "Invalid or unsupported KTX texture file.");
	// A short read ends the container where the bytes that arrived end: nothing is read from memory the
	// file did not fill.
	const int64_t read = size > 0 ? p_file->get_buffer(bytes.ptrw(), size) : 0;
	const uint64_t got = read > 0 ? MIN(uint64_t(read), size) : 0;

	KTXContainer ktx;
	ERR_FAIL_COND_V_MSG(ktx.parse(bytes.ptr(), got) != OK, Ref<Image>(), "Invalid or unsupported KTX texture file.");
	bytes.clear();
	ERR_FAIL_COND_V_MSG(ktx.get_dimensions() != 2, Ref<Image>(), "Unsupported non-2D KTX texture file.");
	ERR_FAIL_COND_V_MSG(ktx.is_cubemap(), Ref<Image>(), "Unsupported cube map KTX texture file.");
	ERR_FAIL_COND_V_MSG(ktx.is_array(), Ref<Image>(), "Unsupported array KTX texture file.");

	const FormatEntry *entry;
	if (ktx.version == KTXContainer::KTX2) {
		if (ktx.vk_format == 0) {
			ERR_FAIL_COND_V_MSG(!ktx.needs_transcoding(), Ref<Image>(), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file.");
			ERR_FAIL_V_MSG(Ref<Image>(), "Failed to transcode KTX2 texture file.");
		}
		entry = find_format(KTX2_FORMATS, ktx.vk_format);
		ERR_FAIL_NULL_V_MSG(entry, Ref<Image>(), vformat("Unsupported format %d of KTX2 texture file.", ktx.vk_format));
	} else {
		entry = find_format(KTX1_FORMATS, ktx.gl_internal_format);
		ERR_FAIL_NULL_V_MSG(entry, Ref<Image>(), vformat("Unsupported format %d of KTX1 texture file.", ktx.gl_internal_format));
	}

	const uint32_t level_count = count_levels(ktx, entry->format);
	ERR_FAIL_COND_V_MSG(level_count == 0, Ref<Image>(), "Unsupported padded KTX texture file.");
	Vector<uint8_t> image_data;
	uint64_t total = 0;
	for (uint32_t i = 0; i < level_count; i++) {
		total += ktx.get_level(i).size;
	}
	// A chain that stops before the smallest level is not an image's mipmap layout.
	const bool mipmaps = level_count > 1;
	ERR_FAIL_COND_V_MSG(mipmaps && int64_t(total) != Image::get_image_data_size(ktx.width, ktx.height, entry->format, true), Ref<Image>(), "Incomplete mipmap chain in KTX texture file.");
	ERR_FAIL_COND_V_MSG(image_data.resize(total) != OK, Ref<Image>(), "Invalid KTX texture file.");
	uint64_t offset = 0;
	for (uint32_t i = 0; i < level_count; i++) {
		const KTXContainer::Level &level = ktx.get_level(i);
		memcpy(image_data.ptrw() + offset, ktx.get_data() + level.offset, level.size);
		offset += level.size;
	}

	const Ref<Image> image = Image::create_from_data(ktx.width, ktx.height, mipmaps, entry->format, image_data);
	ERR_FAIL_COND_V_MSG(image.is_null() || image->is_empty(), Ref<Image>(), "Invalid KTX texture file.");
	if (entry->srgb) {
		srgb_to_linear(image);
	}
	if (r_error) {
		*r_error = OK;
	}
	return image;
}

Ref<Image> _ktx_mem_loader_func(const uint8_t *p_ktx, int p_size) {
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	ERR_FAIL_COND_V(p_size < 0, Ref<Image>());
	const Error open_memfile_error = memfile->open_custom(p_ktx, p_size);
	ERR_FAIL_COND_V_MSG(open_memfile_error, Ref<Image>(), "Could not create memfile for KTX image buffer.");
	Error err = FAILED;
	const Ref<Image> image = load_from_file_access(memfile, &err);
	ERR_FAIL_COND_V(err != OK, Ref<Image>());
	return image;
}

Ref<Resource> ResourceFormatKTX::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err;
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Unable to open KTX texture file '" + p_path + "'.");
	const Ref<Image> image = load_from_file_access(f, r_error);
	ERR_FAIL_COND_V_MSG(image.is_null(), Ref<Resource>(), "Invalid image: null");
	// Textures are reached by name: the loader serves whatever image texture class is registered.
	Object *texture = ClassDB::instantiate("ImageTexture");
	if (texture == nullptr) {
		if (r_error) {
			*r_error = ERR_UNAVAILABLE;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), "No ImageTexture class is registered to hold the KTX texture.");
	}
	Ref<Resource> resource = Object::cast_to<Resource>(texture);
	ERR_FAIL_COND_V(resource.is_null(), Ref<Resource>());
	resource->call("set_image", image);
	return resource;
}

void ResourceFormatKTX::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ktx");
	p_extensions->push_back("ktx2");
}

bool ResourceFormatKTX::handles_type(const String &p_type) const {
	return ClassDB::is_parent_class(p_type, "Texture2D");
}

String ResourceFormatKTX::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "ktx" || extension == "ktx2") {
		return "ImageTexture";
	}
	return "";
}

ResourceFormatKTX::ResourceFormatKTX() {
	Image::_ktx_mem_loader_func = _ktx_mem_loader_func;
}
