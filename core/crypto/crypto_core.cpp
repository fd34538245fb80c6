#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>


// The library's context type and calls for each digest, so that one template serves all three.
template <CryptoCore::DigestKind Kind>
struct CryptoCoreDigestLibrary;

template <>
struct CryptoCoreDigestLibrary<CryptoCore::DIGEST_MD5> {
	typedef mbedtls_md5_context Context;
	static void init(Context *p_ctx) { mbedtls_md5_init(p_ctx); }
	static void free(Context *p_ctx) { mbedtls_md5_free(p_ctx); }
	static int starts(Context *p_ctx) { return mbedtls_md5_starts_ret(p_ctx); }
	static int update(Context *p_ctx, const uint8_t *p_src, size_t p_len) { return mbedtls_md5_update_ret(p_ctx, p_src, p_len); }
	static int finish(Context *p_ctx, unsigned char *r_hash) { return mbedtls_md5_finish_ret(p_ctx, r_hash); }
	static int once(const uint8_t *p_src, size_t p_len, unsigned char *r_hash) { return mbedtls_md5_ret(p_src, p_len, r_hash); }
};

template <>
struct CryptoCoreDigestLibrary<CryptoCore::DIGEST_SHA1> {
	typedef mbedtls_sha1_context Context;
	static void init(Context *p_ctx) { mbedtls_sha1_init(p_ctx); }
	static void free(Context *p_ctx) { mbedtls_sha1_free(p_ctx); }
	static int starts(Context *p_ctx) { return mbedtls_sha1_starts_ret(p_ctx); }
	static int update(Context *p_ctx, const uint8_t *p_src, size_t p_len) { return mbedtls_sha1_update_ret(p_ctx, p_src, p_len); }
	static int finish(Context *p_ctx, unsigned char *r_hash) { return mbedtls_sha1_finish_ret(p_ctx, r_hash); }
	static int once(const uint8_t *p_src, size_t p_len, unsigned char *r_hash) { return mbedtls_sha1_ret(p_src, p_len, r_hash); }
};

// The library computes SHA-224 when its last argument is 1; the engine always wants SHA-256.
template <>
struct CryptoCoreDigestLibrary<CryptoCore::DIGEST_SHA256> {
	typedef mbedtls_sha256_context Context;
	static void init(Context *p_ctx) { mbedtls_sha256_init(p_ctx); }
	static void free(Context *p_ctx) { mbedtls_sha256_free(p_ctx); }
	static int starts(Context *p_ctx) { return mbedtls_sha256_starts_ret(p_ctx, 0); }
	static int update(Context *p_ctx, const uint8_t *p_src, size_t p_len) { return mbedtls_sha256_update_ret(p_ctx, p_src, p_len); }
	static int finish(Context *p_ctx, unsigned char *r_hash) { return mbedtls_sha256_finish_ret(p_ctx, r_hash); }
	static int once(const uint8_t *p_src, size_t p_len, unsigned char *r_hash) { return mbedtls_sha256_ret(p_src, p_len, r_hash, 0); }
};

/*************************************************************************/
/* Digest contexts                                                       */
/*************************************************************************/

template <CryptoCore::DigestKind Kind>
CryptoCore::DigestContext<Kind>::DigestContext() {
	typedef CryptoCoreDigestLibrary<Kind> Library;
	ctx = memalloc(sizeof(typename Library::Context));
	if (ctx) {
		Library::init((typename Library::Context *)ctx);
	}
}

template <CryptoCore::DigestKind Kind>
CryptoCore::DigestContext<Kind>::~DigestContext() {
	typedef CryptoCoreDigestLibrary<Kind> Library;
	if (ctx) {
		Library::free((typename Library::Context *)ctx);
		memfree(ctx);
	}
}

template <CryptoCore::DigestKind Kind>
Error CryptoCore::DigestContext<Kind>::start() {
	typedef CryptoCoreDigestLibrary<Kind> Library;
	if (!ctx) {
		return FAILED;
	}
	started = Library::starts((typename Library::Context *)ctx) == 0;
	return started ? OK : FAILED;
}

template <CryptoCore::DigestKind Kind>
Error CryptoCore::DigestContext<Kind>::update(const uint8_t *p_src, size_t p_len) {
	typedef CryptoCoreDigestLibrary<Kind> Library;
	if (!ctx || !started || (!p_src && p_len > 0)) {
		return FAILED;
	}
	return Library::update((typename Library::Context *)ctx, p_src, p_len) == 0 ? OK : FAILED;
}

template <CryptoCore::DigestKind Kind>
Error CryptoCore::DigestContext<Kind>::finish(unsigned char *r_hash) {
	typedef CryptoCoreDigestLibrary<Kind> Library;
	if (!ctx || !started || !r_hash) {
		return FAILED;
	}
	// A finished context must be started again before it takes more bytes.
	started = false;
	return Library::finish((typename Library::Context *)ctx, r_hash) == 0 ? OK : FAILED;
}

template class CryptoCore::DigestContext<CryptoCore::DIGEST_MD5>;
template class CryptoCore::DigestContext<CryptoCore::DIGEST_SHA1>;
template class CryptoCore::DigestContext<CryptoCore::DIGEST_SHA256>;

/*************************************************************************/
/* One-shot digests                                                      */
/*************************************************************************/

template <CryptoCore::DigestKind Kind>
static Error crypto_core_digest_once(const uint8_t *p_src, int p_src_len, unsigned char *r_hash) {
	// The length is a signed int at this interface: a negative one must not reach the library as
	// a huge size_t.
	if (p_src_len < 0 || (!p_src && p_src_len > 0) || !r_hash) {
		return FAILED;
	}
	return CryptoCoreDigestLibrary<Kind>::once(p_src, (size_t)p_src_len, r_hash) == 0 ? OK : FAILED;
}

