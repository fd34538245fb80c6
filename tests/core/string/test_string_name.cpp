#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "tests/core/string/ustring_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace test_string_name {

using ustring_test_support::PrintCapture;
using ustring_test_support::utf8_of;

// Two texts of one length whose String hashes (djb2) are equal: raising the first character by one
// adds 33 to the hash, lowering the second by 33 takes it away again.
const char *const FULL_COLLISION_A = "aB";
const char *const FULL_COLLISION_B = "b!";

TEST(StringName, EveryFormOfEmptyTextGivesTheEmptyName) {
	const char *null_text = nullptr;
	const StringName cases[] = { StringName(), StringName(""), StringName(null_text), StringName(String()), _scs_create(""), _scs_create(nullptr), StringName(StringName()) };
	for (const StringName &name : cases) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(name, StringName());
		EXPECT_TRUE(name == "");
		EXPECT_TRUE(name == String());
		EXPECT_TRUE(String() == name);
		EXPECT_FALSE(name != "");
		EXPECT_TRUE(String(name).is_empty());
		EXPECT_EQ(name.hash(), String().hash());
		EXPECT_EQ(name.hash(), StringName::get_empty_hash());
	}
	EXPECT_FALSE(StringName() == "x");
	EXPECT_TRUE(StringName() != String("x"));
}

TEST(StringName, EmptyStaticTextIsReportedAndGivesTheEmptyName) {
	ReportCapture capture;
	const StringName name(StaticCString::create(""));
	EXPECT_TRUE(name.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "StringName");
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_static_string.ptr || !p_static_string.ptr[0]\" is true.");
}

// Every way of making a name from one text must land on one record.
TEST(StringName, EveryTextFormSharesOneRecordFreedWithTheLastName) {
	struct Case {
		const char *what;
		const char *cstr;
		String str;
	};
	const Case cases[] = {
		{ "ascii", "interned_ascii_text", String("interned_ascii_text") },
		{ "latin1 bytes and code points", "caf\xE9 cr\xE8me", String(U"caf\u00E9 cr\u00E8me") },
		{ "one character", "q", String("q") },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const uint32_t before = StringName::get_record_count();
		{
			StringName from_cstr(c.cstr);
			EXPECT_EQ(StringName::get_record_count(), before + 1);
			const StringName from_string(c.str);
			const StringName from_static = _scs_create(c.cstr);
			const StringName copied(from_cstr);
			StringName assigned;
			assigned = from_string;
			EXPECT_EQ(StringName::get_record_count(), before + 1);
			for (const StringName *other : std::initializer_list<const StringName *> { &from_string, &from_static, &copied, &assigned }) {
				EXPECT_EQ(from_cstr, *other);
				EXPECT_EQ(from_cstr.hash(), other->hash());
			}
			EXPECT_EQ(from_cstr.hash(), c.str.hash());
			EXPECT_TRUE(String(from_cstr) == c.str);

			// Dropping one holder keeps the record for the others.
			from_cstr = StringName();
			EXPECT_EQ(StringName::get_record_count(), before + 1);
			EXPECT_EQ(StringName(c.str), from_string);
			EXPECT_EQ(StringName::get_record_count(), before + 1);
		}
		EXPECT_EQ(StringName::get_record_count(), before);
	}
}

TEST(StringName, RecordKeptFromAStaticTextReadsAsLatin1) {
	const StringName name = _scs_create("na\xEFve");
	EXPECT_TRUE(String(name) == String(U"na\u00EFve"));
	EXPECT_TRUE(name == "na\xEFve");
	EXPECT_TRUE(name == String(U"na\u00EFve"));
	EXPECT_TRUE(String(U"na\u00EFve") == name);
	EXPECT_TRUE("na\xEFve" == name);
	EXPECT_FALSE(name.is_empty());
}

TEST(StringName, ComparesWithTextsInBothOrders) {
	const StringName copied("alpha");
	const StringName literal = _scs_create("alpha");
	for (const StringName *name : { &copied, &literal }) {
		EXPECT_TRUE(*name == "alpha");
		EXPECT_TRUE("alpha" == *name);
		EXPECT_TRUE(*name == String("alpha"));
		EXPECT_TRUE(String("alpha") == *name);
		for (const char *other : { "alph", "alphas", "Alpha", "" }) {
			EXPECT_TRUE(*name != other) << other;
			EXPECT_TRUE(other != *name) << other;
			EXPECT_TRUE(*name != String(other)) << other;
			EXPECT_TRUE(String(other) != *name) << other;
		}
	}
}

