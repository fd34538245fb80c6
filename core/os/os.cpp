#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <thread>
#include <unistd.h>

// Printing and logging, the command line, frame pacing, feature tags, folder names and the defaults
// of the platform operations.

static uint64_t _os_monotonic_usec() {
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

void OS::_set_logger(CompositeLogger *p_logger) {
	if (logger) {
		memdelete(logger);
	}
	logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	if (!logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		logger = memnew(CompositeLogger(loggers));
	} else {
		logger->add_logger(p_logger);
	}
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type) {
	if (!logger) {
		return;
	}
	logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (logger) {
		logger->logv(p_format, p_list, p_err);
	}
}

void OS::print(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

// Rich text arrives already turned into terminal escapes, so it prints like any other line.
void OS::print_rich(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	execpath = String::utf8(p_execpath);
	cmdline = p_args;
	user_args = p_user_args;
}

String OS::get_executable_path() const {
	// The system's own record of the running file survives a renamed or relative argv[0].
	char buffer[4096];
	const ssize_t len = readlink("/proc/self/exe", buffer, sizeof(buffer));
	if (len > 0 && (size_t)len < sizeof(buffer)) {
		return String::utf8(buffer, (int)len);
	}
	return execpath;
}

Error OS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id);
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

PackedStringArray OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_inputs();
	}
	PackedStringArray list;
	ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

Rect2 OS::calculate_boot_screen_rect(const Size2 &p_window_size, const Size2 &p_imgrect_size) const {
	Rect2 screenrect;
	if (p_window_size.x > p_window_size.y) {
		// Scale by height.
		screenrect.size.y = p_window_size.y;
		screenrect.size.x = p_imgrect_size.x * p_window_size.y / p_imgrect_size.y;
		screenrect.position.x = (p_window_size.x - screenrect.size.x) * 0.5f;
	} else {
		// Scale by width.
		screenrect.size.x = p_window_size.x;
		screenrect.size.y = p_imgrect_size.y * p_window_size.x / p_imgrect_size.x;
		screenrect.position.y = (p_window_size.y - screenrect.size.y) * 0.5f;
	}
	return screenrect;
}

uint64_t OS::get_ticks_usec() const {
	return _os_monotonic_usec() - ticks_start;
}

void OS::add_frame_delay(bool p_can_draw) {
	const Engine *engine = Engine::get_singleton();
	const uint32_t frame_delay = engine ? engine->get_frame_delay() : 0;
	if (frame_delay) {
		// A fixed extra sleep that does not count the frame's own duration.
		delay_usec(frame_delay * 1000);
	}

	uint64_t dynamic_delay = 0;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic_delay = get_low_processor_usage_mode_sleep_usec();
	}
	const int max_fps = engine ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, (uint64_t)(1000000 / max_fps));
	}

	if (dynamic_delay > 0) {
		// Pacing aims at a target that advances one delay per frame, so that the time a frame took
		// counts against its sleep; after a stall the target is held within one delay of the clock.
		target_ticks += dynamic_delay;
		const uint64_t current_ticks = get_ticks_usec();
		if (current_ticks < target_ticks) {
			delay_usec((uint32_t)MIN(target_ticks - current_ticks, (uint64_t)UINT32_MAX));
		}
		const uint64_t now = get_ticks_usec();
		target_ticks = MAX(target_ticks, now > dynamic_delay ? now - dynamic_delay : 0);
		target_ticks = MIN(target_ticks, now + dynamic_delay);
	}
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_mem_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_mem_max_usage();
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

