#include "main/main.h"

// The second set-up phase is not built yet: the first phase reports it as unavailable and cleans up.
// The file that brings the real phase deletes this one.
Error Main::setup2(bool p_show_boot_logo) {
	return ERR_UNAVAILABLE;
}
