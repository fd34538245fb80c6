#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_hashing_context {

PackedByteArray bytes(const char *p_text) {
	return String(p_text).to_utf8_buffer();
}

TEST(HashingContext, PiecesHashLikeTheWhole) {
	struct Case {
		HashingContext::HashType type;
		int size;
	};
	for (const Case &c : { Case{ HashingContext::HASH_MD5, 16 }, Case{ HashingContext::HASH_SHA1, 20 }, Case{ HashingContext::HASH_SHA256, 32 } }) {
		Ref<HashingContext> ctx;
		ctx.instantiate();
		ASSERT_EQ(ctx->start(c.type), OK);
		EXPECT_EQ(ctx->update(bytes("ab")), OK);
		EXPECT_EQ(ctx->update(bytes("c")), OK);
		const PackedByteArray pieces = ctx->finish();
		ASSERT_EQ(pieces.size(), c.size);

		// The object is idle again and hashes the next message from scratch.
		ASSERT_EQ(ctx->start(c.type), OK);
		ctx->update(bytes("abc"));
		EXPECT_EQ(ctx->finish(), pieces);
	}

	Ref<HashingContext> ctx;
	ctx.instantiate();
	ctx->start(HashingContext::HASH_SHA256);
	ctx->update(bytes("abc"));
	unsigned char expected[32];
	CryptoCore::sha256((const uint8_t *)"abc", 3, expected);
	const PackedByteArray digest = ctx->finish();
	EXPECT_EQ(memcmp(digest.ptr(), expected, 32), 0);

	// No update at all is the digest of the empty message.
	ctx->start(HashingContext::HASH_MD5);
	EXPECT_EQ(String::hex_encode_buffer(ctx->finish().ptr(), 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HashingContext, MisuseLeavesTheDigestAlone) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ReportCapture capture;
	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	ctx->update(bytes("a"));
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	ctx->update(bytes("bc"));
	EXPECT_EQ(String::hex_encode_buffer(ctx->finish().ptr(), 16), "900150983cd24fb0d6963f7d28e17f72");

	EXPECT_EQ(ctx->start((HashingContext::HashType)3), ERR_UNAVAILABLE);
	EXPECT_EQ(ctx->update(bytes("x")), ERR_UNCONFIGURED);
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_TRUE(capture.has_error("Parameter \"ctx\" is null."));

	// A running context is freed with its object.
	ctx->start(HashingContext::HASH_SHA256);
}

} // namespace test_hashing_context
