#pragma once

// PacketPeer: whole packets in and out, with engine values carried one per packet. PacketPeerStream
// frames packets over a stream peer as a 32-bit little-endian length followed by the payload.

#include "core/io/byte_ring.h"
#include "core/io/stream_peer.h"
#include "core/object/class_db.h"

class PacketPeer : public RefCounted {
	OVCLASS(PacketPeer, RefCounted);

	Variant _bnd_get_var(bool p_allow_objects = false);
	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const { return last_get_error; }

	Error last_get_error = OK;
	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const = 0;
	// The bytes stay the peer's and are valid until its next operation.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_buffer(Vector<uint8_t> &r_buffer);
	virtual Error put_packet_buffer(const Vector<uint8_t> &p_buffer);
	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const { return encode_buffer_max_size; }
};

// A packet peer whose operations a script or a native extension class supplies.
class PacketPeerExtension : public PacketPeer {
	OVCLASS(PacketPeerExtension, PacketPeer);

	OVVirtual get_packet_override{ "_get_packet" };
	OVVirtual put_packet_override{ "_put_packet" };
	OVVirtual get_available_packet_count_override{ "_get_available_packet_count" };
	OVVirtual get_max_packet_size_override{ "_get_max_packet_size" };

	static MethodInfo _describe_get_packet();
	static MethodInfo _describe_put_packet();
	static MethodInfo _describe_get_available_packet_count();
	static MethodInfo _describe_get_max_packet_size();

	int _required_int(OVVirtual &p_virtual, MethodInfo (*p_describe)(), bool &r_reported) const;

protected:
	static void _bind_methods() {}

public:
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;
};

class PacketPeerStream : public PacketPeer {
	OVCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	mutable ByteRing ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;

	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const { return peer; }
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const { return input_buffer.size() - 4; }
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const { return output_buffer.size() - 4; }

	PacketPeerStream();
};
