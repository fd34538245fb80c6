#pragma once

// Helpers shared by the container tests: a recorder of error reports.

#include "core/error/error_macros.h"

#include <string>
#include <vector>

// Records every report made while it lives.
class TemplatesReportRecorder {
public:
	struct Report {
		std::string function;
		std::string file;
		std::string error;
		std::string message;
	};

	std::vector<Report> reports;

	TemplatesReportRecorder() {
		handler.errfunc = &_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}

	~TemplatesReportRecorder() { remove_error_handler(&handler); }

	// True when some report's condition text or message contains p_text.
	bool saw(const std::string &p_text) const {
		for (const Report &r : reports) {
			if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
				return true;
			}
		}
		return false;
	}

	TemplatesReportRecorder(const TemplatesReportRecorder &) = delete;
	TemplatesReportRecorder &operator=(const TemplatesReportRecorder &) = delete;

private:
	ErrorHandlerList handler;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		TemplatesReportRecorder *self = static_cast<TemplatesReportRecorder *>(p_userdata);
		self->reports.push_back({ p_function ? p_function : "", p_file ? p_file : "", p_error ? p_error : "", p_message ? p_message : "" });
	}
};
