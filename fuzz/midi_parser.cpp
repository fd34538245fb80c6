// Feeds arbitrary bytes to one MIDI input parser, as a platform driver does. Every event must carry
// fields a MIDI message can hold (channels below 16, data below 128, a pitch bend below 16384), every
// real-time byte must give exactly one event of its own kind at once, and no message may be made of
// more data bytes than the stream held.

#include "core/os/midi_driver.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

static size_t midi_fuzz_events = 0;
static uint8_t midi_fuzz_current = 0;
static bool midi_fuzz_realtime_seen = false;

static void midi_fuzz_receive(const MIDIDriver::Event &p_event) {
	midi_fuzz_events++;
	if (p_event.device != 7 || p_event.channel < 0 || p_event.channel > 15) {
		abort();
	}
	const int fields[] = { p_event.velocity, p_event.instrument, p_event.pressure, p_event.controller_number, p_event.controller_value };
	for (int field : fields) {
		if (field < 0 || field > 127) {
			abort();
		}
	}
	if (p_event.pitch < 0 || p_event.pitch > (p_event.message == MIDIMessage::PITCH_BEND ? 16383 : 127)) {
		abort();
	}
	if (midi_fuzz_current >= 0xF8) {
		if (p_event.message != MIDIMessage(midi_fuzz_current) || midi_fuzz_realtime_seen) {
			abort();
		}
		midi_fuzz_realtime_seen = true;
	} else if (int(p_event.message) >= 0xF8 || p_event.message == MIDIMessage::NONE || p_event.message == MIDIMessage::SYSTEM_EXCLUSIVE) {
		abort();
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	MIDIDriver::set_event_receiver(&midi_fuzz_receive);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	MIDIDriver::Parser parser(7);
	midi_fuzz_events = 0;
	for (size_t i = 0; i < p_size; i++) {
		midi_fuzz_current = p_data[i];
		midi_fuzz_realtime_seen = false;
		parser.parse_fragment(p_data[i]);
		if (p_data[i] >= 0xF8 && !midi_fuzz_realtime_seen) {
			abort();
		}
	}
	// A message takes at least one byte of its own.
	if (midi_fuzz_events > p_size) {
		abort();
	}
	return 0;
}
