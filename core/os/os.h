#pragma once

// The platform layer's abstract base, one object per process, made by the platform's entry point
// before anything else. The base owns what every platform shares: the command line, the logger chain
// through which every print and error report leaves the engine, frame pacing, the user data folder,
// safe folder names, feature tags, the exit code, restart-on-exit and MIDI forwarding. Every platform
// operation has a default here; the pure ones are the platform class's to supply.
//
// Threads: the print and report routes may be used from any thread (the loggers lock for
// themselves); the pacing members are the main iteration's; the flags written by start-up are
// written before other threads start.

#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/math/rect2.h"
#include "core/os/mutex.h"
#include "core/os/time_enums.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

class MainLoop;

class OS {
public:
	typedef int64_t ProcessID;

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	// 0 is the desktop family ("bptc", "s3tc"); 1 the mobile one ("etc2", "astc").
	enum PreferredTextureFormat {
		PREFERRED_TEXTURE_FORMAT_S3TC_BPTC,
		PREFERRED_TEXTURE_FORMAT_ETC2_ASTC,
	};

	struct DateTime {
		int64_t year = 0;
		Month month = MONTH_JANUARY;
		uint8_t day = 1;
		Weekday weekday = WEEKDAY_SUNDAY;
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	struct TimeZoneInfo {
		int bias = 0; // Minutes east of UTC.
		String name;
	};

	// What the native-extension loader hands to open_dynamic_library. Openers write only the path they
	// actually opened, into resolved_path when it is given; the other fields are carried for the loader.
	struct OVExtensionData {
		bool first_option = false;
		String *resolved_path = nullptr;
		bool second_option = false;
		Vector<String> *dependency_paths = nullptr;
	};

	// Answers whether the rendering server supports a feature tag; installed by its registration.
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

private:
	static inline OS *singleton = nullptr;
	// The pacing target of add_frame_delay, in microseconds of get_ticks_usec.
	static inline uint64_t target_ticks = 0;

	String execpath;
	List<String> cmdline;
	List<String> user_args;
	bool low_processor_usage_mode = false;
	int low_processor_usage_mode_sleep_usec = 10000;
	bool delta_smoothing = false;
	bool verbose_stdout = false;
	int exit_code = 0;
	bool allow_hidpi = false;
	bool allow_per_pixel_transparency = false;
	bool writing_movie = false;
	bool stdout_debug = false;
	bool embedded_in_editor = false;
	CompositeLogger *logger = nullptr;
	bool restart_on_exit = false;
	List<String> restart_commandline;
	String current_rendering_driver_name;
	String current_rendering_method;
	bool use_benchmark = false;
	String benchmark_file;
	HasServerFeatureCallback has_server_feature_callback = nullptr;
	bool separate_thread_render = false;
	RemoteFilesystemClient default_rfs;

	// The monotonic clock when the object was made; get_ticks_usec counts from it.
	uint64_t ticks_start = 0;

	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

protected:
	// Takes ownership of the chain; the platform constructors install their own this way.
	void _set_logger(CompositeLogger *p_logger);

public:
	static OS *get_singleton() { return singleton; }

	// Start-up's calls, in the order it makes them.
	virtual void initialize() = 0;
	virtual void initialize_joypads() = 0;
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;

	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);

	// The platform's own feature tags, asked after the fixed ones.
	virtual bool _check_internal_feature_support(const String &p_feature) = 0;

	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool prefers_integrated_gpu() const { return false; }

