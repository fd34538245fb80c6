// Packed scenes and the text format against well-known libraries doing the same work:
// - instantiating a 200-node scene and freeing it, against making the same tree by hand with
//   ClassDB::instantiate and Object::set (per node);
// - loading a 20 MB text scene, against RapidJSON's DOM parsing the same data as JSON and Lua 5.4
//   running it as a table constructor (MB/s of text);
// - saving that scene as text, against RapidJSON's Writer writing the DOM (MB/s of text);
// - the "_bundled" dictionary of a 100,000-record scene written and read back, against msgpack-c
//   packing and unpacking the same words, names and values.
// Best times per pass are kept and the ratios (ours / theirs, above 1 is slower) printed at exit.

#include "bench/bench_best_time.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#ifdef ORVID_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif
#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif
#ifdef ORVID_BENCH_MSGPACK
#include <msgpack.h>
#endif

class BenchPackNode : public Node {
	OVCLASS(BenchPackNode, Node);

	int64_t number = 0;
	double ratio = 0.0;
	String label;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &BenchPackNode::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &BenchPackNode::get_number);
		ClassDB::bind_method(D_METHOD("set_ratio", "ratio"), &BenchPackNode::set_ratio);
		ClassDB::bind_method(D_METHOD("get_ratio"), &BenchPackNode::get_ratio);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &BenchPackNode::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &BenchPackNode::get_label);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ratio"), "set_ratio", "get_ratio");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}

