#include "core/templates/paged_allocator.h"

#include "tests/core/templates/templates_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

// The leak checker runs in address-sanitized builds, which the two compilers announce differently.
#if defined(__SANITIZE_ADDRESS__)
#define PAGED_ALLOCATOR_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGED_ALLOCATOR_TEST_LSAN 1
#endif
#endif
#if defined(PAGED_ALLOCATOR_TEST_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

struct PagedAllocatorTestRecord {
	uint64_t owner = 0;
	uint64_t serial = 0;
};

TEST(PagedAllocator, FreshPagesHandOutSlotsFromTheTopDown) {
	PagedAllocator<PagedAllocatorTestRecord> allocator(4);
	EXPECT_EQ(allocator.get_page_size(), 4u);
	PagedAllocatorTestRecord *first = allocator.alloc();
	std::vector<PagedAllocatorTestRecord *> page = { first };
	for (int i = 0; i < 3; i++) {
		page.push_back(allocator.alloc());
	}
	// Slots 3, 2, 1, 0 of one page.
	for (int i = 1; i < 4; i++) {
		EXPECT_EQ(page[i], first - i);
	}
	PagedAllocatorTestRecord *fifth = allocator.alloc(); // A second page.
	EXPECT_TRUE(fifth < page[3] || fifth > first);

	allocator.free(page[1]);
	EXPECT_EQ(allocator.alloc(), page[1]); // Last in, first out.
	allocator.free(page[2]);
	allocator.free(fifth);
	EXPECT_EQ(allocator.alloc(), fifth);
	EXPECT_EQ(allocator.alloc(), page[2]);

	for (PagedAllocatorTestRecord *r : page) {
		allocator.free(r);
	}
	allocator.free(fifth);
}

TEST(PagedAllocator, ConfigureRoundsUpAndRefusesBadCalls) {
	PagedAllocator<int> allocator(5);
	EXPECT_EQ(allocator.get_page_size(), 8u);
	{
		TemplatesReportRecorder recorder;
		allocator.configure(0);
		EXPECT_TRUE(recorder.saw("Condition \"p_page_size == 0\" is true."));
		EXPECT_EQ(allocator.get_page_size(), 8u);
	}
	int *slot = allocator.alloc();
	{
		TemplatesReportRecorder recorder;
		allocator.configure(64);
		EXPECT_TRUE(recorder.saw("Condition \"page_pool != nullptr\" is true."));
		EXPECT_EQ(allocator.get_page_size(), 8u);
	}
	{
		TemplatesReportRecorder recorder;
		allocator._reset(false);
		EXPECT_TRUE(recorder.saw("Condition \"allocs_available < pages_allocated * page_size\" is true."));
	}
	allocator.free(slot);
	allocator._reset(false);
	allocator.configure(16); // No pages any more: allowed again.
	EXPECT_EQ(allocator.get_page_size(), 16u);

	// A page size that is refused at construction leaves the default, and the allocator works.
	TemplatesReportRecorder recorder;
	PagedAllocator<int, false, 32> zero_sized(0);
	EXPECT_TRUE(recorder.saw("Condition \"p_page_size == 0\" is true."));
	EXPECT_EQ(zero_sized.get_page_size(), 32u);
	PagedAllocator<int> huge(0x80000001u);
	EXPECT_EQ(huge.get_page_size(), 4096u);
	int *a = zero_sized.alloc();
	int *b = zero_sized.alloc();
	EXPECT_EQ(b, a - 1);
	zero_sized.free(b);
	zero_sized.free(a);
}

TEST(PagedAllocator, ConstructsAndDestroysRecords) {
	PagedAllocator<std::vector<int>> allocator(2);
	std::vector<int> *v = allocator.alloc(3, 7);
	EXPECT_EQ(*v, std::vector<int>({ 7, 7, 7 }));
	allocator.free(v); // The vector's own block is released by its destructor.
}

TEST(PagedAllocator, DestroyingWithSlotsInUseReportsAndKeepsThePages) {
	TemplatesReportRecorder recorder;
	{
#if defined(PAGED_ALLOCATOR_TEST_LSAN)
		// The pages are kept on purpose, so the leak checker is told not to count them.
		__lsan::ScopedDisabler disabler;
#endif
		PagedAllocator<PagedAllocatorTestRecord> allocator(4);
		PagedAllocatorTestRecord *slot = allocator.alloc();
		slot->serial = 42;
	}
	ASSERT_EQ(recorder.reports.size(), 1u);
	EXPECT_EQ(recorder.reports[0].function, "~PagedAllocator");
	EXPECT_EQ(recorder.reports[0].error, std::string("Pages in use exist at exit in PagedAllocator: ") + typeid(PagedAllocatorTestRecord).name());

	// With leak reporting off the pages are still kept, silently.
	CoreGlobals::leak_reporting_enabled = false;
	{
#if defined(PAGED_ALLOCATOR_TEST_LSAN)
		__lsan::ScopedDisabler disabler;
#endif
		PagedAllocator<PagedAllocatorTestRecord> allocator(4);
		allocator.alloc();
	}
	CoreGlobals::leak_reporting_enabled = true;
	EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST(PagedAllocator, ThreadSafeFormNeverHandsOneSlotToTwoThreads) {
	// Each thread stamps the slots it holds and checks the stamps before freeing; a slot handed out
	// twice would be stamped by another thread in between.
	PagedAllocator<PagedAllocatorTestRecord, true> allocator(64);
	constexpr int THREADS = 6;
	constexpr int ROUNDS = 3000;
	std::atomic<int> faults = 0;
	std::atomic<bool> go = false;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			while (!go.load()) {
			}
			std::vector<PagedAllocatorTestRecord *> held;
			uint64_t serial = 0;
			for (int round = 0; round < ROUNDS; round++) {
				const int count = 1 + (round * 7 + t) % 40;
				for (int i = 0; i < count; i++) {
					PagedAllocatorTestRecord *r = allocator.alloc();
					r->owner = uint64_t(t + 1);
					r->serial = ++serial;
					held.push_back(r);
				}
				// Free all but a few, so pages are shared between threads over time.
				while (held.size() > 5) {
					PagedAllocatorTestRecord *r = held.back();
					held.pop_back();
					if (r->owner != uint64_t(t + 1)) {
						faults++;
					}
					r->owner = 0;
					allocator.free(r);
				}
			}
			for (PagedAllocatorTestRecord *r : held) {
				if (r->owner != uint64_t(t + 1)) {
					faults++;
				}
				allocator.free(r);
			}
		});
	}
	go = true;
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(faults.load(), 0);

	// Every slot is back: a full drain hands out distinct slots.
	std::set<PagedAllocatorTestRecord *> distinct;
	std::vector<PagedAllocatorTestRecord *> all;
	for (int i = 0; i < THREADS * 45; i++) {
		PagedAllocatorTestRecord *r = allocator.alloc();
		all.push_back(r);
		distinct.insert(r);
	}
	EXPECT_EQ(distinct.size(), all.size());
	for (PagedAllocatorTestRecord *r : all) {
		allocator.free(r);
	}
}