TEST(StringName, NamesWorkAsHashKeys) {
	HashMap<StringName, int> map;
	HashSet<StringName> set;
	const char *texts[] = { "position", "rotation", "scale", FULL_COLLISION_A, FULL_COLLISION_B };
	for (int i = 0; i < 5; i++) {
		map.insert(StringName(texts[i]), i);
		set.insert(StringName(texts[i]));
	}
	map.insert(StringName(), 99);
	for (int i = 0; i < 5; i++) {
		// Keys made again from the text find the entries.
		const int *value = map.getptr(StringName(String(texts[i])));
		ASSERT_NE(value, nullptr) << texts[i];
		EXPECT_EQ(*value, i);
		EXPECT_TRUE(set.has(_scs_create(texts[i])));
	}
	ASSERT_NE(map.getptr(StringName("")), nullptr);
	EXPECT_EQ(*map.getptr(StringName("")), 99);
	EXPECT_FALSE(set.has(StringName("skew")));
}

TEST(StringName, TextsSharingABucketOrAHashStayDistinct) {
	// Search for texts whose hashes share the low 16 bits.
	std::unordered_map<uint32_t, std::string> seen;
	std::string a, b;
	for (int i = 0; a.empty(); i++) {
		const std::string text = "bucket_probe_" + std::to_string(i);
		const uint32_t bucket = String::hash(text.c_str()) & 0xFFFF;
		auto it = seen.find(bucket);
		if (it != seen.end()) {
			a = it->second;
			b = text;
		} else {
			seen[bucket] = text;
		}
	}
	ASSERT_EQ(String::hash(FULL_COLLISION_A), String::hash(FULL_COLLISION_B));

	const std::pair<std::string, std::string> pairs[] = { { a, b }, { FULL_COLLISION_A, FULL_COLLISION_B } };
	for (const auto &pair : pairs) {
		SCOPED_TRACE(pair.first + " / " + pair.second);
		const uint32_t before = StringName::get_record_count();
		StringName first(pair.first.c_str());
		StringName second(String(pair.second.c_str()));
		StringName third(pair.first.c_str(), false);
		EXPECT_NE(first, second);
		EXPECT_EQ(first, third);
		EXPECT_TRUE(first == pair.first.c_str());
		EXPECT_TRUE(second == pair.second.c_str());
		EXPECT_EQ(StringName::get_record_count(), before + 2);
		// Free the older record (second in its chain), then the newer: both unlink cleanly.
		first = StringName();
		third = StringName();
		EXPECT_EQ(StringName(pair.second.c_str()), second);
		EXPECT_EQ(StringName::get_record_count(), before + 1);
		second = StringName();
		EXPECT_EQ(StringName::get_record_count(), before);
	}
}

TEST(StringName, UnlinkingTheMiddleOfAChainKeepsBothNeighbours) {
	// Three texts with one hash: the chain holds them newest first.
	const char *texts[] = { "aaB", "ab!", "b@B" };
	ASSERT_EQ(String::hash(texts[0]), String::hash(texts[1]));
	ASSERT_EQ(String::hash(texts[0]), String::hash(texts[2]));
	const uint32_t before = StringName::get_record_count();
	StringName oldest(texts[0]), middle(texts[1]), newest(texts[2]);
	middle = StringName();
	EXPECT_EQ(StringName(texts[0]), oldest);
	EXPECT_EQ(StringName(texts[2]), newest);
	EXPECT_EQ(StringName::get_record_count(), before + 2);
	oldest = StringName();
	EXPECT_EQ(StringName(texts[2]), newest);
	EXPECT_EQ(StringName::get_record_count(), before + 1);
}

TEST(StringName, LessThanOrdersByRecordWithTheEmptyNameFirst) {
	const StringName names[] = { StringName("zeta"), StringName("alpha"), StringName("mu"), StringName() };
	for (const StringName &a : names) {
		EXPECT_FALSE(a < a);
		EXPECT_TRUE(a <= a && a >= a);
		EXPECT_FALSE(a < StringName()) << "nothing orders before the empty name";
		for (const StringName &b : names) {
			if (a != b) {
				EXPECT_NE(a < b, b < a); // A strict total order between distinct names.
				EXPECT_EQ(a < b, b > a);
			}
		}
	}
}

