#include "platform/android/api/android_api.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"

namespace {

JavaClassWrapper *java_class_wrapper = nullptr;
JavaClassWrapper *java_class_wrapper_current = nullptr;

} // namespace

Variant JavaClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return Variant();
}

void JavaClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class_name"), &JavaClass::get_java_class_name);
	ClassDB::bind_method(D_METHOD("get_java_method_list"), &JavaClass::get_java_method_list);
	ClassDB::bind_method(D_METHOD("get_java_parent_class"), &JavaClass::get_java_parent_class);
}

Variant JavaObject::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return Variant();
}

void JavaObject::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class"), &JavaObject::get_java_class);
}

JavaClassWrapper *JavaClassWrapper::get_singleton() {
	return java_class_wrapper_current;
}

JavaClassWrapper::JavaClassWrapper() {
	java_class_wrapper_current = this;
}

JavaClassWrapper::~JavaClassWrapper() {
	// A script-made wrapper hands the pointer back to the registered one rather than leave it dangling.
	if (java_class_wrapper_current == this) {
		java_class_wrapper_current = this == java_class_wrapper ? nullptr : java_class_wrapper;
	}
}

void JavaClassWrapper::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wrap", "name"), &JavaClassWrapper::wrap);
	ClassDB::bind_method(D_METHOD("get_exception"), &JavaClassWrapper::get_exception);
}

Variant JNISingleton::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const Vector<Variant::Type> *types = wrapped_object.is_valid() ? method_map.getptr(p_method) : nullptr;
	bool forward = types && types->size() == p_argcount;
	for (int i = 0; forward && i < p_argcount; i++) {
		forward = Variant::can_convert(p_args[i]->get_type(), (*types)[i]);
	}
	if (!forward) {
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	return wrapped_object->callp(p_method, p_args, p_argcount, r_error);
}

void register_android_api() {
	java_class_wrapper = memnew(JavaClassWrapper);
	ClassDB::register_class<JNISingleton>();
	ClassDB::register_class<JavaClass>();
	ClassDB::register_class<JavaObject>();
	ClassDB::register_class<JavaClassWrapper>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaClassWrapper", java_class_wrapper));
}

void unregister_android_api() {
	// The name goes with the object, so that nothing can reach the freed wrapper by it.
	if (Engine::get_singleton() && Engine::get_singleton()->has_singleton("JavaClassWrapper")) {
		Engine::get_singleton()->remove_singleton("JavaClassWrapper");
	}
	JavaClassWrapper *wrapper = java_class_wrapper;
	java_class_wrapper = nullptr;
	memdelete(wrapper);
}
