#pragma once

// Failed checks of the class registry whose condition was evaluated while the registry lock was
// held. They are reported after the lock is released, in the same form as the check macros print
// them, with the expression as written at the check. Used by the class_db*.cpp units only.

#include "core/error/error_macros.h"

#define CLASSDB_REPORT_COND(m_cond_text, m_msg) \
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true.", m_msg)

#define CLASSDB_REPORT_COND_V(m_cond_text, m_retval_text, m_msg) \
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true. Returning: " m_retval_text, m_msg)

#define CLASSDB_REPORT_NULL(m_param_text, m_msg) \
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" m_param_text "\" is null.", m_msg)
