#pragma once

// The Android bridge classes, registered so that scripts written for that platform load here. None of
// them reaches Java: every method answers an empty value, null or does nothing.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/typed_array.h"

class JavaClass : public RefCounted {
	OVCLASS(JavaClass, RefCounted);

protected:
	static void _bind_methods();

public:
	// Every by-name call answers nil without an error.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	String get_java_class_name() const { return String(); }
	TypedArray<Dictionary> get_java_method_list() const { return TypedArray<Dictionary>(); }
	Ref<JavaClass> get_java_parent_class() const { return Ref<JavaClass>(); }
};

class JavaObject : public RefCounted {
	OVCLASS(JavaObject, RefCounted);

protected:
	static void _bind_methods();

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	Ref<JavaClass> get_java_class() const { return Ref<JavaClass>(); }
};

class JavaClassWrapper : public Object {
	OVCLASS(JavaClassWrapper, Object);

	Ref<JavaObject> exception;

protected:
	static void _bind_methods();

public:
	// The newest instance; when it goes, the one made at registration again.
	static JavaClassWrapper *get_singleton();

	Ref<JavaClass> wrap(const String &p_class) { return Ref<JavaClass>(); }
	Ref<JavaObject> get_exception() { return exception; }

	JavaClassWrapper();
	~JavaClassWrapper() override;
};

// A singleton that would forward calls to a Java object; here it has no target, so every call takes
// the ordinary dispatch.
class JNISingleton : public Object {
	OVCLASS(JNISingleton, Object);

	HashMap<StringName, Vector<Variant::Type>> method_map;
	Ref<RefCounted> wrapped_object;

protected:
	static void _bind_methods() {}

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
};

void register_android_api();
void unregister_android_api();
