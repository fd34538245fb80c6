#pragma once

// AudioDriverDummy: the driver without a device, registered last so it is the fallback of every run.
// It mixes on a thread of its own at about the pace of real time (one chunk of 4096 frames, then a
// pause of that chunk's length), or, with threads off, only when mix_audio asks, which the movie
// recorder uses as its audio clock.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio_server.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class AudioDriverDummy : public AudioDriver {
	Thread thread;
	Mutex mutex;

	int32_t *samples_in = nullptr;

	static void thread_func(void *p_udata);

	uint32_t buffer_frames = 4096;
	int32_t mix_rate = -1;
	SpeakerMode speaker_mode = SPEAKER_MODE_STEREO;
	int channels = 2;

	std::atomic<bool> active = false;
	std::atomic<bool> exit_thread = false;
	// The mixing thread pauses on this between chunks, so finish wakes it at once instead of waiting
	// out a pause of up to a tenth of a second.
	std::mutex pause_mutex;
	std::condition_variable pause_condition;

	bool use_threads = true;

	static inline AudioDriverDummy *singleton = nullptr;

public:
	const char *get_name() const override { return "Dummy"; }

	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	SpeakerMode get_speaker_mode() const override { return speaker_mode; }
	void lock() override;
	void unlock() override;
	void finish() override;

	void set_use_threads(bool p_use_threads) { use_threads = p_use_threads; }
	// A started driver resizes its buffer to the new channel count: the movie recorder changes the
	// mode after the driver was started.
	void set_speaker_mode(SpeakerMode p_mode);
	void set_mix_rate(int p_rate) { mix_rate = p_rate; }
	int get_channels() const;

	// The pause between two chunks of the mixing thread, in microseconds.
	uint32_t get_chunk_pause_usec() const;

	// Mixes p_frames frames on the caller's thread into p_buffer (p_frames × get_channels() samples).
	void mix_audio(int p_frames, int32_t *p_buffer);

	static AudioDriverDummy *get_dummy_singleton() { return singleton; }

	AudioDriverDummy();
	~AudioDriverDummy() override;
};
