#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/sort_array.h"

bool PackedDataContainer::_read_u32(uint64_t p_ofs, uint32_t &r_value) const {
	if (p_ofs + 4 > uint64_t(data.size())) {
		return false;
	}
	r_value = decode_uint32(data.ptr() + p_ofs);
	return true;
}

Variant PackedDataContainer::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	if (err) {
		return Object::getvar(p_key, r_valid);
	}
	return ret;
}

int PackedDataContainer::size() const {
	return _size(0);
}

Variant PackedDataContainer::_get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &err) const {
	// Offsets are 64-bit here so that an offset near the top of the 32-bit range cannot wrap past the test.
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	const uint32_t type = decode_uint32(p_buf + p_ofs);
	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		Ref<PackedDataContainerRef> pdcr = memnew(PackedDataContainerRef);
		Ref<PackedDataContainer> pdc = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->from = pdc;
		pdcr->offset = uint32_t(p_ofs);
		return pdcr;
	}
	Variant v;
	const Error rerr = decode_variant(v, p_buf + p_ofs, int(MIN(uint64_t(datalen) - p_ofs, uint64_t(INT32_MAX))), nullptr, false);
	if (rerr != OK) {
		err = true;
		ERR_FAIL_COND_V_MSG(rerr != OK, Variant(), "Error when trying to decode Variant.");
	}
	return v;
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &err) const {
	ERR_FAIL_COND_V(uint64_t(p_ofs) + 4 > (uint32_t)data.size(), Variant());
	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_ofs);
	uint32_t count = 0;

	if (type == TYPE_ARRAY) {
		if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
			err = true;
			return Variant();
		}
		const int64_t idx = p_key;
		uint32_t element_ofs = 0;
		if (!_read_u32(uint64_t(p_ofs) + 4, count) || idx < 0 || idx >= int64_t(count) || !_read_u32(uint64_t(p_ofs) + 8 + uint64_t(idx) * 4, element_ofs)) {
			err = true;
			return Variant();
		}
		return _get_at_ofs(element_ofs, rd, err);
	}

	if (type == TYPE_DICT) {
		if (!_read_u32(uint64_t(p_ofs) + 4, count)) {
			err = true;
			return Variant();
		}
		const uint32_t hash = p_key.hash();
		// The entries are sorted by hash: the run of entries with this hash is searched, nothing past it.
		bool found_hash = false;
		for (uint32_t i = 0; i < count; i++) {
			const uint64_t entry = uint64_t(p_ofs) + 8 + uint64_t(i) * 12;
			uint32_t entry_hash = 0;
			uint32_t key_ofs = 0;
			uint32_t value_ofs = 0;
			if (!_read_u32(entry, entry_hash) || !_read_u32(entry + 4, key_ofs) || !_read_u32(entry + 8, value_ofs)) {
				break;
			}
			if (entry_hash != hash) {
				if (found_hash) {
					break;
				}
				continue;
			}
			const Variant key = _get_at_ofs(key_ofs, rd, err);
			if (err) {
				return Variant();
			}
			if (key == p_key) {
				return _get_at_ofs(value_ofs, rd, err);
			}
			found_hash = true;
		}
		err = true;
		return Variant();
	}

	err = true;
	return Variant();
}

