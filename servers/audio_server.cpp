#include "servers/audio_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/audio/audio_driver_dummy.h"

#include <cstring>

// The manager's own dummy driver, constructed before the program's main code runs; it holds the last
// slot of the table.
static AudioDriverDummy dummy_driver;

AudioDriver *AudioDriverManager::drivers[MAX_DRIVERS] = { &dummy_driver };
int AudioDriverManager::driver_count = 1;

void AudioDriver::audio_server_process(int p_frames, int32_t *p_buffer, bool p_update_mix_time) {
	if (p_update_mix_time) {
		update_mix_time(p_frames);
	}
	if (AudioServer::get_singleton()) {
		AudioServer::get_singleton()->_driver_process(p_frames, p_buffer, (get_speaker_mode() + 1) * 2);
	}
}

void AudioDriver::update_mix_time(int p_frames) {
	last_mix_frames = (uint64_t)(int64_t)p_frames;
	if (OS::get_singleton()) {
		last_mix_time_usec = OS::get_singleton()->get_ticks_usec();
	}
}

double AudioDriver::get_time_since_last_mix() {
	lock();
	const uint64_t last_mix_time = last_mix_time_usec;
	unlock();
	return (OS::get_singleton()->get_ticks_usec() - last_mix_time) / 1000000.0;
}

double AudioDriver::get_time_to_next_mix() {
	lock();
	const uint64_t last_mix_time = last_mix_time_usec;
	const uint64_t last_frames = last_mix_frames;
	unlock();
	const double since = (OS::get_singleton()->get_ticks_usec() - last_mix_time) / 1000000.0;
	const int rate = get_mix_rate();
	// A driver without a rate has no next mix to wait for.
	const double period = rate > 0 ? (double)last_frames / rate : 0.0;
	return period - since;
}

void AudioDriver::input_buffer_init(int p_driver_buffer_frames) {
	const int samples = p_driver_buffer_frames > 0 ? p_driver_buffer_frames * 8 : 0;
	input_buffer.resize(samples);
	input_position = 0;
	input_fill = 0;
}

void AudioDriver::input_buffer_write(int32_t p_sample) {
	if ((int)input_position < (int)input_buffer.size()) {
		input_buffer[input_position++] = p_sample;
		if ((int)input_position >= (int)input_buffer.size()) {
			input_position = 0;
		}
		if ((int)input_fill < (int)input_buffer.size()) {
			input_fill++;
		}
	} else {
		WARN_PRINT("input_buffer_write: Invalid input_position=" + itos(input_position) + " input_buffer.size()=" + itos(input_buffer.size()));
	}
}

int AudioDriver::_get_configured_mix_rate() {
	const StringName setting_name = "audio/driver/mix_rate";
	int mix_rate = 44100;
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting(setting_name)) {
		mix_rate = ProjectSettings::get_singleton()->get_setting_with_override(setting_name);
	}
	if (mix_rate <= 0) {
		WARN_PRINT(vformat("Invalid mix rate of %d, consider reassigning setting '%s'. \nDefaulting mix rate to value %d.", mix_rate, setting_name, 44100));
		mix_rate = 44100;
	}
	return mix_rate;
}

PackedStringArray AudioDriver::get_output_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

PackedStringArray AudioDriver::get_input_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

AudioDriver::SpeakerMode AudioDriver::get_speaker_mode_by_total_channels(int p_channels) const {
	switch (p_channels) {
		case 4:
			return SPEAKER_SURROUND_31;
		case 6:
			return SPEAKER_SURROUND_51;
		case 8:
			return SPEAKER_SURROUND_71;
	}
	return SPEAKER_MODE_STEREO;
}

void AudioDriverManager::add_driver(AudioDriver *p_driver) {
	ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
	// The new driver takes the dummy's slot, and the dummy moves up one: it stays last.
	drivers[driver_count - 1] = p_driver;
	drivers[driver_count++] = &dummy_driver;
}

int AudioDriverManager::get_driver_count() {
	return driver_count;
}

AudioDriver *AudioDriverManager::get_driver(int p_driver) {
	ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
	return drivers[p_driver];
}

void AudioDriverManager::initialize(int p_driver) {
	_GLOBAL_DEF("audio/driver/enable_input", false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "audio/driver/mix_rate", PROPERTY_HINT_RANGE, "11025,192000,1,or_greater,suffix:Hz"), 44100, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "audio/driver/mix_rate.web", PROPERTY_HINT_RANGE, "0,192000,1,or_greater,suffix:Hz"), 0, true);

	int failed_driver = -1;
	if (p_driver >= 0 && p_driver < driver_count) {
		if (drivers[p_driver]->init() == OK) {
			AudioDriver::singleton = drivers[p_driver];
			return;
		}
		failed_driver = p_driver;
	}
	for (int i = 0; i < driver_count; i++) {
		if (i == failed_driver) {
			continue;
		}
		if (drivers[i]->init() == OK) {
			AudioDriver::singleton = drivers[i];
			break;
		}
	}
	if (driver_count > 1 && AudioDriver::singleton && String(AudioDriver::singleton->get_name()) == "Dummy") {
		WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
	}
}

void AudioServer::init() {
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->start();
	}
}

void AudioServer::finish() {
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		AudioDriverManager::get_driver(i)->finish();
	}
}

double AudioServer::get_output_latency() const {
	return AudioDriver::get_singleton() ? AudioDriver::get_singleton()->get_latency() : 0.0;
}

void AudioServer::lock() {
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->lock();
	}
}

void AudioServer::unlock() {
	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->unlock();
	}
}

void AudioServer::_driver_process(int p_frames, int32_t *p_buffer, int p_channels) {
	if (p_frames <= 0) {
		return;
	}
	memset(p_buffer, 0, sizeof(int32_t) * (size_t)p_frames * (size_t)p_channels);
	mixed_frames.fetch_add((uint64_t)p_frames, std::memory_order_relaxed);
}

AudioServer::AudioServer() {
	singleton = this;
}

AudioServer::~AudioServer() {
	singleton = nullptr;
}
