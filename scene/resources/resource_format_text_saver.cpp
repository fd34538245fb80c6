// Writing text scenes and resources. The walk gathers every resource the saved one reaches through
// stored properties: files of their own become "ext_resource" lines numbered from 1 in the order met,
// the others "sub_resource" sections, each written after what it uses. Sub-resources keep the ids they
// carry; new ids are drawn from a generator seeded by the target path, so saving unchanged content
// again gives the same file. Everything goes into a temporary file that replaces the target only when
// all was written; a save that cannot be written faithfully (a reference to the file being saved, a
// resource the walk did not see, values nested too deeply) fails and leaves the target alone.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/io/atomic_file_writer.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

namespace {

// The scene dictionary holds the values of a scene two levels down from where they are written.
constexpr int SCENE_VALUE_NESTING = 2;

String saver_localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

String resource_class_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing ? missing->get_original_class() : p_resource->get_class();
}

bool is_scene_path(const String &p_path) {
	return p_path.to_lower().ends_with(".oscn");
}

struct ExternalEntry {
	Ref<Resource> resource;
	String id;

	bool operator<(const ExternalEntry &p_other) const { return id.naturalnocasecmp_to(p_other.id) < 0; }
};

} // namespace

/* Gathering. */

void ResourceFormatSaverTextInstance::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	if (find_error != OK) {
		return;
	}
	if (p_depth > VariantWriter::MAX_RECURSION_DEPTH + SCENE_VALUE_NESTING || resource_depth > Variant::MAX_RECURSION_DEPTH) {
		find_error = ERR_OUT_OF_MEMORY;
		ERR_FAIL_MSG(vformat("'%s': Values are nested too deeply to be saved.", local_path));
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_variant;
			// The resource being saved is written even when others would skip it.
			if (res.is_null() || external_resources.has(res) || (!p_main && bool(res->get_meta("_skip_save_", false)))) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == local_path) {
					// The file would name itself and read back as nothing.
					find_error = ERR_CYCLIC_LINK;
					ERR_FAIL_MSG(vformat("Circular reference to resource being saved found: '%s'; the file is not saved.", local_path));
				}
				external_resources[res] = itos(external_resources.size() + 1) + "_" + Resource::generate_scene_unique_id();
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			property_list.sort();
			resource_depth++;
			for (const PropertyInfo &pi : property_list) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(pi.name);
				if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					// Written as captured now, whatever the property answers later.
					non_persistent_values[OwnerPropertyKey{ res.ptr(), pi.name }] = value;
				}
				_find_resources(value, false, 0);
				if (find_error != OK) {
					break;
				}
			}
			resource_depth--;
			// After everything it uses, so that each section comes after the sections it names.
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			if (containers_on_path.has(array.id())) {
				find_error = ERR_CYCLIC_LINK;
				ERR_FAIL_MSG(vformat("'%s': An array contains itself and can't be saved.", local_path));
			}
			containers_on_path.insert(array.id());
			_find_resources(array.get_typed_script(), false, p_depth + 1);
			for (int i = 0; i < array.size() && find_error == OK; i++) {
				_find_resources(array[i], false, p_depth + 1);
			}
			containers_on_path.erase(array.id());
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_variant;
			if (containers_on_path.has(dictionary.id())) {
				find_error = ERR_CYCLIC_LINK;
				ERR_FAIL_MSG(vformat("'%s': A dictionary contains itself and can't be saved.", local_path));
			}
			containers_on_path.insert(dictionary.id());
			_find_resources(dictionary.get_typed_key_script(), false, p_depth + 1);
			_find_resources(dictionary.get_typed_value_script(), false, p_depth + 1);
			for (int i = 0; i < dictionary.size() && find_error == OK; i++) {
				_find_resources(dictionary.get_key_at_index(i), false, p_depth + 1);
				_find_resources(dictionary.get_value_at_index(i), false, p_depth + 1);
			}
			containers_on_path.erase(dictionary.id());
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			// Byte arrays beyond this size are written in the compact form only the newer format reads.
			if (use_compat && PackedByteArray(p_variant).size() > 64) {
				use_compat = false;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			use_compat = false;
		} break;
		default:
			break;
	}
}

