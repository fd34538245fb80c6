#include "core/crypto/crypto_core.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_crypto_core {

std::string hex_of(const unsigned char *p_bytes, size_t p_count) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_count; i++) {
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 0xf];
	}
	return out;
}

const uint8_t *bytes_of(const std::string &p_text) {
	return (const uint8_t *)p_text.data();
}

typedef Error (*OneShot)(const uint8_t *, int, unsigned char *);

struct DigestVector {
	const char *name;
	OneShot function;
	int size;
	std::string message;
	const char *digest;
};

const std::string TWO_BLOCKS = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// Published test vectors; the SHA-256 ones differ from SHA-224 from the first byte on.
const DigestVector DIGEST_VECTORS[] = {
	{ "md5 empty", &CryptoCore::md5, 16, "", "d41d8cd98f00b204e9800998ecf8427e" },
	{ "md5 abc", &CryptoCore::md5, 16, "abc", "900150983cd24fb0d6963f7d28e17f72" },
	{ "md5 fox", &CryptoCore::md5, 16, "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
	{ "sha1 empty", &CryptoCore::sha1, 20, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
	{ "sha1 abc", &CryptoCore::sha1, 20, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
	{ "sha1 two blocks", &CryptoCore::sha1, 20, TWO_BLOCKS, "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
	{ "sha256 empty", &CryptoCore::sha256, 32, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
	{ "sha256 abc", &CryptoCore::sha256, 32, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	{ "sha256 two blocks", &CryptoCore::sha256, 32, TWO_BLOCKS, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
};

TEST(CryptoCore, OneShotDigestsMatchPublishedVectors) {
	for (const DigestVector &v : DIGEST_VECTORS) {
		unsigned char out[32] = {};
		EXPECT_EQ(v.function(bytes_of(v.message), (int)v.message.size(), out), OK) << v.name;
		EXPECT_EQ(hex_of(out, v.size), v.digest) << v.name;
	}
}

TEST(CryptoCore, OneShotDigestsRefuseInvalidArguments) {
	const OneShot functions[] = { &CryptoCore::md5, &CryptoCore::sha1, &CryptoCore::sha256 };
	const uint8_t data[4] = { 1, 2, 3, 4 };
	for (OneShot f : functions) {
		unsigned char out[32];
		// A negative length would reach the library as an enormous size.
		EXPECT_EQ(f(data, -1, out), FAILED);
		EXPECT_EQ(f(nullptr, 4, out), FAILED);
		EXPECT_EQ(f(data, 4, nullptr), FAILED);
		// No bytes at all is the empty message, with or without a pointer.
		EXPECT_EQ(f(nullptr, 0, out), OK);
	}
}

template <typename Context>
void expect_context_matches(OneShot p_one_shot, const char *p_name) {
	SCOPED_TRACE(p_name);
	std::string message;
	for (int i = 0; i < 300; i++) {
		message += (char)('a' + i % 26);
	}
	unsigned char expected[32];
	ASSERT_EQ(p_one_shot(bytes_of(message), (int)message.size(), expected), OK);

	Context ctx;
	// Pieces that straddle the 64-byte block boundaries, including an empty one.
	const size_t cuts[] = { 0, 1, 1, 63, 130, 300 };
	ASSERT_EQ(ctx.start(), OK);
	for (size_t i = 1; i < sizeof(cuts) / sizeof(cuts[0]); i++) {
		EXPECT_EQ(ctx.update(bytes_of(message) + cuts[i - 1], cuts[i] - cuts[i - 1]), OK);
	}
	unsigned char out[32] = {};
	ASSERT_EQ(ctx.finish(out), OK);
	EXPECT_EQ(hex_of(out, Context::DIGEST_SIZE), hex_of(expected, Context::DIGEST_SIZE));

	// A finished context starts over cleanly.
	unsigned char empty_expected[32];
	ASSERT_EQ(p_one_shot(nullptr, 0, empty_expected), OK);
	ASSERT_EQ(ctx.start(), OK);
	ASSERT_EQ(ctx.finish(out), OK);
	EXPECT_EQ(hex_of(out, Context::DIGEST_SIZE), hex_of(empty_expected, Context::DIGEST_SIZE));
}

TEST(CryptoCore, ContextsInPiecesMatchOneShot) {
	expect_context_matches<CryptoCore::MD5Context>(&CryptoCore::md5, "md5");
	expect_context_matches<CryptoCore::SHA1Context>(&CryptoCore::sha1, "sha1");
	expect_context_matches<CryptoCore::SHA256Context>(&CryptoCore::sha256, "sha256");
	EXPECT_EQ(CryptoCore::MD5Context::DIGEST_SIZE, 16);
	EXPECT_EQ(CryptoCore::SHA1Context::DIGEST_SIZE, 20);
	EXPECT_EQ(CryptoCore::SHA256Context::DIGEST_SIZE, 32);
}

template <typename Context>
void expect_misuse_fails(const char *p_name) {
	SCOPED_TRACE(p_name);
	const uint8_t data[3] = { 'a', 'b', 'c' };
	unsigned char out[32];
	Context ctx;
	// Never started: the library state would be undefined, so nothing is hashed.
	EXPECT_EQ(ctx.update(data, 3), FAILED);
	EXPECT_EQ(ctx.finish(out), FAILED);

	ASSERT_EQ(ctx.start(), OK);
	EXPECT_EQ(ctx.update(nullptr, 3), FAILED);
	EXPECT_EQ(ctx.update(nullptr, 0), OK);
	EXPECT_EQ(ctx.finish(nullptr), FAILED);
	ASSERT_EQ(ctx.finish(out), OK);
	// Finished: more bytes or a second finish need a new start.
	EXPECT_EQ(ctx.update(data, 3), FAILED);
	EXPECT_EQ(ctx.finish(out), FAILED);
}

TEST(CryptoCore, ContextMisuseFails) {
	expect_misuse_fails<CryptoCore::MD5Context>("md5");
	expect_misuse_fails<CryptoCore::SHA1Context>("sha1");
	expect_misuse_fails<CryptoCore::SHA256Context>("sha256");
}

struct Base64Vector {
	std::string plain;
	std::string encoded;
};

// RFC 4648, section 10, plus a byte above 0x7F.
const Base64Vector BASE64_VECTORS[] = {
	{ "", "" },
	{ "f", "Zg==" },
	{ "fo", "Zm8=" },
	{ "foo", "Zm9v" },
	{ "foob", "Zm9vYg==" },
	{ "fooba", "Zm9vYmE=" },
	{ "foobar", "Zm9vYmFy" },
	{ std::string("\xff\xfe\x00", 3), "//4A" },
};

TEST(CryptoCore, Base64EncodesAndDecodesTheStandardAlphabet) {
	for (const Base64Vector &v : BASE64_VECTORS) {
		const String text = CryptoCore::b64_encode_str(bytes_of(v.plain), (int)v.plain.size());
		EXPECT_TRUE(text == v.encoded.c_str()) << v.encoded;

		uint8_t encoded[32];
		size_t len = 99;
		EXPECT_EQ(CryptoCore::b64_encode(encoded, sizeof(encoded), &len, bytes_of(v.plain), (int)v.plain.size()), OK);
		EXPECT_EQ(std::string((const char *)encoded, len), v.encoded);

		uint8_t decoded[32];
		len = 99;
		EXPECT_EQ(CryptoCore::b64_decode(decoded, sizeof(decoded), &len, bytes_of(v.encoded), (int)v.encoded.size()), OK);
		EXPECT_EQ(std::string((const char *)decoded, len), v.plain);
	}
}

TEST(CryptoCore, Base64ReportsFailureInsteadOfPartialResults) {
	uint8_t out[16];
	size_t len = 0;
	const std::string bad = "Zm9v!mFy";
	EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, bytes_of(bad), (int)bad.size()), FAILED);
	// "foobar" decodes to six bytes; five do not hold it.
	const std::string good = "Zm9vYmFy";
	EXPECT_EQ(CryptoCore::b64_decode(out, 5, &len, bytes_of(good), (int)good.size()), FAILED);
	// The encoder needs room for its terminating zero too.
	const std::string plain = "foo";
	EXPECT_EQ(CryptoCore::b64_encode(out, 4, &len, bytes_of(plain), 3), FAILED);
	EXPECT_EQ(CryptoCore::b64_encode(out, 5, &len, bytes_of(plain), 3), OK);
	EXPECT_EQ(CryptoCore::b64_encode(out, sizeof(out), &len, bytes_of(plain), -3), FAILED);
	EXPECT_TRUE(CryptoCore::b64_encode_str(bytes_of(plain), -1).is_empty());
	// Ten bytes need the full 17-byte buffer: 16 characters and the terminator.
	const std::string ten = "0123456789";
	const String text = CryptoCore::b64_encode_str(bytes_of(ten), 10);
	EXPECT_TRUE(text == "MDEyMzQ1Njc4OQ==");
}

// An OS whose entropy source can be made to fail, counting the bytes asked of it.
class EntropyTestOS : public TestOS {
public:
	bool fail = false;
	int64_t asked = 0;
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		asked += p_bytes;
		return fail ? FAILED : TestOS::get_entropy(r_buffer, p_bytes);
	}
};

TEST(CryptoCoreRandom, DrawsFromTheOSEntropyThroughTheGenerator) {
	EntropyTestOS os;
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	EXPECT_GT(os.asked, 0);
	uint8_t a[32] = {};
	uint8_t b[32] = {};
	ASSERT_EQ(rng.get_random_bytes(a, 32), OK);
	ASSERT_EQ(rng.get_random_bytes(b, 32), OK);
	EXPECT_NE(memcmp(a, b, 32), 0);
	EXPECT_NE(memcmp(a, std::vector<uint8_t>(32, 0).data(), 32), 0);

	// A failing source is reported, then the seeding.
	os.fail = true;
	CryptoCore::RandomGenerator broken;
	ReportCapture capture;
	EXPECT_EQ(broken.init(), FAILED);
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports.front().error, "Condition \"err\" is true. Returning: -0x003C");
	EXPECT_EQ(capture.reports.back().error, "Condition \"ret\" is true. Returning: FAILED");
}

TEST(CryptoCoreAES, BlockAndStreamForms) {
	const std::vector<uint8_t> key(32, 0x42);
	CryptoCore::AESContext aes;
	EXPECT_EQ(aes.set_encode_key(key.data(), 192), OK);
	EXPECT_EQ(aes.set_encode_key(key.data(), 100), FAILED);
	ASSERT_EQ(aes.set_encode_key(key.data(), 256), OK);

	std::vector<uint8_t> src(32);
	for (int i = 0; i < 32; i++) {
		src[i] = (uint8_t)i;
	}
	uint8_t iv[16] = {};
	std::vector<uint8_t> out(32);
	EXPECT_EQ(aes.encrypt_cbc(20, iv, src.data(), out.data()), FAILED);
	EXPECT_EQ(aes.encrypt_cbc(0, iv, src.data(), out.data()), OK);

	// Two CBC calls with the same IV buffer make one stream.
	std::vector<uint8_t> whole(32);
	uint8_t iv_whole[16] = {};
	aes.encrypt_cbc(32, iv_whole, src.data(), whole.data());
	uint8_t iv_split[16] = {};
	aes.encrypt_cbc(16, iv_split, src.data(), out.data());
	aes.encrypt_cbc(16, iv_split, src.data() + 16, out.data() + 16);
	EXPECT_EQ(out, whole);

	// CFB takes any length and runs the cipher forward both ways.
	uint8_t iv_enc[16] = {};
	std::vector<uint8_t> cfb(20);
	EXPECT_EQ(aes.encrypt_cfb(20, iv_enc, src.data(), cfb.data()), OK);
	uint8_t iv_dec[16] = {};
	std::vector<uint8_t> back(20);
	EXPECT_EQ(aes.decrypt_cfb(20, iv_dec, cfb.data(), back.data()), OK);
	EXPECT_EQ(back, std::vector<uint8_t>(src.begin(), src.begin() + 20));
}

} // namespace test_crypto_core
