// Reading binary resource files: the header and tables (`open`), the bodies (`load`), the format's
// tagged values (`parse_variant`), the header-only queries and the format loader that serves them.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/object/class_db.h"

#include <cstring>

using namespace ResourceFormatBinaryTags;

namespace {

// Files up to this size are loaded from a copy in memory.
constexpr uint64_t LOAD_IN_MEMORY_MAX_SIZE = 64 * 1024 * 1024;

String localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

// Reads p_count numbers of type T as stored, in one block, and puts them into the file's byte order.
template <typename T>
void read_numbers(const Ref<FileAccess> &p_f, T *r_values, uint64_t p_count) {
	if (p_count == 0) {
		return;
	}
	const uint64_t bytes = p_count * sizeof(T);
	const int64_t read = p_f->get_buffer(reinterpret_cast<uint8_t *>(r_values), bytes);
	if (read >= 0 && uint64_t(read) < bytes) {
		// Whatever the file lacks reads as zeros, as for single numbers.
		memset(reinterpret_cast<uint8_t *>(r_values) + read, 0, bytes - read);
	}
	if (p_f->is_big_endian()) {
		uint8_t *raw = reinterpret_cast<uint8_t *>(r_values);
		for (uint64_t i = 0; i < p_count; i++) {
			uint8_t *value = raw + i * sizeof(T);
			for (size_t a = 0, b = sizeof(T) - 1; a < b; a++, b--) {
				const uint8_t swap = value[a];
				value[a] = value[b];
				value[b] = swap;
			}
		}
	}
}

// Reads a packed array of p_count numbers stored as T.
template <typename T>
Vector<T> read_number_array(const Ref<FileAccess> &p_f, uint64_t p_count) {
	Vector<T> array;
	array.resize(p_count);
	read_numbers<T>(p_f, array.ptrw(), p_count);
	return array;
}

// Reads p_count reals (floats, or doubles narrowed when the file stores doubles).
void read_reals(const Ref<FileAccess> &p_f, bool p_doubles, real_t *r_values, uint64_t p_count) {
	if (!p_doubles) {
		read_numbers<float>(p_f, r_values, p_count);
		return;
	}
	Vector<double> wide;
	wide.resize(p_count);
	read_numbers<double>(p_f, wide.ptrw(), p_count);
	for (uint64_t i = 0; i < p_count; i++) {
		r_values[i] = real_t(wide[i]);
	}
}

} // namespace

/* Reading primitives. */

uint64_t ResourceLoaderBinary::_bytes_left() const {
	const uint64_t position = f->get_position();
	return position < file_length ? file_length - position : 0;
}

bool ResourceLoaderBinary::_count_fits(uint64_t p_count, uint64_t p_item_size) {
	if (p_count <= _bytes_left() / p_item_size) {
		return true;
	}
	error = ERR_FILE_CORRUPT;
	ERR_FAIL_V_MSG(false, vformat("'%s': A count or length of %d is larger than the rest of the file.", local_path, int64_t(p_count)));
}

String ResourceLoaderBinary::get_unicode_string() {
	const uint32_t len = f->get_32();
	if (len == 0 || !_count_fits(len, 1)) {
		return String();
	}
	str_buf.resize(len);
	f->get_buffer(reinterpret_cast<uint8_t *>(str_buf.ptrw()), len);
	String s;
	s.parse_utf8(str_buf.ptr(), len);
	return s;
}

StringName ResourceLoaderBinary::_get_string() {
	const uint32_t id = f->get_32();
	if (id & NAME_INLINE_BIT) {
		const uint32_t len = id & ~NAME_INLINE_BIT;
		if (len == 0 || !_count_fits(len, 1)) {
			return StringName();
		}
		str_buf.resize(len);
		f->get_buffer(reinterpret_cast<uint8_t *>(str_buf.ptrw()), len);
		String s;
		s.parse_utf8(str_buf.ptr(), len);
		return s;
	}
	if (id >= uint32_t(string_map.size())) {
		error = ERR_FILE_CORRUPT;
		ERR_FAIL_V_MSG(StringName(), vformat("'%s': A name refers to entry %d of a table of %d names.", local_path, int64_t(id), string_map.size()));
	}
	return string_map[id];
}

