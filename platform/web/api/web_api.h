#pragma once

// The Web bridge classes, registered so that scripts written for that platform load here. None of them
// reaches JavaScript: every method answers an empty value, null or a fixed error, or does nothing.

#include "core/object/ref_counted.h"

class JavaScriptObject : public RefCounted {
	OVCLASS(JavaScriptObject, RefCounted);

protected:
	static void _bind_methods() {}
};

class JavaScriptBridge : public Object {
	OVCLASS(JavaScriptBridge, Object);

	static inline JavaScriptBridge *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static JavaScriptBridge *get_singleton() { return singleton; }

	Variant eval(const String &p_code, bool p_use_global_exec_context = false) { return Variant(); }
	Ref<JavaScriptObject> get_interface(const String &p_interface) { return Ref<JavaScriptObject>(); }
	Ref<JavaScriptObject> create_callback(const Callable &p_callable) { return Ref<JavaScriptObject>(); }
	bool is_js_buffer(Ref<JavaScriptObject> p_js_obj) { return false; }
	PackedByteArray js_buffer_to_packed_byte_array(Ref<JavaScriptObject> p_js_obj) { return PackedByteArray(); }
	Variant _create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void download_buffer(Vector<uint8_t> p_arr, const String &p_name, const String &p_mime = "application/octet-stream") {}
	bool pwa_needs_update() const { return false; }
	Error pwa_update() { return ERR_UNAVAILABLE; }
	void force_fs_sync() {}

	JavaScriptBridge();
	~JavaScriptBridge() override;
};

void register_web_api();
void unregister_web_api();
