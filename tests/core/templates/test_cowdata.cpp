#include "core/templates/cowdata.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace test_cowdata {

// The block header sits in front of the elements: reference count, then element count.
template <typename T>
uint64_t cow_refcount(const CowData<T> &p_cow) {
	return *(const uint64_t *)((const uint8_t *)p_cow.ptr() - 16);
}

template <typename T>
uint64_t *cow_refcount_slot(const CowData<T> &p_cow) {
	return (uint64_t *)((const uint8_t *)p_cow.ptr() - 16);
}

template <typename T>
int64_t *cow_size_slot(const CowData<T> &p_cow) {
	return (int64_t *)((const uint8_t *)p_cow.ptr() - 8);
}

CowData<int32_t> cow_of(std::initializer_list<int32_t> p_values) {
	CowData<int32_t> cow;
	cow.resize((int64_t)p_values.size());
	int64_t i = 0;
	for (int32_t v : p_values) {
		cow.set(i++, v);
	}
	return cow;
}

std::vector<int32_t> values_of(const CowData<int32_t> &p_cow) {
	return std::vector<int32_t>(p_cow.ptr(), p_cow.ptr() + p_cow.size());
}

// An element that records its destruction, to check the order and count of releases.
struct TrackedElement {
	static std::vector<int> destroyed;
	int id = -1;
	TrackedElement() {}
	TrackedElement(const TrackedElement &p_other) = default;
	TrackedElement &operator=(const TrackedElement &p_other) = default;
	~TrackedElement() {
		if (id >= 0) {
			destroyed.push_back(id);
		}
	}
	bool operator==(const TrackedElement &p_other) const { return id == p_other.id; }
};
std::vector<int> TrackedElement::destroyed;

// An element that holds a buffer of its own type, as a tree node holds its children.
struct TreeNode {
	int value = 0;
	CowData<TreeNode> children;
	bool operator==(const TreeNode &p_other) const { return value == p_other.value; }
};


TEST(CowData, WriteToCopyDetachesIt) {
	CowData<int32_t> a = cow_of({ 1, 2, 3 });
	CowData<int32_t> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(cow_refcount(a), 2u);

	b.set(1, 20);
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(values_of(a), (std::vector<int32_t> { 1, 2, 3 }));
	EXPECT_EQ(values_of(b), (std::vector<int32_t> { 1, 20, 3 }));
	EXPECT_EQ(cow_refcount(a), 1u);
	EXPECT_EQ(cow_refcount(b), 1u);
}

TEST(CowData, ResizeToSameSizeKeepsSharingAndResizeZeroReleasesOnlyOwnReference) {
	CowData<int32_t> a = cow_of({ 4, 5 });
	CowData<int32_t> b = a;
	EXPECT_EQ(b.resize(2), OK);
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(cow_refcount(a), 2u);

	EXPECT_EQ(b.resize(0), OK);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(cow_refcount(a), 1u);
	EXPECT_EQ(values_of(a), (std::vector<int32_t> { 4, 5 }));
}

TEST(CowData, CapacityIsNextPowerOfTwoOfByteSize) {
	struct Case {
		uint64_t elements;
		uint64_t bytes;
	} cases[] = { { 0, 0 }, { 1, 4 }, { 3, 16 }, { 4, 16 }, { 5, 32 }, { 8, 32 }, { 9, 64 } };
	for (const Case &c : cases) {
		EXPECT_EQ(CowData<int32_t>::_get_alloc_size(c.elements), c.bytes) << c.elements;
		uint64_t checked = 1234;
		EXPECT_TRUE(CowData<int32_t>::_get_alloc_size_checked(c.elements, &checked));
		EXPECT_EQ(checked, c.bytes) << c.elements;
	}
	uint64_t out = 0;
	EXPECT_TRUE(CowData<uint8_t>::_get_alloc_size_checked(uint64_t(1) << 63, &out));
	EXPECT_EQ(out, uint64_t(1) << 63);
	EXPECT_FALSE(CowData<uint8_t>::_get_alloc_size_checked((uint64_t(1) << 63) + 1, &out));
	EXPECT_FALSE(CowData<int32_t>::_get_alloc_size_checked(uint64_t(1) << 62, &out));
	EXPECT_FALSE(CowData<int64_t>::_get_alloc_size_checked(uint64_t(1) << 62, &out));

	// Growing within the same power of two leaves the block where it is.
	CowData<int32_t> cow = cow_of({ 1, 2, 3 });
	const int32_t *before = cow.ptr();
	ASSERT_EQ(cow.resize(4), OK);
	EXPECT_EQ(cow.ptr(), before);
}

