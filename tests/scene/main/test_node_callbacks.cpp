#include "scene/main/node.h"

#include "tests/core/object/object_test_support.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A native extension class over Node that supplies "_process" (and nothing else) in one of the
// record forms the lookup may find, and logs its lookups and calls.
struct CallbacksTestExtension {
	static inline std::vector<std::string> log;
	static inline uint32_t process_hash = 0;

	static std::string name_of(OVExtensionConstStringNamePtr p_name) { return String(*(const StringName *)p_name).utf8().get_data(); }
	static bool supplied(OVExtensionConstStringNamePtr p_name) { return name_of(p_name) == "_process"; }

	static void call_process(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		log.push_back("process " + std::to_string(*(const double *)p_args[0]));
	}
	static void call_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		log.push_back("with data " + name_of(p_name) + " " + std::to_string(*(const double *)p_args[0]));
	}
	static OVExtensionClassCallVirtual function_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		log.push_back("by hash " + name_of(p_name));
		if (supplied(p_name)) {
			process_hash = p_hash;
		}
		return supplied(p_name) ? &call_process : nullptr;
	}
	static void *call_data_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		log.push_back("data by hash " + name_of(p_name));
		return supplied(p_name) ? (void *)p_name : nullptr;
	}
	static OVExtensionClassCallVirtual function_by_name(void *p_userdata, OVExtensionConstStringNamePtr p_name) {
		log.push_back("by name " + name_of(p_name));
		return supplied(p_name) ? &call_process : nullptr;
	}
};

class NodeCallbacksTest : public testing::Test {
protected:
	SceneTestEnvironment env;
};

// A node without script or extension: nothing is dispatched and nothing switched on.
TEST_F(NodeCallbacksTest, PlainNodeSwitchesNothingOn) {
	Node *node = memnew(Node);
	env.root()->add_child(node);
	for (Node::VirtualCallback callback : { Node::VIRTUAL_PROCESS, Node::VIRTUAL_PHYSICS_PROCESS, Node::VIRTUAL_INPUT, Node::VIRTUAL_READY }) {
		EXPECT_FALSE(node->has_virtual_callback(callback));
	}
	EXPECT_FALSE(node->is_processing());
	EXPECT_FALSE(node->is_physics_processing());
	EXPECT_EQ(node->get_configuration_warnings().size(), 0);
}

// The extension's "_process" is found once per node by name and signature hash, switches processing
// on at ready and is called with the step; a script that answers first keeps it from being called.
TEST_F(NodeCallbacksTest, ExtensionCallbacksAreLookedUpOncePerNode) {
	static ObjectOVExtension record;
	record.class_name = "CallbacksTestExtension";
	record.parent_class_name = "Node";
	record.is_abstract = true;
	ClassDB::register_extension_class(&record);

	struct Case {
		const char *name;
		void (*configure)(ObjectOVExtension &);
		std::vector<std::string> log;
	};
	const Case cases[] = {
		{ "function by name and hash", [](ObjectOVExtension &r) { r.get_virtual2 = &CallbacksTestExtension::function_by_hash; },
		        { "by hash _enter_tree", "by hash _input", "by hash _shortcut_input", "by hash _unhandled_input", "by hash _unhandled_key_input", "by hash _process", "by hash _physics_process", "by hash _ready", "process 0.500000", "process 0.250000" } },
		{ "call data by name and hash", [](ObjectOVExtension &r) { r.get_virtual_call_data2 = &CallbacksTestExtension::call_data_by_hash; r.call_virtual_with_data = &CallbacksTestExtension::call_with_data; r.get_virtual2 = &CallbacksTestExtension::function_by_hash; },
		        { "data by hash _enter_tree", "data by hash _input", "data by hash _shortcut_input", "data by hash _unhandled_input", "data by hash _unhandled_key_input", "data by hash _process", "data by hash _physics_process", "data by hash _ready", "with data _process 0.500000", "with data _process 0.250000" } },
		{ "function by name alone", [](ObjectOVExtension &r) { r.get_virtual = &CallbacksTestExtension::function_by_name; },
		        { "by name _enter_tree", "by name _input", "by name _shortcut_input", "by name _unhandled_input", "by name _unhandled_key_input", "by name _process", "by name _physics_process", "by name _ready", "process 0.500000", "process 0.250000" } },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.name);
		record.get_virtual = nullptr;
		record.get_virtual2 = nullptr;
		record.get_virtual_call_data2 = nullptr;
		record.call_virtual_with_data = nullptr;
		test.configure(record);
		CallbacksTestExtension::log.clear();

		Node *node = memnew(Node);
		ClassDB::set_object_extension_instance(node, "CallbacksTestExtension", &CallbacksTestExtension::log);
		EXPECT_EQ(node->get_class(), "CallbacksTestExtension");
		env.root()->add_child(node);
		EXPECT_TRUE(node->is_processing());
		EXPECT_FALSE(node->is_physics_processing());
		env.tree->process(0.5);
		env.tree->process(0.25);
		EXPECT_EQ(CallbacksTestExtension::log, test.log);
		memdelete(node);
	}
	// The hash is the signature's: one float argument, no result, virtual.
	MethodInfo signature("_process", PropertyInfo(Variant::FLOAT, "delta"));
	signature.flags = METHOD_FLAG_VIRTUAL;
	EXPECT_EQ(CallbacksTestExtension::process_hash, signature.get_compatibility_hash());

	// A script that defines "_process" answers first; the extension is not called.
	record.get_virtual = nullptr;
	record.get_virtual_call_data2 = nullptr;
	record.call_virtual_with_data = nullptr;
	record.get_virtual2 = &CallbacksTestExtension::function_by_hash;
	ClassDB::register_class<ObjectTestScript>();
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_process", 1);
	Node *node = memnew(Node);
	ClassDB::set_object_extension_instance(node, "CallbacksTestExtension", &CallbacksTestExtension::log);
	node->set_script(script);
	env.root()->add_child(node);
	CallbacksTestExtension::log.clear();
	env.tree->process(0.5);
	EXPECT_EQ(script->calls, (std::vector<std::string> { "_process:<float>" }));
	EXPECT_EQ(CallbacksTestExtension::log, (std::vector<std::string> {}));
	memdelete(node);

	ClassDB::unregister_extension_class("CallbacksTestExtension");
}

// The script's configuration warnings are the node's.
TEST_F(NodeCallbacksTest, ScriptSuppliesConfigurationWarnings) {
	ClassDB::register_class<ObjectTestScript>();
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_ready", 0);
	script->methods.insert("_get_configuration_warnings", 0);
	script->results.insert("_get_configuration_warnings", PackedStringArray({ "first", "second" }));
	Node *node = memnew(Node);
	node->set_script(script);
	env.root()->add_child(node);
	EXPECT_EQ(node->get_configuration_warnings(), PackedStringArray({ "first", "second" }));
}

} // namespace
