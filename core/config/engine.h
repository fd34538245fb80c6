#pragma once

// The process-wide record of how the engine runs: the physics tick rate and its limits, the frame-rate
// cap, the frame delay, the time scale, the audio output latency, the frame counters that the main
// iteration advances, and the registry of named singletons through which scripts reach the servers.
// It also answers the version, credits and licence queries from tables compiled into the program.
//
// Engine takes no lock: the registry changes at start-up, at shut-down and from scripts on the main
// thread. The frame members are written by the main iteration and read from any thread; they are
// relaxed atomics, so a reader may see the previous frame's value but never a torn one.

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <atomic>

class Engine {
public:
	struct Singleton {
		StringName name;
		Object *object = nullptr;  // Not owned.
		StringName class_name;     // The class reported for the name; may be empty.
		bool user_created = false; // Registered by a script.

		Singleton(const StringName &p_name = StringName(), Object *p_object = nullptr, const StringName &p_class_name = StringName());
	};

private:
	// The main iteration and start-up write the frame members and the command-line flags directly.
	friend class Main;
	// Tests play start-up's part for the command-line flags.
	friend struct EngineTestAccess;

	std::atomic<uint64_t> frames_drawn = 0;
	uint32_t frame_delay = 0;
	std::atomic<double> process_step = 0;

	int32_t physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	std::atomic<double> frames_per_second = 1.0;
	int32_t max_fps = 0;
	int32_t audio_output_latency = 0;
	double time_scale = 1.0;
	std::atomic<uint64_t> physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	std::atomic<double> physics_interpolation_fraction = 0;
	int32_t gpu_index = -1;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;

	std::atomic<uint64_t> process_frames = 0;
	std::atomic<uint64_t> frame_ticks = 0; // The clock (µs) at the start of the current frame.
	std::atomic<bool> in_physics_frame = false;

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool print_header_enabled = true;

	String write_movie_path;
	String shader_cache_path;

	static inline Engine *singleton = nullptr;

public:
	static Engine *get_singleton() { return singleton; }

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;

	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;

	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;

	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;

	virtual double get_frames_per_second() const { return frames_per_second.load(std::memory_order_relaxed); }

	uint64_t get_frames_drawn() const { return frames_drawn.load(std::memory_order_relaxed); }
	// Called by the main iteration after a frame was drawn.
	void increment_frames_drawn() { frames_drawn.fetch_add(1, std::memory_order_relaxed); }

	uint64_t get_physics_frames() const { return physics_frames.load(std::memory_order_relaxed); }
	uint64_t get_process_frames() const { return process_frames.load(std::memory_order_relaxed); }
	uint64_t get_frame_ticks() const { return frame_ticks.load(std::memory_order_relaxed); }
	bool is_in_physics_frame() const { return in_physics_frame.load(std::memory_order_relaxed); }
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction.load(std::memory_order_relaxed); }
	double get_process_step() const { return process_step.load(std::memory_order_relaxed); }

	void set_time_scale(double p_scale);
	double get_time_scale() const;

	void set_frame_delay(uint32_t p_msec);
	uint32_t get_frame_delay() const;

	// Start-up's "--gpu-index", "--gpu-validation" and "--generate-spirv-debug-info"; only a rendering
	// device reads them.
	void set_gpu_index(int p_index) { gpu_index = p_index; }
	int get_gpu_index() const { return gpu_index; }
	void set_use_validation_layers(bool p_enabled) { use_validation_layers = p_enabled; }
	bool is_validation_layers_enabled() const { return use_validation_layers; }
	void set_generate_spirv_debug_info(bool p_enabled) { generate_spirv_debug_info = p_enabled; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	String get_architecture_name() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// Start-up's "--no-header" and "application/run/print_header" silence these.
	void set_print_header(bool p_enabled) { print_header_enabled = p_enabled; }
	bool is_printing_header() const { return print_header_enabled; }
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	void set_write_movie_path(const String &p_path);
	String get_write_movie_path() const;
	// Nothing here sets it; an empty path makes the renderer use "user://".
	String get_shader_cache_path() const;

	void set_embedded_in_editor(bool p_enabled);
	bool is_embedded_in_editor() const;

	// The registry of named singletons, in registration order. The objects are not owned.
	void add_singleton(const Singleton &p_singleton);
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	void get_singletons(List<Singleton> *p_singletons);

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Array get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;

	Engine();
	virtual ~Engine();
};
