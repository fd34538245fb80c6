// Reading text scenes and resources: the header (`open`), the external references, sub-resources and
// main section (`load`), the scene's node, connection and editable tags, the class scan, and the format
// loader that serves them to the resource loader.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"

namespace {

String text_localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

} // namespace

Ref<FileAccess> ResourceLoaderText::open_for_query(const String &p_path) {
	local_path = text_localize(p_path);
	res_path = local_path;
	return FileAccess::open(p_path, FileAccess::READ);
}

namespace {

// The stream reading references in the class scan: a string or number argument and ")".
Error read_reference_argument(VariantParser::Stream *p_stream, int &line, String &r_err_str, const char *p_wrong_argument) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = p_wrong_argument;
		return ERR_PARSE_ERROR;
	}
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

// A reference argument: a string, or a number used as its decimal text.
bool read_reference_id(VariantParser::Stream *p_stream, int &line, String &r_err_str, String &r_id) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		return false;
	}
	r_id = token.value;
	return true;
}

bool read_closing_parenthesis(VariantParser::Stream *p_stream, int &line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return false;
	}
	return true;
}

} // namespace

/* Reports. */

void ResourceLoaderText::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", res_path, int64_t(lines), error_text));
}

Error ResourceLoaderText::_fail(Error p_error, const String &p_text) {
	error_text = p_text;
	_printerr();
	error = p_error;
	return p_error;
}

void ResourceLoaderText::_set_progress() {
	if (progress && resources_total > 0) {
		*progress = float(resource_current) / float(resources_total);
	}
}

Error ResourceLoaderText::_require_fields(std::initializer_list<std::pair<const char *, const char *>> p_fields, bool p_report) {
	for (const std::pair<const char *, const char *> &field : p_fields) {
		if (!next_tag.fields.has(field.first)) {
			if (!p_report) {
				error = ERR_FILE_CORRUPT;
				error_text = field.second;
				return error;
			}
			return _fail(ERR_FILE_CORRUPT, field.second);
		}
	}
	return OK;
}

Error ResourceLoaderText::_read_property_line(VariantParser::ResourceParser &p_parser, String &r_assign, Variant &r_value) {
	// A tag read leaves its name here; a line that begins with "=" leaves it empty.
	next_tag.name = String();
	const Error err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, r_assign, r_value, &p_parser, false, true);
	if (err == OK && r_assign.is_empty() && next_tag.name.is_empty()) {
		error_text = "Property line without a name";
		return ERR_PARSE_ERROR;
	}
	return err;
}

/* Reference callbacks. */

Error ResourceLoaderText::_parse_sub_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return read_reference_argument(p_stream, line, r_err_str, "Expected number (old style) or string (sub-resource index)");
}

Error ResourceLoaderText::_parse_ext_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return read_reference_argument(p_stream, line, r_err_str, "Expected number (old style sub-resource index) or String (ext-resource ID)");
}

Error ResourceLoaderText::_parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	String id;
	if (!read_reference_id(p_stream, line, r_err_str, id)) {
		r_err_str = "Expected number (old style sub-resource index) or string";
		return ERR_PARSE_ERROR;
	}
	if (id == reading_sub_resource) {
		WARN_PRINT(vformat("%s:%d - The sub-resource '%s' refers to itself; the reference reads as null.", res_path, int64_t(line), id));
		r_res = Ref<Resource>();
	} else {
		const Ref<Resource> *found = int_resources.getptr(id);
		ERR_FAIL_COND_V(found == nullptr, ERR_INVALID_PARAMETER);
		r_res = *found;
	}
	if (!read_closing_parenthesis(p_stream, line, r_err_str)) {
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error ResourceLoaderText::_parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	String id;
	if (!read_reference_id(p_stream, line, r_err_str, id)) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}

	Error err = OK;
	if (!ignore_resource_parsing) {
		const ExtResource *ext = ext_resources.getptr(id);
		if (ext == nullptr) {
			r_err_str = "Can't load cached ext-resource id: " + id;
			return ERR_PARSE_ERROR;
		}
		if (ext->load_token.is_valid()) {
			// Waits for this resource's own load only; the others go on meanwhile.
			Ref<Resource> res = ResourceLoader::_load_complete(*ext->load_token.ptr(), &err);
			if (res.is_valid()) {
				r_res = res;
			} else if (ResourceLoader::get_abort_on_missing_resources() && !ResourceLoader::is_cleaning_tasks()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				error_text = "[ext_resource] referenced non-existent resource at: " + ext->path;
				_printerr();
				err = ERR_FILE_MISSING_DEPENDENCIES;
			}
		} else {
			r_res = Ref<Resource>();
		}
	}

	if (!read_closing_parenthesis(p_stream, line, r_err_str)) {
		return ERR_PARSE_ERROR;
	}
	return err;
}

