// Writing binary resource files: collecting what goes into the file (sub-resources before the
// resources that use them, the main resource last; resources with files of their own referred to by
// path), then the header, tables and bodies, written into a temporary file that replaces the target
// only when every byte was written.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/atomic_file_writer.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

using namespace ResourceFormatBinaryTags;

static String binary_saver_localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

void ResourceFormatSaverBinaryInstance::save_unicode_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	// The length counts the terminating zero byte, so the empty text is one byte long.
	const uint32_t len = uint32_t(utf8.length()) + 1;
	p_f->store_32(p_bit_on_len ? (len | NAME_INLINE_BIT) : len);
	if (utf8.length() > 0) {
		p_f->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
	}
	p_f->store_8(0);
}

int ResourceFormatSaverBinaryInstance::get_string_index(const String &p_string) {
	const StringName name = p_string;
	if (const int *index = string_map.getptr(name)) {
		return *index;
	}
	const int index = strings.size();
	string_map[name] = index;
	strings.push_back(name);
	return index;
}

String ResourceFormatSaverBinaryInstance::_resource_type_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing ? missing->get_original_class() : p_resource->get_class();
}

/* Collecting. */

void ResourceFormatSaverBinaryInstance::_collect_resource_properties(const Ref<Resource> &p_resource) {
	List<PropertyInfo> property_list;
	p_resource->get_property_list(&property_list);
	for (const PropertyInfo &property : property_list) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const Variant value = p_resource->get(property.name);
		if (!(property.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT)) {
			_find_resources(value);
			continue;
		}
		// Not persistent: the value is kept as it is now, and a resource in it goes into the file
		// without its own properties being visited.
		non_persistent_map[p_resource.ptr()][property.name] = value;
		const Ref<Resource> sub_resource = value;
		if (sub_resource.is_valid()) {
			resource_set.insert(sub_resource);
			saved_resources.push_back(sub_resource);
		} else {
			_find_resources(value);
		}
	}
}

void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	if (collect_error != OK) {
		return;
	}
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		collect_error = ERR_OUT_OF_MEMORY;
		ERR_FAIL_MSG(vformat("'%s': Values are nested too deeply to be saved.", path));
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_variant;
			if (res.is_null() || external_resources.has(res) || bool(res->get_meta("_skip_save_", false))) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", path));
					return;
				}
				const int index = external_resources.size();
				external_resources[res] = index;
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);
			_collect_resource_properties(res);
			// After its properties: whatever it uses comes before it in the file.
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY:
		case Variant::DICTIONARY: {
			const bool is_array = p_variant.get_type() == Variant::ARRAY;
			const uint64_t container_id = is_array ? Array(p_variant).id() : Dictionary(p_variant).id();
			if (containers_on_path.has(container_id)) {
				collect_error = ERR_CYCLIC_LINK;
				ERR_FAIL_MSG(vformat("'%s': An array or dictionary contains itself and can't be saved.", path));
			}
			containers_on_path.insert(container_id);
			if (is_array) {
				const Array array = p_variant;
				_find_resources(array.get_typed_script(), false, p_depth + 1);
				for (int i = 0; i < array.size() && collect_error == OK; i++) {
					_find_resources(array[i], false, p_depth + 1);
				}
			} else {
				const Dictionary dictionary = p_variant;
				_find_resources(dictionary.get_typed_key_script(), false, p_depth + 1);
				_find_resources(dictionary.get_typed_value_script(), false, p_depth + 1);
				List<Variant> keys;
				dictionary.get_key_list(&keys);
				for (const Variant &key : keys) {
					_find_resources(key, false, p_depth + 1);
					_find_resources(dictionary[key], false, p_depth + 1);
				}
			}
			containers_on_path.erase(container_id);
		} break;
		case Variant::NODE_PATH: {
			const NodePath node_path = p_variant;
			for (const StringName &name : node_path.get_names()) {
				get_string_index(name);
			}
			for (const StringName &name : node_path.get_subnames()) {
				get_string_index(name);
			}
		} break;
		default:
			break;
	}
}

/* Writing values. */

