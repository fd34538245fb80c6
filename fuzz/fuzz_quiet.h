#pragma once

// Fuzz inputs are faulty on purpose, so the engine's reports about them are expected; printing them would
// cost more than the run itself and bury the fuzzer's own output. With both switches off no report or line
// is even built (unless a target listens for reports through a handler). Crashes and sanitizer findings
// are printed by the sanitizers and still surface.

#include "core/core_globals.h"

inline void fuzz_quiet_engine() {
	CoreGlobals::print_error_enabled = false;
	CoreGlobals::print_line_enabled = false;
}
