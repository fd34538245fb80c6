#pragma once

// Check sites whose condition was evaluated while a lock was held. The lock is released first and the
// report made afterwards, so that an error handler that calls back into the locked structure (or
// waits for a thread that does) cannot deadlock. The report reads as the ordinary check macro's
// would at the check, with the condition as written there (`m_cond_text`).
//
//   bool present;
//   {
//       MutexLock lock(mutex);
//       present = table.has(key);
//       ...
//   }
//   ERR_FAIL_COND_AFTER_LOCK(present, "table.has(key)");

#include "core/error/error_macros.h"

#define ERR_FAIL_COND_AFTER_LOCK(m_cond, m_cond_text)                                         \
	if (unlikely(m_cond)) {                                                                   \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true."); \
		return;                                                                               \
	} else                                                                                    \
		((void)0)

#define ERR_FAIL_COND_MSG_AFTER_LOCK(m_cond, m_cond_text, m_msg)                                     \
	if (unlikely(m_cond)) {                                                                          \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true.", m_msg); \
		return;                                                                                      \
	} else                                                                                           \
		((void)0)

#define ERR_FAIL_COND_V_AFTER_LOCK(m_cond, m_cond_text, m_retval)                                                   \
	if (unlikely(m_cond)) {                                                                                         \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_COND_V_MSG_AFTER_LOCK(m_cond, m_cond_text, m_retval, m_msg)                                               \
	if (unlikely(m_cond)) {                                                                                                \
		_ERR_REPORT(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)
