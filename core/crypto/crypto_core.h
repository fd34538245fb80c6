#pragma once

// The engine's one layer over the mbedtls library: digests, AES, Base64 and strong random bytes.
// Everything else that needs them goes through here and never calls the library itself. Every
// operation returns OK when the library call returned 0 and FAILED otherwise; nothing here reports,
// so callers decide, except the random generator, whose failures are reported where they happen.

#include "core/string/ustring.h"
#include "core/typedefs.h"

class CryptoCore {
public:
	enum DigestKind {
		DIGEST_MD5,
		DIGEST_SHA1,
		DIGEST_SHA256,
	};

	// A digest context owns one library context, allocated with the engine allocator. The
	// sequence is start, any number of updates, then finish; a finished context can be started
	// again. Updating or finishing a context that is not started fails instead of producing the
	// digest of an undefined state.
	template <DigestKind Kind>
	class DigestContext {
		void *ctx = nullptr;
		bool started = false;

	public:
		static constexpr int DIGEST_SIZE = Kind == DIGEST_MD5 ? 16 : (Kind == DIGEST_SHA1 ? 20 : 32);

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		// Writes DIGEST_SIZE bytes.
		Error finish(unsigned char *r_hash);

		DigestContext();
		DigestContext(const DigestContext &) = delete;
		DigestContext &operator=(const DigestContext &) = delete;
		~DigestContext();
	};

	using MD5Context = DigestContext<DIGEST_MD5>;
	using SHA1Context = DigestContext<DIGEST_SHA1>;
	using SHA256Context = DigestContext<DIGEST_SHA256>;

	// A deterministic random bit generator (CTR-DRBG) seeded from an entropy pool whose one source is
	// OS::get_entropy. init seeds it once; every user seeds before drawing.
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;

		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

	public:
		Error init();
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);

		RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;
		~RandomGenerator();
	};

	// One AES key schedule at a time, for encryption or decryption, whichever was set last. ECB and
	// CBC need the schedule of their direction; CFB runs the cipher forward both ways, so it always
	// needs the encryption schedule. The CBC and CFB forms update the IV in place, so consecutive
	// calls continue one stream (CFB restarts at a block boundary on every call).
	class AESContext {
		void *ctx = nullptr;

	public:
		Error set_encode_key(const uint8_t *p_key, size_t p_bits);
		Error set_decode_key(const uint8_t *p_key, size_t p_bits);
		Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);

		AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;
		~AESContext();
	};

	// Base64 in the standard alphabet with "=" padding and no line breaks; the empty String when
	// the library fails.
	static String b64_encode_str(const uint8_t *p_src, int p_src_len);
	static Error b64_encode(uint8_t *r_dst, int p_dst_len, size_t *r_len, const uint8_t *p_src, int p_src_len);
	static Error b64_decode(uint8_t *r_dst, int p_dst_len, size_t *r_len, const uint8_t *p_src, int p_src_len);

	// One-shot digests into 16, 20 or 32 bytes. A negative length, a null source with a positive
	// length or a null output fails.
	static Error md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[32]);
};

extern template class CryptoCore::DigestContext<CryptoCore::DIGEST_MD5>;
extern template class CryptoCore::DigestContext<CryptoCore::DIGEST_SHA1>;
extern template class CryptoCore::DigestContext<CryptoCore::DIGEST_SHA256>;
