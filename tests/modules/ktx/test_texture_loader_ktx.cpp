#include "modules/ktx/ktx_container.h"
#include "modules/ktx/register_types.h"
#include "modules/ktx/texture_loader_ktx.h"

#include "core/io/file_access_memory.h"
#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace test_ktx {

typedef std::vector<uint8_t> Bytes;

void put32(Bytes &r_out, uint32_t p_value, bool p_big_endian = false) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back((p_value >> (8 * (p_big_endian ? 3 - i : i))) & 0xff);
	}
}

void put64(Bytes &r_out, uint64_t p_value) {
	put32(r_out, uint32_t(p_value));
	put32(r_out, uint32_t(p_value >> 32));
}

struct KTX1Spec {
	uint32_t internal_format = 0x8058;
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t depth = 0;
	uint32_t layers = 0;
	uint32_t faces = 1;
	uint32_t type_size = 1;
	bool big_endian = false;
	std::vector<Bytes> levels;
};

// A KTX 1 file made by hand, with a few bytes of key/value data to skip.
Bytes make_ktx1(const KTX1Spec &p_spec) {
	Bytes out = { 0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n' };
	const bool be = p_spec.big_endian;
	put32(out, 0x04030201, be);
	for (uint32_t v : { 0x1401u, p_spec.type_size, 0x1908u, p_spec.internal_format, 0x1908u, p_spec.width, p_spec.height, p_spec.depth, p_spec.layers, p_spec.faces, uint32_t(p_spec.levels.size()), 8u }) {
		put32(out, v, be);
	}
	out.insert(out.end(), { 4, 0, 0, 0, 'k', 0, 'v', 0 });
	for (const Bytes &level : p_spec.levels) {
		put32(out, level.size(), be);
		for (uint32_t f = 0; f < (p_spec.faces == 6 ? 6u : 1u); f++) {
			out.insert(out.end(), level.begin(), level.end());
			out.resize((out.size() + 3) & ~size_t(3), 0);
		}
	}
	return out;
}

struct KTX2Spec {
	uint32_t vk_format = 37;
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t depth = 0;
	uint32_t layers = 0;
	uint32_t faces = 1;
	uint32_t supercompression = 0;
	uint8_t color_model = 1; // RGBSDA
	std::vector<Bytes> levels;
};

Bytes zstd_pack(const Bytes &p_bytes) {
	Bytes out(ZSTD_compressBound(p_bytes.size()));
	out.resize(ZSTD_compress(out.data(), out.size(), p_bytes.data(), p_bytes.size(), 3));
	return out;
}

Bytes zlib_pack(const Bytes &p_bytes) {
	uLongf size = compressBound(p_bytes.size());
	Bytes out(size);
	compress(out.data(), &size, p_bytes.data(), p_bytes.size());
	out.resize(size);
	return out;
}

// A KTX 2 file made by hand: header, level index, a small data format descriptor, then the levels,
// smallest first as the format stores them.
Bytes make_ktx2(const KTX2Spec &p_spec) {
	const uint32_t level_count = uint32_t(p_spec.levels.size());
	std::vector<Bytes> stored;
	for (const Bytes &level : p_spec.levels) {
		stored.push_back(p_spec.supercompression == 2 ? zstd_pack(level) : p_spec.supercompression == 3 ? zlib_pack(level) : level);
	}
	const uint32_t dfd_offset = 80 + 24 * level_count;
	const uint32_t dfd_length = 4 + 24;
	Bytes out = { 0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n' };
	for (uint32_t v : { p_spec.vk_format, 1u, p_spec.width, p_spec.height, p_spec.depth, p_spec.layers, p_spec.faces, level_count, p_spec.supercompression, dfd_offset, dfd_length, 0u, 0u }) {
		put32(out, v);
	}
	put64(out, 0);
	put64(out, 0);
	uint64_t offset = dfd_offset + dfd_length;
	std::vector<uint64_t> offsets(level_count);
	for (uint32_t i = level_count; i-- > 0;) {
		offsets[i] = offset;
		offset += stored[i].size();
	}
	for (uint32_t i = 0; i < level_count; i++) {
		put64(out, offsets[i]);
		put64(out, stored[i].size());
		put64(out, p_spec.levels[i].size());
	}
	put32(out, dfd_length);
	put32(out, 0);
	put32(out, 2 | (24 << 16));
	out.insert(out.end(), { p_spec.color_model, 1, 2, 0 });
	out.resize(out.size() + 12, 0);
	for (uint32_t i = level_count; i-- > 0;) {
		out.insert(out.end(), stored[i].begin(), stored[i].end());
	}
	return out;
}

Ref<Image> load(const Bytes &p_file, Error *r_error = nullptr) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	if (file->open_custom(p_file.data(), p_file.size()) != OK) {
		return Ref<Image>();
	}
	return load_from_file_access(file, r_error);
}

Bytes bytes_of(const Ref<Image> &p_image) {
	return Bytes(p_image->ptr(), p_image->ptr() + p_image->get_data_size());
}

Bytes sequence(size_t p_size, uint8_t p_start = 0) {
	Bytes out(p_size);
	for (size_t i = 0; i < p_size; i++) {
		out[i] = uint8_t(p_start + i * 7);
	}
	return out;
}

TEST(KTXLoad, FormatsMapFromBothTables) {
	const Bytes srgb = { 0, 10, 128, 200, 255, 64, 188, 255 };
	// sRGB 128 is about 21.6 % of linear light, 188 about 50.3 %, 64 about 5.1 %, 10 about 0.3 %.
	const Bytes linear = { 0, 0, 55, 200, 255, 13, 128, 255 };
	const struct {
		const char *name;
		Bytes file;
		Image::Format format;
		Bytes pixels;
	} cases[] = {
		{ "KTX1 LUMINANCE", make_ktx1({ .internal_format = 0x1909, .width = 2, .levels = { { 5, 6 } } }), Image::FORMAT_L8, { 5, 6 } },
		{ "KTX1 R8", make_ktx1({ .internal_format = 0x8229, .width = 2, .levels = { { 5, 6 } } }), Image::FORMAT_R8, { 5, 6 } },
		{ "KTX1 SRGB8_ALPHA8 to linear", make_ktx1({ .internal_format = 0x8C43, .width = 2, .levels = { srgb } }), Image::FORMAT_RGBA8, linear },
		{ "KTX1 plain ASTC 4x4 is LDR", make_ktx1({ .internal_format = 0x93B0, .width = 4, .height = 4, .levels = { sequence(16) } }), Image::FORMAT_ASTC_4x4, sequence(16) },
		{ "KTX2 R8G8B8A8_SRGB to linear", make_ktx2({ .vk_format = 43, .width = 2, .levels = { srgb } }), Image::FORMAT_RGBA8, linear },
		{ "KTX2 R8G8B8A8_UINT unchanged", make_ktx2({ .vk_format = 41, .width = 2, .levels = { srgb } }), Image::FORMAT_RGBA8, srgb },
		{ "KTX2 R8G8_UNORM as luminance", make_ktx2({ .vk_format = 16, .levels = { { 9, 8 } } }), Image::FORMAT_LA8, { 9, 8 } },
		{ "KTX2 ASTC 4x4 sRGB", make_ktx2({ .vk_format = 158, .width = 4, .height = 4, .levels = { sequence(16) } }), Image::FORMAT_ASTC_4x4, sequence(16) },
		{ "KTX2 ASTC 4x4 UNORM is LDR", make_ktx2({ .vk_format = 157, .width = 4, .height = 4, .levels = { sequence(16) } }), Image::FORMAT_ASTC_4x4, sequence(16) },
		{ "KTX2 ASTC 4x4 SFLOAT is HDR", make_ktx2({ .vk_format = 1000066000, .width = 4, .height = 4, .levels = { sequence(16) } }), Image::FORMAT_ASTC_4x4_HDR, sequence(16) },
		{ "KTX2 ASTC 8x8 sRGB", make_ktx2({ .vk_format = 172, .width = 8, .height = 8, .levels = { sequence(16) } }), Image::FORMAT_ASTC_8x8, sequence(16) },
		{ "KTX2 BC6H signed", make_ktx2({ .vk_format = 144, .width = 4, .height = 4, .levels = { sequence(16) } }), Image::FORMAT_BPTC_RGBF, sequence(16) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Error err = FAILED;
		const Ref<Image> image = load(c.file, &err);
		ASSERT_TRUE(image.is_valid());
		EXPECT_EQ(err, OK);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(bytes_of(image), c.pixels);
	}
}

TEST(KTXLoad, LevelsAreCheckedAgainstTheirUnpaddedSizes) {
	// 5 × 5 DXT1: level 0 is 2 × 2 blocks of 8 bytes.
	const Bytes dxt1_level0 = sequence(32);
	// A full chain of an 8 × 4 RGBA8 texture: 8×4, 4×2, 2×1, 1×1.
	const std::vector<Bytes> chain = { sequence(128), sequence(32, 1), sequence(8, 2), sequence(4, 3) };
	std::vector<Bytes> bad_level_2 = chain;
	bad_level_2[2].resize(12);
	const std::vector<Bytes> partial = { chain[0], chain[1] };
	Bytes all;
	for (const Bytes &level : chain) {
		all.insert(all.end(), level.begin(), level.end());
	}
	const struct {
		const char *name;
		Bytes file;
		bool mipmaps;
		Bytes pixels;
		const char *message;
	} cases[] = {
		{ "5 x 5 DXT1 with 32 bytes", make_ktx1({ .internal_format = 0x83F0, .width = 5, .height = 5, .levels = { dxt1_level0 } }), false, dxt1_level0, nullptr },
		{ "5 x 5 DXT1 with 24 bytes", make_ktx1({ .internal_format = 0x83F0, .width = 5, .height = 5, .levels = { sequence(24) } }), false, {}, "Unsupported padded KTX texture file." },
		// KTX 1 pads RGB rows to 4 bytes: a 1-pixel-wide RGB8 level of 4 bytes is not the image's layout.
		{ "padded RGB8 row", make_ktx1({ .internal_format = 0x8051, .levels = { { 1, 2, 3, 0 } } }), false, {}, "Unsupported padded KTX texture file." },
		{ "full chain", make_ktx2({ .width = 8, .height = 4, .levels = chain }), true, all, nullptr },
		{ "full chain, zstd", make_ktx2({ .width = 8, .height = 4, .supercompression = 2, .levels = chain }), true, all, nullptr },
		{ "full chain, zlib", make_ktx2({ .width = 8, .height = 4, .supercompression = 3, .levels = chain }), true, all, nullptr },
		{ "level 2 of the wrong size", make_ktx2({ .width = 8, .height = 4, .levels = bad_level_2 }), false, chain[0], nullptr },
		{ "chain stopping at level 1", make_ktx1({ .width = 8, .height = 4, .levels = partial }), false, {}, "Incomplete mipmap chain in KTX texture file." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		const Ref<Image> image = load(c.file);
		if (c.message) {
			EXPECT_TRUE(image.is_null());
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, c.message);
			continue;
		}
		ASSERT_TRUE(image.is_valid());
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(image->has_mipmaps(), c.mipmaps);
		EXPECT_EQ(bytes_of(image), c.pixels);
	}
}

TEST(KTXLoad, UnsupportedAndBrokenFilesAreRefusedWithTheirMessages) {
	const Bytes rgba = sequence(4);
	Bytes cut = make_ktx2({ .width = 8, .height = 4, .levels = { sequence(128) } });
	cut.resize(cut.size() - 1);
	Bytes bad_zstd = make_ktx2({ .width = 2, .supercompression = 2, .levels = { sequence(8) } });
	const Bytes zstd_magic = { 0x28, 0xB5, 0x2F, 0xFD };
	std::search(bad_zstd.begin(), bad_zstd.end(), zstd_magic.begin(), zstd_magic.end())[1] ^= 0xFF;
	// A level index entry claiming an offset far past the end of the file.
	Bytes far_level = make_ktx2({ .levels = { rgba } });
	far_level[80 + 7] = 0x7F;
	const struct {
		const char *name;
		Bytes file;
		std::string message;
	} cases[] = {
		{ "not KTX", Bytes{ 'K', 'T', 'X' }, "Invalid or unsupported KTX texture file." },
		{ "level cut short", cut, "Invalid or unsupported KTX texture file." },
		{ "level outside the file", far_level, "Invalid or unsupported KTX texture file." },
		{ "zstd data that do not unpack", bad_zstd, "Invalid or unsupported KTX texture file." },
		{ "65536 x 65537", make_ktx2({ .width = 65536, .height = 65537, .levels = { rgba } }), "Invalid or unsupported KTX texture file." },
		{ "1D", make_ktx1({ .height = 0, .levels = { rgba } }), "Unsupported non-2D KTX texture file." },
		{ "3D", make_ktx2({ .depth = 2, .levels = { sequence(8) } }), "Unsupported non-2D KTX texture file." },
		{ "cube map", make_ktx1({ .faces = 6, .levels = { rgba } }), "Unsupported cube map KTX texture file." },
		{ "array", make_ktx2({ .layers = 2, .levels = { sequence(8) } }), "Unsupported array KTX texture file." },
		{ "KTX1 format not in the table", make_ktx1({ .internal_format = 0x8C40, .levels = { rgba } }), "Unsupported format 35904 of KTX1 texture file." },
		{ "KTX2 format not in the table", make_ktx2({ .vk_format = 38, .levels = { rgba } }), "Unsupported format 38 of KTX2 texture file." },
		{ "undefined format, not transcodable", make_ktx2({ .vk_format = 0, .levels = { rgba } }), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file." },
		{ "Basis payload", make_ktx2({ .vk_format = 0, .supercompression = 1, .levels = { rgba } }), "Failed to transcode KTX2 texture file." },
		{ "UASTC payload", make_ktx2({ .vk_format = 0, .color_model = 166, .levels = { sequence(16) } }), "Failed to transcode KTX2 texture file." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		Error err = ERR_BUSY;
		EXPECT_TRUE(load(c.file, &err).is_null());
		EXPECT_EQ(err, ERR_BUSY);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
}

TEST(KTXLoad, BigEndianFilesAreSwapped) {
	// Two half floats, 1.0 and -2.0, stored big-endian.
	const Ref<Image> image = load(make_ktx1({ .internal_format = 0x822D, .width = 2, .type_size = 2, .big_endian = true, .levels = { { 0x3C, 0x00, 0xC0, 0x00 } } }));
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_format(), Image::FORMAT_RH);
	EXPECT_EQ(bytes_of(image), Bytes({ 0x00, 0x3C, 0x00, 0xC0 }));
}

class KTXModuleTest : public io_test::FileTest {
protected:
	void SetUp() override {
		io_test::FileTest::SetUp();
		initialize_ktx_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	}
	void TearDown() override {
		uninitialize_ktx_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		io_test::FileTest::TearDown();
		Image::_ktx_mem_loader_func = nullptr;
	}
};

TEST_F(KTXModuleTest, TheBufferHookAndTheResourceLoader) {
	const Bytes file = make_ktx2({ .vk_format = 9, .width = 3, .levels = { { 1, 2, 3 } } });
	Vector<uint8_t> buffer;
	buffer.resize(file.size());
	memcpy(buffer.ptrw(), file.data(), file.size());
	Ref<Image> image;
	image.instantiate();
	ASSERT_EQ(image->load_ktx_from_buffer(buffer), OK);
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(bytes_of(image), Bytes({ 1, 2, 3 }));
	{
		ReportCapture capture;
		buffer.set(1, 'X');
		EXPECT_EQ(image->load_ktx_from_buffer(buffer), ERR_PARSE_ERROR);
		EXPECT_EQ(image->get_width(), 3);
	}

	Ref<ResourceFormatKTX> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "ktx");
	EXPECT_EQ(extensions.back()->get(), "ktx2");
	EXPECT_EQ(loader->get_resource_type("res://a/b.KTX2"), "ImageTexture");
	EXPECT_EQ(loader->get_resource_type("res://a/b.ktx"), "ImageTexture");
	EXPECT_EQ(loader->get_resource_type("res://a/b.png"), "");

	Error err = OK;
	EXPECT_TRUE(loader->load(path("missing.ktx2"), "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	io_test::write_bytes(native("broken.ktx2"), { 1, 2, 3 });
	ReportCapture capture;
	EXPECT_TRUE(loader->load(path("broken.ktx2"), "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Invalid image: null");
}

} // namespace test_ktx
