#pragma once

// The XR server's start-up mode, which the command line's "--xr-mode" chooses before any XR interface
// exists. The server itself and its interfaces are not part of this build.

class XRServer {
public:
	enum XRMode {
		XRMODE_DEFAULT,
		XRMODE_OFF,
		XRMODE_ON,
	};

private:
	static inline XRMode xr_mode = XRMODE_DEFAULT;

public:
	static XRMode get_xr_mode() { return xr_mode; }
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }
};
