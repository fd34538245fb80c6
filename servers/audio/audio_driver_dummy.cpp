#include "servers/audio/audio_driver_dummy.h"

#include "core/os/memory.h"
#include "core/os/os.h"

#include <cstring>

AudioDriverDummy::AudioDriverDummy() {
	singleton = this;
}

AudioDriverDummy::~AudioDriverDummy() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

int AudioDriverDummy::get_channels() const {
	return ((int)speaker_mode + 1) * 2;
}

void AudioDriverDummy::set_speaker_mode(SpeakerMode p_mode) {
	lock();
	speaker_mode = p_mode;
	if (samples_in) {
		channels = get_channels();
		memdelete_arr(samples_in);
		samples_in = memnew_arr(int32_t, (size_t)buffer_frames * (size_t)channels);
	}
	unlock();
}

uint32_t AudioDriverDummy::get_chunk_pause_usec() const {
	// Single precision, as the pause has always been computed.
	return (uint32_t)((float)buffer_frames / (float)mix_rate * 1000000.0f);
}

Error AudioDriverDummy::init() {
	active = false;
	exit_thread = false;
	if (mix_rate == -1) {
		mix_rate = _get_configured_mix_rate();
	}
	channels = get_channels();
	if (samples_in) {
		memdelete_arr(samples_in);
	}
	samples_in = memnew_arr(int32_t, (size_t)buffer_frames * (size_t)channels);
	if (use_threads) {
		thread.start(AudioDriverDummy::thread_func, this, Thread::Settings());
	}
	return OK;
}

void AudioDriverDummy::thread_func(void *p_udata) {
	AudioDriverDummy *ad = (AudioDriverDummy *)p_udata;
	const uint32_t usdelay = ad->get_chunk_pause_usec();
	while (!ad->exit_thread) {
		if (ad->active) {
			ad->lock();
			ad->audio_server_process(ad->buffer_frames, ad->samples_in);
			ad->unlock();
		}
		std::unique_lock<std::mutex> pause(ad->pause_mutex);
		ad->pause_condition.wait_for(pause, std::chrono::microseconds(usdelay), [ad] { return ad->exit_thread.load(); });
	}
}

void AudioDriverDummy::start() {
	active = true;
}

void AudioDriverDummy::lock() {
	mutex.lock();
}

void AudioDriverDummy::unlock() {
	mutex.unlock();
}

void AudioDriverDummy::mix_audio(int p_frames, int32_t *p_buffer) {
	ERR_FAIL_COND(!active);
	ERR_FAIL_COND(use_threads == true);
	int todo = p_frames;
	while (todo > 0) {
		const int chunk = MIN(todo, (int)buffer_frames);
		lock();
		audio_server_process(chunk, samples_in);
		unlock();
		memcpy(p_buffer, samples_in, sizeof(int32_t) * (size_t)chunk * (size_t)channels);
		p_buffer += chunk * channels;
		todo -= chunk;
	}
}

void AudioDriverDummy::finish() {
	if (use_threads) {
		{
			std::lock_guard<std::mutex> pause(pause_mutex);
			exit_thread = true;
		}
		pause_condition.notify_all();
		if (thread.is_started()) {
			thread.wait_to_finish();
		}
	}
	if (samples_in) {
		memdelete_arr(samples_in);
		samples_in = nullptr;
	}
	active = false;
}