/* Opening. */

void ResourceLoaderText::set_cache_modes(ResourceFormatLoader::CacheMode p_cache_mode) {
	cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	switch (p_cache_mode) {
		case ResourceFormatLoader::CACHE_MODE_IGNORE:
		case ResourceFormatLoader::CACHE_MODE_REUSE:
		case ResourceFormatLoader::CACHE_MODE_REPLACE:
			cache_mode = p_cache_mode;
			break;
		case ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP:
			cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
			cache_mode_for_external = p_cache_mode;
			break;
		case ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP:
			cache_mode = ResourceFormatLoader::CACHE_MODE_REPLACE;
			cache_mode_for_external = p_cache_mode;
			break;
		default:
			break;
	}
}

void ResourceLoaderText::_start_reading(Ref<FileAccess> p_f, bool p_read_ahead) {
	error = OK;
	lines = 1;
	f = p_f;
	stream.file = f;
	stream.set_read_ahead(p_read_ahead);
}

void ResourceLoaderText::open(Ref<FileAccess> p_f, bool p_skip_first_tag, bool p_read_ahead) {
	_start_reading(p_f, p_read_ahead);
	is_scene = false;
	ignore_resource_parsing = false;
	resource_current = 0;

	VariantParser::Tag tag;
	Error err = VariantParser::parse_tag(&stream, lines, error_text, tag);
	if (err) {
		error = err;
		_printerr();
		return;
	}

	if (tag.fields.has("format")) {
		const int64_t fmt = tag.fields["format"];
		if (fmt > FORMAT_VERSION) {
			_fail(ERR_FILE_UNRECOGNIZED, "Saved with newer format version");
			return;
		}
		format_version = int(fmt);
	}

	if (tag.name == "ov_scene") {
		is_scene = true;
	} else if (tag.name == "ov_resource") {
		if (!tag.fields.has("type")) {
			_fail(ERR_PARSE_ERROR, "Missing 'type' field in 'ov_resource' tag");
			return;
		}
		if (tag.fields.has("script_class")) {
			script_class = tag.fields["script_class"];
		}
		res_type = tag.fields["type"];
	} else {
		_fail(ERR_PARSE_ERROR, vformat("Unrecognized file type '%s'", tag.name));
		return;
	}

	res_uid = tag.fields.has("uid") ? ResourceUID::text_to_id(tag.fields["uid"]) : ResourceUID::INVALID_ID;
	resources_total = tag.fields.has("load_steps") ? int(int64_t(tag.fields["load_steps"])) : 0;

	if (!p_skip_first_tag) {
		err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &rp, false, true);
		if (err) {
			_fail(ERR_FILE_CORRUPT, "Unexpected end of file");
		}
	}

	rp.ext_resource_func = _parse_ext_resources;
	rp.sub_resource_func = _parse_sub_resources;
	rp.user_data = this;
	rp.reference_counted_objects_only = true;
}

/* Loading. */

Ref<Resource> ResourceLoaderText::_instantiate_resource(const String &p_type, const char *p_what) {
	// A class named by the file is created only when it is a resource: data never makes objects of
	// other kinds, whose construction may act on its own.
	if (!ClassDB::class_exists(p_type)) {
		error_text = vformat("Can't create %s of type '%s'", p_what, p_type);
		return Ref<Resource>();
	}
	if (!ClassDB::is_parent_class(p_type, "Resource")) {
		error_text = vformat("Can't create %s of type '%s' as it's not a resource type", p_what, p_type);
		return Ref<Resource>();
	}
	Object *obj = ClassDB::instantiate(p_type);
	Resource *r = Object::cast_to<Resource>(obj);
	if (r == nullptr) {
		if (obj) {
			memdelete(obj);
		}
		error_text = vformat("Can't create %s of type '%s'", p_what, p_type);
		return Ref<Resource>();
	}
	return Ref<Resource>(r);
}

