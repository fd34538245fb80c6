#pragma once

// MultiplayerAPI: the high-level multiplayer interface the scene tree hands out per subtree. It knows
// this peer's id, performs remote calls of object methods and accepts per-object configurations.
// Implementations are chosen by name: `create_default_interface` makes the class named as the
// default, or a MultiplayerAPIExtension, which answers as an interface with nothing connected
// (poll succeeds, this peer is the server, id 1, and remote calls and configurations are
// unavailable). Peers, packets and the scene multiplayer build on this.

#include "core/object/ref_counted.h"

class MultiplayerAPI : public RefCounted {
	OVCLASS(MultiplayerAPI, RefCounted);

	static inline StringName default_interface;

protected:
	static void _bind_methods();

public:
	enum RPCMode {
		RPC_MODE_DISABLED,
		RPC_MODE_ANY_PEER,
		RPC_MODE_AUTHORITY,
	};

	static void set_default_interface(const StringName &p_interface);
	static StringName get_default_interface() { return default_interface; }
	static Ref<MultiplayerAPI> create_default_interface();

	virtual Error poll() = 0;
	virtual int get_unique_id() = 0;
	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) = 0;
	virtual int get_remote_sender_id() = 0;
	virtual Error object_configuration_add(Object *p_obj, Variant p_config) = 0;
	virtual Error object_configuration_remove(Object *p_obj, Variant p_config) = 0;

	bool is_server() { return get_unique_id() == 1; }
};

class MultiplayerAPIExtension : public MultiplayerAPI {
	OVCLASS(MultiplayerAPIExtension, MultiplayerAPI);

public:
	virtual Error poll() override { return OK; }
	virtual int get_unique_id() override { return 1; }
	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override { return ERR_UNAVAILABLE; }
	virtual int get_remote_sender_id() override { return 0; }
	virtual Error object_configuration_add(Object *p_obj, Variant p_config) override { return ERR_UNAVAILABLE; }
	virtual Error object_configuration_remove(Object *p_obj, Variant p_config) override { return ERR_UNAVAILABLE; }
};

VARIANT_ENUM_CAST(MultiplayerAPI::RPCMode);
