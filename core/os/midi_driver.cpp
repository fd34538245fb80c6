#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"

uint64_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
	switch (p_msg_type) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
		case MIDIMessage::AFTERTOUCH:
		case MIDIMessage::CONTROL_CHANGE:
		case MIDIMessage::PITCH_BEND:
		case MIDIMessage::SONG_POSITION_POINTER:
			return 2;
		case MIDIMessage::PROGRAM_CHANGE:
		case MIDIMessage::CHANNEL_PRESSURE:
		case MIDIMessage::QUARTER_FRAME:
		case MIDIMessage::SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

MIDIMessage MIDIDriver::Parser::status_to_msg_enum(uint8_t p_status_byte) {
	if (p_status_byte & 0x80) {
		if (p_status_byte < 0xF0) {
			return MIDIMessage(p_status_byte >> 4);
		}
		return MIDIMessage(p_status_byte);
	}
	return MIDIMessage::NONE;
}

void MIDIDriver::Parser::parse_fragment(uint8_t p_fragment) {
	if (p_fragment >= 0xF8) {
		// Real-time bytes may arrive inside any other message and leave its state alone.
		send_event(device_index, p_fragment);
		return;
	}
	if (p_fragment == 0xF0) {
		running_status = 0xF0;
		in_system_exclusive = true;
		return;
	}
	if (p_fragment == 0xF7) {
		running_status = 0;
		in_system_exclusive = false;
		return;
	}
	if (p_fragment & 0x80) {
		in_system_exclusive = false;
		data_count = 0;
		running_status = 0;
		if (expected_data(status_to_msg_enum(p_fragment)) > 0) {
			running_status = p_fragment;
		} else {
			send_event(device_index, p_fragment);
		}
		return;
	}

	if (in_system_exclusive) {
		return;
	}
	const uint64_t expected = expected_data(status_to_msg_enum(running_status));
	if (data_count >= expected) {
		// No status, or more data than the status takes.
		return;
	}
	data_bytes[data_count++] = p_fragment;
	if (data_count == expected) {
		send_event(device_index, running_status, data_bytes, data_count);
		data_count = 0;
		if (running_status >= 0xF0) {
			// System common messages do not keep running status.
			running_status = 0;
		}
	}
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, size_t p_data_len) {
	const MIDIMessage msg = Parser::status_to_msg_enum(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

	Event event;
	event.device = p_device_index;
	event.channel = (p_status >= 0x80 && p_status < 0xF0) ? (p_status & 0x0F) : 0;
	event.message = msg;
	switch (msg) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
			event.pitch = p_data[0];
			event.velocity = p_data[1];
			break;
		case MIDIMessage::AFTERTOUCH:
			event.pitch = p_data[0];
			event.pressure = p_data[1];
			break;
		case MIDIMessage::CONTROL_CHANGE:
			event.controller_number = p_data[0];
			event.controller_value = p_data[1];
			break;
		case MIDIMessage::PROGRAM_CHANGE:
			event.instrument = p_data[0];
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			event.pressure = p_data[0];
			break;
		case MIDIMessage::PITCH_BEND:
			// Fourteen bits, the least significant seven first.
			event.pitch = p_data[0] + p_data[1] * 128;
			break;
		default:
			break;
	}
	if (event_receiver) {
		event_receiver(event);
	}
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