String ResourceLoaderBinary::_resolve_relative_path(const String &p_path) const {
	if (!p_path.contains("://") && p_path.is_relative_path()) {
		// The path is relative to the file that names it.
		return localize(res_path.get_base_dir().path_join(p_path));
	}
	return p_path;
}

/* Values. */

Error ResourceLoaderBinary::_fail_dependency(const String &p_path, const String &p_type) {
	if (!ResourceLoader::get_abort_on_missing_resources()) {
		ResourceLoader::notify_dependency_error(local_path, p_path, p_type);
		return OK;
	}
	error = ERR_FILE_MISSING_DEPENDENCIES;
	ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", p_path));
}

Error ResourceLoaderBinary::_parse_object_reference(Variant &r_v) {
	const uint32_t kind = f->get_32();
	switch (kind) {
		case OBJECT_EMPTY:
			r_v = Variant();
			return OK;
		case OBJECT_EXTERNAL_RESOURCE: {
			// Written by older savers only: the type and the path inline.
			const String ext_type = get_unicode_string();
			String path = _resolve_relative_path(get_unicode_string());
			if (remaps.has(path)) {
				path = remaps[path];
			}
			if (error != OK) {
				return error;
			}
			Ref<Resource> res = ResourceLoader::load(path, ext_type, cache_mode_for_external);
			if (res.is_null()) {
				WARN_PRINT(vformat("Couldn't load resource: %s.", path));
			}
			r_v = res;
			return OK;
		}
		case OBJECT_INTERNAL_RESOURCE: {
			const uint32_t index = f->get_32();
			String path;
			if (using_named_scene_ids) {
				ERR_FAIL_UNSIGNED_INDEX_V(index, uint32_t(internal_resources.size()), ERR_PARSE_ERROR);
				path = internal_resources[index].path;
			} else {
				path = res_path + "::" + itos(index);
			}
			const Ref<Resource> *cached = internal_index_cache.getptr(path);
			if (cached == nullptr) {
				WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
				r_v = Variant();
				return OK;
			}
			r_v = *cached;
			return OK;
		}
		case OBJECT_EXTERNAL_RESOURCE_INDEX: {
			const int64_t index = int32_t(f->get_32());
			if (index < 0 || index >= external_resources.size()) {
				WARN_PRINT("Broken external resource! (index out of size)");
				r_v = Variant();
				return OK;
			}
			const ExtResource &entry = external_resources[index];
			if (entry.load_token.is_null()) {
				r_v = Variant();
				return OK;
			}
			Error err = OK;
			Ref<Resource> res = ResourceLoader::_load_complete(*entry.load_token.ptr(), &err);
			if (res.is_null()) {
				r_v = Variant();
				if (ResourceLoader::is_cleaning_tasks()) {
					return OK;
				}
				return _fail_dependency(entry.path, entry.type);
			}
			r_v = res;
			return OK;
		}
		default:
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Invalid object reference kind %d.", local_path, int64_t(kind)));
	}
}