TEST(StringName, AlphabeticalOrderFollowsCodePoints) {
	struct Case {
		const char *a;
		const char *b;
		bool less;
	};
	const Case cases[] = {
		{ "a", "b", true },
		{ "b", "a", false },
		{ "a", "ab", true }, // A proper prefix first.
		{ "ab", "a", false },
		{ "", "a", true }, // The empty name as the empty text.
		{ "a", "", false },
		{ "", "", false },
		{ "B", "a", true }, // By code, not by case.
		{ "z", "\xE9", true }, // Latin-1 bytes count as code points above ASCII.
		{ "same", "same", false },
	};
	for (const Case &c : cases) {
		// One side static text, the other a copied String, to cover both record forms.
		const StringName a = _scs_create(c.a);
		const StringName b(String(c.b));
		EXPECT_EQ(StringName::AlphCompare::compare(a, b), c.less) << c.a << " < " << c.b;
		EXPECT_EQ(StringName::AlphCompare()(a, b), c.less);
	}
}

TEST(StringName, VectorAndListSortsFollowTheText) {
	const char *texts[] = { "pear", "apple", "", "fig", "apples", "Banana" };
	const std::vector<std::string> expected = { "", "Banana", "apple", "apples", "fig", "pear" };
	Vector<StringName> vector;
	List<StringName> list;
	for (const char *text : texts) {
		vector.push_back(StringName(text));
		list.push_back(StringName(text));
	}
	vector.sort();
	list.sort();
	std::vector<std::string> from_vector, from_list;
	for (const StringName &name : vector) {
		from_vector.push_back(utf8_of(name));
	}
	for (const StringName &name : list) {
		from_list.push_back(utf8_of(name));
	}
	EXPECT_EQ(from_vector, expected);
	EXPECT_EQ(from_list, expected);
}

TEST(StringName, ReleasingAStaticNameIsALeakReportWhenEnabled) {
	struct Case {
		bool leak_reporting;
		size_t reports;
	};
	for (const Case c : { Case { true, 1 }, Case { false, 0 } }) {
		CoreGlobals::leak_reporting_enabled = c.leak_reporting;
		ReportCapture capture;
		const uint32_t before = StringName::get_record_count();
		{
			const StringName held("static_release_probe", true);
			const StringName other(String("static_release_probe"));
			EXPECT_EQ(held, other);
		}
		EXPECT_EQ(StringName::get_record_count(), before);
		CoreGlobals::leak_reporting_enabled = true;
		ASSERT_EQ(capture.count(), c.reports);
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].function, "unref");
			EXPECT_EQ(capture.reports[0].error, "BUG: Unreferenced static string to 0: static_release_probe");
		}
	}
	// A name that was never static releases silently.
	ReportCapture capture;
	{
		const StringName plain("plain_release_probe");
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringName, SecondSetupIsReportedAndKeepsTheTable) {
	const StringName held("setup_twice_probe");
	const uint32_t before = StringName::get_record_count();
	ReportCapture capture;
	StringName::setup();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "setup");
	EXPECT_EQ(capture.reports[0].error, "Condition \"configured\" is true.");
	EXPECT_EQ(StringName::get_record_count(), before);
	EXPECT_EQ(StringName("setup_twice_probe"), held);
}

TEST(StringName, StaticClassNameIsMadeOnceAcrossThreads) {
	// Threads ask the cache at once, without a lock: each sees the one finished name.
	static StaticNameCache class_name;
	std::vector<std::thread> threads;
	std::atomic<int> mismatches = 0;
	std::atomic<const StringName *> seen = nullptr;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 200; i++) {
				const StringName &name = class_name.get("UniqueClassProbe");
				const StringName *expected = nullptr;
				if (!(name == "UniqueClassProbe") || (!seen.compare_exchange_strong(expected, &name) && expected != &name)) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	// A name already made is kept whatever a later caller asks.
	EXPECT_EQ(class_name.get("OtherClassProbe"), StringName("UniqueClassProbe"));

	// The locked assignment leaves a name already set alone.
	StringName held;
	StringName::assign_static_unique_class_name(&held, "UniqueClassProbe");
	StringName::assign_static_unique_class_name(&held, "OtherClassProbe");
	EXPECT_EQ(held, StringName("UniqueClassProbe"));
}

