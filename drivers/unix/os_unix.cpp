#include "drivers/unix/os_unix.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/templates/local_vector.h"
#include "drivers/unix/file_access_defaults.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "drivers/unix/thread_posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

// Time, streams, environment, libraries and memory of the POSIX layer; the process operations follow
// under their own heading below.

namespace {

// How each report type shows: its label, its two colours and the indent that lines "at:" up under the
// text after the label.
struct ReportStyle {
	const char *label;
	const char *bold;
	const char *text;
	const char *indent;
};

const ReportStyle REPORT_STYLES[] = {
	{ "ERROR", "\E[1;31m", "\E[0;91m", "   " },
	{ "WARNING", "\E[1;33m", "\E[0;93m", "     " },
	{ "SCRIPT ERROR", "\E[1;35m", "\E[0;95m", "          " },
	{ "SHADER ERROR", "\E[1;36m", "\E[0;96m", "          " },
};

} // namespace

void print_error_report_lines(Logger *p_logger, bool p_color, const char *p_function, const char *p_file, int p_line, const char *p_details, Logger::ErrorType p_type) {
	// An unknown type shows as an error.
	const ReportStyle &style = REPORT_STYLES[(unsigned)p_type < 4 ? (unsigned)p_type : 0];
	p_logger->logf_error("%s%s:%s %s\n", p_color ? style.bold : "", style.label, p_color ? style.text : "", p_details);
	p_logger->logf_error("%s%sat: %s (%s:%i)%s\n", p_color ? "\E[0;90m" : "", style.indent, p_function, p_file, p_line, p_color ? "\E[0m" : "");
}

void UnixTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!should_log(true)) {
		return;
	}
	const char *details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
	print_error_report_lines(this, isatty(fileno(stdout)), p_function, p_file, p_line, details, p_type);
}

// Text from the system is UTF-8 when it is valid as such; anything else is taken byte for byte.
static String _utf8_or_latin1(const char *p_bytes, int64_t p_len) {
	String s;
	if (s.parse_utf8(p_bytes, p_len) != OK) {
		s = String();
		s.parse_latin1(StrRange<char>(p_bytes, (size_t)p_len));
	}
	return s;
}

static uint64_t _monotonic_usec() {
	timespec ts;
	if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
		return 0;
	}
	return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

