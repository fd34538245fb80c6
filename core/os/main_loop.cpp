#include "core/os/main_loop.h"

#include "core/object/class_db.h"

MethodInfo MainLoop::_describe_initialize() {
	MethodInfo info("_initialize");
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

MethodInfo MainLoop::_describe_physics_process() {
	MethodInfo info(PropertyInfo(Variant::BOOL, ""), "_physics_process", PropertyInfo(Variant::FLOAT, "delta"));
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

MethodInfo MainLoop::_describe_process() {
	MethodInfo info(PropertyInfo(Variant::BOOL, ""), "_process", PropertyInfo(Variant::FLOAT, "delta"));
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

MethodInfo MainLoop::_describe_finalize() {
	MethodInfo info("_finalize");
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

void MainLoop::_bind_methods() {
	BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	BIND_CONSTANT(NOTIFICATION_CRASH);
	BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);

	ADD_SIGNAL(MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

void MainLoop::initialize() {
	initialize_override.call_no_result(this, &get_class_static, &_describe_initialize);
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	physics_process_override.call(this, &get_class_static, &_describe_physics_process, quit, p_time);
	return quit;
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	process_override.call(this, &get_class_static, &_describe_process, quit, p_time);
	return quit;
}

void MainLoop::finalize() {
	finalize_override.call_no_result(this, &get_class_static, &_describe_finalize);
	if (get_script().get_type() != Variant::NIL) {
		set_script(Variant());
	}
}
