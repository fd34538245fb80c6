// Reads and writes numbers in a byte array at offsets the input chooses, through the byte array's
// decode_* and encode_* methods in all three call forms. Checks: the three forms give the same
// result and leave the same bytes; a read inside the array gives the little-endian value of its
// bytes (halves exactly), one outside gives 0 and changes nothing; a write inside changes only its
// own bytes and reads back as the value's low bits (a half as the stored format's truncation), one
// outside changes nothing; the size never changes. Whole values go through decode_var,
// decode_var_size, has_encoded_var and encode_var the same way: the readers agree with each other and
// never change the array, and encode_var writes only inside the array, an int that reads back, or
// refuses and changes nothing.
//
// Input layout: byte 0 the array length (up to 47), then its bytes, then operations of one method
// byte, one offset kind byte (with the offset's bytes when raw) and eight value bytes.

#include "fuzz/packed_byte_fuzz_support.h"

#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

struct NumberMethod {
	const char *decode;
	const char *encode;
	int width;
	bool is_signed;
	bool is_float;
};

const NumberMethod METHODS[] = {
	{ "decode_u8", "encode_u8", 1, false, false },
	{ "decode_s8", "encode_s8", 1, true, false },
	{ "decode_u16", "encode_u16", 2, false, false },
	{ "decode_s16", "encode_s16", 2, true, false },
	{ "decode_u32", "encode_u32", 4, false, false },
	{ "decode_s32", "encode_s32", 4, true, false },
	{ "decode_u64", "encode_u64", 8, false, false },
	{ "decode_s64", "encode_s64", 8, true, false },
	{ "decode_half", "encode_half", 2, false, true },
	{ "decode_float", "encode_float", 4, false, true },
	{ "decode_double", "encode_double", 8, false, true },
};
constexpr int METHOD_COUNT = sizeof(METHODS) / sizeof(METHODS[0]);

struct MethodEntries {
	StringName decode_name, encode_name;
	Variant::ValidatedBuiltInMethod decode_validated, encode_validated;
	Variant::PTRBuiltInMethod decode_pointer, encode_pointer;
};

MethodEntries *entries() {
	static MethodEntries *table = [] {
		MethodEntries *t = new MethodEntries[METHOD_COUNT];
		for (int i = 0; i < METHOD_COUNT; i++) {
			t[i].decode_name = METHODS[i].decode;
			t[i].encode_name = METHODS[i].encode;
			t[i].decode_validated = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, t[i].decode_name);
			t[i].encode_validated = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, t[i].encode_name);
			t[i].decode_pointer = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, t[i].decode_name);
			t[i].encode_pointer = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, t[i].encode_name);
			if (!t[i].decode_validated || !t[i].encode_validated || !t[i].decode_pointer || !t[i].encode_pointer) {
				abort();
			}
		}
		return t;
	}();
	return table;
}

uint64_t load_le(const uint8_t *p_bytes, int p_width) {
	uint64_t value = 0;
	for (int i = 0; i < p_width; i++) {
		value |= uint64_t(p_bytes[i]) << (8 * i);
	}
	return value;
}

// A value as its 64-bit pattern, so NaN results compare by their bits.
uint64_t bits_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::FLOAT) {
		return std::bit_cast<uint64_t>(double(p_value));
	}
	if (p_value.get_type() == Variant::INT) {
		return uint64_t(int64_t(p_value));
	}
	abort();
}

double half_value(uint16_t p_half) {
	const int exponent = (p_half >> 10) & 0x1F;
	const int mantissa = p_half & 0x3FF;
	const double sign = (p_half & 0x8000) ? -1.0 : 1.0;
	if (exponent == 31) {
		return mantissa ? NAN : sign * INFINITY;
	}
	return exponent == 0 ? sign * std::ldexp(mantissa, -24) : sign * std::ldexp(mantissa | 0x400, exponent - 25);
}

