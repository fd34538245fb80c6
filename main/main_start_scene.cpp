#include "main/main_start_scene.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

// Makes p_value visible to every script language under p_name.
static void _publish_autoload(const StringName &p_name, const Variant &p_value) {
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->add_global_constant(p_name, p_value);
	}
}

// A node made from a script: the script's engine base class with the script attached.
static Node *_make_autoload_from_script(const String &p_path, const Ref<Script> &p_script) {
	const StringName base_type = p_script->get_instance_base_type();
	ERR_FAIL_COND_V_MSG(!ClassDB::is_parent_class(base_type, "Node"), nullptr, vformat("Failed to instantiate an autoload, script '%s' does not inherit from 'Node'.", p_path));
	Object *object = ClassDB::instantiate(base_type);
	Node *node = Object::cast_to<Node>(object);
	if (node == nullptr) {
		if (object != nullptr) {
			memdelete(object);
		}
		ERR_FAIL_V_MSG(nullptr, vformat("Failed to instantiate an autoload, cannot instantiate '%s'.", base_type));
	}
	node->set_script(p_script);
	return node;
}

// One autoload's node, named after it, or null after its report.
static Node *_make_autoload(const ProjectSettings::AutoloadInfo &p_info) {
	Node *node = nullptr;
	if (ResourceLoader::get_resource_type(p_info.path) == "PackedScene") {
		// A fresh resource read from the file, so that an autoload scene never shares the cached one
		// that scripts may have loaded and changed.
		Ref<PackedScene> scene;
		scene.instantiate();
		scene->set_path(p_info.path);
		scene->reload_from_file();
		node = scene->instantiate();
	} else {
		const Ref<Resource> resource = ResourceLoader::load(p_info.path);
		ERR_FAIL_COND_V_MSG(resource.is_null(), nullptr, vformat("Failed to instantiate an autoload, can't load from path: %s.", p_info.path));
		const Ref<Script> script = resource;
		if (script.is_valid()) {
			node = _make_autoload_from_script(p_info.path, script);
			if (node == nullptr) {
				return nullptr;
			}
		}
	}
	ERR_FAIL_NULL_V_MSG(node, nullptr, vformat("Failed to instantiate an autoload, path is not pointing to a scene or a script: %s.", p_info.path));
	node->set_name(p_info.name);
	if (p_info.is_singleton) {
		_publish_autoload(p_info.name, node);
	}
	return node;
}

void start_add_autoloads(SceneTree *p_tree) {
	ERR_FAIL_NULL(p_tree);
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	// Every singleton's name is known to scripts, as nil, before any autoload is made, so code that
	// runs while one is made compiles against names of the others that do not exist yet.
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoload_list()) {
		if (E.value.is_singleton) {
			_publish_autoload(E.key, Variant());
		}
	}
	Vector<Node *> made;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoload_list()) {
		Node *node = _make_autoload(E.value);
		if (node != nullptr) {
			made.push_back(node);
		}
	}
	// An autoload's ready code may look up any other autoload, so none enters the tree before all exist.
	Window *root = p_tree->get_root();
	for (Node *node : made) {
		root->add_child(node);
	}
}

Error start_add_main_scene(SceneTree *p_tree, const String &p_local_path) {
	ERR_FAIL_NULL_V(p_tree, ERR_INVALID_PARAMETER);
	const Ref<PackedScene> packed = ResourceLoader::load(p_local_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	Node *scene = packed.is_valid() ? packed->instantiate() : nullptr;
	ERR_FAIL_NULL_V_MSG(scene, ERR_CANT_OPEN, "Failed loading scene: " + p_local_path + ".");
	p_tree->add_current_scene(scene);
	return OK;
}
