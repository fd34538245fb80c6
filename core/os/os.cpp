#include "core/os/os.h"

#include "core/config/project_settings.h"
#include "core/os/memory.h"

#include <unistd.h>
#include <cstdarg>
#include <thread>

void OS::_set_logger(CompositeLogger *p_logger) {
	if (logger) {
		memdelete(logger);
	}
	logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	if (!logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		logger = memnew(CompositeLogger(loggers));
	} else {
		logger->add_logger(p_logger);
	}
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type) {
	if (!logger) {
		return;
	}
	logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (logger) {
		logger->logv(p_format, p_list, p_err);
	}
}

void OS::print(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

// Rich text arrives already turned into terminal escapes, so it prints like any other line.
void OS::print_rich(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return writing_movie;
	}
	// The tags of this build: a release template, answered the same on every machine it runs on.
	static const char *const build_features[] = { "template", "template_release", "release", "single", "64", "universal", "x86_64", "x86", "threads" };
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (_check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_custom_feature(p_feature);
}

String OS::get_locale_language() const {
	String language;
	const String locale = get_locale();
	for (int i = 0; i < locale.length() && i < 3; i++) {
		if (locale[i] != '_') {
			language += locale[i];
		}
	}
	return language;
}

Error OS::get_entropy(uint8_t *r_buffer, int p_bytes) {
	int left = p_bytes;
	int ofs = 0;
	do {
		// The system hands out at most 256 bytes per call.
		const int chunk = left < 256 ? left : 256;
		ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
		left -= chunk;
		ofs += chunk;
	} while (left > 0);
	return OK;
}

int OS::get_processor_count() const {
	const unsigned int count = std::thread::hardware_concurrency();
	return count > 0 ? (int)count : 1;
}

OS::OS() {
	singleton = this;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	if (logger) {
		memdelete(logger);
		logger = nullptr;
	}
	singleton = nullptr;
}