// What the stored half format must hold for a value: +0 below the smallest normal half, an
// infinity from 65536 up, otherwise the half of the same sign nearest the value towards zero.
bool half_holds(uint16_t p_half, double p_value) {
	const float single = float(p_value);
	if (std::isnan(single)) {
		return (p_half & 0x7FFF) == 0x7FFF && bool(p_half & 0x8000) == std::signbit(single);
	}
	const double magnitude = std::fabs(double(single));
	if (magnitude >= 65536.0) {
		return p_half == (std::signbit(single) ? 0xFC00 : 0x7C00);
	}
	if (magnitude < std::ldexp(1.0, -14)) {
		return p_half == 0;
	}
	const double stored = half_value(p_half);
	if (std::signbit(stored) != std::signbit(single) || std::fabs(stored) > magnitude) {
		return false;
	}
	// The next half away from zero must lie beyond the value.
	return (p_half & 0x7FFF) == 0x7BFF || std::fabs(half_value(uint16_t(p_half + 1))) > magnitude;
}

// The value methods, looked up once; a null entry would be a missing method.
struct ValueEntries {
	StringName has_name = "has_encoded_var", decode_name = "decode_var", size_name = "decode_var_size", encode_name = "encode_var";
	Variant::ValidatedBuiltInMethod has_validated, decode_validated, size_validated, encode_validated;
	Variant::PTRBuiltInMethod has_pointer, decode_pointer, size_pointer, encode_pointer;
};

ValueEntries *value_entries() {
	static ValueEntries *table = [] {
		ValueEntries *t = new ValueEntries;
		const Variant::Type type = Variant::PACKED_BYTE_ARRAY;
		t->has_validated = Variant::get_validated_builtin_method(type, t->has_name);
		t->decode_validated = Variant::get_validated_builtin_method(type, t->decode_name);
		t->size_validated = Variant::get_validated_builtin_method(type, t->size_name);
		t->encode_validated = Variant::get_validated_builtin_method(type, t->encode_name);
		t->has_pointer = Variant::get_ptr_builtin_method(type, t->has_name);
		t->decode_pointer = Variant::get_ptr_builtin_method(type, t->decode_name);
		t->size_pointer = Variant::get_ptr_builtin_method(type, t->size_name);
		t->encode_pointer = Variant::get_ptr_builtin_method(type, t->encode_name);
		if (!t->has_validated || !t->decode_validated || !t->size_validated || !t->encode_validated || !t->has_pointer || !t->decode_pointer || !t->size_pointer || !t->encode_pointer) {
			abort();
		}
		return t;
	}();
	return table;
}

// One converting call that must be accepted.
Variant call_converting(PackedByteArray &r_array, const StringName &p_name, const Variant **p_args, int p_count) {
	Variant base = r_array;
	Variant result;
	Callable::CallError error;
	base.callp(p_name, p_args, p_count, result, error);
	if (error.error != Callable::CallError::CALL_OK) {
		abort();
	}
	r_array = base;
	return result;
}

// Reads the value at the offset in all three forms of the three readers, which must agree and leave
// the array alone; gives the decoded size (0 when nothing decodes).
int64_t read_value(const PackedByteArray &p_array, int64_t p_offset, Variant &r_value) {
	const ValueEntries &e = *value_entries();
	const bool allow_objects = false;
	const Variant offset_arg = p_offset;
	const Variant allow_arg = allow_objects;
	const Variant *args[2] = { &offset_arg, &allow_arg };
	const void *raw_args[2] = { &p_offset, &allow_objects };

	PackedByteArray array = p_array;
	const bool has = call_converting(array, e.has_name, args, 1);
	r_value = call_converting(array, e.decode_name, args, 1);
	const int64_t size = call_converting(array, e.size_name, args, 1);

	Variant base = p_array;
	Variant validated_has = false, validated_value, validated_size = 0;
	e.has_validated(&base, args, 2, &validated_has);
	e.decode_validated(&base, args, 2, &validated_value);
	e.size_validated(&base, args, 2, &validated_size);
	PackedByteArray pointer_base = p_array;
	bool pointer_has = false;
	Variant pointer_value;
	int64_t pointer_size = 0;
	e.has_pointer(&pointer_base, raw_args, &pointer_has, 2);
	e.decode_pointer(&pointer_base, raw_args, &pointer_value, 2);
	e.size_pointer(&pointer_base, raw_args, &pointer_size, 2);

	if (has != (size > 0) || has != bool(validated_has) || has != pointer_has || size != int64_t(validated_size) || size != pointer_size) {
		abort();
	}
	// An undecodable value reads as Nil; NaN floats cannot compare equal, so they are left out here.
	if ((!has && r_value.get_type() != Variant::NIL) || r_value.get_type() != validated_value.get_type() || r_value.get_type() != pointer_value.get_type()) {
		abort();
	}
	if (!packed_byte_same(array, p_array) || !packed_byte_same(PackedByteArray(base), p_array) || !packed_byte_same(pointer_base, p_array)) {
		abort();
	}
	if (has && (size < 4 || p_offset + size > p_array.size())) {
		abort();
	}
	return size;
}