TEST(CowData, ResizeRefusesNegativeAndOversizedCounts) {
	CowData<int32_t> cow = cow_of({ 7 });
	ReportCapture capture;
	EXPECT_EQ(cow.resize(-1), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "resize");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");

	capture.clear();
	EXPECT_EQ(cow.resize(INT64_MAX), ERR_OUT_OF_MEMORY);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(values_of(cow), (std::vector<int32_t> { 7 }));
}

TEST(CowData, ResizeZeroFillsOnlyWhenAsked) {
	CowData<int32_t> cow;
	ASSERT_EQ(cow.resize<true>(37), OK);
	for (int64_t i = 0; i < cow.size(); i++) {
		EXPECT_EQ(cow.get(i), 0);
	}
}

TEST(CowData, InsertBoundsAndOrder) {
	CowData<int32_t> cow = cow_of({ 1, 3 });
	EXPECT_EQ(cow.insert(1, 2), OK);
	EXPECT_EQ(cow.insert(3, 4), OK); // At the count: appends.
	EXPECT_EQ(cow.insert(0, 0), OK);
	EXPECT_EQ(values_of(cow), (std::vector<int32_t> { 0, 1, 2, 3, 4 }));

	ReportCapture capture;
	EXPECT_EQ(cow.insert(6, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(cow.insert(-1, 9), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "insert");
	EXPECT_EQ(capture.reports[0].error, "Index p_pos = 6 is out of bounds (new_size = 6).");
	EXPECT_EQ(values_of(cow), (std::vector<int32_t> { 0, 1, 2, 3, 4 }));
}

TEST(CowData, InsertOfOwnElementSurvivesReallocation) {
	CowData<TrackedElement> cow;
	cow.resize(4); // A full power of two: the next insert moves the block.
	for (int i = 0; i < 4; i++) {
		cow.get_m(i).id = 100 + i;
	}
	ASSERT_EQ(cow.insert(0, cow.get(3)), OK);
	ASSERT_EQ(cow.size(), 5);
	EXPECT_EQ(cow.get(0).id, 103);
	EXPECT_EQ(cow.get(4).id, 103);
	TrackedElement::destroyed.clear();
}

TEST(CowData, RemoveAtKeepsOrderAndFreesLastBuffer) {
	CowData<int32_t> cow = cow_of({ 1, 2, 3, 4 });
	cow.remove_at(1);
	EXPECT_EQ(values_of(cow), (std::vector<int32_t> { 1, 3, 4 }));

	ReportCapture capture;
	cow.remove_at(3);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "remove_at");
	EXPECT_EQ(capture.reports[0].error, "Index p_index = 3 is out of bounds (size() = 3).");

	CowData<int32_t> one = cow_of({ 9 });
	one.remove_at(0);
	EXPECT_EQ(one.size(), 0);
	EXPECT_EQ(one.ptr(), nullptr);
}

TEST(CowData, SetOutOfRangeReportsAndChangesNothing) {
	CowData<int32_t> cow = cow_of({ 1, 2 });
	CowData<int32_t> shared = cow;
	ReportCapture capture;
	cow.set(2, 5);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "set");
	EXPECT_EQ(capture.reports[0].error, "Index p_index = 2 is out of bounds (size() = 2).");
	EXPECT_EQ(cow.ptr(), shared.ptr()); // Not even made private.
}

TEST(CowData, FindRespectsItsStart) {
	CowData<int32_t> cow = cow_of({ 5, 6, 5 });
	struct Case {
		int32_t value;
		int64_t from;
		int64_t expected;
	} cases[] = { { 5, 0, 0 }, { 5, 1, 2 }, { 6, 2, -1 }, { 5, -1, -1 }, { 5, 3, -1 }, { 7, 0, -1 } };
	for (const Case &c : cases) {
		EXPECT_EQ(cow.find(c.value, c.from), c.expected) << c.value << " from " << c.from;
	}
	EXPECT_EQ(CowData<int32_t>().find(0), -1);
}