// A container inside itself would be followed for ever, so nesting is bounded.
static uint32_t packed_data_container_too_deep(bool &r_failed) {
	r_failed = true;
	ERR_FAIL_V_MSG(0, "PackedDataContainer can't pack containers nested this deep or holding themselves.");
}

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &tmpdata, HashMap<String, uint32_t> &string_cache, int p_depth, bool &r_failed) {
	// Offsets are 32-bit, so the buffer cannot grow past that.
	if (uint64_t(tmpdata.size()) > UINT32_MAX) {
		r_failed = true;
		return 0;
	}
	switch (p_data.get_type()) {
		case Variant::STRING: {
			const String s = p_data;
			if (string_cache.has(s)) {
				return string_cache[s];
			}
			string_cache[s] = uint32_t(tmpdata.size());
			[[fallthrough]];
		}
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY: {
			const uint32_t pos = uint32_t(tmpdata.size());
			int len = 0;
			if (encode_variant(p_data, nullptr, len, false) != OK) {
				r_failed = true;
				return pos;
			}
			tmpdata.resize(tmpdata.size() + len);
			encode_variant(p_data, tmpdata.ptrw() + pos, len, false);
			return pos;
		}
		// Callables and signals have no stored form either; like objects and RIDs they are kept as null.
		case Variant::RID:
		case Variant::OBJECT:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
			return _pack(Variant(), tmpdata, string_cache, p_depth, r_failed);
		case Variant::DICTIONARY: {
			if (p_depth > Variant::MAX_RECURSION_DEPTH) {
				return packed_data_container_too_deep(r_failed);
			}
			const Dictionary d = p_data;
			List<Variant> keys;
			d.get_key_list(&keys);
			Vector<DictKey> sortk;
			sortk.resize(keys.size());
			int idx = 0;
			for (const Variant &key : keys) {
				sortk.write[idx].hash = key.hash();
				sortk.write[idx].key = key;
				idx++;
			}
			SortArray<DictKey> sorter;
			sorter.sort(sortk.ptrw(), sortk.size());

			const uint32_t pos = uint32_t(tmpdata.size());
			const int64_t len = d.size();
			tmpdata.resize(tmpdata.size() + len * 12 + 8);
			encode_uint32(TYPE_DICT, tmpdata.ptrw() + pos);
			encode_uint32(uint32_t(len), tmpdata.ptrw() + pos + 4);
			for (int i = 0; i < sortk.size() && !r_failed; i++) {
				encode_uint32(sortk[i].hash, tmpdata.ptrw() + pos + 8 + i * 12 + 0);
				const uint32_t ofs = _pack(sortk[i].key, tmpdata, string_cache, p_depth + 1, r_failed);
				encode_uint32(ofs, tmpdata.ptrw() + pos + 8 + i * 12 + 4);
				const uint32_t value_ofs = _pack(d[sortk[i].key], tmpdata, string_cache, p_depth + 1, r_failed);
				encode_uint32(value_ofs, tmpdata.ptrw() + pos + 8 + i * 12 + 8);
			}
			return pos;
		}
		case Variant::ARRAY: {
			if (p_depth > Variant::MAX_RECURSION_DEPTH) {
				return packed_data_container_too_deep(r_failed);
			}
			const Array a = p_data;
			const uint32_t pos = uint32_t(tmpdata.size());
			const int len = a.size();
			tmpdata.resize(tmpdata.size() + int64_t(len) * 4 + 8);
			encode_uint32(TYPE_ARRAY, tmpdata.ptrw() + pos);
			encode_uint32(uint32_t(len), tmpdata.ptrw() + pos + 4);
			for (int i = 0; i < len && !r_failed; i++) {
				const uint32_t ofs = _pack(a[i], tmpdata, string_cache, p_depth + 1, r_failed);
				encode_uint32(ofs, tmpdata.ptrw() + pos + 8 + i * 4);
			}
			return pos;
		}
		default:
			r_failed = true;
			return 0;
	}
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	Vector<uint8_t> tmpdata;
	HashMap<String, uint32_t> string_cache;
	bool failed = false;
	_pack(p_data, tmpdata, string_cache, 0, failed);
	// A value that cannot be packed whole leaves the current buffer as it was.
	ERR_FAIL_COND_V_MSG(failed, ERR_INVALID_DATA, "PackedDataContainer can't pack this value.");
	datalen = uint32_t(tmpdata.size());
	data = tmpdata;
	return OK;
}

void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	data = p_data;
	datalen = uint32_t(MIN(uint64_t(data.size()), uint64_t(UINT32_MAX)));
}

Vector<uint8_t> PackedDataContainer::_get_data() const {
	return data;
}

int PackedDataContainer::_size(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	const uint32_t type = decode_uint32(data.ptr() + p_ofs);
	if (type != TYPE_ARRAY && type != TYPE_DICT) {
		return -1;
	}
	// A table that reaches past the buffer (data from outside) counts as empty.
	uint32_t count = 0;
	const uint64_t entry_size = type == TYPE_ARRAY ? 4 : 12;
	ERR_FAIL_COND_V_MSG(!_read_u32(p_ofs + 4, count) || p_ofs + 8 + uint64_t(count) * entry_size > uint64_t(data.size()), 0, "PackedDataContainer data is corrupt: a container's table reaches past the end of the buffer.");
	return int(count);
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (size == 0 || p_iter.size() != 1) {
		return false;
	}
	Array ref = p_iter;
	ref[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (p_iter.size() != 1) {
		return false;
	}
	Array ref = p_iter;
	const int pos = ref[0];
	if (pos < 0 || pos >= size) {
		return false;
	}
	ref[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	const int pos = p_iter;
	if (pos < 0 || pos >= size) {
		return Variant();
	}
	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_offset);
	bool err = false;
	uint32_t item_ofs = 0;
	if (type == TYPE_ARRAY) {
		if (!_read_u32(uint64_t(p_offset) + 8 + uint64_t(pos) * 4, item_ofs)) {
			return Variant();
		}
	} else if (type == TYPE_DICT) {
		// Iterating a dictionary yields its keys, in hash order.
		if (!_read_u32(uint64_t(p_offset) + 8 + uint64_t(pos) * 12 + 4, item_ofs)) {
			return Variant();
		}
	} else {
		return Variant();
	}
	return _get_at_ofs(item_ofs, rd, err);
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(D_METHOD("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainer::size);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

/* PackedDataContainerRef */

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return from->_iter_get_ofs(p_iter, offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &PackedDataContainerRef::_iter_next);
}

Variant PackedDataContainerRef::getvar(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = from->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return from->_size(offset);
}
