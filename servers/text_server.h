#pragma once

// The text server interface as start-up uses it: a named server with a feature mask and optional
// support data, and the manager that holds the servers and the primary one. Shaping and fonts join
// with the text subsystem; until then the one server is the "Dummy" one, which shapes nothing.

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class TextServer : public RefCounted {
	OVCLASS(TextServer, RefCounted);

public:
	enum Feature {
		FEATURE_USE_SUPPORT_DATA = 1 << 12,
	};

	virtual String get_name() const = 0;
	virtual int64_t get_features() const = 0;
	bool has_feature(Feature p_feature) const { return (get_features() & p_feature) != 0; }
	virtual String get_support_data_filename() const { return String(); }
	virtual bool load_support_data(const String &p_filename) { return false; }
	// Frees what the server keeps for the texts and fonts it made.
	virtual void cleanup() {}
};

class TextServerDummy : public TextServer {
	OVCLASS(TextServerDummy, TextServer);

public:
	String get_name() const override { return "Dummy"; }
	int64_t get_features() const override { return 0; }
};

class TextServerManager : public Object {
	OVCLASS(TextServerManager, Object);

	static inline TextServerManager *singleton = nullptr;

	Vector<Ref<TextServer>> interfaces;
	Ref<TextServer> primary_interface;

public:
	static TextServerManager *get_singleton() { return singleton; }

	// Appends a server; one already in the list is refused.
	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const { return interfaces.size(); }
	Ref<TextServer> get_interface(int p_index) const;
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const { return primary_interface; }

	TextServerManager();
	~TextServerManager() override;
};
