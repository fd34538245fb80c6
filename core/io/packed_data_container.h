#pragma once

// PackedDataContainer: one array or dictionary, with everything nested in it, packed into a single byte
// buffer that reads answer from directly, without rebuilding the containers. Plain values are stored in
// the binary value encoding and decoded on each read; a nested array or dictionary is handed out as a
// PackedDataContainerRef pointing into the same buffer. The buffer is the resource property "__data__".
//
// Buffer layout (unsigned 32-bit little-endian values, offsets from the start): an item is recognised by
// its first value, 0xFFFFFFFF for a dictionary, 0xFFFFFFFE for an array, anything smaller for a plain
// value. An array holds its count and one offset per element; a dictionary its count and, per entry sorted
// by key hash, the hash and the offsets of the key and the value. Equal strings are stored once.
//
// A buffer may come from a file, so every read checks its offsets and counts against the buffer and
// treats anything that reaches past it as a failed lookup.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class PackedDataContainer : public Resource {
	OVCLASS(PackedDataContainer, Resource);

	enum : uint32_t {
		TYPE_DICT = 0xFFFFFFFF,
		TYPE_ARRAY = 0xFFFFFFFE,
	};

	struct DictKey {
		uint32_t hash;
		Variant key;
		bool operator<(const DictKey &p_key) const { return hash < p_key.hash; }
	};

	Vector<uint8_t> data;
	uint32_t datalen = 0;

	// Whether the 32-bit value at p_ofs lies inside the buffer; its value in r_value when it does.
	bool _read_u32(uint64_t p_ofs, uint32_t &r_value) const;
	uint32_t _pack(const Variant &p_data, Vector<uint8_t> &tmpdata, HashMap<String, uint32_t> &string_cache, int p_depth, bool &r_failed);

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	friend class PackedDataContainerRef;
	Variant _key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &err) const;
	Variant _get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &err) const;
	int _size(uint64_t p_ofs) const;

protected:
	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const;
	static void _bind_methods();

public:
	virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
	Error pack(const Variant &p_data);

	int size() const;

	PackedDataContainer() {}
};

class PackedDataContainerRef : public RefCounted {
	OVCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;
	uint32_t offset = 0;
	Ref<PackedDataContainer> from;

protected:
	static void _bind_methods();

public:
	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	int size() const;
	virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;

	PackedDataContainerRef() {}
};