OS_Unix::OS_Unix() {
	Vector<Logger *> loggers;
	loggers.push_back(memnew(UnixTerminalLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
}

OS_Unix::~OS_Unix() {
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
}

void OS_Unix::_setup_clock() {
	timespec ts;
	const int ret = clock_gettime(CLOCK_MONOTONIC, &ts);
	ERR_FAIL_COND_MSG(ret != 0, "OS CLOCK IS NOT WORKING!");
	clock_start = (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
	clock_ready = true;
}

void OS_Unix::initialize_core() {
	init_thread_posix();

	make_unix_file_access_defaults();

	NetSocketUnix::make_default();
	IPUnix::make_default();

	{
		MutexLock lock(process_map_mutex);
		if (!process_map) {
			process_map = memnew((HashMap<ProcessID, ProcessInfo>));
		}
	}

	_setup_clock();
}

void OS_Unix::finalize_core() {
	NetSocketUnix::cleanup();
	MutexLock lock(process_map_mutex);
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
}

Vector<String> OS_Unix::get_video_adapter_driver_info() const {
	return Vector<String>();
}

String OS_Unix::stdin_line_to_string(const char *p_bytes, int64_t p_len) {
	String line;
	if (p_len <= 0) {
		return line;
	}
	line.parse_utf8(p_bytes, p_len);
	line = line.replace("\r\n", "\n");
	int64_t end = line.length();
	while (end > 0 && line[end - 1] == '\n') {
		end--;
	}
	return end == line.length() ? line : line.substr(0, end);
}

String OS_Unix::get_stdin_string(int64_t p_buffer_size) {
	if (p_buffer_size <= 1) {
		return String();
	}
	// fgets counts in int; a larger buffer would only ever be filled one int's worth at a time.
	const int size = (int)MIN(p_buffer_size, (int64_t)INT32_MAX);
	LocalVector<char> buffer;
	buffer.resize(size);
	if (!fgets(buffer.ptr(), size, stdin)) {
		return String();
	}
	return stdin_line_to_string(buffer.ptr(), (int64_t)strnlen(buffer.ptr(), size));
}

PackedByteArray OS_Unix::get_stdin_buffer(int64_t p_buffer_size) {
	PackedByteArray data;
	if (p_buffer_size <= 0) {
		return data;
	}
	data.resize(p_buffer_size);
	const size_t got = fread(data.ptrw(), 1, (size_t)p_buffer_size, stdin);
	data.resize((int64_t)got);
	return data;
}

static OS::StdHandleType _std_handle_type(FILE *p_stream) {
	const int fd = p_stream ? fileno(p_stream) : -1;
	if (fd < 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (isatty(fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		// A stream whose descriptor was closed has no descriptor left to classify.
		return errno == EBADF ? OS::STD_HANDLE_INVALID : OS::STD_HANDLE_UNKNOWN;
	}
	if (S_ISFIFO(st.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

OS::StdHandleType OS_Unix::get_stdin_type() const {
	return _std_handle_type(stdin);
}

OS::StdHandleType OS_Unix::get_stdout_type() const {
	return _std_handle_type(stdout);
}

OS::StdHandleType OS_Unix::get_stderr_type() const {
	return _std_handle_type(stderr);
}

Error OS_Unix::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, FAILED);
	int left = p_bytes;
	int ofs = 0;
	// The call refuses more than 256 bytes at once.
	while (left > 0) {
		const int chunk = MIN(left, 256);
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		ofs += chunk;
		left -= chunk;
	}
	return OK;
}

String OS_Unix::_get_executable_dir() const {
	return get_executable_path().get_base_dir();
}

Error OS_Unix::open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data) {
	String path = p_path;
	if (FileAccess::exists(path) && path.is_relative_path()) {
		// A bare relative name would make the loader search its own folders instead of this one.
		path = String("./") + path;
	}
	if (!FileAccess::exists(path)) {
		path = _get_executable_dir().path_join(p_path.get_file());
	}
	if (!FileAccess::exists(path)) {
		path = _get_executable_dir().path_join("../lib").path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, String::utf8(dlerror())));

	OVExtensionData *data = (OVExtensionData *)p_data;
	if (data && data->resolved_path) {
		*data->resolved_path = path;
	}
	return OK;
}

Error OS_Unix::close_dynamic_library(void *p_library_handle) {
	return dlclose(p_library_handle) == 0 ? OK : FAILED;
}

Error OS_Unix::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	dlerror(); // Clears the loader's error state, so the next read is about this lookup only.
	p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
	const char *error = dlerror();
	if (error) {
		if (p_optional) {
			return ERR_CANT_RESOLVE;
		}
		ERR_FAIL_COND_V_MSG(!p_optional, ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ". Error: " + String::utf8(error) + ".");
	}
	return OK;
}

Error OS_Unix::set_cwd(const String &p_cwd) {
	return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
}

bool OS_Unix::has_environment(const String &p_var) const {
	return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Unix::get_environment(const String &p_var) const {
	const char *value = getenv(p_var.utf8().get_data());
	if (!value) {
		return String();
	}
	return _utf8_or_latin1(value, (int64_t)strlen(value));
}

void OS_Unix::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	const int err = setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), /* overwrite: */ 1);
	ERR_FAIL_COND_MSG(err != 0, vformat("Failed setting environment variable '%s', the system is out of memory.", p_var));
}

void OS_Unix::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	unsetenv(p_var.utf8().get_data());
}

OS::DateTime OS_Unix::get_datetime(bool p_utc) const {
	const time_t t = time(nullptr);
	struct tm lt = {};
	if (p_utc) {
		gmtime_r(&t, &lt);
	} else {
		localtime_r(&t, &lt);
	}
	DateTime ret;
	ret.year = 1900 + (int64_t)lt.tm_year;
	ret.month = (Month)(lt.tm_mon + 1);
	ret.day = (uint8_t)lt.tm_mday;
	ret.weekday = (Weekday)lt.tm_wday;
	ret.hour = (uint8_t)lt.tm_hour;
	ret.minute = (uint8_t)lt.tm_min;
	ret.second = (uint8_t)lt.tm_sec;
	ret.dst = lt.tm_isdst != 0;
	return ret;
}

int OS_Unix::zone_offset_minutes(const char *p_z) {
	const long v = strtol(p_z, nullptr, 10);
	const long a = v < 0 ? -v : v;
	const long minutes = (a / 100) * 60 + a % 100;
	return (int)(v < 0 ? -minutes : minutes);
}

