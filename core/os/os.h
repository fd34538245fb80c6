#pragma once

// The platform layer's abstract base, one object per process. It owns the logger chain through which
// every print and error report leaves the engine. The platform class supplies the pure operations.

#include "core/io/logger.h"
#include "core/string/ustring.h"

class MainLoop;

class OS {
	static inline OS *singleton = nullptr;

	bool verbose_stdout = false;
	int exit_code = 0;
	bool writing_movie = false;
	CompositeLogger *logger = nullptr;

public:
	// Answers whether the rendering server supports a feature tag; installed by its registration.
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

private:
	HasServerFeatureCallback has_server_feature_callback = nullptr;

	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

protected:
	// The platform's own feature tags, asked after the fixed ones.
	virtual bool _check_internal_feature_support(const String &p_feature) { return false; }

	// Takes ownership of the chain; the platform constructors install their own this way.
	void _set_logger(CompositeLogger *p_logger);

public:
	static OS *get_singleton() { return singleton; }

	void add_logger(Logger *p_logger);

	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, Logger::ErrorType p_type = Logger::ERR_ERROR);
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	bool is_stdout_verbose() const { return verbose_stdout; }
	void set_stdout_verbose(bool p_verbose) { verbose_stdout = p_verbose; }

	virtual String get_name() const = 0;
	// The platform's name in lower case; the first feature tag.
	virtual String get_identifier() const;
	virtual MainLoop *get_main_loop() const = 0;
	virtual uint64_t get_ticks_usec() const = 0;
	virtual void delay_usec(uint32_t p_usec) const = 0;

	// Fills the buffer with bytes from the system's strong random source (getentropy, 256 bytes per
	// call); FAILED when the system refuses.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes);
	// The system's folder for temporary files; "." here, the platform knows better.
	virtual String get_temp_path() const { return "."; }
	// The absolute folder behind "user://"; empty while the platform has none.
	virtual String get_user_data_dir() const { return String(); }
	// Where a pack appended to the executable starts; 0 when the platform does not embed packs.
	virtual uint64_t get_embedded_pck_offset() const { return 0; }

	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	// Set by start-up while a movie is recorded; the "movie" feature.
	void set_writing_movie(bool p_writing) { writing_movie = p_writing; }
	bool is_writing_movie() const { return writing_movie; }

	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }
	// Feature tags, first match winning: the platform identifier, "movie" while recording, the tags of
	// this build, the platform's own, the rendering server's, then the project's custom features.
	bool has_feature(const String &p_feature);

	virtual String get_locale() const { return "en"; }
	String get_locale_language() const;

	virtual int get_exit_code() const { return exit_code; }
	virtual void set_exit_code(int p_code) { exit_code = p_code; }
	virtual int get_processor_count() const;

	OS();
	virtual ~OS();
};
