#pragma once

// The binary encoding of single values and the little-endian byte helpers it stands on.
//
// An encoded value is a 32-bit header word (the type number in the low byte, flags above it) and a
// payload; every multi-byte field is little-endian and goes byte by byte, so buffers need no
// alignment, and every encoded value is a multiple of 4 bytes long. Files, peers, the debugger and
// the binary project settings carry values in this form.
//
// Writers make two passes: encode_variant with a null buffer only measures, then the same call with
// a buffer of exactly that size writes. Readers trust nothing: decode_variant checks the bytes left
// before every read, limits nesting, and creates objects from their class name only when the caller
// allows it; otherwise objects travel as ids and come back as EncodedObjectAsID placeholders.

#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cstring>

// Stands for an object that was encoded by its instance id only. No check ties the id to a live object.
class EncodedObjectAsID : public RefCounted {
	OVCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

static inline void encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = uint8_t(p_uint >> (i * 8));
	}
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t value = 0;
	for (int i = 0; i < 4; i++) {
		value |= uint32_t(p_arr[i]) << (i * 8);
	}
	return value;
}

static inline void encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		p_arr[i] = uint8_t(p_uint >> (i * 8));
	}
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t value = 0;
	for (int i = 0; i < 8; i++) {
		value |= uint64_t(p_arr[i]) << (i * 8);
	}
	return value;
}

static inline void encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, sizeof(bits));
	encode_uint32(bits, p_arr);
}

static inline float decode_float(const uint8_t *p_arr) {
	const uint32_t bits = decode_uint32(p_arr);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

static inline void encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, sizeof(bits));
	encode_uint64(bits, p_arr);
}

static inline double decode_double(const uint8_t *p_arr) {
	const uint64_t bits = decode_uint64(p_arr);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// Writes p_variant into r_buffer, or with a null buffer only counts; r_len receives the byte count.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);
// Reads one value from at most p_len bytes; r_len (optional) receives the bytes it is made of.
// r_variant is left as it was on failure.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);

// x, y and z of each vector in order.
Vector<float> vector3_to_float32_array(const Vector3 *p_vectors, size_t p_count);