TEST(StringName, ThreadsMakingAndDroppingNamesLeaveTheTableConsistent) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 3000;
	constexpr int SHARED_TEXTS = 16;
	const uint32_t before = StringName::get_record_count();

	// One name per shared text made by each thread at the end, to check they all met one record.
	std::vector<std::vector<StringName>> kept(THREADS, std::vector<StringName>(SHARED_TEXTS));
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < ROUNDS; i++) {
				const std::string shared = "thread_shared_" + std::to_string(i % SHARED_TEXTS);
				const std::string own = "thread_" + std::to_string(t) + "_own_" + std::to_string(i % 50);
				// The shared texts keep dropping to a count of 0 while other threads look them up,
				// which is the race the conditional increment guards.
				StringName a(shared.c_str());
				StringName b(String(shared.c_str()));
				StringName c = b;
				const StringName d(own.c_str());
				if (a != b || b != c || !(a == shared.c_str()) || !(d == own.c_str()) || a == d) {
					failures++;
				}
				c = d;
				if (c != d) {
					failures++;
				}
			}
			for (int s = 0; s < SHARED_TEXTS; s++) {
				kept[t][s] = StringName(("thread_shared_" + std::to_string(s)).c_str());
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures.load(), 0);
	for (int t = 1; t < THREADS; t++) {
		for (int s = 0; s < SHARED_TEXTS; s++) {
			EXPECT_EQ(kept[t][s], kept[0][s]);
		}
	}
	EXPECT_EQ(StringName::get_record_count(), before + SHARED_TEXTS);
	kept.clear();
	EXPECT_EQ(StringName::get_record_count(), before);
}

// Tearing the table down frees every record, so these run in a child process of their own.

[[noreturn]] void exit_with(bool p_ok) {
	std::_Exit(p_ok ? 0 : 1);
}

void run_cleanup_with_orphans(bool p_verbose) {
	TestOS os;
	os.set_stdout_verbose(p_verbose);
	static StringName literal_name;
	literal_name = _scs_create("orphan_probe_static", true);
	StringName *leaked = new StringName("orphan_probe_leaked");
	PrintCapture prints;
	StringName::cleanup();

	bool ok = StringName::get_record_count() == 0;
	int orphan_lines = 0;
	bool saw_leaked = false;
	std::string summary;
	for (const ustring_test_support::PrintRecord &record : prints.records) {
		const std::string &line = record.text;
		if (line.rfind("Orphan StringName: ", 0) == 0) {
			orphan_lines++;
			saw_leaked |= line == "Orphan StringName: orphan_probe_leaked (static: 0, total: 1)";
			ok &= line.find("orphan_probe_static") == std::string::npos;
		} else if (line.rfind("StringName: ", 0) == 0) {
			summary = line;
		}
	}
	if (p_verbose) {
		ok &= saw_leaked && summary == "StringName: " + std::to_string(orphan_lines) + " unclaimed string names at exit.";
	} else {
		ok &= prints.records.empty();
	}
	(void)leaked;
	exit_with(ok);
}

void run_use_after_cleanup() {
	StringName held("held_across_cleanup");
	StringName::cleanup();
	ReportCapture capture;

	// Constructions and copies report and give the empty name.
	const StringName made("made_after_cleanup");
	const StringName copied(held);
	bool ok = made.is_empty() && copied.is_empty() && capture.count() == 2;
	for (const ReportCapture::Report &r : capture.reports) {
		ok &= r.function == "StringName" && r.error == "Condition \"!configured\" is true.";
	}
	capture.clear();
	// Releasing reports and leaves the name alone (its record is gone: nothing may read it); destroying
	// it does nothing at all.
	held.unref();
	ok &= capture.count() == 1 && capture.reports[0].function == "unref";
	capture.clear();
	{
		StringName moved_out(std::move(held));
	}
	ok &= capture.count() == 1; // The move reports like a copy; the destructors are silent.
	exit_with(ok);
}

TEST(StringNameDeathTest, CleanupCountsAndPrintsOrphansInVerboseMode) {
	EXPECT_EXIT(run_cleanup_with_orphans(true), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, CleanupPrintsNothingOutsideVerboseMode) {
	EXPECT_EXIT(run_cleanup_with_orphans(false), testing::ExitedWithCode(0), "");
}

TEST(StringNameDeathTest, NamesAfterCleanupAreEmptyAndReleaseNothing) {
	EXPECT_EXIT(run_use_after_cleanup(), testing::ExitedWithCode(0), "");
}

} // namespace test_string_name
