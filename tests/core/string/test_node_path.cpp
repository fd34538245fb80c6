#include "core/string/node_path.h"

#include "core/templates/hash_map.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace test_node_path {

std::string text_of(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

std::vector<std::string> texts_of(const Vector<StringName> &p_names) {
	std::vector<std::string> texts;
	for (const StringName &name : p_names) {
		texts.push_back(text_of(name));
	}
	return texts;
}

Vector<StringName> names_of(std::initializer_list<const char *> p_texts) {
	Vector<StringName> names;
	for (const char *text : p_texts) {
		names.push_back(StringName(text));
	}
	return names;
}

TEST(NodePath, ParsesNamesSubnamesAndTheAbsoluteMark) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *back;
	};
	const Case cases[] = {
		{ "", true, false, {}, {}, "" },
		{ ":", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ "a", false, false, { "a" }, {}, "a" },
		{ "a//b/", false, false, { "a", "b" }, {}, "a/b" },
		{ "//a", false, true, { "a" }, {}, "/a" },
		{ "a:b:", false, false, { "a" }, { "b" }, "a:b" },
		{ "/root/x:pos", false, true, { "root", "x" }, { "pos" }, "/root/x:pos" },
		{ "Player/Sprite:modulate:a", false, false, { "Player", "Sprite" }, { "modulate", "a" }, "Player/Sprite:modulate:a" },
		{ ":c", false, false, {}, { "c" }, ":c" },
		{ "/:x", false, true, {}, { "x" }, "/:x" },
		{ "../.", false, false, { "..", "." }, {}, "../." },
		{ "a:b/c", false, false, { "a" }, { "b/c" }, "a:b/c" }, // "/" means nothing in a subname.
		{ "\xE9t\xE9/n\xF6\x64\x65", false, false, { "\xC3\xA9t\xC3\xA9", "n\xC3\xB6\x64\x65" }, {}, "\xC3\xA9t\xC3\xA9/n\xC3\xB6\x64\x65" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ReportCapture capture;
		const NodePath path = NodePath(String(c.text));
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(path.is_empty(), c.empty);
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(texts_of(path.get_names()), c.names);
		EXPECT_EQ(texts_of(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), (int)c.names.size());
		EXPECT_EQ(path.get_subname_count(), (int)c.subnames.size());
		EXPECT_EQ(text_of(path), c.back);
		// The text form parses to an equal path.
		EXPECT_EQ(NodePath(String(path)), path);
	}
}

TEST(NodePath, EmptySubnameBeforeTheEndIsAnInvalidPath) {
	for (const char *text : { "a::b", "a:b::c", "::", "a:b::", "/x::" }) {
		SCOPED_TRACE(text);
		ReportCapture capture;
		const NodePath path = NodePath(String(text));
		EXPECT_TRUE(path.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "NodePath");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, std::string("Invalid NodePath '") + text + "'.");
	}
}

TEST(NodePath, ConcatenatedNamesAndSubnames) {
	struct Case {
		const char *text;
		const char *names;
		const char *subnames;
	};
	const Case cases[] = {
		{ "/root/x:pos", "root/x", "pos" },
		{ "a/b/c:d:e", "a/b/c", "d:e" },
		{ "/", "", "" },
		{ ":only", "", "only" },
	};
	for (const Case &c : cases) {
		const NodePath path = NodePath(String(c.text));
		EXPECT_EQ(text_of(path.get_concatenated_names()), c.names) << c.text;
		EXPECT_EQ(text_of(path.get_concatenated_subnames()), c.subnames) << c.text;
		// Asked again, the cached name is the same name.
		EXPECT_EQ(path.get_concatenated_names(), StringName(c.names));
	}

	ReportCapture capture;
	EXPECT_TRUE(NodePath().get_concatenated_names().is_empty());
	EXPECT_TRUE(NodePath().get_concatenated_subnames().is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "get_concatenated_names");
	EXPECT_EQ(capture.reports[1].function, "get_concatenated_subnames");
	EXPECT_EQ(capture.reports[0].error, "Parameter \"data\" is null.");
}

TEST(NodePath, EqualityComparesFlagNamesAndSubnames) {
	struct Case {
		const char *a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "a/b:c", "a//b/:c", true },
		{ "a/b", "/a/b", false },
		{ "a/b", "b/a", false },
		{ "a/b", "a/b:c", false },
		{ "a:b", "a/b", false },
		{ "", "", true },
		{ "", "/", false },
		{ "", ":", true },
	};
	for (const Case &c : cases) {
		const NodePath a = NodePath(String(c.a));
		const NodePath b = NodePath(String(c.b));
		EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
		EXPECT_EQ(a != b, !c.equal) << c.a << " != " << c.b;
		if (c.equal) {
			EXPECT_EQ(a.hash(), b.hash());
		}
	}
	const NodePath path = NodePath(String("x/y"));
	const NodePath copy = path;
	EXPECT_EQ(copy, path);
}