	virtual String get_stdin_string(int64_t p_buffer_size = 1024) = 0;
	virtual PackedByteArray get_stdin_buffer(int64_t p_buffer_size = 1024) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	// Fills the buffer with bytes from the system's strong random source (getentropy, 256 bytes per
	// call); FAILED when the system refuses.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes);
	// Mirrors the project from a remote file server; on success r_project_path names the local mirror.
	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);
	virtual String get_system_ca_certificates() { return String(); }

	virtual PackedStringArray get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	virtual Rect2 calculate_boot_screen_rect(const Size2 &p_window_size, const Size2 &p_imgrect_size) const;
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data = nullptr) { return ERR_UNAVAILABLE; }
	virtual Error close_dynamic_library(void *p_library_handle) { return ERR_UNAVAILABLE; }
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) { return ERR_UNAVAILABLE; }
	// Told once the project's extension list has been loaded at start-up.
	virtual void on_extension_list_loaded() {}

	virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return String(); }
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return Vector<String>(); }

	// The running executable as the system reports it, else the path start-up gave.
	virtual String get_executable_path() const;
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) { return Dictionary(); }
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	virtual int get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0) {}

	virtual Error shell_open(const String &p_uri) { return ERR_UNAVAILABLE; }
	// Opens the folder that holds p_path (or p_path itself when it is a folder).
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error set_cwd(const String &p_cwd) { return ERR_CANT_OPEN; }

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;

	virtual String get_name() const = 0;
	// The platform's name in lower case; the first feature tag ("macos" on this platform).
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return cmdline; }
	virtual List<String> get_cmdline_user_args() const { return user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual MainLoop *get_main_loop() const = 0;
	virtual void yield() {}

	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	virtual double get_unix_time() const { return 0; }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Paces frames to the frame-rate cap and the low-processor sleep; the main iteration calls it at
	// the end of each frame.
	virtual void add_frame_delay(bool p_can_draw);
	// Microseconds since this object was made, from the monotonic clock; never decreases.
	virtual uint64_t get_ticks_usec() const;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	virtual bool is_userfs_persistent() const { return true; }
	virtual void disable_crash_handler() {}
	virtual bool is_disable_crash_handler() const { return false; }
	virtual void initialize_debugging() {}

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	// "physical", "free", "available" and "stack", each -1 where the platform cannot tell.
	virtual Dictionary get_memory_info() const;

	// The user's locale from LC_ALL, LC_MESSAGES or LANG, the first one set, without its encoding
	// ("de_DE.UTF-8" gives "de_DE"); "en" when none names a language.
	virtual String get_locale() const;
	String get_locale_language() const;

	virtual uint64_t get_embedded_pck_offset() const { return 0; }

	virtual String get_orvid_dir_name() const { return "orvid"; }
	virtual String get_data_path() const { return "."; }
	virtual String get_config_path() const { return "."; }
	virtual String get_cache_path() const { return "."; }
	// $TMPDIR when it is set, else the system's temporary folder.
	virtual String get_temp_path() const;
	virtual String get_bundle_resource_dir() const { return "."; }
	virtual String get_bundle_icon_path() const { return String(); }
	// The platforms turn the composed folder name into an absolute folder.
	virtual String get_user_data_dir(const String &p_user_dir) const { return "."; }
	virtual String get_user_data_dir() const;
	virtual String get_resource_dir() const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const { return "."; }
	virtual Error move_to_trash(const String &p_path) { return FAILED; }

	virtual int get_exit_code() const { return exit_code; }
	virtual void set_exit_code(int p_code) { exit_code = p_code; }

	// The hardware threads this process may run on.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_worker_count() const { return get_processor_count(); }
	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) { return true; }
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	virtual void benchmark_begin_measure(const String &p_context, const String &p_what) {}
	virtual void benchmark_end_measure(const String &p_context, const String &p_what) {}
	virtual void benchmark_dump() {}

	virtual PreferredTextureFormat get_preferred_texture_format() const { return PREFERRED_TEXTURE_FORMAT_S3TC_BPTC; }
	virtual void on_extensions_loaded() {}

	// Non-virtual parts of the base.

	void add_logger(Logger *p_logger);
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, Logger::ErrorType p_type = Logger::ERR_ERROR);
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	bool is_stdout_verbose() const { return verbose_stdout; }
	void set_stdout_verbose(bool p_verbose) { verbose_stdout = p_verbose; }

	void set_delta_smoothing(bool p_enabled) { delta_smoothing = p_enabled; }
	bool is_delta_smoothing_enabled() const { return delta_smoothing; }

	// Written by start-up from the project's display settings.
	bool is_hidpi_allowed() const { return allow_hidpi; }
	void set_hidpi_allowed(bool p_allowed) { allow_hidpi = p_allowed; }
	bool is_layered_allowed() const { return allow_per_pixel_transparency; }
	void set_layered_allowed(bool p_allowed) { allow_per_pixel_transparency = p_allowed; }

	// Set by start-up while a movie is recorded; the "movie" feature.
	void set_writing_movie(bool p_writing) { writing_movie = p_writing; }
	bool is_writing_movie() const { return writing_movie; }

	void set_current_rendering_driver_name(const String &p_driver_name) { current_rendering_driver_name = p_driver_name; }
	String get_current_rendering_driver_name() const { return current_rendering_driver_name; }
	void set_current_rendering_method(const String &p_name) { current_rendering_method = p_name; }
	String get_current_rendering_method() const { return current_rendering_method; }

	void set_separate_thread_rendering_enabled(bool p_enabled) { separate_thread_render = p_enabled; }
	bool is_separate_thread_rendering_enabled() const { return separate_thread_render; }

	// A name that is safe as one folder name, or as a relative path when p_allow_paths.
	String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;
	// Makes the user data folder when it is missing; a failure is reported and start-up goes on.
	void ensure_user_data_dir();

	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }
	// Feature tags, first match winning: the platform identifier, "movie" while recording, the tags of
	// this build, the platform's own, the rendering server's, then the project's custom features.
	bool has_feature(const String &p_feature);

	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return restart_commandline; }

	// Start-up's "--debug" and "--wid".
	void set_stdout_debug(bool p_enabled) { stdout_debug = p_enabled; }
	bool is_stdout_debug_enabled() const { return stdout_debug; }
	void set_embedded_in_editor(bool p_embedded) { embedded_in_editor = p_embedded; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }

	// Start-up's "--benchmark" options; nothing else in this build reads them.
	void set_use_benchmark(bool p_use_benchmark) { use_benchmark = p_use_benchmark; }
	bool is_use_benchmark_set() const { return use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return benchmark_file; }

	OS();
	virtual ~OS();
};
