#pragma once

// Check sites. A failed check makes one report (function, source path, line, a text built from the
// check's own source text, an optional author's message) and then returns, continues, breaks or stops.

#include "core/core_globals.h"
#include "core/typedefs.h"

#include <atomic>

class String;

enum ErrorHandlerType {
	ERR_HANDLER_ERROR,
	ERR_HANDLER_WARNING,
	ERR_HANDLER_SCRIPT,
	ERR_HANDLER_SHADER,
};

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

// A registration record, owned by whoever registers it; only the report module writes `next`.
struct ErrorHandlerList {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerList *next = nullptr;
};

void add_error_handler(ErrorHandlerList *p_handler);
void remove_error_handler(const ErrorHandlerList *p_handler);

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
void _err_flush_stdout();

// Whether the handler list holds a handler; written by the two functions above.
extern std::atomic<bool> _err_handlers_listed;

// Whether a report reaches anyone: error output is on or a handler listens. Check sites test it before
// building their message, so that a silenced report costs one test and nothing is formatted.
_FORCE_INLINE_ bool _err_reports_wanted() {
	return CoreGlobals::print_error_enabled || _err_handlers_listed.load(std::memory_order_relaxed);
}

// The report of a check site, made only when it reaches anyone.
#define _ERR_REPORT(...)               \
	if (_err_reports_wanted()) {       \
		_err_print_error(__VA_ARGS__); \
	} else                             \
		((void)0)
#define _ERR_REPORT_INDEX(...)               \
	if (_err_reports_wanted()) {             \
		_err_print_index_error(__VA_ARGS__); \
	} else                                   \
		((void)0)

#define FUNCTION_STR __FUNCTION__

#define GENERATE_TRAP()      \
	do {                     \
		_err_flush_stdout(); \
		__builtin_trap();    \
	} while (0)

// A per-site flag that starts true; "once" forms report only while it is set.
#define _ERR_ONCE_FLAG static std::atomic<bool> _err_first_print(true)
#define _ERR_ONCE_TAKE() _err_first_print.exchange(false, std::memory_order_relaxed)

// Index checks.

#define ERR_FAIL_INDEX(m_index, m_size)                                                                    \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                       \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                   \
	} else                                                                                                        \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                        \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                   \
	} else                                                                                                 \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                    \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                       \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                          \
	} else                                                                                                        \
		((void)0)

// Unsigned index: only the upper bound is tested.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                           \
	if (unlikely((m_index) >= (m_size))) {                                                                 \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                               \
	if (unlikely((m_index) >= (m_size))) {                                                                 \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                   \
	} else                                                                                                 \
		((void)0)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                    \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                 \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		GENERATE_TRAP();                                                                                                    \
	} else                                                                                                                  \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                            \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                    \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		GENERATE_TRAP();                                                                                                       \
	} else                                                                                                                     \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                           \
	if (unlikely((m_index) >= (m_size))) {                                                                                  \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		GENERATE_TRAP();                                                                                                    \
	} else                                                                                                                  \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                       \
	if (unlikely((m_index) >= (m_size))) {                                                                        \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                   \
	} else                                                                                                        \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                           \
	if (unlikely((m_index) >= (m_size))) {                                                                        \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                          \
	} else                                                                                                        \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                                   \
	if (unlikely((m_index) >= (m_size))) {                                                                                     \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		GENERATE_TRAP();                                                                                                       \
	} else                                                                                                                     \
		((void)0)

// Editor-notify forms: the same texts and actions, with the flag handed on to the logger and the
// handlers.

#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg)                                                                    \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                             \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, true); \
		return;                                                                                                         \
	} else                                                                                                              \
		((void)0)

#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg)                                                        \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                             \
		_ERR_REPORT_INDEX(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, true); \
		return m_retval;                                                                                                \
	} else                                                                                                              \
		((void)0)

// Null parameters.