/* Writing. */

String ResourceFormatSaverTextInstance::_write_resources(void *ud, const Ref<Resource> &p_resource) {
	return static_cast<ResourceFormatSaverTextInstance *>(ud)->_write_resource(p_resource);
}

String ResourceFormatSaverTextInstance::_write_resource(const Ref<Resource> &p_resource) {
	if (bool(p_resource->get_meta("_skip_save_", false))) {
		return "null";
	}
	if (const String *id = external_resources.getptr(p_resource)) {
		return "ExtResource(\"" + id->c_escape() + "\")";
	}
	if (const String *id = internal_resources.getptr(p_resource)) {
		return "SubResource(\"" + id->c_escape() + "\")";
	}
	if (!p_resource->is_built_in()) {
		if (p_resource->get_path() == local_path) {
			write_error = ERR_CYCLIC_LINK;
			return "null";
		}
		const String path = relative_paths ? local_path.path_to_file(p_resource->get_path()) : p_resource->get_path();
		return "Resource(\"" + path.c_escape() + "\")";
	}
	// A resource the walk did not meet (a property that answers a new one on every read): it cannot
	// be written, and the save fails instead of writing a null.
	write_error = ERR_BUG;
	ERR_FAIL_V_MSG("null", "Resource was not pre cached for the resource section, bug?");
}

String ResourceFormatSaverTextInstance::_write_value(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, _write_resources, this, use_compat);
	return text;
}

Error ResourceFormatSaverTextInstance::_write_resource_sections(const Ref<FileAccess> &p_f, const String &p_path, HashSet<String> &r_used_ids) {
	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> &res = E->get();
		ERR_CONTINUE(!resource_set.has(res));
		const bool main = E->next() == nullptr;
		if (main && packed_scene.is_valid()) {
			// The scene itself is written as its nodes.
			break;
		}
		if (main) {
			p_f->store_line("[resource]");
		} else {
			String id = res->get_scene_unique_id();
			if (id.is_empty()) {
				do {
					id = resource_class_name(res) + "_" + Resource::generate_scene_unique_id();
				} while (r_used_ids.has(id));
				res->set_scene_unique_id(id);
				r_used_ids.insert(id);
			}
			p_f->store_line("[sub_resource type=\"" + resource_class_name(res) + "\" id=\"" + id.c_escape() + "\"]");
			if (takeover_paths) {
				res->set_path(p_path + "::" + id, true);
			}
			internal_resources[res] = id;
		}

		const Dictionary missing_resource_properties = res->get_meta("_missing_resources", Dictionary());
		List<PropertyInfo> property_list;
		res->get_property_list(&property_list);
		for (const PropertyInfo &pi : property_list) {
			if (skip_editor && pi.name.begins_with("__editor")) {
				continue;
			}
			if (pi.name == "metadata/_missing_resources") {
				continue;
			}
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(pi.name)) {
				continue;
			}
			Variant value;
			if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const Variant *captured = non_persistent_values.getptr(OwnerPropertyKey{ res.ptr(), pi.name });
				if (captured) {
					value = *captured;
				}
			} else {
				value = res->get(pi.name);
			}
			if (pi.type == Variant::OBJECT && missing_resource_properties.has(pi.name)) {
				const Ref<Resource> held = value;
				if (held.is_null()) {
					value = missing_resource_properties[pi.name];
				}
			}
			const Variant default_value = ClassDB::class_get_default_property_value(res->get_class(), pi.name);
			if (default_value.get_type() != Variant::NIL && bool(Variant::evaluate(Variant::OP_EQUAL, value, default_value))) {
				continue;
			}
			if (pi.type == Variant::OBJECT && value.is_zero() && !(pi.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				continue;
			}
			p_f->store_string(pi.name.property_name_encode() + " = " + _write_value(value) + "\n");
		}
		if (!main) {
			p_f->store_line("");
		}
	}
	return OK;
}