void ResourceLoaderText::_assign_property(const Ref<Resource> &p_resource, const String &p_name, Variant p_value) {
	// A plain container from the file takes the element types of the property it goes into.
	if (p_value.get_type() == Variant::ARRAY) {
		bool valid = false;
		const Variant current = p_resource->get(p_name, &valid);
		if (valid && current.get_type() == Variant::ARRAY) {
			const Array current_array = current;
			const Array value_array = p_value;
			if (!current_array.is_same_typed(value_array)) {
				p_value = Array(value_array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
			}
		}
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		bool valid = false;
		const Variant current = p_resource->get(p_name, &valid);
		if (valid && current.get_type() == Variant::DICTIONARY) {
			const Dictionary cd = current;
			const Dictionary value_dictionary = p_value;
			if (!cd.is_same_typed(value_dictionary)) {
				p_value = Dictionary(value_dictionary, cd.get_typed_key_builtin(), cd.get_typed_key_class_name(), cd.get_typed_key_script(), cd.get_typed_value_builtin(), cd.get_typed_value_class_name(), cd.get_typed_value_script());
			}
		}
	}
	p_resource->set(p_name, p_value);
}

String ResourceLoaderText::_external_path(const VariantParser::Tag &p_tag, String *r_uid_text) const {
	String path = p_tag.fields["path"];
	if (p_tag.fields.has("uid")) {
		const String uid_text = p_tag.fields["uid"];
		const ResourceUID::ID uid = ResourceUID::text_to_id(uid_text);
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
			// The registry's path wins over the written one.
			path = uids->get_id_path(uid);
		} else if (r_uid_text) {
			*r_uid_text = uid_text;
		}
	}
	return path;
}

Error ResourceLoaderText::_read_external_resources() {
	while (next_tag.name == "ext_resource") {
		Error err = _require_fields({ { "path", "Missing 'path' in external resource tag" }, { "type", "Missing 'type' in external resource tag" }, { "id", "Missing 'id' in external resource tag" } });
		if (err) {
			return err;
		}

		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		String invalid_uid;
		String path = _external_path(next_tag, &invalid_uid);
		if (!invalid_uid.is_empty()) {
			WARN_PRINT(vformat("%s:%d - ext_resource, invalid UID: %s - using text path instead: %s", res_path, int64_t(lines), invalid_uid, path));
		}
		if (!path.contains("://") && path.is_relative_path()) {
			// Relative to the file that names it.
			path = text_localize(local_path.get_base_dir().path_join(path));
		}

		ExtResource &ext = ext_resources[id];
		ext.path = path;
		ext.type = type;
		// Every load starts here, before any is waited for, so that with sub-threads they run side by
		// side while the rest of the file is read.
		ext.load_token = ResourceLoader::_load_start(path, type, use_sub_threads ? ResourceLoader::LOAD_THREAD_POOL_SUBTASKS : ResourceLoader::LOAD_THREAD_CALLER, cache_mode_for_external);
		if (ext.load_token.is_null() && ResourceLoader::get_abort_on_missing_resources()) {
			return _fail(ERR_FILE_CORRUPT, "[ext_resource] referenced non-existent resource at: " + path);
		}

		err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &rp, false, true);
		if (err) {
			error = err;
			_printerr();
			return err;
		}
		resource_current++;
	}
	return OK;
}

Error ResourceLoaderText::_read_sub_resources() {
	while (next_tag.name == "sub_resource") {
		const Error missing = _require_fields({ { "type", "Missing 'type' in sub-resource tag" }, { "id", "Missing 'id' in sub-resource tag" } });
		if (missing) {
			return missing;
		}
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		const String path = local_path + "::" + id;

		Ref<Resource> res;
		bool do_assign = false;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == type) {
				// Filled again in place, so that everything holding it sees the file's content.
				cached->reset_state();
				res = cached;
				do_assign = true;
			}
		}
		if (res.is_null()) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && cached.is_valid()) {
				res = cached;
			} else {
				res = _instantiate_resource(type, "sub resource");
				if (res.is_null()) {
					return _fail(ERR_FILE_CORRUPT, error_text);
				}
				do_assign = true;
			}
		}

		resource_current++;
		_set_progress();
		if (do_assign) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
			res->set_scene_unique_id(id);
		}

		reading_sub_resource = id;
		while (true) {
			String assign;
			Variant value;
			const Error err = _read_property_line(rp, assign, value);
			if (err) {
				error = err;
				_printerr();
				return err;
			}
			if (assign.is_empty()) {
				break;
			}
			if (do_assign) {
				_assign_property(res, assign, value);
			}
		}
		// Known only once complete: a resource holding itself would keep itself alive forever.
		int_resources[id] = res;
		reading_sub_resource = String();
	}
	return OK;
}

