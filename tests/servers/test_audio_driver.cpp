#include "servers/audio/audio_driver_dummy.h"

#include "core/config/project_settings.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <chrono>

#include <vector>

namespace test_audio_driver {

class FailingDriver : public AudioDriver {
public:
	int inits = 0;
	const char *get_name() const override { return "Failing"; }
	Error init() override {
		inits++;
		return ERR_CANT_OPEN;
	}
	void start() override {}
	int get_mix_rate() const override { return 48000; }
	SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}
};

// A driver that lets a test write to its input ring.
class InputDriver : public FailingDriver {
public:
	using AudioDriver::input_buffer_init;
	using AudioDriver::input_buffer_write;
};

TEST(AudioDriverManager, DummyStaysLastAndIsTheFallback) {
	TestOS os;
	ProjectSettings settings;
	ASSERT_EQ(AudioDriverManager::get_driver_count(), 1);
	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_singleton();
	ASSERT_NE(dummy, nullptr);
	EXPECT_EQ(AudioDriverManager::get_driver(0), dummy);

	// The table keeps what is registered for the rest of the process.
	static FailingDriver failing;
	static FailingDriver more[8];
	static FailingDriver refused;
	AudioDriverManager::add_driver(&failing);
	EXPECT_EQ(AudioDriverManager::get_driver(0), &failing);
	EXPECT_EQ(AudioDriverManager::get_driver(1), dummy);

	ReportCapture reports;
	dummy->set_use_threads(false);
	// The failing driver was asked for: tried once, then the others in order, and the fallback warned.
	AudioDriverManager::initialize(0);
	EXPECT_EQ(failing.inits, 1);
	EXPECT_EQ(AudioDriver::get_singleton(), dummy);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "All audio drivers failed, falling back to the dummy driver.");
	EXPECT_EQ(AudioDriverManager::get_driver(2), nullptr);

	// Eight more fill the table; a tenth device driver is refused.
	for (FailingDriver &d : more) {
		AudioDriverManager::add_driver(&d);
	}
	EXPECT_EQ(AudioDriverManager::get_driver_count(), AudioDriverManager::MAX_DRIVERS);
	AudioDriverManager::add_driver(&refused);
	EXPECT_EQ(AudioDriverManager::get_driver_count(), AudioDriverManager::MAX_DRIVERS);
	EXPECT_EQ(AudioDriverManager::get_driver(AudioDriverManager::MAX_DRIVERS - 1), dummy);
	dummy->finish();
}

TEST(AudioDriverDummy, MixesOnDemandInChunksAndPacesItsThread) {
	TestOS os;
	AudioServer server;
	AudioDriverDummy dummy;
	dummy.set_use_threads(false);
	dummy.set_mix_rate(44100);
	EXPECT_EQ(dummy.get_chunk_pause_usec(), 92879u);

	ReportCapture reports;
	std::vector<int32_t> out(20000, 7);
	dummy.mix_audio(10000, out.data());
	EXPECT_EQ(reports.count(), 1u); // Not started.
	EXPECT_EQ(out[0], 7);

	ASSERT_EQ(dummy.init(), OK);
	dummy.start();
	dummy.mix_audio(10000, out.data());
	EXPECT_EQ(server.get_mixed_frames(), 10000u);
	for (int32_t sample : out) {
		ASSERT_EQ(sample, 0);
	}
	dummy.finish();

	// With its thread, the dummy mixes about one chunk per pause.
	AudioDriverDummy threaded;
	threaded.set_mix_rate(4096 * 100); // A chunk every 10 ms.
	ASSERT_EQ(threaded.init(), OK);
	threaded.start();
	while (server.get_mixed_frames() < 10000u + 3 * 4096u) {
		os.delay_usec(1000);
	}
	threaded.finish();
	EXPECT_EQ((server.get_mixed_frames() - 10000u) % 4096u, 0u);

	// Finishing wakes the thread from its pause instead of waiting it out.
	AudioDriverDummy slow;
	slow.set_mix_rate(4096 / 2); // A chunk every two seconds.
	ASSERT_EQ(slow.init(), OK);
	const uint64_t mixed_before = server.get_mixed_frames();
	slow.start();
	// Its first chunk mixed, the thread goes into its pause.
	while (server.get_mixed_frames() == mixed_before) {
		os.delay_usec(1000);
	}
	os.delay_usec(1000);
	const auto finish_start = std::chrono::steady_clock::now();
	slow.finish();
	EXPECT_LT(std::chrono::steady_clock::now() - finish_start, std::chrono::milliseconds(1000));
}

TEST(AudioDriver, InputRingAndSpeakerModes) {
	InputDriver driver;
	ReportCapture reports;
	driver.input_buffer_write(1);
	EXPECT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "input_buffer_write: Invalid input_position=0 input_buffer.size()=0");

	driver.input_buffer_init(512);
	for (int i = 0; i < 5000; i++) {
		driver.input_buffer_write(i);
	}
	EXPECT_EQ(driver.get_input_fill(), 4096u);
	EXPECT_EQ(driver.get_input_position(), 904u);

	const std::pair<int, AudioDriver::SpeakerMode> modes[] = { { 2, AudioDriver::SPEAKER_MODE_STEREO }, { 4, AudioDriver::SPEAKER_SURROUND_31 }, { 5, AudioDriver::SPEAKER_MODE_STEREO }, { 6, AudioDriver::SPEAKER_SURROUND_51 }, { 8, AudioDriver::SPEAKER_SURROUND_71 } };
	for (const auto &m : modes) {
		EXPECT_EQ(driver.get_speaker_mode_by_total_channels(m.first), m.second) << m.first;
	}
}

} // namespace test_audio_driver
