#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <functional>

#include <mbedtls/aes.h>
#include <mbedtls/md5.h>

namespace test_file_access_encrypted {

using namespace io_test;

class FileAccessEncryptedTest : public FileTest {
protected:
	Vector<uint8_t> key = make_key(7);

	static Vector<uint8_t> make_key(uint8_t p_seed) {
		Vector<uint8_t> k;
		for (int i = 0; i < 32; i++) {
			k.push_back((uint8_t)(p_seed + i * 3));
		}
		return k;
	}

	void write_encrypted(const char *p_name, const std::string &p_content, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
		Ref<FileAccess> f = FileAccess::open_encrypted(path(p_name), FileAccess::WRITE, key, p_iv);
		ASSERT_TRUE(f.is_valid());
		f->store_string(String::utf8(p_content.c_str()));
	}
};

// The file is built here with the cipher library itself: magic, MD5, length, IV, then AES-256-CFB128
// of the content padded with zeros to 16 bytes.
TEST_F(FileAccessEncryptedTest, ReadsAFileEncryptedOutsideTheEngine) {
	const std::string content = "twenty bytes of text";
	uint8_t iv[16];
	for (int i = 0; i < 16; i++) {
		iv[i] = (uint8_t)(100 + i);
	}
	std::vector<uint8_t> file = { 'O', 'V', 'E', 'C' };
	uint8_t md5[16];
	mbedtls_md5_ret((const uint8_t *)content.data(), content.size(), md5);
	file.insert(file.end(), md5, md5 + 16);
	for (int i = 0; i < 8; i++) {
		file.push_back((uint8_t)((uint64_t)content.size() >> (8 * i)));
	}
	file.insert(file.end(), iv, iv + 16);

	std::vector<uint8_t> plain(32, 0);
	memcpy(plain.data(), content.data(), content.size());
	std::vector<uint8_t> cipher(32);
	mbedtls_aes_context aes;
	mbedtls_aes_init(&aes);
	mbedtls_aes_setkey_enc(&aes, key.ptr(), 256);
	size_t iv_off = 0;
	mbedtls_aes_crypt_cfb128(&aes, MBEDTLS_AES_ENCRYPT, 32, &iv_off, iv, plain.data(), cipher.data());
	mbedtls_aes_free(&aes);
	file.insert(file.end(), cipher.begin(), cipher.end());
	write_bytes(native("outside.bin"), file);

	Ref<FileAccess> f = FileAccess::open_encrypted(path("outside.bin"), FileAccess::READ, key);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 20u);
	EXPECT_EQ(f->get_as_utf8_string(), "twenty bytes of text");

	// And what the engine writes with the same IV is exactly that file.
	Vector<uint8_t> iv_vector;
	for (int i = 0; i < 16; i++) {
		iv_vector.push_back((uint8_t)(100 + i));
	}
	write_encrypted("engine.bin", content, iv_vector);
	EXPECT_EQ(read_bytes(native("engine.bin")), file);
}

TEST_F(FileAccessEncryptedTest, EmptyAndShortContents) {
	write_encrypted("empty.bin", "");
	EXPECT_EQ(read_bytes(native("empty.bin")).size(), 44u);
	Ref<FileAccess> f = FileAccess::open_encrypted(path("empty.bin"), FileAccess::READ, key);
	ASSERT_TRUE(f.is_valid());
	uint8_t byte;
	EXPECT_EQ(f->get_buffer(&byte, 1), 0);
	EXPECT_TRUE(f->eof_reached());

	write_encrypted("short.bin", "12345");
	EXPECT_EQ(read_bytes(native("short.bin")).size(), 44u + 16u);
	f = FileAccess::open_encrypted(path("short.bin"), FileAccess::READ, key);
	f->seek(100);
	EXPECT_EQ(f->get_position(), 5u);
	f->seek(2);
	EXPECT_EQ(f->get_line(), "345");
}