Error ResourceLoaderText::_read_main_resource() {
	if (is_scene) {
		return _fail(ERR_FILE_CORRUPT, "Unexpected 'resource' tag in a scene file");
	}
	resource = ResourceLoader::get_resource_ref_override(local_path);
	if (resource.is_null()) {
		Ref<Resource> cached = ResourceCache::get_ref(local_path);
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && cached.is_valid() && cached->get_class() == res_type) {
			cached->reset_state();
			resource = cached;
		}
	}
	if (resource.is_null()) {
		resource = _instantiate_resource(res_type, "main resource");
		if (resource.is_null()) {
			return _fail(ERR_FILE_CORRUPT, error_text);
		}
	}

	while (true) {
		String assign;
		Variant value;
		const Error err = _read_property_line(rp, assign, value);
		if (err == ERR_FILE_EOF) {
			error = OK;
			break;
		}
		if (err) {
			error = err;
			_printerr();
			return err;
		}
		if (assign.is_empty()) {
			return _fail(ERR_FILE_CORRUPT, "Extra tag found when parsing main resource file");
		}
		_assign_property(resource, assign, value);
	}

	if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
		resource->set_path_cache(res_path);
	} else if (!ResourceCache::has(res_path)) {
		resource->set_path(res_path, false);
	}
	resource->set_as_translation_remapped(false);
	resource_current++;
	_set_progress();
	error = OK;
	return OK;
}

Error ResourceLoaderText::load() {
	const Error err = _load();
	if (err != OK) {
		// A partly read resource is never handed out.
		resource.unref();
	}
	return err;
}

Error ResourceLoaderText::_load() {
	if (error != OK) {
		return error;
	}
	Error err = _read_external_resources();
	if (err) {
		return err;
	}
	// Progress counts only what this file builds itself.
	resources_total -= resource_current;
	resource_current = 0;

	err = _read_sub_resources();
	if (err) {
		return err;
	}

	if (next_tag.name == "resource") {
		return _read_main_resource();
	}
	if (next_tag.name == "node") {
		if (!is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		Ref<PackedScene> packed_scene = _parse_node_tag(rp);
		if (packed_scene.is_null()) {
			return error;
		}
		error = OK;
		resource = packed_scene;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
			packed_scene->set_path_cache(res_path);
		} else if (!ResourceCache::has(res_path)) {
			packed_scene->set_path(res_path, false);
		}
		resource_current++;
		_set_progress();
		return OK;
	}
	return _fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
}

/* The scene's tags. */

int ResourceLoaderText::_scene_name(const Ref<SceneState> &p_state, const StringName &p_name) {
	if (const int *idx = scene_name_map.getptr(p_name)) {
		return *idx;
	}
	const int idx = p_state->add_name(p_name);
	scene_name_map.insert(p_name, idx);
	return idx;
}

