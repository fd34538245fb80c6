#include "core/io/packet_peer.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/marshalls.h"

#include <atomic>
#include <cstring>

/* PacketPeer */

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = (int)next_power_of_2((uint32_t)p_max_size);
	encode_buffer.clear();
}

Error PacketPeer::get_packet_buffer(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}
	r_buffer.resize(buffer_size);
	if (buffer_size == 0) {
		return OK;
	}
	memcpy(r_buffer.ptrw(), buffer, buffer_size);
	return OK;
}

Error PacketPeer::put_packet_buffer(const Vector<uint8_t> &p_buffer) {
	const int len = p_buffer.size();
	if (len == 0) {
		return OK;
	}
	return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}
	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects);
	if (err) {
		return err;
	}
	if (len == 0) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (encode_buffer.size() < len) {
		encode_buffer.clear();
		encode_buffer.resize((int)next_power_of_2((uint32_t)len));
	}
	err = encode_variant(p_packet, encode_buffer.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");
	return put_packet(encode_buffer.ptr(), len);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	const Error err = get_var(var, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_buffer(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	last_get_error = get_packet_buffer(raw);
	return raw;
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("put_var", "var", "full_objects"), &PacketPeer::put_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(D_METHOD("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(D_METHOD("get_packet_error"), &PacketPeer::_get_packet_error);
	ClassDB::bind_method(D_METHOD("get_available_packet_count"), &PacketPeer::get_available_packet_count);
	ClassDB::bind_method(D_METHOD("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

/* PacketPeerExtension */

static constexpr int PACKET_PEER_METADATA_INT32 = 3;

static PropertyInfo _packet_peer_error_info() {
	return PropertyInfo(Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
}

MethodInfo PacketPeerExtension::_describe_get_packet() {
	MethodInfo mi("_get_packet", PropertyInfo(Variant::INT, "r_buffer", PROPERTY_HINT_INT_IS_POINTER, "const uint8_t *"), PropertyInfo(Variant::INT, "r_buffer_size", PROPERTY_HINT_INT_IS_POINTER, "int32_t"));
	mi.flags = METHOD_FLAG_VIRTUAL;
	mi.return_val = _packet_peer_error_info();
	return mi;
}

MethodInfo PacketPeerExtension::_describe_put_packet() {
	MethodInfo mi("_put_packet", PropertyInfo(Variant::INT, "p_buffer", PROPERTY_HINT_INT_IS_POINTER, "const uint8_t"), PropertyInfo(Variant::INT, "p_buffer_size"));
	mi.flags = METHOD_FLAG_VIRTUAL;
	mi.return_val = _packet_peer_error_info();
	mi.arguments_metadata.push_back(0);
	mi.arguments_metadata.push_back(PACKET_PEER_METADATA_INT32);
	return mi;
}

static MethodInfo _packet_peer_int_getter(const char *p_name) {
	MethodInfo mi(p_name);
	mi.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
	mi.return_val = PropertyInfo(Variant::INT, "");
	mi.return_val_metadata = PACKET_PEER_METADATA_INT32;
	return mi;
}

MethodInfo PacketPeerExtension::_describe_get_available_packet_count() { return _packet_peer_int_getter("_get_available_packet_count"); }
MethodInfo PacketPeerExtension::_describe_get_max_packet_size() { return _packet_peer_int_getter("_get_max_packet_size"); }

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	static std::atomic<bool> warned = false;
	int64_t result = FAILED;
	if (get_packet_override.call(this, &get_class_static, &_describe_get_packet, result, (int64_t)(intptr_t)r_buffer, (int64_t)(intptr_t)&r_buffer_size)) {
		return (Error)result;
	}
	if (!warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	static std::atomic<bool> warned = false;
	int64_t result = FAILED;
	if (put_packet_override.call(this, &get_class_static, &_describe_put_packet, result, (int64_t)(intptr_t)p_buffer, (int64_t)p_buffer_size)) {
		return (Error)result;
	}
	if (!warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int PacketPeerExtension::_required_int(OVVirtual &p_virtual, MethodInfo (*p_describe)(), bool &r_reported) const {
	int64_t result = 0;
	if (p_virtual.call(this, &get_class_static, p_describe, result)) {
		return (int)result;
	}
	if (!r_reported) {
		r_reported = true;
		ERR_PRINT("Required virtual method " + get_class() + "::" + String(p_virtual.get_name()) + " must be overridden before calling.");
	}
	return 0;
}

int PacketPeerExtension::get_available_packet_count() const {
	static bool reported = false;
	// The override records cache their lookup; calling through them changes nothing visible.
	return _required_int(const_cast<OVVirtual &>(get_available_packet_count_override), &_describe_get_available_packet_count, reported);
}

int PacketPeerExtension::get_max_packet_size() const {
	static bool reported = false;
	return _required_int(const_cast<OVVirtual &>(get_max_packet_size_override), &_describe_get_max_packet_size, reported);
}

/* PacketPeerStream */

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	const Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err) {
		return err;
	}
	if (read == 0) {
		return OK;
	}
	const int w = ring_buffer.write(input_buffer.ptr(), read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	return OK;
}

static uint32_t _packet_peer_stream_length(const uint8_t *p_bytes) {
	return (uint32_t)p_bytes[0] | ((uint32_t)p_bytes[1] << 8) | ((uint32_t)p_bytes[2] << 16) | ((uint32_t)p_bytes[3] << 24);
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();

	uint32_t remaining = (uint32_t)ring_buffer.data_left();
	int ofs = 0;
	int count = 0;
	while (remaining >= 4) {
		uint8_t lbuf[4];
		ring_buffer.peek(lbuf, ofs, 4);
		const uint32_t len = _packet_peer_stream_length(lbuf);
		remaining -= 4;
		ofs += 4;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		ofs += len;
		count++;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	const int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t lbuf[4];
	ring_buffer.peek(lbuf, 0, 4);
	const uint32_t len = _packet_peer_stream_length(lbuf);
	// Compared unsigned: a length of 2^31 or more can never be buffered and is refused here.
	ERR_FAIL_COND_V(len > (uint32_t)(remaining - 4), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V((uint32_t)input_buffer.size() < len, ERR_UNAVAILABLE);

	ring_buffer.read(lbuf, 4);
	ring_buffer.read(input_buffer.ptrw(), (int)len);

	*r_buffer = input_buffer.ptr();
	r_buffer_size = (int)len;
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_buffer_size + 4 > output_buffer.size(), ERR_INVALID_PARAMETER);

	uint8_t *out = output_buffer.ptrw();
	out[0] = (uint8_t)p_buffer_size;
	out[1] = (uint8_t)(p_buffer_size >> 8);
	out[2] = (uint8_t)(p_buffer_size >> 16);
	out[3] = (uint8_t)(p_buffer_size >> 24);
	memcpy(&out[4], p_buffer, p_buffer_size);
	return peer->put_data(output_buffer.ptr(), p_buffer_size + 4);
}

int PacketPeerStream::get_max_packet_size() const {
	return output_buffer.size();
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		ring_buffer.discard(ring_buffer.data_left());
	}
	peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const uint32_t size = next_power_of_2((uint32_t)p_max_size + 4);
	ring_buffer.resize((int)nearest_shift(size) - 1);
	input_buffer.resize((int)size);
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	output_buffer.resize((int)next_power_of_2((uint32_t)p_max_size + 4));
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}

PacketPeerStream::PacketPeerStream() {
	int64_t po2 = 16;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("network/limits/packet_peer_stream/max_buffer_po2")) {
		po2 = settings->get_setting_with_override("network/limits/packet_peer_stream/max_buffer_po2");
	}
	// Positions and masks of the ring are 32-bit: larger powers cannot be represented.
	po2 = CLAMP(po2, (int64_t)0, (int64_t)30);
	ring_buffer.resize((int)po2);
	input_buffer.resize(1 << po2);
	output_buffer.resize(1 << po2);
}