TEST(CowData, LastReleaseDestroysEachElementOnceInIndexOrder) {
	TrackedElement::destroyed.clear();
	{
		CowData<TrackedElement> a;
		a.resize(3);
		for (int i = 0; i < 3; i++) {
			a.get_m(i).id = i;
		}
		CowData<TrackedElement> b = a;
		a.resize(0);
		EXPECT_TRUE(TrackedElement::destroyed.empty());
	}
	EXPECT_EQ(TrackedElement::destroyed, (std::vector<int> { 0, 1, 2 }));
}

TEST(CowData, ShrinkDestroysTheRemovedTail) {
	TrackedElement::destroyed.clear();
	CowData<TrackedElement> a;
	a.resize(5);
	for (int i = 0; i < 5; i++) {
		a.get_m(i).id = i;
	}
	a.resize(2);
	EXPECT_EQ(TrackedElement::destroyed, (std::vector<int> { 2, 3, 4 }));
	TrackedElement::destroyed.clear();
	a.resize(0);
	EXPECT_EQ(TrackedElement::destroyed, (std::vector<int> { 0, 1 }));
}

TEST(CowData, CopyRefusesDyingOrSaturatedBlock) {
	CowData<int32_t> a = cow_of({ 1 });
	uint64_t *rc = cow_refcount_slot(a);

	*rc = 0; // As seen while the last holder destroys the block.
	CowData<int32_t> from_dying = a;
	EXPECT_EQ(from_dying.ptr(), nullptr);

	*rc = UINT64_MAX;
	CowData<int32_t> from_saturated = a;
	EXPECT_EQ(from_saturated.ptr(), nullptr);
	EXPECT_EQ(*rc, UINT64_MAX);

	*rc = 1;
}

TEST(CowData, AssigningFromInsideOwnBufferIsSafe) {
	CowData<TreeNode> root;
	root.resize(1);
	root.get_m(0).value = 1;
	root.get_m(0).children.resize(2);
	root.get_m(0).children.get_m(1).value = 42;

	// The source lives in the only buffer that the assignment releases.
	root = root.get(0).children;
	ASSERT_EQ(root.size(), 2);
	EXPECT_EQ(root.get(1).value, 42);
}

TEST(CowData, MoveAssignmentTransfersTheBuffer) {
	CowData<int32_t> a = cow_of({ 1, 2 });
	const int32_t *p = a.ptr();
	CowData<int32_t> b;
	b = std::move(a);
	EXPECT_EQ(b.ptr(), p);
	EXPECT_EQ(a.ptr(), nullptr);
	EXPECT_EQ(cow_refcount(b), 1u);
}

TEST(CowDataDeathTest, GetOutOfRangeIsFatal) {
	CowData<int32_t> cow = cow_of({ 1 });
	EXPECT_DEATH(cow.get(1), "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 1\\)");
}

// A failed copy-on-write must leave the shared buffer untouched. The failure is provoked by a
// block whose header claims more elements than any allocation can hold; the child process runs
// with the allocator told to return null instead of aborting.
TEST(CowDataDeathTest, FailedCopyOnWriteNeverWritesTheSharedBuffer) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const char *old_options = getenv("ASAN_OPTIONS");
	std::string saved = old_options ? old_options : "";
	setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);

	EXPECT_EXIT(
			{
				CowData<int32_t> a = cow_of({ 1, 2, 3 });
				CowData<int32_t> b = a;
				int64_t *count = cow_size_slot(a);
				*count = int64_t(1) << 60;
				ReportCapture capture;
				bool ok = b.resize(5) == ERR_OUT_OF_MEMORY;
				ok = ok && b.insert(0, 9) == ERR_OUT_OF_MEMORY;
				b.set(0, 9);
				b.remove_at(0);
				ok = ok && capture.has_error("Parameter \"mem_new\" is null.");
				*count = 3;
				ok = ok && a.ptr() == b.ptr() && values_of(a) == std::vector<int32_t>({ 1, 2, 3 }) && cow_refcount(a) == 2;
				_exit(ok ? 0 : 1);
			},
			testing::ExitedWithCode(0), "");

	if (old_options) {
		setenv("ASAN_OPTIONS", saved.c_str(), 1);
	} else {
		unsetenv("ASAN_OPTIONS");
	}
}

} // namespace test_cowdata
