#include "main/performance.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"
#include "core/os/os.h"
#include "servers/audio_server.h"
#include "servers/navigation_server_3d.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"

// The rendering-info constant each rendering monitor reads; video memory comes before texture and
// buffer memory among the monitors but after them among the rendering infos.
static const RenderingServer::RenderingInfo RENDER_MONITOR_INFO[] = {
	RenderingServer::RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME,
	RenderingServer::RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME,
	RenderingServer::RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME,
	RenderingServer::RENDERING_INFO_VIDEO_MEM_USED,
	RenderingServer::RENDERING_INFO_TEXTURE_MEM_USED,
	RenderingServer::RENDERING_INFO_BUFFER_MEM_USED,
};

void Performance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_monitor", "monitor"), &Performance::get_monitor);
	ClassDB::bind_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments"), &Performance::add_custom_monitor, Array());
	ClassDB::bind_method(D_METHOD("remove_custom_monitor", "id"), &Performance::remove_custom_monitor);
	ClassDB::bind_method(D_METHOD("has_custom_monitor", "id"), &Performance::has_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_custom_monitor", "id"), &Performance::get_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &Performance::get_monitor_modification_time);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &Performance::get_custom_monitor_names);

	BIND_ENUM_CONSTANT(TIME_FPS);
	BIND_ENUM_CONSTANT(TIME_PROCESS);
	BIND_ENUM_CONSTANT(TIME_PHYSICS_PROCESS);
	BIND_ENUM_CONSTANT(TIME_NAVIGATION_PROCESS);
	BIND_ENUM_CONSTANT(MEMORY_STATIC);
	BIND_ENUM_CONSTANT(MEMORY_STATIC_MAX);
	BIND_ENUM_CONSTANT(MEMORY_MESSAGE_BUFFER_MAX);
	BIND_ENUM_CONSTANT(OBJECT_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_RESOURCE_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_NODE_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_ORPHAN_NODE_COUNT);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_OBJECTS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_PRIMITIVES_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_DRAW_CALLS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_VIDEO_MEM_USED);
	BIND_ENUM_CONSTANT(RENDER_TEXTURE_MEM_USED);
	BIND_ENUM_CONSTANT(RENDER_BUFFER_MEM_USED);
	BIND_ENUM_CONSTANT(PHYSICS_2D_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(PHYSICS_2D_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(PHYSICS_2D_ISLAND_COUNT);
	BIND_ENUM_CONSTANT(PHYSICS_3D_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(PHYSICS_3D_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(PHYSICS_3D_ISLAND_COUNT);
	BIND_ENUM_CONSTANT(AUDIO_OUTPUT_LATENCY);
	BIND_ENUM_CONSTANT(NAVIGATION_ACTIVE_MAPS);
	BIND_ENUM_CONSTANT(NAVIGATION_REGION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_AGENT_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_LINK_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_POLYGON_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_MERGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_CONNECTION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_FREE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_OBSTACLE_COUNT);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_CANVAS);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_MESH);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_SURFACE);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_DRAW);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_SPECIALIZATION);
	BIND_ENUM_CONSTANT(MONITOR_MAX);
}

int Performance::_get_node_count() const {
	// The scene tree's node count joins once the scene tree exists in this build.
	return 0;
}

