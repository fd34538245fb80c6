#include "modules/basis_universal/image_basis_universal.h"
#include "modules/basis_universal/register_types.h"

#include "servers/rendering_server.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace test_image_basis_universal {

typedef std::vector<uint8_t> Bytes;

// A rendering server that supports the texture-compression families it is given and logs the queries.
class FamilyServer : public RenderingServer {
public:
	std::set<std::string> supported;
	mutable std::vector<std::string> asked;

	bool has_os_feature(const String &p_feature) const override {
		const std::string name = p_feature.utf8().get_data();
		asked.push_back(name);
		return supported.count(name) > 0;
	}
};

TEST(BasisUniversal, TargetFormatByKindAndFamilies) {
	const uint32_t all = BASIS_FEATURE_BPTC | BASIS_FEATURE_ASTC | BASIS_FEATURE_RGTC | BASIS_FEATURE_S3TC | BASIS_FEATURE_ETC2;
	const struct {
		uint32_t kind;
		uint32_t features;
		Image::Format expected;
	} cases[] = {
		{ 0, all, Image::FORMAT_RGTC_RG },
		{ 0, BASIS_FEATURE_S3TC | BASIS_FEATURE_ETC2, Image::FORMAT_DXT5_RA_AS_RG },
		{ 0, BASIS_FEATURE_ETC2 | BASIS_FEATURE_BPTC, Image::FORMAT_ETC2_RG11 },
		{ 0, BASIS_FEATURE_BPTC | BASIS_FEATURE_ASTC, Image::FORMAT_RGBA8 },
		{ 1, all, Image::FORMAT_BPTC_RGBA },
		{ 1, BASIS_FEATURE_ASTC | BASIS_FEATURE_S3TC, Image::FORMAT_ASTC_4x4 },
		{ 1, BASIS_FEATURE_S3TC | BASIS_FEATURE_RGTC, Image::FORMAT_DXT1 },
		{ 1, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RGB8 },
		{ 1, BASIS_FEATURE_RGTC, Image::FORMAT_RGBA8 },
		{ 2, all, Image::FORMAT_BPTC_RGBA },
		{ 2, BASIS_FEATURE_ASTC | BASIS_FEATURE_ETC2, Image::FORMAT_ASTC_4x4 },
		{ 2, BASIS_FEATURE_S3TC | BASIS_FEATURE_ETC2, Image::FORMAT_DXT5 },
		{ 2, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RGBA8 },
		{ 2, 0, Image::FORMAT_RGBA8 },
		{ 3, all, Image::FORMAT_DXT5_RA_AS_RG },
		{ 3, BASIS_FEATURE_ETC2 | BASIS_FEATURE_RGTC, Image::FORMAT_ETC2_RA_AS_RG },
		{ 3, BASIS_FEATURE_BPTC | BASIS_FEATURE_ASTC | BASIS_FEATURE_RGTC, Image::FORMAT_RGBA8 },
		{ 4, all, Image::FORMAT_RGTC_R },
		{ 4, BASIS_FEATURE_S3TC | BASIS_FEATURE_ETC2, Image::FORMAT_DXT1 },
		{ 4, BASIS_FEATURE_ETC2 | BASIS_FEATURE_BPTC, Image::FORMAT_ETC2_R11 },
		{ 4, BASIS_FEATURE_BPTC | BASIS_FEATURE_ASTC, Image::FORMAT_RGBA8 },
		{ 5, all, Image::FORMAT_BPTC_RGBFU },
		{ 5, BASIS_FEATURE_ASTC | BASIS_FEATURE_S3TC, Image::FORMAT_ASTC_4x4_HDR },
		{ 5, BASIS_FEATURE_RGTC | BASIS_FEATURE_S3TC | BASIS_FEATURE_ETC2, Image::FORMAT_RGBE9995 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(basis_universal_target_format(c.kind, c.features), c.expected) << "kind " << c.kind << ", families " << c.features;
	}
}

TEST(BasisUniversal, ModuleFillsAndClearsItsSlotsAtTheSceneLevel) {
	initialize_basis_universal_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(Image::basis_universal_unpacker, nullptr);
	initialize_basis_universal_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(Image::basis_universal_unpacker, &basis_universal_unpacker);
	EXPECT_EQ(Image::basis_universal_unpacker_ptr, &basis_universal_unpacker_ptr);
	EXPECT_EQ(Image::basis_universal_packer, nullptr);
	uninitialize_basis_universal_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(Image::basis_universal_unpacker, &basis_universal_unpacker);
	uninitialize_basis_universal_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(Image::basis_universal_unpacker, nullptr);
	EXPECT_EQ(Image::basis_universal_unpacker_ptr, nullptr);
}

TEST(BasisUniversal, PacksAreRefusedWithAReport) {
	FamilyServer server;
	server.supported = { "etc2" };
	const struct {
		const char *name;
		Bytes pack;
		const char *error;
		const char *message;
		bool asks_families;
	} cases[] = {
		{ "shorter than its kind", { 2, 0, 0 }, nullptr, "Cannot unpack invalid BasisUniversal data.", false },
		{ "kind above 5", { 6, 0, 0, 0, 's', 'B' }, "Method/function failed. Returning: Ref<Image>()", "", true },
		{ "a kind in range names the format it would take", { 2, 0, 0, 0, 's', 'B' }, nullptr,
		        "BasisUniversal: Cannot transcode to ETC2_RGBA8: this build has no Basis Universal transcoder.", true },
	};
	for (const auto &c : cases) {
		server.asked.clear();
		ReportCapture capture;
		Vector<uint8_t> pack;
		for (const uint8_t b : c.pack) {
			pack.push_back(b);
		}
		EXPECT_TRUE(basis_universal_unpacker(pack).is_null()) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		if (c.error) {
			EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
		}
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		const std::vector<std::string> order = { "bptc", "astc", "rgtc", "s3tc", "etc2" };
		EXPECT_EQ(server.asked, c.asks_families ? order : std::vector<std::string>()) << c.name;
	}
	ReportCapture capture;
	EXPECT_TRUE(basis_universal_unpacker_ptr(nullptr, 10).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot unpack invalid BasisUniversal data.");
}

} // namespace test_image_basis_universal