Error ResourceLoaderBinary::_parse_container(uint32_t p_tag, Variant &r_v, int p_depth) {
	const uint32_t len = f->get_32() & ResourceFormatBinaryTags::CONTAINER_COUNT_MASK;
	// Every element, key or value is at least its 4-byte tag.
	if (!_count_fits(uint64_t(len) * (p_tag == VARIANT_DICTIONARY ? 2 : 1), 4)) {
		return error;
	}
	if (p_tag == VARIANT_DICTIONARY) {
		Dictionary d;
		for (uint32_t i = 0; i < len; i++) {
			Variant key;
			Variant value;
			ERR_FAIL_COND_V_MSG(parse_variant(key, p_depth + 1) != OK, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
			ERR_FAIL_COND_V_MSG(parse_variant(value, p_depth + 1) != OK, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
			d[key] = value;
		}
		r_v = d;
		return OK;
	}
	// Elements are appended one by one: nested arrays that each claim the rest of the file must not
	// reserve it again at every level before their first element fails.
	Array a;
	for (uint32_t i = 0; i < len; i++) {
		Variant element;
		ERR_FAIL_COND_V_MSG(parse_variant(element, p_depth + 1) != OK, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
		a.push_back(element);
	}
	r_v = a;
	return OK;
}

Error ResourceLoaderBinary::_parse_packed_array(uint32_t p_tag, Variant &r_v) {
	const uint32_t len = f->get_32();
	const bool doubles = reals_are_doubles;
	const uint64_t real_size = doubles ? 8 : 4;
	switch (p_tag) {
		case VARIANT_PACKED_BYTE_ARRAY: {
			if (!_count_fits(len, 1)) {
				return error;
			}
			Vector<uint8_t> array;
			array.resize(len);
			read_numbers<uint8_t>(f, array.ptrw(), len);
			// The bytes are padded to a multiple of 4.
			for (uint32_t pad = (4 - len % 4) % 4; pad > 0; pad--) {
				f->get_8();
			}
			r_v = array;
		} break;
		case VARIANT_PACKED_INT32_ARRAY: {
			if (!_count_fits(len, 4)) {
				return error;
			}
			r_v = read_number_array<int32_t>(f, len);
		} break;
		case VARIANT_PACKED_INT64_ARRAY: {
			if (!_count_fits(len, 8)) {
				return error;
			}
			r_v = read_number_array<int64_t>(f, len);
		} break;
		case VARIANT_PACKED_FLOAT32_ARRAY: {
			if (!_count_fits(len, 4)) {
				return error;
			}
			r_v = read_number_array<float>(f, len);
		} break;
		case VARIANT_PACKED_FLOAT64_ARRAY: {
			if (!_count_fits(len, 8)) {
				return error;
			}
			r_v = read_number_array<double>(f, len);
		} break;
		case VARIANT_PACKED_STRING_ARRAY: {
			if (!_count_fits(len, 4)) {
				return error;
			}
			Vector<String> array;
			array.resize(len);
			String *w = array.ptrw();
			for (uint32_t i = 0; i < len && error == OK; i++) {
				w[i] = get_unicode_string();
			}
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR2_ARRAY: {
			if (!_count_fits(len, real_size * 2)) {
				return error;
			}
			Vector<Vector2> array;
			array.resize(len);
			read_reals(f, doubles, reinterpret_cast<real_t *>(array.ptrw()), uint64_t(len) * 2);
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR3_ARRAY: {
			if (!_count_fits(len, real_size * 3)) {
				return error;
			}
			Vector<Vector3> array;
			array.resize(len);
			read_reals(f, doubles, reinterpret_cast<real_t *>(array.ptrw()), uint64_t(len) * 3);
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR4_ARRAY: {
			if (!_count_fits(len, real_size * 4)) {
				return error;
			}
			Vector<Vector4> array;
			array.resize(len);
			read_reals(f, doubles, reinterpret_cast<real_t *>(array.ptrw()), uint64_t(len) * 4);
			r_v = array;
		} break;
		default: { // VARIANT_PACKED_COLOR_ARRAY: colours are always 32-bit floats.
			if (!_count_fits(len, 16)) {
				return error;
			}
			Vector<Color> array;
			array.resize(len);
			read_numbers<float>(f, reinterpret_cast<float *>(array.ptrw()), uint64_t(len) * 4);
			r_v = array;
		} break;
	}
	return error;
}

Error ResourceLoaderBinary::parse_variant(Variant &r_v, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_FILE_CORRUPT, vformat("'%s': Values are nested too deeply.", local_path));
	const uint32_t tag = f->get_32();
	real_t c[16];
	auto reals = [&](int p_count) { read_reals(f, reals_are_doubles, c, p_count); };
	auto signed_32 = [&]() { return int32_t(f->get_32()); };

	switch (tag) {
		case VARIANT_NIL:
			r_v = Variant();
			break;
		case VARIANT_BOOL:
			r_v = f->get_32() != 0;
			break;
		case VARIANT_INT:
			r_v = int64_t(signed_32());
			break;
		case VARIANT_INT64:
			r_v = int64_t(f->get_64());
			break;
		case VARIANT_FLOAT:
			r_v = reals_are_doubles ? double(float(f->get_double())) : double(f->get_float());
			break;
		case VARIANT_DOUBLE:
			r_v = f->get_double();
			break;
		case VARIANT_STRING:
			r_v = get_unicode_string();
			break;
		case VARIANT_STRING_NAME:
			r_v = StringName(get_unicode_string());
			break;
		case VARIANT_VECTOR2:
			reals(2);
			r_v = Vector2(c[0], c[1]);
			break;
		case VARIANT_VECTOR2I: {
			const int32_t x = signed_32();
			r_v = Vector2i(x, signed_32());
		} break;
		case VARIANT_RECT2:
			reals(4);
			r_v = Rect2(c[0], c[1], c[2], c[3]);
			break;
		case VARIANT_RECT2I: {
			int32_t v[4];
			for (int32_t &value : v) {
				value = signed_32();
			}
			r_v = Rect2i(v[0], v[1], v[2], v[3]);
		} break;
		case VARIANT_VECTOR3:
			reals(3);
			r_v = Vector3(c[0], c[1], c[2]);
			break;
		case VARIANT_VECTOR3I: {
			int32_t v[3];
			for (int32_t &value : v) {
				value = signed_32();
			}
			r_v = Vector3i(v[0], v[1], v[2]);
		} break;
		case VARIANT_VECTOR4:
			reals(4);
			r_v = Vector4(c[0], c[1], c[2], c[3]);
			break;
		case VARIANT_VECTOR4I: {
			int32_t v[4];
			for (int32_t &value : v) {
				value = signed_32();
			}
			r_v = Vector4i(v[0], v[1], v[2], v[3]);
		} break;
		case VARIANT_PLANE:
			reals(4);
			r_v = Plane(Vector3(c[0], c[1], c[2]), c[3]);
			break;
		case VARIANT_QUATERNION:
			reals(4);
			r_v = Quaternion(c[0], c[1], c[2], c[3]);
			break;
		case VARIANT_AABB:
			reals(6);
			r_v = AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
			break;
		case VARIANT_TRANSFORM2D:
			reals(6);
			r_v = Transform2D(c[0], c[1], c[2], c[3], c[4], c[5]);
			break;
		case VARIANT_BASIS:
		case VARIANT_TRANSFORM3D: {
			reals(tag == VARIANT_BASIS ? 9 : 12);
			const Basis basis(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]), Vector3(c[6], c[7], c[8]));
			if (tag == VARIANT_BASIS) {
				r_v = basis;
			} else {
				r_v = Transform3D(basis, Vector3(c[9], c[10], c[11]));
			}
		} break;
		case VARIANT_PROJECTION: {
			reals(16);
			Projection p;
			for (int i = 0; i < 4; i++) {
				p.columns[i] = Vector4(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]);
			}
			r_v = p;
		} break;
		case VARIANT_COLOR: {
			float rgba[4];
			read_numbers<float>(f, rgba, 4);
			r_v = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
		} break;
		case VARIANT_NODE_PATH: {
			const uint32_t name_count = f->get_16();
			uint32_t subname_count = f->get_16();
			const bool absolute = subname_count & NODE_PATH_ABSOLUTE_BIT;
			subname_count &= ~uint32_t(NODE_PATH_ABSOLUTE_BIT);
			if (ver_format < FORMAT_VERSION_NO_NODEPATH_PROPERTY) {
				subname_count++;
			}
			if (!_count_fits(name_count + subname_count, 4)) {
				return error;
			}
			Vector<StringName> names;
			Vector<StringName> subnames;
			for (uint32_t i = 0; i < name_count; i++) {
				names.push_back(_get_string());
			}
			for (uint32_t i = 0; i < subname_count; i++) {
				subnames.push_back(_get_string());
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case VARIANT_RID:
			// Only the low 32 bits are stored, and what comes back is a number, not a RID.
			r_v = int64_t(f->get_32());
			break;
		case VARIANT_OBJECT: {
			const Error err = _parse_object_reference(r_v);
			return err != OK ? err : error;
		}
		case VARIANT_CALLABLE:
			r_v = Callable();
			break;
		case VARIANT_SIGNAL:
			r_v = Signal();
			break;
		case VARIANT_DICTIONARY:
		case VARIANT_ARRAY:
			return _parse_container(tag, r_v, p_depth);
		case VARIANT_PACKED_BYTE_ARRAY:
		case VARIANT_PACKED_INT32_ARRAY:
		case VARIANT_PACKED_INT64_ARRAY:
		case VARIANT_PACKED_FLOAT32_ARRAY:
		case VARIANT_PACKED_FLOAT64_ARRAY:
		case VARIANT_PACKED_STRING_ARRAY:
		case VARIANT_PACKED_VECTOR2_ARRAY:
		case VARIANT_PACKED_VECTOR3_ARRAY:
		case VARIANT_PACKED_COLOR_ARRAY:
		case VARIANT_PACKED_VECTOR4_ARRAY:
			return _parse_packed_array(tag, r_v);
		default:
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Invalid value tag %d.", local_path, int64_t(tag)));
	}
	return error;
}

/* Header and tables. */

bool ResourceLoaderBinary::_open_header(Ref<FileAccess> p_f, bool p_report) {
	error = OK;
	f = p_f;
	char magic[5] = {};
	f->get_buffer(reinterpret_cast<uint8_t *>(magic), 4);
	if (strcmp(magic, COMPRESSED_MAGIC) == 0) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		error = fac->open_after_magic(f);
		if (error != OK) {
			f.unref();
			if (p_report) {
				ERR_FAIL_V_MSG(false, vformat("Failed to open binary resource file: '%s'.", local_path));
			}
			return false;
		}
		f = fac;
	} else if (strcmp(magic, PLAIN_MAGIC) != 0) {
		error = ERR_FILE_UNRECOGNIZED;
		f.unref();
		if (p_report) {
			ERR_FAIL_V_MSG(false, vformat("Unrecognized binary resource file: '%s'.", local_path));
		}
		return false;
	}

	file_length = f->get_length();
	// Both words are read before the byte order is switched: the writer stores them little-endian.
	const bool big_endian = f->get_32() != 0;
	f->get_32(); // The 64-bit-reals word: the format flags decide.
	f->set_big_endian(big_endian);
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	ver_format = f->get_32();
	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_VERSION_MAJOR) {
		f.unref();
		error = ERR_FILE_UNRECOGNIZED;
		if (p_report) {
			ERR_FAIL_V_MSG(false, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", local_path, int64_t(ver_format), int64_t(ver_major), int64_t(ver_minor), ENGINE_VERSION_TEXT));
		}
		return false;
	}
	return true;
}

void ResourceLoaderBinary::open(Ref<FileAccess> p_f, bool p_no_resources, bool p_keep_uuid_paths) {
	if (!_open_header(p_f, true)) {
		return;
	}
	type = get_unicode_string();
	importmd_ofs = f->get_64();
	const uint32_t flags = f->get_32();
	using_named_scene_ids = flags & FORMAT_FLAG_NAMED_SCENE_IDS;
	using_uids = flags & FORMAT_FLAG_UIDS;
	reals_are_doubles = flags & FORMAT_FLAG_REAL_T_IS_DOUBLE;
	f->set_reals_are_doubles(reals_are_doubles);
	const ResourceUID::ID file_uid = ResourceUID::ID(f->get_64());
	uid = using_uids ? file_uid : ResourceUID::INVALID_ID;
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		script_class = get_unicode_string();
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->get_32();
	}

	if (!p_no_resources && error == OK) {
		// Each table entry takes at least its 4-byte length fields: a count beyond the file fails here,
		// before anything is allocated for it.
		const uint32_t string_count = f->get_32();
		if (_count_fits(string_count, 4)) {
			string_map.resize(string_count);
			for (uint32_t i = 0; i < string_count && error == OK; i++) {
				string_map.write[i] = get_unicode_string();
			}
		}
	}
	if (!p_no_resources && error == OK) {
		const uint32_t ext_count = f->get_32();
		if (_count_fits(ext_count, using_uids ? 16 : 8)) {
			external_resources.resize(ext_count);
			for (uint32_t i = 0; i < ext_count && error == OK; i++) {
				ExtResource &er = external_resources.write[i];
				er.type = get_unicode_string();
				er.path = get_unicode_string();
				if (using_uids) {
					er.uid = ResourceUID::ID(f->get_64());
					if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID) {
						ResourceUID *uids = ResourceUID::get_singleton();
						if (uids && uids->has_id(er.uid)) {
							er.path = uids->get_id_path(er.uid);
						} else {
							WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", res_path, int64_t(i), ResourceUID::id_to_text(er.uid), er.path));
						}
					}
				}
			}
		}
	}
	if (!p_no_resources && error == OK) {
		const uint32_t int_count = f->get_32();
		if (_count_fits(int_count, 12)) {
			internal_resources.resize(int_count);
			for (uint32_t i = 0; i < int_count && error == OK; i++) {
				IntResource &ir = internal_resources.write[i];
				ir.path = get_unicode_string();
				ir.offset = f->get_64();
			}
		}
	}

	if (error == OK && f->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		ERR_PRINT(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
	if (error != OK) {
		f.unref();
	}
}

/* Loading. */

void ResourceLoaderBinary::set_cache_modes(ResourceFormatLoader::CacheMode p_cache_mode) {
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

Error ResourceLoaderBinary::_load_internal_resource(int p_index) {
	const bool main = p_index == internal_resources.size() - 1;
	String path;
	String id;

	if (!main) {
		path = internal_resources[p_index].path;
		if (path.begins_with("local://")) {
			id = path.replace_first("local://", "");
			path = res_path + "::" + id;
			internal_resources.write[p_index].path = path;
		}
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE && ResourceCache::has(path)) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid()) {
				// Already in memory: its body is not read again.
				error = OK;
				internal_index_cache[path] = cached;
				return OK;
			}
		}
	} else if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::has(res_path)) {
		path = res_path;
	}

	f->seek(internal_resources[p_index].offset);
	const String t = get_unicode_string();
	if (error != OK) {
		return error;
	}

	Ref<Resource> res;
	MissingResource *missing_resource = nullptr;
	bool reused = false;
	if (main) {
		res = ResourceLoader::get_resource_ref_override(local_path);
	}
	if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
		Ref<Resource> cached = ResourceCache::get_ref(path);
		if (cached.is_valid() && cached->get_class() == t) {
			cached->reset_state();
			res = cached;
			reused = true;
		}
	}
	if (res.is_null()) {
		// A class named by the file is created only when it is a resource: data never makes objects
		// of other kinds, whose construction may have effects of its own.
		if (ClassDB::class_exists(t) && !ClassDB::is_parent_class(t, "Resource")) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, t));
		}
		Object *obj = ClassDB::instantiate(t);
		if (obj == nullptr) {
			if (!ResourceLoader::is_creating_missing_resources_if_class_unavailable_enabled()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V_MSG(error, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
			}
			missing_resource = memnew(MissingResource);
			missing_resource->set_original_class(t);
			missing_resource->set_recording_properties(true);
			obj = missing_resource;
		}
		Resource *r = Object::cast_to<Resource>(obj);
		if (r == nullptr) {
			const String obj_class = obj->get_class();
			error = ERR_FILE_CORRUPT;
			memdelete(obj);
			ERR_FAIL_V_MSG(error, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, obj_class));
		}
		res = Ref<Resource>(r);
	}
	if (!reused) {
		if (!path.is_empty()) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
		}
		res->set_scene_unique_id(id);
	}
	const uint32_t property_count = f->get_32();
	// Each property is at least a name reference and a value tag.
	if (!_count_fits(property_count, 8)) {
		return error;
	}
	Dictionary missing_resource_properties;
	for (uint32_t j = 0; j < property_count; j++) {
		const StringName name = _get_string();
		if (error != OK) {
			return error;
		}
		if (name == StringName()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("'%s': A property of a '%s' has no name.", local_path, t));
		}
		Variant value;
		error = parse_variant(value);
		if (error != OK) {
			return error;
		}
		if (missing_resource == nullptr && value.get_type() == Variant::OBJECT && ResourceLoader::is_creating_missing_resources_if_class_unavailable_enabled()) {
			const MissingResource *missing_value = Object::cast_to<MissingResource>(value.get_validated_object());
			if (missing_value) {
				missing_resource_properties[name] = value;
				continue;
			}
		}
		if (value.get_type() == Variant::ARRAY) {
			bool valid = false;
			const Variant current = res->get(name, &valid);
			if (valid && current.get_type() == Variant::ARRAY) {
				const Array current_array = current;
				const Array value_array = value;
				if (!current_array.is_same_typed(value_array)) {
					value = Array(value_array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
				}
			}
		} else if (value.get_type() == Variant::DICTIONARY) {
			bool valid = false;
			const Variant current = res->get(name, &valid);
			if (valid && current.get_type() == Variant::DICTIONARY) {
				const Dictionary current_dictionary = current;
				const Dictionary value_dictionary = value;
				if (!current_dictionary.is_same_typed(value_dictionary)) {
					value = Dictionary(value_dictionary, current_dictionary.get_typed_key_builtin(), current_dictionary.get_typed_key_class_name(), current_dictionary.get_typed_key_script(),
					        current_dictionary.get_typed_value_builtin(), current_dictionary.get_typed_value_class_name(), current_dictionary.get_typed_value_script());
				}
			}
		}
		res->set(name, value);
	}
	if (f->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
	}
	// Only now can later entries refer to it: a resource holding a reference to itself would keep itself
	// alive forever, so such a reference reads as a reference to nothing.
	if (!main) {
		internal_index_cache[path] = res;
	}
	if (missing_resource) {
		missing_resource->set_recording_properties(false);
	}
	if (!missing_resource_properties.is_empty()) {
		res->set_meta("_missing_resources", missing_resource_properties);
	}
	if (progress) {
		*progress = float(p_index + 1) / float(internal_resources.size());
	}
	resource_cache.push_back(res);

	if (main) {
		f.unref();
		resource = res;
		resource->set_as_translation_remapped(translation_remapped);
		error = OK;
	}
	return OK;
}

