#include "core/variant/dictionary.h"

#include "core/templates/list.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/container_walk.h"
#include "tests/allocation_probe.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test_dictionary {

using namespace container_test;

std::vector<std::string> keys_of(const Dictionary &p_dictionary) {
	std::vector<std::string> keys;
	const Array list = p_dictionary.keys();
	for (int i = 0; i < list.size(); i++) {
		keys.push_back(text(list[i]));
	}
	return keys;
}

Dictionary typed_dictionary(Variant::Type p_key_type, Variant::Type p_value_type) {
	Dictionary d;
	d.set_typed(p_key_type, StringName(), Variant(), p_value_type, StringName(), Variant());
	return d;
}

/* Keys and order. */

TEST(Dictionary, TextAndNameOfOneTextAreOneKeyInTheirFirstForm) {
	Dictionary d;
	d[String("a")] = 1;
	d[StringName("a")] = 2;
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int(d[String("a")]), 2);
	EXPECT_EQ(d.get_key_at_index(0).get_type(), Variant::STRING);

	Dictionary names;
	names.set(StringName("b"), 1);
	names.set(String("b"), 3);
	EXPECT_EQ(names.size(), 1);
	EXPECT_EQ(names.get_key_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(names.has(String("b")));
	EXPECT_TRUE(names.erase(String("b")));
	EXPECT_TRUE(names.is_empty());
	// The empty name is the empty text.
	names[StringName()] = 1;
	EXPECT_TRUE(names.has(String()));
}

// Dictionaries are made by the thousand when scenes, resources and documents load: a small one
// costs its record and one allocation for its table and entries.
TEST(Dictionary, UpToEightEntriesCostTwoAllocations) {
	if (!AllocationProbe::available()) {
		GTEST_SKIP() << "allocation hooks exist only under AddressSanitizer";
	}
	for (int entries = 0; entries <= 8; entries++) {
		AllocationProbe probe;
		Dictionary d;
		for (int i = 0; i < entries; i++) {
			d[i] = i * 2;
		}
		EXPECT_LE(probe.allocations(), 2u) << entries << " entries";
		EXPECT_EQ(d.size(), entries);
	}
}

TEST(Dictionary, NewKeysGoToTheEndAndErasedKeysComeBackThere) {
	Dictionary d;
	d[1] = "one";
	d[2] = "two";
	d[3] = "three";
	d[2] = "TWO";
	EXPECT_EQ(keys_of(d), (std::vector<std::string> { "1", "2", "3" }));
	EXPECT_TRUE(d.erase(1));
	EXPECT_EQ(keys_of(d), (std::vector<std::string> { "2", "3" }));
	d[1] = "again";
	EXPECT_EQ(keys_of(d), (std::vector<std::string> { "2", "3", "1" }));
	EXPECT_EQ(text(d.values()[0]), "TWO");
	EXPECT_FALSE(d.erase(7)); // Absent: no report either.

	List<Variant> list;
	d.get_key_list(&list);
	EXPECT_EQ(list.size(), 3);
	EXPECT_EQ(int(list.front()->get()), 2);
}

