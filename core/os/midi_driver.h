#pragma once

// The platform's MIDI input driver: it connects the inputs, keeps their names in device-index order
// and feeds the bytes each input receives to that input's parser.

#include "core/string/ustring.h"

class MIDIDriver {
	static inline MIDIDriver *singleton = nullptr;

protected:
	// The display names of the connected inputs, in device-index order; filled by the platform driver.
	PackedStringArray input_names;

public:
	static MIDIDriver *get_singleton() { return singleton; }

	virtual Error open() = 0;
	virtual void close() = 0;

	PackedStringArray get_connected_inputs() const { return input_names; }

	MIDIDriver();
	virtual ~MIDIDriver();
};
