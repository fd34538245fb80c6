// The process entry point: builds the OS object, runs both set-up stages, the main-loop start, the
// platform loop and shut-down, and turns their results into the exit code.

#include "main/main.h"
#include "platform/macos/os_macos.h"

int main(int argc, char **argv) {
	const int first_arg = OS_MacOS::first_setup_argument(argc, argv);

	OS_MacOS os;

	bool tests_need_run = false;
	const int test_result = Main::test_entrypoint(argc, argv, tests_need_run);
	if (tests_need_run) {
		return test_result;
	}

	const Error err = Main::setup(argv[0], argc - first_arg, &argv[first_arg], true);
	if (err != OK) {
		return err == ERR_HELP ? 0 : 1;
	}

	if (Main::start() == 0) {
		os.run();
	} else {
		os.set_exit_code(1);
	}
	Main::cleanup(false);

	return os.get_exit_code();
}
