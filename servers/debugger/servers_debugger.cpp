#include "servers/debugger/servers_debugger.h"

#include "core/io/image.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/object/callable_method_pointer.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/templates/sort_array.h"
#include "servers/display_server.h"

namespace {

void send(const String &p_message, const Array &p_data) {
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->send_message(p_message, p_data);
	}
}

} // namespace

Array ServersDebugger::ResourceUsage::serialize() {
	struct Larger {
		bool operator()(const ResourceUsageEntry &p_a, const ResourceUsageEntry &p_b) const {
			return p_a.vram == p_b.vram ? p_a.id < p_b.id : p_a.vram > p_b.vram;
		}
	};
	Vector<ResourceUsageEntry> sorted;
	for (const ResourceUsageEntry &entry : infos) {
		sorted.push_back(entry);
	}
	if (sorted.size() >= 2) {
		SortArray<ResourceUsageEntry, Larger> sorter;
		sorter.sort(sorted.ptrw(), sorted.size());
	}
	Array arr;
	arr.push_back(sorted.size() * 4);
	for (const ResourceUsageEntry &entry : sorted) {
		arr.push_back(entry.path);
		arr.push_back(entry.format);
		arr.push_back(entry.type);
		arr.push_back(entry.vram);
	}
	return arr;
}

Array ServersDebugger::ServersProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(frame_time);
	arr.push_back(process_time);
	arr.push_back(physics_time);
	arr.push_back(physics_frame_time);
	arr.push_back(script_time);
	arr.push_back(servers.size());
	for (const ServerTimings &server : servers) {
		arr.push_back(server.name);
		arr.push_back(server.functions.size() * 2);
		for (const FunctionTiming &fn : server.functions) {
			arr.push_back(fn.name);
			arr.push_back(fn.time);
		}
	}
	arr.push_back(script_functions.size() * 5);
	for (const ScriptFunctionTiming &fn : script_functions) {
		arr.push_back(fn.sig_id);
		arr.push_back(fn.call_count);
		arr.push_back(fn.self_time);
		arr.push_back(fn.total_time);
		arr.push_back(fn.internal_time);
	}
	return arr;
}

Array ServersDebugger::ScriptFunctionSignature::serialize() {
	Array arr;
	arr.push_back(name);
	arr.push_back(id);
	return arr;
}

Array ServersDebugger::VisualProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(areas.size() * 3);
	for (const RenderingServer::FrameProfileArea &area : areas) {
		arr.push_back(area.name);
		arr.push_back(area.cpu_msec);
		arr.push_back(area.gpu_msec);
	}
	return arr;
}

ServersDebugger::ScriptsProfiler::ScriptsProfiler() {
	int max_functions = 16384;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("debug/settings/profiler/max_functions")) {
		max_functions = settings->get_setting_with_override("debug/settings/profiler/max_functions");
	}
	// Allocated once; every frame reuses it.
	info.resize(max_functions);
	ptrs.resize(max_functions);
}

void ServersDebugger::ScriptsProfiler::toggle(bool p_enable, const Array &p_opts) {
	if (!p_enable) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->profiling_stop();
		}
		return;
	}
	sig_map.clear();
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptLanguage *language = ScriptServer::get_language(i);
		language->profiling_start();
		if (p_opts.size() == 2 && p_opts[1].get_type() == Variant::BOOL) {
			language->profiling_set_save_native_calls(p_opts[1]);
		}
	}
	if (!p_opts.is_empty() && p_opts[0].get_type() == Variant::INT) {
		max_frame_functions = MAX(0, int(p_opts[0]));
	}
}

void ServersDebugger::ScriptsProfiler::write_frame_data(Vector<ScriptFunctionTiming> &r_funcs, uint64_t &r_total, bool p_accumulated) {
	struct ByTotalTime {
		bool operator()(const ScriptLanguage::ProfilingInfo *p_a, const ScriptLanguage::ProfilingInfo *p_b) const {
			return p_a->total_time > p_b->total_time;
		}
	};

	int ofs = 0;
	for (int i = 0; i < ScriptServer::get_language_count() && ofs < info.size(); i++) {
		ScriptLanguage *language = ScriptServer::get_language(i);
		ofs += p_accumulated ? language->profiling_get_accumulated_data(&info.write[ofs], info.size() - ofs) : language->profiling_get_frame_data(&info.write[ofs], info.size() - ofs);
	}
	for (int i = 0; i < ofs; i++) {
		ptrs.write[i] = &info.write[i];
	}
	SortArray<ScriptLanguage::ProfilingInfo *, ByTotalTime> sorter;
	sorter.sort(ptrs.ptrw(), ofs);

	const int count = MIN(ofs, max_frame_functions);
	r_total = 0;
	r_funcs.resize(count);
	for (int i = 0; i < count; i++) {
		const ScriptLanguage::ProfilingInfo *entry = ptrs[i];
		int *known = sig_map.getptr(entry->signature);
		if (known == nullptr) {
			ScriptFunctionSignature sig;
			sig.name = entry->signature;
			sig.id = sig_map.size();
			known = &sig_map.insert(sig.name, sig.id)->value;
			send("servers:function_signature", sig.serialize());
		}
		r_total += entry->self_time;
		ScriptFunctionTiming &timing = r_funcs.write[i];
		timing.sig_id = *known;
		timing.call_count = (int)entry->call_count;
		timing.self_time = entry->self_time / 1000000.0;
		timing.total_time = entry->total_time / 1000000.0;
		timing.internal_time = entry->reserved / 1000000.0;
	}
}