TEST(Dictionary, PositionalAccessAndIterationWalkTheOrder) {
	Dictionary d;
	EXPECT_EQ(d.next(nullptr), nullptr);
	d["x"] = 1;
	d["y"] = 2;
	d["z"] = 3;
	std::vector<std::string> walked;
	for (const Variant *key = d.next(nullptr); key; key = d.next(key)) {
		walked.push_back(text(*key));
	}
	EXPECT_EQ(walked, (std::vector<std::string> { "x", "y", "z" }));
	const Variant absent = "w";
	EXPECT_EQ(d.next(&absent), nullptr);

	ReportCapture capture;
	EXPECT_EQ(d.get_key_at_index(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_key_at_index(3).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_value_at_index(3).get_type(), Variant::NIL);
	EXPECT_EQ(text(d.get_key_at_index(1)), "y");
	EXPECT_EQ(int(d.get_value_at_index(2)), 3);
	EXPECT_EQ(text(d.find_key(2)), "y");
	EXPECT_EQ(d.find_key(9).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
	// A key of the caller's own is looked up; one handed out is followed, also after other changes.
	const Variant y = "y";
	EXPECT_EQ(text(*d.next(&y)), "z");
	const Variant *first = d.next(nullptr);
	d.erase("y");
	d["w"] = 4;
	EXPECT_EQ(text(*d.next(first)), "z");
	EXPECT_EQ(text(*d.next(d.next(first))), "w");
	d.sort();
	EXPECT_EQ(text(*d.next(d.next(nullptr))), "x");
}

/* Handles. */

TEST(Dictionary, CopiesShareTheRecordDuplicatesDoNot) {
	Dictionary a;
	Dictionary b = a;
	b["k"] = 1;
	EXPECT_EQ(a.size(), 1);
	EXPECT_EQ(a.id(), b.id());
	const Dictionary c = a.duplicate();
	EXPECT_NE(c.id(), a.id());
	a["k"] = 2;
	EXPECT_EQ(int(c["k"]), 1);
	b = b;
	EXPECT_EQ(b.id(), a.id());
}

/* Reading. */

TEST(Dictionary, IndexAccessAddsAbsentKeysWithTheDefaultOfTheValueType) {
	struct DefaultCase {
		Variant::Type value_type;
		Variant expected;
	};
	const DefaultCase cases[] = {
		{ Variant::NIL, Variant() },
		{ Variant::INT, 0 },
		{ Variant::TRANSFORM2D, Transform2D() },
		{ Variant::COLOR, Color(0, 0, 0, 1) },
		{ Variant::QUATERNION, Quaternion(0, 0, 0, 0) },
	};
	for (const DefaultCase &c : cases) {
		Dictionary d = typed_dictionary(Variant::NIL, c.value_type);
		const Variant &added = d["new"];
		EXPECT_EQ(added.get_type(), c.expected.get_type()) << Variant::get_type_name(c.value_type).utf8().get_data();
		EXPECT_TRUE(added == c.expected) << Variant::get_type_name(c.value_type).utf8().get_data();
		EXPECT_EQ(d.size(), 1);
	}
}

TEST(Dictionary, ConstReadOfAnAbsentKeyAddsNothing) {
	Dictionary d;
	d["present"] = 1;
	const Dictionary &reader = d;
	EXPECT_EQ(reader["absent"].get_type(), Variant::NIL);
	EXPECT_EQ(int(reader["present"]), 1);
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int(d.get("absent", 5)), 5);
	EXPECT_EQ(d.get_valid("absent").get_type(), Variant::NIL);
	EXPECT_EQ(d.getptr("absent"), nullptr);
	EXPECT_EQ(d.size(), 1);
}

TEST(Dictionary, RefusedKeyReadsTheResetFallbackValue) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::INT);
	ReportCapture capture;
	Variant &fallback = d["x"];
	EXPECT_EQ(int(fallback), 0);
	fallback = 9; // Lands in the scratch value only.
	EXPECT_TRUE(d.is_empty());
	EXPECT_EQ(int(d["y"]), 0); // Reset at the next refusal.
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Dictionary, GetOrAddStoresTheValidatedDefaultOnce) {
	Dictionary d = typed_dictionary(Variant::NIL, Variant::FLOAT);
	EXPECT_EQ(d.get_or_add("k", 2).get_type(), Variant::FLOAT);
	EXPECT_EQ(double(d["k"]), 2.0);
	EXPECT_EQ(double(d.get_or_add("k", 5)), 2.0);
	EXPECT_EQ(d.size(), 1);
	EXPECT_TRUE(d.has_all(make_array({ "k" })));
	EXPECT_TRUE(d.has_all(Array()));
	EXPECT_FALSE(d.has_all(make_array({ "k", "q" })));
}

/* The read-only state. */

TEST(Dictionary, ReadOnlyDictionaryRefusesEveryChangeIncludingAssign) {
	struct ChangeCase {
		const char *name;
		std::function<void(Dictionary &)> operation;
	};
	Dictionary other;
	other["k"] = 5;
	other["n"] = 6;
	const ChangeCase cases[] = {
		{ "set", [](Dictionary &d) { EXPECT_FALSE(d.set("n", 1)); } },
		{ "erase", [](Dictionary &d) { EXPECT_FALSE(d.erase("k")); } },
		{ "clear", [](Dictionary &d) { d.clear(); } },
		{ "sort", [](Dictionary &d) { d.sort(); } },
		{ "merge", [&](Dictionary &d) { d.merge(other, true); } },
		{ "assign", [&](Dictionary &d) { d.assign(other); } },
		{ "set_typed", [](Dictionary &d) { d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant()); } },
	};
	for (const ChangeCase &c : cases) {
		Dictionary d;
		d["z"] = 1;
		d["k"] = 2;
		d.make_read_only();
		ReportCapture capture;
		c.operation(d);
		EXPECT_EQ(keys_of(d), (std::vector<std::string> { "z", "k" })) << c.name;
		EXPECT_EQ(int(d["k"]), 2) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, "Dictionary is in read-only state.") << c.name;
	}
}

