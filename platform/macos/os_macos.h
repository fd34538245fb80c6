#pragma once

// OS_MacOS: the OS object of this platform, one per process, made by the entry function. It stands on
// OS_Unix for files, folders, sockets, threads, time, the environment and plain processes, and adds
// the platform's identity ("macOS", feature "macos", folders under HOME/Library), its logger, the
// run loop that drives frames, application and framework bundles, and the system's services.
//
// This build runs on Linux: the system services are answered from Linux sources (the kernel release,
// /sys/class/dmi, /proc/cpuinfo, /etc/machine-id, the system certificate bundle, the user's xdg
// folders), and there is no windowing toolkit yet, so alerts go to standard error.

#include "drivers/unix/os_unix.h"
#include "platform/macos/crash_handler_macos.h"

class OS_MacOS : public OS_Unix {
	CrashHandler crash_handler;
	MainLoop *main_loop = nullptr;
	List<String> launch_service_args;

	// The executable of the bundle at p_path (a folder ending in ".app" or ".framework"), or "" when
	// p_path is no bundle with an executable.
	static String _bundle_executable(const String &p_path);
	// A library path turned into the file to load: a bundle's executable, or the file inside a folder
	// named after it, or the path unchanged.
	static String _framework_resolution(const String &p_path);

public:
	// The index of the first process argument that set-up gets. The system may add
	// "-NSDocumentRevisionsDebugMode" and a value; both are skipped (the last occurrence counts), and
	// when the option comes last no argument is left.
	static int first_setup_argument(int p_argc, char **p_argv);
	// The system release's version numbers ("6.1.0-18-amd64" gives 6, 1, 0); missing numbers are 0.
	static void parse_version(const String &p_release, int &r_major, int &r_minor, int &r_patch);
	// The release name for a version, "Unknown" for any version without one.
	static String get_release_name(int p_major, int p_minor);
	// The certificates of a PEM bundle, each re-encoded as one PEM block; blocks that do not decode are
	// skipped.
	static String pem_certificates_from_bundle(const uint8_t *p_data, int64_t p_len);

	void initialize() override;
	void initialize_core() override;
	void initialize_joypads() override {}
	void set_main_loop(MainLoop *p_main_loop) override;
	MainLoop *get_main_loop() const override { return main_loop; }
	void delete_main_loop() override;
	void finalize() override;

	// The platform loop: one frame per pass until an iteration asks to quit.
	void run();

	bool _check_internal_feature_support(const String &p_feature) override;
	String get_system_ca_certificates() override;
	void alert(const String &p_alert, const String &p_title = "ALERT!") override;

	Error open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data = nullptr) override;

	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr) override;
	bool is_process_running(const ProcessID &p_pid) const override;

	Error shell_open(const String &p_uri) override;
	Error shell_show_in_file_manager(String p_path, bool p_open_folder = true) override;
	Error move_to_trash(const String &p_path) override;

	String get_name() const override { return "macOS"; }
	String get_distribution_name() const override { return get_name(); }
	String get_version() const override;
	String get_version_alias() const override;
	String get_model_name() const override;
	String get_processor_name() const override;
	String get_unique_id() const override;
	String get_locale() const override;

	void disable_crash_handler() override { crash_handler.disable(); }
	bool is_disable_crash_handler() const override { return crash_handler.is_disabled(); }

	virtual void set_cmdline_platform_args(const List<String> &p_args) { launch_service_args = p_args; }
	List<String> get_cmdline_platform_args() const override { return launch_service_args; }

	String get_orvid_dir_name() const override;
	String get_config_path() const override;
	String get_data_path() const override { return get_config_path(); }
	String get_cache_path() const override;
	String get_temp_path() const override;
	String get_bundle_resource_dir() const override;
	String get_bundle_icon_path() const override { return String(); }
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const override;

	bool is_sandboxed() const override { return has_environment("APP_SANDBOX_CONTAINER_ID"); }
	Vector<String> get_granted_permissions() const override { return Vector<String>(); }
	void revoke_granted_permissions() override {}

	OS_MacOS();
	~OS_MacOS() override;
};
