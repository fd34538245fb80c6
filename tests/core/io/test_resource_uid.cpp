#include "core/io/resource_uid.h"

#include "core/io/file_access_memory.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceUID, TextFormRoundTripsAndRejectsForeignText) {
	const struct {
		int64_t id;
		const char *digits;
	} cases[] = {
		{ 0, "a" },
		{ 24, "y" },
		{ 25, "0" },
		{ 33, "8" },
		{ 34, "ba" },
		{ 1156, "baa" },
		{ INT64_MAX, "d4n4ub6itg400" },
	};
	for (const auto &c : cases) {
		const String text = String("uid://") + c.digits;
		EXPECT_EQ(ResourceUID::id_to_text(c.id), text) << c.id;
		EXPECT_EQ(ResourceUID::text_to_id(text), c.id) << c.digits;
	}
	EXPECT_EQ(ResourceUID::id_to_text(-1), "uid://<invalid>");
	EXPECT_EQ(ResourceUID::id_to_text(INT64_MIN), "uid://<invalid>");

	const struct {
		const char *text;
		int64_t id;
	} reads[] = {
		{ "uid://", 0 },
		{ "uid://z", 25 },
		{ "uid://9", 34 },
		{ "uid://A", -1 },
		{ "uid://a-b", -1 },
		{ "res://icon.png", -1 },
		{ "uid://<invalid>", -1 },
	};
	for (const auto &r : reads) {
		EXPECT_EQ(ResourceUID::text_to_id(r.text), r.id) << r.text;
	}
	// Too many digits wrap, and the result is still never negative.
	EXPECT_GE(ResourceUID::text_to_id("uid://88888888888888888888"), 0);
}

Ref<FileAccess> uid_cache_file(const std::vector<uint8_t> &p_bytes) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	// The file reads the caller's bytes in place; they live until the statement that reads ends.
	file->open_custom(p_bytes.data(), p_bytes.size());
	return file;
}

void put32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void put64(std::vector<uint8_t> &r_bytes, uint64_t p_value) {
	for (int i = 0; i < 8; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void put_entry(std::vector<uint8_t> &r_bytes, int64_t p_id, const std::string &p_path) {
	put64(r_bytes, uint64_t(p_id));
	put32(r_bytes, uint32_t(p_path.size()));
	r_bytes.insert(r_bytes.end(), p_path.begin(), p_path.end());
}

TEST(ResourceUID, TableAndCacheFile) {
	TestOS os; // The random source draws its seed through the OS.
	ResourceUID registry;
	ReportCapture capture;
	registry.add_id(5, "res://a.res");
	registry.add_id(5, "res://b.res");
	EXPECT_EQ(registry.get_id_path(5), "res://a.res");
	registry.set_id(6, "res://c.res");
	EXPECT_FALSE(registry.has_id(6));
	EXPECT_EQ(registry.get_id_path(-1), "");
	EXPECT_TRUE(capture.has_error("Condition \"p_id == INVALID_ID\" is true. Returning: String()"));
	const int64_t fresh = registry.create_id();
	EXPECT_GE(fresh, 0);
	EXPECT_NE(fresh, 5);

	// Two entries with one id: the later wins; an empty path is kept.
	std::vector<uint8_t> bytes;
	put32(bytes, 3);
	put_entry(bytes, 9, "res://first");
	put_entry(bytes, 9, "res://second");
	put_entry(bytes, 10, "");
	EXPECT_EQ(registry.load_from_file(uid_cache_file(bytes), true), OK);
	EXPECT_EQ(registry.get_id_path(9), "res://second");
	EXPECT_TRUE(registry.has_id(10));
	EXPECT_FALSE(registry.has_id(5));
}

// Counts and lengths that the file cannot hold are refused before anything is made for them; what
// was read before the damage stays.
TEST(ResourceUID, CorruptCacheFilesAreRefused) {
	TestOS os;
	ResourceUID registry;
	ReportCapture capture;
	std::vector<uint8_t> huge_count;
	put32(huge_count, 0xFFFFFFFF);
	put_entry(huge_count, 1, "res://kept");
	EXPECT_EQ(registry.load_from_file(uid_cache_file(huge_count), true), ERR_FILE_CORRUPT);
	EXPECT_EQ(registry.get_id_path(1), "res://kept");

	std::vector<uint8_t> negative;
	put32(negative, 1);
	put64(negative, 2);
	put32(negative, 0x80000000);
	EXPECT_EQ(registry.load_from_file(uid_cache_file(negative), true), ERR_FILE_CORRUPT);

	std::vector<uint8_t> too_long;
	put32(too_long, 1);
	put64(too_long, 2);
	put32(too_long, 0x7FFFFFF0);
	too_long.push_back('x');
	EXPECT_EQ(registry.load_from_file(uid_cache_file(too_long), true), ERR_FILE_CORRUPT);
	EXPECT_FALSE(registry.has_id(2));
}

// Refusals are reported after the registry's lock is released: a handler may have another thread use
// the registry while the report is made.
TEST(ResourceUID, ReportsComeAfterTheLockIsReleased) {
	TestOS os;
	ResourceUID registry;
	registry.add_id(5, "res://a.res");
	ReportCapture capture;
	std::vector<uint8_t> short_path;
	put32(short_path, 1);
	put64(short_path, 2);
	put32(short_path, 4);
	short_path.push_back('x');
	{
		ReportQueryFromAnotherThread probe([&registry]() { registry.has_id(5); });
		registry.add_id(5, "res://b.res");
		registry.set_id(6, "res://c.res");
		registry.remove_id(6);
		EXPECT_EQ(registry.get_id_path(6), "");
		EXPECT_EQ(registry.load_from_file(uid_cache_file(short_path), false), ERR_FILE_CORRUPT);
		EXPECT_EQ(probe.reports, 5);
		EXPECT_EQ(probe.answered, probe.reports);
	}
	const char *expected[] = {
		"Condition \"unique_ids.has(p_id)\" is true.",
		"Condition \"!unique_ids.has(p_id)\" is true.",
		"Condition \"!unique_ids.has(p_id)\" is true.",
		"Condition \"!cache\" is true. Returning: String()",
		"Condition \"len < 0 || uint64_t(len) > remaining\" is true. Returning: ERR_FILE_CORRUPT",
	};
	ASSERT_EQ(capture.count(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(capture.reports[i].error, expected[i]) << i;
	}
	EXPECT_EQ(capture.reports[3].message, "Unrecognized UID: \"uid://g\".");
	EXPECT_EQ(registry.get_id_path(5), "res://a.res");
}

} // namespace
