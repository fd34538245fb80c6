#include "core/templates/vector.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_vector {

std::vector<int32_t> values_of(const Vector<int32_t> &p_vector) {
	return std::vector<int32_t>(p_vector.begin(), p_vector.end());
}

TEST(Vector, PushBackOnEmptyCreatesOneElement) {
	Vector<int32_t> v;
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_FALSE(v.push_back(7));
	EXPECT_EQ(v.size(), 1);
	EXPECT_EQ(v[0], 7);
	EXPECT_FALSE(v.append(8));
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 7, 8 }));
}

TEST(Vector, PushBackOfOwnElementSurvivesGrowth) {
	Vector<Vector<int32_t>> v;
	for (int32_t i = 0; i < 4; i++) {
		v.push_back(Vector<int32_t> { i, i });
	}
	// Four 8-byte elements fill a 32-byte block; the fifth moves it.
	v.push_back(v[1]);
	ASSERT_EQ(v.size(), 5);
	EXPECT_EQ(values_of(v[4]), (std::vector<int32_t> { 1, 1 }));
}

TEST(Vector, PushBackOnACopyWithSpareCapacityLeavesTheOriginal) {
	// Three 4-byte elements sit in a 16-byte block, so the copy has room for a fourth; the append
	// must still make the copy private first instead of writing into the shared block.
	Vector<int32_t> a = { 1, 2, 3 };
	Vector<int32_t> b = a;
	EXPECT_FALSE(b.push_back(4));
	EXPECT_EQ(values_of(a), (std::vector<int32_t> { 1, 2, 3 }));
	EXPECT_EQ(values_of(b), (std::vector<int32_t> { 1, 2, 3, 4 }));
	EXPECT_NE(a.ptr(), b.ptr());

	// The same with elements that hold buffers of their own.
	Vector<Vector<int32_t>> outer = { Vector<int32_t> { 1 }, Vector<int32_t> { 2 }, Vector<int32_t> { 3 } };
	Vector<Vector<int32_t>> outer_copy = outer;
	outer_copy.push_back(Vector<int32_t> { 4 });
	ASSERT_EQ(outer.size(), 3);
	ASSERT_EQ(outer_copy.size(), 4);
	EXPECT_EQ(values_of(outer_copy[3]), (std::vector<int32_t> { 4 }));
}

TEST(Vector, PushBackWithinCapacityKeepsTheBlockAndAppendsInOrder) {
	Vector<int32_t> v = { 1, 2, 3 };
	const int32_t *block = v.ptr();
	EXPECT_FALSE(v.push_back(v[0])); // An element of the vector itself, copied into the free slot.
	EXPECT_EQ(v.ptr(), block);
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 1, 2, 3, 1 }));
	for (int32_t i = 0; i < 100; i++) {
		EXPECT_FALSE(v.push_back(i));
	}
	ASSERT_EQ(v.size(), 104);
	for (int32_t i = 0; i < 100; i++) {
		EXPECT_EQ(v[4 + i], i);
	}
}

TEST(Vector, SliceClampsAndCountsFromTheEnd) {
	const Vector<int32_t> v = { 0, 1, 2, 3, 4 };
	struct Case {
		int64_t begin;
		int64_t end;
		std::vector<int32_t> expected;
	} cases[] = {
		{ 1, -1, { 1, 2, 3 } },
		{ -2, INT64_MAX, { 3, 4 } },
		{ -10, 10, { 0, 1, 2, 3, 4 } },
		{ 2, 2, {} },
		{ 0, 0, {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(values_of(v.slice(c.begin, c.end)), c.expected) << c.begin << ".." << c.end;
	}
	// A whole-vector slice is a new buffer.
	EXPECT_NE(v.slice(0).ptr(), v.ptr());

	ReportCapture capture;
	EXPECT_TRUE(v.slice(3, 1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "slice");
	EXPECT_EQ(capture.reports[0].error, "Condition \"begin > end\" is true. Returning: result");
}

TEST(Vector, ReverseSwapsAroundTheMiddle) {
	struct Case {
		std::vector<int32_t> input;
		std::vector<int32_t> expected;
	} cases[] = {
		{ {}, {} },
		{ { 1 }, { 1 } },
		{ { 1, 2, 3, 4 }, { 4, 3, 2, 1 } },
		{ { 1, 2, 3, 4, 5 }, { 5, 4, 3, 2, 1 } },
	};
	for (const Case &c : cases) {
		Vector<int32_t> v;
		for (int32_t x : c.input) {
			v.push_back(x);
		}
		v.reverse();
		EXPECT_EQ(values_of(v), c.expected);
	}
}

TEST(Vector, SortOrdersSmallAndLargeInputs) {
	for (int32_t n : { 0, 1, 2, 16, 17, 100, 1000 }) {
		Vector<int32_t> v;
		uint32_t state = 12345;
		for (int32_t i = 0; i < n; i++) {
			state = state * 1103515245u + 12345u;
			v.push_back((int32_t)(state >> 16) % 50);
		}
		std::vector<int32_t> expected = values_of(v);
		std::sort(expected.begin(), expected.end());
		v.sort();
		EXPECT_EQ(values_of(v), expected) << n;
	}
}

TEST(Vector, SortMakesACopyPrivate) {
	Vector<int32_t> a = { 3, 1, 2 };
	Vector<int32_t> b = a;
	b.sort();
	EXPECT_EQ(values_of(a), (std::vector<int32_t> { 3, 1, 2 }));
	EXPECT_EQ(values_of(b), (std::vector<int32_t> { 1, 2, 3 }));
}

TEST(Vector, EqualityComparesSizesThenElements) {
	Vector<int32_t> a = { 1, 2, 3 };
	Vector<int32_t> copy = a;
	EXPECT_TRUE(a == copy);
	EXPECT_FALSE(a != copy);
	EXPECT_TRUE(a != (Vector<int32_t> { 1, 2 }));
	EXPECT_TRUE(a != (Vector<int32_t> { 1, 2, 4 }));
	EXPECT_TRUE(Vector<int32_t>() == Vector<int32_t>());
}

TEST(Vector, AppendArrayOfItselfDoublesInOrder) {
	Vector<int32_t> v = { 1, 2, 3 };
	v.append_array(v);
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 1, 2, 3, 1, 2, 3 }));
	v.append_array(Vector<int32_t>());
	EXPECT_EQ(v.size(), 6);
}

