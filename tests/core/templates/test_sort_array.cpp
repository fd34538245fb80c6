#include "core/templates/sort_array.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace test_sort_array {

// Every element carries the address range it may be read from; reading outside the sorted
// array is caught by AddressSanitizer as well, since the arrays live in exactly-sized blocks.
struct AlwaysLess {
	bool operator()(int a, int b) const { return true; }
};

struct NeverLess {
	bool operator()(int a, int b) const { return false; }
};

// Answers from a fixed pseudo-random sequence, so it contradicts itself freely.
struct CoinLess {
	mutable uint32_t state = 1;
	bool operator()(int a, int b) const {
		state = state * 1664525u + 1013904223u;
		return (state >> 28) & 1;
	}
};

struct Descending {
	bool operator()(int a, int b) const { return a > b; }
};

std::vector<int> pseudo_random(size_t p_count, uint32_t p_seed) {
	std::vector<int> values(p_count);
	for (int &v : values) {
		p_seed = p_seed * 1103515245u + 12345u;
		v = (int)((p_seed >> 8) % 1000);
	}
	return values;
}

template <typename Comparator, bool Validate>
void sort_with(std::vector<int> &p_values) {
	// An exactly-sized heap block makes any read past either end visible to the sanitizer.
	int *block = new int[p_values.size()];
	std::copy(p_values.begin(), p_values.end(), block);
	SortArray<int, Comparator, Validate> sorter;
	sorter.sort(block, (int64_t)p_values.size());
	std::copy(block, block + p_values.size(), p_values.begin());
	delete[] block;
}

TEST(SortArray, SortsAscendingAndDescending) {
	for (size_t n : { 0, 1, 2, 15, 16, 17, 33, 500, 5000 }) {
		std::vector<int> values = pseudo_random(n, (uint32_t)n);
		std::vector<int> expected = values;
		std::sort(expected.begin(), expected.end());
		sort_with<_DefaultComparator<int>, true>(values);
		EXPECT_EQ(values, expected) << n;

		std::sort(expected.begin(), expected.end(), std::greater<int>());
		sort_with<Descending, false>(values);
		EXPECT_EQ(values, expected) << n;
	}
}

TEST(SortArray, EqualKeysEndInTheIntrosortsOwnOrder) {
	// Twenty records with the keys 0 and 1, tagged a to t in their starting order and compared by key
	// only, so the order of equal keys is the sort's own. Traced by hand:
	//   a1 b0 c1 d1 e0 f1 g0 h0 i1 j1 k0 l1 m1 n0 o0 p1 q0 r1 s1 t0
	// The pivot is the median of a1, k0 and t0: k's key 0. The partition swaps a-t, b-q, c-o, d-n,
	// e-k and f-h, and its scans meet at g, so the cut is at index 6:
	//   t0 q0 o0 n0 k0 h0 | g0 f1 i1 j1 e0 l1 m1 d1 c1 p1 b0 r1 s1 a1
	// Both parts are 16 records or fewer. The final insertion sort moves e0, then b0, in front of the
	// first 1 (f1) and leaves every other record where it is.
	struct Record {
		int key;
		char tag;
	};
	struct ByKey {
		bool operator()(const Record &p_a, const Record &p_b) const { return p_a.key < p_b.key; }
	};
	const char *keys = "10110100110110010110";
	std::vector<Record> records;
	for (int i = 0; keys[i]; i++) {
		records.push_back({ keys[i] - '0', char('a' + i) });
	}
	SortArray<Record, ByKey, true> sorter;
	sorter.sort(records.data(), (int64_t)records.size());
	std::string tags;
	for (const Record &r : records) {
		tags += r.tag;
	}
	EXPECT_EQ(tags, "tqonkhgebfijlmdcprsa");
}

TEST(SortArray, AdversarialInputsReachHeapSort) {
	// Many equal keys and organ-pipe shapes push median-of-three quicksort to its depth limit.
	std::vector<int> values;
	for (int i = 0; i < 2000; i++) {
		values.push_back(i < 1000 ? i : 2000 - i);
	}
	std::vector<int> expected = values;
	std::sort(expected.begin(), expected.end());
	sort_with<_DefaultComparator<int>, true>(values);
	EXPECT_EQ(values, expected);
}

TEST(SortArray, InconsistentComparatorsStayInsideTheArrayAndKeepEveryElement) {
	for (size_t n : { 2, 17, 40, 300 }) {
		const std::vector<int> original = pseudo_random(n, 7);
		std::vector<int> sorted_original = original;
		std::sort(sorted_original.begin(), sorted_original.end());

		std::vector<int> a = original;
		std::vector<int> b = original;
		std::vector<int> c = original;
		{
			ReportCapture capture;
			sort_with<AlwaysLess, true>(a);
			if (n > 16) {
				// Small arrays only see the guarded insertion sort, which has no end to overrun.
				EXPECT_GT(capture.count(), 0u) << n;
			}
			for (const ReportCapture::Report &r : capture.reports) {
				EXPECT_EQ(r.error, "bad comparison function; sorting will be broken");
				EXPECT_TRUE(r.function == "partitioner" || r.function == "unguarded_linear_insert") << r.function;
			}
		}
		{
			ReportCapture capture;
			sort_with<AlwaysLess, false>(b);
			EXPECT_EQ(capture.count(), 0u) << n;
		}
		sort_with<CoinLess, false>(c);

		std::vector<int> d = original;
		{
			ReportCapture capture;
			sort_with<NeverLess, true>(d);
			EXPECT_EQ(capture.count(), 0u) << "a comparator that orders nothing is consistent";
		}

		// Elements may be reordered arbitrarily but never lost or duplicated.
		for (std::vector<int> *result : { &a, &b, &c, &d }) {
			std::sort(result->begin(), result->end());
			EXPECT_EQ(*result, sorted_original) << n;
		}
	}
}

TEST(SortArray, NaNsNeverEscapeTheRange) {
	std::vector<double> values;
	for (int i = 0; i < 100; i++) {
		values.push_back(i % 3 == 0 ? NAN : (double)((i * 37) % 101));
	}
	double *block = new double[values.size()];
	std::copy(values.begin(), values.end(), block);
	SortArray<double> sorter;
	sorter.sort(block, (int64_t)values.size());
	int nans = 0;
	for (size_t i = 0; i < values.size(); i++) {
		nans += std::isnan(block[i]) ? 1 : 0;
	}
	EXPECT_EQ(nans, 34);
	delete[] block;
}

} // namespace test_sort_array
