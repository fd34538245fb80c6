#pragma once

// What the packed scene and text format tests share: a scratch project folder that "res://" names,
// the scene classes with the text loader and saver registered, and small node and resource classes
// with the kinds of properties scenes store (numbers, node references, typed containers, resources)
// and a signal with a method that records its calls.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "tests/core/io/io_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace packed_scene_test {

class SceneTestResource : public Resource {
	OVCLASS(SceneTestResource, Resource);

	int64_t value = 0;
	Ref<Resource> child;
	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &SceneTestResource::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &SceneTestResource::get_value);
		ClassDB::bind_method(D_METHOD("set_child", "child"), &SceneTestResource::set_child);
		ClassDB::bind_method(D_METHOD("get_child"), &SceneTestResource::get_child);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &SceneTestResource::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &SceneTestResource::get_items);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "child", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_child", "get_child");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items", PROPERTY_HINT_TYPE_STRING, "2:"), "set_items", "get_items");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_child(const Ref<Resource> &p_child) { child = p_child; }
	Ref<Resource> get_child() const { return child; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }

	SceneTestResource() { items.set_typed(Variant::INT, StringName(), Variant()); }
};

// Counts its constructions: scene data must not make objects of classes that are not nodes.
class SceneTestPlainObject : public Object {
	OVCLASS(SceneTestPlainObject, Object);

public:
	static inline int made = 0;
	SceneTestPlainObject() { made++; }
};

class SceneTestNode : public Node {
	OVCLASS(SceneTestNode, Node);

	int64_t number = 0;
	double ratio = 1.0;
	ObjectID target;
	Array targets;
	Dictionary by_node;
	Ref<Resource> res;
	Array items;
	Dictionary table;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &SceneTestNode::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &SceneTestNode::get_number);
		ClassDB::bind_method(D_METHOD("set_ratio", "ratio"), &SceneTestNode::set_ratio);
		ClassDB::bind_method(D_METHOD("get_ratio"), &SceneTestNode::get_ratio);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &SceneTestNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &SceneTestNode::get_target);
		ClassDB::bind_method(D_METHOD("set_targets", "targets"), &SceneTestNode::set_targets);
		ClassDB::bind_method(D_METHOD("get_targets"), &SceneTestNode::get_targets);
		ClassDB::bind_method(D_METHOD("set_by_node", "by_node"), &SceneTestNode::set_by_node);
		ClassDB::bind_method(D_METHOD("get_by_node"), &SceneTestNode::get_by_node);
		ClassDB::bind_method(D_METHOD("set_res", "res"), &SceneTestNode::set_res);
		ClassDB::bind_method(D_METHOD("get_res"), &SceneTestNode::get_res);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &SceneTestNode::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &SceneTestNode::get_items);
		ClassDB::bind_method(D_METHOD("set_table", "table"), &SceneTestNode::set_table);
		ClassDB::bind_method(D_METHOD("get_table"), &SceneTestNode::get_table);
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "on_ping", &SceneTestNode::on_ping);

		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ratio"), "set_ratio", "get_ratio");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "targets", PROPERTY_HINT_TYPE_STRING, "24/34:Node"), "set_targets", "get_targets");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "by_node", PROPERTY_HINT_TYPE_STRING, "24/34:Node;2:"), "set_by_node", "get_by_node");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "res", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_res", "get_res");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "table"), "set_table", "get_table");
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
	}

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_SCENE_INSTANTIATED) {
			instantiated.push_back(String(get_name()).utf8().get_data());
		}
	}

public:
	// The names of the roots that received NOTIFICATION_SCENE_INSTANTIATED, in order.
	static inline std::vector<std::string> instantiated;
	// The arguments of every call of on_ping.
	Vector<Array> pings;

	void set_number(int64_t p_number) { number = p_number; }
	int64_t get_number() const { return number; }
	void set_ratio(double p_ratio) { ratio = p_ratio; }
	double get_ratio() const { return ratio; }
	void set_target(Node *p_target) { target = p_target ? p_target->get_instance_id() : ObjectID(); }
	Node *get_target() const { return ObjectDB::get_instance<Node>(target); }
	void set_targets(const Array &p_targets) { targets = p_targets; }
	Array get_targets() const { return targets; }
	void set_by_node(const Dictionary &p_by_node) { by_node = p_by_node; }
	Dictionary get_by_node() const { return by_node; }
	void set_res(const Ref<Resource> &p_res) { res = p_res; }
	Ref<Resource> get_res() const { return res; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_table(const Dictionary &p_table) { table = p_table; }
	Dictionary get_table() const { return table; }

	Variant on_ping(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		Array args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		pings.push_back(args);
		r_error.error = Callable::CallError::CALL_OK;
		return Variant();
	}

	SceneTestNode() {
		targets.set_typed(Variant::OBJECT, "Node", Variant());
		by_node = Dictionary(Dictionary(), Variant::OBJECT, "Node", Variant(), Variant::INT, StringName(), Variant());
	}
};

inline std::string text_of(const String &p_string) {
	return p_string.utf8().get_data();
}

// A scratch folder that is the project folder, so that "res://name" is a file in it, with the scene
// classes and the test classes registered.
class SceneFileTest : public testing::Test {
protected:
	io_test::FileTestOS os;
	std::string scratch;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *message_queue = nullptr;

	void SetUp() override {
		io_test::register_unix_drivers();
		Thread::make_main_thread();
		char templ[] = "/tmp/orvid_scene_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		os.temp_dir = String::utf8(scratch.c_str());
		os.user_dir = String::utf8(scratch.c_str());
		io_test::write_bytes(scratch + "/project.orvid", io_test::bytes_of(std::string("config_version=5\n")));
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		ASSERT_EQ(settings->setup(String::utf8(scratch.c_str()), "", false, false), OK);
		message_queue = memnew(MessageQueue);
		register_scene_types();
		ClassDB::register_class<SceneTestResource>();
		ClassDB::register_class<SceneTestPlainObject>();
		ClassDB::register_class<SceneTestNode>();
		SceneTestNode::instantiated.clear();
	}

	void TearDown() override {
		unregister_scene_types();
		message_queue->flush();
		memdelete(message_queue);
		memdelete(settings);
		memdelete(engine);
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	std::string native(const std::string &p_name) const { return scratch + "/" + p_name; }
	void write_text(const std::string &p_name, const std::string &p_text) const {
		std::filesystem::create_directories(std::filesystem::path(native(p_name)).parent_path());
		io_test::write_bytes(native(p_name), io_test::bytes_of(p_text));
	}
	std::string read_text(const std::string &p_name) const {
		const std::vector<uint8_t> bytes = io_test::read_bytes(native(p_name));
		return std::string(bytes.begin(), bytes.end());
	}
	bool exists(const std::string &p_name) const { return std::filesystem::exists(native(p_name)); }
};

} // namespace packed_scene_test