TEST(Vector, SearchesAndCounts) {
	const Vector<int32_t> v = { 5, 6, 5, 7 };
	EXPECT_TRUE(v.has(7));
	EXPECT_FALSE(v.has(8));
	EXPECT_EQ(v.count(5), 2);
	EXPECT_EQ(Vector<int32_t>().count(5), 0);
	struct Case {
		int64_t from;
		int64_t expected;
	} cases[] = { { -1, 2 }, { 1, 0 }, { -3, 0 }, { 100, 2 }, { -100, 2 } };
	for (const Case &c : cases) {
		EXPECT_EQ(v.rfind(5, c.from), c.expected) << c.from;
	}
	EXPECT_EQ(v.rfind(9), -1);
}

TEST(Vector, BsearchFindsInsertionPoints) {
	Vector<int32_t> v = { 1, 3, 3, 5 };
	struct Case {
		int32_t value;
		bool before;
		int64_t expected;
	} cases[] = { { 3, true, 1 }, { 3, false, 3 }, { 0, true, 0 }, { 9, false, 4 }, { 4, true, 3 } };
	for (const Case &c : cases) {
		EXPECT_EQ(v.bsearch(c.value, c.before), c.expected) << c.value << " " << c.before;
	}
	EXPECT_EQ(Vector<int32_t>().bsearch(1, true), 0);
}

TEST(Vector, FillDuplicateAndByteArray) {
	Vector<int32_t> v = { 1, 2, 3 };
	Vector<int32_t> dup = v.duplicate();
	EXPECT_EQ(dup.ptr(), v.ptr());
	v.fill(v[1]);
	EXPECT_EQ(values_of(v), (std::vector<int32_t> { 2, 2, 2 }));
	EXPECT_EQ(values_of(dup), (std::vector<int32_t> { 1, 2, 3 }));

	Vector<uint8_t> bytes = Vector<int32_t> { 0x04030201, 0x08070605 }.to_byte_array();
	ASSERT_EQ(bytes.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(bytes[i], i + 1); // The machine's byte order is little-endian.
	}
	EXPECT_TRUE(Vector<int32_t>().to_byte_array().is_empty());
}

TEST(Vector, ResizeZeroedFillsNewPlainElements) {
	Vector<int64_t> v;
	ASSERT_EQ(v.resize_zeroed(20), OK);
	EXPECT_EQ(v.count(0), 20);
}

TEST(Vector, WriteProxyMakesPrivate) {
	Vector<int32_t> a = { 1, 2 };
	Vector<int32_t> b = a;
	b.write[0] = 10;
	EXPECT_EQ(a[0], 1);
	EXPECT_EQ(b[0], 10);
	static_assert(sizeof(Vector<int32_t>) == sizeof(void *));
}

TEST(VectorDeathTest, OutOfRangeAccessIsFatal) {
	Vector<int32_t> v = { 1 };
	EXPECT_DEATH(v.write[1] = 0, "FATAL: Index p_index = 1 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 1\\)");
	EXPECT_DEATH((void)v[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 1\\)");
}

TEST(Vector, PackedMathArraysTakeTheirElementDefaults) {
	PackedVector2Array v2;
	PackedVector3Array v3;
	PackedVector4Array v4;
	PackedColorArray colors;
	ASSERT_EQ(v2.resize(3), OK);
	ASSERT_EQ(v3.resize(3), OK);
	ASSERT_EQ(v4.resize(3), OK);
	ASSERT_EQ(colors.resize(2), OK);
	EXPECT_EQ(v2[2].x, 0);
	EXPECT_EQ(v3[2].z, 0);
	EXPECT_EQ(v4[2].w, 0);
	EXPECT_EQ(colors[1].r, 0);
	EXPECT_EQ(colors[1].a, 1); // Opaque black.
	// Exact component equality: a NaN never matches, not even itself.
	v2.set(0, Vector2(NAN, 0));
	EXPECT_EQ(v2.find(v2[0]), -1);
}

} // namespace test_vector
