#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/string/ustring.h"

#include <cinttypes>
#include <cstdio>

static ErrorHandlerList *error_handler_list = nullptr;
// Readable without the lock, so that reports nobody receives are dropped before anything is built.
std::atomic<bool> _err_handlers_listed = false;

void add_error_handler(ErrorHandlerList *p_handler) {
	// Never listed twice: adding again moves the record to the head.
	remove_error_handler(p_handler);
	_global_lock();
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	_err_handlers_listed.store(true, std::memory_order_relaxed);
	_global_unlock();
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
	_global_lock();
	ErrorHandlerList *prev = nullptr;
	ErrorHandlerList *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	_err_handlers_listed.store(error_handler_list != nullptr, std::memory_order_relaxed);
	_global_unlock();
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_err_reports_wanted()) {
		return;
	}
	if (OS::get_singleton()) {
		OS::get_singleton()->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, (Logger::ErrorType)p_type);
	} else if (CoreGlobals::print_error_enabled) {
		// Before the OS exists (and after it is gone) reports go straight to standard error, unless
		// printing errors is turned off, as the loggers would have it.
		const char *shown = (p_message && *p_message) ? p_message : p_error;
		fprintf(stderr, "ERROR: %s\n   at: %s (%s:%i)\n", shown, p_function, p_file, p_line);
	}

	_global_lock();
	for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
		l->errfunc(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	}
	_global_unlock();
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

// Built texts are delivered in their UTF-8 form.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_err_reports_wanted()) {
		return;
	}
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), "", p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_err_reports_wanted()) {
		return;
	}
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message, p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_err_reports_wanted()) {
		return;
	}
	_err_print_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_err_reports_wanted()) {
		return;
	}
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message.utf8().get_data(), p_editor_notify, p_type);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	if (!_err_reports_wanted()) {
		return;
	}
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message.utf8().get_data(), p_editor_notify, p_fatal);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	if (!_err_reports_wanted()) {
		return;
	}
	char text[512];
	snprintf(text, sizeof(text), "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").",
			p_fatal ? "FATAL: " : "", p_index_str, p_index, p_size_str, p_size);
	_err_print_error(p_function, p_file, p_line, text, p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

void _err_flush_stdout() {
	fflush(stdout);
}
