#pragma once

// StreamPeer: a byte stream moved through five operations of its implementation, with typed reads and
// writes built on them. Values of two or more bytes and length prefixes are little-endian unless the
// peer is switched to big-endian.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class StreamPeer : public RefCounted {
	OVCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	template <typename T>
	void _put_int(T p_val);
	template <typename T>
	T _get_int();

public:
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_utf8_string(const String &p_string);

	int8_t get_8();
	uint8_t get_u8();
	int16_t get_16();
	uint16_t get_u16();
	int32_t get_32();
	uint32_t get_u32();
	int64_t get_64();
	uint64_t get_u64();
	String get_utf8_string(int p_bytes = -1);
};
