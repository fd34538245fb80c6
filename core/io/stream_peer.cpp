#include "core/io/stream_peer.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/vector.h"

#include <atomic>
#include <cstring>

template <typename T>
void StreamPeer::_put_int(T p_val) {
	uint8_t buf[sizeof(T)];
	uint64_t bits = (uint64_t)p_val;
	for (size_t i = 0; i < sizeof(T); i++) {
		buf[big_endian ? sizeof(T) - 1 - i : i] = (uint8_t)(bits >> (8 * i));
	}
	put_data(buf, sizeof(T));
}

template <typename T>
T StreamPeer::_get_int() {
	// Whatever does not arrive reads as zero bytes.
	uint8_t buf[sizeof(T)] = {};
	get_data(buf, sizeof(T));
	uint64_t bits = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		bits |= (uint64_t)buf[big_endian ? sizeof(T) - 1 - i : i] << (8 * i);
	}
	return (T)bits;
}

uint16_t StreamPeer::float_to_half_bits(float p_val) {
	uint32_t bits;
	memcpy(&bits, &p_val, 4);
	const uint32_t sign = (bits >> 31) << 15;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		return (uint16_t)(sign | 0x7C00 | ((exponent == 255 && mantissa != 0) ? 0x03FF : 0));
	}
	if (exponent <= 112) {
		return 0;
	}
	return (uint16_t)(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

float StreamPeer::half_bits_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half >> 15) << 31;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | (255u << 23) | (mantissa << 13);
	} else if (exponent != 0) {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	} else if (mantissa == 0) {
		bits = sign;
	} else {
		int shifts = 0;
		while (!(mantissa & 0x400)) {
			mantissa <<= 1;
			shifts++;
		}
		bits = sign | ((uint32_t)(113 - shifts) << 23) | ((mantissa & 0x3FF) << 13);
	}
	float ret;
	memcpy(&ret, &bits, 4);
	return ret;
}

void StreamPeer::put_8(int8_t p_val) { _put_int<uint8_t>((uint8_t)p_val); }
void StreamPeer::put_u8(uint8_t p_val) { _put_int<uint8_t>(p_val); }
void StreamPeer::put_16(int16_t p_val) { _put_int<uint16_t>((uint16_t)p_val); }
void StreamPeer::put_u16(uint16_t p_val) { _put_int<uint16_t>(p_val); }
void StreamPeer::put_32(int32_t p_val) { _put_int<uint32_t>((uint32_t)p_val); }
void StreamPeer::put_u32(uint32_t p_val) { _put_int<uint32_t>(p_val); }
void StreamPeer::put_64(int64_t p_val) { _put_int<uint64_t>((uint64_t)p_val); }
void StreamPeer::put_u64(uint64_t p_val) { _put_int<uint64_t>(p_val); }
void StreamPeer::put_half(float p_val) { _put_int<uint16_t>(float_to_half_bits(p_val)); }

void StreamPeer::put_float(float p_val) {
	uint32_t bits;
	memcpy(&bits, &p_val, 4);
	_put_int<uint32_t>(bits);
}

void StreamPeer::put_double(double p_val) {
	uint64_t bits;
	memcpy(&bits, &p_val, 8);
	_put_int<uint64_t>(bits);
}

void StreamPeer::put_string(const String &p_string) {
	const CharString cs = p_string.ascii();
	put_u32((uint32_t)cs.length());
	put_data((const uint8_t *)cs.get_data(), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32((uint32_t)cs.length());
	put_data((const uint8_t *)cs.get_data(), cs.length());
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Vector<uint8_t> buf;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	buf.resize(len);
	put_32(len);
	encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	put_data(buf.ptr(), buf.size());
}

int8_t StreamPeer::get_8() { return (int8_t)_get_int<uint8_t>(); }
uint8_t StreamPeer::get_u8() { return _get_int<uint8_t>(); }
int16_t StreamPeer::get_16() { return (int16_t)_get_int<uint16_t>(); }
uint16_t StreamPeer::get_u16() { return _get_int<uint16_t>(); }
int32_t StreamPeer::get_32() { return (int32_t)_get_int<uint32_t>(); }
uint32_t StreamPeer::get_u32() { return _get_int<uint32_t>(); }
int64_t StreamPeer::get_64() { return (int64_t)_get_int<uint64_t>(); }
uint64_t StreamPeer::get_u64() { return _get_int<uint64_t>(); }
float StreamPeer::get_half() { return half_bits_to_float(_get_int<uint16_t>()); }

float StreamPeer::get_float() {
	const uint32_t bits = _get_int<uint32_t>();
	float ret;
	memcpy(&ret, &bits, 4);
	return ret;
}

double StreamPeer::get_double() {
	const uint64_t bits = _get_int<uint64_t>();
	double ret;
	memcpy(&ret, &bits, 8);
	return ret;
}

Error StreamPeer::_get_announced(Vector<uint8_t> &r_buffer, int p_bytes) {
	static constexpr int READ_STEP = 65536;
	r_buffer.clear();
	for (int received = 0; received < p_bytes;) {
		const int step = p_bytes - received < READ_STEP ? p_bytes - received : READ_STEP;
		Error err = r_buffer.resize(received + step);
		if (err == OK) {
			err = get_data(r_buffer.ptrw() + received, step);
		}
		if (err != OK) {
			r_buffer.clear();
			return err;
		}
		received += step;
	}
	return OK;
}

String StreamPeer::get_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<uint8_t> buf;
	const Error err = _get_announced(buf, p_bytes);
	ERR_FAIL_COND_V(err != OK, String());
	// Latin-1 up to the first zero byte; the rest was consumed all the same.
	const uint8_t *bytes = buf.ptr();
	int len = 0;
	while (len < buf.size() && bytes[len] != 0) {
		len++;
	}
	String ret;
	ret.parse_latin1(StrRange<char>((const char *)bytes, len));
	return ret;
}

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<uint8_t> buf;
	const Error err = _get_announced(buf, p_bytes);
	ERR_FAIL_COND_V(err != OK, String());
	String ret;
	ret.parse_utf8((const char *)buf.ptr(), buf.size());
	return ret;
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	Vector<uint8_t> var;
	Error err = len < 0 ? ERR_INVALID_DATA : _get_announced(var, len);
	ERR_FAIL_COND_V(err != OK, Variant());

	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = p_data.size();
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = p_data.size();
	if (len == 0) {
		ret.push_back(OK);
		ret.push_back(0);
		return ret;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	ret.push_back(err);
	ret.push_back(sent);
	return ret;
}

