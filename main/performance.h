#pragma once

// Performance: the script-visible singleton through which a game reads the engine's running figures
// (frame rate, the longest process, physics and navigation times of the last second, memory and
// object counts, rendering, physics and navigation counters, audio latency) and registers monitors
// of its own as callables. Most figures are read live from their owner; the three times are written
// once a second by the frame iteration.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"

class Performance : public Object {
	OVCLASS(Performance, Object);

	static inline Performance *singleton = nullptr;

	class MonitorCall {
		Callable _callable;
		Vector<Variant> _arguments;

	public:
		MonitorCall(const Callable &p_callable, const Vector<Variant> &p_arguments);
		MonitorCall();
		Variant call(bool &r_error, String &r_error_message);
	};

	double process_time = 0.0;
	double physics_process_time = 0.0;
	double navigation_process_time = 0.0;
	HashMap<StringName, MonitorCall> custom_monitors;
	uint64_t monitor_modification_time = 0;

	int _get_node_count() const;

protected:
	static void _bind_methods();

public:
	enum Monitor {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		NAVIGATION_REGION_COUNT,
		NAVIGATION_AGENT_COUNT,
		NAVIGATION_LINK_COUNT,
		NAVIGATION_POLYGON_COUNT,
		NAVIGATION_EDGE_COUNT,
		NAVIGATION_EDGE_MERGE_COUNT,
		NAVIGATION_EDGE_CONNECTION_COUNT,
		NAVIGATION_EDGE_FREE_COUNT,
		NAVIGATION_OBSTACLE_COUNT,
		PIPELINE_COMPILATIONS_CANVAS,
		PIPELINE_COMPILATIONS_MESH,
		PIPELINE_COMPILATIONS_SURFACE,
		PIPELINE_COMPILATIONS_DRAW,
		PIPELINE_COMPILATIONS_SPECIALIZATION,
		MONITOR_MAX
	};

	static Performance *get_singleton() { return singleton; }

	double get_monitor(Monitor p_monitor) const;

	// Written once a second by the frame iteration, in seconds.
	void set_process_time(double p_pt) { process_time = p_pt; }
	void set_physics_process_time(double p_pt) { physics_process_time = p_pt; }
	void set_navigation_process_time(double p_pt) { navigation_process_time = p_pt; }

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args = Array());
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id);
	Variant get_custom_monitor(const StringName &p_id);
	TypedArray<StringName> get_custom_monitor_names();
	uint64_t get_monitor_modification_time() { return monitor_modification_time; }

	Performance();
	~Performance() override;
};

VARIANT_ENUM_CAST(Performance::Monitor);
