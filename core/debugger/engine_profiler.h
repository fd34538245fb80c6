#pragma once

// A profiler that any object, a script included, can be: bound under a name, it receives the
// debugger registry's switch, frame-data and tick calls in its three virtual operations, which by
// default hand them to the script's "_toggle", "_add_frame" and "_tick" (or a native extension's).

#include "core/object/ref_counted.h"
#include "core/object/ovvirtual.h"

class EngineProfiler : public RefCounted {
	OVCLASS(EngineProfiler, RefCounted);

	String bound_name;

	OVVirtual toggle_override { "_toggle" };
	OVVirtual add_override { "_add_frame" };
	OVVirtual tick_override { "_tick" };

	static MethodInfo _describe_toggle();
	static MethodInfo _describe_add_frame();
	static MethodInfo _describe_tick();

protected:
	static void _bind_methods() {}

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !bound_name.is_empty(); }

	~EngineProfiler() override;
};
