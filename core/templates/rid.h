#pragma once

// A handle to a resource that lives inside a server. The high 32 bits hold a validator taken from one
// process-wide counter, the low 32 bits the element index in the owner's chunked allocator; the
// empty handle is 0. Only the owner can tell whether a handle is still live.

#include "core/typedefs.h"

class RID {
	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return uint32_t(_id & 0xFFFFFFFF); }
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }

	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID _rid;
		_rid._id = p_id;
		return _rid;
	}

	_FORCE_INLINE_ RID() {}
};
