#include "core/os/midi_driver.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

std::vector<MIDIDriver::Event> midi_received;

void midi_receive(const MIDIDriver::Event &p_event) {
	midi_received.push_back(p_event);
}

// Feeds the bytes to a fresh parser of device 3 and returns the events it sent.
std::vector<MIDIDriver::Event> midi_parse(std::initializer_list<uint8_t> p_bytes) {
	midi_received.clear();
	MIDIDriver::set_event_receiver(&midi_receive);
	MIDIDriver::Parser parser(3);
	for (uint8_t byte : p_bytes) {
		parser.parse_fragment(byte);
	}
	MIDIDriver::set_event_receiver(nullptr);
	return midi_received;
}

void expect_events(const std::vector<MIDIDriver::Event> &p_events, std::initializer_list<MIDIDriver::Event> p_expected, const char *p_case) {
	ASSERT_EQ(p_events.size(), p_expected.size()) << p_case;
	size_t i = 0;
	for (const MIDIDriver::Event &e : p_expected) {
		const MIDIDriver::Event &got = p_events[i++];
		EXPECT_EQ(got.device, 3) << p_case;
		EXPECT_EQ(got.message, e.message) << p_case;
		EXPECT_EQ(got.channel, e.channel) << p_case;
		EXPECT_EQ(got.pitch, e.pitch) << p_case;
		EXPECT_EQ(got.velocity, e.velocity) << p_case;
		EXPECT_EQ(got.instrument, e.instrument) << p_case;
		EXPECT_EQ(got.pressure, e.pressure) << p_case;
		EXPECT_EQ(got.controller_number, e.controller_number) << p_case;
		EXPECT_EQ(got.controller_value, e.controller_value) << p_case;
	}
}

} // namespace

TEST(MIDIDriverParser, ByteStreamsBecomeMessages) {
	expect_events(midi_parse({ 0x90, 0x3C, 0x64, 0x3E, 0x00 }),
			{ { .message = MIDIMessage::NOTE_ON, .pitch = 60, .velocity = 100 }, { .message = MIDIMessage::NOTE_ON, .pitch = 62 } }, "running status repeats a note-on");
	expect_events(midi_parse({ 0xB2, 0x07, 0x7F }),
			{ { .channel = 2, .message = MIDIMessage::CONTROL_CHANGE, .controller_number = 7, .controller_value = 127 } }, "control change");
	expect_events(midi_parse({ 0xE0, 0x00, 0x40 }),
			{ { .message = MIDIMessage::PITCH_BEND, .pitch = 8192 } }, "pitch bend, low seven bits first");
	expect_events(midi_parse({ 0x90, 0xF8, 0x3C, 0x64 }),
			{ { .message = MIDIMessage::TIMING_CLOCK }, { .message = MIDIMessage::NOTE_ON, .pitch = 60, .velocity = 100 } }, "a real-time byte inside a message");
	expect_events(midi_parse({ 0xF0, 0x7E, 0x01, 0x02, 0xF7, 0x40 }), {}, "system exclusive and a data byte after it");
	expect_events(midi_parse({ 0xF2, 0x10, 0x20, 0x30 }),
			{ { .message = MIDIMessage::SONG_POSITION_POINTER } }, "system common keeps no running status");
	expect_events(midi_parse({ 0xF6, 0xC5, 0x0A }),
			{ { .message = MIDIMessage::TUNE_REQUEST }, { .channel = 5, .message = MIDIMessage::PROGRAM_CHANGE, .instrument = 10 } }, "tune request, program change");
	expect_events(midi_parse({ 0x40, 0x41 }), {}, "data before any status");
	expect_events(midi_parse({ 0xA1, 0x3C, 0x20, 0xD4, 0x55, 0x56 }),
			{ { .channel = 1, .message = MIDIMessage::AFTERTOUCH, .pitch = 60, .pressure = 32 }, { .channel = 4, .message = MIDIMessage::CHANNEL_PRESSURE, .pressure = 0x55 }, { .channel = 4, .message = MIDIMessage::CHANNEL_PRESSURE, .pressure = 0x56 } },
			"aftertouch, then channel pressure twice by running status");
	expect_events(midi_parse({ 0x90, 0x3C, 0x80, 0x3C, 0x00 }),
			{ { .message = MIDIMessage::NOTE_OFF, .pitch = 60 } }, "a new status drops the unfinished message");
	expect_events(midi_parse({ 0xF0, 0x01, 0x90, 0x3C, 0x64 }),
			{ { .message = MIDIMessage::NOTE_ON, .pitch = 60, .velocity = 100 } }, "a status byte ends system exclusive");
}

TEST(MIDIDriverParser, ExpectedDataPerKind) {
	const struct {
		uint8_t status;
		uint64_t expected;
	} cases[] = {
		{ 0x80, 2 }, { 0x9F, 2 }, { 0xA0, 2 }, { 0xB0, 2 }, { 0xC0, 1 }, { 0xD0, 1 }, { 0xE0, 2 },
		{ 0xF0, 0 }, { 0xF1, 1 }, { 0xF2, 2 }, { 0xF3, 1 }, { 0xF4, 0 }, { 0xF6, 0 }, { 0xF8, 0 }, { 0xFF, 0 }, { 0x7F, 0 }
	};
	for (const auto &c : cases) {
		EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIDriver::Parser::status_to_msg_enum(c.status)), c.expected) << int(c.status);
	}
}

TEST(MIDIDriverParser, TooFewDataBytesAreReported) {
	midi_received.clear();
	MIDIDriver::set_event_receiver(&midi_receive);
	ReportCapture capture;
	const uint8_t data[1] = { 0x3C };
	MIDIDriver::send_event(0, 0x90, data, 1);
	MIDIDriver::set_event_receiver(nullptr);
	EXPECT_TRUE(midi_received.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
	EXPECT_EQ(capture.reports[0].file, "core/os/midi_driver.cpp");
}
