#include "scene/main/node.h"

#include "core/object/callable_method_pointer.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string names_test_text(const StringName &p_name) {
	return String(p_name).utf8().get_data();
}

std::string names_test_text(const NodePath &p_path) {
	return String(p_path).utf8().get_data();
}

Node *names_test_make(const char *p_name, Node *p_parent = nullptr) {
	Node *node = memnew(Node);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

struct NamesTestCounter : public Object {
	int count = 0;
	void on_signal() { count++; }
};

class NodeNamesTest : public testing::Test {
protected:
	SceneTestEnvironment env;
};

TEST_F(NodeNamesTest, SetNameValidatesAndRefusesEmptyNames) {
	struct Case {
		const char *given;
		const char *expected;
	};
	const Case cases[] = {
		{ "a/b:c", "a_b_c" },
		{ "%", "_" },
		{ "x.y@z\"w", "x_y_z_w" },
		{ "", "Kept" },
	};
	for (const Case &test : cases) {
		Node *node = names_test_make("Kept");
		ReportCapture capture;
		node->set_name(test.given);
		EXPECT_EQ(names_test_text(node->get_name()), test.expected) << test.given;
		EXPECT_EQ(capture.count(), std::string(test.given).empty() ? 1u : 0u);
		memdelete(node);
	}
}

// A colliding name becomes an automatic "@Class@N" by default, a readable serial name on request.
TEST_F(NodeNamesTest, CollisionsGetAutomaticOrSerialNames) {
	Node::init_node_hrcr();
	Node *parent = names_test_make("Parent");
	names_test_make("Enemy", parent);
	Node *second = memnew(Node);
	second->set_name("Enemy");
	parent->add_child(second);
	EXPECT_EQ(names_test_text(second->get_name()), "@Node@2");

	Node *third = memnew(Node);
	third->set_name("Enemy");
	parent->add_child(third, true);
	EXPECT_EQ(names_test_text(third->get_name()), "Enemy2");

	// An unnamed node collides with nothing but still gets an automatic name.
	Node *unnamed = memnew(Node);
	parent->add_child(unnamed);
	EXPECT_EQ(names_test_text(unnamed->get_name()), "@Node@3");
	memdelete(parent);
}

TEST_F(NodeNamesTest, SerialNamesFollowTheSeparatorSetting) {
	struct Case {
		int separator;
		const char *existing;
		std::vector<const char *> taken;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, "Enemy", {}, "Enemy2" },
		{ 0, "Enemy", { "Enemy2" }, "Enemy3" },
		{ 0, "Enemy9", {}, "Enemy10" },
		{ 0, "Enemy09", {}, "Enemy10" }, // The digit count stays.
		{ 1, "Enemy", {}, "Enemy 2" },
		{ 1, "Enemy3", {}, "Enemy3 2" }, // No space before the digits: they belong to the base.
		{ 2, "Enemy_9", {}, "Enemy_10" },
		{ 2, "Enemy", {}, "Enemy_2" },
		{ 3, "Enemy", {}, "Enemy-2" },
		{ 7, "Enemy", {}, "Enemy 2" }, // Unknown values give a space.
	};
	for (const Case &test : cases) {
		ProjectSettings::get_singleton()->set_setting("editor/naming/node_name_num_separator", test.separator);
		Node *parent = names_test_make("Parent");
		names_test_make(test.existing, parent);
		for (const char *taken : test.taken) {
			names_test_make(taken, parent);
		}
		Node *node = memnew(Node);
		node->set_name(test.existing);
		parent->add_child(node, true);
		EXPECT_EQ(names_test_text(node->get_name()), test.expected) << test.existing << " with separator " << test.separator;
		memdelete(parent);
	}
	ProjectSettings::get_singleton()->set_setting("editor/naming/node_name_num_separator", 0);
}

TEST_F(NodeNamesTest, IncreaseNumericString) {
	const std::pair<const char *, const char *> cases[] = {
		{ "9", "10" },
		{ "0099", "0100" },
		{ "41", "42" },
		{ "999", "1000" },
		{ "", "" },
	};
	for (const auto &[given, expected] : cases) {
		EXPECT_EQ(std::string(Node::increase_numeric_string(given).utf8().get_data()), expected) << given;
	}
}

// Renaming to a sibling's name gives a serial name; to its own name changes nothing but still
// notifies; the children map follows the rename and keeps the order.
TEST_F(NodeNamesTest, RenameKeepsSiblingsUniqueAndOrder) {
	Node *parent = names_test_make("Parent", env.root());
	Node *box = names_test_make("Box", parent);
	Node *other = names_test_make("Other", parent);
	Node *last = names_test_make("Last", parent);
	other->set_name("Box");
	EXPECT_EQ(names_test_text(other->get_name()), "Box2");
	EXPECT_EQ(parent->get_node(NodePath("Box2")), other);
	EXPECT_EQ(parent->get_child(1), other);

	NamesTestCounter counter;
	box->connect("renamed", callable_mp(&counter, &NamesTestCounter::on_signal));
	box->set_name("Box");
	EXPECT_EQ(names_test_text(box->get_name()), "Box");
	EXPECT_EQ(counter.count, 1);
	EXPECT_EQ(parent->get_node(NodePath("Last")), last);
}