public:
	void set_number(int64_t p_number) { number = p_number; }
	int64_t get_number() const { return number; }
	void set_ratio(double p_ratio) { ratio = p_ratio; }
	double get_ratio() const { return ratio; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

namespace {

constexpr int BENCH_SCENE_NODES = 200;
// Node sections of the 20 MB text scene.
constexpr int BENCH_TEXT_NODES = 120000;
constexpr int BENCH_BUNDLED_RECORDS = 100000;

BenchBestTimes &bench_packed_times() {
	static BenchBestTimes times({
			{ "instantiate", "instantiate_by_hand" },
			{ "text_load", "rapidjson_parse" },
			{ "text_load", "lua_table_load" },
			{ "text_save", "rapidjson_write" },
			{ "bundled_round_trip", "msgpack_round_trip" },
	});
	return times;
}

void bench_packed_setup() {
	static const bool done = [] {
		Thread::make_main_thread();
		if (Engine::get_singleton() == nullptr) {
			memnew(Engine);
		}
		if (ProjectSettings::get_singleton() == nullptr) {
			memnew(ProjectSettings);
		}
		if (MessageQueue::get_singleton() == nullptr) {
			memnew(MessageQueue);
		}
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		register_scene_types();
		ClassDB::register_class<BenchPackNode>();
		return true;
	}();
	(void)done;
}

// The scene of the instantiation benchmark: a root with 19 groups of 10 nodes, each with its three
// properties set.
Node *bench_make_tree_by_hand() {
	static const StringName type("BenchPackNode");
	static const StringName number("number");
	static const StringName ratio("ratio");
	static const StringName label("label");
	static const String text("a label");
	Node *root = Object::cast_to<Node>(ClassDB::instantiate(type));
	root->set_name("Root");
	Node *group = nullptr;
	for (int i = 1; i < BENCH_SCENE_NODES; i++) {
		Node *node = Object::cast_to<Node>(ClassDB::instantiate(type));
		node->set_name(vformat("N%d", i));
		node->set(number, i);
		node->set(ratio, i * 0.5);
		node->set(label, text);
		if (i % 10 == 1) {
			root->add_child(node);
			group = node;
		} else {
			group->add_child(node);
		}
		node->set_owner(root);
	}
	return root;
}

void BM_PackedSceneInstantiate(benchmark::State &state) {
	bench_packed_setup();
	Ref<PackedScene> scene;
	scene.instantiate();
	Node *tree = bench_make_tree_by_hand();
	scene->pack(tree);
	memdelete(tree);
	bench_packed_times().run(state, "instantiate", 0, [&] {
		Node *root = scene->instantiate();
		memdelete(root);
		return root;
	});
	state.counters["us_per_node"] = benchmark::Counter(double(state.iterations()) * BENCH_SCENE_NODES, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PackedSceneInstantiate)->Unit(benchmark::kMicrosecond);

void BM_PackedSceneInstantiateByHand(benchmark::State &state) {
	bench_packed_setup();
	bench_packed_times().run(state, "instantiate_by_hand", 0, [&] {
		Node *root = bench_make_tree_by_hand();
		memdelete(root);
		return root;
	});
	state.counters["us_per_node"] = benchmark::Counter(double(state.iterations()) * BENCH_SCENE_NODES, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PackedSceneInstantiateByHand)->Unit(benchmark::kMicrosecond);

// The same nodes as a text scene, as JSON and as a Lua table constructor.
struct BenchTextData {
	std::string path;
	std::string save_path;
	size_t text_size = 0;
	std::string json;
	std::string lua;
};

const BenchTextData &bench_text_data() {
	static const BenchTextData data = [] {
		bench_packed_setup();
		BenchTextData d;
		const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
		d.path = std::string(dir) + "/orvid_bench_scene_" + std::to_string(getpid()) + ".oscn";
		d.save_path = std::string(dir) + "/orvid_bench_saved_" + std::to_string(getpid()) + ".oscn";
		std::string text = "[ov_scene format=3]\n\n[node name=\"Root\" type=\"BenchPackNode\"]\n";
		d.json = "{\"nodes\":[";
		d.lua = "return {nodes={";
		char buf[512];
		for (int i = 0; i < BENCH_TEXT_NODES; i++) {
			snprintf(buf, sizeof(buf), "\n[node name=\"N%d\" type=\"BenchPackNode\" parent=\".\"]\nnumber = %d\nratio = %d.5\nlabel = \"node number %d\"\nmetadata/offset = Vector3(%d, 2, -3.5)\nmetadata/values = [1, 2, 3, %d]\n", i, i, i, i, i, i);
			text += buf;
			snprintf(buf, sizeof(buf), "%s{\"name\":\"N%d\",\"type\":\"BenchPackNode\",\"parent\":\".\",\"number\":%d,\"ratio\":%d.5,\"label\":\"node number %d\",\"offset\":[%d,2,-3.5],\"values\":[1,2,3,%d]}", i ? "," : "", i, i, i, i, i, i);
			d.json += buf;
			snprintf(buf, sizeof(buf), "%s{name=\"N%d\",type=\"BenchPackNode\",parent=\".\",number=%d,ratio=%d.5,label=\"node number %d\",offset={%d,2,-3.5},values={1,2,3,%d}}", i ? "," : "", i, i, i, i, i, i);
			d.lua += buf;
		}
		d.json += "]}";
		d.lua += "}}";
		d.text_size = text.size();
		FILE *f = fopen(d.path.c_str(), "wb");
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
		atexit([] {
			unlink(bench_text_data().path.c_str());
			unlink(bench_text_data().save_path.c_str());
		});
		return d;
	}();
	return data;
}

Ref<Resource> bench_load_text() {
	const BenchTextData &d = bench_text_data();
	return ResourceFormatLoaderText::singleton->load(String::utf8(d.path.c_str()), "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
}

void BM_TextSceneLoad(benchmark::State &state) {
	const BenchTextData &d = bench_text_data();
	bench_packed_times().run(state, "text_load", d.text_size, [] { return bench_load_text().is_valid(); });
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.text_size));
}
BENCHMARK(BM_TextSceneLoad)->Unit(benchmark::kMillisecond);

void BM_TextSceneSave(benchmark::State &state) {
	const BenchTextData &d = bench_text_data();
	const Ref<Resource> scene = bench_load_text();
	const String path = String::utf8(d.save_path.c_str());
	bench_packed_times().run(state, "text_save", d.text_size, [&] { return ResourceFormatSaverText::singleton->save(scene, path); });
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.text_size));
}
BENCHMARK(BM_TextSceneSave)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_RAPIDJSON
void BM_TextSceneRapidJsonParse(benchmark::State &state) {
	const BenchTextData &d = bench_text_data();
	bench_packed_times().run(state, "rapidjson_parse", d.json.size(), [&] {
		rapidjson::Document doc;
		doc.Parse(d.json.c_str(), d.json.size());
		return doc.HasParseError();
	});
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.json.size()));
}
BENCHMARK(BM_TextSceneRapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_TextSceneRapidJsonWrite(benchmark::State &state) {
	const BenchTextData &d = bench_text_data();
	rapidjson::Document doc;
	doc.Parse(d.json.c_str(), d.json.size());
	bench_packed_times().run(state, "rapidjson_write", d.json.size(), [&] {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		return buffer.GetSize();
	});
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.json.size()));
}
BENCHMARK(BM_TextSceneRapidJsonWrite)->Unit(benchmark::kMillisecond);
#endif

