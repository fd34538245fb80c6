#pragma once

// What the file tests share: an OS whose temporary and user-data folders are a scratch folder of
// the test's own, the platform's file and folder drivers registered as start-up registers them, and
// small helpers to write and read raw bytes without the engine's own file classes.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "drivers/unix/file_access_defaults.h"

#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace io_test {

inline void register_unix_drivers() {
	make_unix_file_access_defaults();
}

class FileTestOS : public TestOS {
public:
	String temp_dir;
	String user_dir;

	String get_temp_path() const override { return temp_dir; }
	// A fixed local time, so that names made from the clock are known to the tests.
	DateTime get_datetime(bool p_utc) const override {
		DateTime dt;
		dt.year = 2024;
		dt.month = MONTH_JUNE;
		dt.day = 1;
		dt.hour = 12;
		dt.minute = 34;
		dt.second = 56;
		return dt;
	}
	String get_user_data_dir() const override { return user_dir; }
};

// A fixture with a scratch folder (made with mkdtemp, removed afterwards) that is also the OS's
// temporary folder, and "user" inside it as the user-data folder.
class FileTest : public testing::Test {
protected:
	FileTestOS os;
	std::string scratch;

	void SetUp() override {
		register_unix_drivers();
		char templ[] = "/tmp/orvid_io_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		std::filesystem::create_directory(scratch + "/user");
		os.temp_dir = String::utf8(scratch.c_str());
		os.user_dir = String::utf8((scratch + "/user").c_str());
	}

	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	String path(const char *p_name) const { return String::utf8((scratch + "/" + p_name).c_str()); }
	std::string native(const char *p_name) const { return scratch + "/" + p_name; }
};

inline void write_bytes(const std::string &p_path, const std::vector<uint8_t> &p_bytes) {
	FILE *f = fopen(p_path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	if (!p_bytes.empty()) {
		fwrite(p_bytes.data(), 1, p_bytes.size(), f);
	}
	fclose(f);
}

inline std::vector<uint8_t> read_bytes(const std::string &p_path) {
	std::vector<uint8_t> out;
	FILE *f = fopen(p_path.c_str(), "rb");
	if (!f) {
		return out;
	}
	int c;
	while ((c = fgetc(f)) != EOF) {
		out.push_back((uint8_t)c);
	}
	fclose(f);
	return out;
}

inline std::vector<uint8_t> bytes_of(const Vector<uint8_t> &p_vector) {
	return std::vector<uint8_t>(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

inline std::vector<uint8_t> bytes_of(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

} // namespace io_test
