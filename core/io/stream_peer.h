#pragma once

// StreamPeer: a byte stream moved through five operations of its implementation, with typed reads and
// writes built on them. Values of two or more bytes and length prefixes are little-endian unless the
// peer is switched to big-endian.

#include "core/object/ref_counted.h"
#include "core/object/ovvirtual.h"
#include "core/string/ustring.h"

class StreamPeer : public RefCounted {
	OVCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	template <typename T>
	void _put_int(T p_val);
	template <typename T>
	T _get_int();

	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

protected:
	static void _bind_methods();

	// Reads p_bytes bytes that the peer announced, growing the buffer a bounded step at a time, so a
	// claimed length costs memory only for the bytes that really arrive.
	Error _get_announced(Vector<uint8_t> &r_buffer, int p_bytes);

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
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	int8_t get_8();
	uint8_t get_u8();
	int16_t get_16();
	uint16_t get_u16();
	int32_t get_32();
	uint32_t get_u32();
	int64_t get_64();
	uint64_t get_u64();
	float get_half();
	float get_float();
	double get_double();
	String get_string(int p_bytes = -1);
	String get_utf8_string(int p_bytes = -1);
	Variant get_var(bool p_allow_objects = false);

	// IEEE 754 half precision, truncating on the way in and exact on the way out.
	static uint16_t float_to_half_bits(float p_val);
	static float half_bits_to_float(uint16_t p_half);
};

// A stream peer whose byte operations a script or a native extension class supplies.
class StreamPeerExtension : public StreamPeer {
	OVCLASS(StreamPeerExtension, StreamPeer);

	OVVirtual put_data_override{ "_put_data" };
	OVVirtual put_partial_data_override{ "_put_partial_data" };
	OVVirtual get_data_override{ "_get_data" };
	OVVirtual get_partial_data_override{ "_get_partial_data" };
	OVVirtual get_available_bytes_override{ "_get_available_bytes" };

	static MethodInfo _describe_get_data();
	static MethodInfo _describe_get_partial_data();
	static MethodInfo _describe_put_data();
	static MethodInfo _describe_put_partial_data();
	static MethodInfo _describe_get_available_bytes();

protected:
	static void _bind_methods() {}

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;
};
