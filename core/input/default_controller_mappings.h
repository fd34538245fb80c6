#pragma once

// The gamepad mappings built into the run-time, in the text form of game-controller mappings: a GUID,
// a name, then output:input entries. Input parses them in order when it is made.

class DefaultControllerMappings {
public:
	// Null-terminated.
	static const char *mappings[];
};
