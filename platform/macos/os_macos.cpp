#include "platform/macos/os_macos.h"

#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "main/main.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/macos_terminal_logger.h"
#include "servers/display_server.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Construction, the main loop and the platform loop.

int OS_MacOS::first_setup_argument(int p_argc, char **p_argv) {
	int first = 1;
	for (int i = 0; i < p_argc; i++) {
		if (strcmp("-NSDocumentRevisionsDebugMode", p_argv[i]) == 0) {
			first = i + 2;
		}
	}
	return first < p_argc ? first : p_argc;
}

OS_MacOS::OS_MacOS() {
	Vector<Logger *> loggers;
	loggers.push_back(memnew(MacOSTerminalLogger));
	_set_logger(memnew(CompositeLogger(loggers)));

	DisplayServerMacOS::register_macos_driver();
}

OS_MacOS::~OS_MacOS() {
}

void OS_MacOS::initialize() {
	crash_handler.initialize();
	initialize_core();
}

void OS_MacOS::initialize_core() {
	OS_Unix::initialize_core();
}

void OS_MacOS::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_MacOS::delete_main_loop() {
	if (!main_loop) {
		return;
	}
	memdelete(main_loop);
	main_loop = nullptr;
}

void OS_MacOS::finalize() {
	delete_main_loop();
}

void OS_MacOS::run() {
	if (!main_loop) {
		return;
	}
	main_loop->initialize();
	bool quit = false;
	while (!quit) {
		if (DisplayServer::get_singleton()) {
			DisplayServer::get_singleton()->process_events();
		}
		quit = Main::iteration();
	}
	main_loop->finalize();
}

// System information.

bool OS_MacOS::_check_internal_feature_support(const String &p_feature) {
	// "system_fonts" joins once system fonts can be listed.
	return p_feature == "pc";
}

void OS_MacOS::parse_version(const String &p_release, int &r_major, int &r_minor, int &r_patch) {
	int parts[3] = { 0, 0, 0 };
	int part = 0;
	for (int i = 0; i < p_release.length() && part < 3; i++) {
		const char32_t c = p_release[i];
		if (c >= '0' && c <= '9') {
			// Version numbers this long do not exist; the cap keeps the sum inside an int.
			if (parts[part] < 100000000) {
				parts[part] = parts[part] * 10 + (int)(c - '0');
			}
		} else if (c == '.') {
			part++;
		} else {
			break;
		}
	}
	r_major = parts[0];
	r_minor = parts[1];
	r_patch = parts[2];
}

String OS_MacOS::get_release_name(int p_major, int p_minor) {
	switch (p_major) {
		case 15:
			return "Sequoia";
		case 14:
			return "Sonoma";
		case 13:
			return "Ventura";
		case 12:
			return "Monterey";
		case 11:
			return "Big Sur";
		case 10:
			switch (p_minor) {
				case 16:
					return "Big Sur";
				case 15:
					return "Catalina";
				case 14:
					return "Mojave";
				case 13:
					return "High Sierra";
			}
			break;
	}
	return "Unknown";
}

String OS_MacOS::get_version() const {
	struct utsname info;
	if (uname(&info) != 0) {
		return "0.0.0";
	}
	int major, minor, patch;
	parse_version(String::utf8(info.release), major, minor, patch);
	return vformat("%d.%d.%d", major, minor, patch);
}

String OS_MacOS::get_version_alias() const {
	int major, minor, patch;
	const String version = get_version();
	parse_version(version, major, minor, patch);
	return vformat("%s (%s)", get_release_name(major, minor), version);
}

// The first line of a small system file, trimmed; "" when it cannot be read.
static String _read_system_line(const char *p_path) {
	FILE *f = fopen(p_path, "re");
	if (!f) {
		return String();
	}
	char buffer[256];
	const char *line = fgets(buffer, sizeof(buffer), f);
	fclose(f);
	return line ? String::utf8(line).strip_edges() : String();
}

String OS_MacOS::get_model_name() const {
	const String model = _read_system_line("/sys/class/dmi/id/product_name");
	return model.is_empty() ? String("GenericDevice") : model;
}

