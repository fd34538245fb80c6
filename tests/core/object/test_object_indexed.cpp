#include "core/object/object.h"

#include "core/object/class_db.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object with a vector property and a property holding another object, both through its own
// handlers; writes of the vector are counted.
class ObjectIndexedTestNode : public Object {
	OVCLASS(ObjectIndexedTestNode, Object);

public:
	Vector2 position = Vector2(1, 2);
	Object *child = nullptr;
	std::vector<std::string> writes;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("position")) {
			writes.push_back("position");
			position = p_value;
			return true;
		}
		if (p_name == StringName("child")) {
			child = p_value.get_validated_object();
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("position")) {
			r_ret = position;
			return true;
		}
		if (p_name == StringName("child")) {
			r_ret = child;
			return true;
		}
		return false;
	}
};

Vector<StringName> object_indexed_path(std::initializer_list<const char *> p_names) {
	Vector<StringName> path;
	for (const char *name : p_names) {
		path.push_back(StringName(name));
	}
	return path;
}

} // namespace

TEST(ObjectIndexed, AChangedMemberIsWrittenBackThroughTheProperty) {
	ObjectIndexedTestNode *node = memnew(ObjectIndexedTestNode);

	bool valid = false;
	node->set_indexed(object_indexed_path({ "position", "x" }), 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->position, Vector2(5, 2));
	EXPECT_EQ(node->writes, (std::vector<std::string> { "position" }));

	EXPECT_EQ(float(node->get_indexed(object_indexed_path({ "position", "y" }), &valid)), 2.0f);
	EXPECT_TRUE(valid);

	// Without a flag the write still happens.
	node->set_indexed(object_indexed_path({ "position", "y" }), 7);
	EXPECT_EQ(node->position, Vector2(5, 7));

	memdelete(node);
}

TEST(ObjectIndexed, PathsThroughObjectsReachTheInnerObject) {
	ObjectIndexedTestNode *outer = memnew(ObjectIndexedTestNode);
	ObjectIndexedTestNode *inner = memnew(ObjectIndexedTestNode);
	outer->child = inner;

	bool valid = false;
	outer->set_indexed(object_indexed_path({ "child", "position", "x" }), 9, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(inner->position, Vector2(9, 2));
	EXPECT_EQ(float(outer->get_indexed(object_indexed_path({ "child", "position", "x" }), &valid)), 9.0f);
	EXPECT_TRUE(valid);

	memdelete(inner);
	memdelete(outer);
}

TEST(ObjectIndexed, FailuresChangeNothing) {
	ObjectIndexedTestNode *node = memnew(ObjectIndexedTestNode);

	struct Case {
		const char *what;
		Vector<StringName> path;
	};
	const Case cases[] = {
		{ "an empty path", Vector<StringName>() },
		{ "an unknown property", object_indexed_path({ "nothing", "x" }) },
		{ "an unknown member", object_indexed_path({ "position", "w" }) },
		{ "an unknown inner member", object_indexed_path({ "position", "x", "deeper" }) },
	};
	for (const Case &c : cases) {
		bool valid = true;
		node->set_indexed(c.path, 3, &valid);
		EXPECT_FALSE(valid) << c.what;
		valid = true;
		node->get_indexed(c.path, &valid);
		EXPECT_FALSE(valid) << c.what;
	}
	EXPECT_EQ(node->position, Vector2(1, 2));
	EXPECT_TRUE(node->writes.empty());

	memdelete(node);
}
