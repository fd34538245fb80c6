#include "core/templates/local_vector.h"

#include "core/string/ustring.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_local_vector {

template <typename T>
std::vector<T> values_of(const LocalVector<T> &p_vector) {
	return std::vector<T>(p_vector.begin(), p_vector.end());
}

struct Counted {
	static int live;
	int value = 0;
	Counted() { live++; }
	Counted(int p_value) :
			value(p_value) { live++; }
	Counted(const Counted &p_other) :
			value(p_other.value) { live++; }
	Counted &operator=(const Counted &p_other) = default;
	~Counted() { live--; }
	bool operator<(const Counted &p_other) const { return value < p_other.value; }
};
int Counted::live = 0;

TEST(LocalVector, CapacityDoublesOnAppend) {
	LocalVector<int32_t> v;
	EXPECT_EQ(v.ptr(), nullptr);
	const uint32_t expected[] = { 1, 2, 4, 4, 8 };
	for (int i = 0; i < 5; i++) {
		v.push_back(i);
		EXPECT_EQ(v.get_capacity(), expected[i]) << "after " << i + 1 << " appends";
	}
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 0, 1, 2, 3, 4 }));
}

TEST(LocalVector, ResizeNeverShrinksCapacityAndDestroysTheTail) {
	ASSERT_EQ(Counted::live, 0);
	{
		LocalVector<Counted> v;
		v.resize(5);
		EXPECT_EQ(v.get_capacity(), 8u);
		EXPECT_EQ(Counted::live, 5);
		v.resize(2);
		EXPECT_EQ(v.get_capacity(), 8u);
		EXPECT_EQ(Counted::live, 2);
		v.reserve(3);
		EXPECT_EQ(v.get_capacity(), 8u);
		v.reserve(9);
		EXPECT_EQ(v.get_capacity(), 16u);
		EXPECT_EQ(v.size(), 2u);
	}
	EXPECT_EQ(Counted::live, 0);
}

TEST(LocalVector, NewElementsTakeTheirTypeDefault) {
	LocalVector<String> v;
	v.resize(2);
	EXPECT_TRUE(v[0].is_empty());
	EXPECT_EQ(v[1].ptr(), nullptr);
}

TEST(LocalVector, RemoveOrderedAndUnordered) {
	LocalVector<int32_t> a = { 10, 20, 30 };
	a.remove_at_unordered(0);
	EXPECT_EQ(values_of(a), (std::vector<int32_t> { 30, 20 }));

	LocalVector<int32_t> b = { 10, 20, 30 };
	b.remove_at(0);
	EXPECT_EQ(values_of(b), (std::vector<int32_t> { 20, 30 }));

	LocalVector<Counted> c = { 1, 2, 3 };
	c.remove_at_unordered(2);
	c.remove_at(0);
	EXPECT_EQ(c.size(), 1u);
	EXPECT_EQ(c[0].value, 2);
	EXPECT_EQ(Counted::live, 1);

	ReportCapture capture;
	b.remove_at(2);
	b.remove_at_unordered(5);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "remove_at");
	EXPECT_EQ(capture.reports[0].error, "Index p_index = 2 is out of bounds (count = 2).");
	EXPECT_EQ(capture.reports[1].function, "remove_at_unordered");
	EXPECT_EQ(values_of(b), (std::vector<int32_t> { 20, 30 }));
}

TEST(LocalVector, InsertAppendsAtCountAndRefusesBeyond) {
	LocalVector<int32_t> v = { 1, 3 };
	v.insert(1, 2);
	v.insert(3, 4);
	v.insert(0, 0);
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 0, 1, 2, 3, 4 }));

	ReportCapture capture;
	v.insert(6, 9);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "insert");
	EXPECT_EQ(capture.reports[0].error, "Index p_pos = 6 is out of bounds (count + 1 = 6).");
	EXPECT_EQ(v.size(), 5u);
}

TEST(LocalVector, OwnElementsSurviveGrowth) {
	LocalVector<String> v;
	v.push_back("first");
	v.push_back("second"); // Capacity 2, full.
	v.push_back(v[0]);
	v.insert(0, v[2]); // Capacity 4, full after this.
	v.insert(1, v[3]);
	ASSERT_EQ(v.size(), 5u);
	EXPECT_EQ(v[0], "first");
	EXPECT_EQ(v[1], "first");
	EXPECT_EQ(v[4], "first");
}

TEST(LocalVector, CapacityBeyondTheCountTypeIsRefused) {
	// An 8-bit count shows the guard without allocating gigabytes.
	LocalVector<uint8_t, uint8_t> v;
	for (int i = 0; i < 128; i++) {
		v.push_back((uint8_t)i);
	}
	ASSERT_EQ(v.get_capacity(), 128u);
	ReportCapture capture;
	v.push_back(1);
	v.reserve(200);
	v.resize(129);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(v.size(), 128u);
	EXPECT_EQ(v.get_capacity(), 128u);

	LocalVector<int32_t> wide;
	wide.reserve((1u << 31) + 1);
	EXPECT_EQ(wide.get_capacity(), 0u);
	EXPECT_EQ(capture.count(), 4u);
}

TEST(LocalVector, SortAndCopies) {
	LocalVector<Counted> v;
	for (int x : { 5, 3, 9, 1 }) {
		v.push_back(Counted(x));
	}
	v.sort();
	LocalVector<Counted> copy = v;
	copy[0].value = 100;
	EXPECT_EQ(v[0].value, 1);
	EXPECT_EQ(v[3].value, 9);
	LocalVector<Counted> moved = std::move(copy);
	EXPECT_EQ(moved[0].value, 100);
	EXPECT_EQ(copy.size(), 0u);
}

TEST(LocalVectorDeathTest, OutOfRangeIsFatal) {
	LocalVector<int32_t> v = { 1 };
	EXPECT_DEATH((void)v[1], "FATAL: Index p_index = 1 is out of bounds \\(count = 1\\)");
}

} // namespace test_local_vector
