#include "core/os/memory.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

TEST(Memory, PaddedBlocksKeepTheirByteCount) {
	uint8_t *p = (uint8_t *)Memory::realloc_static(nullptr, 64, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*(uint64_t *)(p - 16), 64u);
	memset(p, 0xAB, 64);
	p = (uint8_t *)Memory::realloc_static(p, 4096, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*(uint64_t *)(p - 16), 4096u);
	EXPECT_EQ(p[63], 0xAB);
	EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr); // Frees the block.
}

TEST(Memory, AlignedAllocationsAreAligned) {
	void *p = Memory::alloc_aligned_static(100, 64);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ((uintptr_t)p % 64, 0u);
	Memory::free_aligned_static(p);
}

TEST(Memory, FreeingNullReports) {
	testing::internal::CaptureStderr();
	Memory::free_static(nullptr, false);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Parameter \"p_ptr\" is null."), std::string::npos) << err;
}

TEST(Memory, ArraysCarryTheirElementCount) {
	struct Counted {
		int value = 7;
	};
	Counted *arr = memnew_arr(Counted, 5);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 5u);
	EXPECT_EQ(arr[4].value, 7);
	memdelete_arr(arr);
}

TEST(Memory, SizesThatWouldWrapAroundAreRefused) {
	ReportCapture capture;
	EXPECT_EQ(Memory::alloc_static(SIZE_MAX - 8, true), nullptr);
	EXPECT_EQ(Memory::alloc_aligned_static(SIZE_MAX - 16, 64), nullptr);
	EXPECT_EQ(Memory::alloc_aligned_static(64, 48), nullptr) << "not a power of two";
	void *p = Memory::alloc_static(16, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX - 4, true), nullptr);
	EXPECT_EQ(*(uint64_t *)((uint8_t *)p - 16), 16u) << "the old block stays as it was";
	Memory::free_static(p, true);
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(memnew_arr(uint64_t, SIZE_MAX / 4), nullptr);
}