TEST_F(FileAccessEncryptedTest, WrongKeysAndFormsAreRefused) {
	write_encrypted("data.bin", "secret");
	ReportCapture capture;

	EXPECT_TRUE(FileAccess::open_encrypted(path("data.bin"), FileAccess::READ, make_key(8)).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	EXPECT_TRUE(capture.has_error("Condition \"String::md5(hash) != String::md5(md5d)\" is true. Returning: ERR_FILE_CORRUPT"));

	Vector<uint8_t> short_key = key;
	short_key.resize(16);
	EXPECT_TRUE(FileAccess::open_encrypted(path("data.bin"), FileAccess::READ, short_key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_INVALID_PARAMETER);

	// The magic form read without its magic, and the other way round.
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	EXPECT_EQ(fae->open_and_parse(FileAccess::open(path("data.bin"), FileAccess::READ), key, FileAccessEncrypted::MODE_READ, false), ERR_FILE_CORRUPT);
	{
		Ref<FileAccessEncrypted> writer;
		writer.instantiate();
		ASSERT_EQ(writer->open_and_parse(FileAccess::open(path("bare.bin"), FileAccess::WRITE), key, FileAccessEncrypted::MODE_WRITE, false), OK);
		writer->store_8(1);
	}
	fae.instantiate();
	EXPECT_EQ(fae->open_and_parse(FileAccess::open(path("bare.bin"), FileAccess::READ), key, FileAccessEncrypted::MODE_READ, true), ERR_FILE_UNRECOGNIZED);

	// An IV of the wrong size leaves the writer closed, so nothing is written at all.
	fae.instantiate();
	Vector<uint8_t> bad_iv;
	bad_iv.resize(15);
	EXPECT_EQ(fae->open_and_parse(FileAccess::open(path("never.bin"), FileAccess::WRITE), key, FileAccessEncrypted::MODE_WRITE, true, bad_iv), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(fae->is_open());
	fae.unref();
	EXPECT_TRUE(read_bytes(native("never.bin")).empty());
}

// An open that must fail whatever the file holds fails before the file is opened, so the file keeps
// what it held.
TEST_F(FileAccessEncryptedTest, RefusedOpensLeaveTheFileWhole) {
	Vector<uint8_t> short_key = key;
	short_key.resize(16);
	Vector<uint8_t> long_iv;
	long_iv.resize(17);
	struct Case {
		const char *name;
		std::function<Ref<FileAccess>(const String &)> open;
		Error error;
	} cases[] = {
		{ "a short key", [&](const String &p) { return FileAccess::open_encrypted(p, FileAccess::WRITE, short_key); }, ERR_INVALID_PARAMETER },
		{ "an IV of 17 bytes", [&](const String &p) { return FileAccess::open_encrypted(p, FileAccess::WRITE, key, long_iv); }, ERR_INVALID_PARAMETER },
		{ "WRITE_READ with a key", [&](const String &p) { return FileAccess::open_encrypted(p, FileAccess::WRITE_READ, key); }, ERR_FILE_UNRECOGNIZED },
		{ "WRITE_READ with a password", [&](const String &p) { return FileAccess::open_encrypted_pass(p, FileAccess::WRITE_READ, "pass"); }, ERR_FILE_UNRECOGNIZED },
	};
	write_encrypted("keep.bin", "kept");
	const std::vector<uint8_t> before = read_bytes(native("keep.bin"));
	ReportCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(c.open(path("keep.bin")).is_null()) << c.name;
		EXPECT_EQ(FileAccess::get_open_error(), c.error) << c.name;
		EXPECT_EQ(read_bytes(native("keep.bin")), before) << c.name;
	}
	// Reading and writing an existing file does not empty it and decrypts as reading does.
	Ref<FileAccess> f = FileAccess::open_encrypted(path("keep.bin"), FileAccess::READ_WRITE, key);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "kept");
}

TEST_F(FileAccessEncryptedTest, LengthsBeyondTheFileAreRefusedBeforeAllocating) {
	write_encrypted("data.bin", "0123456789abcdef0123");
	std::vector<uint8_t> bytes = read_bytes(native("data.bin"));
	// The length field at offset 20 claims almost 2^64 bytes.
	for (int i = 0; i < 8; i++) {
		bytes[20 + i] = 0xFF;
	}
	write_bytes(native("huge.bin"), bytes);
	ReportCapture capture;
	EXPECT_TRUE(FileAccess::open_encrypted(path("huge.bin"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);

	bytes = read_bytes(native("data.bin"));
	bytes.resize(bytes.size() - 1);
	write_bytes(native("cut.bin"), bytes);
	EXPECT_TRUE(FileAccess::open_encrypted(path("cut.bin"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
}

TEST_F(FileAccessEncryptedTest, RandomAndGivenInitialVectors) {
	write_encrypted("a.bin", "same");
	write_encrypted("b.bin", "same");
	EXPECT_NE(read_bytes(native("a.bin")), read_bytes(native("b.bin")));

	Vector<uint8_t> iv;
	iv.resize(16);
	write_encrypted("c.bin", "same", iv);
	write_encrypted("d.bin", "same", iv);
	EXPECT_EQ(read_bytes(native("c.bin")), read_bytes(native("d.bin")));
}

TEST_F(FileAccessEncryptedTest, PasswordsMakeTheKeyFromTheirDigestText) {
	{
		Ref<FileAccess> f = FileAccess::open_encrypted_pass(path("p.bin"), FileAccess::WRITE, "hunter2");
		ASSERT_TRUE(f.is_valid());
		f->store_string("by password");
	}
	const String digest = String("hunter2").md5_text();
	Vector<uint8_t> derived;
	for (int i = 0; i < 32; i++) {
		derived.push_back(digest[i]);
	}
	Ref<FileAccess> f = FileAccess::open_encrypted(path("p.bin"), FileAccess::READ, derived);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "by password");

	// Every mode but WRITE decrypts; READ_WRITE keeps the file as it is.
	f = FileAccess::open_encrypted_pass(path("p.bin"), FileAccess::READ_WRITE, "hunter2");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "by password");
	ReportCapture capture;
	EXPECT_FALSE(f->store_8(1));
}

} // namespace test_file_access_encrypted