Error ResourceLoaderText::_parse_scene_node(const Ref<SceneState> &p_state, VariantParser::ResourceParser &parser, bool &r_done) {
	r_done = false;
	const HashMap<String, Variant> &fields = next_tag.fields;
	if (!fields.has("name")) {
		return _fail(ERR_PARSE_ERROR, "Missing 'name' field in node tag");
	}
	const int name = _scene_name(p_state, fields["name"]);
	if (name >= SceneState::NAME_INDEX_LIMIT) {
		return _fail(ERR_FILE_CORRUPT, "The scene holds too many names to store");
	}

	int parent = -1;
	if (fields.has("parent")) {
		NodePath np = fields["parent"];
		np.prepend_period();
		parent = p_state->add_node_path(np);
	}

	int type = SceneState::TYPE_INSTANTIATED;
	if (fields.has("type")) {
		type = _scene_name(p_state, fields["type"]);
	}

	HashSet<StringName> path_properties;
	if (fields.has("node_paths")) {
		const Vector<String> node_paths = fields["node_paths"];
		for (const String &property : node_paths) {
			path_properties.insert(property);
		}
	}

	int instance = -1;
	if (fields.has("instance")) {
		const int value = p_state->add_value(fields["instance"]);
		if (parent == -1 && p_state->get_node_count() == 0) {
			// The first node without a parent instances the scene this one inherits from.
			p_state->set_base_scene(value);
		} else {
			instance = value;
		}
	}
	if (fields.has("instance_placeholder")) {
		const int value = p_state->add_value(String(fields["instance_placeholder"]));
		if (p_state->get_node_count() == 0) {
			return _fail(ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance");
		}
		instance = value | SceneState::FLAG_PLACEHOLDER_INSTANCE;
	}

	int owner = -1;
	if (fields.has("owner")) {
		owner = p_state->add_node_path(fields["owner"]);
	} else if (parent != -1 && !(type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
		owner = 0;
	}

	// References past the record encoding fail the file instead of naming other entries.
	const auto beyond_encoding = [](int p_reference) { return p_reference != -1 && (p_reference & ~SceneState::FLAG_NODE_PATH_ID) > SceneState::FLAG_MASK; };
	if (beyond_encoding(parent) || beyond_encoding(owner) || beyond_encoding(instance)) {
		return _fail(ERR_FILE_CORRUPT, "The scene holds too many node paths or values to store");
	}

	const int index = fields.has("index") ? int(int64_t(fields["index"])) : -1;
	const int node_id = p_state->add_node(parent, owner, type, name, instance, index);

	if (fields.has("groups")) {
		const Array groups = fields["groups"];
		for (int i = 0; i < groups.size(); i++) {
			p_state->add_node_group(node_id, _scene_name(p_state, groups[i]));
		}
	}

	while (true) {
		String assign;
		Variant value;
		error = _read_property_line(parser, assign, value);
		if (error == ERR_FILE_EOF) {
			error = OK;
			r_done = true;
			return OK;
		}
		if (error != OK && error != ERR_FILE_MISSING_DEPENDENCIES) {
			ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", error_names[error], res_path, int64_t(lines)));
			return error;
		}
		if (assign.is_empty()) {
			return OK;
		}
		const StringName property = assign;
		const int name_idx = _scene_name(p_state, property);
		const int value_idx = p_state->add_value(value);
		p_state->add_node_property(node_id, name_idx, value_idx, path_properties.has(property));
	}
}

Error ResourceLoaderText::_parse_scene_connection(const Ref<SceneState> &p_state) {
	const HashMap<String, Variant> &fields = next_tag.fields;
	// Only the text: the load returns the code without a report.
	const Error missing = _require_fields({ { "from", "missing 'from' field from connection tag" }, { "to", "missing 'to' field from connection tag" }, { "signal", "missing 'signal' field from connection tag" }, { "method", "missing 'method' field from connection tag" } }, false);
	if (missing) {
		return missing;
	}

	const NodePath from = fields["from"];
	const NodePath to = fields["to"];
	const StringName method = fields["method"];
	const StringName signal = fields["signal"];
	const int flags = fields.has("flags") ? int(int64_t(fields["flags"])) : int(Object::CONNECT_PERSIST);
	const Array binds = fields.has("binds") ? Array(fields["binds"]) : Array();
	const int unbinds = fields.has("unbinds") ? int(int64_t(fields["unbinds"])) : 0;

	Vector<int> bind_ints;
	for (int i = 0; i < binds.size(); i++) {
		bind_ints.push_back(p_state->add_value(binds[i]));
	}
	const int from_idx = p_state->add_node_path(from.simplified());
	const int to_idx = p_state->add_node_path(to.simplified());
	if ((to_idx & ~SceneState::FLAG_NODE_PATH_ID) > SceneState::FLAG_MASK) {
		return _fail(ERR_FILE_CORRUPT, "The scene holds too many node paths to store");
	}
	const int signal_idx = _scene_name(p_state, signal);
	const int method_idx = _scene_name(p_state, method);
	p_state->add_connection(from_idx, to_idx, signal_idx, method_idx, flags, unbinds, bind_ints);
	return OK;
}

Ref<PackedScene> ResourceLoaderText::_parse_node_tag(VariantParser::ResourceParser &parser) {
	Ref<PackedScene> packed_scene = ResourceLoader::get_resource_ref_override(local_path);
	if (packed_scene.is_valid()) {
		// The scene stands for this file and takes the file's content in place of its own.
		packed_scene->get_state()->clear();
	} else {
		packed_scene.instantiate();
	}
	const Ref<SceneState> state = packed_scene->get_state();
	scene_name_map.clear();

	while (true) {
		if (next_tag.name == "node") {
			bool done = false;
			if (_parse_scene_node(state, parser, done) != OK) {
				return Ref<PackedScene>();
			}
			if (done) {
				return packed_scene;
			}
			continue;
		}

		if (next_tag.name == "connection") {
			if (_parse_scene_connection(state) != OK) {
				return Ref<PackedScene>();
			}
		} else if (next_tag.name == "editable") {
			if (!next_tag.fields.has("path")) {
				_fail(ERR_FILE_CORRUPT, "Missing 'path' field from editable tag");
				return Ref<PackedScene>();
			}
			const NodePath path = next_tag.fields["path"];
			state->add_editable_instance(path.simplified());
		} else {
			_fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
			return Ref<PackedScene>();
		}

		error = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &parser, false, true);
		if (error == ERR_FILE_EOF) {
			error = OK;
			return packed_scene;
		}
		if (error) {
			_printerr();
			return Ref<PackedScene>();
		}
	}
}

/* The class scan. */

Error ResourceLoaderText::get_classes_used(HashSet<StringName> *r_classes) {
	if (error != OK) {
		return error;
	}
	ignore_resource_parsing = true;

	DummyReadData dummy_read;
	dummy_read.no_placeholders = true;
	VariantParser::ResourceParser dummy_parser;
	dummy_parser.user_data = &dummy_read;
	dummy_parser.ext_resource_func = _parse_ext_resource_dummys;
	dummy_parser.sub_resource_func = _parse_sub_resource_dummys;
	// Resource("path") is read without loading it, too: a scan never loads.
	dummy_parser.resource_func = _parse_ext_resource_dummys;
	dummy_parser.reference_counted_objects_only = true;

	while (next_tag.name == "ext_resource") {
		error = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &dummy_parser, false, true);
		if (error) {
			_printerr();
			return error;
		}
	}

	// Reads property lines up to the next tag, dropping their values; r_done at the end of the file.
	auto skip_properties = [&](bool p_tolerate_missing, bool &r_done) -> Error {
		r_done = false;
		while (true) {
			String assign;
			Variant value;
			error = _read_property_line(dummy_parser, assign, value);
			if (error == ERR_FILE_EOF) {
				error = OK;
				r_done = true;
				return OK;
			}
			if (error != OK && !(p_tolerate_missing && error == ERR_FILE_MISSING_DEPENDENCIES)) {
				_printerr();
				return error;
			}
			if (assign.is_empty()) {
				error = OK;
				return OK;
			}
		}
	};

	while (next_tag.name == "sub_resource" || next_tag.name == "resource") {
		if (next_tag.name == "sub_resource") {
			if (!next_tag.fields.has("type")) {
				return _fail(ERR_FILE_CORRUPT, "Missing 'type' in sub-resource tag");
			}
			r_classes->insert(next_tag.fields["type"]);
		} else {
			r_classes->insert(res_type);
		}
		bool done = false;
		const Error err = skip_properties(false, done);
		if (err != OK || done) {
			return err;
		}
	}

	while (next_tag.name == "node") {
		if (!is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in node tag");
		}
		r_classes->insert(next_tag.fields["type"]);
		bool done = false;
		const Error err = skip_properties(true, done);
		if (err != OK || done) {
			return err;
		}
	}
	return OK;
}

