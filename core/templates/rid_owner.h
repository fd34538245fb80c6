#pragma once

// What every owner of resource ids shares: one process-wide counter from which new ids are drawn, so that
// no two owners ever hand out the same id.

#include <atomic>
#include <cstdint>

class RID_AllocBase {
	static std::atomic<uint64_t> base_id;

public:
	// A new id, never handed out before in this process; 0, the empty id, never comes out.
	static uint64_t _gen_id() { return base_id.fetch_add(1, std::memory_order_seq_cst) + 1; }
};