#define ERR_FAIL_NULL(m_param)                                                                     \
	if (unlikely(m_param == nullptr)) {                                                            \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                    \
	} else                                                                                         \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                 \
	if (unlikely(m_param == nullptr)) {                                                                   \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                         \
	if (unlikely(m_param == nullptr)) {                                                            \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                           \
	} else                                                                                         \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                     \
	if (unlikely(m_param == nullptr)) {                                                                   \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                  \
	} else                                                                                                \
		((void)0)

// Conditions.

#define ERR_FAIL_COND(m_cond)                                                                     \
	if (unlikely(m_cond)) {                                                                       \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return;                                                                                   \
	} else                                                                                        \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                 \
	if (unlikely(m_cond)) {                                                                              \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                    \
	if (unlikely(m_cond)) {                                                                                                  \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                \
	if (unlikely(m_cond)) {                                                                                                         \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                            \
	} else                                                                                                                          \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                                  \
	if (unlikely(m_cond)) {                                                                                   \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                             \
	} else                                                                                                    \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                              \
	if (unlikely(m_cond)) {                                                                                          \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                    \
	} else                                                                                                           \
		((void)0)

#define ERR_BREAK(m_cond)                                                                                   \
	if (unlikely(m_cond)) {                                                                                 \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                              \
	} else                                                                                                  \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                               \
	if (unlikely(m_cond)) {                                                                                        \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                     \
	} else                                                                                                         \
		((void)0)

#define CRASH_COND(m_cond)                                                                               \
	if (unlikely(m_cond)) {                                                                              \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		GENERATE_TRAP();                                                                                 \
	} else                                                                                               \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                           \
	if (unlikely(m_cond)) {                                                                                     \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		GENERATE_TRAP();                                                                                        \
	} else                                                                                                      \
		((void)0)

// Unconditional failures. Their else branch is never taken: it says so to the compiler, so that a case
// ending in one of them is seen not to fall through into the next.

#define ERR_FAIL()                                                                \
	if (true) {                                                                   \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                   \
	} else                                                                        \
		__builtin_unreachable()

#define ERR_FAIL_MSG(m_msg)                                                              \
	if (true) {                                                                          \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                          \
	} else                                                                               \
		__builtin_unreachable()

#define ERR_FAIL_V(m_retval)                                                                                 \
	if (true) {                                                                                              \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                     \
	} else                                                                                                   \
		__builtin_unreachable()

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                             \
	if (true) {                                                                                                     \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		__builtin_unreachable()

#define CRASH_NOW()                                                                      \
	if (true) {                                                                          \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		GENERATE_TRAP();                                                                 \
	} else                                                                               \
		__builtin_unreachable()

#define CRASH_NOW_MSG(m_msg)                                                                    \
	if (true) {                                                                                 \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		GENERATE_TRAP();                                                                        \
	} else                                                                                      \
		__builtin_unreachable()

// Prints that go on.

#define ERR_PRINT(m_msg) _ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg)
#define ERR_PRINT_ED(m_msg) _ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, true)

#define ERR_PRINT_ONCE(m_msg)                                     \
	if (true) {                                                   \
		_ERR_ONCE_FLAG;                                           \
		if (_ERR_ONCE_TAKE()) {                                   \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg); \
		}                                                         \
	} else                                                        \
		((void)0)

#define WARN_PRINT(m_msg) _ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING)
#define WARN_PRINT_ED(m_msg) _ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING)

#define WARN_PRINT_ONCE(m_msg)                                                                \
	if (true) {                                                                               \
		_ERR_ONCE_FLAG;                                                                       \
		if (_ERR_ONCE_TAKE()) {                                                               \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING); \
		}                                                                                     \
	} else                                                                                    \
		((void)0)

#define ERR_FAIL_COND_ONCE(m_cond)                                                                    \
	if (unlikely(m_cond)) {                                                                           \
		_ERR_ONCE_FLAG;                                                                               \
		if (_ERR_ONCE_TAKE()) {                                                                       \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		}                                                                                             \
		return;                                                                                       \
	} else                                                                                            \
		((void)0)

#define ERR_FAIL_COND_V_ONCE(m_cond, m_retval)                                                                                   \
	if (unlikely(m_cond)) {                                                                                                      \
		_ERR_ONCE_FLAG;                                                                                                          \
		if (_ERR_ONCE_TAKE()) {                                                                                                  \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		}                                                                                                                        \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

#define ERR_FAIL_NULL_EDMSG(m_param, m_msg)                                                                     \
	if (unlikely(m_param == nullptr)) {                                                                         \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg, true); \
		return;                                                                                                 \
	} else                                                                                                      \
		((void)0)

#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg)                                                         \
	if (unlikely(m_param == nullptr)) {                                                                         \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg, true); \
		return m_retval;                                                                                        \
	} else                                                                                                      \
		((void)0)

#define ERR_FAIL_COND_EDMSG(m_cond, m_msg)                                                                     \
	if (unlikely(m_cond)) {                                                                                    \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg, true); \
		return;                                                                                                \
	} else                                                                                                     \
		((void)0)

