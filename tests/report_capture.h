#pragma once

// Records every error report made while it is alive, so tests can check the texts a check site
// produced (function name, error text, message) without parsing standard error.

#include "core/error/error_macros.h"

#include <string>
#include <vector>

struct ReportCapture {
	struct Report {
		std::string function;
		std::string error;
		std::string message;
		std::string file;
		ErrorHandlerType type = ERR_HANDLER_ERROR;
	};

	std::vector<Report> reports;
	ErrorHandlerList handler;

	static void _record(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		((ReportCapture *)p_self)->reports.push_back({ p_function ? p_function : "", p_error ? p_error : "", p_message ? p_message : "", p_file ? p_file : "", p_type });
	}

	ReportCapture() {
		handler.errfunc = &_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ReportCapture() { remove_error_handler(&handler); }

	size_t count() const { return reports.size(); }
	bool has_error(const std::string &p_error) const {
		for (const Report &r : reports) {
			if (r.error == p_error) {
				return true;
			}
		}
		return false;
	}
	void clear() { reports.clear(); }
};