// Writes an int at the offset in all three forms; they must agree, refuse without a change or
// write only the value's own bytes, and the value must read back.
void write_value(PackedByteArray &r_array, int64_t p_offset, int64_t p_value) {
	const ValueEntries &e = *value_entries();
	const bool allow_objects = false;
	const Variant offset_arg = p_offset;
	const Variant value_arg = p_value;
	const Variant allow_arg = allow_objects;
	const Variant *args[3] = { &offset_arg, &value_arg, &allow_arg };
	const void *raw_args[3] = { &p_offset, &value_arg, &allow_objects };

	const PackedByteArray before = r_array;
	PackedByteArray converted = before;
	const int64_t length = call_converting(converted, e.encode_name, args, 2);
	Variant validated_base = before;
	Variant validated = 0;
	e.encode_validated(&validated_base, args, 3, &validated);
	PackedByteArray pointer_base = before;
	int64_t pointer = 0;
	e.encode_pointer(&pointer_base, raw_args, &pointer, 3);
	if (length != int64_t(validated) || length != pointer || !packed_byte_same(converted, PackedByteArray(validated_base)) || !packed_byte_same(converted, pointer_base)) {
		abort();
	}
	if (length == -1) {
		if (!packed_byte_same(converted, before)) {
			abort();
		}
		return;
	}
	if (length < 4 || p_offset < 0 || p_offset + length > before.size() || converted.size() != before.size()) {
		abort();
	}
	for (int64_t i = 0; i < before.size(); i++) {
		if ((i < p_offset || i >= p_offset + length) && converted[i] != before[i]) {
			abort();
		}
	}
	Variant back;
	if (read_value(converted, p_offset, back) != length || back.get_type() != Variant::INT || int64_t(back) != p_value) {
		abort();
	}
	r_array = converted;
}

