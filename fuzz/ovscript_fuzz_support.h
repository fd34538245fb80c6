#pragma once

// Shared set-up of the script front end's fuzz targets: the engine's prints are off, and any report
// the front end makes itself aborts, since those mark its internal faults and broken input must
// never cause one. The exception is a step that refuses broken input by report, run while
// ovscript_fuzz_reports_expected is set.

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline bool ovscript_fuzz_reports_expected = false;

// The nesting limit of the parser (256 levels) is reached well within this; longer inputs only make
// each run slower, and a sanitized parse costs about a microsecond per character.
inline constexpr size_t OVSCRIPT_FUZZ_MAX_INPUT = 1024;

inline void ovscript_fuzz_on_report(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!ovscript_fuzz_reports_expected && p_file != nullptr && strncmp(p_file, "modules/ovscript/", strlen("modules/ovscript/")) == 0) {
		// OVSCRIPT_FUZZ_PRINT=1 shows which report it was.
		if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
			fprintf(stderr, "report at %s:%d in %s: %s %s\n", p_file, p_line, p_function, p_error, p_message);
		}
		abort();
	}
}

inline void ovscript_fuzz_setup() {
	StringName::setup();
	Variant::register_types();
	CoreGlobals::print_error_enabled = false;
	static ErrorHandlerList handler;
	handler.errfunc = &ovscript_fuzz_on_report;
	add_error_handler(&handler);
}

inline void ovscript_fuzz_check(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}