TEST(Dictionary, ReadOnlyReadsNeverAddAndWritesThroughThemAreLost) {
	Dictionary inner;
	Dictionary d;
	d["k"] = 2;
	d["inner"] = inner;
	d.make_read_only();
	ReportCapture capture;

	d["k"] = 7;
	EXPECT_EQ(int(d["k"]), 2);
	EXPECT_EQ(d["absent"].get_type(), Variant::NIL);
	const Dictionary &reader = d;
	EXPECT_EQ(reader["absent too"].get_type(), Variant::NIL);
	EXPECT_EQ(int(d.get_or_add("absent", 4)), 4);
	*d.getptr("k") = 8;
	EXPECT_EQ(int(d["k"]), 2);
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(capture.count(), 0u);

	// The marker is shallow: a nested dictionary stays writable.
	Dictionary nested = d["inner"];
	nested["x"] = 1;
	EXPECT_EQ(inner.size(), 1);

	const Dictionary copy = d.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	const Dictionary merged = d.merged(inner);
	EXPECT_FALSE(merged.is_read_only());
	EXPECT_EQ(merged.size(), 3);

	// Absent reads of a typed read-only dictionary give the value type's default, still adding nothing.
	Dictionary ints = typed_dictionary(Variant::NIL, Variant::INT);
	ints.make_read_only();
	EXPECT_EQ(ints["q"].get_type(), Variant::INT);
	EXPECT_TRUE(ints.is_empty());
}

/* Sorting, merging and assignment. */

TEST(Dictionary, SortIsStableAndKeepsValuesWithTheirKeys) {
	Dictionary d;
	d[3] = "c";
	d[1] = "a";
	d[2] = "b";
	d.sort();
	EXPECT_EQ(keys_of(d), (std::vector<std::string> { "1", "2", "3" }));
	EXPECT_EQ(text(d[1]), "a");
	EXPECT_EQ(text(d.get_value_at_index(2)), "c");

	// Keys that are not less than each other keep their order: 1 and 1.0 compare equal.
	Dictionary ties;
	ties[2] = "first two";
	ties[1.0] = "float one";
	ties[1] = "int one";
	ties[0] = "zero";
	ties.sort();
	std::vector<std::string> values;
	for (int i = 0; i < ties.size(); i++) {
		values.push_back(text(ties.get_value_at_index(i)));
	}
	EXPECT_EQ(values, (std::vector<std::string> { "zero", "float one", "int one", "first two" }));
	// The table was not rebuilt: every key is still found.
	EXPECT_EQ(text(ties[1]), "int one");
	EXPECT_EQ(text(ties[1.0]), "float one");
}

TEST(Dictionary, SortMatchesAStableSortOfManyTiedKeys) {
	// Ints and floats of the same numbers are different keys that compare as ties.
	Dictionary d;
	std::vector<std::pair<double, int>> model;
	for (int i = 0; i < 200; i++) {
		const int number = (i * 73) % 50;
		const Variant key = (i % 2) ? Variant(double(number)) : Variant(number);
		if (d.has(key)) {
			continue;
		}
		d[key] = i;
		model.push_back({ double(number), i });
	}
	d.sort();
	std::stable_sort(model.begin(), model.end(), [](const auto &p_a, const auto &p_b) { return p_a.first < p_b.first; });
	ASSERT_EQ(d.size(), int(model.size()));
	for (int i = 0; i < d.size(); i++) {
		EXPECT_EQ(int(d.get_value_at_index(i)), model[size_t(i)].second) << i;
		EXPECT_TRUE(d.has(d.get_key_at_index(i)));
	}
}