OS::TimeZoneInfo OS_Unix::get_time_zone_info() const {
	const time_t t = time(nullptr);
	struct tm lt = {};
	localtime_r(&t, &lt);
	char name[16];
	strftime(name, sizeof(name), "%Z", &lt);
	char bias[16];
	strftime(bias, sizeof(bias), "%z", &lt);

	TimeZoneInfo ret;
	ret.name.parse_latin1(StrRange<char>(name, strlen(name)));
	ret.bias = zone_offset_minutes(bias);
	return ret;
}

double OS_Unix::get_unix_time() const {
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	return (double)tv.tv_sec + (double)tv.tv_usec / 1000000.0;
}

void OS_Unix::delay_usec(uint32_t p_usec) const {
	struct timespec requested = { (time_t)(p_usec / 1000000), ((long)p_usec % 1000000) * 1000 };
	struct timespec remaining;
	// A signal cuts the sleep short; the rest of it is slept again.
	while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
		requested = remaining;
	}
}

uint64_t OS_Unix::get_ticks_usec() const {
	// Until the clock is set up every reading is 0, so readings never go backwards.
	if (!clock_ready) {
		return 0;
	}
	return _monotonic_usec() - clock_start;
}

namespace {

pthread_t debugged_main_thread;

// An interrupt makes the main thread's script stop at its next line. The stepping state belongs to
// each thread, so an interrupt delivered to another thread is passed on to the main one.
void debug_interrupt_handler(int p_signal) {
	if (!pthread_equal(pthread_self(), debugged_main_thread)) {
		pthread_kill(debugged_main_thread, SIGINT);
		return;
	}
	if (ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger()) {
		script_debugger->set_depth(-1);
		script_debugger->set_lines_left(1);
	}
}

} // namespace

void OS_Unix::initialize_debugging() {
	if (!EngineDebugger::is_active()) {
		return;
	}
	debugged_main_thread = pthread_self();
	struct sigaction action = {};
	action.sa_handler = debug_interrupt_handler;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
}

Dictionary OS_Unix::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;

	int64_t total_kb = 0;
	int64_t free_kb = 0;
	int64_t swap_free_kb = 0;
	FILE *f = fopen("/proc/meminfo", "re");
	if (f) {
		char line[256];
		while (fgets(line, sizeof(line), f)) {
			long long value = 0;
			if (sscanf(line, "MemTotal: %lld kB", &value) == 1) {
				total_kb = value;
			} else if (sscanf(line, "MemFree: %lld kB", &value) == 1) {
				free_kb = value;
			} else if (sscanf(line, "SwapFree: %lld kB", &value) == 1) {
				swap_free_kb = value;
			}
		}
		fclose(f);
	} else {
		ERR_PRINT("Could not read /proc/meminfo.");
	}

	if (total_kb > 0) {
		meminfo["physical"] = total_kb * 1024;
	}
	if (free_kb > 0) {
		meminfo["free"] = free_kb * 1024;
	}
	if (free_kb + swap_free_kb > 0) {
		meminfo["available"] = (free_kb + swap_free_kb) * 1024;
	}
	struct rlimit stack_limit = {};
	if (getrlimit(RLIMIT_STACK, &stack_limit) == 0 && stack_limit.rlim_cur != 0 && stack_limit.rlim_cur != RLIM_INFINITY) {
		meminfo["stack"] = (int64_t)stack_limit.rlim_cur;
	}
	return meminfo;
}

String OS_Unix::get_locale() const {
	const char *lang = getenv("LANG");
	if (!lang) {
		return "en";
	}
	const String locale = String::utf8(lang);
	const int dot = locale.find_char('.');
	return dot == -1 ? locale : locale.substr(0, dot);
}

String OS_Unix::get_user_data_dir(const String &p_user_dir) const {
	return get_data_path().path_join(p_user_dir);
}

// Processes.
//
// Everything a child needs is prepared before the fork: this process has threads, so between fork and
// exec the child may only make calls that take no lock and allocate nothing. A child whose exec fails
// writes its prepared line to standard error and ends with 127, the status shells give a command that
// cannot start.

namespace {

struct ChildLaunch {
	LocalVector<CharString> strings;
	LocalVector<char *> argv;
	CharString failure;

	ChildLaunch(const String &p_path, const List<String> &p_arguments) {
		strings.push_back(p_path.utf8());
		for (const String &arg : p_arguments) {
			strings.push_back(arg.utf8());
		}
		for (CharString &s : strings) {
			argv.push_back(s.ptrw() ? s.ptrw() : const_cast<char *>(""));
		}
		argv.push_back(nullptr);
		failure = (String("ERROR: Could not create child process: ") + p_path + "\n").utf8();
	}