TEST_F(NodeNamesTest, PathsAndRelativePaths) {
	Node *a = names_test_make("A", env.root());
	Node *b = names_test_make("B", a);
	Node *c = names_test_make("C", b);
	Node *d = names_test_make("D", a);
	Node *e = names_test_make("E", d);
	EXPECT_EQ(names_test_text(c->get_path()), "/root/A/B/C");
	EXPECT_EQ(names_test_text(c->get_path_to(e)), "../../D/E");
	EXPECT_EQ(names_test_text(c->get_path_to(c)), ".");
	EXPECT_EQ(c->get_node(NodePath("../../D/E")), e);
	EXPECT_EQ(c->get_node(NodePath("/root/A/D")), d);
	EXPECT_EQ(env.root()->get_node_or_null(NodePath("..")), nullptr);
	EXPECT_EQ(c->get_node_or_null(NodePath()), nullptr);

	// Renaming an ancestor drops the cached paths below it.
	a->set_name("Renamed");
	EXPECT_EQ(names_test_text(c->get_path()), "/root/Renamed/B/C");

	Node *outside = names_test_make("Outside");
	ReportCapture capture;
	EXPECT_EQ(outside->get_node_or_null(NodePath("/root")), nullptr);
	EXPECT_EQ(c->get_path_to(outside), NodePath());
	EXPECT_EQ(outside->get_path(), NodePath());
	EXPECT_EQ(c->get_node(NodePath("Missing")), nullptr);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Can't use get_node() with absolute paths from outside the active scene tree.");
	EXPECT_EQ(capture.reports[2].message, "Cannot get path of node as it is not in a scene tree.");
	EXPECT_EQ(capture.reports[3].message, "Node not found: \"Missing\" (relative to \"/root/Renamed/B/C\").");
	memdelete(outside);
}

// A unique name resolves from the owner and from every node it owns; a second claim keeps the
// first holder and loses its flag with a warning.
TEST_F(NodeNamesTest, UniqueNamesResolvePerOwner) {
	Node *scene = names_test_make("Scene", env.root());
	Node *hud = names_test_make("Hud", scene);
	Node *health = names_test_make("Health", hud);
	Node *deep = names_test_make("Deep", health);
	for (Node *node : { hud, health, deep }) {
		node->set_owner(scene);
	}
	health->set_unique_name_in_owner(true);
	EXPECT_EQ(scene->get_node(NodePath("%Health")), health);
	EXPECT_EQ(deep->get_node(NodePath("%Health/Deep")), deep);
	EXPECT_EQ(hud->get_node_or_null(NodePath("%Missing")), nullptr);
	// Unique paths are made between nodes of one owner.
	EXPECT_EQ(names_test_text(hud->get_path_to(deep, true)), "%Health/Deep");
	EXPECT_EQ(names_test_text(scene->get_path_to(deep, true)), "Hud/Health/Deep");
	EXPECT_EQ(names_test_text(deep->get_path_to(hud, true)), "%Health/..");

	// The same name under another parent of the same owner cannot claim it.
	Node *rival = names_test_make("Health", scene);
	rival->set_owner(scene);
	ReportCapture capture;
	rival->set_unique_name_in_owner(true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].error, "Setting node name 'Health' to be unique within scene for '/root/Scene/Health', but it's already claimed by '/root/Scene/Hud/Health'.\n'/root/Scene/Health' is no longer set as having a unique name.");
	EXPECT_FALSE(rival->is_unique_name_in_owner());
	EXPECT_EQ(scene->get_node(NodePath("%Health")), health);

	// A renamed unique node is found under its new name only.
	health->set_name("Vitality");
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Health")), nullptr);
	EXPECT_EQ(scene->get_node(NodePath("%Vitality")), health);
}

TEST_F(NodeNamesTest, FindChildAndChildrenByPatternAndType) {
	Node *scene = names_test_make("Scene", env.root());
	Node *enemy = names_test_make("Enemy", scene);
	Node *unowned = names_test_make("EnemyUnowned", scene);
	Node *below_unowned = names_test_make("EnemyBelow", unowned);
	Node *window = memnew(Window);
	window->set_name("EnemyWindow");
	scene->add_child(window);
	for (Node *node : { enemy, window, below_unowned }) {
		node->set_owner(scene);
	}
	EXPECT_EQ(scene->find_child("Enemy*"), enemy);
	EXPECT_EQ(scene->find_child("*Below"), nullptr); // Its unowned parent hides it.
	EXPECT_EQ(scene->find_child("*Below", true, false), below_unowned);
	EXPECT_EQ(scene_test_names(scene->find_children("Enemy*")), (std::vector<std::string> { "Enemy", "EnemyWindow" }));
	EXPECT_EQ(scene_test_names(scene->find_children("", "Window")), (std::vector<std::string> { "EnemyWindow" }));
	EXPECT_EQ(scene_test_names(scene->find_children("Enemy?", "", true, false)), (std::vector<std::string> {}));
	EXPECT_EQ(below_unowned->find_parent("S*"), scene);
	ReportCapture capture;
	EXPECT_EQ(scene->find_child(""), nullptr);
	EXPECT_EQ(scene->find_children("", "").size(), 0);
	EXPECT_EQ(capture.count(), 2u);
}

} // namespace