#ifdef ORVID_BENCH_LUA
void BM_TextSceneLuaTable(benchmark::State &state) {
	const BenchTextData &d = bench_text_data();
	bench_packed_times().run(state, "lua_table_load", d.lua.size(), [&] {
		lua_State *L = luaL_newstate();
		const bool ok = luaL_loadbuffer(L, d.lua.data(), d.lua.size(), "scene") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK;
		lua_close(L);
		return ok;
	});
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.lua.size()));
}
BENCHMARK(BM_TextSceneLuaTable)->Unit(benchmark::kMillisecond);
#endif

// A state of 100,000 records under one root, each with two properties.
Ref<SceneState> bench_bundled_state() {
	bench_packed_setup();
	Ref<SceneState> s;
	s.instantiate();
	const int type = s->add_name("BenchPackNode");
	const int number = s->add_name("number");
	const int label = s->add_name("label");
	s->add_node(-1, -1, type, s->add_name("Root"), -1, -1);
	for (int i = 1; i < BENCH_BUNDLED_RECORDS; i++) {
		const int node = s->add_node(0, 0, type, s->add_name(vformat("N%d", i)), -1, -1);
		s->add_node_property(node, number, s->add_value(i));
		s->add_node_property(node, label, s->add_value(i * 0.5));
	}
	return s;
}

void BM_BundledRoundTrip(benchmark::State &state) {
	const Ref<SceneState> s = bench_bundled_state();
	bench_packed_times().run(state, "bundled_round_trip", 0, [&] {
		Ref<SceneState> back;
		back.instantiate();
		back->set_bundled_scene(s->get_bundled_scene());
		return back->get_node_count();
	});
}
BENCHMARK(BM_BundledRoundTrip)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_MSGPACK
void BM_BundledMsgpackRoundTrip(benchmark::State &state) {
	const Dictionary d = bench_bundled_state()->get_bundled_scene();
	const Vector<String> names = d["names"];
	const Array variants = d["variants"];
	const Vector<int32_t> nodes = d["nodes"];
	std::vector<std::string> utf8_names;
	for (const String &n : names) {
		utf8_names.push_back(n.utf8().get_data());
	}
	bench_packed_times().run(state, "msgpack_round_trip", 0, [&] {
		msgpack_sbuffer buffer;
		msgpack_sbuffer_init(&buffer);
		msgpack_packer pk;
		msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
		msgpack_pack_map(&pk, 3);
		msgpack_pack_str_with_body(&pk, "names", 5);
		msgpack_pack_array(&pk, utf8_names.size());
		for (const std::string &n : utf8_names) {
			msgpack_pack_str_with_body(&pk, n.data(), n.size());
		}
		msgpack_pack_str_with_body(&pk, "variants", 8);
		msgpack_pack_array(&pk, variants.size());
		for (int i = 0; i < variants.size(); i++) {
			if (variants[i].get_type() == Variant::INT) {
				msgpack_pack_int64(&pk, int64_t(variants[i]));
			} else {
				msgpack_pack_double(&pk, double(variants[i]));
			}
		}
		msgpack_pack_str_with_body(&pk, "nodes", 5);
		msgpack_pack_array(&pk, nodes.size());
		for (int32_t w : nodes) {
			msgpack_pack_int32(&pk, w);
		}
		msgpack_unpacked unpacked;
		msgpack_unpacked_init(&unpacked);
		size_t offset = 0;
		const bool ok = msgpack_unpack_next(&unpacked, buffer.data, buffer.size, &offset) == MSGPACK_UNPACK_SUCCESS;
		msgpack_unpacked_destroy(&unpacked);
		msgpack_sbuffer_destroy(&buffer);
		return ok;
	});
}
BENCHMARK(BM_BundledMsgpackRoundTrip)->Unit(benchmark::kMillisecond);
#endif

} // namespace
