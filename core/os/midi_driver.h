#pragma once

// The platform's MIDI input driver: it connects the inputs, keeps their names in device-index order
// and feeds the bytes each input receives to that input's parser.
//
// `Parser` is the byte-stream state machine of one input. It keeps running status (data bytes without
// a new status byte repeat the last channel message), skips system-exclusive data, passes real-time
// bytes through at once even in the middle of another message, and emits a message whenever its data
// bytes are complete. Each parser is fed by one input only, under the platform driver's lock.
//
// Complete messages become events with the fields of an input event of MIDI kind and go to the event
// receiver, which the input layer installs; without one they are dropped.

#include "core/input/input_enums.h"
#include "core/string/ustring.h"

class MIDIDriver {
	static inline MIDIDriver *singleton = nullptr;

public:
	// One complete message, with the fields its kind carries; the others stay 0.
	struct Event {
		int device = 0;
		int channel = 0;
		MIDIMessage message = MIDIMessage::NONE;
		int pitch = 0;
		int velocity = 0;
		int instrument = 0;
		int pressure = 0;
		int controller_number = 0;
		int controller_value = 0;
	};
	typedef void (*EventReceiver)(const Event &p_event);

	class Parser {
	public:
		int32_t device_index = 0;

	private:
		uint8_t running_status = 0;
		uint8_t data_bytes[2] = { 0, 0 };
		uint64_t data_count = 0;
		bool in_system_exclusive = false;

	public:
		// The number of data bytes that complete a message of this kind.
		static uint64_t expected_data(MIDIMessage p_msg_type);
		// The kind a status byte starts; NONE for a data byte.
		static MIDIMessage status_to_msg_enum(uint8_t p_status_byte);

		// Feeds one received byte.
		void parse_fragment(uint8_t p_fragment);

		Parser(int32_t p_device_index = 0) :
				device_index(p_device_index) {}
		virtual ~Parser() = default;
	};

private:
	static inline EventReceiver event_receiver = nullptr;

protected:
	// The display names of the connected inputs, in device-index order; filled by the platform driver.
	PackedStringArray input_names;

public:
	static MIDIDriver *get_singleton() { return singleton; }

	// Builds one event from a status byte and its data bytes and hands it on.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, size_t p_data_len = 0);
	static void set_event_receiver(EventReceiver p_receiver) { event_receiver = p_receiver; }

	virtual Error open() = 0;
	virtual void close() = 0;

	PackedStringArray get_connected_inputs() const { return input_names; }

	MIDIDriver();
	virtual ~MIDIDriver();
};