Error CryptoCore::md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[16]) {
	return crypto_core_digest_once<DIGEST_MD5>(p_src, p_src_len, r_hash);
}

Error CryptoCore::sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[20]) {
	return crypto_core_digest_once<DIGEST_SHA1>(p_src, p_src_len, r_hash);
}

Error CryptoCore::sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[32]) {
	return crypto_core_digest_once<DIGEST_SHA256>(p_src, p_src_len, r_hash);
}

/*************************************************************************/
/* Base64                                                                */
/*************************************************************************/

String CryptoCore::b64_encode_str(const uint8_t *p_src, int p_src_len) {
	if (p_src_len < 0 || (!p_src && p_src_len > 0)) {
		return String();
	}
	// Four characters per started group of three, and room for the library's terminating zero.
	// Computed in 64 bits so that sources beyond 1.5 GiB do not wrap the size.
	const int64_t buffer_size = ((int64_t)p_src_len / 3) * 4 + 5;
	CharString buffer;
	if (buffer.resize(buffer_size) != OK) {
		return String();
	}
	uint8_t *dst = (uint8_t *)buffer.ptrw();
	size_t written = 0;
	const int ret = mbedtls_base64_encode(dst, (size_t)buffer_size, &written, p_src, (size_t)p_src_len);
	dst[written < (size_t)buffer_size ? written : buffer_size - 1] = 0;
	if (ret != 0) {
		return String();
	}
	return String(buffer.get_data());
}

Error CryptoCore::b64_encode(uint8_t *r_dst, int p_dst_len, size_t *r_len, const uint8_t *p_src, int p_src_len) {
	if (p_dst_len < 0 || p_src_len < 0 || !r_len || (!p_src && p_src_len > 0) || (!r_dst && p_dst_len > 0)) {
		return FAILED;
	}
	return mbedtls_base64_encode(r_dst, (size_t)p_dst_len, r_len, p_src, (size_t)p_src_len) == 0 ? OK : FAILED;
}

Error CryptoCore::b64_decode(uint8_t *r_dst, int p_dst_len, size_t *r_len, const uint8_t *p_src, int p_src_len) {
	if (p_dst_len < 0 || p_src_len < 0 || !r_len || (!p_src && p_src_len > 0) || (!r_dst && p_dst_len > 0)) {
		return FAILED;
	}
	return mbedtls_base64_decode(r_dst, (size_t)p_dst_len, r_len, p_src, (size_t)p_src_len) == 0 ? OK : FAILED;
}

/*************************************************************************/
/* Random generator                                                      */
/*************************************************************************/

int CryptoCore::RandomGenerator::_entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	*r_len = 0;
	OS *os = OS::get_singleton();
	// A request the system call cannot take in one int is refused like a failed source.
	ERR_FAIL_COND_V(!os || p_len > (size_t)INT32_MAX, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	const Error err = os->get_entropy(r_buffer, (int)p_len);
	ERR_FAIL_COND_V(err, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	*r_len = p_len;
	return 0;
}

CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = memalloc(sizeof(mbedtls_entropy_context));
	mbedtls_entropy_init((mbedtls_entropy_context *)entropy);
	// The library's platform sources are not used: the OS is the one source of entropy.
	mbedtls_entropy_add_source((mbedtls_entropy_context *)entropy, &_entropy_poll, nullptr, 256, MBEDTLS_ENTROPY_SOURCE_STRONG);
	ctx = memalloc(sizeof(mbedtls_ctr_drbg_context));
	mbedtls_ctr_drbg_init((mbedtls_ctr_drbg_context *)ctx);
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_free((mbedtls_ctr_drbg_context *)ctx);
	memfree(ctx);
	mbedtls_entropy_free((mbedtls_entropy_context *)entropy);
	memfree(entropy);
}

Error CryptoCore::RandomGenerator::init() {
	const int ret = mbedtls_ctr_drbg_seed((mbedtls_ctr_drbg_context *)ctx, mbedtls_entropy_func, (mbedtls_entropy_context *)entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, vformat(" failed\n  ! mbedtls_ctr_drbg_seed returned an error %d.", ret));
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_random((mbedtls_ctr_drbg_context *)ctx, r_buffer, p_bytes);
	ERR_FAIL_COND_V_MSG(ret, FAILED, vformat(" failed\n  ! mbedtls_ctr_drbg_random returned an error %d.", ret));
	return OK;
}

/*************************************************************************/
/* AES                                                                   */
/*************************************************************************/

CryptoCore::AESContext::AESContext() {
	ctx = memalloc(sizeof(mbedtls_aes_context));
	mbedtls_aes_init((mbedtls_aes_context *)ctx);
}

CryptoCore::AESContext::~AESContext() {
	mbedtls_aes_free((mbedtls_aes_context *)ctx);
	memfree(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, size_t p_bits) {
	return mbedtls_aes_setkey_enc((mbedtls_aes_context *)ctx, p_key, p_bits) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, size_t p_bits) {
	return mbedtls_aes_setkey_dec((mbedtls_aes_context *)ctx, p_key, p_bits) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, &iv_off, p_iv, p_src, r_dst) == 0 ? OK : FAILED;
}

Error CryptoCore::AESContext::decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, &iv_off, p_iv, p_src, r_dst) == 0 ? OK : FAILED;
}