void ResourceFormatSaverBinaryInstance::write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, RefHasher> &p_resource_map, HashMap<Ref<Resource>, int, RefHasher> &p_external_resources, HashMap<StringName, int> &p_string_map, const PropertyInfo &p_hint, int p_depth) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		// Collection refuses such values; one that changed since is cut off rather than followed forever.
		p_f->store_32(VARIANT_NIL);
		ERR_FAIL_MSG("Values are nested too deeply to be saved.");
	}
	auto reals = [&p_f](std::initializer_list<real_t> p_values) {
		for (real_t value : p_values) {
			p_f->store_real(value);
		}
	};
	auto ints = [&p_f](std::initializer_list<int32_t> p_values) {
		for (int32_t value : p_values) {
			p_f->store_32(uint32_t(value));
		}
	};

	switch (p_property.get_type()) {
		case Variant::NIL:
			p_f->store_32(VARIANT_NIL);
			break;
		case Variant::BOOL:
			p_f->store_32(VARIANT_BOOL);
			p_f->store_32(bool(p_property) ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t value = p_property;
			if (value >= INT32_MIN && value <= INT32_MAX) {
				p_f->store_32(VARIANT_INT);
				p_f->store_32(uint32_t(int32_t(value)));
			} else {
				p_f->store_32(VARIANT_INT64);
				p_f->store_64(uint64_t(value));
			}
		} break;
		case Variant::FLOAT: {
			const double value = p_property;
			// NaN never equals itself, so it always takes the double form.
			if (double(float(value)) == value) {
				p_f->store_32(VARIANT_FLOAT);
				p_f->store_real(float(value));
			} else {
				p_f->store_32(VARIANT_DOUBLE);
				p_f->store_double(value);
			}
		} break;
		case Variant::STRING:
			p_f->store_32(VARIANT_STRING);
			save_unicode_string(p_f, p_property);
			break;
		case Variant::STRING_NAME:
			p_f->store_32(VARIANT_STRING_NAME);
			save_unicode_string(p_f, p_property);
			break;
		case Variant::VECTOR2: {
			p_f->store_32(VARIANT_VECTOR2);
			const Vector2 v = p_property;
			reals({ v.x, v.y });
		} break;
		case Variant::VECTOR2I: {
			p_f->store_32(VARIANT_VECTOR2I);
			const Vector2i v = p_property;
			ints({ v.x, v.y });
		} break;
		case Variant::RECT2: {
			p_f->store_32(VARIANT_RECT2);
			const Rect2 r = p_property;
			reals({ r.position.x, r.position.y, r.size.x, r.size.y });
		} break;
		case Variant::RECT2I: {
			p_f->store_32(VARIANT_RECT2I);
			const Rect2i r = p_property;
			ints({ r.position.x, r.position.y, r.size.x, r.size.y });
		} break;
		case Variant::VECTOR3: {
			p_f->store_32(VARIANT_VECTOR3);
			const Vector3 v = p_property;
			reals({ v.x, v.y, v.z });
		} break;
		case Variant::VECTOR3I: {
			p_f->store_32(VARIANT_VECTOR3I);
			const Vector3i v = p_property;
			ints({ v.x, v.y, v.z });
		} break;
		case Variant::VECTOR4: {
			p_f->store_32(VARIANT_VECTOR4);
			const Vector4 v = p_property;
			reals({ v.x, v.y, v.z, v.w });
		} break;
		case Variant::VECTOR4I: {
			p_f->store_32(VARIANT_VECTOR4I);
			const Vector4i v = p_property;
			ints({ v.x, v.y, v.z, v.w });
		} break;
		case Variant::PLANE: {
			p_f->store_32(VARIANT_PLANE);
			const Plane p = p_property;
			reals({ p.normal.x, p.normal.y, p.normal.z, p.d });
		} break;
		case Variant::QUATERNION: {
			p_f->store_32(VARIANT_QUATERNION);
			const Quaternion q = p_property;
			reals({ q.x, q.y, q.z, q.w });
		} break;
		case Variant::AABB: {
			p_f->store_32(VARIANT_AABB);
			const ::AABB b = p_property;
			reals({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
		} break;
		case Variant::TRANSFORM2D: {
			p_f->store_32(VARIANT_TRANSFORM2D);
			const Transform2D t = p_property;
			reals({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		} break;
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			const bool is_basis = p_property.get_type() == Variant::BASIS;
			p_f->store_32(is_basis ? VARIANT_BASIS : VARIANT_TRANSFORM3D);
			const Transform3D t = is_basis ? Transform3D(Basis(p_property), Vector3()) : Transform3D(p_property);
			for (const Vector3 &row : t.basis.rows) {
				reals({ row.x, row.y, row.z });
			}
			if (!is_basis) {
				reals({ t.origin.x, t.origin.y, t.origin.z });
			}
		} break;
		case Variant::PROJECTION: {
			p_f->store_32(VARIANT_PROJECTION);
			const Projection p = p_property;
			for (const Vector4 &column : p.columns) {
				reals({ column.x, column.y, column.z, column.w });
			}
		} break;
		case Variant::COLOR: {
			p_f->store_32(VARIANT_COLOR);
			const Color c = p_property;
			for (float component : { c.r, c.g, c.b, c.a }) {
				p_f->store_float(component);
			}
		} break;
		case Variant::NODE_PATH: {
			p_f->store_32(VARIANT_NODE_PATH);
			const NodePath np = p_property;
			const Vector<StringName> names = np.get_names();
			const Vector<StringName> subnames = np.get_subnames();
			p_f->store_16(uint16_t(names.size()));
			uint16_t subname_word = uint16_t(subnames.size());
			if (np.is_absolute()) {
				subname_word |= NODE_PATH_ABSOLUTE_BIT;
			}
			p_f->store_16(subname_word);
			for (const Vector<StringName> *list : { &names, &subnames }) {
				for (const StringName &name : *list) {
					if (const int *index = p_string_map.getptr(name)) {
						p_f->store_32(uint32_t(*index));
					} else {
						save_unicode_string(p_f, name, true);
					}
				}
			}
		} break;
		case Variant::RID: {
			p_f->store_32(VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const ::RID rid = p_property;
			p_f->store_32(uint32_t(rid.get_id()));
		} break;
		case Variant::OBJECT: {
			p_f->store_32(VARIANT_OBJECT);
			const Ref<Resource> res = p_property;
			if (res.is_null() || bool(res->get_meta("_skip_save_", false))) {
				p_f->store_32(OBJECT_EMPTY);
				return;
			}
			if (!res->is_built_in()) {
				if (const int *index = p_external_resources.getptr(res)) {
					p_f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX);
					p_f->store_32(uint32_t(*index));
					return;
				}
				// A resource with a file of its own is inside this file only when resources are bundled.
				if (const int *index = p_resource_map.getptr(res)) {
					p_f->store_32(OBJECT_INTERNAL_RESOURCE);
					p_f->store_32(uint32_t(*index));
					return;
				}
				p_f->store_32(OBJECT_EMPTY);
				return;
			}
			const int *index = p_resource_map.getptr(res);
			if (index == nullptr) {
				p_f->store_32(OBJECT_EMPTY);
				ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
			}
			p_f->store_32(OBJECT_INTERNAL_RESOURCE);
			p_f->store_32(uint32_t(*index));
		} break;
		case Variant::CALLABLE:
			p_f->store_32(VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
			break;
		case Variant::SIGNAL:
			p_f->store_32(VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
			break;
		case Variant::DICTIONARY: {
			p_f->store_32(VARIANT_DICTIONARY);
			const Dictionary d = p_property;
			p_f->store_32(uint32_t(d.size()) & ResourceFormatBinaryTags::CONTAINER_COUNT_MASK);
			List<Variant> keys;
			d.get_key_list(&keys);
			for (const Variant &key : keys) {
				write_variant(p_f, key, p_resource_map, p_external_resources, p_string_map, PropertyInfo(), p_depth + 1);
				write_variant(p_f, d[key], p_resource_map, p_external_resources, p_string_map, PropertyInfo(), p_depth + 1);
			}
		} break;
		case Variant::ARRAY: {
			p_f->store_32(VARIANT_ARRAY);
			const Array a = p_property;
			p_f->store_32(uint32_t(a.size()) & ResourceFormatBinaryTags::CONTAINER_COUNT_MASK);
			for (int i = 0; i < a.size(); i++) {
				write_variant(p_f, a[i], p_resource_map, p_external_resources, p_string_map, PropertyInfo(), p_depth + 1);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			p_f->store_32(VARIANT_PACKED_BYTE_ARRAY);
			const Vector<uint8_t> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			p_f->store_buffer(data.ptr(), data.size());
			for (int64_t pad = (4 - data.size() % 4) % 4; pad > 0; pad--) {
				p_f->store_8(0);
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			p_f->store_32(VARIANT_PACKED_INT32_ARRAY);
			const Vector<int32_t> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (int32_t value : data) {
				p_f->store_32(uint32_t(value));
			}
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			p_f->store_32(VARIANT_PACKED_INT64_ARRAY);
			const Vector<int64_t> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (int64_t value : data) {
				p_f->store_64(uint64_t(value));
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			p_f->store_32(VARIANT_PACKED_FLOAT32_ARRAY);
			const Vector<float> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (float value : data) {
				p_f->store_float(value);
			}
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			p_f->store_32(VARIANT_PACKED_FLOAT64_ARRAY);
			const Vector<double> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (double value : data) {
				p_f->store_double(value);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			p_f->store_32(VARIANT_PACKED_STRING_ARRAY);
			const Vector<String> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (const String &text : data) {
				save_unicode_string(p_f, text);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR2_ARRAY);
			const Vector<Vector2> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (const Vector2 &v : data) {
				reals({ v.x, v.y });
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR3_ARRAY);
			const Vector<Vector3> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (const Vector3 &v : data) {
				reals({ v.x, v.y, v.z });
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			p_f->store_32(VARIANT_PACKED_COLOR_ARRAY);
			const Vector<Color> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (const Color &c : data) {
				for (float component : { c.r, c.g, c.b, c.a }) {
					p_f->store_float(component);
				}
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			p_f->store_32(VARIANT_PACKED_VECTOR4_ARRAY);
			const Vector<Vector4> data = p_property;
			p_f->store_32(uint32_t(data.size()));
			for (const Vector4 &v : data) {
				reals({ v.x, v.y, v.z, v.w });
			}
		} break;
		default:
			ERR_FAIL_MSG("Invalid variant.");
	}
}

/* Writing the file. */

ResourceFormatSaverBinaryInstance::ResourceData ResourceFormatSaverBinaryInstance::_resource_data(const Ref<Resource> &p_resource) {
	ResourceData rd;
	rd.type = _resource_type_name(p_resource);
	const Dictionary missing_resource_properties = p_resource->get_meta("_missing_resources", Dictionary());

	List<PropertyInfo> property_list;
	p_resource->get_property_list(&property_list);
	for (const PropertyInfo &property : property_list) {
		if (skip_editor && property.name.begins_with("__editor")) {
			continue;
		}
		if (property.name == "metadata/_missing_resources") {
			continue;
		}
		if (!(property.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(property.name)) {
			continue;
		}
		Property p;
		// Registered even when the value turns out to be the default and is left out.
		p.name_idx = get_string_index(property.name);
		if (property.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
			const HashMap<StringName, Variant> *captured = non_persistent_map.getptr(p_resource.ptr());
			const Variant *value = captured ? captured->getptr(property.name) : nullptr;
			p.value = value ? *value : Variant();
		} else {
			p.value = p_resource->get(property.name);
		}
		if (property.type == Variant::OBJECT && missing_resource_properties.has(property.name)) {
			const Ref<Resource> res = p.value;
			if (res.is_null()) {
				p.value = missing_resource_properties[property.name];
			}
		}
		const Variant default_value = ClassDB::class_get_default_property_value(p_resource->get_class(), property.name);
		if (default_value.get_type() != Variant::NIL) {
			bool valid = false;
			Variant equal;
			Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, valid);
			if (valid && bool(equal)) {
				continue;
			}
		}
		p.pi = property;
		rd.properties.push_back(p);
	}
	return rd;
}

void ResourceFormatSaverBinaryInstance::_assign_scene_unique_ids() {
	// A built-in resource keeps its id unless an earlier one already holds it.
	HashSet<String> used;
	for (const Ref<Resource> &r : saved_resources) {
		if (!r->is_built_in() || r->get_scene_unique_id().is_empty()) {
			continue;
		}
		if (used.has(r->get_scene_unique_id())) {
			r->set_scene_unique_id("");
		} else {
			used.insert(r->get_scene_unique_id());
		}
	}
	for (const Ref<Resource> &r : saved_resources) {
		if (!r->is_built_in() || !r->get_scene_unique_id().is_empty()) {
			continue;
		}
		String new_id;
		do {
			new_id = r->get_class() + "_" + Resource::generate_scene_unique_id();
		} while (used.has(new_id));
		r->set_scene_unique_id(new_id);
		used.insert(new_id);
	}
}

static bool binary_saver_write_failed(const Ref<FileAccess> &p_f) {
	const Error err = p_f->get_error();
	return err != OK && err != ERR_FILE_EOF;
}

Error ResourceFormatSaverBinaryInstance::_write(Ref<FileAccess> p_f, const Ref<Resource> &p_resource) {
	p_f->store_32(big_endian ? 1 : 0);
	// Only the first word is little-endian whatever the order: readers test it before they switch.
	p_f->set_big_endian(big_endian);
	p_f->store_32(0); // Reals are 32-bit; readers go by the format flags.
	p_f->store_32(ENGINE_VERSION_MAJOR);
	p_f->store_32(ENGINE_VERSION_MINOR);
	p_f->store_32(FORMAT_VERSION);
	if (binary_saver_write_failed(p_f)) {
		return ERR_CANT_CREATE;
	}

	save_unicode_string(p_f, _resource_type_name(p_resource));
	p_f->store_64(0); // The import metadata offset.

	uint32_t format_flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Ref<Script> script = p_resource->get_script();
		if (script.is_valid()) {
			script_class = script->get_global_name();
			if (!script_class.is_empty()) {
				format_flags |= FORMAT_FLAG_HAS_SCRIPT_CLASS;
			}
		}
	}
	p_f->store_32(format_flags);
	p_f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(path, true)));
	if (format_flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		save_unicode_string(p_f, script_class);
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		p_f->store_32(0);
	}

	List<ResourceData> resources;
	for (const Ref<Resource> &res : saved_resources) {
		resources.push_back(_resource_data(res));
	}

	p_f->store_32(uint32_t(strings.size()));
	for (const StringName &name : strings) {
		save_unicode_string(p_f, name);
	}

	Vector<Ref<Resource>> external_in_order;
	external_in_order.resize(external_resources.size());
	for (const KeyValue<Ref<Resource>, int> &E : external_resources) {
		external_in_order.write[E.value] = E.key;
	}
	p_f->store_32(uint32_t(external_in_order.size()));
	for (const Ref<Resource> &res : external_in_order) {
		save_unicode_string(p_f, res->get_save_class());
		const String res_path = res->get_path();
		save_unicode_string(p_f, relative_paths ? local_path.path_to_file(res_path) : res_path);
		p_f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(res_path, false)));
	}

	p_f->store_32(uint32_t(saved_resources.size()));
	_assign_scene_unique_ids();
	HashMap<Ref<Resource>, int, RefHasher> resource_map;
	Vector<uint64_t> offset_fields;
	int index = 0;
	for (const Ref<Resource> &r : saved_resources) {
		if (r->is_built_in()) {
			save_unicode_string(p_f, "local://" + r->get_scene_unique_id());
			if (takeover_paths) {
				r->set_path(path + "::" + r->get_scene_unique_id(), true);
			}
		} else {
			save_unicode_string(p_f, r->get_path());
		}
		offset_fields.push_back(p_f->get_position());
		p_f->store_64(0); // Filled in once the body is written.
		resource_map[r] = index++;
	}

	Vector<uint64_t> offsets;
	for (const ResourceData &rd : resources) {
		offsets.push_back(p_f->get_position());
		save_unicode_string(p_f, rd.type);
		p_f->store_32(uint32_t(rd.properties.size()));
		for (const Property &p : rd.properties) {
			p_f->store_32(uint32_t(p.name_idx));
			write_variant(p_f, p.value, resource_map, external_resources, string_map, p.pi);
		}
	}
	for (int i = 0; i < offsets.size(); i++) {
		p_f->seek(offset_fields[i]);
		p_f->store_64(offsets[i]);
	}
	p_f->seek_end();
	p_f->store_buffer(reinterpret_cast<const uint8_t *>(PLAIN_MAGIC), 4);
	return binary_saver_write_failed(p_f) ? ERR_CANT_CREATE : OK;
}

Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	// Ids drawn for one path are the same on every save of it.
	Resource::seed_scene_unique_id(p_path.hash());

	AtomicFileWriter writer;
	Error err = writer.open(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));
	Ref<FileAccess> f = writer.get_file();
	Ref<FileAccessCompressed> compressed;
	if (p_flags & ResourceSaver::FLAG_COMPRESS) {
		// The compressed stream carries its own magic; everything below goes into it.
		compressed.instantiate();
		compressed->configure(COMPRESSED_MAGIC, Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		err = compressed->open_for_writing(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));
		f = compressed;
	} else {
		f->store_buffer(reinterpret_cast<const uint8_t *>(PLAIN_MAGIC), 4);
	}

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	takeover_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	local_path = p_path.get_base_dir();
	path = binary_saver_localize(p_path);

	_find_resources(p_resource, true);
	if (collect_error != OK) {
		return collect_error; // The writer removes its temporary file; the target is untouched.
	}
	err = _write(f, p_resource);
	if (compressed.is_valid()) {
		compressed->close();
	}
	if (err != OK) {
		return err;
	}
	return writer.commit() == OK ? OK : ERR_CANT_CREATE;
}

/* The format saver. */

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(binary_saver_localize(p_path), p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.set_uid(binary_saver_localize(p_path), p_uid);
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	ERR_FAIL_COND(p_resource.is_null());
	const String base = p_resource->get_base_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}
