#pragma once

// The sinks of printed output and error reports. Loggers are plain objects, not engine Objects:
// they are made with the engine allocator and destroyed by their owner.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdarg>

class Logger {
protected:
	bool should_log(bool p_err);

	static inline bool _flush_stdout_on_print = true;

public:
	enum ErrorType {
		ERR_ERROR,
		ERR_WARNING,
		ERR_SCRIPT,
		ERR_SHADER,
	};

	static void set_flush_stdout_on_print(bool value);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERR_ERROR);

	void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Plain lines to standard output, errors to standard error.
class StdLogger : public Logger {
public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual ~StdLogger() {}
};

class FileAccess;

// Writes to a log file. At start it copies an existing log to a backup named with the date and time
// and empties the log, keeping at most max_files files in all: the log and max_files - 1 backups.
// It never rotates again while it runs.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;
	Ref<FileAccess> file;
	// Lines logged from several threads reach the file one whole line after another. Recursive: a
	// failed write may report, and the report comes back here.
	Mutex lock;

	void clear_old_backups();
	void rotate_file();

public:
	// Whether a file name is one of this logger's own backups: the log's name without its
	// extension, a date and time "YYYY-MM-DDTHH.MM.SS", and the log's extension.
	bool is_backup_name(const String &p_name) const;

	explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual ~RotatedFileLogger();
};

// Forwards to every logger it owns.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type = ERR_ERROR) override;

	void add_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