void ResourceFormatSaverTextInstance::_write_scene(const Ref<FileAccess> &p_f) {
	const Ref<SceneState> state = packed_scene->get_state();
	const int node_count = state->get_node_count();
	for (int i = 0; i < node_count; i++) {
		const StringName type = state->get_node_type(i);
		const StringName name = state->get_node_name(i);
		const int index = state->get_node_index(i);
		const NodePath path = state->get_node_path(i, true);
		const NodePath owner = state->get_node_owner_path(i);
		const Ref<PackedScene> instance = state->get_node_instance(i);
		const String instance_placeholder = state->get_node_instance_placeholder(i);
		Vector<StringName> groups = state->get_node_groups(i);
		const Vector<String> deferred_node_paths = state->get_node_deferred_nodepath_properties(i);

		String header = "[node name=\"" + String(name).c_escape() + "\"";
		if (type != StringName()) {
			header += " type=\"" + String(type) + "\"";
		}
		if (path != NodePath()) {
			header += " parent=\"" + String(path.simplified()).c_escape() + "\"";
		}
		if (owner != NodePath() && owner != NodePath(".")) {
			header += " owner=\"" + String(owner.simplified()).c_escape() + "\"";
		}
		if (index >= 0) {
			header += " index=\"" + itos(index) + "\"";
		}
		if (!deferred_node_paths.is_empty()) {
			header += " node_paths=" + Variant(deferred_node_paths).get_construct_string();
		}
		if (!groups.is_empty()) {
			groups.sort_custom<StringName::AlphCompare>();
			String sgroups = " groups=[";
			for (int j = 0; j < groups.size(); j++) {
				if (j > 0) {
					sgroups += ", ";
				}
				sgroups += "\"" + String(groups[j]).c_escape() + "\"";
			}
			header += sgroups + "]";
		}
		p_f->store_string(header);

		if (!instance_placeholder.is_empty()) {
			p_f->store_string(" instance_placeholder=");
			p_f->store_string(_write_value(instance_placeholder));
		}
		if (instance.is_valid()) {
			p_f->store_string(" instance=");
			p_f->store_string(_write_value(instance));
		}
		p_f->store_line("]");

		for (int j = 0; j < state->get_node_property_count(i); j++) {
			p_f->store_string(String(state->get_node_property_name(i, j)).property_name_encode() + " = " + _write_value(state->get_node_property_value(i, j)) + "\n");
		}
		if (i < node_count - 1) {
			p_f->store_line("");
		}
	}

	for (int i = 0; i < state->get_connection_count(); i++) {
		if (i == 0) {
			p_f->store_line("");
		}
		String line = "[connection signal=\"" + String(state->get_connection_signal(i)).c_escape() + "\" from=\"" + String(state->get_connection_source(i).simplified()).c_escape() + "\" to=\"" + String(state->get_connection_target(i).simplified()).c_escape() + "\" method=\"" + String(state->get_connection_method(i)).c_escape() + "\"";
		const int flags = state->get_connection_flags(i);
		if (flags != Object::CONNECT_PERSIST) {
			line += " flags=" + itos(flags);
		}
		const int unbinds = state->get_connection_unbinds(i);
		if (unbinds > 0) {
			line += " unbinds=" + itos(unbinds);
		}
		p_f->store_string(line);
		const Array binds = state->get_connection_binds(i);
		if (!binds.is_empty()) {
			p_f->store_string(" binds= " + _write_value(binds));
		}
		p_f->store_line("]");
	}

	const Vector<NodePath> editable_instances = state->get_editable_instances();
	for (int i = 0; i < editable_instances.size(); i++) {
		if (i == 0) {
			p_f->store_line("");
		}
		p_f->store_line("[editable path=\"" + String(editable_instances[i]).c_escape() + "\"]");
	}
}

Error ResourceFormatSaverTextInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	// Ids drawn for one path are the same on every save of it.
	Resource::seed_scene_unique_id(p_path.hash());

	if (is_scene_path(p_path)) {
		packed_scene = p_resource;
	}
	local_path = saver_localize(p_path);
	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	takeover_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	use_compat = true;

	// Everything is gathered before the target is touched: a save that cannot be written is refused.
	_find_resources(p_resource, true);
	if (find_error != OK) {
		return find_error;
	}
	if (packed_scene.is_valid()) {
		const Ref<SceneState> state = packed_scene->get_state();
		for (int i = 0; i < state->get_node_count(); i++) {
			if (state->is_node_instance_placeholder(i)) {
				continue;
			}
			const Ref<PackedScene> instance = state->get_node_instance(i);
			if (instance.is_valid() && !external_resources.has(instance)) {
				external_resources[instance] = itos(external_resources.size() + 1) + "_" + Resource::generate_scene_unique_id();
			}
		}
	}

	AtomicFileWriter writer;
	Error err = writer.open(p_path);
	ERR_FAIL_COND_V_MSG(err, ERR_CANT_OPEN, "Cannot save file '" + p_path + "'.");
	const Ref<FileAccess> f = writer.get_file();

	String title = packed_scene.is_valid() ? "[ov_scene " : "[ov_resource ";
	if (packed_scene.is_null()) {
		title += "type=\"" + resource_class_name(p_resource) + "\" ";
		const Ref<Script> script = p_resource->get_script();
		if (script.is_valid() && script->get_global_name() != StringName()) {
			title += "script_class=\"" + String(script->get_global_name()) + "\" ";
		}
	}
	const int load_steps = saved_resources.size() + external_resources.size();
	if (load_steps > 1) {
		title += "load_steps=" + itos(load_steps) + " ";
	}
	title += "format=" + itos(use_compat ? ResourceLoaderText::FORMAT_VERSION_COMPAT : ResourceLoaderText::FORMAT_VERSION);
	f->store_string(title);
	f->store_line("]\n");

	// External ids are the order in which the resources were met; the drawn ones only advanced the
	// generator.
	Vector<ExternalEntry> sorted_external;
	int counter = 1;
	for (KeyValue<Ref<Resource>, String> &E : external_resources) {
		E.value = itos(counter++);
		sorted_external.push_back(ExternalEntry{ E.key, E.value });
	}
	sorted_external.sort();
	for (const ExternalEntry &entry : sorted_external) {
		f->store_string("[ext_resource type=\"" + entry.resource->get_save_class() + "\" path=\"" + entry.resource->get_path().c_escape() + "\" id=\"" + entry.id + "\"]\n");
	}
	if (!external_resources.is_empty()) {
		f->store_line("");
	}

	// Sub-resources keep the ids they carry; of two carrying one id, the later one draws a new id.
	HashSet<String> used_ids;
	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E && E->next(); E = E->next()) {
		const Ref<Resource> &res = E->get();
		const String id = res->get_scene_unique_id();
		if (res->is_built_in() && !id.is_empty()) {
			if (used_ids.has(id)) {
				res->set_scene_unique_id("");
			} else {
				used_ids.insert(id);
			}
		}
	}

	_write_resource_sections(f, p_path, used_ids);
	if (packed_scene.is_valid()) {
		_write_scene(f);
	}

	if (write_error != OK) {
		writer.abort();
		return write_error;
	}
	return writer.commit() == OK ? OK : ERR_CANT_CREATE;
}

/* The format saver. */

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	if (is_scene_path(p_path) && Object::cast_to<PackedScene>(p_resource.ptr()) == nullptr) {
		return ERR_FILE_UNRECOGNIZED;
	}
	ResourceFormatSaverTextInstance saver;
	return saver.save(p_path, p_resource, p_flags);
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<PackedScene>(p_resource.ptr())) {
		p_extensions->push_back("oscn");
	} else {
		p_extensions->push_back("ores");
	}
}
