#include "core/io/logger.h"

#include "core/core_globals.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"

#include <cstdio>

bool Logger::should_log(bool p_err) {
	return (!p_err || CoreGlobals::print_error_enabled) && (p_err || CoreGlobals::print_line_enabled);
}

void Logger::set_flush_stdout_on_print(bool value) {
	_flush_stdout_on_print = value;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!CoreGlobals::print_error_enabled) {
		return;
	}

	const char *err_type = "ERROR";
	switch (p_type) {
		case ERR_ERROR:
			err_type = "ERROR";
			break;
		case ERR_WARNING:
			err_type = "WARNING";
			break;
		case ERR_SCRIPT:
			err_type = "SCRIPT ERROR";
			break;
		case ERR_SHADER:
			err_type = "SHADER ERROR";
			break;
		default:
			ERR_PRINT("Unknown error type");
			break;
	}

	const char *err_details = (p_rationale && *p_rationale) ? p_rationale : p_code;
	logf_error("%s: %s\n", err_type, err_details);
	logf_error("   at: %s (%s:%i)\n", p_function, p_file, p_line);
}

void Logger::logf_error(const char *p_format, ...) {
	if (!CoreGlobals::print_error_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vprintf(p_format, p_list);
		if (_flush_stdout_on_print) {
			// Keeps piped output in order with what the engine's children print.
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	for (int i = 0; i < loggers.size(); ++i) {
		va_list list_copy;
		va_copy(list_copy, p_list);
		loggers[i]->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!CoreGlobals::print_error_enabled) {
		return;
	}
	for (int i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}

/*************************************************************************/
/* Rotated file logger                                                   */
/*************************************************************************/

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
}

RotatedFileLogger::~RotatedFileLogger() {
	file.unref();
}

bool RotatedFileLogger::is_backup_name(const String &p_name) const {
	const String stem = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();
	const String suffix = extension.is_empty() ? String() : "." + extension;
	// Only names of exactly the backup form count, so that other files beside the log, also ones
	// whose names begin like it, are never pruned.
	static constexpr int STAMP_LENGTH = 19;
	if (p_name.length() != stem.length() + STAMP_LENGTH + suffix.length() || !p_name.begins_with(stem) || !p_name.ends_with(suffix)) {
		return false;
	}
	const String stamp = p_name.substr(stem.length(), STAMP_LENGTH);
	static const char *const form = "dddd-dd-ddTdd.dd.dd";
	for (int i = 0; i < STAMP_LENGTH; i++) {
		const char32_t c = stamp[i];
		if (form[i] == 'd' ? !(c >= '0' && c <= '9') : c != (char32_t)form[i]) {
			return false;
		}
	}
	return true;
}

void RotatedFileLogger::clear_old_backups() {
	const int max_backups = max_files - 1; // The current log is one of the files.

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	da->list_dir_begin();
	String f = da->get_next();
	// Ordered by name, which the time stamps make oldest first.
	Vector<String> backups;
	while (!f.is_empty()) {
		if (!da->current_is_dir() && f != base_path.get_file() && is_backup_name(f)) {
			backups.push_back(f);
		}
		f = da->get_next();
	}
	da->list_dir_end();
	backups.sort();

	for (int i = 0; i < backups.size() - max_backups; i++) {
		da->remove(backups[i]);
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			String timestamp = DirAccess::_local_datetime_string().replace(":", ".");
			String backup_name = base_path.get_basename() + timestamp;
			if (!base_path.get_extension().is_empty()) {
				backup_name += "." + base_path.get_extension();
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				// Copied, then emptied below: a reader that holds the log open keeps a valid file.
				da->copy(base_path, backup_name);
			}
			clear_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	// The log file lives until shut-down, after the leak report runs.
	if (file.is_valid()) {
		file->detach_from_objectdb();
	}
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err) || file.is_null()) {
		return;
	}

	static constexpr int static_buf_size = 512;
	char static_buf[static_buf_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static(len + 1);
		vsnprintf(buf, len + 1, p_format, list_copy);
	}
	va_end(list_copy);
	{
		MutexLock guard(lock);
		if (len > 0) {
			file->store_buffer((const uint8_t *)buf, len);
		}
		if (p_err || _flush_stdout_on_print) {
			// Errors reach the file at once; ordinary lines ride on the file's own buffering.
			file->flush();
		}
	}
	if (buf != static_buf) {
		Memory::free_static(buf);
	}
}