TEST(Dictionary, MergeStopsAtTheFirstRefusedEntry) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::NIL);
	Dictionary other;
	other[1] = "one";
	other["two"] = 2;
	other[3] = "three";
	ReportCapture capture;
	d.merge(other);
	EXPECT_EQ(keys_of(d), (std::vector<std::string> { "1" }));
	EXPECT_EQ(capture.count(), 2u);

	Dictionary base;
	base["a"] = 1;
	base["b"] = 2;
	Dictionary incoming;
	incoming["b"] = 20;
	incoming["c"] = 30;
	const Dictionary kept = base.merged(incoming, false);
	const Dictionary overwritten = base.merged(incoming, true);
	EXPECT_EQ(int(kept["b"]), 2);
	EXPECT_EQ(int(overwritten["b"]), 20);
	EXPECT_EQ(keys_of(overwritten), (std::vector<std::string> { "a", "b", "c" }));
	EXPECT_EQ(base.size(), 2);
}

TEST(Dictionary, AssignConvertsOrRefusesByKeyAndValueTypes) {
	struct AssignCase {
		const char *name;
		Dictionary source;
		Variant::Type key_type;
		Variant::Type value_type;
		std::vector<std::string> expected_keys;
		const char *message;
	};
	Dictionary mixed;
	mixed[1] = "one";
	mixed["a"] = "a";
	Dictionary string_keyed = typed_dictionary(Variant::STRING, Variant::NIL);
	string_keyed["s"] = 1;
	Dictionary float_keyed = typed_dictionary(Variant::FLOAT, Variant::NIL);
	float_keyed[1.5] = 1;
	Dictionary same;
	same["p"] = 1;
	same["q"] = 2;
	const AssignCase cases[] = {
		{ "untyped with a text key into int keys", mixed, Variant::INT, Variant::NIL, { "7" }, "Unable to convert key from \"String\" to \"int\"." },
		{ "String keys into int keys", string_keyed, Variant::INT, Variant::NIL, { "7" }, "Cannot assign contents of \"Dictionary[String, Nil]\" to \"Dictionary[int, Nil].\"" },
		{ "float keys into int keys convert", float_keyed, Variant::INT, Variant::NIL, { "1" }, nullptr },
		{ "same types copy in order", same, Variant::NIL, Variant::NIL, { "p", "q" }, nullptr },
	};
	for (const AssignCase &c : cases) {
		Dictionary d = typed_dictionary(c.key_type, c.value_type);
		d[c.key_type == Variant::NIL ? Variant("7") : Variant(7)] = Variant();
		ReportCapture capture;
		d.assign(c.source);
		EXPECT_EQ(keys_of(d), c.expected_keys) << c.name;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u) << c.name;
			EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
	}
	// The records stay separate.
	Dictionary d;
	d.assign(same);
	d["r"] = 3;
	EXPECT_EQ(same.size(), 2);
}

