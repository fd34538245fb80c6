#include "core/io/file_access_memory.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_file_access_memory {

TEST(FileAccessMemory, ReadsAndWritesInsideTheBufferOnly) {
	uint8_t data[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	Ref<FileAccessMemory> f;
	f.instantiate();
	ASSERT_EQ(f->open_custom(data, 10), OK);
	EXPECT_EQ(f->get_error(), OK);

	ReportCapture capture;
	f->seek(8);
	uint8_t out[4] = {};
	EXPECT_EQ(f->get_buffer(out, 4), 2);
	EXPECT_EQ(out[1], 9); // the last byte is read too
	EXPECT_EQ(f->get_position(), 10u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(capture.count(), 1u);

	f->seek(20);
	EXPECT_EQ(f->get_buffer(out, 1), 0);
	EXPECT_FALSE(f->store_8(1));

	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	f->seek(8);
	const uint8_t in[4] = { 40, 41, 42, 43 };
	capture.clear();
	EXPECT_FALSE(f->store_buffer(in, 4));
	EXPECT_TRUE(capture.has_error("Condition \"write < p_length\" is true. Returning: false"));
	EXPECT_EQ(data[8], 40);
	EXPECT_EQ(data[9], 41);

	// Closing keeps the buffer attached.
	f->close();
	f->seek(0);
	EXPECT_EQ(f->get_8(), 0);
}

TEST(FileAccessMemory, TheLastByteBelongsToTheLastLine) {
	const uint8_t ab[2] = { 'a', 'b' };
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(ab, 2);
	ReportCapture capture;
	// As on disk, the end is reached by the read that finds nothing, not by the read of b.
	EXPECT_EQ(f->get_line(), "ab");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_token(), "ab");

	f->seek(1);
	EXPECT_EQ(f->get_8(), 'b');
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);

	const uint8_t line[3] = { 'a', 'b', '\n' };
	f->open_custom(line, 3);
	EXPECT_EQ(f->get_line(), "ab");
	EXPECT_FALSE(f->eof_reached());

	const uint8_t csv[7] = { 'x', ',', '"', 'y', '\n', 'z', '"' };
	f->open_custom(csv, 7);
	const Vector<String> fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 2);
	EXPECT_EQ(fields[1], "y\nz");

	f->open_custom(ab, 0);
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
}

TEST(FileAccessMemory, PathsAreNeverFound) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	ReportCapture capture;
	EXPECT_EQ(f->reopen("res://x", FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.has_error("Parameter \"files\" is null."));
	EXPECT_FALSE(f->file_exists("res://x"));
	EXPECT_FALSE(f->is_open());
	EXPECT_TRUE(f->eof_reached());
}

} // namespace test_file_access_memory
