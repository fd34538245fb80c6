#pragma once

// The crash handler the OS object holds. It installs nothing and writes no report; it only keeps
// whether it was disabled.

class CrashHandler {
	bool disabled = false;

public:
	void initialize() {}
	void disable() {
		if (!disabled) {
			disabled = true;
		}
	}
	bool is_disabled() const { return disabled; }

	~CrashHandler() { disable(); }
};
