#include "core/io/stream_peer.h"

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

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

void StreamPeer::put_8(int8_t p_val) { _put_int<uint8_t>((uint8_t)p_val); }
void StreamPeer::put_u8(uint8_t p_val) { _put_int<uint8_t>(p_val); }
void StreamPeer::put_16(int16_t p_val) { _put_int<uint16_t>((uint16_t)p_val); }
void StreamPeer::put_u16(uint16_t p_val) { _put_int<uint16_t>(p_val); }
void StreamPeer::put_32(int32_t p_val) { _put_int<uint32_t>((uint32_t)p_val); }
void StreamPeer::put_u32(uint32_t p_val) { _put_int<uint32_t>(p_val); }
void StreamPeer::put_64(int64_t p_val) { _put_int<uint64_t>((uint64_t)p_val); }
void StreamPeer::put_u64(uint64_t p_val) { _put_int<uint64_t>(p_val); }

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32((uint32_t)cs.length());
	put_data((const uint8_t *)cs.get_data(), cs.length());
}

int8_t StreamPeer::get_8() { return (int8_t)_get_int<uint8_t>(); }
uint8_t StreamPeer::get_u8() { return _get_int<uint8_t>(); }
int16_t StreamPeer::get_16() { return (int16_t)_get_int<uint16_t>(); }
uint16_t StreamPeer::get_u16() { return _get_int<uint16_t>(); }
int32_t StreamPeer::get_32() { return (int32_t)_get_int<uint32_t>(); }
uint32_t StreamPeer::get_u32() { return _get_int<uint32_t>(); }
int64_t StreamPeer::get_64() { return (int64_t)_get_int<uint64_t>(); }
uint64_t StreamPeer::get_u64() { return _get_int<uint64_t>(); }

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	// The length is the peer's claim: the buffer grows as the bytes arrive, a bounded step at a time, so
	// four bytes claiming two gigabytes cost no more memory than what the peer really sends.
	static constexpr int STRING_READ_STEP = 65536;
	Vector<uint8_t> buf;
	for (int received = 0; received < p_bytes;) {
		const int step = p_bytes - received < STRING_READ_STEP ? p_bytes - received : STRING_READ_STEP;
		ERR_FAIL_COND_V(buf.resize(received + step) != OK, String());
		ERR_FAIL_COND_V(get_data(buf.ptrw() + received, step) != OK, String());
		received += step;
	}

	String ret;
	ret.parse_utf8((const char *)buf.ptr(), buf.size());
	return ret;
}