String OS_MacOS::get_processor_name() const {
	FILE *f = fopen("/proc/cpuinfo", "re");
	String name;
	if (f) {
		char line[256];
		while (fgets(line, sizeof(line), f)) {
			if (strncmp(line, "model name", 10) == 0) {
				const char *colon = strchr(line, ':');
				if (colon) {
					name = String::utf8(colon + 1).strip_edges();
					break;
				}
			}
		}
		fclose(f);
	}
	ERR_FAIL_COND_V_MSG(name.is_empty(), String(), "Couldn't get the CPU model name. Returning an empty string.");
	return name;
}

String OS_MacOS::get_unique_id() const {
	// Read again while it is empty, kept once found.
	static String unique_id;
	if (unique_id.is_empty()) {
		unique_id = _read_system_line("/etc/machine-id");
	}
	return unique_id;
}

String OS_MacOS::get_locale() const {
	// The user's first preferred language, then the locale variables.
	String locale;
	const String languages = get_environment("LANGUAGE");
	if (!languages.is_empty()) {
		locale = languages.get_slice(":", 0);
	}
	if (locale.is_empty()) {
		locale = OS::get_locale();
	}
	return locale.replace("-", "_");
}

// Folders.

String OS_MacOS::get_orvid_dir_name() const {
	return OS::get_orvid_dir_name().capitalize();
}

String OS_MacOS::get_config_path() const {
	if (has_environment("HOME")) {
		return get_environment("HOME").path_join("Library/Application Support");
	}
	return ".";
}

String OS_MacOS::get_cache_path() const {
	if (has_environment("HOME")) {
		return get_environment("HOME").path_join("Library/Caches");
	}
	return get_config_path();
}

String OS_MacOS::get_temp_path() const {
	static String temp_path;
	if (temp_path.is_empty()) {
		String dir = get_environment("TMPDIR");
		if (dir.is_empty()) {
			dir = "/tmp";
		}
		while (dir.length() > 1 && dir.ends_with("/")) {
			dir = dir.substr(0, dir.length() - 1);
		}
		temp_path = dir.trim_prefix("file://");
	}
	return temp_path;
}

String OS_MacOS::get_bundle_resource_dir() const {
	// Inside an application bundle the resources sit beside the executable's folder; a plain executable
	// is its own bundle.
	const String exec_dir = get_executable_path().get_base_dir();
	if (exec_dir.ends_with("/Contents/MacOS")) {
		return exec_dir.get_base_dir().path_join("Resources");
	}
	return exec_dir;
}

String OS_MacOS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	// The user's folders as the xdg user-dirs file names them, else the usual names under HOME.
	static const char *const keys[] = { "XDG_DESKTOP_DIR", nullptr, "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR", "XDG_VIDEOS_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR" };
	static const char *const names[] = { "Desktop", nullptr, "Documents", "Downloads", "Movies", "Music", "Pictures" };
	if ((int)p_dir < 0 || (int)p_dir >= 7 || !keys[p_dir]) {
		return String();
	}
	const String home = get_environment("HOME");
	if (home.is_empty()) {
		return String();
	}
	String config_home = get_environment("XDG_CONFIG_HOME");
	if (config_home.is_empty()) {
		config_home = home.path_join(".config");
	}
	FILE *f = fopen(config_home.path_join("user-dirs.dirs").utf8().get_data(), "re");
	if (f) {
		char line[1024];
		const size_t key_len = strlen(keys[p_dir]);
		String found;
		while (fgets(line, sizeof(line), f)) {
			if (strncmp(line, keys[p_dir], key_len) == 0 && line[key_len] == '=') {
				found = String::utf8(line + key_len + 1).strip_edges().trim_prefix("\"").trim_suffix("\"");
				break;
			}
		}
		fclose(f);
		if (!found.is_empty()) {
			return found.replace("$HOME", home);
		}
	}
	return home.path_join(names[p_dir]);
}

// Shell, trash and alerts.

// The first of the programs found in PATH, or "".
static String _find_program(const OS *p_os, const Vector<String> &p_names) {
	const Vector<String> dirs = p_os->get_environment("PATH").split(":", false);
	for (const String &name : p_names) {
		for (const String &dir : dirs) {
			const String candidate = dir.path_join(name);
			if (access(candidate.utf8().get_data(), X_OK) == 0) {
				return candidate;
			}
		}
	}
	return String();
}

// Percent-encodes what a URL fragment may not hold as it is.
static String _encode_fragment(const String &p_text) {
	static const char *const allowed = "-._~!$&'()*+,;=:@/?";
	const CharString utf8 = p_text.utf8();
	String out;
	for (int i = 0; i < utf8.length(); i++) {
		const uint8_t c = (uint8_t)utf8[i];
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && strchr(allowed, c))) {
			out += (char32_t)c;
		} else {
			out += vformat("%%%02X", c);
		}
	}
	return out;
}