void ServersDebugger::ServersProfiler::toggle(bool p_enable, const Array &p_opts) {
	skip_frame = false;
	if (p_enable) {
		server_data.clear();
	} else {
		_send_frame_data(true);
	}
	scripts_profiler.toggle(p_enable, p_opts);
}

void ServersDebugger::ServersProfiler::add(const Array &p_data) {
	if (p_data.is_empty()) {
		return;
	}
	const StringName name = p_data[0];
	ServerTimings *timings = server_data.getptr(name);
	if (timings == nullptr) {
		ServerTimings created;
		created.name = name;
		timings = &server_data.insert(name, created)->value;
	}
	for (int i = 1; i < p_data.size() - 1; i += 2) {
		FunctionTiming fn;
		fn.name = p_data[i];
		fn.time = p_data[i + 1];
		timings->functions.push_back(fn);
	}
}

void ServersDebugger::ServersProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	frame_time = p_frame_time;
	process_time = p_process_time;
	physics_time = p_physics_time;
	physics_frame_time = p_physics_frame_time;
	_send_frame_data(false);
}

void ServersDebugger::ServersProfiler::_send_frame_data(bool p_final) {
	ServersProfilerFrame frame;
	const Engine *engine = Engine::get_singleton();
	frame.frame_number = engine ? (int)engine->get_process_frames() : 0;
	frame.frame_time = frame_time;
	frame.process_time = process_time;
	frame.physics_time = physics_time;
	frame.physics_frame_time = physics_frame_time;
	for (KeyValue<StringName, ServerTimings> &E : server_data) {
		if (!p_final) {
			frame.servers.push_back(E.value);
		}
		E.value.functions.clear();
	}
	uint64_t total = 0;
	scripts_profiler.write_frame_data(frame.script_functions, total, p_final);
	frame.script_time = total / 1000000.0;

	if (skip_frame) {
		skip_frame = false;
		return;
	}
	send(p_final ? "servers:profile_total" : "servers:profile_frame", frame.serialize());
}

void ServersDebugger::VisualProfiler::toggle(bool p_enable, const Array &p_opts) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	rs->set_frame_profiling_enabled(p_enable);
	Array hardware;
	hardware.push_back(OS::get_singleton()->get_processor_name());
	hardware.push_back(rs->get_video_adapter_name());
	send("visual:hardware_info", hardware);
}

void ServersDebugger::VisualProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const Vector<RenderingServer::FrameProfileArea> areas = rs->get_frame_profile();
	if (areas.is_empty()) {
		return;
	}
	VisualProfilerFrame frame;
	frame.frame_number = rs->get_frame_profile_frame();
	frame.areas = areas;
	send("visual:profile_frame", frame.serialize());
}

ServersDebugger::ServersDebugger() {
	singleton = this;
	servers_profiler.instantiate();
	servers_profiler->bind("servers");
	visual_profiler.instantiate();
	visual_profiler->bind("visual");
	EngineDebugger::register_message_capture("servers", EngineDebugger::Capture(nullptr, &ServersDebugger::_capture));
}

ServersDebugger::~ServersDebugger() {
	EngineDebugger::unregister_message_capture("servers");
	singleton = nullptr;
	visual_profiler.unref();
	servers_profiler.unref();
}

void ServersDebugger::initialize() {
	if (EngineDebugger::is_active()) {
		memnew(ServersDebugger);
	}
}

void ServersDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}

void ServersDebugger::_draw() {
	ERR_FAIL_NULL(singleton);
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	const double step = singleton->last_draw_time != 0.0 ? (now - singleton->last_draw_time) / 1000000.0 : 0.0;
	singleton->last_draw_time = OS::get_singleton()->get_ticks_usec();
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->sync();
		if (rs->has_changed()) {
			rs->draw(true, step);
		}
	}
	send("servers:drawn", Array());
}

Error ServersDebugger::_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	ERR_FAIL_NULL_V(singleton, ERR_BUG);
	r_captured = true;
	if (p_cmd == "memory") {
		singleton->_send_resource_usage();
	} else if (p_cmd == "draw") {
		if (Thread::is_main_thread()) {
			_draw();
		} else {
			// A break on a worker thread polls here; drawing belongs to the main thread.
			callable_mp_static(&ServersDebugger::_draw).call_deferred();
		}
	} else if (p_cmd == "foreground") {
		singleton->last_draw_time = 0.0;
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_move_to_foreground();
		}
		singleton->servers_profiler->skip_next_frame();
	} else {
		r_captured = false;
	}
	return OK;
}

void ServersDebugger::_send_resource_usage() {
	ResourceUsage usage;
	List<RenderingServer::TextureInfo> textures;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->texture_debug_usage(&textures);
	}
	for (const RenderingServer::TextureInfo &info : textures) {
		ResourceUsageEntry entry;
		entry.path = info.path;
		entry.vram = (int)info.bytes;
		entry.id = info.texture;
		entry.type = "Texture";
		entry.format = itos(info.width) + "x" + itos(info.height);
		if (info.depth != 0) {
			entry.format += "x" + itos(info.depth);
		}
		entry.format += " " + Image::get_format_name(Image::Format(info.format));
		usage.infos.push_back(entry);
	}
	send("servers:memory_usage", usage.serialize());
}