Array StreamPeer::_get_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	const Error err = get_data(data.ptrw(), p_bytes);
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		data.clear();
	} else if (received != data.size()) {
		data.resize(received);
	}
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);
	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);
	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);
	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::put_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::get_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::get_var, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// ---- StreamPeerExtension ----

// Argument metadata of the virtuals' descriptions, which feed the extension lookup's hash.
static constexpr int STREAM_PEER_METADATA_NONE = 0;
static constexpr int STREAM_PEER_METADATA_INT32 = 3;

static PropertyInfo _stream_peer_pointer_info(const char *p_name, const char *p_pointee) {
	return PropertyInfo(Variant::INT, p_name, PROPERTY_HINT_INT_IS_POINTER, p_pointee);
}

static MethodInfo _stream_peer_byte_virtual(const char *p_name, const char *p_pointee, const char *p_count_name) {
	MethodInfo mi(p_name, _stream_peer_pointer_info("r_buffer", p_pointee), PropertyInfo(Variant::INT, "r_bytes"), _stream_peer_pointer_info(p_count_name, "int32_t"));
	mi.flags = METHOD_FLAG_VIRTUAL;
	mi.return_val = PropertyInfo(Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
	mi.arguments_metadata.push_back(STREAM_PEER_METADATA_NONE);
	mi.arguments_metadata.push_back(STREAM_PEER_METADATA_INT32);
	mi.arguments_metadata.push_back(STREAM_PEER_METADATA_NONE);
	return mi;
}

MethodInfo StreamPeerExtension::_describe_get_data() { return _stream_peer_byte_virtual("_get_data", "uint8_t", "r_received"); }
MethodInfo StreamPeerExtension::_describe_get_partial_data() { return _stream_peer_byte_virtual("_get_partial_data", "uint8_t", "r_received"); }
MethodInfo StreamPeerExtension::_describe_put_data() { return _stream_peer_byte_virtual("_put_data", "const uint8_t", "r_sent"); }
MethodInfo StreamPeerExtension::_describe_put_partial_data() { return _stream_peer_byte_virtual("_put_partial_data", "const uint8_t", "r_sent"); }

MethodInfo StreamPeerExtension::_describe_get_available_bytes() {
	MethodInfo mi("_get_available_bytes");
	mi.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
	mi.return_val = PropertyInfo(Variant::INT, "");
	mi.return_val_metadata = STREAM_PEER_METADATA_INT32;
	return mi;
}

// Forwards one byte operation; a missing override is told once per process per operation.
static Error _stream_peer_forward(const Object *p_object, OVVirtual &p_virtual, MethodInfo (*p_describe)(), std::atomic<bool> &r_warned, const void *p_data, int p_bytes, int *r_count) {
	int64_t result = FAILED;
	if (p_virtual.call(p_object, &StreamPeerExtension::get_class_static, p_describe, result, (int64_t)(intptr_t)p_data, (int64_t)p_bytes, (int64_t)(intptr_t)r_count)) {
		return (Error)result;
	}
	if (!r_warned.exchange(true)) {
		WARN_PRINT("StreamPeerExtension::" + String(p_virtual.get_name()) + " is unimplemented!");
	}
	return FAILED;
}

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	static std::atomic<bool> warned = false;
	int sent = 0;
	return _stream_peer_forward(this, put_data_override, &_describe_put_data, warned, p_data, p_bytes, &sent);
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	static std::atomic<bool> warned = false;
	return _stream_peer_forward(this, put_partial_data_override, &_describe_put_partial_data, warned, p_data, p_bytes, &r_sent);
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	static std::atomic<bool> warned = false;
	int received = 0;
	return _stream_peer_forward(this, get_data_override, &_describe_get_data, warned, p_buffer, p_bytes, &received);
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	static std::atomic<bool> warned = false;
	return _stream_peer_forward(this, get_partial_data_override, &_describe_get_partial_data, warned, p_buffer, p_bytes, &r_received);
}

int StreamPeerExtension::get_available_bytes() const {
	static std::atomic<bool> reported = false;
	int64_t result = 0;
	// The override record is the object's own cache of the lookup, not part of its visible state.
	OVVirtual &virt = const_cast<OVVirtual &>(get_available_bytes_override);
	if (virt.call(this, &get_class_static, &_describe_get_available_bytes, result)) {
		return (int)result;
	}
	if (!reported.exchange(true)) {
		ERR_PRINT("Required virtual method " + get_class() + "::_get_available_bytes must be overridden before calling.");
	}
	return 0;
}