// The text before ":" when it is a valid scheme, else "".
static String _url_scheme(const String &p_uri) {
	const int colon = p_uri.find_char(':');
	if (colon <= 0) {
		return String();
	}
	for (int i = 0; i < colon; i++) {
		const char32_t c = p_uri[i];
		const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
		if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
			return String();
		}
	}
	return p_uri.substr(0, colon);
}

// Hands a URL to the desktop's opener; an opener that cannot start is reported.
static Error _open_with_desktop(OS_MacOS *p_os, const String &p_url) {
	Vector<String> openers;
	openers.push_back("xdg-open");
	openers.push_back("gio");
	const String opener = _find_program(p_os, openers);
	ERR_FAIL_COND_V_MSG(opener.is_empty(), ERR_UNAVAILABLE, vformat("Cannot open \"%s\": neither xdg-open nor gio can be started.", p_url));
	List<String> args;
	if (opener.get_file() == "gio") {
		args.push_back("open");
	}
	args.push_back(p_url);
	const Error err = p_os->create_process(opener, args);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open \"%s\": %s could not be started.", p_url, opener));
	return OK;
}

Error OS_MacOS::shell_open(const String &p_uri) {
	const String scheme = _url_scheme(p_uri);
	String url = p_uri;
	if (scheme.is_empty() || scheme == "file" || p_uri.contains_char(' ')) {
		url = p_uri.begins_with("file://") ? p_uri : String("file://") + p_uri;
		url = _encode_fragment(url);
	}
	return _open_with_desktop(this, url);
}

Error OS_MacOS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	const bool is_folder = DirAccess::dir_exists_absolute(p_path);
	if (!p_path.begins_with("file://")) {
		p_path = String("file://") + p_path;
	}
	// Without a file viewer that selects items, a file is revealed by opening the folder that holds it.
	String url = _encode_fragment(p_path);
	if (!(p_open_folder && is_folder)) {
		url = _encode_fragment(p_path.get_base_dir());
	}
	return _open_with_desktop(this, url);
}

Error OS_MacOS::move_to_trash(const String &p_path) {
	List<String> args;
	args.push_back("trash");
	args.push_back(p_path);
	String output;
	int exit_code = -1;
	Vector<String> programs;
	programs.push_back("gio");
	const String gio = _find_program(this, programs);
	ERR_FAIL_COND_V_MSG(gio.is_empty(), FAILED, "trashItemAtURL error: gio cannot be started.");
	const Error err = execute(gio, args, &output, &exit_code, true);
	ERR_FAIL_COND_V_MSG(err != OK || exit_code != 0, FAILED, "trashItemAtURL error: " + output.strip_edges());
	return OK;
}

void OS_MacOS::alert(const String &p_alert, const String &p_title) {
	// No window can show an alert panel in this build: it goes to standard error.
	OS::alert(p_alert, p_title);
}

// Certificates.

String OS_MacOS::pem_certificates_from_bundle(const uint8_t *p_data, int64_t p_len) {
	static const char *const begin = "-----BEGIN CERTIFICATE-----";
	static const char *const end = "-----END CERTIFICATE-----";
	const size_t begin_len = strlen(begin);
	const size_t end_len = strlen(end);
	const std::string_view text((const char *)p_data, p_len > 0 ? (size_t)p_len : 0);

	String certs;
	Vector<uint8_t> der;
	Vector<uint8_t> b64;
	size_t at = 0;
	while ((at = text.find(begin, at)) != std::string_view::npos) {
		const size_t body = at + begin_len;
		const size_t stop = text.find(end, body);
		if (stop == std::string_view::npos) {
			break;
		}
		at = stop + end_len;
		// The Base64 body without its line breaks and spaces.
		std::string clean;
		for (size_t i = body; i < stop; i++) {
			const char c = text[i];
			if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
				clean += c;
			}
		}
		if (clean.empty() || clean.size() > (size_t)INT32_MAX / 2) {
			continue;
		}
		der.resize((int64_t)clean.size());
		size_t der_len = 0;
		if (CryptoCore::b64_decode(der.ptrw(), (int)der.size(), &der_len, (const uint8_t *)clean.data(), (int)clean.size()) != OK || der_len == 0) {
			continue;
		}
		b64.resize((int64_t)der_len * 3);
		size_t b64_len = 0;
		const Error err = CryptoCore::b64_encode(b64.ptrw(), (int)b64.size(), &b64_len, der.ptr(), (int)der_len);
		ERR_CONTINUE(err != OK);
		certs += "-----BEGIN CERTIFICATE-----\n";
		certs += String::utf8((const char *)b64.ptr(), (int64_t)b64_len);
		certs += "\n-----END CERTIFICATE-----\n";
	}
	return certs;
}

