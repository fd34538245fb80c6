#pragma once

// The identity of an object in the object database. Bits 0 to 23 are the slot index, bits 24 to 62 a
// validator that the slot must still carry, and bit 63 marks a reference-counted object. Whatever may
// outlive an object keeps its id, never its address, and resolves it through ObjectDB at each use.

#include "core/typedefs.h"

class ObjectID {
	uint64_t id = 0;

public:
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	_FORCE_INLINE_ bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
	_FORCE_INLINE_ bool is_valid() const { return id != 0; }
	_FORCE_INLINE_ bool is_null() const { return id == 0; }
	_FORCE_INLINE_ operator uint64_t() const { return id; }
	// Scripts see ids as signed numbers, so a reference-counted object's id reads as negative.
	_FORCE_INLINE_ operator int64_t() const { return int64_t(id); }

	_FORCE_INLINE_ bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	_FORCE_INLINE_ bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	_FORCE_INLINE_ bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	_FORCE_INLINE_ void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
	_FORCE_INLINE_ void operator=(uint64_t p_uint64) { id = p_uint64; }

	_FORCE_INLINE_ ObjectID() {}
	_FORCE_INLINE_ explicit ObjectID(const uint64_t p_id) { id = p_id; }
	_FORCE_INLINE_ explicit ObjectID(const int64_t p_id) { id = uint64_t(p_id); }
};