double Performance::get_monitor(Monitor p_monitor) const {
	switch (p_monitor) {
		case TIME_FPS:
			return Engine::get_singleton() ? Engine::get_singleton()->get_frames_per_second() : 0.0;
		case TIME_PROCESS:
			return process_time;
		case TIME_PHYSICS_PROCESS:
			return physics_process_time;
		case TIME_NAVIGATION_PROCESS:
			return navigation_process_time;
		case MEMORY_STATIC:
			return (double)Memory::get_mem_usage();
		case MEMORY_STATIC_MAX:
			return (double)Memory::get_mem_max_usage();
		case MEMORY_MESSAGE_BUFFER_MAX: {
			const CallQueue *queue = MessageQueue::get_singleton();
			return queue ? (double)queue->get_max_buffer_usage() : 0.0;
		}
		case OBJECT_COUNT:
			return (double)ObjectDB::get_object_count();
		case OBJECT_RESOURCE_COUNT:
			return (double)ResourceCache::get_cached_resource_count();
		case OBJECT_NODE_COUNT:
			return _get_node_count();
		case RENDER_TOTAL_OBJECTS_IN_FRAME:
		case RENDER_TOTAL_PRIMITIVES_IN_FRAME:
		case RENDER_TOTAL_DRAW_CALLS_IN_FRAME:
		case RENDER_VIDEO_MEM_USED:
		case RENDER_TEXTURE_MEM_USED:
		case RENDER_BUFFER_MEM_USED: {
			const RenderingServer *rs = RenderingServer::get_singleton();
			return rs ? (double)rs->get_rendering_info(RENDER_MONITOR_INFO[p_monitor - RENDER_TOTAL_OBJECTS_IN_FRAME]) : 0.0;
		}
		case PIPELINE_COMPILATIONS_CANVAS:
		case PIPELINE_COMPILATIONS_MESH:
		case PIPELINE_COMPILATIONS_SURFACE:
		case PIPELINE_COMPILATIONS_DRAW:
		case PIPELINE_COMPILATIONS_SPECIALIZATION: {
			const RenderingServer *rs = RenderingServer::get_singleton();
			const int info = RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS + (p_monitor - PIPELINE_COMPILATIONS_CANVAS);
			return rs ? (double)rs->get_rendering_info((RenderingServer::RenderingInfo)info) : 0.0;
		}
		case PHYSICS_2D_ACTIVE_OBJECTS:
		case PHYSICS_2D_COLLISION_PAIRS:
		case PHYSICS_2D_ISLAND_COUNT: {
			PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
			return physics ? physics->get_process_info((PhysicsServer2D::ProcessInfo)(p_monitor - PHYSICS_2D_ACTIVE_OBJECTS)) : 0.0;
		}
		case PHYSICS_3D_ACTIVE_OBJECTS:
		case PHYSICS_3D_COLLISION_PAIRS:
		case PHYSICS_3D_ISLAND_COUNT: {
			PhysicsServer3D *physics = PhysicsServer3D::get_singleton();
			return physics ? physics->get_process_info((PhysicsServer3D::ProcessInfo)(p_monitor - PHYSICS_3D_ACTIVE_OBJECTS)) : 0.0;
		}
		case NAVIGATION_ACTIVE_MAPS:
		case NAVIGATION_REGION_COUNT:
		case NAVIGATION_AGENT_COUNT:
		case NAVIGATION_LINK_COUNT:
		case NAVIGATION_POLYGON_COUNT:
		case NAVIGATION_EDGE_COUNT:
		case NAVIGATION_EDGE_MERGE_COUNT:
		case NAVIGATION_EDGE_CONNECTION_COUNT:
		case NAVIGATION_EDGE_FREE_COUNT:
		case NAVIGATION_OBSTACLE_COUNT: {
			const NavigationServer3D *navigation = NavigationServer3D::get_singleton();
			return navigation ? navigation->get_process_info((NavigationServer3D::ProcessInfo)(p_monitor - NAVIGATION_ACTIVE_MAPS)) : 0.0;
		}
		case AUDIO_OUTPUT_LATENCY:
			return AudioServer::get_singleton() ? AudioServer::get_singleton()->get_output_latency() : 0.0;
		default:
			// Orphan nodes are counted once the scene tree reports them.
			return 0.0;
	}
}

Performance::MonitorCall::MonitorCall(const Callable &p_callable, const Vector<Variant> &p_arguments) :
		_callable(p_callable), _arguments(p_arguments) {}

Performance::MonitorCall::MonitorCall() {}

Variant Performance::MonitorCall::call(bool &r_error, String &r_error_message) {
	LocalVector<const Variant *> pointers;
	for (int i = 0; i < _arguments.size(); i++) {
		pointers.push_back(&_arguments[i]);
	}
	Variant return_value;
	Callable::CallError error;
	_callable.callp(pointers.ptr(), (int)pointers.size(), return_value, error);
	r_error = error.error != Callable::CallError::CALL_OK;
	if (r_error) {
		r_error_message = Variant::get_callable_error_text(_callable, pointers.ptr(), (int)pointers.size(), error);
	}
	return return_value;
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");
	Vector<Variant> arguments;
	for (int i = 0; i < p_args.size(); i++) {
		arguments.push_back(p_args[i]);
	}
	custom_monitors.insert(p_id, MonitorCall(p_callable, arguments));
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exists.");
	custom_monitors.erase(p_id);
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

bool Performance::has_custom_monitor(const StringName &p_id) {
	return custom_monitors.has(p_id);
}

Variant Performance::get_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exists.");
	bool error = false;
	String error_message;
	const Variant return_value = custom_monitors[p_id].call(error, error_message);
	ERR_FAIL_COND_V_MSG(error, return_value, "Error calling from custom monitor '" + String(p_id) + "' to callable: " + error_message);
	return return_value;
}

TypedArray<StringName> Performance::get_custom_monitor_names() {
	TypedArray<StringName> names;
	for (const KeyValue<StringName, MonitorCall> &E : custom_monitors) {
		names.push_back(E.key);
	}
	return names;
}

Performance::Performance() {
	singleton = this;
}

Performance::~Performance() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
