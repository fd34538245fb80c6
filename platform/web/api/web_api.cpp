#include "platform/web/api/web_api.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"

namespace {

JavaScriptBridge *javascript_bridge = nullptr;

} // namespace

Variant JavaScriptBridge::_create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
	} else if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING;
	}
	// An Object value holding no object, whatever was asked.
	return Variant(Ref<JavaScriptObject>());
}

JavaScriptBridge::JavaScriptBridge() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "JavaScriptBridge singleton already exist.");
	singleton = this;
}

JavaScriptBridge::~JavaScriptBridge() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void JavaScriptBridge::_bind_methods() {
	ClassDB::bind_method(D_METHOD("eval", "code", "use_global_execution_context"), &JavaScriptBridge::eval, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_interface", "interface"), &JavaScriptBridge::get_interface);
	ClassDB::bind_method(D_METHOD("create_callback", "callable"), &JavaScriptBridge::create_callback);
	ClassDB::bind_method(D_METHOD("is_js_buffer", "javascript_object"), &JavaScriptBridge::is_js_buffer);
	ClassDB::bind_method(D_METHOD("js_buffer_to_packed_byte_array", "javascript_buffer"), &JavaScriptBridge::js_buffer_to_packed_byte_array);
	MethodInfo create_object("create_object", PropertyInfo(Variant::STRING, "object"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "create_object", &JavaScriptBridge::_create_object_bind, create_object, Vector<Variant>(), true);
	ClassDB::bind_method(D_METHOD("download_buffer", "buffer", "name", "mime"), &JavaScriptBridge::download_buffer, DEFVAL("application/octet-stream"));
	ClassDB::bind_method(D_METHOD("pwa_needs_update"), &JavaScriptBridge::pwa_needs_update);
	ClassDB::bind_method(D_METHOD("pwa_update"), &JavaScriptBridge::pwa_update);
	ClassDB::bind_method(D_METHOD("force_fs_sync"), &JavaScriptBridge::force_fs_sync);
	ADD_SIGNAL(MethodInfo("pwa_update_available"));
}

void register_web_api() {
	ClassDB::register_abstract_class<JavaScriptObject>();
	ClassDB::register_abstract_class<JavaScriptBridge>();
	javascript_bridge = memnew(JavaScriptBridge);
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaScriptBridge", javascript_bridge));
}

void unregister_web_api() {
	// The name goes with the object, so that nothing can reach the freed bridge by it.
	if (Engine::get_singleton() && Engine::get_singleton()->has_singleton("JavaScriptBridge")) {
		Engine::get_singleton()->remove_singleton("JavaScriptBridge");
	}
	JavaScriptBridge *bridge = javascript_bridge;
	javascript_bridge = nullptr;
	memdelete(bridge);
}
