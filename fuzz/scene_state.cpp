// Builds a scene dictionary from the input (names, values, node and connection words, paths) and
// hands it to a scene state: a dictionary is taken only when its records index inside their tables,
// every query then answers without reading outside them, instantiation ends and frees what it made
// when it fails, and a taken dictionary is written back word for word.

#include "fuzz/fuzz_text_resource.h"

namespace {

const char *const scene_state_fuzz_names[] = { "Node", "FuzzTextResource", "R", "A", "value", "name", "g", "tree_entered", "queue_free", "SceneState", "Node.x" };

int32_t scene_state_fuzz_word(FuzzByteReader &p_in) {
	// Mostly small numbers, sometimes flags and path references, sometimes any word.
	const uint8_t kind = p_in.byte();
	switch (kind & 7) {
		case 0:
			return int32_t(p_in.raw<uint32_t>());
		case 1:
			return SceneState::FLAG_NODE_PATH_ID | (p_in.byte() & 3);
		case 2:
			return -1;
		case 3:
			return SceneState::TYPE_INSTANTIATED;
		default:
			return int32_t(kind >> 3) - 2;
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_text_resource_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 2048) {
		return 0;
	}
	FuzzByteReader in{ data, size };
	Dictionary d;
	Vector<String> names;
	const int name_count = in.byte() % 12;
	for (int i = 0; i < name_count; i++) {
		names.push_back(scene_state_fuzz_names[in.byte() % 11]);
	}
	d["names"] = names;
	Array variants;
	const int value_count = in.byte() % 6;
	for (int i = 0; i < value_count; i++) {
		switch (in.byte() % 4) {
			case 0:
				variants.push_back(int64_t(in.byte()));
				break;
			case 1:
				variants.push_back(NodePath(in.byte() & 1 ? "A" : "../R"));
				break;
			case 2: {
				Array paths;
				paths.push_back(NodePath("A"));
				variants.push_back(paths);
			} break;
			default:
				variants.push_back("res://none.oscn");
				break;
		}
	}
	d["variants"] = variants;
	const int node_count = in.byte() % 6;
	Vector<int32_t> words;
	const int word_count = in.byte() % 64;
	for (int i = 0; i < word_count; i++) {
		words.push_back(scene_state_fuzz_word(in));
	}
	d["node_count"] = node_count;
	d["nodes"] = words;
	Vector<int32_t> conns;
	const int conn_word_count = in.byte() % 24;
	for (int i = 0; i < conn_word_count; i++) {
		conns.push_back(scene_state_fuzz_word(in));
	}
	d["conn_count"] = in.byte() % 3;
	d["conns"] = conns;
	Array paths;
	paths.push_back(NodePath("A"));
	paths.push_back(NodePath("Missing/B"));
	d["node_paths"] = paths;
	Array editable;
	editable.push_back(NodePath("A"));
	d["editable_instances"] = editable;
	if (in.byte() & 1) {
		d["base_scene"] = int64_t(in.byte() % 4) - 1;
	}
	d["version"] = int64_t(in.byte() % 4) + 1;

	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> state = scene->get_state();
	state->set_bundled_scene(d);
	if (!state->is_valid()) {
		abort();
	}
	const bool taken = state->get_node_count() > 0 || state->get_connection_count() > 0;
	for (int i = -1; i <= state->get_node_count(); i++) {
		state->get_node_type(i);
		state->get_node_name(i);
		state->get_node_path(i, i & 1);
		state->get_node_owner_path(i);
		state->get_node_instance(i);
		state->get_node_instance_placeholder(i);
		state->get_node_groups(i);
		state->get_node_deferred_nodepath_properties(i);
		for (int j = 0; j <= state->get_node_property_count(i); j++) {
			state->get_node_property_name(i, j);
			state->get_node_property_value(i, j);
		}
		state->find_node_by_path(NodePath("A"));
		bool found = false;
		bool deferred = false;
		state->get_property_value(i, "value", found, deferred);
	}
	for (int i = -1; i <= state->get_connection_count(); i++) {
		state->get_connection_source(i);
		state->get_connection_target(i);
		state->get_connection_binds(i);
	}
	const int objects = ObjectDB::get_object_count();
	Node *root = scene->instantiate();
	if (root) {
		memdelete(root);
	}
	if (ObjectDB::get_object_count() != objects) {
		abort();
	}
	if (taken) {
		Ref<SceneState> copy;
		copy.instantiate();
		copy->set_bundled_scene(state->get_bundled_scene());
		if (!(copy->get_bundled_scene() == state->get_bundled_scene())) {
			abort();
		}
	}
	return 0;
}
