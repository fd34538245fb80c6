#include "core/templates/list.h"

#include "core/string/string_name.h"

#include "tests/core/templates/templates_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

template <typename T>
static std::vector<T> list_test_values(const List<T> &p_list) {
	std::vector<T> forward;
	for (const T &v : p_list) {
		forward.push_back(v);
	}
	// The backward links must mirror the forward ones.
	std::vector<T> backward;
	for (const typename List<T>::Element *e = p_list.back(); e; e = e->prev()) {
		backward.insert(backward.begin(), e->get());
	}
	EXPECT_EQ(forward, backward);
	EXPECT_EQ(int(forward.size()), p_list.size());
	return forward;
}

TEST(List, HeaderExistsOnlyWhileThereAreElements) {
	List<int> list;
	EXPECT_EQ(list.size(), 0);
	EXPECT_EQ(list.front(), nullptr);
	EXPECT_EQ(list.back(), nullptr);
	list.clear(); // Nothing to do.
	List<int>::Element *e = list.push_front(1);
	EXPECT_EQ(list.front(), e);
	EXPECT_EQ(list.back(), e);
	EXPECT_TRUE(list.erase(e));
	EXPECT_EQ(list.size(), 0);
	EXPECT_TRUE(list.is_empty());
	EXPECT_FALSE(list.erase(list.front()));
}

TEST(List, ErasingFirstLastAndMiddleKeepsBothDirections) {
	List<std::string> list;
	std::vector<List<std::string>::Element *> elements;
	for (const char *s : { "a", "b", "c", "d", "e" }) {
		elements.push_back(list.push_back(s));
	}
	list.push_front("z");
	EXPECT_EQ(list_test_values(list), std::vector<std::string>({ "z", "a", "b", "c", "d", "e" }));
	EXPECT_TRUE(list.erase(list.front()));
	EXPECT_TRUE(list.erase(elements[4]));
	EXPECT_TRUE(list.erase(elements[2]));
	EXPECT_EQ(list_test_values(list), std::vector<std::string>({ "a", "b", "d" }));
	EXPECT_EQ(list.get(2), "d");
}

TEST(List, ErasingAnElementOfAnotherListIsRefused) {
	List<int> one, other;
	one.push_back(1);
	List<int>::Element *foreign = other.push_back(2);
	TemplatesReportRecorder recorder;
	EXPECT_FALSE(one.erase(foreign));
	ASSERT_EQ(recorder.reports.size(), 1u);
	EXPECT_EQ(recorder.reports[0].function, "erase");
	EXPECT_EQ(recorder.reports[0].error, "Condition \"p_I->data != this\" is true. Returning: false");
	EXPECT_EQ(list_test_values(one), std::vector<int>({ 1 }));
	EXPECT_EQ(list_test_values(other), std::vector<int>({ 2 }));
	EXPECT_FALSE(one.erase(nullptr));
}

TEST(List, CopiesAndAssignmentsKeepOrder) {
	List<std::string> list;
	for (const char *s : { "x", "y", "z" }) {
		list.push_back(s);
	}
	List<std::string> copy(list);
	EXPECT_EQ(list_test_values(copy), list_test_values(list));
	List<std::string> assigned;
	assigned.push_back("old");
	assigned = list;
	EXPECT_EQ(list_test_values(assigned), std::vector<std::string>({ "x", "y", "z" }));
	assigned = assigned;
	EXPECT_EQ(assigned.size(), 3);
	copy.front()->get() = "changed";
	EXPECT_EQ(list.front()->get(), "x");
}

TEST(ListDeathTest, GetOutOfRangeIsFatal) {
	List<int> list;
	list.push_back(5);
	EXPECT_EQ(list.get(0), 5);
	EXPECT_DEATH((void)list.get(1), "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 1\\)\\.");
	EXPECT_DEATH((void)list.get(-1), "FATAL: Index p_index = -1 is out of bounds");
}

// Claims every pair is ordered both ways: a scan trusting it would run off the array.
struct ListTestAlwaysLess {
	bool operator()(int, int) const { return true; }
};

// Orders by the value's remainder only, with a caller-chosen modulus.
struct ListTestByRemainder {
	int modulus = 1;
	bool operator()(int p_a, int p_b) const { return p_a % modulus < p_b % modulus; }
};

TEST(List, SortOrdersShortAndLongListsByRelinking) {
	for (int n : { 0, 1, 2, 5, 16, 17, 18, 100, 1000 }) {
		List<int> list;
		std::vector<List<int>::Element *> elements;
		for (int i = 0; i < n; i++) {
			elements.push_back(list.push_back((i * 7919) % 1009));
		}
		list.sort();
		std::vector<int> values = list_test_values(list);
		std::vector<int> expected = values;
		std::sort(expected.begin(), expected.end());
		ASSERT_EQ(values, expected) << n;
		// Elements moved, values did not: each element still holds its own value.
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(elements[i]->get(), (i * 7919) % 1009);
		}
	}

	List<std::string> words;
	for (const char *s : { "pear", "apple", "fig", "", "apples" }) {
		words.push_back(s);
	}
	words.sort();
	EXPECT_EQ(list_test_values(words), std::vector<std::string>({ "", "apple", "apples", "fig", "pear" }));
}

TEST(List, SortWithAComparatorThatTakesState) {
	List<int> list;
	for (int i = 0; i < 40; i++) {
		list.push_back(i);
	}
	list.sort_custom<ListTestByRemainder>(4);
	int previous = -1;
	for (int v : list) {
		ASSERT_LE(previous, v % 4);
		previous = v % 4;
	}
}

TEST(List, SortWithAnInconsistentComparatorStaysInBounds) {
	for (int n : { 3, 16, 17, 64, 500 }) {
		List<int> list;
		for (int i = 0; i < n; i++) {
			list.push_back(i);
		}
		list.sort_custom<ListTestAlwaysLess>();
		// Any order may come out, but every element is still there exactly once.
		std::vector<int> values = list_test_values(list);
		std::sort(values.begin(), values.end());
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(values[i], i) << n;
		}
	}

	List<int> list;
	for (int i = 0; i < 64; i++) {
		list.push_back(i);
	}
	TemplatesReportRecorder recorder;
	list.sort_custom<ListTestAlwaysLess, true>();
	EXPECT_TRUE(recorder.saw("bad comparison function; sorting will be broken"));
	EXPECT_EQ(list.size(), 64);
}

TEST(List, NamesSortByTheirText) {
	List<StringName> names;
	// Created in an order unrelated to the text, so record addresses do not follow the text.
	for (const char *s : { "list_sort_pear", "list_sort_apple", "", "list_sort_apples", "list_sort_fig" }) {
		names.push_back(StringName(s));
	}
	names.sort();
	std::vector<String> texts;
	for (const StringName &n : names) {
		texts.push_back(String(n));
	}
	EXPECT_EQ(texts, std::vector<String>({ String(), String("list_sort_apple"), String("list_sort_apples"), String("list_sort_fig"), String("list_sort_pear") }));
}