TEST(NodePath, HashIgnoresOrderButEqualityDoesNot) {
	const NodePath ab = NodePath(String("a/b"));
	const NodePath ba = NodePath(String("b/a"));
	EXPECT_EQ(ab.hash(), ba.hash());
	EXPECT_NE(ab, ba);
	EXPECT_EQ(NodePath().hash(), 0u);
	EXPECT_EQ(NodePath(String("/")).hash(), 1u);
	EXPECT_EQ(NodePath(String("a")).hash(), StringName("a").hash());
	// A name that occurs twice cancels out.
	EXPECT_EQ(NodePath(String("a/a:b")).hash(), StringName("b").hash());

	HashMap<NodePath, int> map;
	map.insert(ab, 1);
	map.insert(ba, 2);
	map.insert(NodePath(), 3);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(*map.getptr(NodePath(String("a//b"))), 1);
	EXPECT_EQ(*map.getptr(NodePath(String("b/a/"))), 2);
	EXPECT_EQ(*map.getptr(NodePath(String(""))), 3);
}

TEST(NodePath, NameAccessOutsideThePathIsReported) {
	const NodePath path = NodePath(String("a/b:c"));
	EXPECT_EQ(path.get_name(1), StringName("b"));
	EXPECT_EQ(path.get_subname(0), StringName("c"));

	struct Case {
		StringName (NodePath::*get)(int) const;
		const NodePath *path;
		int index;
		const char *function;
		const char *error;
	};
	const NodePath empty;
	const Case cases[] = {
		{ &NodePath::get_name, &empty, 0, "get_name", "Parameter \"data\" is null." },
		{ &NodePath::get_subname, &empty, 0, "get_subname", "Parameter \"data\" is null." },
		{ &NodePath::get_name, &path, 2, "get_name", "Index p_idx = 2 is out of bounds (data->path.size() = 2)." },
		{ &NodePath::get_name, &path, -1, "get_name", "Index p_idx = -1 is out of bounds (data->path.size() = 2)." },
		{ &NodePath::get_subname, &path, 1, "get_subname", "Index p_idx = 1 is out of bounds (data->subpath.size() = 1)." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_TRUE((c.path->*c.get)(c.index).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, c.function);
		EXPECT_EQ(capture.reports[0].error, c.error);
	}
}

TEST(NodePath, RelativePathBetweenAbsolutePaths) {
	struct Case {
		const char *from;
		const char *to;
		const char *result;
	};
	const Case cases[] = {
		{ "/a/b/c", "/a/d", "../../d" },
		{ "/a", "/a", "." },
		{ "/a/b", "/a/b/c:x", "c:x" },
		{ "/a/b", "/a", ".." },
		{ "/x", "/y/z:p:q", "../y/z:p:q" },
		{ "/", "/a", "a" },
	};
	for (const Case &c : cases) {
		const NodePath rel = NodePath(String(c.from)).rel_path_to(NodePath(String(c.to)));
		EXPECT_EQ(text_of(rel), c.result) << c.from << " -> " << c.to;
		EXPECT_FALSE(rel.is_absolute());
	}

	ReportCapture capture;
	EXPECT_TRUE(NodePath(String("a")).rel_path_to(NodePath(String("/b"))).is_empty());
	EXPECT_TRUE(NodePath(String("/a")).rel_path_to(NodePath(String("b"))).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "rel_path_to");
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
}

TEST(NodePath, SliceCountsNamesThenSubnames) {
	struct Case {
		const char *text;
		int begin;
		int end;
		const char *result;
	};
	const Case cases[] = {
		{ "/a/b:c", 1, INT_MAX, "b:c" },
		{ "/a/b:c", -1, INT_MAX, ":c" },
		{ "/a/b:c", 0, 1, "/a" },
		{ "/a/b:c", 0, INT_MAX, "/a/b:c" },
		{ "/a/b:c", 0, -1, "/a/b" },
		{ "a/b:c:d", 1, 3, "b:c" },
		{ "a/b:c:d", 2, 4, ":c:d" },
		{ "a/b:c:d", -100, 100, "a/b:c:d" },
		{ "a/b", 1, 1, "" },
		{ "", 0, 5, "" },
	};
	for (const Case &c : cases) {
		const NodePath sliced = NodePath(String(c.text)).slice(c.begin, c.end);
		EXPECT_EQ(text_of(sliced), c.result) << c.text << " [" << c.begin << ", " << c.end << ")";
	}
}

TEST(NodePath, SimplifyDropsDotsAndNamePairs) {
	struct Case {
		const char *text;
		const char *result;
	};
	const Case cases[] = {
		{ "./a/./b/../c", "a/c" },
		{ "a/..", "." },
		{ "../a", "../a" },
		{ ".", "." },
		{ "./.", "." },
		{ "a/b/../..", "." },
		{ "a/../../b", "../b" },
		{ "/a/./b/..:p", "/a:p" },
		{ "../../a/b/..", "../../a" },
		{ "x/./../y", "y" },
	};
	for (const Case &c : cases) {
		NodePath path = NodePath(String(c.text));
		path.simplify();
		EXPECT_EQ(text_of(path), c.result) << c.text;
		EXPECT_EQ(path, NodePath(String(c.result))) << c.text;
		EXPECT_EQ(path.hash(), NodePath(String(c.result)).hash()) << c.text;
	}
	NodePath empty;
	empty.simplify();
	EXPECT_TRUE(empty.is_empty());
}

TEST(NodePath, ChangingACopyLeavesTheOriginalAndItsCaches) {
	const NodePath original = NodePath(String("a/./b/..:p"));
	const uint32_t hash = original.hash();
	const StringName concatenated = original.get_concatenated_names();

	NodePath copy = original;
	copy.simplify();
	EXPECT_EQ(text_of(copy), "a:p");
	EXPECT_EQ(text_of(copy.get_concatenated_names()), "a");
	EXPECT_EQ(text_of(original), "a/./b/..:p");
	EXPECT_EQ(original.get_concatenated_names(), concatenated);
	EXPECT_EQ(original.hash(), hash);

	const NodePath simplified = original.simplified();
	EXPECT_EQ(text_of(simplified), "a:p");
	EXPECT_EQ(text_of(original), "a/./b/..:p");

	NodePath prepended = original;
	prepended.prepend_period();
	EXPECT_EQ(text_of(prepended), "./a/./b/..:p");
	EXPECT_EQ(text_of(prepended.get_concatenated_names()), "./a/./b/..");
	EXPECT_EQ(text_of(original), "a/./b/..:p");
	EXPECT_EQ(original.get_concatenated_names(), concatenated);
}

TEST(NodePath, PrependPeriodOnlyWhereThereAreNames) {
	struct Case {
		const char *text;
		const char *result;
	};
	const Case cases[] = {
		{ "a/b", "./a/b" },
		{ "./a", "./a" },
		{ "../a", "./../a" },
		{ "/a", "/./a" },
		{ ":x", ":x" },
		{ "/", "/" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		NodePath path = NodePath(String(c.text));
		path.prepend_period();
		EXPECT_EQ(text_of(path), c.result) << c.text;
	}
	NodePath path = NodePath(String("a:b"));
	const uint32_t before = path.hash();
	path.prepend_period();
	EXPECT_EQ(path.hash(), before ^ StringName(".").hash());
}

TEST(NodePath, PropertyPathJoinsTheNamesIntoTheFirstSubname) {
	struct Case {
		const char *text;
		const char *result;
	};
	const Case cases[] = {
		{ "A/B:c", ":A/B:c" },
		{ ":c", ":c" },
		{ "Player/Sprite:modulate", ":Player/Sprite:modulate" },
		{ "/root/x", ":root/x" },
		{ "", "" },
		{ "/", "/" },
	};
	for (const Case &c : cases) {
		const NodePath property = NodePath(String(c.text)).get_as_property_path();
		EXPECT_EQ(text_of(property), c.result) << c.text;
	}
	EXPECT_EQ(NodePath(String("A/B:c")).get_as_property_path().get_subname(0), StringName("A/B"));
}

TEST(NodePath, BuiltFromNameVectors) {
	EXPECT_TRUE(NodePath(Vector<StringName>(), false).is_empty());
	EXPECT_TRUE(NodePath(Vector<StringName>(), Vector<StringName>(), false).is_empty());
	const NodePath root(Vector<StringName>(), true);
	EXPECT_FALSE(root.is_empty());
	EXPECT_EQ(text_of(root), "/");
	const NodePath built(names_of({ "a", "b" }), names_of({ "c" }), true);
	EXPECT_EQ(built, NodePath(String("/a/b:c")));
	EXPECT_EQ(built.hash(), NodePath(String("/a/b:c")).hash());
	EXPECT_EQ(NodePath(Vector<StringName>(), names_of({ "p" }), false), NodePath(String(":p")));
}

TEST(NodePath, CopiesOnManyThreadsShareOneRecordAndItsCaches) {
	const NodePath shared = NodePath(String("/root/level/player:position:x"));
	constexpr int THREADS = 8;
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	const uint32_t expected_hash = NodePath(String("/root/level/player:position:x")).hash();
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 2000; i++) {
				NodePath copy = shared;
				// The first hash and concatenation requests on the shared record race here.
				if (copy.hash() != expected_hash || !(copy.get_concatenated_names() == "root/level/player") || !(copy.get_concatenated_subnames() == "position:x")) {
					failures++;
				}
				NodePath changed = copy;
				changed.prepend_period();
				if (changed == copy || copy != shared) {
					failures++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(text_of(shared), "/root/level/player:position:x");
}

} // namespace test_node_path
