#pragma once

// The servers' side of the engine debugger, present only when a debugger was attached at start-up: it
// answers the client's requests under the capture "servers" (a report of the video memory textures
// use, a forced draw, bringing the window to the front) and owns the profilers "servers" and
// "visual".

#include "core/debugger/engine_profiler.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "servers/rendering_server.h"

class ServersDebugger {
public:
	struct ResourceUsageEntry {
		String path;
		String format;
		String type;
		RID id;
		int vram = 0;
	};

	struct ResourceUsage {
		List<ResourceUsageEntry> infos;
		// [4 * entries, then path, format, type, video memory each], the largest first.
		Array serialize();
	};

	struct FunctionTiming {
		StringName name;
		double time = 0.0;
	};

	struct ServerTimings {
		StringName name;
		List<FunctionTiming> functions;
	};

	struct ScriptFunctionTiming {
		StringName name;
		int sig_id = -1;
		int call_count = 0;
		double self_time = 0.0;
		double total_time = 0.0;
		double internal_time = 0.0;
	};

	struct ServersProfilerFrame {
		int frame_number = 0;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;
		double script_time = 0.0;
		List<ServerTimings> servers;
		Vector<ScriptFunctionTiming> script_functions;

		Array serialize();
	};

	struct ScriptFunctionSignature {
		StringName name;
		int id = -1;

		Array serialize();
	};

	struct VisualProfilerFrame {
		uint64_t frame_number = 0;
		Vector<RenderingServer::FrameProfileArea> areas;

		// [frame, 3 * areas, then name, CPU time, GPU time each].
		Array serialize();
	};

	// Starts and stops profiling in every script language and turns their entries into the script
	// part of each frame record. Part of the servers profiler, never bound on its own.
	class ScriptsProfiler {
		Vector<ScriptLanguage::ProfilingInfo> info;
		Vector<ScriptLanguage::ProfilingInfo *> ptrs;
		HashMap<StringName, int> sig_map;
		int max_frame_functions = 16;

	public:
		void toggle(bool p_enable, const Array &p_opts);
		void write_frame_data(Vector<ScriptFunctionTiming> &r_funcs, uint64_t &r_total, bool p_accumulated);
		ScriptsProfiler();
	};

	class ServersProfiler : public EngineProfiler {
		bool skip_frame = false;
		HashMap<StringName, ServerTimings> server_data;
		ScriptsProfiler scripts_profiler;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;

		void _send_frame_data(bool p_final);

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
		void skip_next_frame() { skip_frame = true; }
	};

	class VisualProfiler : public EngineProfiler {
	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add(const Array &p_data) override {}
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
	};

private:
	static inline ServersDebugger *singleton = nullptr;

	double last_draw_time = 0.0;
	Ref<ServersProfiler> servers_profiler;
	Ref<VisualProfiler> visual_profiler;

	static Error _capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static void _draw();
	void _send_resource_usage();

	ServersDebugger();

public:
	static ServersDebugger *get_singleton() { return singleton; }
	static void initialize();
	static void deinitialize();

	~ServersDebugger();
};
