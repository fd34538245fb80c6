#pragma once

// The "macos" display driver. Windows of this platform are not built yet: the driver is registered,
// so start-up lists and chooses it, and its creation fails with ERR_UNAVAILABLE.

class DisplayServerMacOS {
public:
	static void register_macos_driver();
};
