#include "core/crypto/aes_context.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_aes_context {

PackedByteArray filled(int p_size, uint8_t p_start) {
	PackedByteArray out;
	for (int i = 0; i < p_size; i++) {
		out.push_back((uint8_t)(p_start + i));
	}
	return out;
}

// FIPS-197, appendix C.1: AES-128 of 00112233445566778899aabbccddeeff with the key 000102...0f.
TEST(AESContext, EcbMatchesThePublishedVector) {
	PackedByteArray plain;
	for (int i = 0; i < 16; i++) {
		plain.push_back((uint8_t)(i * 0x11));
	}
	Ref<AESContext> aes;
	aes.instantiate();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, filled(16, 0)), OK);
	const PackedByteArray cipher = aes->update(plain);
	EXPECT_EQ(String::hex_encode_buffer(cipher.ptr(), 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
	aes->finish();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, filled(16, 0)), OK);
	EXPECT_EQ(aes->update(cipher), plain);
}

TEST(AESContext, CbcContinuesAcrossUpdates) {
	const PackedByteArray key = filled(32, 9);
	const PackedByteArray iv = filled(16, 100);
	const PackedByteArray message = filled(64, 1);
	Ref<AESContext> aes;
	aes.instantiate();
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	const PackedByteArray whole = aes->update(message);
	aes->finish();

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	PackedByteArray split = aes->update(message.slice(0, 16));
	// The chaining value is the last cipher block so far.
	EXPECT_EQ(aes->get_iv_state(), split.slice(0, 16));
	split.append_array(aes->update(message.slice(16)));
	EXPECT_EQ(split, whole);
	aes->finish();

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key, iv), OK);
	EXPECT_EQ(aes->update(whole), message);
	EXPECT_EQ(aes->get_iv_state(), whole.slice(48));
	// The caller's IV is never changed.
	EXPECT_EQ(iv, filled(16, 100));
}

TEST(AESContext, RefusesWhatItCannotDo) {
	Ref<AESContext> aes;
	aes.instantiate();
	ReportCapture capture;
	for (int size : { 0, 15, 24, 33 }) {
		EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, filled(size, 0)), ERR_INVALID_PARAMETER) << size;
	}
	EXPECT_EQ(aes->start((AESContext::Mode)4, filled(16, 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(aes->start((AESContext::Mode)-1, filled(16, 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, filled(16, 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, filled(16, 0), filled(15, 0)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(aes->update(filled(16, 0)).is_empty());
	EXPECT_TRUE(aes->get_iv_state().is_empty());

	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, filled(16, 0)), OK);
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, filled(16, 0)), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(aes->update(filled(17, 0)).is_empty());
	const size_t before = capture.count();
	EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
	EXPECT_EQ(capture.count(), before);
	EXPECT_TRUE(aes->get_iv_state().is_empty());
	aes->finish();
	EXPECT_TRUE(aes->update(filled(16, 0)).is_empty());
	EXPECT_EQ(capture.reports.back().message, "AESContext not started. Call 'start' before calling 'update'.");
}

} // namespace test_aes_context