Error ResourceLoaderBinary::load() {
	if (error != OK) {
		return error;
	}

	for (int i = 0; i < external_resources.size(); i++) {
		String path = external_resources[i].path;
		if (remaps.has(path)) {
			path = remaps[path];
		}
		path = _resolve_relative_path(path);
		external_resources.write[i].path = path;
		external_resources.write[i].load_token = ResourceLoader::_load_start(path, external_resources[i].type, use_sub_threads ? ResourceLoader::LOAD_THREAD_POOL_SUBTASKS : ResourceLoader::LOAD_THREAD_CALLER, cache_mode_for_external);
		if (external_resources[i].load_token.is_null()) {
			const Error err = _fail_dependency(path, external_resources[i].type);
			if (err != OK) {
				return err;
			}
		}
	}

	for (int i = 0; i < internal_resources.size(); i++) {
		const Error err = _load_internal_resource(i);
		if (err != OK) {
			f.unref();
			return err;
		}
	}
	return resource.is_valid() ? OK : ERR_FILE_EOF;
}

/* Header-only queries. */

String ResourceLoaderBinary::recognize(Ref<FileAccess> p_f) {
	if (!_open_header(p_f, false)) {
		return String();
	}
	return get_unicode_string();
}

String ResourceLoaderBinary::recognize_script_class(Ref<FileAccess> p_f) {
	if (!_open_header(p_f, false)) {
		return String();
	}
	get_unicode_string(); // The type.
	f->get_64();          // The import metadata offset.
	const uint32_t flags = f->get_32();
	f->get_64(); // The UID.
	return (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) ? get_unicode_string() : String();
}

