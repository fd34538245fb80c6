#pragma once

// MacOSTerminalLogger: every error report goes twice, to the system log (warnings at info level, the
// rest at error level) and as two coloured lines to standard error.

#include "core/io/logger.h"

class MacOSTerminalLogger : public StdLogger {
public:
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERR_ERROR) override;
	virtual ~MacOSTerminalLogger() {}
};