TEST(Dictionary, TypedConstructorTypesFirstThenAssigns) {
	Dictionary source;
	source[1.5] = "a";
	const Dictionary typed(source, Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(typed.is_typed_key());
	ASSERT_EQ(typed.size(), 1);
	EXPECT_EQ(typed.get_key_at_index(0).get_type(), Variant::INT);
	EXPECT_EQ(int(typed.get_key_at_index(0)), 1);

	// A refused type leaves the dictionary untyped, and the entries still come over.
	ReportCapture capture;
	const Dictionary untyped(source, Variant::INT, "ContainerTestNode", Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(untyped.get_key_at_index(0).get_type(), Variant::FLOAT);
}

TEST(Dictionary, AssignRefusesObjectKeysIntoIntKeys) {
	ContainerTestNode *node = memnew(ContainerTestNode);
	Dictionary objects = typed_dictionary(Variant::OBJECT, Variant::NIL);
	objects[node] = 1;
	Dictionary ints = typed_dictionary(Variant::INT, Variant::NIL);
	ReportCapture capture;
	ints.assign(objects);
	EXPECT_TRUE(ints.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot assign contents of \"Dictionary[Object, Nil]\" to \"Dictionary[int, Nil]\".");
	memdelete(node);
}

TEST(Dictionary, SetTypedChecksItsPreconditionsInOrder) {
	struct TypingCase {
		const char *name;
		std::function<void(Dictionary &)> prepare;
		Variant::Type key_type;
		const char *key_class;
		const char *message;
	};
	Dictionary keeper;
	const TypingCase cases[] = {
		{ "not empty", [](Dictionary &d) { d[1] = 1; }, Variant::INT, "", "Type can only be set when dictionary is empty." },
		{ "shared", [&](Dictionary &d) { keeper = d; }, Variant::INT, "", "Type can only be set when dictionary has no more than one user." },
		{ "typed already", [](Dictionary &d) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant()); }, Variant::INT, "", "Type can only be set once." },
		{ "class name without Object", [](Dictionary &d) {}, Variant::INT, "ContainerTestNode", "Class names can only be set for type OBJECT." },
	};
	for (const TypingCase &c : cases) {
		Dictionary d;
		c.prepare(d);
		ReportCapture capture;
		d.set_typed(c.key_type, c.key_class, Variant(), Variant::NIL, StringName(), Variant());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		EXPECT_FALSE(d.is_typed_key()) << c.name;
		keeper = Dictionary();
	}

	// Types given as descriptions; either side may stay untyped.
	ContainerType key_type;
	key_type.builtin_type = Variant::STRING_NAME;
	ContainerType value_type;
	value_type.builtin_type = Variant::INT;
	Dictionary d;
	d.set_typed(key_type, value_type);
	EXPECT_TRUE(d.is_typed() && d.is_typed_key() && d.is_typed_value());
	EXPECT_EQ(d.get_key_type().builtin_type, Variant::STRING_NAME);
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d.keys().get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	EXPECT_EQ(d.values().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(d.is_same_typed(Dictionary()));
	EXPECT_TRUE(d.is_same_typed(d.duplicate()));
}

/* Equality, hashing and duplication. */

TEST(Dictionary, EqualityAndHashIgnoreTheOrderOfEntries) {
	Dictionary a;
	a[1] = "x";
	a[2] = "y";
	Dictionary b;
	b[2] = "y";
	b[1] = "x";
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	// Equal dictionaries are therefore one key.
	Dictionary keyed;
	keyed[a] = "found";
	EXPECT_EQ(text(keyed.get(b, "missing")), "found");

	b[1] = "z";
	EXPECT_TRUE(a != b);
	EXPECT_NE(a.hash(), b.hash());
	// A key and a value swapped are another dictionary, with another hash.
	Dictionary swapped;
	swapped["x"] = 1;
	swapped["y"] = 2;
	EXPECT_NE(a.hash(), swapped.hash());
	EXPECT_TRUE(a == a);
	EXPECT_EQ(Dictionary().hash(), hash_fmix32(393116525));
}

TEST(Dictionary, DictionaryThatHoldsItselfStopsAtTheDepthLimit) {
	Dictionary d;
	d["self"] = d;
	ReportCapture capture;
	d.hash();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	capture.clear();

	const Dictionary copy = d.duplicate(true);
	EXPECT_GE(capture.count(), 1u);
	Dictionary level = copy;
	int depth = 0;
	while (level.has("self")) {
		level = level["self"];
		depth++;
	}
	EXPECT_EQ(depth, 101);
	EXPECT_TRUE(level.is_empty());
	d.clear();
}

TEST(Dictionary, DictionaryThatHoldsItselfTwiceFinishesQuickly) {
	Dictionary d;
	d["a"] = d;
	d["b"] = d;
	Dictionary e;
	e["a"] = e;
	e["b"] = e;
	const auto start = std::chrono::steady_clock::now();
	ReportCapture capture;
	EXPECT_TRUE(d == e);
	d.hash();
	const Dictionary copy = d.duplicate(true);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
	EXPECT_EQ(copy.size(), 2);
	EXPECT_EQ(ContainerWalk::get_active_count(ContainerWalk::KIND_EQUAL), 0u);
	d.clear();
	e.clear();
}

TEST(Dictionary, DeepDuplicateCopiesNestedContainers) {
	Array inner = make_array({ 1 });
	Dictionary d;
	d["list"] = inner;
	const Dictionary shallow = d.duplicate();
	const Dictionary deep = d.duplicate(true);
	inner.push_back(2);
	EXPECT_EQ(Array(shallow["list"]).size(), 2);
	EXPECT_EQ(Array(deep["list"]).size(), 1);
	EXPECT_TRUE(deep.is_same_typed(d));
}

} // namespace test_dictionary