void ResourceLoaderBinary::get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types) {
	open(p_f, false, true);
	if (error != OK) {
		return;
	}
	for (const ExtResource &er : external_resources) {
		String dep;
		String fallback_path;
		if (er.uid != ResourceUID::INVALID_ID) {
			dep = ResourceUID::id_to_text(er.uid);
			fallback_path = er.path;
		} else {
			dep = er.path;
		}
		if (p_add_types && !er.type.is_empty()) {
			dep += "::" + er.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::"; // Keeps the fallback path in the third field.
			}
			dep += "::" + fallback_path;
		}
		p_dependencies->push_back(dep);
	}
}

void ResourceLoaderBinary::get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes) {
	open(p_f, false, true);
	if (error != OK) {
		return;
	}
	for (const IntResource &ir : internal_resources) {
		f->seek(ir.offset);
		const String t = get_unicode_string();
		ERR_FAIL_COND_MSG(f->get_error() != OK || error != OK, vformat("'%s': Can't read the type of resource at offset %d.", local_path, int64_t(ir.offset)));
		if (!t.is_empty()) {
			p_classes->insert(t);
		}
	}
}

/* The format loader. */

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK || f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	// A file of usual size is read whole and parsed from memory: the many small reads of the format
	// would otherwise each ask the system where the file stands.
	Vector<uint8_t> contents;
	const uint64_t length = f->get_length();
	if (length <= LOAD_IN_MEMORY_MAX_SIZE) {
		contents.resize(length);
		if (length > 0 && f->get_buffer(contents.ptrw(), length) == int64_t(length)) {
			Ref<FileAccessMemory> memory;
			memory.instantiate();
			memory->open_custom(contents.ptr(), length);
			f = memory;
		} else {
			f->seek(0);
		}
	}

	ResourceLoaderBinary loader;
	loader.set_cache_modes(p_cache_mode);
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.local_path = localize(path);
	loader.res_path = loader.local_path;
	loader.open(f);

	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return loader.resource;
}

static void binary_loader_append_extensions(List<String> &p_found, List<String> *p_extensions) {
	p_found.sort();
	for (const String &extension : p_found) {
		p_extensions->push_back(extension.to_lower());
	}
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "OVExtension") {
		return;
	}
	List<String> found;
	ClassDB::get_extensions_for_type(p_type, &found);
	binary_loader_append_extensions(found, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> found;
	ClassDB::get_resource_base_extensions(&found);
	binary_loader_append_extensions(found, p_extensions);
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.res_path = loader.local_path;
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.res_path = loader.local_path;
	loader.get_classes_used(f, r_classes);
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.res_path = loader.local_path;
	const String r = loader.recognize(f);
	return ClassDB::get_compatibility_remapped_class(r);
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.res_path = loader.local_path;
	return loader.recognize_script_class(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	if (!ClassDB::is_resource_extension(p_path.get_extension().to_lower())) {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.res_path = loader.local_path;
	loader.open(f, true);
	if (loader.error != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.uid;
}
