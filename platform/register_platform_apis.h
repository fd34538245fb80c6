#pragma once

// The script classes of other platforms' bridges: registered by the second set-up phase once the
// scene level is up, taken down by the clean-up at exit.
void register_platform_apis();
void unregister_platform_apis();
