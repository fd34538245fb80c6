#pragma once

// OS_Unix: the POSIX layer of the OS singleton. It wires the Unix file, directory, socket and IP
// drivers into the core, runs the monotonic clock, answers the queries POSIX can answer (time, sleep,
// random bytes, the standard streams, the environment, the locale, dynamic libraries, memory) and runs
// other programs. It stays abstract: start-up, the main loop and finalisation are the platform's.
//
// Children started by create_process and execute_with_pipe get a record in the child table, which
// keeps the exit code once a query has reaped the child; the table is guarded by its own recursive
// lock, so the child queries may come from any thread.

#include "core/io/logger.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <functional>

// Writes one report as two lines through p_logger's error output: the type's label and the details,
// then where it happened, indented under the details; p_color adds the type's terminal colours.
void print_error_report_lines(Logger *p_logger, bool p_color, const char *p_function, const char *p_file, int p_line, const char *p_details, Logger::ErrorType p_type);

// Error reports as two lines, coloured by report type when standard output is a terminal.
class UnixTerminalLogger : public StdLogger {
public:
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERR_ERROR) override;
	virtual ~UnixTerminalLogger() {}
};

// Turns a child's output bytes into text the way a line reader does: each line (ended by a newline, or
// cut at 65,535 bytes, never inside a UTF-8 sequence) is decoded as UTF-8, or as Latin-1 when it is not
// valid UTF-8. The result depends only on the byte stream, not on how reads split it.
class ProcessOutputDecoder {
public:
	static constexpr int LINE_MAX_BYTES = 65535;
	typedef std::function<void(const String &)> LineCallback;

private:
	LineCallback on_line;
	LocalVector<uint8_t> pending;

	void _emit(const uint8_t *p_bytes, int p_len);

public:
	void feed(const uint8_t *p_bytes, int p_len);
	// Hands on what is left after the stream ended.
	void finish();

	explicit ProcessOutputDecoder(const LineCallback &p_on_line) :
			on_line(p_on_line) {}
};

class OS_Unix : public OS {
	struct ProcessInfo {
		mutable bool is_running = true;
		mutable int exit_code = -1;
	};
	HashMap<ProcessID, ProcessInfo> *process_map = nullptr;
	mutable Mutex process_map_mutex;

	// Microseconds of CLOCK_MONOTONIC at initialize_core; get_ticks_usec counts from it.
	uint64_t clock_start = 0;
	bool clock_ready = false;

	void _setup_clock();
	// Records a started child; also used by execute_with_pipe.
	void _add_child(ProcessID p_pid);
	// Reaps p_pid without blocking when it ended; updates its record. Returns whether it still runs.
	bool _poll_child(ProcessID p_pid, int &r_exit_code) const;

protected:
	// The folder that holds the running executable, for library lookups.
	String _get_executable_dir() const;

public:
	virtual void initialize_core();
	virtual Error unix_initialize_audio(int p_audio_driver) { return OK; }

	virtual void finalize_core() override;
	virtual Vector<String> get_video_adapter_driver_info() const override;

	virtual String get_stdin_string(int64_t p_buffer_size = 1024) override;
	virtual PackedByteArray get_stdin_buffer(int64_t p_buffer_size = 1024) override;
	virtual StdHandleType get_stdin_type() const override;
	virtual StdHandleType get_stdout_type() const override;
	virtual StdHandleType get_stderr_type() const override;

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data = nullptr) override;
	virtual Error close_dynamic_library(void *p_library_handle) override;
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) override;

	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) override;
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	virtual Error kill(const ProcessID &p_pid) override;
	virtual int get_process_id() const override;
	virtual bool is_process_running(const ProcessID &p_pid) const override;
	virtual int get_process_exit_code(const ProcessID &p_pid) const override;

	virtual Error set_cwd(const String &p_cwd) override;

	virtual bool has_environment(const String &p_var) const override;
	virtual String get_environment(const String &p_var) const override;
	virtual void set_environment(const String &p_var, const String &p_value) const override;
	virtual void unset_environment(const String &p_var) const override;

	virtual String get_name() const override { return "Unix"; }
	virtual String get_distribution_name() const override { return String(); }
	virtual String get_version() const override { return String(); }

	virtual DateTime get_datetime(bool p_utc = false) const override;
	virtual TimeZoneInfo get_time_zone_info() const override;
	virtual double get_unix_time() const override;

	virtual void delay_usec(uint32_t p_usec) const override;
	virtual uint64_t get_ticks_usec() const override;

	virtual void initialize_debugging() override;
	virtual Dictionary get_memory_info() const override;
	virtual String get_locale() const override;
	virtual String get_temp_path() const override { return "/tmp"; }
	using OS::get_user_data_dir;
	virtual String get_user_data_dir(const String &p_user_dir) const override;

	// One line read from standard input as text: UTF-8, "\r\n" as "\n", trailing newlines dropped.
	static String stdin_line_to_string(const char *p_bytes, int64_t p_len);
	// The time-zone offset in minutes for an strftime "%z" text such as "-0330" (gives -210).
	static int zone_offset_minutes(const char *p_z);

	OS_Unix();
	virtual ~OS_Unix();
};
