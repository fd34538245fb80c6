// Walks arbitrary argument lists as the main-loop start does and turns the positional game path into
// a project path, checking what the start relies on: a game path is always the first positional
// argument, an option's value is never positional, and localising never fails once folder access
// exists.

#include "core/config/project_settings.h"
#include "fuzz/fuzz_io_support.h"
#include "main/main_start.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	// The settings store answers the localisation; it lives as long as the process.
	static ProjectSettings settings;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// Arguments are the input cut at zero bytes, at most 64 of them.
	List<String> args;
	size_t start = 0;
	for (size_t i = 0; i <= p_size && args.size() < 64; i++) {
		if (i == p_size || p_data[i] == 0) {
			args.push_back(String::utf8((const char *)p_data + start, (int64_t)(i - start)));
			start = i + 1;
		}
	}
	const StartArguments parsed = parse_start_arguments(args);
	if (!parsed.game_path.is_empty() && parsed.game_path != parsed.positional_arg) {
		abort();
	}
	if (!parsed.positional_arg.is_empty() && parsed.positional_arg[0] == '-') {
		abort();
	}
	if (!parsed.game_path.is_empty()) {
		String local;
		if (localize_game_path(parsed.game_path, local) != OK) {
			abort();
		}
	}
	return 0;
}
