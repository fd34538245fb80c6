#include "core/templates/self_list.h"

#include "tests/core/templates/templates_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SelfListTestItem {
	std::string name;
	SelfList<SelfListTestItem> link;

	explicit SelfListTestItem(const char *p_name) :
			name(p_name),
			link(this) {}
};

static std::string self_list_test_names(const SelfList<SelfListTestItem>::List &p_list) {
	std::string forward;
	const SelfList<SelfListTestItem> *last = nullptr;
	for (const SelfList<SelfListTestItem> *e = p_list.first(); e; e = e->next()) {
		forward += e->self()->name;
		last = e;
	}
	// The backward walk must mirror the forward one.
	std::string backward;
	EXPECT_EQ(last, p_list.last());
	for (const SelfList<SelfListTestItem> *e = p_list.last(); e; e = e->prev()) {
		backward.insert(0, e->self()->name);
	}
	EXPECT_EQ(forward, backward);
	return forward;
}

TEST(SelfList, AddPutsFirstAndAddLastPutsLast) {
	SelfListTestItem a("A"), b("B"), c("C");
	SelfList<SelfListTestItem>::List front_list;
	front_list.add(&a.link);
	front_list.add(&b.link);
	EXPECT_EQ(self_list_test_names(front_list), "BA");

	SelfList<SelfListTestItem>::List back_list;
	back_list.add_last(&c.link);
	EXPECT_EQ(self_list_test_names(back_list), "C");
	front_list.remove(&a.link);
	back_list.add_last(&a.link);
	EXPECT_EQ(self_list_test_names(back_list), "CA");
	EXPECT_EQ(self_list_test_names(front_list), "B");
}

TEST(SelfList, RemovingFirstMiddleLastAndOnlyKeepsLinks) {
	SelfListTestItem a("A"), b("B"), c("C"), d("D");
	SelfList<SelfListTestItem>::List list;
	for (SelfListTestItem *item : { &a, &b, &c, &d }) {
		list.add_last(&item->link);
	}
	list.remove(&b.link);
	EXPECT_EQ(self_list_test_names(list), "ACD");
	list.remove(&a.link);
	EXPECT_EQ(self_list_test_names(list), "CD");
	list.remove(&d.link);
	EXPECT_EQ(self_list_test_names(list), "C");
	list.remove(&c.link);
	EXPECT_EQ(list.first(), nullptr);
	EXPECT_EQ(list.last(), nullptr);
	EXPECT_FALSE(c.link.in_list());
	list.add(&c.link); // A removed record can be added again at once.
	EXPECT_EQ(self_list_test_names(list), "C");
}

TEST(SelfList, MisuseIsReportedAndChangesNothing) {
	SelfListTestItem a("A"), b("B");
	SelfList<SelfListTestItem>::List one, other;
	one.add(&a.link);
	other.add(&b.link);

	TemplatesReportRecorder recorder;
	other.remove(&a.link);
	EXPECT_TRUE(recorder.saw("Condition \"p_elem->_root != this\" is true."));
	other.add(&a.link);
	other.add_last(&a.link);
	ASSERT_EQ(recorder.reports.size(), 3u);
	EXPECT_EQ(recorder.reports[1].function, "add");
	EXPECT_EQ(recorder.reports[1].error, "Condition \"p_elem->_root\" is true.");
	EXPECT_EQ(recorder.reports[2].function, "add_last");
	EXPECT_EQ(self_list_test_names(one), "A");
	EXPECT_EQ(self_list_test_names(other), "B");
}

TEST(SelfList, RecordsAndListsLetGoOfEachOtherWhenDestroyed) {
	SelfListTestItem keep("K");
	SelfList<SelfListTestItem>::List list;
	list.add_last(&keep.link);
	{
		SelfListTestItem temporary("T");
		list.add_last(&temporary.link);
		EXPECT_EQ(self_list_test_names(list), "KT");
	}
	EXPECT_EQ(self_list_test_names(list), "K");
	{
		SelfList<SelfListTestItem>::List short_lived;
		SelfListTestItem item("I");
		short_lived.add(&item.link);
		list.remove(&keep.link);
		short_lived.add(&keep.link);
	}
	// The short-lived list is gone; the record it held is free to join another.
	EXPECT_FALSE(keep.link.in_list());
	list.add(&keep.link);
	EXPECT_EQ(self_list_test_names(list), "K");
}
