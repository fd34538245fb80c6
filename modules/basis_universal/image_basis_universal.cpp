#include "modules/basis_universal/image_basis_universal.h"

#include "servers/rendering_server.h"

namespace {

struct TargetRow {
	uint32_t kind;
	uint32_t feature; // 0: the row taken when no earlier row of the kind matched.
	Image::Format format;
};

// The first row of the pack's kind whose family is supported wins.
const TargetRow TARGET_ROWS[] = {
	{ 0, BASIS_FEATURE_RGTC, Image::FORMAT_RGTC_RG },
	{ 0, BASIS_FEATURE_S3TC, Image::FORMAT_DXT5_RA_AS_RG },
	{ 0, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RG11 },
	{ 0, 0, Image::FORMAT_RGBA8 },
	{ 1, BASIS_FEATURE_BPTC, Image::FORMAT_BPTC_RGBA },
	{ 1, BASIS_FEATURE_ASTC, Image::FORMAT_ASTC_4x4 },
	{ 1, BASIS_FEATURE_S3TC, Image::FORMAT_DXT1 },
	{ 1, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RGB8 },
	{ 1, 0, Image::FORMAT_RGBA8 },
	{ 2, BASIS_FEATURE_BPTC, Image::FORMAT_BPTC_RGBA },
	{ 2, BASIS_FEATURE_ASTC, Image::FORMAT_ASTC_4x4 },
	{ 2, BASIS_FEATURE_S3TC, Image::FORMAT_DXT5 },
	{ 2, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RGBA8 },
	{ 2, 0, Image::FORMAT_RGBA8 },
	{ 3, BASIS_FEATURE_S3TC, Image::FORMAT_DXT5_RA_AS_RG },
	{ 3, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_RA_AS_RG },
	{ 3, 0, Image::FORMAT_RGBA8 },
	{ 4, BASIS_FEATURE_RGTC, Image::FORMAT_RGTC_R },
	{ 4, BASIS_FEATURE_S3TC, Image::FORMAT_DXT1 },
	{ 4, BASIS_FEATURE_ETC2, Image::FORMAT_ETC2_R11 },
	{ 4, 0, Image::FORMAT_RGBA8 },
	{ 5, BASIS_FEATURE_BPTC, Image::FORMAT_BPTC_RGBFU },
	{ 5, BASIS_FEATURE_ASTC, Image::FORMAT_ASTC_4x4_HDR },
	{ 5, 0, Image::FORMAT_RGBE9995 },
};

uint32_t supported_features() {
	const RenderingServer *server = RenderingServer::get_singleton();
	if (!server) {
		return 0;
	}
	// Asked once each, in this order.
	const struct {
		const char *name;
		uint32_t bit;
	} families[] = { { "bptc", BASIS_FEATURE_BPTC }, { "astc", BASIS_FEATURE_ASTC }, { "rgtc", BASIS_FEATURE_RGTC }, { "s3tc", BASIS_FEATURE_S3TC }, { "etc2", BASIS_FEATURE_ETC2 } };
	uint32_t features = 0;
	for (const auto &family : families) {
		if (server->has_os_feature(family.name)) {
			features |= family.bit;
		}
	}
	return features;
}

} // namespace

Image::Format basis_universal_target_format(uint32_t p_kind, uint32_t p_features) {
	for (const TargetRow &row : TARGET_ROWS) {
		if (row.kind == p_kind && (row.feature == 0 || (p_features & row.feature))) {
			return row.format;
		}
	}
	return Image::FORMAT_MAX;
}

Ref<Image> basis_universal_unpacker_ptr(const uint8_t *p_data, int p_size) {
	ERR_FAIL_NULL_V_MSG(p_data, Ref<Image>(), "Cannot unpack invalid BasisUniversal data.");
	ERR_FAIL_COND_V_MSG(p_size < 4, Ref<Image>(), "Cannot unpack invalid BasisUniversal data.");
	const uint32_t features = supported_features();
	const uint32_t kind = uint32_t(p_data[0]) | (uint32_t(p_data[1]) << 8) | (uint32_t(p_data[2]) << 16) | (uint32_t(p_data[3]) << 24);
	if (kind > 5) {
		ERR_FAIL_V(Ref<Image>());
	}
	const Image::Format format = basis_universal_target_format(kind, features);
	ERR_FAIL_V_MSG(Ref<Image>(), vformat("BasisUniversal: Cannot transcode to %s: this build has no Basis Universal transcoder.", Image::get_format_name(format)));
}

Ref<Image> basis_universal_unpacker(const Vector<uint8_t> &p_buffer) {
	return basis_universal_unpacker_ptr(p_buffer.ptr(), p_buffer.size());
}