String OS::get_locale() const {
	static const char *const variables[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
	for (const char *variable : variables) {
		const char *value = getenv(variable);
		if (!value || !*value) {
			continue;
		}
		String locale = String::utf8(value);
		// "de_DE.UTF-8@euro": the language and country come before the encoding and the modifier.
		const int dot = locale.find_char('.');
		if (dot != -1) {
			locale = locale.substr(0, dot);
		}
		const int at = locale.find_char('@');
		if (at != -1) {
			locale = locale.substr(0, at);
		}
		if (locale.is_empty() || locale == "C" || locale == "POSIX") {
			// The C locale names no language: a later variable cannot override what is in force.
			break;
		}
		return locale;
	}
	return "en";
}

String OS::get_locale_language() const {
	String language;
	const String locale = get_locale();
	for (int i = 0; i < locale.length() && i < 3; i++) {
		if (locale[i] != '_') {
			language += locale[i];
		}
	}
	return language;
}

String OS::get_temp_path() const {
	const char *tmpdir = getenv("TMPDIR");
	if (tmpdir && *tmpdir) {
		String path = String::utf8(tmpdir);
		if (path.length() > 1 && path.ends_with("/")) {
			path = path.substr(0, path.length() - 1);
		}
		return path;
	}
	return "/tmp";
}

String OS::get_user_data_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	String appname;
	if (settings && settings->has_setting("application/config/name")) {
		appname = get_safe_dir_name(settings->get_setting_with_override("application/config/name"));
	}
	if (appname.is_empty()) {
		return get_user_data_dir(get_orvid_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
	}
	if (settings->has_setting("application/config/use_custom_user_dir") && bool(settings->get_setting_with_override("application/config/use_custom_user_dir"))) {
		String custom_dir;
		if (settings->has_setting("application/config/custom_user_dir_name")) {
			custom_dir = get_safe_dir_name(settings->get_setting_with_override("application/config/custom_user_dir_name"), true);
		}
		if (custom_dir.is_empty()) {
			custom_dir = appname;
		}
		return get_user_data_dir(custom_dir);
	}
	return get_user_data_dir(get_orvid_dir_name().path_join("app_userdata").path_join(appname));
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	String safe_dir_name;
	if (p_allow_paths) {
		// Dots would let a relative path climb out of the folder it is meant for.
		invalid_chars.push_back("..");
		safe_dir_name = p_dir_name.replace("\\", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back(String("\\"));
		safe_dir_name = p_dir_name.strip_edges();
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (const String &invalid : invalid_chars) {
		safe_dir_name = safe_dir_name.replace(invalid, "-");
	}
	// Trailing dots are dropped by some file systems, which would make two names one folder.
	while (safe_dir_name.ends_with(".")) {
		safe_dir_name = safe_dir_name.substr(0, safe_dir_name.length() - 1);
	}
	return safe_dir_name;
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	if (DirAccess::exists(dd)) {
		return;
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	const Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dd));
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	p_path = p_path.trim_prefix("file://");
	if (!DirAccess::dir_exists_absolute(p_path)) {
		p_path = p_path.get_base_dir();
	}
	return shell_open("file://" + p_path);
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return writing_movie;
	}
	// The tags of this build: a release template, answered the same on every machine it runs on.
	static const char *const build_features[] = { "template", "template_release", "release", "single", "64", "universal", "x86_64", "x86", "threads" };
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (_check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_custom_feature(p_feature);
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	return default_rfs.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}

Error OS::get_entropy(uint8_t *r_buffer, int p_bytes) {
	int left = p_bytes;
	int ofs = 0;
	do {
		// The system hands out at most 256 bytes per call.
		const int chunk = left < 256 ? left : 256;
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		left -= chunk;
		ofs += chunk;
	} while (left > 0);
	return OK;
}

int OS::get_processor_count() const {
	// The threads this process may run on, which a container or taskset can make fewer than the
	// machine has.
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) == 0) {
		const int count = CPU_COUNT(&set);
		if (count > 0) {
			return count;
		}
	}
	const unsigned int count = std::thread::hardware_concurrency();
	return count > 0 ? (int)count : 1;
}

OS::OS() {
	ticks_start = _os_monotonic_usec();
	singleton = this;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	if (logger) {
		memdelete(logger);
		logger = nullptr;
	}
	singleton = nullptr;
}