String OS_MacOS::get_system_ca_certificates() {
	// The roots the system trusts, from the distribution's bundle.
	Ref<FileAccess> f = FileAccess::open("/etc/ssl/certs/ca-certificates.crt", FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), String());
	const Vector<uint8_t> data = f->get_buffer((int64_t)f->get_length());
	return pem_certificates_from_bundle(data.ptr(), data.size());
}

// Processes and libraries.

// The value after a key in an Info.plist text, or "".
static String _plist_string(const String &p_plist_path, const String &p_key) {
	Ref<FileAccess> f = FileAccess::open(p_plist_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	const String text = f->get_as_utf8_string();
	const int key_at = text.find("<key>" + p_key + "</key>");
	if (key_at == -1) {
		return String();
	}
	const int open = text.find("<string>", key_at);
	const int close = open == -1 ? -1 : text.find("</string>", open);
	if (close == -1) {
		return String();
	}
	return text.substr(open + 8, close - open - 8).strip_edges();
}

String OS_MacOS::_bundle_executable(const String &p_path) {
	String path = p_path;
	while (path.length() > 1 && path.ends_with("/")) {
		path = path.substr(0, path.length() - 1);
	}
	const String extension = path.get_extension();
	if ((extension != "app" && extension != "framework") || !DirAccess::dir_exists_absolute(path)) {
		return String();
	}
	const bool app = extension == "app";
	String name = _plist_string(path.path_join(app ? "Contents/Info.plist" : "Resources/Info.plist"), "CFBundleExecutable");
	// A name from the description is one file name, never a path out of the bundle.
	if (name.is_empty() || name.contains_char('/') || name == "." || name == "..") {
		name = path.get_file().get_basename();
	}
	const String executable = app ? path.path_join("Contents/MacOS").path_join(name) : path.path_join(name);
	return FileAccess::exists(executable) ? executable : String();
}

String OS_MacOS::_framework_resolution(const String &p_path) {
	const String executable = _bundle_executable(p_path);
	if (!executable.is_empty()) {
		return executable;
	}
	if (DirAccess::dir_exists_absolute(p_path)) {
		const String inner = p_path.path_join(p_path.get_file().get_basename());
		if (FileAccess::exists(inner)) {
			return inner;
		}
	}
	return p_path;
}

Error OS_MacOS::open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data) {
	String path = _framework_resolution(p_path);
	if (!FileAccess::exists(path)) {
		// Beside the executable.
		path = _framework_resolution(_get_executable_dir().path_join(p_path.get_file()));
	}
	if (!FileAccess::exists(path)) {
		// The bundle's frameworks folder.
		path = _framework_resolution(_get_executable_dir().path_join("../Frameworks").path_join(p_path.get_file()));
	}
	if (!FileAccess::exists(path)) {
		// A library the system loader finds by itself.
		path = p_path;
	}

	p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, String::utf8(dlerror())));

	OVExtensionData *data = (OVExtensionData *)p_data;
	if (data && data->resolved_path) {
		*data->resolved_path = path;
	}
	return OK;
}

Error OS_MacOS::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	// An application bundle starts as a new instance of its executable.
	const String executable = _bundle_executable(p_path);
	if (executable.is_empty()) {
		return OS_Unix::create_process(p_path, p_arguments, r_child_id, p_open_console);
	}
	return OS_Unix::create_process(executable, p_arguments, r_child_id, false);
}

Error OS_MacOS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	const String exec_dir = get_executable_path().get_base_dir();
	if (exec_dir.ends_with(".app/Contents/MacOS")) {
		return create_process(exec_dir.get_base_dir().get_base_dir(), p_arguments, r_child_id, false);
	}
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

bool OS_MacOS::is_process_running(const ProcessID &p_pid) const {
	return OS_Unix::is_process_running(p_pid);
}