	// In the child only.
	[[noreturn]] void exec() {
		execvp(argv[0], argv.ptr());
		const ssize_t written = write(STDERR_FILENO, failure.get_data(), (size_t)failure.length());
		(void)written;
		_exit(127);
	}
};

int _decode_wait_status(int p_status) {
	return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : p_status;
}

pid_t _waitpid_retrying(pid_t p_pid, int *r_status, int p_options) {
	pid_t r;
	do {
		r = waitpid(p_pid, r_status, p_options);
	} while (r < 0 && errno == EINTR);
	return r;
}

} // namespace

void ProcessOutputDecoder::_emit(const uint8_t *p_bytes, int p_len) {
	if (p_len > 0) {
		on_line(_utf8_or_latin1((const char *)p_bytes, p_len));
	}
}

// How many bytes of p_bytes[0, p_len) end on a whole UTF-8 character: a sequence cut short at the end
// is left out, unless it is all there is.
static int _utf8_whole_prefix(const uint8_t *p_bytes, int p_len) {
	int continuation = 0;
	while (continuation < 3 && continuation < p_len && (p_bytes[p_len - 1 - continuation] & 0xC0) == 0x80) {
		continuation++;
	}
	const int lead_at = p_len - 1 - continuation;
	if (lead_at <= 0) {
		return p_len;
	}
	const uint8_t lead = p_bytes[lead_at];
	const int needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
	return needed > continuation + 1 ? lead_at : p_len;
}

void ProcessOutputDecoder::feed(const uint8_t *p_bytes, int p_len) {
	while (p_len > 0) {
		const int room = LINE_MAX_BYTES - (int)pending.size();
		const int scan = MIN(room, p_len);
		const uint8_t *newline = (const uint8_t *)memchr(p_bytes, '\n', (size_t)scan);
		const int take = newline ? (int)(newline - p_bytes) + 1 : scan;
		const uint32_t old_size = pending.size();
		pending.resize(old_size + (uint32_t)take);
		memcpy(pending.ptr() + old_size, p_bytes, (size_t)take);
		p_bytes += take;
		p_len -= take;

		if (newline) {
			_emit(pending.ptr(), (int)pending.size());
			pending.clear();
		} else if ((int)pending.size() >= LINE_MAX_BYTES) {
			// A full line buffer is handed on without a trailing character that is not yet complete, so
			// a character split by the cut still decodes as one.
			const int size = (int)pending.size();
			const int cut = _utf8_whole_prefix(pending.ptr(), size);
			_emit(pending.ptr(), cut);
			memmove(pending.ptr(), pending.ptr() + cut, (size_t)(size - cut));
			pending.resize((uint32_t)(size - cut));
		}
	}
}

void ProcessOutputDecoder::finish() {
	_emit(pending.ptr(), (int)pending.size());
	pending.clear();
}

void OS_Unix::_add_child(ProcessID p_pid) {
	MutexLock lock(process_map_mutex);
	if (process_map) {
		process_map->insert(p_pid, ProcessInfo());
	}
}

Error OS_Unix::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	ChildLaunch launch(p_path, p_arguments);

	if (!r_pipe) {
		const pid_t pid = fork();
		ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
		if (pid == 0) {
			launch.exec();
		}
		int status = 0;
		_waitpid_retrying(pid, &status, 0);
		if (r_exitcode) {
			*r_exitcode = _decode_wait_status(status);
		}
		return OK;
	}

	// The output is read straight from the child through a pipe: no shell stands between, so no
	// argument is ever taken as shell syntax.
	int pipe_fd[2];
	const int null_fd = p_read_stderr ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (pipe2(pipe_fd, O_CLOEXEC) != 0) {
		if (null_fd >= 0) {
			close(null_fd);
		}
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");
	}
	const pid_t pid = fork();
	if (pid < 0) {
		close(pipe_fd[0]);
		close(pipe_fd[1]);
		if (null_fd >= 0) {
			close(null_fd);
		}
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");
	}
	if (pid == 0) {
		dup2(pipe_fd[1], STDOUT_FILENO);
		dup2(p_read_stderr ? pipe_fd[1] : null_fd, STDERR_FILENO);
		launch.exec();
	}
	close(pipe_fd[1]);
	if (null_fd >= 0) {
		close(null_fd);
	}

	ProcessOutputDecoder decoder([&](const String &p_line) {
		if (p_pipe_mutex) {
			p_pipe_mutex->lock();
		}
		(*r_pipe) += p_line;
		if (p_pipe_mutex) {
			p_pipe_mutex->unlock();
		}
	});
	uint8_t buffer[65536];
	while (true) {
		const ssize_t got = read(pipe_fd[0], buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR) {
			continue;
		}
		if (got <= 0) {
			break;
		}
		decoder.feed(buffer, (int)got);
	}
	decoder.finish();
	close(pipe_fd[0]);

	int status = 0;
	_waitpid_retrying(pid, &status, 0);
	if (r_exitcode) {
		// A child ended by a signal reads as a shell reports it.
		*r_exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : status);
	}
	return OK;
}