int64_t read_offset(FuzzByteReader &r_reader, int64_t p_size, int p_width) {
	const uint8_t kind = r_reader.byte();
	switch (kind % 4) {
		case 0:
			return int64_t(kind / 4) % (p_size + 1);
		case 1:
			return p_size - p_width + int64_t(kind / 4) % 3 - 1;
		case 2:
			return -int64_t(kind / 4) - 1;
		default:
			return r_reader.raw<int64_t>();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzByteReader reader{ data, size };
	const int length = reader.byte() % 48;
	PackedByteArray array;
	array.resize(length);
	for (int i = 0; i < length; i++) {
		array.ptrw()[i] = reader.byte();
	}
	MethodEntries *table = entries();

	for (int step = 0; step < 16 && reader.pos < reader.size; step++) {
		const uint8_t choice = reader.byte();
		// One choice in twelve works on a whole value instead of a number.
		if ((choice >> 1) % (METHOD_COUNT + 1) == METHOD_COUNT) {
			const int64_t offset = read_offset(reader, array.size(), 8);
			const int64_t value = reader.raw<int64_t>();
			if (choice & 1) {
				write_value(array, offset, value);
			} else {
				Variant decoded;
				read_value(array, offset, decoded);
			}
			continue;
		}
		const NumberMethod &method = METHODS[(choice >> 1) % (METHOD_COUNT + 1)];
		const MethodEntries &entry = table[(choice >> 1) % (METHOD_COUNT + 1)];
		const bool encode = choice & 1;
		int64_t offset = read_offset(reader, array.size(), method.width);
		const uint64_t raw_value = reader.raw<uint64_t>();
		const bool inside = offset >= 0 && offset <= array.size() - method.width;
		const PackedByteArray before = array;

		const Variant offset_arg = offset;
		const Variant value_arg = method.is_float ? Variant(std::bit_cast<double>(raw_value)) : Variant(int64_t(raw_value));
		const Variant *args[2] = { &offset_arg, &value_arg };
		double float_value = std::bit_cast<double>(raw_value);
		int64_t int_value = int64_t(raw_value);
		const void *raw_args[2] = { &offset, method.is_float ? (const void *)&float_value : (const void *)&int_value };

		Variant converted_base = before;
		Variant validated_base = before;
		PackedByteArray pointer_base = before;
		Variant converted;
		Callable::CallError error;
		converted_base.callp(encode ? entry.encode_name : entry.decode_name, args, encode ? 2 : 1, converted, error);
		if (error.error != Callable::CallError::CALL_OK) {
			abort();
		}
		if (encode) {
			Variant validated;
			entry.encode_validated(&validated_base, args, 2, &validated);
			entry.encode_pointer(&pointer_base, raw_args, nullptr, 2);
		} else {
			Variant validated = method.is_float ? Variant(0.0) : Variant(0);
			entry.decode_validated(&validated_base, args, 1, &validated);
			uint64_t pointer = 0;
			entry.decode_pointer(&pointer_base, raw_args, &pointer, 1);
			if (bits_of(converted) != bits_of(validated) || bits_of(converted) != pointer) {
				abort();
			}
		}
		const PackedByteArray after = converted_base;
		if (!packed_byte_same(after, PackedByteArray(validated_base)) || !packed_byte_same(after, pointer_base) || after.size() != before.size()) {
			abort();
		}

		if (!encode) {
			if (!packed_byte_same(after, before)) {
				abort();
			}
			if (!inside) {
				if (bits_of(converted) != 0) {
					abort();
				}
				continue;
			}
			const uint64_t stored = load_le(before.ptr() + offset, method.width);
			const int shift = 64 - 8 * method.width;
			if (!method.is_float) {
				const uint64_t expected = method.is_signed ? uint64_t(int64_t(stored << shift) >> shift) : stored;
				if (uint64_t(int64_t(converted)) != expected) {
					abort();
				}
			} else {
				const double value = converted;
				const double expected = method.width == 2 ? half_value(uint16_t(stored)) : method.width == 4 ? double(std::bit_cast<float>(uint32_t(stored))) : std::bit_cast<double>(stored);
				if (std::isnan(expected) ? !std::isnan(value) : (value != expected || std::signbit(value) != std::signbit(expected))) {
					abort();
				}
			}
			continue;
		}

		if (!inside) {
			if (!packed_byte_same(after, before)) {
				abort();
			}
			continue;
		}
		for (int i = 0; i < before.size(); i++) {
			if ((i < offset || i >= offset + method.width) && after[i] != before[i]) {
				abort();
			}
		}
		const uint64_t stored = load_le(after.ptr() + offset, method.width);
		bool ok;
		if (!method.is_float) {
			ok = stored == (method.width == 8 ? raw_value : raw_value & ((uint64_t(1) << (8 * method.width)) - 1));
		} else if (method.width == 2) {
			ok = half_holds(uint16_t(stored), float_value);
		} else if (method.width == 4) {
			const float single = float(float_value);
			ok = std::isnan(single) ? std::isnan(std::bit_cast<float>(uint32_t(stored))) : stored == std::bit_cast<uint32_t>(single);
		} else {
			ok = stored == raw_value;
		}
		if (!ok) {
			abort();
		}
		array = after;
	}
	return 0;
}
