#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/container_walk.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace test_array {

using namespace container_test;

std::vector<int64_t> ints_of(const Array &p_array) {
	std::vector<int64_t> values;
	for (int i = 0; i < p_array.size(); i++) {
		values.push_back(int64_t(p_array[i]));
	}
	return values;
}

/* Records, handles and identity. */

TEST(Array, CopiedHandlesShareOneRecord) {
	Array a;
	Array b = a;
	b.push_back(1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_EQ(a.id(), b.id());
	EXPECT_TRUE(a.is_same_instance(b));

	Array c;
	EXPECT_TRUE(Array() == c);
	EXPECT_FALSE(Array().is_same_instance(c));
	EXPECT_NE(Array().id(), c.id());

	c = a;
	a.push_back(2);
	EXPECT_EQ(ints_of(c), (std::vector<int64_t> { 1, 2 }));
	c = c; // Assignment to itself keeps the record.
	EXPECT_TRUE(c.is_same_instance(a));
}

/* Equality, ordering and hashing. */

TEST(Array, EqualityAndHashIgnoreTypesAndTheReadOnlyState) {
	const Array typed = make_typed_array(Variant::INT, { 1, 2, 3 });
	Array plain = make_array({ 1, 2, 3 });
	plain.make_read_only();
	EXPECT_TRUE(typed == plain);
	EXPECT_EQ(typed.hash(), plain.hash());
	EXPECT_FALSE(typed != plain);
	EXPECT_FALSE(typed == make_array({ 1, 2 }));
	EXPECT_FALSE(typed == make_array({ 1, 2, 4 }));
	EXPECT_NE(typed.hash(), make_array({ 1, 3, 2 }).hash());
	// The hash of an empty array is the finalizer of the array's starting value.
	EXPECT_EQ(Array().hash(), hash_fmix32(0x4516F40E));
}

TEST(Array, OrderingComparesElementsThenLengths) {
	struct OrderCase {
		const char *name;
		Array a;
		Array b;
		bool less;
		bool less_equal;
	};
	const OrderCase cases[] = {
		{ "a prefix is less", make_array({ 1, 2 }), make_array({ 1, 2, 3 }), true, true },
		{ "a larger element decides before the length", make_array({ 1, 3 }), make_array({ 1, 2, 3 }), false, false },
		{ "empty is not less than empty", Array(), Array(), false, true },
		{ "equal arrays", make_array({ 1, 2 }), make_array({ 1, 2 }), false, true },
		{ "a smaller first element", make_array({ 0, 9 }), make_array({ 1 }), true, true },
	};
	for (const OrderCase &c : cases) {
		EXPECT_EQ(c.a < c.b, c.less) << c.name;
		EXPECT_EQ(c.a <= c.b, c.less_equal) << c.name;
		EXPECT_EQ(c.b > c.a, c.less) << c.name;
		EXPECT_EQ(c.b >= c.a, c.less_equal) << c.name;
	}
}

TEST(Array, ArraysThatHoldThemselvesCompareAndHashToTheDepthLimit) {
	Array a;
	a.push_back(a);
	Array b;
	b.push_back(b);
	ReportCapture capture;
	EXPECT_TRUE(a == b);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	capture.clear();
	a.hash();
	EXPECT_EQ(capture.count(), 1u);
	// Break the cycles so the records are freed.
	a.clear();
	b.clear();
}

// Ordering descends through the value operators; past the depth limit two arrays count as equal
// there, and the later elements decide.
TEST(Array, ArraysThatHoldThemselvesOrderToTheDepthLimit) {
	struct OrderCase {
		const char *name;
		Variant a_tail;
		Variant b_tail;
		bool less;
	};
	const OrderCase cases[] = {
		{ "nothing after the cycle", Variant(), Variant(), false },
		{ "a smaller element after it", 1, 2, true },
		{ "a larger element after it", 2, 1, false },
	};
	for (const OrderCase &c : cases) {
		Array a;
		a.push_back(a);
		Array b;
		b.push_back(b);
		if (c.a_tail.get_type() != Variant::NIL) {
			a.push_back(c.a_tail);
			b.push_back(c.b_tail);
		}
		ReportCapture capture;
		EXPECT_EQ(a < b, c.less) << c.name;
		EXPECT_EQ(Variant::evaluate(Variant::OP_GREATER_EQUAL, a, b).booleanize(), !c.less) << c.name;
		ASSERT_GT(capture.count(), 0u) << c.name;
		EXPECT_EQ(capture.reports[0].error, "Max recursion reached") << c.name;
		EXPECT_EQ(ContainerWalk::get_active_count(ContainerWalk::KIND_LESS), 0u) << c.name;
		a.clear();
		b.clear();
	}
}

// An array that holds itself twice branches at every level: 2^100 steps without bounding.
TEST(Array, ArraysThatHoldThemselvesTwiceFinishQuickly) {
	Array a;
	a.push_back(a);
	a.push_back(a);
	Array b;
	b.push_back(b);
	b.push_back(b);

	const auto start = std::chrono::steady_clock::now();
	ReportCapture capture;
	EXPECT_TRUE(a == b);
	const uint32_t first = a.hash();
	EXPECT_EQ(first, a.hash());
	const Array copy = a.duplicate(true);
	// Ordered, and sorted among each other.
	EXPECT_FALSE(a < b);
	Array list = make_array({ a, b, a, b });
	list.sort();
	EXPECT_EQ(list.size(), 4);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
	EXPECT_GT(capture.count(), 0u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	// The copy has the same shape: two elements at every level down to the empty innermost copy.
	EXPECT_EQ(copy.size(), 2);
	EXPECT_FALSE(copy.is_same_instance(a));
	Array level = copy;
	int depth = 0;
	while (level.size() == 2) {
		level = level[0];
		depth++;
	}
	EXPECT_EQ(depth, 101);
	EXPECT_EQ(level.size(), 0);
	EXPECT_EQ(ContainerWalk::get_active_count(ContainerWalk::KIND_DUPLICATE), 0u);
	a.clear();
	b.clear();
}

/* Element access and change. */

TEST(Array, InsertRemoveAndPopFollowTheirIndexRules) {
	struct IndexCase {
		const char *name;
		std::function<void(Array &)> operation;
		std::vector<int64_t> expected;
		size_t reports;
	};
	const IndexCase cases[] = {
		{ "insert at the size appends", [](Array &a) { EXPECT_EQ(a.insert(3, 9), OK); }, { 1, 2, 3, 9 }, 0 },
		{ "insert at -1 is refused", [](Array &a) { EXPECT_EQ(a.insert(-1, 9), ERR_INVALID_PARAMETER); }, { 1, 2, 3 }, 1 },
		{ "remove_at -1 removes nothing", [](Array &a) { a.remove_at(-1); }, { 1, 2, 3 }, 1 },
		{ "pop_at -1 takes the last", [](Array &a) { EXPECT_EQ(int(a.pop_at(-1)), 3); }, { 1, 2 }, 0 },
		{ "pop_at size is out of bounds", [](Array &a) { EXPECT_EQ(a.pop_at(3).get_type(), Variant::NIL); }, { 1, 2, 3 }, 1 },
		{ "pop_front", [](Array &a) { EXPECT_EQ(int(a.pop_front()), 1); }, { 2, 3 }, 0 },
		{ "pop_back", [](Array &a) { EXPECT_EQ(int(a.pop_back()), 3); }, { 1, 2 }, 0 },
		{ "push_front", [](Array &a) { a.push_front(0); }, { 0, 1, 2, 3 }, 0 },
		{ "erase removes the first match only", [](Array &a) { a.push_back(2); a.erase(2); }, { 1, 3, 2 }, 0 },
		{ "erase of an absent value", [](Array &a) { a.erase(7); }, { 1, 2, 3 }, 0 },
		{ "fill", [](Array &a) { a.fill(4); }, { 4, 4, 4 }, 0 },
		{ "append_array", [](Array &a) { a.append_array(make_array({ 4, 5 })); }, { 1, 2, 3, 4, 5 }, 0 },
		{ "append_array of itself", [](Array &a) { a.append_array(a); }, { 1, 2, 3, 1, 2, 3 }, 0 },
		{ "set", [](Array &a) { a.set(1, 7); }, { 1, 7, 3 }, 0 },
	};
	for (const IndexCase &c : cases) {
		Array a = make_array({ 1, 2, 3 });
		ReportCapture capture;
		c.operation(a);
		EXPECT_EQ(ints_of(a), c.expected) << c.name;
		EXPECT_EQ(capture.count(), c.reports) << c.name;
	}

	ReportCapture capture;
	Array pop_at_message = make_array({ 1, 2, 3 });
	pop_at_message.pop_at(5);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`.");
}

TEST(Array, EmptyArrayPopsQuietlyButFrontAndBackReport) {
	Array empty;
	ReportCapture capture;
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(empty.front().get_type(), Variant::NIL);
	EXPECT_EQ(empty.back().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Can't take value from empty array.");
	EXPECT_EQ(capture.reports[1].message, "Can't take value from empty array.");
}

TEST(Array, ResizeGivesNewElementsTheDefaultOfTheElementType) {
	struct ResizeCase {
		Variant::Type type;
		Variant expected;
	};
	const ResizeCase cases[] = {
		{ Variant::NIL, Variant() },
		{ Variant::INT, 0 },
		{ Variant::FLOAT, 0.0 },
		{ Variant::STRING, String() },
		{ Variant::QUATERNION, Quaternion() },
		{ Variant::COLOR, Color(0, 0, 0, 1) },
		{ Variant::TRANSFORM2D, Transform2D() },
		{ Variant::OBJECT, Variant() },
	};
	for (const ResizeCase &c : cases) {
		Array a;
		a.set_typed(c.type, StringName(), Variant());
		EXPECT_EQ(a.resize(3), OK);
		ASSERT_EQ(a.size(), 3);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(a[i].get_type(), c.expected.get_type()) << Variant::get_type_name(c.type).utf8().get_data();
			EXPECT_TRUE(a[i] == c.expected) << Variant::get_type_name(c.type).utf8().get_data();
		}
	}
	// Each new container element is a record of its own.
	Array arrays;
	arrays.set_typed(Variant::ARRAY, StringName(), Variant());
	arrays.resize(2);
	Array first = arrays[0];
	first.push_back(1);
	EXPECT_EQ(Array(arrays[1]).size(), 0);

	ReportCapture capture;
	EXPECT_EQ(arrays.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(arrays.size(), 2);
	EXPECT_EQ(capture.count(), 1u);
}

/* The read-only state. */

TEST(Array, ReadOnlyArrayRefusesEveryChangeIncludingAssign) {
	struct ChangeCase {
		const char *name;
		std::function<void(Array &)> operation;
	};
	const ChangeCase cases[] = {
		{ "push_back", [](Array &a) { a.push_back(9); } },
		{ "push_front", [](Array &a) { a.push_front(9); } },
		{ "append_array", [](Array &a) { a.append_array(make_array({ 9 })); } },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, 9), ERR_LOCKED); } },
		{ "fill", [](Array &a) { a.fill(9); } },
		{ "erase", [](Array &a) { a.erase(1); } },
		{ "remove_at", [](Array &a) { a.remove_at(0); } },
		{ "resize", [](Array &a) { EXPECT_EQ(a.resize(1), ERR_LOCKED); } },
		{ "clear", [](Array &a) { a.clear(); } },
		{ "pop_back", [](Array &a) { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); } },
		{ "pop_front", [](Array &a) { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); } },
		{ "pop_at", [](Array &a) { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); } },
		{ "set", [](Array &a) { a.set(0, 9); } },
		{ "sort", [](Array &a) { a.sort(); } },
		{ "sort_custom", [](Array &a) { a.sort_custom(make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) < int64_t(p_b); })); } },
		{ "shuffle", [](Array &a) { a.shuffle(); } },
		{ "reverse", [](Array &a) { a.reverse(); } },
		{ "assign", [](Array &a) { a.assign(make_array({ 7, 7 })); } },
		{ "set_typed", [](Array &a) { a.set_typed(Variant::INT, StringName(), Variant()); } },
	};
	for (const ChangeCase &c : cases) {
		Array a = make_array({ 3, 1, 2 });
		a.make_read_only();
		ReportCapture capture;
		c.operation(a);
		EXPECT_EQ(ints_of(a), (std::vector<int64_t> { 3, 1, 2 })) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, "Array is in read-only state.") << c.name;
	}
}

TEST(Array, ReadOnlyElementAccessHandsOutCopies) {
	Array inner = make_array({ 1 });
	Array a = make_array({ 1, inner });
	a.make_read_only();
	a.make_read_only(); // A second call changes nothing.
	EXPECT_TRUE(a.is_read_only());

	a[0] = 5;
	EXPECT_EQ(int(a[0]), 1);
	for (Variant &element : a) {
		element = 6; // Lands in the scratch value.
	}
	EXPECT_EQ(int(a[0]), 1);
	// The marker is shallow: a nested array is handed out as a handle and stays writable.
	Array(a[1]).push_back(2);
	EXPECT_EQ(inner.size(), 2);

	const Array copy = a.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(Array::create_read_only().is_read_only());
}

TEST(Array, WritingThroughElementAccessCopiesASharedBufferFirst) {
	// A duplicate shares the element buffer; a write through either access form must make this
	// record's buffer private before it changes anything.
	const Array original = make_array({ 1, 2, 3 });
	Array by_index = original.duplicate();
	by_index[1] = 20;
	Array by_iterator = original.duplicate();
	for (Variant &element : by_iterator) {
		element = int64_t(element) * 10;
	}
	EXPECT_EQ(ints_of(original), (std::vector<int64_t> { 1, 2, 3 }));
	EXPECT_EQ(ints_of(by_index), (std::vector<int64_t> { 1, 20, 3 }));
	EXPECT_EQ(ints_of(by_iterator), (std::vector<int64_t> { 10, 20, 30 }));
}

TEST(ArrayDeathTest, ElementAccessOutOfRangeIsFatalInEveryForm) {
	// Negative indices are not counted from the end, and a read-only array checks the index as
	// strictly as a writable one before it copies anything.
	struct Case {
		int index;
		bool read_only;
		bool writing;
		const char *report;
	} cases[] = {
		{ 2, false, false, "Index p_index = 2 is out of bounds \\(size\\(\\) = 2\\)" },
		{ -1, false, false, "Index p_index = -1 is out of bounds \\(size\\(\\) = 2\\)" },
		{ INT_MIN, false, false, "Index p_index = -2147483648 is out of bounds" },
		{ 2, false, true, "Index p_index = 2 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 2\\)" },
		{ -1, false, true, "Index p_index = -1 is out of bounds" },
		{ 2, true, false, "Index p_index = 2 is out of bounds \\(size\\(\\) = 2\\)" },
		{ -1, true, true, "Index p_index = -1 is out of bounds \\(size\\(\\) = 2\\)" },
	};
	for (const Case &c : cases) {
		Array a = make_array({ 1, 2 });
		if (c.read_only) {
			a.make_read_only();
		}
		if (c.writing) {
			EXPECT_DEATH(a[c.index] = 0, c.report) << c.index;
		} else {
			const Array &reader = a;
			EXPECT_DEATH((void)reader[c.index], c.report) << c.index;
		}
	}
	const Array empty;
	EXPECT_DEATH((void)empty[0], "Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)");
}

/* Typing and assignment. */

TEST(Array, SetTypedChecksItsPreconditionsInOrder) {
	struct TypingCase {
		const char *name;
		std::function<void(Array &)> prepare;
		Variant::Type type;
		const char *class_name;
		const char *message;
	};
	Array keeper;
	const TypingCase cases[] = {
		{ "not empty", [](Array &a) { a.push_back(1); }, Variant::INT, "", "Type can only be set when array is empty." },
		{ "shared", [&](Array &a) { keeper = a; }, Variant::INT, "", "Type can only be set when array has no more than one user." },
		{ "typed already", [](Array &a) { a.set_typed(Variant::FLOAT, StringName(), Variant()); }, Variant::INT, "", "Type can only be set once." },
		{ "class name without Object", [](Array &a) {}, Variant::INT, "ContainerTestNode", "Class names can only be set for type OBJECT" },
	};
	for (const TypingCase &c : cases) {
		Array a;
		c.prepare(a);
		const Variant::Type before = Variant::Type(a.get_typed_builtin());
		ReportCapture capture;
		a.set_typed(c.type, c.class_name, Variant());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		EXPECT_EQ(a.get_typed_builtin(), uint32_t(before)) << c.name;
		keeper = Array();
	}

	// A type number past the last type is refused.
	Array a;
	ReportCapture capture;
	a.set_typed(Variant::VARIANT_MAX, StringName(), Variant());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(a.is_typed());

	a.set_typed(Variant::INT, StringName(), Variant());
	const ContainerType type = a.get_element_type();
	EXPECT_EQ(type.builtin_type, Variant::INT);
	EXPECT_TRUE(a.is_same_typed(make_typed_array(Variant::INT, {})));
	EXPECT_FALSE(a.is_same_typed(Array()));
}

TEST(Array, AssignConvertsSharesOrRefusesByElementType) {
	struct AssignCase {
		const char *name;
		Variant::Type destination;
		Array source;
		std::vector<std::string> expected_texts;
		const char *message;
	};
	const AssignCase cases[] = {
		{ "untyped with a text into int", Variant::INT, make_array({ 1, "a" }), { "7" }, "Unable to convert array index 1 from \"String\" to \"int\"." },
		{ "float into int truncates", Variant::INT, make_typed_array(Variant::FLOAT, { 1.5 }), { "1" }, nullptr },
		{ "int into untyped shares", Variant::NIL, make_typed_array(Variant::INT, { 4, 5 }), { "4", "5" }, nullptr },
		{ "int into Object is refused", Variant::OBJECT, make_typed_array(Variant::INT, { 4 }), { "<null>" }, "Cannot assign contents of \"Array[int]\" to \"Array[Object]\"." },
	};
	for (const AssignCase &c : cases) {
		Array destination;
		destination.set_typed(c.destination, StringName(), Variant());
		// What the destination held before, to show that a refusal leaves it alone.
		destination.push_back(c.destination == Variant::OBJECT ? Variant() : Variant(7));
		ReportCapture capture;
		destination.assign(c.source);
		std::vector<std::string> texts;
		for (int i = 0; i < destination.size(); i++) {
			texts.push_back(destination[i].get_type() == Variant::NIL ? std::string("<null>") : text(destination[i]));
		}
		EXPECT_EQ(texts, c.expected_texts) << c.name;
		if (c.message) {
			ASSERT_GE(capture.count(), 1u) << c.name;
			EXPECT_EQ(capture.reports.back().message, c.message) << c.name;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
	}
}

TEST(Array, TypedConstructorTypesFirstThenAssigns) {
	const Array source = make_array({ 1, 2 });
	const Array floats(source, Variant::FLOAT, StringName(), Variant());
	EXPECT_EQ(floats.get_typed_builtin(), uint32_t(Variant::FLOAT));
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[1]), 2.0);
}

TEST(Array, AssignBetweenObjectClassesSharesDownAndChecksUp) {
	ContainerTestNode *node = memnew(ContainerTestNode);
	ContainerTestNode2D *node_2d = memnew(ContainerTestNode2D);

	Array nodes;
	nodes.set_typed(Variant::OBJECT, "ContainerTestNode", Variant());
	Array nodes_2d;
	nodes_2d.set_typed(Variant::OBJECT, "ContainerTestNode2D", Variant());
	nodes_2d.push_back(node_2d);

	ReportCapture capture;
	nodes.assign(nodes_2d);
	EXPECT_EQ(nodes.size(), 1);
	EXPECT_EQ(capture.count(), 0u);

	// From the base class to the subclass every element is checked.
	nodes.push_back(node);
	nodes_2d.assign(nodes);
	EXPECT_EQ(nodes_2d.size(), 1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Unable to convert array index 1 from \"Object\" to \"Object\".");

	memdelete(node);
	memdelete(node_2d);
}

/* Searching. */

TEST(Array, LinearSearchesTreatTextAndNameAlikeButEraseDoesNot) {
	struct FindCase {
		const char *name;
		std::function<int(const Array &)> search;
		int expected;
	};
	const Array a = make_array({ 1, 2, StringName("x"), 2 });
	const FindCase cases[] = {
		{ "find from -1 is not counted from the end", [](const Array &p) { return p.find(2, -1); }, -1 },
		{ "find from 2", [](const Array &p) { return p.find(2, 2); }, 3 },
		{ "find a name by its text", [](const Array &p) { return p.find(String("x")); }, 2 },
		{ "rfind from -1 searches from the end", [](const Array &p) { return p.rfind(2, -1); }, 3 },
		{ "rfind from -100 searches from the end", [](const Array &p) { return p.rfind(1, -100); }, 0 },
		{ "rfind from 2", [](const Array &p) { return p.rfind(2, 2); }, 1 },
		{ "count counts the name by its text", [](const Array &p) { return p.count(String("x")); }, 1 },
		{ "count", [](const Array &p) { return p.count(2); }, 2 },
		{ "has", [](const Array &p) { return int(p.has(String("x"))); }, 1 },
	};
	for (const FindCase &c : cases) {
		EXPECT_EQ(c.search(a), c.expected) << c.name;
	}

	Array erasing = make_array({ StringName("x") });
	erasing.erase(String("x"));
	EXPECT_EQ(erasing.size(), 1);

	// An empty typed array answers before validating: no report.
	ReportCapture capture;
	EXPECT_EQ(make_typed_array(Variant::INT, {}).find("x"), -1);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Array, CustomSearchesReportCallsThatFailOrAnswerNoBool) {
	const Array a = make_array({ 1, 2, 3, 2 });
	EXPECT_EQ(a.find_custom(make_unary([](const Variant &v) { return int64_t(v) == 2; })), 1);
	EXPECT_EQ(a.rfind_custom(make_unary([](const Variant &v) { return int64_t(v) == 2; })), 3);
	EXPECT_EQ(a.find_custom(make_unary([](const Variant &v) { return int64_t(v) == 2; }), -1), -1);

	ReportCapture capture;
	EXPECT_EQ(a.find_custom(make_unary([](const Variant &v) { return int64_t(1); })), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Error on method from 'find_custom': Return type of callable must be boolean.");
	capture.clear();
	EXPECT_EQ(a.rfind_custom(make_failing()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message.rfind("Error calling method from 'rfind_custom': ", 0), 0u);
}

TEST(Array, BinarySearchFindsTheInsertionPoints) {
	const Array a = make_array({ 1, 2, 2, 3 });
	EXPECT_EQ(a.bsearch(2, true), 1);
	EXPECT_EQ(a.bsearch(2, false), 3);
	EXPECT_EQ(a.bsearch(0, true), 0);
	EXPECT_EQ(a.bsearch(9, false), 4);
	EXPECT_EQ(Array().bsearch(2, true), 0);
	EXPECT_EQ(Array().bsearch(2, false), 0);
	const Callable less = make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) < int64_t(p_b); });
	EXPECT_EQ(a.bsearch_custom(2, less, true), 1);
	EXPECT_EQ(a.bsearch_custom(2, less, false), 3);
}

/* Ordering. */

TEST(Array, SortOrdersNaturallyAndByCallable) {
	Array a = make_array({ 3, 1, 2 });
	a.sort();
	EXPECT_EQ(ints_of(a), (std::vector<int64_t> { 1, 2, 3 }));

	// Enough elements to go through the partitions, not only the insertion sort.
	Array many;
	for (int i = 0; i < 100; i++) {
		many.push_back((i * 37) % 100);
	}
	many.sort_custom(make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) > int64_t(p_b); }));
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(int(many[i]), 99 - i);
	}

	Array mixed = make_array({ 2.5, 1, 3 });
	mixed.sort();
	EXPECT_EQ(text(mixed[0]), "1");
	EXPECT_EQ(text(mixed[1]), "2.5");
}

// The bits of an int or float element, so that NaNs and signed zeros are told apart.
uint64_t array_sort_element_bits(const Variant &p_value) {
	if (p_value.get_type() == Variant::FLOAT) {
		const double value = double(p_value);
		uint64_t bits;
		memcpy(&bits, &value, sizeof(bits));
		return bits;
	}
	return uint64_t(int64_t(p_value));
}

TEST(Array, SortOfIntsOrFloatsMatchesTheSortOfWholeValues) {
	// A caller's less-than that answers as the natural order does makes the same comparisons in the
	// same introsort, so both sorts must leave the very same sequence, NaNs and signed zeros
	// included, whether or not every element holds the same type.
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *name;
		std::function<Variant(int)> element;
	} cases[] = {
		{ "ints with repeats", [](int i) { return Variant(int64_t((i * 7919) % 61) - 30); } },
		{ "large ints", [](int i) { return Variant(int64_t(uint64_t(i) * 0x9E3779B97F4A7C15ull)); } },
		{ "floats", [](int i) { return Variant(double((i * 7919) % 97) / 4.0 - 12.0); } },
		{ "floats with NaNs and signed zeros", [nan](int i) { return i % 11 == 0 ? Variant(nan) : (i % 7 == 0 ? Variant(-0.0) : (i % 5 == 0 ? Variant(0.0) : Variant(double((i * 31) % 53)))); } },
		{ "ints then one float", [](int i) { return i == 199 ? Variant(0.5) : Variant(int64_t((i * 13) % 50)); } },
		{ "floats then one int", [](int i) { return i == 150 ? Variant(int64_t(3)) : Variant(double((i * 17) % 40) / 3.0); } },
	};
	const Callable natural_less = make_binary([](const Variant &p_a, const Variant &p_b) {
		bool valid = true;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
		return valid && result.booleanize();
	});
	for (const Case &c : cases) {
		Array sorted;
		for (int i = 0; i < 200; i++) {
			sorted.push_back(c.element(i));
		}
		Array reference = sorted.duplicate();
		Array untouched = sorted.duplicate(); // Shares the buffer, which the sort must not change.
		const Array before = untouched.duplicate();
		sorted.sort();
		reference.sort_custom(natural_less);
		ASSERT_EQ(sorted.size(), 200) << c.name;
		for (int i = 0; i < 200; i++) {
			EXPECT_EQ(sorted[i].get_type(), reference[i].get_type()) << c.name << " at " << i;
			EXPECT_EQ(array_sort_element_bits(sorted[i]), array_sort_element_bits(reference[i])) << c.name << " at " << i;
			EXPECT_EQ(array_sort_element_bits(untouched[i]), array_sort_element_bits(before[i])) << c.name << " at " << i;
		}
	}
}

TEST(Array, SortWithAnInconsistentOrderStaysInsideTheArray) {
	Array many;
	for (int i = 0; i < 64; i++) {
		many.push_back(i);
	}
	ReportCapture capture;
	many.sort_custom(make_binary([](const Variant &, const Variant &) { return true; }));
	EXPECT_EQ(many.size(), 64);
	// Every element is still there, in some order.
	std::vector<int64_t> values = ints_of(many);
	std::sort(values.begin(), values.end());
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(values[size_t(i)], i);
	}
	EXPECT_TRUE(capture.has_error("bad comparison function; sorting will be broken"));
}

TEST(Array, SortCustomSurvivesACallableThatChangesTheArray) {
	Array a;
	for (int i = 0; i < 40; i++) {
		a.push_back(40 - i);
	}
	Array alias = a;
	a.sort_custom(make_binary([alias](const Variant &p_a, const Variant &p_b) mutable {
		alias.push_back(0); // Grows (and reallocates) the array while it is being sorted.
		return int64_t(p_a) < int64_t(p_b);
	}));
	ASSERT_EQ(a.size(), 40);
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ(int(a[i]), i + 1);
	}
}

TEST(Array, ShuffleDrawsFromTheGlobalGeneratorAsFisherYates) {
	const uint64_t seed = 20240917;
	Math::seed(seed);
	Array a;
	for (int i = 0; i < 10; i++) {
		a.push_back(i);
	}
	a.shuffle();

	// The same permutation from a generator of our own with the same seed.
	RandomPCG reference(seed);
	std::vector<int64_t> expected = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	for (int i = 9; i >= 1; i--) {
		std::swap(expected[size_t(i)], expected[reference.rand() % uint32_t(i + 1)]);
	}
	EXPECT_EQ(ints_of(a), expected);
	EXPECT_NE(expected, (std::vector<int64_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
	// Exactly nine numbers were drawn.
	EXPECT_EQ(Math::rand(), reference.rand());

	// One element draws nothing.
	Math::seed(seed);
	Array one = make_array({ 5 });
	one.shuffle();
	EXPECT_EQ(Math::rand(), RandomPCG(seed).rand());
}

TEST(Array, ReverseMinMaxAndPickRandom) {
	Array a = make_array({ 3, 1, 2, 1 });
	a.reverse();
	EXPECT_EQ(ints_of(a), (std::vector<int64_t> { 1, 2, 1, 3 }));
	EXPECT_EQ(int(make_array({ 3, 1, 2 }).min()), 1);
	EXPECT_EQ(int(make_array({ 3, 1, 2 }).max()), 3);
	EXPECT_EQ(make_array({ 1, "a" }).min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);

	Math::seed(7);
	const Variant picked = a.pick_random();
	EXPECT_EQ(int(picked), int(a[int(RandomPCG(7).rand() % 4)]));
	ReportCapture capture;
	EXPECT_EQ(Array().pick_random().get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
}

/* Derived arrays. */

TEST(Array, SliceFollowsBoundsAndStep) {
	struct SliceCase {
		const char *name;
		int begin;
		int end;
		int step;
		std::vector<int64_t> expected;
		const char *message;
	};
	const SliceCase cases[] = {
		{ "forward", 0, 4, 1, { 0, 1, 2, 3 }, nullptr },
		{ "backward through element 0", 4, -6, -1, { 4, 3, 2, 1, 0 }, nullptr },
		{ "every other", 1, 4, 2, { 1, 3 }, nullptr },
		{ "to the end", 2, INT_MAX, 1, { 2, 3, 4 }, nullptr },
		{ "negative bounds", -2, -1, 1, { 3 }, nullptr },
		{ "begin past the end", 9, 10, 1, {}, nullptr },
		{ "a step past every index", 1, INT_MAX, INT_MAX, { 1 }, nullptr },
		{ "the largest backward step", 4, INT_MIN, INT_MIN, { 4 }, nullptr },
		{ "zero step", 0, 4, 0, {}, "Slice step cannot be zero." },
		{ "decreasing bounds", 3, 1, 1, {}, "Slice step is positive, but bounds are decreasing." },
		{ "increasing bounds", 1, 3, -1, {}, "Slice step is negative, but bounds are increasing." },
	};
	const Array a = make_array({ 0, 1, 2, 3, 4 });
	for (const SliceCase &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(ints_of(a.slice(c.begin, c.end, c.step)), c.expected) << c.name;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u) << c.name;
			EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
	}
}

TEST(Array, DerivedArraysKeepOrDropTheElementType) {
	const Array ints = make_typed_array(Variant::INT, { 1, 2, 3 });
	EXPECT_EQ(ints.slice(0, 2).get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints.duplicate().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints.filter(make_unary([](const Variant &v) { return int64_t(v) > 1; })).get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(ints.map(make_unary([](const Variant &v) { return v; })).is_typed());
	EXPECT_EQ(ints_of(ints.filter(make_unary([](const Variant &v) { return int64_t(v) > 1; }))), (std::vector<int64_t> { 2, 3 }));
	EXPECT_EQ(ints_of(ints.map(make_unary([](const Variant &v) { return int64_t(v) * 10; }))), (std::vector<int64_t> { 10, 20, 30 }));

	ReportCapture capture;
	const Array failed = ints.map(make_failing());
	EXPECT_EQ(failed.size(), 0);
	EXPECT_FALSE(failed.is_typed());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message.rfind("Error calling method from 'map': ", 0), 0u);
}

TEST(Array, ReduceAnyAndAll) {
	const Callable add = make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) + int64_t(p_b); });
	struct ReduceCase {
		const char *name;
		Array array;
		Variant accumulator;
		Variant expected;
		int calls;
	};
	const ReduceCase cases[] = {
		{ "without an accumulator the first element starts", make_array({ 1, 2, 3 }), Variant(), 6, 2 },
		{ "with an accumulator", make_array({ 1, 2, 3 }), 10, 16, 3 },
		{ "empty without an accumulator", Array(), Variant(), Variant(), 0 },
	};
	for (const ReduceCase &c : cases) {
		int calls = 0;
		const Callable counted = make_binary([](const Variant &p_a, const Variant &p_b) { return int64_t(p_a) + int64_t(p_b); }, &calls);
		EXPECT_TRUE(c.array.reduce(counted, c.accumulator) == c.expected) << c.name;
		EXPECT_EQ(calls, c.calls) << c.name;
	}
	EXPECT_EQ(int(make_array({ 4 }).reduce(add, Variant())), 4);

	const Callable positive = make_unary([](const Variant &v) { return int64_t(v) > 0; });
	EXPECT_FALSE(Array().any(positive));
	EXPECT_TRUE(Array().all(positive));
	EXPECT_TRUE(make_array({ -1, 2 }).any(positive));
	EXPECT_FALSE(make_array({ -1, 2 }).all(positive));
	ReportCapture capture;
	EXPECT_FALSE(make_array({ 1 }).all(make_failing()));
	EXPECT_EQ(capture.count(), 1u);
}

TEST(Array, ShallowDuplicateSharesNestedArraysDeepDoesNot) {
	Array inner = make_array({ 1 });
	const Array outer = make_array({ inner });
	const Array shallow = outer.duplicate(false);
	const Array deep = outer.duplicate(true);
	inner.push_back(2);
	EXPECT_EQ(Array(shallow[0]).size(), 2);
	EXPECT_EQ(Array(deep[0]).size(), 1);
	EXPECT_FALSE(shallow.is_same_instance(outer));

	// Two occurrences of one acyclic array become two separate copies.
	const Array twice = make_array({ inner, inner });
	const Array copy = twice.duplicate(true);
	EXPECT_FALSE(Array(copy[0]).is_same_instance(Array(copy[1])));
}

TEST(Array, PerElementCallsOnAReadOnlyArraySeeCopies) {
	Array a = make_array({ 1, 2 });
	a.make_read_only();
	const Array mapped = a.map(make_unary([](const Variant &v) { return int64_t(v) + 1; }));
	EXPECT_EQ(ints_of(mapped), (std::vector<int64_t> { 2, 3 }));
	EXPECT_FALSE(mapped.is_read_only());
	EXPECT_EQ(ints_of(a.filter(make_unary([](const Variant &v) { return int64_t(v) == 2; }))), (std::vector<int64_t> { 2 }));
}

} // namespace test_array