#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg)                                                                                    \
	if (unlikely(m_cond)) {                                                                                                               \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval;                                                                                                                  \
	} else                                                                                                                                \
		((void)0)

#define ERR_CONTINUE_EDMSG(m_cond, m_msg)                                                                                  \
	if (unlikely(m_cond)) {                                                                                                \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg, true); \
		continue;                                                                                                          \
	} else                                                                                                                 \
		((void)0)

#define ERR_BREAK_EDMSG(m_cond, m_msg)                                                                                   \
	if (unlikely(m_cond)) {                                                                                              \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg, true); \
		break;                                                                                                           \
	} else                                                                                                               \
		((void)0)

#define ERR_FAIL_EDMSG(m_msg)                                                                  \
	if (true) {                                                                                \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true); \
		return;                                                                                \
	} else                                                                                     \
		__builtin_unreachable()

#define ERR_FAIL_V_EDMSG(m_retval, m_msg)                                                                                 \
	if (true) {                                                                                                           \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval;                                                                                                  \
	} else                                                                                                                \
		__builtin_unreachable()

// Once forms with an author's message, and once forms of the editor-notify prints.

#define ERR_FAIL_COND_ONCE_MSG(m_cond, m_msg)                                                                \
	if (unlikely(m_cond)) {                                                                                  \
		_ERR_ONCE_FLAG;                                                                                      \
		if (_ERR_ONCE_TAKE()) {                                                                              \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		}                                                                                                    \
		return;                                                                                              \
	} else                                                                                                   \
		((void)0)

#define ERR_FAIL_COND_V_ONCE_MSG(m_cond, m_retval, m_msg)                                                                               \
	if (unlikely(m_cond)) {                                                                                                             \
		_ERR_ONCE_FLAG;                                                                                                                 \
		if (_ERR_ONCE_TAKE()) {                                                                                                         \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		}                                                                                                                               \
		return m_retval;                                                                                                                \
	} else                                                                                                                              \
		((void)0)

#define ERR_PRINT_ONCE_ED(m_msg)                                        \
	if (true) {                                                         \
		_ERR_ONCE_FLAG;                                                 \
		if (_ERR_ONCE_TAKE()) {                                         \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, true); \
		}                                                               \
	} else                                                              \
		((void)0)

#define WARN_PRINT_ONCE_ED(m_msg)                                                            \
	if (true) {                                                                              \
		_ERR_ONCE_FLAG;                                                                      \
		if (_ERR_ONCE_TAKE()) {                                                              \
			_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING); \
		}                                                                                    \
	} else                                                                                   \
		((void)0)

// Debug-only checks cost nothing in release builds.
#ifdef DEBUG_ENABLED
#define DEV_ASSERT(m_cond)                                                                                         \
	if (unlikely(!(m_cond))) {                                                                                     \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false."); \
		GENERATE_TRAP();                                                                                           \
	} else                                                                                                         \
		((void)0)
#else
#define DEV_ASSERT(m_cond)
#endif
