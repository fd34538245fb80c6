#include "drivers/unix/thread_posix.h"

#include "core/os/thread.h"

#include <pthread.h>

static Error _set_name(const String &p_name) {
	// Linux keeps at most 15 bytes of a thread name and refuses longer ones outright; a cut name still
	// tells threads apart in a debugger, a refused one shows nothing.
	CharString name = p_name.utf8();
	if (name.length() > 15) {
		name.resize(16);
		name.ptrw()[15] = 0;
	}
	return pthread_setname_np(pthread_self(), name.get_data()) == 0 ? OK : ERR_INVALID_PARAMETER;
}

void init_thread_posix() {
	Thread::PlatformFunctions functions;
	functions.set_name = _set_name;
	Thread::_set_platform_functions(functions);
}
