#pragma once

// Installs the POSIX thread hook: threads get their names through pthread_setname_np.
void init_thread_posix();
