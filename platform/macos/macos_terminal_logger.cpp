#include "platform/macos/macos_terminal_logger.h"

#include "drivers/unix/os_unix.h"

#include <syslog.h>

void MacOSTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!should_log(true)) {
		return;
	}
	const char *message = (p_rationale && p_rationale[0]) ? p_rationale : p_code;

	// The system log keeps a copy; its strings are shown in full.
	switch (p_type) {
		case ERR_WARNING:
			syslog(LOG_INFO, "WARNING: %s\nat: %s (%s:%i)", message, p_function, p_file, p_line);
			break;
		case ERR_SCRIPT:
			syslog(LOG_ERR, "SCRIPT ERROR: %s\nat: %s (%s:%i)", message, p_function, p_file, p_line);
			break;
		case ERR_SHADER:
			syslog(LOG_ERR, "SHADER ERROR: %s\nat: %s (%s:%i)", message, p_function, p_file, p_line);
			break;
		case ERR_ERROR:
		default:
			syslog(LOG_ERR, "ERROR: %s\nat: %s (%s:%i)", message, p_function, p_file, p_line);
			break;
	}

	print_error_report_lines(this, true, p_function, p_file, p_line, message, p_type);
}
