#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"

namespace {

void profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void profiler_add(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add(p_data);
}

void profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace

MethodInfo EngineProfiler::_describe_toggle() {
	return MethodInfo("_toggle", PropertyInfo(Variant::BOOL, "enable"), PropertyInfo(Variant::ARRAY, "options"));
}

MethodInfo EngineProfiler::_describe_add_frame() {
	return MethodInfo("_add_frame", PropertyInfo(Variant::ARRAY, "data"));
}

MethodInfo EngineProfiler::_describe_tick() {
	return MethodInfo("_tick", PropertyInfo(Variant::FLOAT, "frame_time"), PropertyInfo(Variant::FLOAT, "process_time"), PropertyInfo(Variant::FLOAT, "physics_time"), PropertyInfo(Variant::FLOAT, "physics_frame_time"));
}

// The script methods return nothing; the result slot only satisfies the call's form.
void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	bool unused = false;
	toggle_override.call(this, &get_class_static, &_describe_toggle, unused, p_enable, p_opts);
}

void EngineProfiler::add(const Array &p_data) {
	bool unused = false;
	add_override.call(this, &get_class_static, &_describe_add_frame, unused, p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	bool unused = false;
	tick_override.call(this, &get_class_static, &_describe_tick, unused, p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	// Keeping a taken name would make a later unbind remove the other profiler's entry.
	ERR_FAIL_COND_V_MSG(EngineDebugger::has_profiler(p_name), ERR_ALREADY_IN_USE, vformat("Profiler already registered: '%s'.", p_name));
	bound_name = p_name;
	EngineDebugger::register_profiler(p_name, EngineDebugger::Profiler(this, &profiler_toggle, &profiler_add, &profiler_tick));
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(bound_name);
	bound_name = String();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