/* The format loader. */

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	ResourceLoaderText loader;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.set_cache_modes(p_cache_mode);
	loader.use_sub_threads = p_use_sub_threads;
	loader.local_path = text_localize(path);
	loader.progress = r_progress;
	loader.res_path = loader.local_path;
	loader.open(f);
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err == OK) {
		return loader.get_resource();
	}
	return Ref<Resource>();
}

void ResourceFormatLoaderText::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (ClassDB::is_parent_class("PackedScene", p_type)) {
		p_extensions->push_back("oscn");
	}
	// Native extension descriptions are not text resources, nor are scenes.
	if (p_type != "PackedScene" && p_type != "OVExtension") {
		p_extensions->push_back("ores");
	}
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("oscn");
	p_extensions->push_back("ores");
}

void ResourceFormatLoaderText::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "oscn") {
		r_classes->insert("PackedScene");
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = loader.open_for_query(p_path);
	if (f.is_null()) {
		return;
	}
	loader.open(f);
	loader.get_classes_used(r_classes);
}

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "oscn") {
		return "PackedScene";
	}
	if (ext != "ores") {
		return String();
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = loader.open_for_query(p_path);
	if (f.is_null()) {
		return String();
	}
	const String type = loader.recognize(f);
	return ClassDB::get_compatibility_remapped_class(type);
}

String ResourceFormatLoaderText::get_resource_script_class(const String &p_path) const {
	if (p_path.get_extension().to_lower() != "ores") {
		return String();
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = loader.open_for_query(p_path);
	if (f.is_null()) {
		return String();
	}
	return loader.recognize_script_class(f);
}

int64_t ResourceFormatLoaderText::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext != "oscn" && ext != "ores") {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = loader.open_for_query(p_path);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	return loader.get_uid(f);
}
