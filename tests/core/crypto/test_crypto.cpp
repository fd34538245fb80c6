#include "core/crypto/crypto.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_crypto {

TEST(Crypto, FrontsWithoutAnImplementationMakeNothing) {
	Crypto::register_crypto_types();
	ReportCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
	EXPECT_EQ(capture.reports.back().message, "Crypto is not available when the mbedtls module is disabled.");
	EXPECT_EQ(ClassDB::instantiate("HMACContext"), nullptr);
	EXPECT_EQ(capture.reports.back().message, "HMACContext is not available when the mbedtls module is disabled.");
	capture.clear();
	EXPECT_EQ(ClassDB::instantiate("CryptoKey"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("X509Certificate"), nullptr);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(ClassDB::can_instantiate("TLSOptions"));
	Crypto::load_default_certificates("anything");
}

// A Crypto made here only to reach the operations that need no implementation.
class TestCrypto : public Crypto {
public:
	PackedByteArray generate_random_bytes(int p_bytes) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int p_bytes) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override { return Ref<X509Certificate>(); }
	Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) override { return Vector<uint8_t>(); }
	bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) override { return false; }
	Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) override { return Vector<uint8_t>(); }
	Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) override { return Vector<uint8_t>(); }
};

TEST(Crypto, ConstantTimeCompareAndHmacWithoutImplementation) {
	TestCrypto crypto;
	PackedByteArray a;
	PackedByteArray b;
	EXPECT_TRUE(crypto.constant_time_compare(a, b));
	a.resize(3);
	b.resize(4);
	EXPECT_FALSE(crypto.constant_time_compare(a, b));
	a.resize(32);
	b.resize(32);
	a.fill(7);
	b.fill(7);
	EXPECT_TRUE(crypto.constant_time_compare(a, b));
	b.write[0] = 8;
	EXPECT_FALSE(crypto.constant_time_compare(a, b));

	ReportCapture capture;
	EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA256, a, b).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "HMAC is not available without mbedtls module.");
}

TEST(TLSOptions, ConstructorsSetTheirMode) {
	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_EQ(client->get_common_name_override(), "");
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_TRUE(TLSOptions::client_unsafe()->is_unsafe_client());
	EXPECT_EQ(TLSOptions::client(Ref<X509Certificate>(), "example.org")->get_common_name_override(), "example.org");
	Ref<TLSOptions> server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
	EXPECT_TRUE(server->is_server());
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());
}

} // namespace test_crypto
