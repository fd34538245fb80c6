#include "core/crypto/crypto.h"

#include "core/register_core_types.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_crypto {

// Made by class name, each front goes through its own create function, which reports that this build
// has no implementation; the loader recognizes key and certificate files but cannot read them.
TEST(Crypto, FrontsWithoutAnImplementationMakeNothing) {
	TestOS os;
	register_core_types();
	struct Case {
		const char *name;
		const char *message;
	};
	const Case cases[] = {
		{ "Crypto", "Crypto is not available when the mbedtls module is disabled." },
		{ "HMACContext", "HMACContext is not available when the mbedtls module is disabled." },
		{ "CryptoKey", "CryptoKey is not available when the mbedtls module is disabled." },
		{ "X509Certificate", "X509Certificate is not available when the mbedtls module is disabled." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(ClassDB::instantiate(c.name), nullptr) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(capture.reports[0].function, "create");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
	}
	EXPECT_FALSE(ClassDB::can_instantiate("TLSOptions"));
	Crypto::load_default_certificates("anything");
	{
		ReportCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://server.crt", "", ResourceFormatLoader::CACHE_MODE_IGNORE).is_null());
	}
	unregister_core_types();
}

// A key and a certificate that record what they were asked, installed through the creation hooks
// a crypto implementation would set.
class TestKey : public CryptoKey {
public:
	static inline String last_path;
	static inline bool last_public_only = false;
	static inline Error save_error = OK;
	bool public_only = false;

	Error load(const String &p_path, bool p_public_only) override {
		last_path = p_path;
		last_public_only = p_public_only;
		return ERR_FILE_CORRUPT; // The loader hands the key back whatever its load answers.
	}
	Error save(const String &p_path, bool p_public_only) override {
		last_path = p_path;
		last_public_only = p_public_only;
		return save_error;
	}
	String save_to_string(bool p_public_only) override { return String(); }
	Error load_from_string(const String &p_string_key, bool p_public_only) override { return OK; }
	bool is_public_only() const override { return public_only; }

	static CryptoKey *make(bool p_notify_postinitialize) { return memnew(TestKey); }
	static void install(bool p_on) { _create = p_on ? &make : nullptr; }
};

class TestCertificate : public X509Certificate {
public:
	static inline String last_path;

	Error load(const String &p_path) override {
		last_path = p_path;
		return OK;
	}
	Error load_from_memory(const uint8_t *p_buffer, int p_len) override { return OK; }
	Error save(const String &p_path) override {
		last_path = p_path;
		return OK;
	}
	String save_to_string() override { return String(); }
	Error load_from_string(const String &p_string_key) override { return OK; }

	static X509Certificate *make(bool p_notify_postinitialize) { return memnew(TestCertificate); }
	static void install(bool p_on) { _create = p_on ? &make : nullptr; }
};

TEST(Crypto, KeyAndCertificateFilesGoThroughTheFronts) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 3);
	EXPECT_EQ(extensions.front()->get(), "crt");
	EXPECT_EQ(extensions.back()->get(), "pub");
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(loader->get_resource_type("res://a/SERVER.CRT"), "X509Certificate");
	EXPECT_EQ(loader->get_resource_type("res://a.pub"), "CryptoKey");
	EXPECT_EQ(loader->get_resource_type("res://a.pem"), "");
	EXPECT_EQ(loader->get_resource_type("res://a.crt/b"), "");

	// Without hooks nothing loads; with them the front is made and loaded whatever it answers.
	EXPECT_TRUE(loader->load("res://a.key").is_null());
	TestKey::install(true);
	TestCertificate::install(true);
	Ref<TestKey> key = loader->load("res://id.pub");
	ASSERT_TRUE(key.is_valid());
	EXPECT_EQ(TestKey::last_path, "res://id.pub");
	EXPECT_TRUE(TestKey::last_public_only);
	key = loader->load("res://id.KEY");
	ASSERT_TRUE(key.is_valid());
	EXPECT_FALSE(TestKey::last_public_only);
	Ref<TestCertificate> cert = loader->load("res://ca.crt");
	ASSERT_TRUE(cert.is_valid());
	EXPECT_EQ(TestCertificate::last_path, "res://ca.crt");
	EXPECT_TRUE(loader->load("res://ca.txt").is_null());

	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	EXPECT_TRUE(saver->recognize(key));
	EXPECT_TRUE(saver->recognize(cert));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_FALSE(saver->recognize(plain));

	List<String> saved_as;
	saver->get_recognized_extensions(key, &saved_as);
	ASSERT_EQ(saved_as.size(), 2);
	EXPECT_EQ(saved_as.front()->get(), "key");
	key->public_only = true;
	saved_as.clear();
	saver->get_recognized_extensions(key, &saved_as);
	ASSERT_EQ(saved_as.size(), 1);
	EXPECT_EQ(saved_as.front()->get(), "pub");
	saved_as.clear();
	saver->get_recognized_extensions(cert, &saved_as);
	ASSERT_EQ(saved_as.size(), 1);
	EXPECT_EQ(saved_as.front()->get(), "crt");

	EXPECT_EQ(saver->save(key, "user://id.PUB"), OK);
	EXPECT_TRUE(TestKey::last_public_only);
	EXPECT_EQ(saver->save(cert, "user://ca.crt"), OK);
	EXPECT_EQ(TestCertificate::last_path, "user://ca.crt");

	ReportCapture capture;
	EXPECT_EQ(saver->save(plain, "user://x.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	TestKey::save_error = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(saver->save(key, "user://id.key"), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(capture.reports.back().message, "Cannot save Crypto resource to file 'user://id.key'.");
	TestKey::save_error = OK;

	TestKey::install(false);
	TestCertificate::install(false);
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