Dictionary OS_Unix::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	ChildLaunch launch(p_path, p_arguments);

	int pipe_in[2];
	int pipe_out[2];
	int pipe_err[2];
	ERR_FAIL_COND_V(pipe2(pipe_in, O_CLOEXEC) != 0, ret);
	if (pipe2(pipe_out, O_CLOEXEC) != 0) {
		close(pipe_in[0]);
		close(pipe_in[1]);
		ERR_FAIL_V(ret);
	}
	if (pipe2(pipe_err, O_CLOEXEC) != 0) {
		close(pipe_in[0]);
		close(pipe_in[1]);
		close(pipe_out[0]);
		close(pipe_out[1]);
		ERR_FAIL_V(ret);
	}

	const pid_t pid = fork();
	if (pid < 0) {
		for (int fd : { pipe_in[0], pipe_in[1], pipe_out[0], pipe_out[1], pipe_err[0], pipe_err[1] }) {
			close(fd);
		}
		ERR_FAIL_V(ret);
	}
	if (pid == 0) {
		// dup2 clears close-on-exec on the new descriptors; the six originals close at exec.
		dup2(pipe_in[0], STDIN_FILENO);
		dup2(pipe_out[1], STDOUT_FILENO);
		dup2(pipe_err[1], STDERR_FILENO);
		launch.exec();
	}

	close(pipe_in[0]);
	close(pipe_out[1]);
	close(pipe_err[1]);

	Ref<FileAccessUnixPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);
	Ref<FileAccessUnixPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], -1, p_blocking);

	_add_child(pid);

	ret["stdio"] = main_pipe;
	ret["stderr"] = err_pipe;
	ret["pid"] = (int64_t)pid;
	return ret;
}

Error OS_Unix::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	ChildLaunch launch(p_path, p_arguments);
	const pid_t pid = fork();
	ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
	if (pid == 0) {
		// Detached from this process's terminal and group, so it outlives a terminal that closes.
		setsid();
		launch.exec();
	}
	_add_child(pid);
	if (r_child_id) {
		*r_child_id = pid;
	}
	return OK;
}

Error OS_Unix::kill(const ProcessID &p_pid) {
	// 0 and negative ids name whole process groups, never one child.
	ERR_FAIL_COND_V(p_pid <= 0, ERR_INVALID_PARAMETER);
	if (::kill((pid_t)p_pid, SIGKILL) != 0) {
		return ERR_INVALID_PARAMETER;
	}
	int status = 0;
	const pid_t reaped = _waitpid_retrying((pid_t)p_pid, &status, 0);
	MutexLock lock(process_map_mutex);
	ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (info && reaped == (pid_t)p_pid) {
		info->is_running = false;
		info->exit_code = _decode_wait_status(status);
	}
	return OK;
}

int OS_Unix::get_process_id() const {
	return getpid();
}

bool OS_Unix::_poll_child(ProcessID p_pid, int &r_exit_code) const {
	MutexLock lock(process_map_mutex);
	const ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (info && !info->is_running) {
		r_exit_code = info->exit_code;
		return false;
	}
	int status = 0;
	const pid_t r = waitpid((pid_t)p_pid, &status, WNOHANG);
	if (r == 0) {
		r_exit_code = -1;
		return true;
	}
	// Ended and now reaped, or not a child of this process (status stays 0).
	r_exit_code = _decode_wait_status(status);
	if (info) {
		info->is_running = false;
		info->exit_code = r_exit_code;
	}
	return false;
}

bool OS_Unix::is_process_running(const ProcessID &p_pid) const {
	ERR_FAIL_COND_V(p_pid <= 0, false);
	int exit_code = 0;
	return _poll_child(p_pid, exit_code);
}

int OS_Unix::get_process_exit_code(const ProcessID &p_pid) const {
	ERR_FAIL_COND_V(p_pid <= 0, -1);
	int exit_code = 0;
	_poll_child(p_pid, exit_code);
	return exit_code;
}
